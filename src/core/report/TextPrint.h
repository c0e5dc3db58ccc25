#pragma once

#include "EscpSequences.h"
#include "PrinterMapping.h"
#include "PrintProgress.h"

#include <QByteArray>
#include <QList>

namespace Sobrela {

class ReportPages;
class ReportSettings;

// Text printing for the dot-matrix families, the job as the bytes sent to the
// printer's queue. The Epson family, and the Rima family whose printers
// emulate it, take ESC/P; the custom model "Modelo Personalizado - (Epson)"
// takes the byte lists of ImpressoraPersonalizada. The page shape (lines,
// lines per inch) comes from the report, the printing settings (accents, the
// custom model) from `printing`, the engine's settings.
class TextPrint
{
public:
    static bool handles(PrinterFamily family);

    // Throws Error for a malformed byte list of the custom model.
    static EscpSequences sequences(
        PrinterFamily family, const ReportPages &pages, const ReportSettings &printing);

    // The job for the pages in the order given: start of job, the pages, end
    // of job. When the progress asks to stop, the job ends after the page in
    // hand; `printed` receives the pages it holds.
    static QByteArray job(const ReportPages &pages, const ReportSettings &printing,
        PrinterFamily family, const QList<int> &order, const PrintProgress &progress = {},
        int *printed = nullptr);
};

} // namespace Sobrela
