#include "TextExport.h"

#include "core/common/Error.h"
#include "core/search/SearchTsvWriter.h"
#include "ExportTable.h"

#include <QCoreApplication>
#include <QIODevice>

#include <string>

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

void appendCsvField(std::string &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n')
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

void appendTsvField(std::string &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    SearchTsvWriter::appendEscaped(out, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void writeText(const ExportTable &table, QIODevice &device, char separator, const char *lineEnd,
    void (*appendField)(std::string &, const QString &), bool keys)
{
    ChunkedOutput output(device);
    std::string &out = output.buffer();
    const int columns = table.columnCount();
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out += separator;
        appendField(out, keys ? table.column(c).key : table.column(c).caption);
    }
    out += lineEnd;
    for (int line = 0; line < table.lineCount(); ++line) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += separator;
            appendField(out, table.text(line, c));
        }
        out += lineEnd;
        output.lineDone();
    }
    output.flush();
}

} // namespace

void TextExport::writeCsv(const ExportTable &table, QIODevice &device)
{
    if (device.write("\xEF\xBB\xBF", 3) != 3)
        throw Error(QCoreApplication::translate("TextExport", "Não foi possível gravar: %1")
                        .arg(device.errorString()));
    writeText(table, device, ',', "\r\n", appendCsvField, false);
}

void TextExport::writeTsv(const ExportTable &table, QIODevice &device, bool keys)
{
    writeText(table, device, '\t', "\n", appendTsvField, keys);
}

} // namespace Sobrela
