#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace Sobrela {

// A private MariaDB server in a temporary folder holding the demo database
// "beleza" with a bulk of items of one salesperson, as the benchmarks measure
// it. The server stops and its folder goes when the object goes.
class BenchServer
{
public:
    static constexpr int Salesperson = 3;

    BenchServer() = default;
    ~BenchServer();
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    // Starts the server and loads the demo with bulkItems items of
    // Salesperson; false when either fails (the script says why on stderr).
    bool start(int bulkItems);

    // The folder of the whole run (the server's is its "server" subfolder),
    // for the benchmark's own files.
    QString workDir() const { return m_dir.path(); }
    QString serverDir() const { return m_dir.path() + QStringLiteral("/server"); }
    int port() const { return m_port; }
    QByteArray rootPassword() const { return m_password; }

    // Runs a command through the shell; its exit status.
    static int shell(const QString &command);
    // Milliseconds the shell command took; negative when it failed.
    static double timedShell(const QString &command);
    // Writes a whole file; false when it cannot.
    static bool writeFile(const QString &path, const QByteArray &contents);
    // The middle value of a run's figures (the upper one of an even count).
    static double median(std::vector<double> values);

private:
    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/sobrela-bench-XXXXXX") };
    bool m_started = false;
    int m_port = 0;
    QByteArray m_password;
};

} // namespace Sobrela
