#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace Sobrela {

// Writes rows of one table as multi-row INSERT statements, a bounded number of rows
// per statement so the client loads them fast without hitting packet limits.
class SqlInsertWriter
{
public:
    SqlInsertWriter(std::ostream &out, std::string table, std::string columns,
        std::size_t rowsPerStatement = 1000);
    SqlInsertWriter(const SqlInsertWriter &) = delete;
    SqlInsertWriter &operator=(const SqlInsertWriter &) = delete;

    // values: the row's values, already SQL literals, separated by commas.
    void addRow(const std::string &values);
    // Ends the open statement; call once after the last row.
    void finish();

    // A quoted SQL string literal, safe for any byte content.
    static std::string text(const std::string &value);

private:
    std::ostream &m_out;
    std::string m_table;
    std::string m_columns;
    std::size_t m_rowsPerStatement;
    std::size_t m_rowsInStatement = 0;
};

} // namespace Sobrela
