#include "ConnectionSettings.h"

#include "core/data/DbConnection.h"
#include "MissingServerFile.h"
#include "OptionFile.h"
#include "SettingsFile.h"

#include "core/common/Error.h"
#include "core/platform/SettingsFileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Sobrela {

namespace {

// Anything of that name counts, so that a folder or a FIFO in the first
// place is refused by the reader with its own message instead of being
// passed over in silence.
bool isFound(const QString &path)
{
    return QFileInfo::exists(path);
}

// The server's public key, which the password is encrypted under: whoever
// could change the file could put their own key in it.
QByteArray readServerPublicKey(const QString &path)
{
    QFile file;
    SettingsFile::openRegular(file, path);
    SettingsFileAccess::checkUnchangeable(file, path);
    const QByteArray pem = file.read(64 * 1024);
    if (!pem.contains("-----BEGIN PUBLIC KEY-----"))
        throw Error(QStringLiteral("\"%1\" (server-public-key-path em sobrela.cnf) não é uma chave "
                                   "pública RSA em PEM (-----BEGIN PUBLIC KEY-----).")
                        .arg(path));
    return pem;
}

// Databases that must not hold the journal: the server's own, where its
// tables would mix with the system's.
bool isSystemDatabase(const QString &name)
{
    for (const char *system : { "mysql", "information_schema", "performance_schema", "sys" }) {
        if (name.compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

ConnectionSettings::ConnectionSettings(const QString &executableDir, const QString &fixedDir)
    : m_executableDir(executableDir)
    , m_fixedDir(fixedDir)
{ }

ConnectionSettings ConnectionSettings::forApplication()
{
    return ConnectionSettings(QCoreApplication::applicationDirPath(), defaultFixedDir());
}

QString ConnectionSettings::defaultFixedDir()
{
    return QStringLiteral(SOBRELA_FIXED_DIR);
}

QString ConnectionSettings::locate(const QString &fileName) const
{
    const QString beside = QDir(m_executableDir).filePath(fileName);
    if (isFound(beside))
        return beside;
    const QString fixed = QDir(m_fixedDir).filePath(fileName);
    if (isFound(fixed))
        return fixed;
    return QString();
}

QString ConnectionSettings::journalDatabase() const
{
    const QString optionsPath = locate(QStringLiteral("sobrela.cnf"));
    QString name;
    QString orders = DbConnection().database(); // the connection's default, unless given
    if (!optionsPath.isEmpty()) {
        const QByteArray contents = OptionFile::load(optionsPath);
        name = QString::fromUtf8(OptionFile::programOption(contents, "historico", optionsPath))
                   .trimmed();
        const OptionFile::Values values = OptionFile::parse(contents, optionsPath);
        if (values.hasDatabase)
            orders = values.database;
    }
    if (name.isEmpty())
        return QStringLiteral("sobrela_historico");
    // Compared without regard to case, as the server compares them on Windows.
    if (name.compare(orders, Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("historico=%1 em sobrela.cnf é o próprio banco dos pedidos; o "
                                   "histórico precisa de um banco só dele (por exemplo "
                                   "sobrela_historico).")
                        .arg(name));
    if (isSystemDatabase(name))
        throw Error(QStringLiteral("historico=%1 em sobrela.cnf é um banco do próprio servidor; o "
                                   "histórico precisa de um banco só dele (por exemplo "
                                   "sobrela_historico).")
                        .arg(name));
    return name;
}

void ConnectionSettings::apply(DbConnection &connection) const
{
    const QString portPath = locate(QStringLiteral("porta.txt"));
    if (!portPath.isEmpty())
        connection.setPort(SettingsFile::portValue(SettingsFile::readFirstLine(portPath)));

    const QString serverPath = locate(QStringLiteral("sys.txt"));
    if (serverPath.isEmpty())
        throw MissingServerFile();
    // The server name is taken as it stands, blanks included.
    connection.setHost(QString::fromLocal8Bit(SettingsFile::readFirstLine(serverPath)));

    const QString optionsPath = locate(QStringLiteral("sobrela.cnf"));
    if (optionsPath.isEmpty())
        return;
    const QByteArray contents = OptionFile::load(optionsPath);
    const OptionFile::Values values = OptionFile::parse(contents, optionsPath);
    const QByteArray serverKey = values.serverPublicKeyPath.isEmpty()
        ? QByteArray()
        : readServerPublicKey(QFile::decodeName(values.serverPublicKeyPath));
    const QByteArray clientOptions = OptionFile::forClientLibrary(contents, optionsPath);
    // Set only once everything was read, so that a refused file changes nothing.
    connection.setTls(values.tls);
    connection.setServerPublicKey(serverKey);
    connection.setClientOptions(clientOptions);
}

} // namespace Sobrela
