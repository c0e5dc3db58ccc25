#include "OptionFile.h"

#include "core/common/Error.h"
#include "core/platform/SettingsFileAccess.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <functional>

namespace Sobrela {

namespace {

constexpr qint64 MaxOptionFileSize = 1024 * 1024;

// One meaningful line of an option file.
struct OptionLine
{
    enum class Kind { Group, Option, Directive };
    Kind kind = Kind::Option;
    QByteArray name; // group name, option name or the whole directive
    bool hasValue = false;
    QByteArray value; // quotes removed, escapes resolved
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray trimmedEnd(const QByteArray &text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.left(end);
}

// A "#" outside quotes starts a comment, anywhere on the line; a backslash
// inside quotes protects the quote after it.
QByteArray withoutComment(const QByteArray &line)
{
    char quote = 0;
    bool escaped = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if ((c == '\'' || c == '"') && !escaped) {
            if (!quote)
                quote = c;
            else if (quote == c)
                quote = 0;
        }
        if (!quote && c == '#')
            return line.left(i);
        escaped = quote && c == '\\' && !escaped;
    }
    return line;
}

QByteArray unescaped(const QByteArray &value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const char e = value[++i];
        switch (e) {
        case 'n':
            out.append('\n');
            break;
        case 't':
            out.append('\t');
            break;
        case 'r':
            out.append('\r');
            break;
        case 'b':
            out.append('\b');
            break;
        case 's':
            out.append(' ');
            break;
        case '"':
        case '\'':
        case '\\':
            out.append(e);
            break;
        default: // an unknown escape keeps its backslash
            out.append('\\');
            out.append(e);
            break;
        }
    }
    return out;
}

Error malformed(const QString &name, int lineNumber, const QString &what)
{
    const QString file = name.isEmpty() ? QStringLiteral("arquivo de opções") : name;
    return Error(QStringLiteral("\"%1\", linha %2: %3").arg(file).arg(lineNumber).arg(what));
}

// Reads the lines by the mariadb client's rules and hands each meaningful one on.
void readLines(const QByteArray &contents, const QString &name,
    const std::function<void(const OptionLine &)> &take)
{
    bool inGroup = false;
    int lineNumber = 0;
    for (const QByteArray &raw : contents.split('\n')) {
        ++lineNumber;
        if (raw.size() > OptionFile::MaxLineLength)
            throw malformed(name, lineNumber, QStringLiteral("a linha é longa demais."));
        qsizetype start = 0;
        while (start < raw.size() && isBlank(raw[start]))
            ++start;
        const QByteArray line = raw.mid(start);
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;

        OptionLine out;
        if (line.startsWith('!')) {
            out.kind = OptionLine::Kind::Directive;
            out.name = trimmedEnd(line);
            take(out);
            continue;
        }
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            if (close < 0)
                throw malformed(
                    name, lineNumber, QStringLiteral("falta o \"]\" do nome do grupo."));
            inGroup = true;
            out.kind = OptionLine::Kind::Group;
            // Group names are matched without regard to case.
            out.name = trimmedEnd(line.mid(1, close - 1)).toLower();
            take(out);
            continue;
        }
        if (!inGroup)
            throw malformed(name, lineNumber,
                QStringLiteral("há uma opção antes do primeiro grupo (como [client])."));

        const QByteArray text = withoutComment(line);
        const qsizetype eq = text.indexOf('=');
        out.name = trimmedEnd(eq < 0 ? text : text.left(eq));
        if (out.name.isEmpty())
            continue; // nothing left once the comment is gone
        if (eq >= 0) {
            QByteArray value = trimmedEnd(text.mid(eq + 1));
            qsizetype from = 0;
            while (from < value.size() && isBlank(value[from]))
                ++from;
            value = value.mid(from);
            // Quotes come off only in matching pairs around the whole value.
            if (value.size() > 1 && (value.front() == '"' || value.front() == '\'')
                && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            out.hasValue = true;
            out.value = unescaped(value);
        }
        take(out);
    }
}

bool isClientGroup(const QByteArray &group)
{
    return group == "client" || group == "client-server" || group == "client-mariadb";
}

// The option's name as both readers match it: "_" and "-" alike, and the
// "loose-" that only tells the mariadb client to pass over an unknown option.
QByteArray optionKey(const QByteArray &name)
{
    QByteArray key = QByteArray(name).replace('_', '-');
    if (key.startsWith("loose-"))
        key = key.mid(6);
    return key;
}

// A yes/no option as the mariadb client reads it: no value means yes.
bool switchValue(const OptionLine &line, const QString &name)
{
    if (!line.hasValue)
        return true;
    const QByteArray value = line.value.trimmed().toLower();
    if (value == "1" || value == "on" || value == "true")
        return true;
    if (value == "0" || value == "off" || value == "false")
        return false;
    throw Error(QStringLiteral("\"%1\": a opção \"%2\" aceita só 1 ou 0 (ON ou OFF), não \"%3\".")
                    .arg(name.isEmpty() ? QStringLiteral("arquivo de opções") : name,
                        QString::fromUtf8(line.name), QString::fromUtf8(line.value)));
}

// The encryption options, with the names the client library also takes.
QByteArray *tlsPathOption(DbConnection::Tls &tls, const QByteArray &key)
{
    if (key == "ssl-ca" || key == "tls-ca")
        return &tls.ca;
    if (key == "ssl-capath" || key == "tls-capath")
        return &tls.caPath;
    if (key == "ssl-cert" || key == "tls-cert")
        return &tls.cert;
    if (key == "ssl-key" || key == "tls-key")
        return &tls.key;
    if (key == "ssl-cipher" || key == "tls-cipher")
        return &tls.cipher;
    if (key == "ssl-crl" || key == "tls-crl")
        return &tls.crl;
    if (key == "ssl-crlpath" || key == "tls-crlpath")
        return &tls.crlPath;
    if (key == "tls-version")
        return &tls.version;
    return nullptr;
}

// Sets `tls` from one option of a [client] group; false when it is none of
// the encryption options.
bool takeTlsOption(DbConnection::Tls &tls, const OptionLine &line, const QString &name)
{
    const QByteArray key = optionKey(line.name);
    if (QByteArray *path = tlsPathOption(tls, key)) {
        *path = line.hasValue ? line.value : QByteArray();
        return true;
    }
    for (const char *prefix : { "", "skip-", "disable-", "enable-" }) {
        if (!key.startsWith(prefix))
            continue;
        const QByteArray bare = key.mid(qsizetype(qstrlen(prefix)));
        const bool negated = qstrcmp(prefix, "skip-") == 0 || qstrcmp(prefix, "disable-") == 0;
        bool *flag = nullptr;
        if (bare == "ssl" || bare == "ssl-enforce" || bare == "tls-enforce")
            flag = &tls.ssl;
        else if (bare == "ssl-verify-server-cert" || bare == "tls-verify-peer")
            flag = &tls.verifyServerCert;
        if (flag) {
            *flag = switchValue(line, name) != negated;
            return true;
        }
    }
    if (key.startsWith("ssl") || key.startsWith("tls"))
        throw Error(QStringLiteral("\"%1\": a opção \"%2\" não é aceita pelo programa.")
                        .arg(name.isEmpty() ? QStringLiteral("arquivo de opções") : name,
                            QString::fromUtf8(line.name)));
    return false;
}

// Options the client library must not read from the file: the program sets
// them itself, or they would let the file weaken the connection (a socket
// or named pipe in place of the server of sys.txt, local files sent to the
// server, other login methods, a second connection string).
bool isHeldFromClientLibrary(const QByteArray &name)
{
    const QByteArray key = optionKey(name);
    static const char *const held[] = { "restricted-auth", "connection", "local-infile",
        "disable-local-infile", "protocol", "socket", "unix-socket", "pipe",
        "shared-memory-base-name", "server-public-key", "server-public-key-path" };
    return key.startsWith("ssl") || key.startsWith("tls") || key.startsWith("skip-ssl")
        || key.startsWith("disable-ssl") || key.startsWith("enable-ssl")
        || std::any_of(
            std::begin(held), std::end(held), [&](const char *option) { return key == option; });
}

// The bytes of one option file, its includes not yet expanded.
QByteArray readOwnFile(const QString &path)
{
    QFile file;
    SettingsFile::openRegular(file, path);
    SettingsFileAccess::checkPrivate(file, path);
    if (file.size() > MaxOptionFileSize)
        throw Error(QStringLiteral("O arquivo \"%1\" é grande demais para um arquivo de opções.")
                        .arg(path));
    const QByteArray contents = file.read(MaxOptionFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    if (contents.size() > MaxOptionFileSize)
        throw Error(QStringLiteral("O arquivo \"%1\" é grande demais para um arquivo de opções.")
                        .arg(path));
    return contents;
}

// The files of an "!includedir" folder the mariadb client reads: those
// ending in ".cnf", in the order of their names.
QStringList includedFolderFiles(const QString &folder, const QString &from, int lineNumber)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable())
        throw malformed(from, lineNumber,
            QStringLiteral("a pasta \"%1\" de !includedir não existe ou não pode ser lida.")
                .arg(folder));
    QList<QByteArray> names;
    for (const QString &name :
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.endsWith(QLatin1String(".cnf")))
            names.append(QFile::encodeName(name));
    }
    std::sort(names.begin(), names.end());
    QStringList files;
    for (const QByteArray &name : names)
        files.append(dir.filePath(QFile::decodeName(name)));
    return files;
}

