/*
 * Makes a raw CUPS queue whose device is a TCP listener in the test program, so that the bytes of
 * a job can be read back and compared. The constructor sees to the scheduler, then opens the
 * listener, and only then registers the queue, whose device address needs the port. Each
 * waitForJob call takes one connection. A failed setup command ends the program with status 3.
 */
#include "TestPrintQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace Sobrela {

void TestPrintQueue::run(const QStringList &command)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(command.join(u' ')),
            process.readAllStandardError().constData());
        std::exit(3);
    }
}

TestPrintQueue::TestPrintQueue(const QString &prefix)
{
    // lpstat speaks the locale's language ("Agendador está em execução"):
    // read it in C, or a running scheduler looks stopped and a second starts.
    const char *const schedulerRunning = "LC_ALL=C lpstat -r 2>/dev/null | grep -q 'is running'";
    if (std::system(schedulerRunning) != 0) {
        run({ QStringLiteral("cupsd") });
        // Asks again every 100 ms, at most 100 times, so about ten seconds of pauses.
        for (int i = 0; i < 100 && std::system(schedulerRunning) != 0; ++i)
            QThread::msleep(100);
    }
    // Port 0 lets the system choose a free one.
    if (!m_listener.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        std::exit(3);
    }
    // The process id and the port keep the queues of test programs running side by side apart.
    m_name = QStringLiteral("%1_%2_%3")
                 .arg(prefix)
                 .arg(QCoreApplication::applicationPid())
                 .arg(m_listener.serverPort());
    run({ QStringLiteral("lpadmin"), QStringLiteral("-p"), m_name, QStringLiteral("-E"),
        QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:%1").arg(m_listener.serverPort()),
        QStringLiteral("-m"), QStringLiteral("raw") });
}

TestPrintQueue::~TestPrintQueue()
{
    // Not through run(), which would end the program on a failure; here the exit codes are
    // ignored.
    QProcess::execute(QStringLiteral("cancel"), { QStringLiteral("-a"), m_name });
    QProcess::execute(QStringLiteral("lpadmin"), { QStringLiteral("-x"), m_name });
}

QByteArray TestPrintQueue::waitForJob(int ms)
{
    // Started before the wait for a connection, so that wait and the reading share the same `ms`.
    QDeadlineTimer deadline(ms);
    if (!m_listener.hasPendingConnections() && !m_listener.waitForNewConnection(ms))
        return QByteArray();
    QTcpSocket *socket = m_listener.nextPendingConnection();
    QByteArray bytes;
    while (!deadline.hasExpired()) {
        if (socket->bytesAvailable() || socket->waitForReadyRead(100))
            bytes += socket->readAll();
        if (socket->state() != QAbstractSocket::ConnectedState) {
            // Takes what arrived together with the close.
            bytes += socket->readAll();
            break;
        }
    }
    delete socket;
    return bytes;
}

void TestPrintQueue::setEnabled(bool enabled)
{
    run({ enabled ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"), m_name });
}

} // namespace Sobrela
