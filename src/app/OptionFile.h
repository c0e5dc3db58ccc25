#pragma once

#include <QByteArray>
#include <QString>

// The installation's credentials, in a MySQL-style option file ("sobrela.cnf"):
//
//   [client]
//   user=root
//   password=...
//   database=beleza
//
// Only the [client] group is read; "#" and ";" start comment lines; values may
// be quoted. On Unix a file that its group or other users can read is refused,
// so that the password is not left open to everyone on the machine.
class OptionFile
{
public:
    struct Values
    {
        bool hasUser = false;
        bool hasPassword = false;
        bool hasDatabase = false;
        QString user;
        QByteArray password;
        QString database;
    };

    static Values parse(const QByteArray &contents);
    // Reads and parses `path`; throws Error when it cannot be read or is open to others.
    static Values read(const QString &path);
};
