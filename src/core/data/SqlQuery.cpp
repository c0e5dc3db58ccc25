/*
 * Turns SQL lines with named parameters into a statement with "?" marks, runs it through the
 * connection and keeps the returned rows under a cursor. Changing the lines only marks the parsed
 * statement stale; statement() parses again when parameters are next asked for or the query runs.
 * open() fetches into a local result and hands it to openRows(), which binds the fields to columns
 * before the query becomes active. Cursor moves go through setRow(), which signals a change of
 * row. SqlField handles read back through the field list, the result and the current row held
 * here.
 */
#include "SqlQuery.h"

#include "DbConnection.h"
#include "DbError.h"

namespace Sobrela {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// The statement text with its parameters written as "?", and the parameters
// in the order of their first appearance; `order` lists, for every "?", the
// parameter it takes.
struct SqlQuery::Statement
{
    QString text;
    std::vector<SqlParam> params;
    std::vector<size_t> order;

    static Statement parse(const QString &sql);
    // The pointer leads into `params` and holds only while that vector is neither changed nor
    // replaced.
    SqlParam *find(const QString &name)
    {
        for (SqlParam &p : params) {
            if (p.name().compare(name, Qt::CaseInsensitive) == 0)
                return &p;
        }
        return nullptr;
    }
};

// Walks the text once, copying everything but parameters. For "a = :cod or b = :COD" the text
// becomes "a = ? or b = ?", with one parameter, cod, and the order {0, 0}.
SqlQuery::Statement SqlQuery::Statement::parse(const QString &sql)
{
    Statement s;
    s.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted texts and names, and comments, are copied as they stand.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            qsizetype j = i + 1;
            while (j < n) {
                // A backslash hides the next character, so an escaped quote does not end the text;
                // between backticks it is an ordinary character.
                if (sql[j] == QLatin1Char('\\') && c != QLatin1Char('`')) {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    // A doubled quote stands for the quote itself: in 'it''s' both middle quotes
                    // are skipped and the last one ends the text.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Steps past the closing quote. The limit also covers an unclosed text, or a final
            // backslash that took j beyond the end.
            j = std::min(j + 1, n);
            s.text += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // Two dashes open a comment only when white space follows, so "5--3" is still copied as
        // arithmetic.
        const bool lineComment = c == QLatin1Char('#')
            || (c == QLatin1Char('-') && i + 2 < n && sql[i + 1] == QLatin1Char('-')
                && sql[i + 2].isSpace());
        if (lineComment) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            s.text += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            s.text += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // The character before the colon matters too: "::name" and the ":30" in "10:30" are not
        // parameters.
        const bool param = c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1])
            && (i == 0 || (sql[i - 1] != QLatin1Char(':') && !isNameChar(sql[i - 1])));
        if (param) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            size_t index = 0;
            while (index < s.params.size()
                && s.params[index].name().compare(name, Qt::CaseInsensitive) != 0)
                ++index;
            if (index == s.params.size())
                s.params.emplace_back(name);
            s.order.push_back(index);
            s.text += QLatin1Char('?');
            i = j;
            continue;
        }
        s.text += c;
        ++i;
    }
    // A statement is sent alone; a closing semicolon would make it two.
    while (!s.text.isEmpty() && (s.text.back().isSpace() || s.text.back() == QLatin1Char(';')))
        s.text.chop(1);
    return s;
}

SqlQuery::SqlQuery(StatementRunner *connection, const QString &name, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    setObjectName(name);
}

// The cast picks the other constructor; without it this one would delegate to itself.
SqlQuery::SqlQuery(DbConnection *connection, const QString &name, QObject *parent)
    : SqlQuery(static_cast<StatementRunner *>(connection), name, parent)
{ }

// Defined here because destroying the unique_ptr needs the complete Statement, which the header
// only declares.
SqlQuery::~SqlQuery() = default;

void SqlQuery::clearSql()
{
    m_lines.clear();
    m_statementStale = true;
}

void SqlQuery::addSql(const QString &line)
{
    m_lines.append(line);
    m_statementStale = true;
}

void SqlQuery::setSql(const QStringList &lines)
{
    m_lines = lines;
    m_statementStale = true;
}

SqlQuery::Statement &SqlQuery::statement()
{
    if (!m_statement || m_statementStale) {
        auto parsed = std::make_unique<Statement>(Statement::parse(sqlText()));
        // Values already given to parameters of the same name carry over.
        if (m_statement) {
            for (SqlParam &p : parsed->params) {
                // The whole parameter is copied, so its name keeps the earlier spelling when only
                // the case has changed.
                if (const SqlParam *old = m_statement->find(p.name()))
                    p = *old;
            }
        }
        m_statement = std::move(parsed);
        m_statementStale = false;
    }
    return *m_statement;
}

// The reference points into the parsed statement. Once the SQL lines change, the next parse
// replaces that statement, so fetch the parameter again instead of keeping the reference.
SqlParam &SqlQuery::paramByName(const QString &name)
{
    if (SqlParam *p = statement().find(name))
        return *p;
    throw DbError(QStringLiteral("%1: Parameter '%2' not found").arg(objectName(), name));
}

QStringList SqlQuery::paramNames()
{
    QStringList names;
    for (const SqlParam &p : statement().params)
        names.append(p.name());
    return names;
}

