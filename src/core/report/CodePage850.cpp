/*
 * Converts text to and from single bytes, with ASCII mapped to itself and one table for the upper
 * half, searched by character to encode and indexed by byte to decode. Encoding tries a character
 * as it is, then without its accent, then settles for "?", so each code point of the source gives
 * exactly one byte. The two directions are not exact inverses: decode passes control bytes
 * through, while encode replaces control characters.
 */
#include "CodePage850.h"

#include <QList>

#include <array>

namespace Sobrela {

namespace {

// The characters of bytes 128 to 255.
constexpr std::array<char16_t, 128> Upper = {
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00F8,
    0x00A3,
    0x00D8,
    0x00D7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x00AE,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x00C1,
    0x00C2,
    0x00C0,
    0x00A9,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x00A2,
    0x00A5,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x00E3,
    0x00C3,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x00A4,
    0x00F0,
    0x00D0,
    0x00CA,
    0x00CB,
    0x00C8,
    0x0131,
    0x00CD,
    0x00CE,
    0x00CF,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x00A6,
    0x00CC,
    0x2580,
    0x00D3,
    0x00DF,
    0x00D4,
    0x00D2,
    0x00F5,
    0x00D5,
    0x00B5,
    0x00FE,
    0x00DE,
    0x00DA,
    0x00DB,
    0x00D9,
    0x00FD,
    0x00DD,
    0x00AF,
    0x00B4,
    0x00AD,
    0x00B1,
    0x2017,
    0x00BE,
    0x00B6,
    0x00A7,
    0x00F7,
    0x00B8,
    0x00B0,
    0x00A8,
    0x00B7,
    0x00B9,
    0x00B3,
    0x00B2,
    0x25A0,
    0x00A0,
};

constexpr char Unknown = '?';

// The byte for one character, or 0 when the page does not hold it.
char byteFor(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return static_cast<char>(c);
    // Control characters count as not held, which makes encode print them as "?". The value 0 can
    // mean "not held" because no character is ever mapped to byte 0.
    if (c < 0x20 || c == 0x7F)
        return 0;
    // The position in the table gives the byte: "é" (0x00E9) stands at index 2 and becomes 0x80 +
    // 2 = 0x82.
    for (size_t i = 0; i < Upper.size(); ++i) {
        if (Upper[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return 0;
}

} // namespace

QString CodePage850::stripAccents(const QString &text)
{
    // Form D splits "ã" into "a" and a combining tilde, so the accent can be dropped by its
    // category. A letter without such a decomposition, like "ø", stays as it is.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            stripped += c;
    }
    // Joins again what form D split but the loop kept, such as Korean syllables.
    return stripped.normalized(QString::NormalizationForm_C);
}

QByteArray CodePage850::encode(const QString &text, Accents accents)
{
    const QString source = accents == Accents::Strip ? stripAccents(text) : text;
    QByteArray bytes;
    bytes.reserve(source.size());
    // Going by code points rather than UTF-16 units makes a surrogate pair one character, hence
    // one "?" and not two.
    for (const char32_t c : source.toUcs4()) {
        char b = byteFor(c);
        if (!b && c >= 0x80) {
            const QString bare = stripAccents(QString::fromUcs4(&c, 1));
            // The bare text is empty for a combining mark on its own and two units long for a
            // character beyond the basic plane; neither has a single unit to look up.
            if (bare.size() == 1)
                b = byteFor(bare.at(0).unicode());
        }
        bytes += b ? b : Unknown;
    }
    return bytes;
}

QString CodePage850::decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        // Where char is signed, byte 0x82 would be negative and count as less than 0x80 instead of
        // indexing the table.
        const auto u = static_cast<unsigned char>(b);
        text += u < 0x80 ? QChar(u) : QChar(Upper[u - 0x80]);
    }
    return text;
}

} // namespace Sobrela
