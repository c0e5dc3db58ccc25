/*
 * Turns a price source into the short code kept in journal rows, and such a code into translated
 * text; the two functions share nothing but the code strings.
 */
#include "PriceSource.h"

#include <QCoreApplication>

namespace Sobrela {

QString priceSourceCode(PriceSource source)
{
    // PriceStore's journal insert spells 'nenhum' and 'base' out in its SQL, so a change here must
    // be made there too.
    switch (source) {
    case PriceSource::None:
        return QStringLiteral("nenhum");
    case PriceSource::DatedOwnTable:
        return QStringLiteral("dia_tabela");
    case PriceSource::DatedGeneralTable:
        return QStringLiteral("dia_tabela0");
    case PriceSource::StandingTable:
        return QStringLiteral("tabela");
    case PriceSource::BasePrice:
        return QStringLiteral("base");
    }
    return QString();
}

QString priceSourceText(const QString &code)
{
    if (code == QLatin1String("nenhum"))
        return QCoreApplication::translate("PriceSource", "nenhum preço encontrado");
    if (code == QLatin1String("dia_tabela"))
        return QCoreApplication::translate("PriceSource", "preço do dia da tabela");
    if (code == QLatin1String("dia_tabela0"))
        return QCoreApplication::translate("PriceSource", "preço do dia da tabela 0");
    if (code == QLatin1String("tabela"))
        return QCoreApplication::translate("PriceSource", "preço da tabela");
    if (code == QLatin1String("base"))
        return QCoreApplication::translate("PriceSource", "preço do produto");
    // An unknown code comes back unchanged, and an empty one stays empty.
    return code;
}

} // namespace Sobrela
