#pragma once

#include "core/report/ReportPresenter.h"

#include <QString>

namespace Sobrela {

// The closed report written to files, for sobrela-cli: the PDF, the list of
// placed texts and the ESC/P byte stream, each where a path was given ("-"
// for standard output, the PDF excepted). Engine errors go to standard error;
// after one the report is incomplete (the 9,999-page limit cuts it), so
// nothing is written and failed() says so. Files are written whole or not at
// all (OutputFile); a write failure throws Error.
class ReportFileOutput : public ReportPresenter
{
public:
    QString pdfFile;
    QString entriesFile;
    QString escpFile;

    void showError(const QString &message) override;
    void showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) override;

    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

} // namespace Sobrela
