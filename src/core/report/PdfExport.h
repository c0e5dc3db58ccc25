#pragma once

#include <QString>

class QIODevice;

namespace Sobrela {

class ReportPages;

// The report as a PDF file: one PDF page per report page, the paper as large
// as the text area and its margins, the texts drawn as the preview draws them
// and kept as text (selectable, searchable), the report title as the
// document's title. Needs a QGuiApplication (fonts). Throws Error when the
// file cannot be written.
class PdfExport
{
public:
    static void write(const ReportPages &pages, QIODevice &device);
    static void write(const ReportPages &pages, const QString &fileName);

    // The suggested file name: the report title followed by ".pdf", with the
    // characters a file name cannot hold replaced by "_".
    static QString suggestedFileName(const ReportPages &pages);
};

} // namespace Sobrela
