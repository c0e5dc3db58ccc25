/*
 * Drives a shell script that starts, fills and stops a database server, and offers the small
 * helpers the benchmarks share. start() runs the script, then reads the port and password from
 * files in the server folder, so both accessors hold nothing useful until it returns true.
 */
#include "BenchServer.h"

#include "core/settings/OptionFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdlib>

using namespace Sobrela;

namespace Sobrela {

namespace {

const QString Script = QStringLiteral(SOBRELA_SOURCE_DIR "/scripts/private-mariadb.sh");

} // namespace

int BenchServer::shell(const QString &command)
{
    return std::system(command.toLocal8Bit().constData());
}

double BenchServer::timedShell(const QString &command)
{
    QElapsedTimer timer;
    timer.start();
    if (shell(command) != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

bool BenchServer::writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(contents) == contents.size();
}

double BenchServer::median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The list must not be empty; seven figures give index 3, eight give index 4.
    return values[values.size() / 2];
}

BenchServer::~BenchServer()
{
    // This runs before m_dir is destroyed, so the server is stopped before its folder is removed.
    if (m_started)
        shell(QStringLiteral("'%1' stop '%2'").arg(Script, serverDir()));
}

bool BenchServer::start(int bulkItems)
{
    if (shell(QStringLiteral("'%1' start '%2' >&2").arg(Script, serverDir())) != 0)
        return false;
    // Set before the demo is loaded, so that the destructor stops the server even when a later
    // step fails.
    m_started = true;
    const QString demodata = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../tools/demodata/sobrela-demodata");
    if (shell(QStringLiteral("SOBRELA_DEMODATA='%1' '%2' load-demo '%3' beleza --bulk-items %4 "
                             "--bulk-salesperson %5 >&2")
                  .arg(demodata, Script, serverDir())
                  .arg(bulkItems)
                  .arg(Salesperson))
        != 0)
        return false;
    QFile portFile(serverDir() + QStringLiteral("/port"));
    if (!portFile.open(QIODevice::ReadOnly))
        return false;
    // Text that is no number becomes 0, which the last line turns into a failure.
    m_port = portFile.readAll().trimmed().toInt();
    m_password = OptionFile::read(serverDir() + QStringLiteral("/sobrela.cnf")).password;
    return m_port > 0;
}

} // namespace Sobrela
