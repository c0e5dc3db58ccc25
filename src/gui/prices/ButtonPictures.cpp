/*
 * Paints the two button icons with vector calls. Each picture is a function handed to a shared
 * helper, which runs it once per scale on a transparent pixmap and gathers the results in one
 * QIcon, from which Qt picks the size that fits.
 */
#include "ButtonPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace Sobrela {

namespace {

// Draws the picture on a 24 x 24 grid, at 1x and 2x.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    for (const int scale : { 1, 2 }) {
        QPixmap pixmap(24 * scale, 24 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At scale 2 the grid point (21, 21) lands on (42, 42) of the 48 pixel pixmap, so the
        // drawing functions need not know the size.
        painter.scale(scale, scale);
        draw(painter);
        // Painting ends before the pixmap is handed to the icon; the painter would otherwise stay
        // active on it until the end of the loop body.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon ButtonPictures::save()
{
    return drawn([](QPainter &p) {
        // Body with the cut corner at the top right.
        QPainterPath body;
        body.moveTo(3, 4);
        body.quadTo(3, 3, 4, 3);
        body.lineTo(18, 3);
        body.lineTo(21, 6);
        body.lineTo(21, 20);
        body.quadTo(21, 21, 20, 21);
        body.lineTo(4, 21);
        body.quadTo(3, 21, 3, 20);
        body.closeSubpath();
        // Runs in grid units from the body's top edge at y = 3 to its bottom edge at 21.
        QLinearGradient blue(0, 3, 0, 21);
        blue.setColorAt(0, QColor(0x3A, 0x6E, 0xC8));
        blue.setColorAt(1, QColor(0x1C, 0x3F, 0x8A));
        p.fillPath(body, blue);
        p.setPen(QPen(QColor(0x12, 0x2B, 0x60), 1));
        p.drawPath(body);
        // Metal shutter with its slot.
        p.fillRect(QRectF(7, 3.5, 10, 6), QColor(0xD8, 0xDC, 0xE2));
        p.fillRect(QRectF(13, 4.5, 2.5, 4), QColor(0x5A, 0x62, 0x70));
        // Paper label.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(6, 12, 12, 8), 1, 1);
        p.setPen(QPen(QColor(0x9C, 0xB4, 0xDC), 0.8));
        p.drawLine(QPointF(8, 14.5), QPointF(16, 14.5));
        p.drawLine(QPointF(8, 17), QPointF(16, 17));
    });
}

QIcon ButtonPictures::cancel()
{
    return drawn([](QPainter &p) {
        // Centred up and left of the circle's own centre (12, 12), which puts the light spot
        // there.
        QRadialGradient red(QPointF(10, 9), 12);
        red.setColorAt(0, QColor(0xF2, 0x6B, 0x5B));
        red.setColorAt(1, QColor(0xB8, 0x1E, 0x14));
        p.setBrush(red);
        p.setPen(QPen(QColor(0x8A, 0x14, 0x0D), 1));
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        QPen cross(Qt::white, 2.6);
        // Round caps add half the pen width, 1.3, around each end point, so the cross spans 7.2 to
        // 16.8.
        cross.setCapStyle(Qt::RoundCap);
        p.setPen(cross);
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    });
}

} // namespace Sobrela
