#pragma once

#include "ReportPresenter.h"

#include <QPointer>
#include <QWidget>

class ReportPreview;

// How the engine meets the user in the program: its errors in the modal
// error box, a closed report in the modal, maximized preview.
class ReportDialogs : public ReportPresenter
{
public:
    explicit ReportDialogs(QWidget *parent);

    void showError(const QString &message) override;
    void showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) override;

protected:
    // The preview's print button. Printing is not built yet; this is where
    // the print setup and the printing itself come in.
    virtual void print(TRDprint &engine, ReportPreview &preview);

private:
    QPointer<QWidget> m_parent;
};
