#pragma once

#include <QLineEdit>

// The edit box of a price: takes the digits, "+", "-", "E", "e" and the
// locale's decimal separator, and refuses any other printable key with a
// beep (the thousands separator included). Keys that type nothing (moving,
// deleting, shortcuts) pass. Reading the text as a number is left to the
// field it edits.
class PriceEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PriceEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    // The focus left the box for another control of the window (Tab, Shift+Tab, a click).
    void exited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
