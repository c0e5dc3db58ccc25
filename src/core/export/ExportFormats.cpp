/*
 * Keeps the list of output formats and answers lookups over it. An entry has either a writer onto
 * an open device (tsv, csv, json) or one into a named file (xlsx), the other pointer being null,
 * so a caller must look at which one is set. Lookups hand out pointers into the one static list.
 * Descriptions are functions, so their text is translated when asked for, not when the list is
 * built.
 */
#include "ExportFormats.h"

#include "core/common/BufferedWriter.h"
#include "core/money/DisplayFormat.h"
#include "JsonExport.h"
#include "XlsxExport.h"

namespace Sobrela {

namespace {

QString tsvDescription()
{
    return ExportFormats::tr("Texto separado por tabulações");
}

// Named by the separator it writes, which a spreadsheet of the locale splits on.
QString csvDescription()
{
    return TextExport::csvSeparator() == ';'
        ? ExportFormats::tr("Texto separado por ponto e vírgula")
        : ExportFormats::tr("Texto separado por vírgulas");
}

QString jsonDescription()
{
    return ExportFormats::tr("JSON");
}

QString xlsxDescription()
{
    return ExportFormats::tr("Planilha do Excel");
}

// The header with the keys, for programs; the totals closing it when asked.
void writeTsv(const ExportTable &table, QIODevice &device, const ExportOptions &options)
{
    TextExport::writeTsv(table, device, true, options.formulas);
    if (!options.totalLines)
        return;
    // TextExport::writeTsv flushed its own buffer before it returned, so these lines land after
    // the table's.
    BufferedWriter output(device, ExportFormats::tr("Não foi possível gravar a saída: %1"));
    std::string &out = output.buffer();
    for (const auto &[key, amount] : options.totals) {
        out += key.toStdString();
        out += '\t';
        out += DisplayFormat::amount(amount).toStdString();
        out += '\n';
    }
    output.flush();
}

void writeCsv(const ExportTable &table, QIODevice &device, const ExportOptions &options)
{
    // A zero separator means none was chosen, and the locale's is taken: ";" where the decimal
    // separator is a comma.
    TextExport::writeCsv(
        table, device, options.separator ? options.separator : TextExport::csvSeparator());
}

void writeJson(const ExportTable &table, QIODevice &device, const ExportOptions &options)
{
    JsonExport::write(table, device, options.totals);
}

void writeXlsx(const ExportTable &table, const QString &fileName, const ExportOptions &)
{
    XlsxExport::write(table, fileName);
}

} // namespace

const std::vector<ExportFormat> &ExportFormats::all()
{
    using Window = ExportFormat::Window;
    // key, suffix, window, takes a separator, description, onto a device, into a file
    static const std::vector<ExportFormat> formats {
        { QStringLiteral("tsv"), QStringLiteral("tsv"), Window::NotOffered, false, tsvDescription,
            writeTsv, nullptr },
        { QStringLiteral("csv"), QStringLiteral("csv"), Window::Offered, true, csvDescription,
            writeCsv, nullptr },
        { QStringLiteral("json"), QStringLiteral("json"), Window::NotOffered, false,
            jsonDescription, writeJson, nullptr },
        { QStringLiteral("xlsx"), QStringLiteral("xlsx"), Window::FirstChoice, false,
            xlsxDescription, nullptr, writeXlsx },
    };
    return formats;
}

const ExportFormat *ExportFormats::find(const QString &key)
{
    // The match is exact, so "CSV" finds nothing.
    for (const ExportFormat &format : all()) {
        if (format.key == key)
            return &format;
    }
    return nullptr;
}

QStringList ExportFormats::keys(bool (*test)(const ExportFormat &))
{
    QStringList keys;
    for (const ExportFormat &format : all()) {
        if (!test || test(format))
            keys << format.key;
    }
    return keys;
}

std::vector<const ExportFormat *> ExportFormats::forWindow()
{
    std::vector<const ExportFormat *> formats;
    // One pass per rank puts the first choice ahead wherever it stands in the list: xlsx is the
    // last entry, yet the result is xlsx, csv. Formats marked NotOffered match neither pass.
    for (const ExportFormat::Window window :
        { ExportFormat::Window::FirstChoice, ExportFormat::Window::Offered }) {
        for (const ExportFormat &format : all()) {
            if (format.window == window)
                formats.push_back(&format);
        }
    }
    return formats;
}

const ExportFormat *ExportFormats::forFileName(const QString &fileName)
{
    for (const ExportFormat *format : forWindow()) {
        // The dot is part of the match: "itens.XLSX" finds xlsx, "itensxlsx" finds nothing. Nor
        // does "itens.tsv", as tsv is not offered in the window.
        if (fileName.endsWith(QLatin1Char('.') + format->suffix, Qt::CaseInsensitive))
            return format;
    }
    return nullptr;
}

} // namespace Sobrela
