/*
 * Guards a price box in two ways: a typed key is checked character by character before the line
 * edit sees it, and the validator judges a change against the text last shown. That text follows
 * textChanged.
 */
#include "PriceEdit.h"

#include "core/prices/ItemPriceEdit.h"
#include "core/prices/PriceValidator.h"

#include <QApplication>
#include <QKeyEvent>

namespace Sobrela {

PriceEdit::PriceEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_validator(new PriceValidator(this))
{
    setValidator(m_validator);
    // A change is judged against the text shown before it; the signal comes
    // once the change is taken.
    connect(this, &QLineEdit::textChanged, m_validator, &PriceValidator::setShownText);
}

void PriceEdit::setText(const QString &text)
{
    // Goes first, so that the validator already counts the new text as the shown one when the base
    // call changes the box.
    m_validator->setShownText(text);
    QLineEdit::setText(text);
}

void PriceEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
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
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Switching to another window, opening a popup or a plain setFocus() call gives other reasons,
    // and exited() is not emitted for them.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)
        Q_EMIT exited();
}

} // namespace Sobrela
