/*
 * Turns the replica's address and wait time, as written in the settings file, into host, port and
 * milliseconds. read() fetches both texts and hands them to parse(), which stops at the first
 * value it cannot use and leaves a sentence in m_problem instead of throwing. Callers must look at
 * isNamed() and problem() before apply(), since apply() checks neither.
 */
#include "ReplicaSettings.h"

#include "ConnectionSettings.h"
#include "core/data/DbConnection.h"
#include "OptionFile.h"

#include <QRegularExpression>

#include <cmath>

namespace Sobrela {

ReplicaSettings ReplicaSettings::read(const ConnectionSettings &settings)
{
    const QString path = settings.locate(QStringLiteral("sobrela.cnf"));
    if (path.isEmpty())
        return ReplicaSettings();
    // Loaded once, so that both values come from the same bytes, includes already expanded.
    const QByteArray contents = OptionFile::load(path);
    return parse(OptionFile::programOption(contents, "leitura", path),
        OptionFile::programOption(contents, "leitura_espera", path));
}

ReplicaSettings ReplicaSettings::parse(const QByteArray &address, const QByteArray &wait)
{
    ReplicaSettings replica;
    replica.m_address = QString::fromUtf8(address).trimmed();
    // Without an address the wait is not looked at, so a bad one goes unreported.
    if (!replica.isNamed())
        return replica;

    // host, host:port, [IPv6] or [IPv6]:port; an IPv6 address without
    // brackets has no port.
    static const QRegularExpression form(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+(?:%[A-Za-z0-9_.-]+)?)\\]|([A-Za-z0-9_.-]+)|([0-9A-"
                       "Fa-f:.]*:[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*))(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = form.match(replica.m_address);
    bool portOk = true;
    if (match.hasMatch()) {
        // Only one of the three alternatives can have matched and the others are empty, so joining
        // them gives the host: "[::1]:3307" yields "::1" and port 3307, while "::1:3307" is all
        // address.
        replica.m_host = match.captured(1) + match.captured(2) + match.captured(3);
        if (match.hasCaptured(4)) {
            replica.m_port = match.captured(4).toInt();
            portOk = replica.m_port >= 1 && replica.m_port <= 65535;
        }
    }
    if (!match.hasMatch() || !portOk || (!match.captured(3).isEmpty() && match.hasCaptured(4))) {
        replica.m_problem = QStringLiteral(
            "leitura=%1 em sobrela.cnf não é um servidor válido (servidor ou servidor:porta, "
            "porta de 1 a 65535; um endereço IPv6 entre colchetes).")
                                .arg(replica.m_address);
        return replica;
    }

    const QString waitText = QString::fromUtf8(wait).trimmed();
    if (!waitText.isEmpty()) {
        static const QRegularExpression number(QStringLiteral("^[0-9]{1,6}([.,][0-9]{1,3})?$"));
        const bool ok = number.match(waitText).hasMatch();
        const double seconds = ok ? QString(waitText).replace(u',', u'.').toDouble() : -1.0;
        if (!ok || seconds * 1000.0 > MaxWaitMs) {
            replica.m_problem = QStringLiteral("leitura_espera=%1 em sobrela.cnf não é um tempo "
                                               "válido (segundos, de 0 a %2).")
                                    .arg(waitText)
                                    .arg(MaxWaitMs / 1000);
            return replica;
        }
        // Rounded, not cut: 1.005 * 1000 falls just under 1005 in binary.
        replica.m_waitMs = static_cast<int>(std::lround(seconds * 1000.0));
    }
    return replica;
}

void ReplicaSettings::apply(DbConnection &connection) const
{
    connection.setHost(m_host);
    // Port 0 leaves the port the connection already has.
    if (m_port != 0)
        connection.setPort(m_port);
    connection.setHostSetting(QStringLiteral("sobrela.cnf (leitura=)"));
}

} // namespace Sobrela
