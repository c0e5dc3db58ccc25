#pragma once

#include <QValidator>

namespace Sobrela {

// Judges a change of a price's edit box as its key filter judges a key: what
// the change puts in (typed, pasted or dropped) may hold only the characters
// the box takes (see ItemPriceEdit::acceptsChar). What the box already shows
// stays, so a value the program showed with its thousands separator can
// still be edited.
class PriceValidator : public QValidator
{
    Q_OBJECT
public:
    explicit PriceValidator(QObject *parent = nullptr);

    // The text the box shows before the change to be judged.
    void setShownText(const QString &text) { m_shown = text; }

    State validate(QString &input, int &pos) const override;

private:
    QString m_shown;
};

} // namespace Sobrela
