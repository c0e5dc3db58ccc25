#include "OptionFile.h"

#include "core/common/Error.h"
#include "core/platform/SettingsFileAccess.h"
#include "SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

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
        if (line.kind != OptionLine::Kind::Option || !inClient || !line.hasValue)
            return;
        const QByteArray key = QByteArray(line.name).replace('_', '-');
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
            text = line.name;
            break;
        case OptionLine::Kind::Option:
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

} // namespace Sobrela
