#pragma once

#include <QFont>

namespace Sobrela {

// The font of the windows' controls: Tahoma, regular, at the pixel
// height asked for. Where the system has no Tahoma, the metric-compatible
// one that Wine ships (Debian's fonts-wine) is loaded from its file; failing
// that, a close sans-serif stands in.
class FormFont
{
public:
    static QFont tahoma(int pixelHeight);
    // The family used, once tahoma() has been called.
    static QString family();
    // The height of a row that shows the text whole when it is drawn centred
    // on the font's line: accented capitals ("Ã") rise above the line's
    // ascent, and a row only as high as the line cuts them.
    static int wholeTextHeight(const QFont &font, const QString &text);
};

} // namespace Sobrela
