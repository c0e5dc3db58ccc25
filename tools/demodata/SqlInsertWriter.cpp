/*
 * Rows stream straight to the output: the first row of a statement writes the INSERT head, later
 * ones a comma, and the row that reaches the limit closes the statement.
 */
#include "SqlInsertWriter.h"

#include <utility>

namespace Sobrela {

SqlInsertWriter::SqlInsertWriter(
    std::ostream &out, std::string table, std::string columns, std::size_t rowsPerStatement)
    : m_out(out)
    , m_table(std::move(table))
    , m_columns(std::move(columns))
    , m_rowsPerStatement(rowsPerStatement)
{ }

void SqlInsertWriter::addRow(const std::string &values)
{
    if (m_rowsInStatement == 0)
        m_out << "INSERT INTO " << m_table << " (" << m_columns << ") VALUES\n(";
    else
        m_out << ",\n(";
    m_out << values << ')';
    if (++m_rowsInStatement == m_rowsPerStatement)
        finish();
}

void SqlInsertWriter::finish()
{
    // The last row may already have closed its statement, as row 1000 does by default; this keeps
    // out a stray semicolon.
    if (m_rowsInStatement == 0)
        return;
    m_out << ";\n";
    m_rowsInStatement = 0;
}

std::string SqlInsertWriter::text(const std::string &value)
{
    std::string quoted = "'";
    for (char c : value) {
        switch (c) {
        case '\'':
            quoted += "''";
            break;
        // MariaDB by default reads a backslash as an escape.
        case '\\':
            quoted += "\\\\";
            break;
        case '\0':
            quoted += "\\0";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

} // namespace Sobrela
