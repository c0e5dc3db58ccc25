#pragma once

#include <QByteArray>

class QIODevice;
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

    // Throws Error when the device does not take the bytes.
    static void write(const ReportPages &pages, QIODevice &device);
    static QByteArray toBytes(const ReportPages &pages);

    // Reads a whole report. Throws Error, with a message for the user, when
    // the bytes are not a saved report, are of a later format, are cut short
    // or damaged; nothing is returned then.
    static ReportPages read(QIODevice &device);
    static ReportPages fromBytes(const QByteArray &bytes);
};
