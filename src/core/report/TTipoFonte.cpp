/*
 * Turns a set of style flags into widths, a pitch and names. The width and pitch methods test the
 * flags in a fixed order, so a set with several pitch flags still has one answer. The width used
 * for placing and the width drawn are worked out separately and can differ for the same style.
 */
#include "TTipoFonte.h"

#include <QStringList>

namespace Sobrela {

int TTipoFonte::placementWidth() const
{
    // Tested first, so it overrides the pitch flags: expandido with comp17 measures 20000 here,
    // while drawnWidth gives 2 * 12 / 17, about 1.41.
    if (contains(Fonte::expandido))
        return 20000;
    if (contains(Fonte::normal))
        return 12000;
    if (contains(Fonte::comp12))
        return 10000;
    if (contains(Fonte::comp15))
        return 8000;
    if (contains(Fonte::comp17))
        return 7018;
    if (contains(Fonte::comp20))
        return 6000;
    return 10000;
}

int TTipoFonte::pitch() const
{
    if (contains(Fonte::normal))
        return 10;
    if (contains(Fonte::comp12))
        return 12;
    if (contains(Fonte::comp15))
        return 15;
    if (contains(Fonte::comp17))
        return 17;
    if (contains(Fonte::comp20))
        return 20;
    return 12;
}

double TTipoFonte::drawnWidth() const
{
    // The 12.0 keeps this a floating-point division; 12 / 17 in integers would be 0.
    const double width = 12.0 / pitch();
    return contains(Fonte::expandido) ? 2 * width : width;
}

const char *TTipoFonte::flagName(Fonte f)
{
    switch (f) {
    case Fonte::negrito:
        return "negrito";
    case Fonte::italico:
        return "italico";
    case Fonte::sublinhado:
        return "sublinhado";
    case Fonte::expandido:
        return "expandido";
    case Fonte::normal:
        return "normal";
    case Fonte::comp12:
        return "comp12";
    case Fonte::comp17:
        return "comp17";
    case Fonte::comp20:
        return "comp20";
    case Fonte::comp15:
        return "comp15";
    }
    return "";
}

QString TTipoFonte::names() const
{
    QStringList list;
    for (int i = 0; i < FlagCount; ++i) {
        // The cast needs the enumerators to run from 0 to FlagCount - 1 without gaps.
        const auto f = static_cast<Fonte>(i);
        if (contains(f))
            list << QLatin1String(flagName(f));
    }
    return list.join(QLatin1Char(','));
}

} // namespace Sobrela
