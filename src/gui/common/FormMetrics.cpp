/*
 * Scales a 96 dpi length by the logical dpi of the widget's screen: 10 at 144 dpi gives 15.
 */
#include "FormMetrics.h"

#include <QScreen>
#include <QWidget>

namespace Sobrela {

int FormMetrics::px(const QWidget *widget, int pixelsAt96Dpi)
{
    const QScreen *s = widget->screen();
    const qreal dpi = s ? s->logicalDotsPerInch() : 96.0;
    return qRound(pixelsAt96Dpi * dpi / 96.0);
}

} // namespace Sobrela
