/*
 * A timer firing every 10 ms drives the work: a tick first has the windows answered earlier
 * checked for ones that failed to close, then looks at the active modal widget and, if it is
 * visible and not yet answered, records and answers it. The timer keeps firing inside a modal
 * window's own event loop, so a test blocked there still gets its answer.
 */
#include "BoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

namespace Sobrela {

BoxCatcher::BoxCatcher(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &BoxCatcher::poll);
    m_timer.start(10);
}

QStringList BoxCatcher::texts() const
{
    QStringList list;
    for (const Box &b : m_boxes)
        list << b.text;
    return list;
}

void BoxCatcher::poll()
{
    m_answered.check();
    QWidget *modal = QApplication::activeModalWidget();
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (m_closesDialogs && dialog && dialog->isVisible()
            && !AnsweredWindows::isAnswered(dialog)) {
            m_closedDialogs << dialog->windowTitle();
            m_answered.add(dialog);
            dialog->reject();
        }
        return;
    }
    if (!box->isVisible() || AnsweredWindows::isAnswered(box))
        return;
    Box seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.defaultButton
        = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
    for (QAbstractButton *button : box->buttons())
        seen.buttonTexts << button->text().remove(QLatin1Char('&'));
    m_boxes << seen;

    QAbstractButton *press = nullptr;
    // An answer the box does not offer gives null and falls through: with No chosen, a box with
    // only Ok has Ok pressed.
    if (m_answer != QMessageBox::NoButton)
        press = box->button(m_answer);
    if (!press)
        press = box->defaultButton();
    if (!press)
        press = box->escapeButton();
    if (!press && !box->buttons().isEmpty())
        press = box->buttons().first();
    // Marked before the click, because handling the click may run an event loop in which another
    // catcher would find the box unanswered.
    m_answered.add(box);
    if (press)
        press->click();
}

} // namespace Sobrela
