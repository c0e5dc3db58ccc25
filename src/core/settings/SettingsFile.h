#pragma once

#include <QByteArray>
#include <QString>

class QFile;
class QIODevice;

namespace Sobrela {

// The one-line settings files ("porta.txt", "sys.txt"): only their first
// line counts. The rules are those of the old text-file reader the office's
// files were written for: the line ends at the first line feed, carriage
// returns are dropped from it, and a byte 26 (Ctrl-Z) ends the file.
class SettingsFile
{
public:
    // Longest first line read; a longer one is refused rather than held.
    static constexpr qsizetype MaxLineLength = 64 * 1024;

    // Reads the first line of `path`. Throws Error when the file cannot be
    // opened or read, is no regular file, or its first line is longer than
    // MaxLineLength.
    static QByteArray readFirstLine(const QString &path);
    // Opens `path` for reading into `file`. Throws Error when it cannot be
    // opened or is no regular file: a folder, a device or a FIFO is refused
    // without being read, so that a FIFO cannot hold the start-up forever.
    static void openRegular(QFile &file, const QString &path);
    // The same rules on a device (returns false when the line is too long)
    // and on bytes already read.
    static bool firstLine(QIODevice &device, QByteArray *line);
    static QByteArray firstLine(const QByteArray &contents);

    // The integer value of a port line: optional leading blanks, an optional
    // sign, then decimal digits that fit a signed 32-bit integer, or a
    // hexadecimal number of up to 32 bits after "$", "x", "X", "0x" or "0X",
    // taken as a signed 32-bit value, running to the end of the line.
    // Anything else gives 0.
    static qint32 portValue(const QByteArray &line);
};

} // namespace Sobrela
