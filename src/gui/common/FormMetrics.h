class QWidget;

namespace Sobrela {

#pragma once

// The windows are laid out in pixels at 96 dpi; on the screen they are
// scaled to its resolution, so a window keeps its proportions at 125 or 150 %.
class FormMetrics
{
public:
    // The pixels on the screen the window of `widget` is on.
    static int px(const QWidget *widget, int pixelsAt96Dpi);
};

} // namespace Sobrela
