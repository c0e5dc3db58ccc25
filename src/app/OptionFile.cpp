/*
 * Turns an option file into Values. read checks who may read the file and how big it is, loads it
 * and hands the bytes to parse, which goes line by line, keeps track of whether it is inside the
 * wanted group, and has unquote clean what follows the "=".
 */
#include "OptionFile.h"

#include "SettingsFile.h"
#include "common/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

constexpr qint64 MaxOptionFileSize = 1024 * 1024;

QByteArray unquote(QByteArray value)
{
    value = value.trimmed();
    // Two characters at least, so that a lone quote mark is not taken for both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front()) {
        const QByteArray inner = value.mid(1, value.size() - 2);
        QByteArray out;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            char c = inner[i];
            // A backslash takes the next character with it, so \" gives a plain quote; one at the
            // very end is kept as it is.
            if (c == '\\' && i + 1 < inner.size()) {
                const char e = inner[++i];
                switch (e) {
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 's':
                    c = ' ';
                    break;
                default:
                    c = e;
                    break;
                }
            }
            out.append(c);
        }
        return out;
    }
    // Unquoted: a "#" after a blank starts a comment.
    for (qsizetype i = 1; i < value.size(); ++i) {
        // The scan starts at 1, so a leading "#" belongs to the value: "#a #b" gives "#a", and
        // "a#b" stays whole.
        if (value[i] == '#' && (value[i - 1] == ' ' || value[i - 1] == '\t'))
            return value.left(i).trimmed();
    }
    return value;
}

} // namespace

OptionFile::Values OptionFile::parse(const QByteArray &contents)
{
    Values values;
    bool inClient = false;
    const QList<QByteArray> lines = contents.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // For "[client]" close is 7 and six characters are taken; with no "]" the -1 takes the
            // rest of the line.
            const QByteArray group = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toLower();
            inClient = group == "client";
            continue;
        }
        if (!inClient)
            continue;
        // Only the first "=" splits the line, so a password may contain others.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed().toLower().replace('-', '_');
        const QByteArray value = unquote(line.mid(eq + 1));
        // The flags tell an empty value from an absent one. When a key is repeated, the last line
        // wins.
        if (key == "user") {
            values.hasUser = true;
            values.user = QString::fromUtf8(value);
        } else if (key == "password") {
            values.hasPassword = true;
            values.password = value;
        } else if (key == "database") {
            values.hasDatabase = true;
            values.database = QString::fromUtf8(value);
        }
    }
    return values;
}

OptionFile::Values OptionFile::read(const QString &path)
{
#ifndef Q_OS_WIN
    const QFileDevice::Permissions openToOthers = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (QFileInfo(path).permissions() & openToOthers)
        throw Error(QStringLiteral("O arquivo \"%1\" guarda a senha do banco e pode ser lido por "
                                   "outros usuários. Restrinja o acesso a ele (chmod 600 \"%1\").")
                        .arg(path));
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    if (file.size() > MaxOptionFileSize)
        throw Error(QStringLiteral("O arquivo \"%1\" é grande demais para um arquivo de opções.")
                        .arg(path));
    const QByteArray contents = file.readAll();
    // readAll gives back whatever it got even when it fails, so the error is checked here before a
    // partial file can be parsed as a whole one.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return parse(contents);
}
