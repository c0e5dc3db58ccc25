/*
 * Takes a report either to the preview or straight to the printer. Both ways of printing end in
 * printPages(), which turns exceptions into an error box and a false result; printReport() answers
 * that by opening the preview, while print() can ignore it because its preview is still open. The
 * engine's own setup is edited in place, so choices carry over to later jobs.
 */
#include "ReportDialogs.h"

#include "core/common/Error.h"
#include "core/report/RawPrintQueue.h"
#include "core/report/ReportPages.h"
#include "core/report/TRDprint.h"
#include "core/settings/ErrorText.h"
#include "gui/common/ErrorBox.h"
#include "print/ReportPrinter.h"
#include "PrintProgressDialog.h"
#include "PrintSetupDialog.h"
#include "ReportPreview.h"

namespace Sobrela {

ReportDialogs::ReportDialogs(QWidget *parent)
    : m_parent(parent)
{ }

void ReportDialogs::showError(const QString &message)
{
    ErrorBox::show(m_parent, message);
}

void ReportDialogs::showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages)
{
    ReportPreview preview(std::move(pages), m_parent);
    QObject::connect(&preview, &ReportPreview::sendMailRequested, &engine, &TRDprint::OnSendMail);
    // Capturing locals by reference is sound because exec() blocks until the preview closes, and
    // the connection ends with the preview.
    QObject::connect(&preview, &ReportPreview::printRequested, &preview,
        [this, &engine, &preview] { print(engine, preview); });
    preview.exec();
}

void ReportDialogs::printReport(TRDprint &engine, std::shared_ptr<ReportPages> pages)
{
    // The pages are only lent here and moved on failure, so the fallback still has them.
    if (!printPages(engine, *pages, m_parent))
        showReport(engine, std::move(pages));
}

void ReportDialogs::print(TRDprint &engine, ReportPreview &preview)
{
    PrintSetup &setup = engine.printSetup;
    // Set before the dialog opens, which shows this page number, and before the print order is
    // worked out from it.
    setup.pages.currentPage = preview.currentPage();
    if (engine.settings.OpcoesPreview.MostrarSETUP) {
        PrintSetupDialog dialog(
            setup, RawPrintQueue::printers(), preview.pageCount(), engine.settings, &preview);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    printPages(engine, preview.pages(), &preview);
}

bool ReportDialogs::printPages(TRDprint &engine, const ReportPages &pages, QWidget *parent)
{
    const PrintSetup &setup = engine.printSetup;
    try {
        const QList<int> order = setup.printOrder(std::max(pages.lastPage(), 1));
        // Declared inside the try block, so a fault destroys the progress window before the error
        // box appears.
        std::unique_ptr<PrintProgressDialog> progress;
        if (engine.settings.MostrarProgresso)
            progress = std::make_unique<PrintProgressDialog>(
                pages.settings().TitulodoRelatorio, int(order.size()), parent);
        ReportPrinter::print(pages, engine.settings, setup.printer, setup.family, order,
            progress ? progress->progress() : PrintProgress());
        return true;
    } catch (const Error &error) {
        ErrorBox::show(parent, error.message());
        return false;
    } catch (const std::exception &error) {
        ErrorBox::show(parent, ErrorText::unexpected(error));
        return false;
    }
}

} // namespace Sobrela
