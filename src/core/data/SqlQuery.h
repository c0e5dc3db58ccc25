#pragma once

#include "core/money/DisplayFormat.h"
#include "FieldType.h"
#include "ResultSet.h"
#include "SqlField.h"
#include "SqlParam.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace Sobrela {

class DbConnection;
class StatementRunner;

// A statement held as a list of text lines, with named parameters written as
// a colon and a name (":cod"), and the whole result it returned, held with a
// current row (cursor). Fields may be declared beforehand with the kind they
// are read in; opening then checks every declared field against the result
// ("Field '%s' not found", "Type mismatch for field '%s', expecting: %s
// actual: %s"). Without declared fields every result column is a field.
//
// Errors are thrown (DbError); a failed open leaves the query closed. Column
// and parameter names are matched without regard to case.
class SqlQuery : public QObject
{
    Q_OBJECT
public:
    struct FieldDef
    {
        QString name;
        FieldType type = FieldType::Unknown;
        DisplayFormat::Pattern pattern = DisplayFormat::Pattern::None;
        bool readOnly = false;
        int column = -1; // in the open result
    };

    // `connection`: a DbConnection, or the session's reads (ReadConnection).
    SqlQuery(StatementRunner *connection, const QString &name, QObject *parent = nullptr);
    SqlQuery(DbConnection *connection, const QString &name, QObject *parent = nullptr);
    ~SqlQuery() override;

    QString name() const { return objectName(); }
    StatementRunner *connection() const { return m_connection; }

    // The statement.
    const QStringList &sql() const { return m_lines; }
    void clearSql();
    void addSql(const QString &line);
    void setSql(const QStringList &lines);
    QString sqlText() const { return m_lines.join(QLatin1Char('\n')); }
    SqlParam &paramByName(const QString &name); // throws when the statement has no such parameter
    QStringList paramNames();

    // Fields.
    SqlField addField(const QString &name, FieldType type,
        DisplayFormat::Pattern pattern = DisplayFormat::Pattern::None, bool readOnly = false);
    SqlField findField(const QString &name) const; // invalid when there is none
    SqlField fieldByName(const QString &name) const; // throws "<query>: Field '<name>' not found"
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    SqlField field(int index) const { return SqlField(this, index); }
    const FieldDef &fieldDef(int index) const { return m_fields[static_cast<size_t>(index)]; }

    // Running.
    void open();
    // Opens on rows already at hand instead of running the statement (rows
    // built by a benchmark or a test); fields are checked as by open().
    void openRows(ResultSet rows);
    void close();
    void execSql();
    bool isActive() const { return m_active; }
    qint64 rowsAffected() const { return m_rowsAffected; }

    // The cursor. Rows are counted from 0 here; recNo() counts from 1.
    int recordCount() const { return m_active ? m_result.rowCount() : 0; }
    bool isEmpty() const { return recordCount() == 0; }
    int currentRow() const { return m_row; } // -1 when closed or empty
    int recNo() const { return m_row + 1; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void moveTo(int row);
    // Moves to the first row whose field equals the value; stays put and
    // returns false when there is none.
    bool locate(const QString &fieldName, qint64 value);

    const ResultSet &result() const { return m_result; }

Q_SIGNALS:
    // The rows are about to be replaced or dropped; then they were (opened or closed).
    void rowsAboutToChange();
    void activeChanged(bool active);
    void currentRowChanged(int row);

private:
    struct Statement;
    Statement &statement();
    void run(ResultSet *into);
    void bindFields();
    void setRow(int row, bool eof, bool bof);

    StatementRunner *m_connection;
    QStringList m_lines;
    std::unique_ptr<Statement> m_statement; // parsed text and parameters
    bool m_statementStale = true;
    std::vector<FieldDef> m_fields;
    bool m_declaredFields = false;
    ResultSet m_result;
    bool m_active = false;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    qint64 m_rowsAffected = 0;
};

} // namespace Sobrela
