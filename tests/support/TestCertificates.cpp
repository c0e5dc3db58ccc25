/*
 * Builds the certificates by running openssl step by step in the temporary folder while the object
 * is constructed. Later steps read files that earlier ones wrote, and the first failure stops the
 * chain and leaves the object not ready.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace Sobrela {

TestCertificates::TestCertificates()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return;
    // A program that cannot start, crashes, exits with an error or takes over 60 seconds counts as
    // failed. File names in the arguments are relative, so they resolve in the temporary folder.
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(openssl, args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit
            && p.exitCode() == 0;
    };
    const QString days = QStringLiteral("2");
    // The order matters: signing needs the CA's key, the request and the extension file. With
    // -nodes the keys are written unencrypted, so openssl does not stop to ask for a passphrase.
    m_ok = run({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca-key.pem", "-out",
               "ca.pem", "-days", days, "-subj", "/CN=Sobrela test CA" })
        && run({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other-ca-key.pem",
            "-out", "other-ca.pem", "-days", days, "-subj", "/CN=Unrelated CA" })
        && run({ "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server-key.pem", "-out",
            "server.csr", "-subj", "/CN=127.0.0.1" })
        && writeExtensions()
        && run({ "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca-key.pem",
            "-CAcreateserial", "-out", "server.pem", "-days", days, "-extfile", "server.ext" })
        && run({ "req", "-new", "-key", "server-key.pem", "-out", "elsewhere.csr", "-subj",
            "/CN=elsewhere.example" })
        && run({ "x509", "-req", "-in", "elsewhere.csr", "-CA", "ca.pem", "-CAkey", "ca-key.pem",
            "-CAcreateserial", "-out", "elsewhere.pem", "-days", days, "-extfile",
            "elsewhere.ext" })
        && run({ "pkey", "-in", "server-key.pem", "-pubout", "-out", "server-public.pem" });
}

// Both files are closed when the function returns, so their contents are on disk before openssl
// reads them.
bool TestCertificates::writeExtensions() const
{
    QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
    QFile elsewhere(m_dir.filePath(QStringLiteral("elsewhere.ext")));
    return ext.open(QIODevice::WriteOnly)
        && ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") > 0
        && elsewhere.open(QIODevice::WriteOnly)
        && elsewhere.write("subjectAltName=DNS:elsewhere.example\n") > 0;
}

} // namespace Sobrela
