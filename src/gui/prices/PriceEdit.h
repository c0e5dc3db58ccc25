#pragma once

#include <QLineEdit>

namespace Sobrela {

class PriceValidator;

// The edit box of a price: takes the digits, "+", "-", "E", "e" and the
// locale's decimal separator, and refuses any other printable key with a
// beep (the thousands separator included). Keys that type nothing (moving,
// deleting, shortcuts) pass. Reading the text as a number is left to the
// field it edits. A paste or a drop is held to the same characters by a
// validator; what the box already shows stays editable.
class PriceEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PriceEdit(QWidget *parent = nullptr);

    // Shows a text as given, the thousands separator of a formatted value
    // included: the program's own texts are not judged as typed ones.
    void setText(const QString &text);

Q_SIGNALS:
    // The focus left the box for another control of the window (Tab, Shift+Tab, a click).
    void exited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    PriceValidator *m_validator;
};

} // namespace Sobrela
