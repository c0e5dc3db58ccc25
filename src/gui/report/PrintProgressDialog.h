#pragma once

#include "core/report/PrintProgress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Sobrela {

// The window shown while a report prints: the report's title, a bar over
// the pages to print (pages x copies) and a button that cancels the printing
// after the page in hand. It shows itself, modal, when made, and goes with
// the object.
class PrintProgressDialog : public QDialog
{
    Q_OBJECT
public:
    PrintProgressDialog(const QString &title, int total, QWidget *parent = nullptr);

    // What a print job reports to: moves the bar, lets the window's events
    // through and says to stop once the user has cancelled.
    PrintProgress progress();

    bool cancelled() const { return m_cancelled; }
    int done() const;
    QPushButton *cancelButton() const { return m_cancel; }

    // Closing the window cancels, as the button does.
    void reject() override;

private:
    void cancel();

    QLabel *m_status = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = false;
};

} // namespace Sobrela
