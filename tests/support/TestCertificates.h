#pragma once

#include <QString>
#include <QTemporaryDir>

namespace Sobrela {

// Made with openssl in a folder of its own: a CA (ca.pem), a certificate it
// signs for this machine's loopback names (server.pem, key server-key.pem,
// public key server-public.pem), one it signs for another host with the same
// key (elsewhere.pem), and a second CA that signed nothing of the server's
// (other-ca.pem, key other-ca-key.pem).
class TestCertificates
{
public:
    TestCertificates();

    // False when openssl is missing or failed.
    bool isReady() const { return m_ok; }
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private:
    bool writeExtensions() const;

    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace Sobrela
