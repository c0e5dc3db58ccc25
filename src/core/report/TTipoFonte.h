#pragma once

#include <QString>
#include <QtGlobal>

#include <initializer_list>

namespace Sobrela {

// The flags of a text style, in the engine's order. The pitch flags give the
// characters per inch; a style without one takes the default pitch (12).
enum class Fonte : quint8 {
    negrito, // bold
    italico, // italic
    sublinhado, // underlined
    expandido, // double width
    normal, // 10 characters per inch
    comp12, // 12
    comp17, // 17
    comp20, // 20
    comp15, // 15
};

// A set of Fonte flags: TTipoFonte{Fonte::negrito, Fonte::comp17}. The empty
// set is the default style (12 characters per inch, plain).
class TTipoFonte
{
public:
    static constexpr int FlagCount = 9;

    constexpr TTipoFonte() = default;
    constexpr TTipoFonte(std::initializer_list<Fonte> flags)
    {
        for (Fonte f : flags)
            m_bits = static_cast<quint16>(m_bits | bit(f));
    }
    // Bits outside the nine flags are dropped.
    static constexpr TTipoFonte fromBits(quint16 bits)
    {
        TTipoFonte style;
        style.m_bits = static_cast<quint16>(bits & ((1u << FlagCount) - 1));
        return style;
    }

    constexpr quint16 bits() const { return m_bits; }
    constexpr bool contains(Fonte f) const { return (m_bits & bit(f)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(TTipoFonte other) const { return m_bits == other.m_bits; }
    constexpr bool operator!=(TTipoFonte other) const { return m_bits != other.m_bits; }

    // Width of one character in default columns, in ten-thousandths, as the
    // engine measures it for placing right-aligned and centred texts. The
    // first flag of this order decides: expandido 2, normal 1.2, comp12 1,
    // comp15 0.8, comp17 0.7018 (12 / 17.1), comp20 0.6; no pitch flag 1.
    int placementWidth() const;

    // Characters per inch the text is drawn at before double width: the first
    // pitch flag of the order normal, comp12, comp15, comp17, comp20, else 12.
    int pitch() const;
    // Width of one drawn character in default columns: 12 / pitch, doubled
    // by expandido.
    double drawnWidth() const;

    // The flag's name as written in code ("negrito").
    static const char *flagName(Fonte f);
    // The flags present, in the engine's order, joined with ","; empty for
    // the default style.
    QString names() const;

private:
    static constexpr quint16 bit(Fonte f)
    {
        return static_cast<quint16>(1u << static_cast<int>(f));
    }

    quint16 m_bits = 0;
};

} // namespace Sobrela
