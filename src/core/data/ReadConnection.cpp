#include "ReadConnection.h"

#include "core/common/Error.h"
#include "DbConnection.h"
#include "DbError.h"
#include "ResultSet.h"
#include "SqlParam.h"

#include <QCoreApplication>

#include <algorithm>

namespace Sobrela {

namespace {

// The server's "Unknown system variable".
constexpr unsigned UnknownSystemVariable = 1193;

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

QString ReadConnection::positionStatement()
{
    return QStringLiteral("select if(@@log_bin, @@gtid_binlog_pos, null)");
}

QString ReadConnection::replicaCheckStatement()
{
    return QStringLiteral("select cast(case when (select variable_value from "
                          "information_schema.global_status where variable_name = "
                          "'SLAVE_RUNNING') = 'ON' then master_gtid_wait(?, ?) end as char)");
}

std::optional<QString> ReadConnection::positionToWaitFor()
{
    // Asked afresh for every read, not only after this session's writes: a
    // change someone else made a moment ago must be seen as well. Everything
    // the primary has logged, in every domain; empty when it has logged
    // nothing yet, and then there is nothing to wait for.
    ResultSet position;
    try {
        m_primary.run(positionStatement(), {}, &position);
    } catch (const DbError &error) {
        // MySQL has no @@gtid_binlog_pos: a MariaDB replica cannot be
        // checked against it, and the read is the primary's alone.
        if (error.code() != UnknownSystemVariable)
            throw;
        m_primaryWithoutGtid = true;
        return std::nullopt;
    }
    if (position.rowCount() == 0 || position.isNull(0, 0))
        return std::nullopt;
    return position.textAt(0, 0);
}

ReadConnection::Gate ReadConnection::askReplica(const QString &position)
{
    SqlParam waitFor;
    waitFor.setText(position);
    // While it lags, only whether it has caught up: the wait was spent once.
    SqlParam seconds;
    seconds.setDouble(m_lagging ? 0.0 : m_waitMs / 1000.0);
    ResultSet answer;
    m_replica->run(replicaCheckStatement(), { &waitFor, &seconds }, &answer);
    if (answer.rowCount() == 0 || answer.isNull(0, 0))
        return Gate::Stopped;
    m_lagging = answer.textAt(0, 0) != QLatin1String("0");
    return m_lagging ? Gate::Lagging : Gate::InStep;
}

qint64 ReadConnection::run(
    const QString &sql, const std::vector<const SqlParam *> &params, ResultSet *result)
{
    if (m_primaryOnly > 0)
        return readFromPrimary(sql, params, result);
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
    const std::optional<QString> position = positionToWaitFor();

    QString problem;
    bool unreachable = false;
    if (!position && m_primaryWithoutGtid) {
        problem = tr("A réplica de leitura (%1) não pode ser conferida: o servidor principal não "
                     "informa sua posição de replicação (GTID do MariaDB); lendo do servidor "
                     "principal.")
                      .arg(m_replicaName);
    } else if (!position) {
        problem = tr("A réplica de leitura (%1) não pode ser conferida: o servidor principal não "
                     "grava log binário; lendo do servidor principal.")
                      .arg(m_replicaName);
    } else {
        try {
            switch (askReplica(*position)) {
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
            problem = tr("A réplica de leitura (%1) não pôde ser usada; lendo do servidor "
                         "principal. (%2)")
                          .arg(m_replicaName, error.message());
        }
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
