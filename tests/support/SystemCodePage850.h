#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Sobrela {

// The system's own converter to code page 850 (iconv on Unix, Windows'
// WideCharToMultiByte), the reference the program's table is checked against.
class SystemCodePage850
{
public:
    // Whether the system has such a converter.
    static bool isAvailable();
    // `text` in code page 850; nothing when a character has no code there.
    static std::optional<QByteArray> encode(const QString &text);
};

} // namespace Sobrela
