/*
 * Forwards a session's read notices to standard error, dropping empty ones; connect before the
 * reads, since signals are not replayed.
 */
#include "ReadNotices.h"

#include "core/session/SalesSession.h"

#include <QTextStream>

namespace Sobrela {

void ReadNotices::toStandardError(const SalesSession &session)
{
    QObject::connect(&session, &SalesSession::readNotice, [](const QString &message) {
        if (!message.isEmpty())
            QTextStream(stderr) << "sobrela-cli: " << message << '\n';
    });
}

} // namespace Sobrela
