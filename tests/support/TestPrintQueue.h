#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

namespace Sobrela {

// A real CUPS print queue for the test, raw, on the socket backend pointed at
// a listener of this object on 127.0.0.1: what a job delivers arrives in
// received(). Starts the CUPS scheduler when none runs; the queue is removed
// again when the object goes.
class TestPrintQueue
{
public:
    // The queue's name begins with the prefix, which gives its printer
    // family by name (an "EPSON" in it makes it an Epson printer).
    explicit TestPrintQueue(const QString &prefix = QStringLiteral("sobrela_test"));
    ~TestPrintQueue();
    TestPrintQueue(const TestPrintQueue &) = delete;
    TestPrintQueue &operator=(const TestPrintQueue &) = delete;

    QString name() const { return m_name; }
    // Waits up to `ms` for a job's connection to close and gives its bytes.
    QByteArray waitForJob(int ms = 20000);
    // Stops or starts the queue (cupsdisable / cupsenable).
    void setEnabled(bool enabled);

private:
    static void run(const QStringList &command);

    QTcpServer m_listener;
    QString m_name;
};

} // namespace Sobrela
