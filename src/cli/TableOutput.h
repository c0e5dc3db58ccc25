#pragma once

#include <QString>

namespace Sobrela {

class ExportTable;
struct ExportFormat;
struct ExportOptions;

// Where sobrela-cli writes a table: into the file --saida names, whole or not
// at all, or onto standard output when it names none.
class TableOutput
{
public:
    // Throws Error in the user's words.
    static void write(const ExportFormat &format, const ExportTable &table,
        const QString &outputFile, const ExportOptions &options);
};

} // namespace Sobrela
