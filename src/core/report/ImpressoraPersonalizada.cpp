/*
 * Turns a printer setting written as decimal numbers into the bytes themselves, so that "27 69"
 * becomes ESC and "E".
 */
#include "ImpressoraPersonalizada.h"

#include "core/common/Error.h"

#include <QStringList>

namespace Sobrela {

QByteArray ImpressoraPersonalizada::bytes(const QString &list)
{
    QByteArray out;
    // Repeated blanks do no harm, and an empty list gives no bytes.
    const QStringList items = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        bool ok = false;
        const int value = item.toInt(&ok);
        // The range is checked before the cast, which would otherwise cut 300 down to 44.
        if (!ok || value < 0 || value > 255)
            throw Error(QStringLiteral("Sequência de controle inválida para a impressora "
                                       "personalizada: \"%1\".")
                            .arg(list));
        out += static_cast<char>(value);
    }
    return out;
}

} // namespace Sobrela
