/*
 * Filters typed keys before QLineEdit sees them and reports when the user moves on to another
 * control.
 */
#include "PriceEdit.h"

#include "ItemPriceEdit.h"

#include <QApplication>
#include <QKeyEvent>

PriceEdit::PriceEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

void PriceEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Backspace and Return can carry control characters as text, so having text is not enough to
    // count as printable.
    const bool printable = !typed.isEmpty() && typed.front().isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        for (const QChar c : typed) {
            if (!ItemPriceEdit::acceptsChar(c)) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void PriceEdit::focusOutEvent(QFocusEvent *event)
{
    // Switching windows or opening a menu gives other reasons, so exited is not emitted then.
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)
        Q_EMIT exited();
}