SqlField SqlQuery::addField(
    const QString &name, FieldType type, DisplayFormat::Pattern pattern, bool readOnly)
{
    if (!m_declaredFields) {
        // Declared fields replace the ones taken from the last result.
        m_fields.clear();
        m_declaredFields = true;
    }
    FieldDef def;
    def.name = name;
    def.type = type;
    def.pattern = pattern;
    def.readOnly = readOnly;
    // On an open query the new field is bound at once; a name the result lacks gives column -1,
    // which reads as null.
    if (m_active)
        def.column = m_result.columnIndex(name);
    m_fields.push_back(def);
    return SqlField(this, static_cast<int>(m_fields.size()) - 1);
}

SqlField SqlQuery::findField(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return SqlField(this, static_cast<int>(i));
    }
    return SqlField();
}

SqlField SqlQuery::fieldByName(const QString &name) const
{
    SqlField f = findField(name);
    if (!f.isValid())
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return f;
}

void SqlQuery::run(ResultSet *into)
{
    Statement &s = statement();
    std::vector<const SqlParam *> bound;
    bound.reserve(s.order.size());
    // One entry for each "?", so a parameter used twice is bound twice from the same object.
    for (size_t index : s.order)
        bound.push_back(&s.params[index]);
    m_rowsAffected = m_connection->run(s.text, bound, into);
}

void SqlQuery::open()
{
    // Closing before the run means that a statement that throws leaves no earlier rows on show.
    close();
    ResultSet fetched;
    run(&fetched);
    openRows(std::move(fetched));
}

void SqlQuery::openRows(ResultSet rows)
{
    close();
    std::swap(m_result, rows);
    try {
        // Checks the fields while m_active is still false, so a mismatch drops the rows and throws
        // before listeners hear of an opening.
        bindFields();
    } catch (...) {
        m_result = ResultSet();
        throw;
    }
    Q_EMIT rowsAboutToChange();
    m_active = true;
    m_row = m_result.rowCount() > 0 ? 0 : -1;
    // With rows the cursor starts at bof but not eof; an empty result sets both.
    m_eof = m_bof = true;
    if (m_row >= 0)
        m_eof = false;
    Q_EMIT activeChanged(true);
    Q_EMIT currentRowChanged(m_row);
}

void SqlQuery::bindFields()
{
    if (!m_declaredFields) {
        m_fields.clear();
        for (int c = 0; c < m_result.columnCount(); ++c) {
            FieldDef def;
            def.name = m_result.columnName(c);
            def.type = m_result.columnType(c);
            def.column = c;
            m_fields.push_back(def);
        }
        return;
    }
    for (FieldDef &def : m_fields) {
        def.column = m_result.columnIndex(def.name);
        if (def.column < 0)
            throw DbError(QStringLiteral("Field '%1' not found").arg(def.name));
        const FieldType actual = m_result.columnType(def.column);
        // A whole DECIMAL of up to 18 digits comes as a 64-bit integer; read as
        // a number it gives the double it always gave.
        const bool decimalAsNumber = def.type == FieldType::Float && actual == FieldType::LargeInt
            && m_result.isDecimalColumn(def.column);
        if (!decimalAsNumber && !fieldTypeReadableAs(actual, def.type))
            throw DbError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                              .arg(def.name, fieldTypeName(def.type), fieldTypeName(actual)));
    }
}

void SqlQuery::close()
{
    if (!m_active)
        return;
    // Sent while the old rows can still be read; from the next line on, fields read as null.
    Q_EMIT rowsAboutToChange();
    m_active = false;
    m_result = ResultSet();
    // Fields taken from a result go with it; declared ones stay.
    if (!m_declaredFields)
        m_fields.clear();
    for (FieldDef &def : m_fields)
        def.column = -1;
    m_row = -1;
    m_eof = m_bof = true;
    Q_EMIT activeChanged(false);
    Q_EMIT currentRowChanged(-1);
}

void SqlQuery::execSql()
{
    close();
    run(nullptr);
}

void SqlQuery::setRow(int row, bool eof, bool bof)
{
    const bool moved = row != m_row;
    m_row = row;
    m_eof = eof;
    m_bof = bof;
    // A change of the eof or bof flag alone sends no signal.
    if (moved)
        Q_EMIT currentRowChanged(m_row);
}

void SqlQuery::first()
{
    const bool empty = recordCount() == 0;
    setRow(empty ? -1 : 0, empty, true);
}

void SqlQuery::last()
{
    const int count = recordCount();
    // An empty result gives row -1 with both flags set.
    setRow(count - 1, true, count == 0);
}

void SqlQuery::next()
{
    const int count = recordCount();
    if (m_row + 1 < count)
        setRow(m_row + 1, false, false);
    else
        setRow(m_row, true, m_bof && count == 0);
}

void SqlQuery::moveTo(int row)
{
    const int count = recordCount();
    if (count == 0)
        return;
    // With 5 rows, 9 becomes 4 and -3 becomes 0. Both flags are then cleared, even on the first or
    // last row.
    row = std::clamp(row, 0, count - 1);
    setRow(row, false, false);
}

bool SqlQuery::locate(const QString &fieldName, qint64 value)
{
    const SqlField f = fieldByName(fieldName);
    for (int row = 0; row < recordCount(); ++row) {
        // The null test keeps a search for 0 from stopping at a null, which largeIntAt() also
        // reads as 0.
        if (!f.isNullAt(row) && f.largeIntAt(row) == value) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

} // namespace Sobrela
