#pragma once

#include <QString>

namespace Sobrela {

class DbConnection;

// Reads the installation's settings before every opening of the connection:
// "porta.txt" (port), "sys.txt" (server) and "sobrela.cnf" (credentials,
// encryption and the other options of the database client),
// each looked for first in the executable's folder, then in the fixed folder,
// independently of the others. A file found sets its value; a file in neither
// place leaves the value in force, except "sys.txt", whose absence throws
// MissingServerFile. A file that exists but cannot be read, or is no regular
// file, throws Error.
class ConnectionSettings
{
public:
    ConnectionSettings(const QString &executableDir, const QString &fixedDir);

    // The places of the running program: its executable's folder and the
    // fixed folder the build was configured with.
    static ConnectionSettings forApplication();
    static QString defaultFixedDir();

    // The path at which `fileName` is used, or empty when it is in neither place.
    QString locate(const QString &fileName) const;

    // The database of the price journal: "historico" in the [sobrela] group
    // of sobrela.cnf, "sobrela_historico" when not given. Throws Error as the
    // connection's own reading of the file does, and for the order database
    // itself or one of the server's own (mysql, information_schema,
    // performance_schema, sys). PriceJournal refuses a name that is no plain
    // identifier.
    QString journalDatabase() const;

    // The before-connect step.
    void apply(DbConnection &connection) const;

private:
    QString m_executableDir;
    QString m_fixedDir;
};

} // namespace Sobrela
