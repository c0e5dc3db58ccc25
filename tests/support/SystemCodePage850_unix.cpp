/*
 * Encodes through iconv, opening a converter for one call and closing it again, so no state is
 * kept between calls.
 */
#include "SystemCodePage850.h"

#include <iconv.h>

namespace Sobrela {

namespace {

iconv_t openConverter()
{
    return iconv_open("CP850", "UTF-8");
}

} // namespace

bool SystemCodePage850::isAvailable()
{
    const iconv_t cd = openConverter();
    // iconv_open reports failure as -1 cast to the handle type, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

std::optional<QByteArray> SystemCodePage850::encode(const QString &text)
{
    const iconv_t cd = openConverter();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray in = text.toUtf8();
    // Ample room, as a code page 850 character takes one byte: "é" is 2 bytes in UTF-8, gets 12
    // here and leaves 11 to cut off.
    QByteArray out(in.size() * 4 + 4, '\0');
    char *inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!converted)
        return std::nullopt;
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

} // namespace Sobrela
