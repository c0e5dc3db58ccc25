#pragma once

#include <QString>

#include <memory>

namespace Sobrela {

class ReportPages;
class TRDprint;

// What the report engine shows to the user, kept apart from the engine so
// that the engine needs no window: the program shows modal dialogs and the
// preview, the command-line companion writes files, tests record.
class ReportPresenter
{
public:
    virtual ~ReportPresenter() = default;

    // An engine error (ReportError) that the operation goes on after, in a
    // modal dialog with one OK button; returns when the user has closed it.
    virtual void showError(const QString &message) = 0;

    // The closed report, shown (modal preview) or written out; returns when
    // that is done. The engine still holds the report open meanwhile and
    // discards it afterwards; the presenter may keep the pages.
    virtual void showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) = 0;

    // The closed report with the preview option off: printed at once on the
    // engine's printer (PrintSetup). A presenter that does not print writes
    // it out as showReport does.
    virtual void printReport(TRDprint &engine, std::shared_ptr<ReportPages> pages)
    {
        showReport(engine, std::move(pages));
    }
};

} // namespace Sobrela
