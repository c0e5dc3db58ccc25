#pragma once

#include "PrintProgress.h"

#include <QList>
#include <QSizeF>

class QPagedPaintDevice;

namespace Sobrela {

class ReportPages;

// Graphic printing: each page of the order on a page of a paged device (a
// printer, a PDF writer), drawn by PageRenderer as the preview draws it. The
// text area goes to the top left of the device's paint area (the paper's
// printable area less the page layout's margins) and, with ReduzParaCaber,
// is scaled down, keeping its proportions, until it fits; it is never
// enlarged.
class GraphicPrint
{
public:
    // The scale of a text area of the given size on an area of the given
    // size (any one unit): at most 1; 1 without reduce.
    static double scaleToFit(const QSizeF &text, const QSizeF &available, bool reduce);

    // The scale the pages take on the device.
    static double scaleOn(const ReportPages &pages, const QPagedPaintDevice &device);

    // Draws the pages; when the progress asks to stop, after the page in
    // hand. Returns the pages drawn. Throws Error when the device cannot be
    // painted on.
    static int print(const ReportPages &pages, const QList<int> &order, QPagedPaintDevice &device,
        const PrintProgress &progress = {});
};

} // namespace Sobrela
