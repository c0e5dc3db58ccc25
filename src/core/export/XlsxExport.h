#pragma once

#include <QString>

namespace Sobrela {

class ExportTable;

// A table as an Excel workbook (libxlsxwriter): numbers as numbers with the
// grid's formats, dates as dates, the header row frozen, and each group an
// outline level with its subtotal row above its rows, as the grid shows it.
class XlsxExport
{
public:
    // Written whole or not at all (see OutputFile); throws Error in the
    // user's words when it cannot be. A table longer than a sheet's
    // 1,048,576 rows (its header included) is refused before any of it is
    // written.
    static void write(const ExportTable &table, const QString &fileName);
};

} // namespace Sobrela
