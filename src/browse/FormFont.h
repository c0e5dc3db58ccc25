#pragma once

#include <QFont>

// The font of the main window's controls: Tahoma, regular, at the pixel
// height asked for. Where the system has no Tahoma, the metric-compatible
// one that Wine ships (Debian's fonts-wine) is loaded from its file; failing
// that, a close sans-serif stands in.
class FormFont
{
public:
    static QFont tahoma(int pixelHeight);
    // The family used, once tahoma() has been called.
    static QString family();
};
