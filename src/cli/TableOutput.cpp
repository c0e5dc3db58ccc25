/*
 * Writes an export table to a named file or, when the name is empty, to standard output; the
 * format does the writing either way.
 */
#include "TableOutput.h"

#include "core/export/ExportFormat.h"
#include "core/platform/StandardOutput.h"

#include <QFile>

namespace Sobrela {

void TableOutput::write(const ExportFormat &format, const ExportTable &table,
    const QString &outputFile, const ExportOptions &options)
{
    if (!outputFile.isEmpty()) {
        format.write(table, outputFile, options);
        return;
    }
    QFile out;
    StandardOutput::open(out);
    format.write(table, out, options);
}

} // namespace Sobrela
