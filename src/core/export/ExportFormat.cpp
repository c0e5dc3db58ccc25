/*
 * Routes an export table to the writer function its format supplies, for a device or a named file.
 */
#include "ExportFormat.h"

#include "core/common/Error.h"
#include "core/platform/OutputFile.h"

namespace Sobrela {

QString ExportFormat::filter() const
{
    return description() + QLatin1String(" (*.") + suffix + QLatin1Char(')');
}

void ExportFormat::write(
    const ExportTable &table, QIODevice &device, const ExportOptions &options) const
{
    if (needsFile())
        throw Error(tr("O formato %1 só pode ser gravado em um arquivo.").arg(key));
    toDevice(table, device, options);
}

void ExportFormat::write(
    const ExportTable &table, const QString &fileName, const ExportOptions &options) const
{
    // A format's own file writer takes precedence, even when it has a device writer too.
    if (toFile) {
        toFile(table, fileName, options);
        return;
    }
    // Without toFile the format must have toDevice, which is called unchecked.
    OutputFile::write(fileName, [&](QIODevice &device) { toDevice(table, device, options); });
}

} // namespace Sobrela
