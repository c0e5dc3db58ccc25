#pragma once

#include "core/report/ReportPresenter.h"

#include <QPointer>
#include <QWidget>

namespace Sobrela {

class ReportPreview;

// How the engine meets the user in the program: its errors in the modal
// error box, a closed report in the modal, maximized preview or, with the
// preview option off, printed at once with the progress window. A printer
// fault is told in the error box and loses nothing: the preview stays, and a
// report that was to print at once opens in the preview instead.
class ReportDialogs : public ReportPresenter
{
public:
    explicit ReportDialogs(QWidget *parent);

    void showError(const QString &message) override;
    void showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) override;
    void printReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) override;

protected:
    // The preview's print button: the print setup dialog (unless the
    // settings skip it), then the printing of the report the preview shows.
    virtual void print(TRDprint &engine, ReportPreview &preview);

    // Prints on the engine's printer as its PrintSetup says, with the
    // progress window over `parent`; a fault goes to the error box. Returns
    // whether the report printed.
    bool printPages(TRDprint &engine, const ReportPages &pages, QWidget *parent);

private:
    QPointer<QWidget> m_parent;
};

} // namespace Sobrela
