#include "TextExport.h"

#include "core/common/BufferedWriter.h"
#include "core/common/TsvField.h"
#include "ExportTable.h"

#include <QCoreApplication>
#include <QIODevice>

#include <string>
#include <vector>

namespace Sobrela {

namespace {

// Whether a spreadsheet could take the text for a formula: it begins with a
// character that starts one, or with a tab or carriage return, which some
// spreadsheets drop before reading what follows.
bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

void appendCsvField(std::string &out, const QString &text, char separator)
{
    const QByteArray bytes = text.toUtf8();
    if (!bytes.contains(separator) && !bytes.contains('"') && !bytes.contains('\n')
        && !bytes.contains('\r')) {
        out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        return;
    }
    out += '"';
    for (const char c : bytes) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendTsvField(std::string &out, const QString &text, char)
{
    TsvField::append(out, text);
}

using AppendField = void (*)(std::string &, const QString &, char);

// `start`: bytes before the header.
void writeText(const ExportTable &table, QIODevice &device, const char *start, char separator,
    const char *lineEnd, AppendField appendField, bool keys, TextExport::Formulas formulas)
{
    BufferedWriter output(
        device, QCoreApplication::translate("TextExport", "Não foi possível gravar: %1"));
    std::string &out = output.buffer();
    out += start;
    const int columns = table.columnCount();
    // By the column's type, not the text: "-1,50" in an amount column is a
    // number, the same text in a client's name is not.
    std::vector<bool> guarded(static_cast<size_t>(columns), false);
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out += separator;
        const ExportTable::Column &column = table.column(c);
        guarded[static_cast<size_t>(c)]
            = formulas == TextExport::Formulas::Guarded && column.type == ExportTable::Type::Text;
        appendField(out, keys ? column.key : column.caption, separator);
    }
    out += lineEnd;
    for (int line = 0; line < table.lineCount(); ++line) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += separator;
            const QString text = table.text(line, c);
            if (guarded[static_cast<size_t>(c)] && looksLikeFormula(text))
                appendField(out, QLatin1Char('\'') + text, separator);
            else
                appendField(out, text, separator);
        }
        out += lineEnd;
        output.lineDone();
    }
    output.flush();
}

} // namespace

char TextExport::csvSeparator(const QLocale &locale)
{
    return locale.decimalPoint() == QLatin1String(",") ? ';' : ',';
}

void TextExport::writeCsv(const ExportTable &table, QIODevice &device, char separator)
{
    // The byte order mark.
    writeText(
        table, device, "\xEF\xBB\xBF", separator, "\r\n", appendCsvField, false, Formulas::Guarded);
}

void TextExport::writeTsv(const ExportTable &table, QIODevice &device, bool keys, Formulas formulas)
{
    writeText(table, device, "", '\t', "\n", appendTsvField, keys, formulas);
}

} // namespace Sobrela
