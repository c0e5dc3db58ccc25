#pragma once

#include <QByteArray>

class QIODevice;

namespace Sobrela {

class ReportPages;

// A report saved to a file and read back, pages exactly as laid out (tokens
// such as "&page&" still in their texts).
//
// Format 1; every integer little-endian:
//   8 bytes   magic "SBRLREL" followed by 0x1A
//   u32       format version (1)
//   u16       lines per page, u16 columns per line, u16 lines per inch
//   u32 x 4   margins in micrometres: left, right, top, bottom
//   u32       entry count N
//   u32       text byte count T
//   u16       title length in bytes, then the title in UTF-8
//   N x 16    records: u16 page, u16 line, u8 start column, u8 alignment
//             (0 left, 1 right, 2 centred), u16 style (TTipoFonte bits),
//             u32 colour (0x00BBGGRR or clNone), u16 text bytes, u16 zero
//   T bytes   the texts in UTF-8, back to back in record order
//   u32       CRC-32 (IEEE 802.3) of every byte before it
// Records come in order of page, line and column. A reader refuses a later
// format version rather than guess at it.
class ReportFile
{
public:
    static constexpr quint32 FormatVersion = 1;

    // The largest file a report can make, about 47 GiB: 9,999 pages, each of
    // them the largest page, 999 lines of 255 columns with a text of one
    // character (4 bytes in UTF-8 at most, 20 with its record) on every
    // place; then the header with the longest title, and the checksum.
    static constexpr qint64 HeaderBytes = 8 + 4 + 3 * 2 + 4 * 4 + 4 + 4 + 2;
    static constexpr qint64 LargestPageBytes = qint64(999) * 255 * (16 + 4);
    static constexpr qint64 MaxFileBytes = 9999 * LargestPageBytes + HeaderBytes + 0xFFFF + 4;

    // Throws Error when the device does not take the bytes.
    static void write(const ReportPages &pages, QIODevice &device);
    static QByteArray toBytes(const ReportPages &pages);

    // Reads a whole report. Throws Error, with a message for the user, when
    // the bytes are not a saved report, are of a later format, are cut short
    // or damaged; nothing is returned then. A device larger than MaxFileBytes,
    // or whose first bytes are not a report's, is refused before its bytes
    // are read into memory.
    static ReportPages read(QIODevice &device);
    static ReportPages fromBytes(const QByteArray &bytes);
};

} // namespace Sobrela
