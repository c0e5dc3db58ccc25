#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace Sobrela {

class ResultSet;
class SqlParam;

// Whatever runs one statement for a query: a connection (DbConnection), or
// the session's reads (ReadConnection), which pick the server that answers.
class StatementRunner
{
public:
    virtual ~StatementRunner() = default;

    // Runs one statement whose parameters are written as "?" and bound in
    // order. Fills `result` (when given and the statement returns rows) and
    // returns the count of rows the statement matched or returned. Throws
    // DbError.
    virtual qint64 run(
        const QString &sql, const std::vector<const SqlParam *> &params, ResultSet *result)
        = 0;

protected:
    StatementRunner() = default;
    StatementRunner(const StatementRunner &) = default;
    StatementRunner &operator=(const StatementRunner &) = default;
};

} // namespace Sobrela
