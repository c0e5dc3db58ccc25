// Feeds any bytes to the settings-file reader: the first line and the port
// value must come out the same by both paths, never hold a line end, and the
// port must agree with a plain reading of the line's decimal digits. The same
// bytes as an option file: rewritten for the client library, they must read
// back to the very same credentials.
#include "core/common/Error.h"
#include "core/settings/OptionFile.h"
#include "core/settings/SettingsFile.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace Sobrela;

namespace {

// The decimal port rule alone, written the long way as a cross-check.
bool decimalReference(const QByteArray &line, qint64 *value)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        negative = line[i++] == '-';
    if (i == line.size() || line.size() - i > 15)
        return false;
    qint64 v = 0;
    for (; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        v = v * 10 + (line[i] - '0');
    }
    *value = negative ? -v : v;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray line = SettingsFile::firstLine(bytes);
    if (line.contains('\n') || line.contains('\r') || line.contains('\x1a'))
        std::abort();

    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QByteArray read;
    if (SettingsFile::firstLine(buffer, &read) && read != line)
        std::abort();

    const qint32 port = SettingsFile::portValue(line);
    qint64 reference = 0;
    if (decimalReference(line, &reference)) {
        const bool fits = reference >= INT32_MIN && reference <= INT32_MAX;
        if (port != (fits ? reference : 0))
            std::abort();
    }

    try {
        const OptionFile::Values original = OptionFile::parse(bytes);
        const OptionFile::Values rewritten = OptionFile::parse(OptionFile::forClientLibrary(bytes));
        if (original.hasUser != rewritten.hasUser || original.user != rewritten.user
            || original.hasPassword != rewritten.hasPassword
            || original.password != rewritten.password
            || original.hasDatabase != rewritten.hasDatabase
            || original.database != rewritten.database)
            std::abort();
    } catch (const Error &) {
        // A malformed option file is refused: fine.
    }
    return 0;
}
