#pragma once

#include <QAbstractButton>

namespace Sobrela {

// A picture button: a small picture beside its caption on a soft gradient
// that glows when pointed at, deepens when pressed and greys out when
// disabled. It takes the focus from the Tab key only, so that clicking it
// leaves the focus (and an edit in progress) where it was; Space, Enter and
// Return press it when it has the focus.
class GlowButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit GlowButton(const QString &caption, const QIcon &picture, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The state the button is drawn in, for tests and for the painter.
    enum class Look { Normal, Hover, Pressed, Disabled };
    Look look() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hover = false;
};

} // namespace Sobrela
