#pragma once

#include "core/money/Money.h"
#include "TextExport.h"

#include <QCoreApplication>
#include <QString>

#include <utility>
#include <vector>

class QIODevice;

namespace Sobrela {

class ExportTable;

// What a caller may ask of a format beyond the table; each format takes what
// applies to it and leaves the rest alone.
struct ExportOptions
{
    // csv: the field separator; 0 for the locale's (TextExport::csvSeparator()).
    char separator = 0;
    // tsv: whether a text that a spreadsheet would run as a formula gets an
    // apostrophe before it. csv always guards, json and xlsx keep every text.
    TextExport::Formulas formulas = TextExport::Formulas::Guarded;
    // json: the closing {"totais": {...}}.
    std::vector<std::pair<QString, Money>> totals;
    // tsv: the totals also as closing lines "KEY<TAB>amount", as the search's
    // own output ends.
    bool totalLines = false;
};

// One way of writing an export table, as ExportFormats lists them: the
// command line's --formato and the window's "Exportar…" both read it.
struct ExportFormat
{
    Q_DECLARE_TR_FUNCTIONS(ExportFormat)

public:
    // Whether "Exportar…" offers it; the first choice is the file dialog's
    // default.
    enum class Window { NotOffered, Offered, FirstChoice };
    using DeviceWriter = void (*)(const ExportTable &, QIODevice &, const ExportOptions &);
    using FileWriter = void (*)(const ExportTable &, const QString &, const ExportOptions &);

    QString key; // --formato's value
    QString suffix; // a file name's, without the dot
    Window window;
    bool takesSeparator; // --separador applies
    // The file dialog's name of the format, in the user's language, without
    // the pattern.
    QString (*description)();
    // Onto any device; null for a format that only a whole file can hold.
    DeviceWriter toDevice;
    // Into a named file, whole or not at all; null to write toDevice through
    // OutputFile.
    FileWriter toFile;

    bool needsFile() const { return toDevice == nullptr; }
    // The file dialog's choice: "Planilha do Excel (*.xlsx)".
    QString filter() const;

    // Throw Error in the user's words. Onto a device only where !needsFile().
    void write(const ExportTable &table, QIODevice &device,
        const ExportOptions &options = ExportOptions()) const;
    void write(const ExportTable &table, const QString &fileName,
        const ExportOptions &options = ExportOptions()) const;
};

} // namespace Sobrela
