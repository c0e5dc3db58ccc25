/*
 * Reads the first line of a small settings file and turns such a line into a number.
 * readFirstLine() opens the file through openRegular() and pulls chunks through firstLine(); both
 * forms of firstLine() leave the end-of-line rules to takeLine(). portValue() works apart from the
 * reading, on a line already in memory, and gives 0 for text it cannot take.
 */
#include "SettingsFile.h"

#include "core/common/Error.h"
#include "core/platform/SettingsFileAccess.h"

#include <QFile>

namespace Sobrela {

namespace {

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';
constexpr char EndOfFile = 26;

// Appends the bytes of `chunk` up to the end of the line; true once it ended.
bool takeLine(const char *chunk, qsizetype size, QByteArray *line)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = chunk[i];
        if (c == LineFeed || c == EndOfFile)
            return true;
        // Dropped wherever it stands, not just before the line feed: "ab\rc" becomes "abc".
        if (c != CarriageReturn)
            line->append(c);
    }
    return false;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void SettingsFile::openRegular(QFile &file, const QString &path)
{
    SettingsFileAccess::openRegular(file, path);
}

QByteArray SettingsFile::firstLine(const QByteArray &contents)
{
    QByteArray line;
    // The result is ignored: bytes that run out before a line end are the whole line, and no
    // length limit applies here.
    takeLine(contents.constData(), contents.size(), &line);
    return line;
}

bool SettingsFile::firstLine(QIODevice &device, QByteArray *line)
{
    line->clear();
    char chunk[4096];
    for (;;) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0)
            return true; // a read error after the start ends the line like the end of the file
        if (got == 0)
            return true;
        if (takeLine(chunk, static_cast<qsizetype>(got), line))
            return line->size() <= MaxLineLength;
        // Checked once per chunk, so at most 4096 bytes beyond the limit are held before giving
        // up.
        if (line->size() > MaxLineLength)
            return false;
    }
}

QByteArray SettingsFile::readFirstLine(const QString &path)
{
    QFile file;
    openRegular(file, path);
    QByteArray line;
    if (!firstLine(file, &line))
        throw Error(QStringLiteral("A primeira linha do arquivo \"%1\" é longa demais.").arg(path));
    // firstLine() also returns true after a failed read, so without this test a cut line would
    // pass as whole.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return line;
}

qint32 SettingsFile::portValue(const QByteArray &line)
{
    const char *p = line.constData();
    const char *end = p + line.size();
    // Only leading spaces are skipped; a tab or a trailing blank makes the result 0.
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    bool hex = false;
    if (p < end && *p == '$') {
        hex = true;
        ++p;
    } else if (p < end && (*p == 'x' || *p == 'X')) {
        hex = true;
        ++p;
    } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        hex = true;
        p += 2;
    }
    if (p == end)
        return 0;

    if (hex) {
        quint64 value = 0;
        for (; p < end; ++p) {
            const int digit = hexDigit(*p);
            if (digit < 0)
                return 0;
            value = value * 16 + static_cast<quint64>(digit);
            // Tested after each digit, so the 64-bit value cannot wrap however long the text is.
            if (value > 0xFFFFFFFFu)
                return 0;
        }
        // "$FFFFFFFF" becomes -1 here.
        const qint32 asSigned = static_cast<qint32>(static_cast<quint32>(value));
        // Negating the lowest 32-bit value keeps it, as 32-bit arithmetic does.
        return negative ? static_cast<qint32>(0u - static_cast<quint32>(asSigned)) : asSigned;
    }

    // The negative range reaches one further: "-2147483648" is taken, "2147483648" gives 0.
    const quint64 limit = negative ? 2147483648u : 2147483647u;
    quint64 value = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + static_cast<quint64>(*p - '0');
        if (value > limit)
            return 0;
    }
    // Subtracted as unsigned, since 2147483648 has no positive signed 32-bit form to negate.
    return negative ? static_cast<qint32>(0u - static_cast<quint32>(value))
                    : static_cast<qint32>(value);
}

} // namespace Sobrela
