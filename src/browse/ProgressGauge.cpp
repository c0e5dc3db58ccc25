/*
 * Draws a progress bar with its percentage in the middle. Both setters keep the progress between 0
 * and the maximum, so the painting code needs to guard only against a zero maximum.
 */
#include "ProgressGauge.h"

#include <QPainter>

#include <algorithm>

ProgressGauge::ProgressGauge(QWidget *parent)
    : QWidget(parent)
{
}

void ProgressGauge::setMaxValue(int maximum)
{
    m_maximum = std::max(maximum, 0);
    // A smaller maximum pulls the progress down with it: 80 becomes 50 when the maximum drops to
    // 50.
    m_progress = std::clamp(m_progress, 0, m_maximum);
    update();
}

void ProgressGauge::setProgress(int progress)
{
    m_progress = std::clamp(progress, 0, m_maximum);
    update();
}

int ProgressGauge::percentDone() const
{
    if (m_maximum == 0)
        return 0;
    // Multiplied in 64 bits, since progress times 100 can exceed an int; the division truncates,
    // so 199 of 200 gives 99.
    return static_cast<int>(static_cast<qint64>(m_progress) * 100 / m_maximum);
}

QString ProgressGauge::text() const
{
    return QString::number(percentDone()) + QLatin1Char('%');
}

void ProgressGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inside, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(frame);

    const int filledWidth = m_maximum == 0
        ? 0
        : static_cast<int>(static_cast<qint64>(inside.width()) * m_progress / m_maximum);
    const QRect filled(inside.left(), inside.top(), filledWidth, inside.height());
    painter.fillRect(filled, Qt::black);

    // The text is black over the white part and white over the black part.
    const QString label = text();
    painter.save();
    // Both passes centre the label in the same rectangle; only the clip differs, so a digit on the
    // edge changes colour midway.
    painter.setClipRect(inside.adjusted(filledWidth, 0, 0, 0));
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, label);
    painter.setClipRect(filled);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, label);
    painter.restore();
}
