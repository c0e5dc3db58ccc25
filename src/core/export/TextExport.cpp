#include "TextExport.h"

#include "core/common/Error.h"
#include "core/search/SearchTsvWriter.h"
#include "ExportTable.h"

#include <QCoreApplication>
#include <QIODevice>

#include <string>
#include <vector>

namespace Sobrela {

namespace {

// Bytes gathered and handed over in large chunks; a failed write throws.
class ChunkedOutput
{
public:
    explicit ChunkedOutput(QIODevice &device)
        : m_device(device)
    {
        m_buffer.reserve(Chunk + 4096);
    }
    std::string &buffer() { return m_buffer; }
    void lineDone()
    {
        if (m_buffer.size() >= Chunk)
            flush();
    }
    void flush()
    {
        const auto size = static_cast<qint64>(m_buffer.size());
        if (m_device.write(m_buffer.data(), size) != size)
            throw Error(QCoreApplication::translate("TextExport", "Não foi possível gravar: %1")
                            .arg(m_device.errorString()));
        m_buffer.clear();
    }

private:
    static constexpr size_t Chunk = 64 * 1024;
    QIODevice &m_device;
    std::string m_buffer;
};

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
    const QByteArray bytes = text.toUtf8();
    SearchTsvWriter::appendEscaped(out, bytes.constData(), static_cast<size_t>(bytes.size()));
}

using AppendField = void (*)(std::string &, const QString &, char);

void writeText(const ExportTable &table, QIODevice &device, char separator, const char *lineEnd,
    AppendField appendField, bool keys, TextExport::Formulas formulas)
{
    ChunkedOutput output(device);
    std::string &out = output.buffer();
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
    if (device.write("\xEF\xBB\xBF", 3) != 3)
        throw Error(QCoreApplication::translate("TextExport", "Não foi possível gravar: %1")
                        .arg(device.errorString()));
    writeText(table, device, separator, "\r\n", appendCsvField, false, Formulas::Guarded);
}

void TextExport::writeTsv(const ExportTable &table, QIODevice &device, bool keys, Formulas formulas)
{
    writeText(table, device, '\t', "\n", appendTsvField, keys, formulas);
}

} // namespace Sobrela
