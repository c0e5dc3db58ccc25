/*
 * Builds the session from the application's connection settings and sends its non-empty read
 * notices to standard error, which keeps them out of results written to standard output.
 */
#include "CommandSession.h"

#include "core/session/SalesSession.h"
#include "core/settings/ConnectionSettings.h"

#include <QTextStream>

namespace Sobrela {

std::unique_ptr<SalesSession> CommandSession::open()
{
    auto session = std::make_unique<SalesSession>(ConnectionSettings::forApplication());
    QObject::connect(session.get(), &SalesSession::readNotice, [](const QString &message) {
        if (!message.isEmpty())
            QTextStream(stderr) << "sobrela-cli: " << message << '\n';
    });
    return session;
}

} // namespace Sobrela
