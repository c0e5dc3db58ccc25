#pragma once

#include <QByteArray>
#include <QString>

namespace Sobrela {

// The control sequences of the custom printer model "Modelo Personalizado -
// (Epson)": each a list of decimal byte values separated by blanks, as the
// report engine's settings give them.
struct ImpressoraPersonalizada
{
    QString AvancaOitavos = QStringLiteral("27 48"); // 8 lines per inch
    QString AvancaSextos = QStringLiteral("27 50"); // 6 lines per inch
    QString SaltoPagina = QStringLiteral("12"); // form feed
    QString TamanhoPagina = QStringLiteral("27 67 66"); // page length
    QString Negrito = QStringLiteral("27 69");
    QString Italico = QStringLiteral("27 52");
    QString Sublinhado = QStringLiteral("27 45 49");
    QString Expandido = QStringLiteral("27 14");
    QString Normal10 = QStringLiteral("18 27 80");
    QString Comprimir12 = QStringLiteral("18 27 77");
    QString Comprimir17 = QStringLiteral("27 80 27 15");
    QString Comprimir20 = QStringLiteral("27 77 27 15");
    QString Reset = QStringLiteral("27 80 18 20 27 53 27 70 27 45 48");
    QString Inicializar = QStringLiteral("27 64"); // end of job

    // The bytes of a list; throws Error naming the list when an item is not
    // a number from 0 to 255.
    static QByteArray bytes(const QString &list);
};

} // namespace Sobrela
