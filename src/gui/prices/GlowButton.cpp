/*
 * Paints a push button by hand, with a gradient, a picture beside the caption and a focus frame.
 * The mouse and key handlers only change state or start a click; look() reduces that state to one
 * value at paint time, and coloursFor() turns the value into colours. The hover flag is the one
 * piece of state kept here, the rest coming from QAbstractButton.
 */
#include "GlowButton.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Sobrela {

namespace {

struct Colours
{
    QColor top, bottom, border, text;
};

// Names the palette's Active group outright, so the caption keeps its colour when the window loses
// activation. Normal leaves the switch for the return at the end.
Colours coloursFor(GlowButton::Look look, const QPalette &palette)
{
    switch (look) {
    case GlowButton::Look::Hover:
        return { QColor(0xFF, 0xF4, 0xCC), QColor(0xFF, 0xD5, 0x6A), QColor(0xDB, 0xA5, 0x3A),
            palette.color(QPalette::Active, QPalette::ButtonText) };
    case GlowButton::Look::Pressed:
        return { QColor(0xF8, 0xB0, 0x48), QColor(0xFB, 0xDA, 0x8E), QColor(0xC2, 0x8A, 0x2E),
            palette.color(QPalette::Active, QPalette::ButtonText) };
    case GlowButton::Look::Disabled:
        return { QColor(0xF2, 0xF2, 0xF2), QColor(0xE4, 0xE4, 0xE4), QColor(0xC0, 0xC0, 0xC0),
            QColor(0x9A, 0x9A, 0x9A) };
    case GlowButton::Look::Normal:
        break;
    }
    return { QColor(0xFB, 0xFC, 0xFE), QColor(0xD9, 0xE3, 0xF0), QColor(0x8D, 0xA2, 0xBD),
        palette.color(QPalette::Active, QPalette::ButtonText) };
}

} // namespace

GlowButton::GlowButton(const QString &caption, const QIcon &picture, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(caption);
    setIcon(picture);
    setIconSize(QSize(24, 24));
    // Reached with Tab only: a mouse click does not take the focus from the field being edited.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QSize GlowButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 28 covers the gap of 6 that paintEvent() puts between picture and caption, and leaves 11
    // on either side.
    return { iconSize().width() + metrics.horizontalAdvance(text()) + 28,
        std::max(iconSize().height(), metrics.height()) + 16 };
}

GlowButton::Look GlowButton::look() const
{
    // The order of the tests sets the priority: a disabled button under the mouse still looks
    // disabled, and a pressed one does not fall back to hover.
    if (!isEnabled())
        return Look::Disabled;
    if (isDown() || isChecked())
        return Look::Pressed;
    if (m_hover)
        return Look::Hover;
    return Look::Normal;
}

void GlowButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GlowButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GlowButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier) {
        // Shows the button pressed for a moment before it clicks. Returning here keeps the key
        // from travelling on to the parent.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GlowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look state = look();
    const Colours c = coloursFor(state, palette());

    // A pen 1 wide is centred on its path, so the half pixel inset puts the border on whole pixels
    // inside the widget: at width 100 the path runs from 0.5 to 99.5.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(body, 3, 3);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, c.top);
    // The two middle stops lie close together, so the shade turns quickly at half height and gives
    // a glossy band.
    fill.setColorAt(0.45, c.top.darker(103));
    fill.setColorAt(0.55, c.bottom.lighter(104));
    fill.setColorAt(1.0, c.bottom);
    painter.fillPath(outline, fill);
    painter.setPen(c.border);
    painter.drawPath(outline);

    // Picture and caption side by side, centred together.
    const QFontMetrics metrics(font());
    const int gap = 6;
    const QSize picture = iconSize();
    const int captionWidth = metrics.horizontalAdvance(text());
    const int total = picture.width() + gap + captionWidth;
    const int left = (width() - total) / 2;
    const QRect pictureRect(
        left, (height() - picture.height()) / 2, picture.width(), picture.height());
    icon().paint(&painter, pictureRect, Qt::AlignCenter,
        state == Look::Disabled ? QIcon::Disabled : QIcon::Normal);
    // QRect::right() is the last column inside, hence the + 1: a picture 24 wide at 10 ends in
    // column 33, and the caption starts at 40.
    const QRect captionRect(pictureRect.right() + 1 + gap, 0, captionWidth + 1, height());
    painter.setPen(c.text);
    painter.drawText(captionRect, Qt::AlignVCenter | Qt::AlignLeft, text());

    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen dotted(QColor(0x40, 0x40, 0x40));
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        // drawRect() with a pen covers one pixel more than the rectangle's width and height; the
        // -4 makes up for it and leaves 3 pixels free on each side.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

} // namespace Sobrela
