#include "ConnectionSettings.h"

#include "core/data/DbConnection.h"
#include "MissingServerFile.h"
#include "OptionFile.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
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
    if (!optionsPath.isEmpty())
        name = QString::fromUtf8(
            OptionFile::programOption(OptionFile::load(optionsPath), "historico", optionsPath))
                   .trimmed();
    return name.isEmpty() ? QStringLiteral("sobrela_historico") : name;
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
    if (!optionsPath.isEmpty())
        connection.setClientOptions(
            OptionFile::forClientLibrary(OptionFile::load(optionsPath), optionsPath));
}

} // namespace Sobrela
