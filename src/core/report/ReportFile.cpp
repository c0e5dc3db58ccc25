/*
 * Converts a report to and from a little-endian binary format: magic, version, settings and title,
 * then one record per entry, then the texts in the same order, then a CRC-32 of all that precedes
 * it. Fields carry no tags, so toBytes and fromBytes must keep the same order and widths.
 * fromBytes checks magic, version, length and checksum, in that order, before the values, and each
 * record before adding it. A failed check throws, so no partly read report is returned.
 */
#include "ReportFile.h"

#include "core/common/Error.h"
#include "ReportPages.h"

#include <QIODevice>
#include <QtEndian>

#include <array>
#include <cmath>

namespace Sobrela {

namespace {

constexpr char Magic[8] = { 'S', 'B', 'R', 'L', 'R', 'E', 'L', 0x1A };
constexpr qsizetype FixedHeader = ReportFile::HeaderBytes;
// The sum of a record's fields as toBytes writes them: 2 + 2 + 1 + 1 + 2 + 4 + 2 + 2.
constexpr qsizetype RecordSize = 16;

// The usual reflected CRC-32, one table step per byte, with the table built on the first call. A
// length of 0 gives 0.
quint32 crc32(const char *data, qsizetype length)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < length; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Appends to a byte array it does not own, which must outlive it. Integers go out in little-endian
// order whatever the host's.
class Writer
{
public:
    explicit Writer(QByteArray &out)
        : m_out(out)
    { }
    void u8(quint8 v) { m_out.append(static_cast<char>(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_out.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_out.append(b, 4);
    }
    void bytes(QByteArrayView v) { m_out.append(v.data(), v.size()); }

private:
    QByteArray &m_out;
};

// Walks over a byte array it does not own, up to a given end. The views from bytes() point into
// that array, so they hold only while it lives unchanged.
class Reader
{
public:
    Reader(const QByteArray &in, qsizetype end)
        : m_in(in)
        , m_end(end)
    { }
    quint8 u8() { return static_cast<quint8>(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    QByteArrayView bytes(qsizetype n) { return QByteArrayView(take(n), n); }
    qsizetype position() const { return m_pos; }

private:
    const char *take(qsizetype n)
    {
        // Comparing with what is left avoids the overflow that adding n to the position could
        // cause.
        if (n < 0 || m_end - m_pos < n)
            throw Error(QStringLiteral("O arquivo está incompleto."));
        const char *p = m_in.constData() + m_pos;
        m_pos += n;
        return p;
    }
    const QByteArray &m_in;
    qsizetype m_end;
    qsizetype m_pos = 0;
};

// Lengths are stored as whole numbers: 12.7 mm becomes 12700 and is read back as 12.7. A negative
// margin is stored as 0.
quint32 micrometres(double millimetres)
{
    return static_cast<quint32>(std::lround(std::max(0.0, millimetres) * 1000));
}

Error damaged()
{
    return Error(QStringLiteral("O arquivo está danificado."));
}

Error notAReport()
{
    return Error(QStringLiteral("O arquivo não é um relatório gravado pelo Sobrela."));
}

} // namespace

QByteArray ReportFile::toBytes(const ReportPages &pages)
{
    const ReportSettings &s = pages.settings();
    // The length field has 16 bits, so at most 65535 bytes of the title are kept.
    const QByteArray title = s.TitulodoRelatorio.toUtf8().left(0xFFFF);
    QByteArray out;
    out.reserve(FixedHeader + title.size() + pages.entryCount() * RecordSize
        + static_cast<qsizetype>(pages.textBytes()) + 4);
    Writer w(out);
    w.bytes(QByteArrayView(Magic, 8));
    w.u32(FormatVersion);
    w.u16(static_cast<quint16>(s.TamanhoQteLinhas));
    w.u16(static_cast<quint16>(s.TamanhoQteColunas));
    w.u16(static_cast<quint16>(s.linesPerInch()));
    w.u32(micrometres(s.Margens.Esquerda));
    w.u32(micrometres(s.Margens.Direita));
    w.u32(micrometres(s.Margens.Superior));
    w.u32(micrometres(s.Margens.Inferior));
    w.u32(static_cast<quint32>(pages.entryCount()));
    w.u32(static_cast<quint32>(pages.textBytes()));
    w.u16(static_cast<quint16>(title.size()));
    w.bytes(title);
    for (qsizetype i = 0; i < pages.entryCount(); ++i) {
        const ReportPages::Entry &e = pages.entry(i);
        w.u16(e.page);
        w.u16(e.line);
        w.u8(e.column);
        w.u8(static_cast<quint8>(e.alignment));
        w.u16(e.style);
        w.u32(e.color);
        w.u16(e.textBytes);
        // Fills the record up to RecordSize; fromBytes rejects anything but 0 here.
        w.u16(0);
    }
    // Offsets are not stored: a text is found by adding up the lengths of those before it.
    for (qsizetype i = 0; i < pages.entryCount(); ++i)
        w.bytes(pages.utf8(pages.entry(i)));
    w.u32(crc32(out.constData(), out.size()));
    return out;
}

void ReportFile::write(const ReportPages &pages, QIODevice &device)
{
    const QByteArray bytes = toBytes(pages);
    if (device.write(bytes) != bytes.size())
        throw Error(
            QStringLiteral("Não foi possível gravar o arquivo: %1").arg(device.errorString()));
}

ReportPages ReportFile::read(QIODevice &device)
{
    if (!device.isReadable())
        throw Error(QStringLiteral("Não foi possível ler o arquivo: %1").arg(device.errorString()));
    // A sequential device cannot tell its full size, so only the others are measured before
    // loading.
    if (!device.isSequential() && device.size() > MaxFileBytes)
        throw Error(
            QStringLiteral("O arquivo tem %L1 bytes, mais do que o maior relatório pode ter "
                           "(%L2 bytes): não é um relatório gravado pelo Sobrela.")
                .arg(device.size())
                .arg(MaxFileBytes));
    // Peeking leaves the bytes in the device, so a foreign file is refused without being loaded
    // whole and readAll still starts at the magic. A file under 8 bytes is left for fromBytes to
    // refuse.
    const QByteArray head = device.peek(8);
    if (head.size() == 8 && QByteArrayView(head) != QByteArrayView(Magic, 8))
        throw notAReport();
    return fromBytes(device.readAll());
}

ReportPages ReportFile::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() < 8 || QByteArrayView(bytes.constData(), 8) != QByteArrayView(Magic, 8))
        throw notAReport();
    if (bytes.size() < 12)
        throw Error(QStringLiteral("O arquivo está incompleto."));
    const quint32 version = qFromLittleEndian<quint32>(bytes.constData() + 8);
    if (version != FormatVersion) {
        throw Error(
            QStringLiteral("O arquivo foi gravado em outro formato (%1), que esta versão do "
                           "Sobrela não lê (lê o formato %2).")
                .arg(version)
                .arg(FormatVersion));
    }
    // Everything but the checksum; a short file fails on its first missing field.
    Reader r(bytes, bytes.size() - 4);
    r.bytes(12);
    ReportSettings settings;
    const quint16 lines = r.u16();
    const quint16 columns = r.u16();
    const quint16 lpi = r.u16();
    double margins[4];
    for (double &m : margins)
        m = r.u32() / 1000.0;
    const quint32 count = r.u32();
    const quint32 textBytes = r.u32();
    const QByteArrayView title = r.bytes(r.u16());
    // Worked out in 64 bits, as count times 16 can exceed 32. With a 5-byte title the position is
    // 49; two records and 7 bytes of text make 49 + 32 + 7 + 4 = 92. Checking the length first
    // lets a cut-off file be reported as incomplete, not as damaged.
    const qint64 expected = r.position() + qint64(count) * RecordSize + qint64(textBytes) + 4;
    if (bytes.size() < expected)
        throw Error(QStringLiteral("O arquivo está incompleto."));
    if (bytes.size() > expected)
        throw damaged();
    const quint32 stored = qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4);
    if (crc32(bytes.constData(), bytes.size() - 4) != stored)
        throw damaged();
    // A matching checksum does not prove that the values are in range.
    if (lines < 1 || lines > ReportPages::MaxLine || columns < 1 || columns > ReportPages::MaxColumn
        || (lpi != 6 && lpi != 8))
        throw damaged();
    for (double m : margins) {
        if (m > 100)
            throw damaged();
    }
    settings.TamanhoQteLinhas = lines;
    settings.TamanhoQteColunas = columns;
    settings.TamanhoQteLPP = lpi == 6 ? ReportSettings::LinhasPorPolegada::Seis
                                      : ReportSettings::LinhasPorPolegada::Oito;
    settings.Margens.Esquerda = margins[0];
    settings.Margens.Direita = margins[1];
    settings.Margens.Superior = margins[2];
    settings.Margens.Inferior = margins[3];
    settings.TitulodoRelatorio = QString::fromUtf8(title);

