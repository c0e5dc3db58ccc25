#pragma once

#include "StatementRunner.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Sobrela {

class DbConnection;

// The reads of a session: a replica of the primary server when one is set,
// the primary otherwise. Writes, and the reads that come before a write in
// the same work, go to the primary's own connection, never through here; a
// statement other than a read given here goes to the primary all the same.
//
// A read served by the replica is never older than the primary at the time
// of the read: before each one the primary is asked what it has logged
// (@@gtid_binlog_pos, every replication domain), and the replica waits until
// it has applied that (MASTER_GTID_WAIT), up to the wait limit. So it sees
// this session's writes and everyone else's alike, in a fresh session too.
// The replica is also asked whether its replication runs (Slave_running, the
// default replication connection); a stopped replica falls behind without
// bound. A primary that keeps no binary log has no position to wait for: no
// replica can follow it, so the server named as one cannot be vouched for.
//
// The replica never fails a read: when it lags beyond the limit, has its
// replication stopped, cannot be checked, cannot be reached or fails the
// statement, the read goes to the primary, and the notice handler hears why,
// once until the replica serves a read again (then it hears an empty text).
// While the replica lags, the next reads only check whether it has caught up
// with the primary's position of their own time, without waiting again; one
// that cannot be opened is left alone for a minute. Failures of the primary
// (its position included) are thrown as they are.
class ReadConnection : public StatementRunner
{
public:
    explicit ReadConnection(DbConnection &primary);
    ~ReadConnection() override;
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;

    // Reads from `replica` (its settings all set, not yet open), named in
    // messages as `name`, waiting up to `waitMs` for it to catch up.
    void setReplica(std::unique_ptr<DbConnection> replica, const QString &name, int waitMs);
    // No replica, because of `reason` (a sentence of the settings): every
    // read goes to the primary, and the first one says so.
    void setReplicaUnusable(const QString &reason);
    // Runs before a read until it returns normally: a step that finds the
    // replica in the settings and calls one of the two above. One that
    // throws leaves the read to the primary, and runs again before the next.
    void setBeforeFirstRead(std::function<void()> step) { m_beforeFirstRead = std::move(step); }
    void setNoticeHandler(std::function<void(const QString &)> handler)
    {
        m_notify = std::move(handler);
    }

    qint64 run(const QString &sql, const std::vector<const SqlParam *> &params,
        ResultSet *result) override;

    DbConnection &primary() const { return m_primary; }
    DbConnection *replica() const { return m_replica.get(); }
    // Whether the last read was answered by the replica.
    bool lastReadFromReplica() const { return m_lastFromReplica; }

    // While one is alive, every read goes to the primary, with no notice
    // (nothing is wrong with the replica): the reads of work that stores what
    // it read, so that it acts on the primary's own rows.
    class PrimaryOnly
    {
    public:
        explicit PrimaryOnly(ReadConnection &reads)
            : m_reads(reads)
        {
            ++m_reads.m_primaryOnly;
        }
        ~PrimaryOnly() { --m_reads.m_primaryOnly; }
        PrimaryOnly(const PrimaryOnly &) = delete;
        PrimaryOnly &operator=(const PrimaryOnly &) = delete;

    private:
        ReadConnection &m_reads;
    };

    // The check before a replica read, as sent: the primary's position (null
    // without a binary log), then, on the replica, whether it runs and has
    // reached that position within the given seconds (null when stopped, 0
    // when reached, -1 when not).
    static QString positionStatement();
    static QString replicaCheckStatement();

    // How long a replica that could not be reached is left alone.
    static constexpr qint64 RetryAfterMs = 60 * 1000;

private:
    enum class Gate { InStep, Lagging, Stopped };
    Gate askReplica(const QString &position);
    // The primary's position; none when it keeps no binary log.
    std::optional<QString> positionToWaitFor();
    qint64 readFromPrimary(
        const QString &sql, const std::vector<const SqlParam *> &params, ResultSet *result);
    void notice(const QString &message);

    DbConnection &m_primary;
    std::unique_ptr<DbConnection> m_replica;
    QString m_replicaName;
    int m_waitMs = 0;
    QString m_unusable;
    std::function<void()> m_beforeFirstRead;
    std::function<void(const QString &)> m_notify;

    int m_primaryOnly = 0; // PrimaryOnly scopes alive
    bool m_lagging = false;
    bool m_primaryWithoutGtid = false; // the primary knows no GTID position (MySQL)
    bool m_noticed = false;
    QElapsedTimer m_unreachableSince; // valid while the replica is left alone
    bool m_lastFromReplica = false;
};

} // namespace Sobrela
