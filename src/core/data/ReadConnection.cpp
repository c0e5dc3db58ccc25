#include "ReadConnection.h"

#include "core/common/Error.h"
#include "DbConnection.h"
#include "ResultSet.h"
#include "SqlParam.h"

#include <QCoreApplication>

#include <algorithm>

namespace Sobrela {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReadConnection", text);
}

} // namespace

ReadConnection::ReadConnection(DbConnection &primary)
    : m_primary(primary)
{ }

ReadConnection::~ReadConnection() = default;

void ReadConnection::setReplica(
    std::unique_ptr<DbConnection> replica, const QString &name, int waitMs)
{
    m_replica = std::move(replica);
    m_replicaName = name;
    m_waitMs = std::max(waitMs, 0);
    m_unusable.clear();
}

void ReadConnection::setReplicaUnusable(const QString &reason)
{
    m_replica.reset();
    m_unusable = reason;
}

void ReadConnection::notice(const QString &message)
{
    if (m_noticed)
        return;
    m_noticed = true;
    if (m_notify)
        m_notify(message);
}

qint64 ReadConnection::readFromPrimary(
    const QString &sql, const std::vector<const SqlParam *> &params, ResultSet *result)
{
    m_lastFromReplica = false;
    return m_primary.run(sql, params, result);
}

QString ReadConnection::positionToWaitFor()
{
    // Asked at the read rather than after every commit, which would cost a
    // round trip per item of a correction. The session's own last GTID is
    // the exact one; after a reconnection it is empty, and everything the
    // primary has logged is waited for instead.
    if (m_primary.writeCount() != m_writesSeen) {
        const quint64 writes = m_primary.writeCount();
        ResultSet position;
        m_primary.run(QStringLiteral("select coalesce(nullif(@@last_gtid, ''), @@gtid_binlog_pos)"),
            {}, &position);
        m_position
            = position.rowCount() > 0 && !position.isNull(0, 0) ? position.textAt(0, 0) : QString();
        m_writesSeen = writes;
    }
    return m_position;
}

ReadConnection::Gate ReadConnection::askReplica()
{
    SqlParam position;
    position.setText(positionToWaitFor());
    // While it lags, only whether it has caught up: the wait was spent once.
    SqlParam seconds;
    seconds.setDouble(m_lagging ? 0.0 : m_waitMs / 1000.0);
    ResultSet answer;
    m_replica->run(QStringLiteral("select cast(case when (select variable_value from "
                                  "information_schema.global_status where variable_name = "
                                  "'SLAVE_RUNNING') = 'ON' then master_gtid_wait(?, ?) end "
                                  "as char)"),
        { &position, &seconds }, &answer);
    if (answer.rowCount() == 0 || answer.isNull(0, 0))
        return Gate::Stopped;
    m_lagging = answer.textAt(0, 0) != QLatin1String("0");
    return m_lagging ? Gate::Lagging : Gate::InStep;
}

qint64 ReadConnection::run(
    const QString &sql, const std::vector<const SqlParam *> &params, ResultSet *result)
{
    if (m_beforeFirstRead) {
        try {
            m_beforeFirstRead();
            m_beforeFirstRead = nullptr;
        } catch (const Error &) {
            // The settings cannot be read: the primary's opening says why.
            return readFromPrimary(sql, params, result);
        }
    }
    if (!m_unusable.isEmpty())
        notice(tr("%1 Lendo do servidor principal.").arg(m_unusable));
    if (!m_replica || !DbConnection::isReadStatement(sql))
        return readFromPrimary(sql, params, result);
    if (m_unreachableSince.isValid()) {
        if (m_unreachableSince.elapsed() < RetryAfterMs)
            return readFromPrimary(sql, params, result);
        m_unreachableSince.invalidate();
    }
    // The position comes from the primary, whose failure is the read's own.
    positionToWaitFor();

    QString problem;
    bool unreachable = false;
    try {
        switch (askReplica()) {
        case Gate::InStep:
            break;
        case Gate::Lagging:
            problem = tr("A réplica de leitura está atrasada; lendo do servidor principal.");
            break;
        case Gate::Stopped:
            problem = tr("A réplica de leitura (%1) está com a replicação parada; lendo do "
                         "servidor principal.")
                          .arg(m_replicaName);
            break;
        }
        if (problem.isEmpty()) {
            const qint64 rows = m_replica->run(sql, params, result);
            m_lastFromReplica = true;
            if (m_noticed) {
                m_noticed = false;
                if (m_notify)
                    m_notify(QString());
            }
            return rows;
        }
    } catch (const Error &error) {
        // Not opened, or lost: no use trying it again at every read.
        unreachable = !m_replica->isOpen();
        problem = tr("A réplica de leitura (%1) não pôde ser usada; lendo do servidor principal. "
                     "(%2)")
                      .arg(m_replicaName, error.message());
    }
    if (unreachable)
        m_unreachableSince.start();
    // Said only once the primary has answered: a statement that fails there
    // too was no fault of the replica's.
    const qint64 rows = readFromPrimary(sql, params, result);
    notice(problem);
    return rows;
}

} // namespace Sobrela
