/*
 * Shows the engine's errors and reports modally over one parent widget, and connects an open
 * preview's mail and print signals.
 */
#include "ReportDialogs.h"

#include "app/ErrorBox.h"
#include "ReportPages.h"
#include "ReportPreview.h"
#include "TRDprint.h"

ReportDialogs::ReportDialogs(QWidget *parent)
    : m_parent(parent)
{ }

void ReportDialogs::showError(const QString &message)
{
    ErrorBox::show(m_parent, message);
}

void ReportDialogs::showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages)
{
    // exec returns only after the preview closes, so the references to it and to the engine stay
    // valid in the connections.
    ReportPreview preview(std::move(pages), m_parent);
    QObject::connect(&preview, &ReportPreview::sendMailRequested, &engine, &TRDprint::OnSendMail);
    QObject::connect(&preview, &ReportPreview::printRequested, &preview,
        [this, &engine, &preview] { print(engine, preview); });
    preview.exec();
}

void ReportDialogs::print(TRDprint &, ReportPreview &) { }
