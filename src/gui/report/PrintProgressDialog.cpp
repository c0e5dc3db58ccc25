/*
 * Keeps a progress window alive while the printing code runs on the same thread. The printing code
 * calls the function made by progress() with its page counts; that call moves the bar, lets
 * waiting clicks through and answers whether to go on. Cancelling only sets a flag, which the next
 * answer reports.
 */
#include "PrintProgressDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace Sobrela {

PrintProgressDialog::PrintProgressDialog(const QString &title, int total, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(title, this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setObjectName(QStringLiteral("titulo"));
    layout->addWidget(caption);
    m_status = new QLabel(QStringLiteral("Imprimindo..."), this);
    layout->addWidget(m_status);
    m_bar = new QProgressBar(this);
    // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 becomes 0 to 1.
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(0);
    m_bar->setMinimumWidth(320);
    layout->addWidget(m_bar);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cancelar"));
    connect(m_cancel, &QPushButton::clicked, this, &PrintProgressDialog::cancel);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    show();
    QCoreApplication::processEvents();
}

int PrintProgressDialog::done() const
{
    return m_bar->value();
}

PrintProgress PrintProgressDialog::progress()
{
    // The function holds this window's pointer, so it must not be called once the window is
    // destroyed.
    return [this](int pagesDone, int total) {
        m_bar->setValue(pagesDone);
        if (!m_cancelled)
            m_status->setText(QStringLiteral("Página %1 de %2").arg(pagesDone).arg(total));
        // Runs before the flag is read, so a cancel clicked meanwhile stops the job at this very
        // call.
        QCoreApplication::processEvents();
        return !m_cancelled;
    };
}

void PrintProgressDialog::cancel()
{
    m_cancelled = true;
    m_cancel->setEnabled(false);
    m_status->setText(QStringLiteral("Cancelando depois da página em andamento..."));
}

void PrintProgressDialog::reject()
{
    // The base reject() is not called, so Esc leaves the window open until its owner destroys it.
    cancel();
}

} // namespace Sobrela
