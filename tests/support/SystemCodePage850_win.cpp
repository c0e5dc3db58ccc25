/*
 * Encodes through the Windows API, which reports a character without a code by a flag and not by
 * failing, so both the length and the flag are checked.
 */
#include "SystemCodePage850.h"

#include <windows.h>

#include <string>

namespace Sobrela {

bool SystemCodePage850::isAvailable()
{
    return IsValidCodePage(850) != FALSE;
}

std::optional<QByteArray> SystemCodePage850::encode(const QString &text)
{
    const std::wstring wide = text.toStdWString();
    QByteArray out(static_cast<qsizetype>(wide.size()) * 4 + 4, '\0');
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a look-alike could replace a missing character and lossy would
    // stay false.
    const int written = WideCharToMultiByte(850, WC_NO_BEST_FIT_CHARS, wide.data(),
        static_cast<int>(wide.size()), out.data(), static_cast<int>(out.size()), nullptr, &lossy);
    if (written <= 0 || lossy)
        return std::nullopt;
    out.truncate(written);
    return out;
}

} // namespace Sobrela