QByteArray loadExpanded(const QString &path, int depth)
{
    const QByteArray contents = readOwnFile(path);
    // Each file's own lines are checked against its own name and numbers.
    readLines(contents, path, [](const OptionLine &) {});

    QByteArray out;
    QByteArray group; // the header in force, repeated after an include
    int lineNumber = 0;
    for (const QByteArray &raw : contents.split('\n')) {
        ++lineNumber;
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            group = line.left(line.indexOf(']') + 1);
        } else if (line.startsWith('!')) {
            // "!include FILE", "!includedir FOLDER"; other directives are ignored.
            QByteArray directive = line.mid(1).trimmed();
            qsizetype blank = 0;
            while (blank < directive.size() && !isBlank(directive[blank]))
                ++blank;
            const QByteArray keyword = directive.left(blank);
            const QString target = QFile::decodeName(directive.mid(blank).trimmed());
            if (keyword != "include" && keyword != "includedir")
                continue;
            if (target.isEmpty() || !QDir::isAbsolutePath(target))
                throw malformed(path, lineNumber,
                    QStringLiteral("!%1 precisa do caminho completo de um arquivo ou pasta.")
                        .arg(QString::fromLatin1(keyword)));
            if (depth + 1 > OptionFile::MaxIncludeDepth)
                throw malformed(path, lineNumber,
                    QStringLiteral("há mais de %1 níveis de !include.")
                        .arg(OptionFile::MaxIncludeDepth));
            const QStringList files = keyword == "include"
                ? QStringList { target }
                : includedFolderFiles(target, path, lineNumber);
            for (const QString &file : files) {
                out += loadExpanded(file, depth + 1);
                out += '\n';
                if (out.size() > MaxOptionFileSize)
                    throw Error(QStringLiteral("O arquivo \"%1\" e o que ele inclui são grandes "
                                               "demais para um arquivo de opções.")
                                    .arg(path));
            }
            // An included file starts outside any group, and the including
            // one goes on in the group it was in.
            if (!group.isEmpty())
                out += group + '\n';
            continue;
        }
        out += raw + '\n';
    }
    return out;
}

