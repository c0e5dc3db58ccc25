#pragma once

#include <QCoreApplication>

namespace Sobrela {

class CliOptions;

// The month-end commands for the whole office: "resumo" (one line per
// salesperson) and "report --todos" (every salesperson's report).
class OfficeCommands
{
    Q_DECLARE_TR_FUNCTIONS(OfficeCommands)

public:
    // Writes the summary as the options ask; throws Error.
    static void summary(const CliOptions &options);
    // Makes every report; returns the exit status (1 when any failed).
    // Throws Error for what stops all of them (the connection, the summary).
    static int allReports(const CliOptions &options);
};

} // namespace Sobrela
