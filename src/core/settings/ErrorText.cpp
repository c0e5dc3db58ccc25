/*
 * Builds the texts from the arguments alone, keeping no state between calls.
 */
#include "ErrorText.h"

#include <QFileInfo>

#include <new>

namespace Sobrela {

QString ErrorText::boxText(const QString &message)
{
    // The empty check comes first because back() needs at least one character.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString ErrorText::programTitle(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Cutting at the first dot turns "SALES.v2.exe" into "SALES", shown as "Sales".
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ErrorText::unexpected(const std::exception &error)
{
    // The pointer cast also matches types derived from bad_alloc and gives null otherwise.
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("Memória insuficiente para concluir a operação.");
    return QStringLiteral("Erro inesperado: %1").arg(QString::fromLocal8Bit(error.what()));
}

} // namespace Sobrela
