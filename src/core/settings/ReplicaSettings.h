#pragma once

#include <QByteArray>
#include <QString>

namespace Sobrela {

class ConnectionSettings;
class DbConnection;

// The read replica, named in the [sobrela] group of sobrela.cnf:
//
//   [sobrela]
//   leitura=replica.escritorio:3307
//   leitura_espera=2
//
// "leitura" is a host name or IP address (an IPv6 address in brackets when a
// port follows), with an optional port, the primary's when none is given.
// The replica is reached as the primary is, with the same user, password,
// database and encryption; its certificate must name it as "leitura" does.
// "leitura_espera" is how many seconds a read waits for the replica to apply
// what the session wrote (2 unless given; 0 to 60, a fraction allowed).
class ReplicaSettings
{
public:
    static constexpr int DefaultWaitMs = 2000;
    static constexpr int MaxWaitMs = 60 * 1000;

    // From sobrela.cnf as `settings` find it. Throws Error, as the
    // connection's own reading does, when the file cannot be read; a value
    // that cannot be used is no error here (see problem()).
    static ReplicaSettings read(const ConnectionSettings &settings);
    // From the two values as written (empty: not given).
    static ReplicaSettings parse(const QByteArray &address, const QByteArray &wait);

    // Whether a replica is named at all.
    bool isNamed() const { return !m_address.isEmpty(); }
    // Why the values given cannot be used, as a sentence; empty when they can.
    QString problem() const { return m_problem; }
    // The address as given, for messages.
    QString address() const { return m_address; }
    QString host() const { return m_host; }
    int port() const { return m_port; } // 0: the primary's
    int waitMs() const { return m_waitMs; }

    // Points a connection set up as the primary's at the replica.
    void apply(DbConnection &connection) const;

private:
    QString m_address;
    QString m_host;
    int m_port = 0;
    int m_waitMs = DefaultWaitMs;
    QString m_problem;
};

} // namespace Sobrela