    ReportPages pages(settings);
    // Two readers move in step: r over the records and this one over the texts, which begin after
    // the last record.
    Reader texts(bytes, bytes.size() - 4);
    texts.bytes(r.position() + qint64(count) * RecordSize);
    int lastPage = 0;
    quint64 textTotal = 0;
    for (quint32 i = 0; i < count; ++i) {
        const int page = r.u16();
        const int line = r.u16();
        const int column = r.u8();
        const quint8 alignment = r.u8();
        const quint16 style = r.u16();
        const TColor color = r.u32();
        const quint16 length = r.u16();
        const quint16 zero = r.u16();
        textTotal += length;
        // Pages may repeat but not go back. The limits on alignment and style come before the
        // conversions below, and the running total is compared before the text is taken, so texts
        // stay within the declared textBytes.
        if (page < lastPage || page < 1 || page > ReportPages::MaxPage || line < 1
            || line > ReportPages::MaxLine || column < 1 || column > columns || alignment > 2
            || style >= (1u << TTipoFonte::FlagCount) || length == 0 || zero != 0
            || textTotal > textBytes)
            throw damaged();
        lastPage = page;
        pages.addUtf8(page, line, column, TTipoFonte::fromBits(style),
            static_cast<TextPlacement::Alignment>(alignment), color, texts.bytes(length));
    }
    // Text that no record claims also means damage: with textBytes 7, lengths 3 and 3 leave one
    // byte over.
    if (textTotal != textBytes)
        throw damaged();
    pages.finish();
    return pages;
}

} // namespace Sobrela
