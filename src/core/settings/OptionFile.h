#pragma once

#include "core/data/DbConnection.h"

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
// capitals, a quote that is not closed, an option without a value), so the
// file is first rewritten into a form that both read alike: what an
// administrator checked with `mariadb --defaults-file=sobrela.cnf` is what
// the program gets. The encryption options and those that would weaken the
// connection are kept from the library and taken by the program itself (see
// Values::Tls), so that no line of the file can switch them off.
//
// "!include FILE" and "!includedir FOLDER" are expanded here, as the mariadb
// client expands them. On Unix the file and every file it includes must be a
// regular file, not a link, owned by the user running the program and
// neither readable nor writable by anyone else: whoever could change one of
// them could read the password or run statements at login.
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

        // The ssl-* options of the [client] groups, the last value of each.
        DbConnection::Tls tls;
        // "server-public-key-path": the server's RSA public key, in PEM.
        QByteArray serverPublicKeyPath;
    };

    // Longest line accepted; the client library splits longer ones.
    static constexpr qsizetype MaxLineLength = 4000;

    // Deepest nesting of "!include" and "!includedir", as the mariadb client's.
    static constexpr int MaxIncludeDepth = 10;

    // The user, password, database and encryption options of the [client]
    // groups, read as the mariadb client reads them. Throws Error for a line
    // it would refuse (an option before any group, a group without "]", a
    // line too long, a yes/no option with another value, an ssl option the
    // program does not know).
    // `name` says in messages which file it is.
    static Values parse(const QByteArray &contents, const QString &name = QString());
    // `contents` rewritten for the client library's reader: groups in small
    // letters, comments and directives dropped, every value quoted and
    // escaped so that it reads back exactly as the mariadb client reads the
    // original, and without the options the program sets itself (ssl-*,
    // tls-*, server-public-key-path, restricted-auth, protocol, socket,
    // local-infile, connection ...). Throws Error as parse() does.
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

    // The bytes of the file at `path`, with its "!include" and "!includedir"
    // lines replaced by what they include. Throws Error, naming the file,
    // when it or a file it includes cannot be read, is no regular file, is a
    // link, belongs to another user, is open to others, is too large or
    // malformed, or when the includes nest too deep.
    static QByteArray load(const QString &path);
    static Values read(const QString &path) { return parse(load(path), path); }
};

} // namespace Sobrela