// The value written so that the client library's reader gives it back as it
// stands: in double quotes, which it strips, with every byte it would
// otherwise change escaped.
QByteArray quotedForClientLibrary(const QByteArray &value)
{
    QByteArray out("\"");
    for (const char c : value) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '"':
            out.append("\\\"");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        default:
            out.append(c);
            break;
        }
    }
    out.append('"');
    return out;
}

} // namespace

OptionFile::Values OptionFile::parse(const QByteArray &contents, const QString &name)
{
    Values values;
    bool inClient = false;
    readLines(contents, name, [&](const OptionLine &line) {
        if (line.kind == OptionLine::Kind::Group) {
            inClient = isClientGroup(line.name);
            return;
        }
        if (line.kind != OptionLine::Kind::Option || !inClient)
            return;
        const QByteArray key = optionKey(line.name);
        if (takeTlsOption(values.tls, line, name))
            return;
        if (key == "server-public-key-path" || key == "server-public-key") {
            values.serverPublicKeyPath = line.hasValue ? line.value : QByteArray();
            return;
        }
        if (!line.hasValue)
            return;
        if (key == "user") {
            values.hasUser = true;
            values.user = QString::fromUtf8(line.value);
        } else if (key == "password") {
            values.hasPassword = true;
            values.password = line.value;
        } else if (key == "database") {
            values.hasDatabase = true;
            values.database = QString::fromUtf8(line.value);
        }
    });
    return values;
}

QByteArray OptionFile::programOption(
    const QByteArray &contents, const QByteArray &key, const QString &name)
{
    QByteArray value;
    bool inProgram = false;
    readLines(contents, name, [&](const OptionLine &line) {
        if (line.kind == OptionLine::Kind::Group) {
            inProgram = line.name == "sobrela";
            return;
        }
        if (line.kind == OptionLine::Kind::Option && inProgram && line.hasValue
            && QByteArray(line.name).replace('-', '_') == key)
            value = line.value;
    });
    return value;
}

QByteArray OptionFile::forClientLibrary(const QByteArray &contents, const QString &name)
{
    QByteArray out;
    readLines(contents, name, [&](const OptionLine &line) {
        QByteArray text;
        switch (line.kind) {
        case OptionLine::Kind::Group:
            text = '[' + line.name + ']';
            break;
        case OptionLine::Kind::Directive:
            return; // load() has expanded the includes already
        case OptionLine::Kind::Option:
            if (isHeldFromClientLibrary(line.name))
                return;
            text = line.name;
            if (line.hasValue)
                text += '=' + quotedForClientLibrary(line.value);
            break;
        }
        // The library reads lines into a buffer of 4 KiB.
        if (text.size() > MaxLineLength)
            throw Error(QStringLiteral("\"%1\": o valor de \"%2\" é longo demais.")
                            .arg(name.isEmpty() ? QStringLiteral("arquivo de opções") : name,
                                QString::fromUtf8(line.name)));
        out += text + '\n';
    });
    return out;
}

QByteArray OptionFile::load(const QString &path)
{
    return loadExpanded(path, 0);
}

} // namespace Sobrela
