/*
 * Finds up to three settings files, each looked for beside the executable first and then in a
 * fixed folder, and copies their values into a DbConnection. The port file and the option file may
 * be absent, which leaves what the connection already holds; the server file may not.
 */
#include "ConnectionSettings.h"

#include "MissingServerFile.h"
#include "OptionFile.h"
#include "SettingsFile.h"
#include "data/DbConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// A folder that happens to bear the name is no match, so locate goes on to the next place.
bool isFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

ConnectionSettings::ConnectionSettings(const QString &executableDir, const QString &fixedDir)
    : m_executableDir(executableDir)
    , m_fixedDir(fixedDir)
{
}

// Needs the application object to exist, since applicationDirPath depends on it; main builds it
// first.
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
    if (isFile(beside))
        return beside;
    const QString fixed = QDir(m_fixedDir).filePath(fileName);
    if (isFile(fixed))
        return fixed;
    return QString();
}

void ConnectionSettings::apply(DbConnection &connection) const
{
    const QString portPath = locate(QStringLiteral("porta.txt"));
    if (!portPath.isEmpty())
        connection.setPort(SettingsFile::portValue(SettingsFile::readFirstLine(portPath)));

    const QString serverPath = locate(QStringLiteral("sys.txt"));
    // Thrown after the port may already have been set, so the connection can be left partly
    // changed.
    if (serverPath.isEmpty())
        throw MissingServerFile();
    // The server name is taken as it stands, blanks included.
    connection.setHost(QString::fromLocal8Bit(SettingsFile::readFirstLine(serverPath)));

    const QString optionsPath = locate(QStringLiteral("sobrela.cnf"));
    if (!optionsPath.isEmpty()) {
        const OptionFile::Values values = OptionFile::read(optionsPath);
        if (values.hasUser)
            connection.setUser(values.user);
        if (values.hasPassword)
            connection.setPassword(values.password);
        if (values.hasDatabase)
            connection.setDatabase(values.database);
    }
}
