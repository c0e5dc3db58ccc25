#pragma once

#include "ExportFormat.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

namespace Sobrela {

// Every format an export table can be written in, in one list: adding a
// format is adding its entry here. sobrela-cli takes their keys for
// --formato and lists them in its help; "Exportar…" offers those marked for
// the window and writes by the file name's suffix.
class ExportFormats
{
    Q_DECLARE_TR_FUNCTIONS(ExportFormats)

public:
    // In the order the command line lists them: tsv, csv, json, xlsx.
    static const std::vector<ExportFormat> &all();
    // The format of that key; nullptr for none.
    static const ExportFormat *find(const QString &key);
    // The keys of the formats that `test` accepts (all when none given), in
    // order.
    static QStringList keys(bool (*test)(const ExportFormat &) = nullptr);

    // What "Exportar…" offers, its first choice first.
    static std::vector<const ExportFormat *> forWindow();
    // The window's format that a file name's suffix names, in any case;
    // nullptr for none.
    static const ExportFormat *forFileName(const QString &fileName);
};

} // namespace Sobrela
