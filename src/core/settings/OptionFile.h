#pragma once

#include <QByteArray>
#include <QString>

namespace Sobrela {

// The installation's connection options, in a MariaDB option file
// ("sobrela.cnf"):
//
//   [client]
//   user=root
//   password=...
//   database=beleza
//   ssl-ca=/etc/sobrela/ca.pem
//   ssl-verify-server-cert
//
// Every standard option of the [client] group applies: the database client
// library reads the file itself. Its reader takes some lines differently from
// the mariadb command-line client (comments after a value, group names in
// capitals, a quote that is not closed), so the file is first rewritten into
// a form that both read alike: what an administrator checked with
// `mariadb --defaults-file=sobrela.cnf` is what the program gets.
//
// On Unix a file that its group or other users can read is refused, so that
// the password is not left open to everyone on the machine.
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

    // Longest line accepted; the client library splits longer ones.
    static constexpr qsizetype MaxLineLength = 4000;

    // The user, password and database of the [client] groups, read as the
    // mariadb client reads them. Throws Error for a line it would refuse
    // (an option before any group, a group without "]", a line too long).
    // `name` says in messages which file it is.
    static Values parse(const QByteArray &contents, const QString &name = QString());
    // `contents` rewritten for the client library's reader: groups in small
    // letters, comments dropped, every value quoted and escaped so that it
    // reads back exactly as the mariadb client reads the original. Throws
    // Error as parse() does.
    static QByteArray forClientLibrary(const QByteArray &contents, const QString &name = QString());

    // The program's own settings, in its own group, which the client library
    // does not read:
    //
    //   [sobrela]
    //   historico=sobrela_historico
    //
    // The last value of `key` in the [sobrela] groups; empty when none is
    // given. Throws Error as parse() does.
    static QByteArray programOption(
        const QByteArray &contents, const QByteArray &key, const QString &name = QString());

    // The bytes of the file at `path`. Throws Error when it cannot be read,
    // is no regular file, is too large or is open to others.
    static QByteArray load(const QString &path);
    static Values read(const QString &path) { return parse(load(path), path); }
};

} // namespace Sobrela
