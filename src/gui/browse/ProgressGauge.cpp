#include "ProgressGauge.h"

#include <QPainter>

#include <algorithm>

namespace Sobrela {

namespace {

// Width of the black part inside a frame of the given inner width.
int filledWidthOf(int insideWidth, int progress, int maximum)
{
    return maximum == 0 ? 0
                        : static_cast<int>(static_cast<qint64>(insideWidth) * progress / maximum);
}

// At most one repaint per frame of a 60 Hz screen while the progress moves.
constexpr int FrameMs = 16;

int percentOf(int progress, int maximum)
{
    return maximum == 0 ? 0 : static_cast<int>(static_cast<qint64>(progress) * 100 / maximum);
}

} // namespace

ProgressGauge::ProgressGauge(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted here; nothing beneath needs repainting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_nextPaint.setSingleShot(true);
    connect(&m_nextPaint, &QTimer::timeout, this, [this] { update(); });
}

void ProgressGauge::setMaxValue(int maximum)
{
    m_maximum = std::max(maximum, 0);
    m_progress = std::clamp(m_progress, 0, m_maximum);
    update();
}

void ProgressGauge::setProgress(int progress)
{
    const int before = m_progress;
    m_progress = std::clamp(progress, 0, m_maximum);
    // The correction sets the progress after every item: repaint only when
    // the bar or the percentage shown changes, and not faster than the screen shows it.
    const int inside = std::max(width() - 2, 0);
    if (filledWidthOf(inside, before, m_maximum) != filledWidthOf(inside, m_progress, m_maximum)
        || percentOf(before, m_maximum) != percentOf(m_progress, m_maximum))
        repaintSoon();
}

void ProgressGauge::repaintSoon()
{
    if (!m_lastPaint.isValid() || m_lastPaint.elapsed() >= FrameMs) {
        update();
        return;
    }
    if (!m_nextPaint.isActive())
        m_nextPaint.start(FrameMs - static_cast<int>(m_lastPaint.elapsed()));
}

int ProgressGauge::percentDone() const
{
    return percentOf(m_progress, m_maximum);
}

QString ProgressGauge::text() const
{
    return QString::number(percentDone()) + QLatin1Char('%');
}

void ProgressGauge::paintEvent(QPaintEvent *)
{
    m_lastPaint.start();
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inside, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(frame);

    const int filledWidth = filledWidthOf(inside.width(), m_progress, m_maximum);
    const QRect filled(inside.left(), inside.top(), filledWidth, inside.height());
    painter.fillRect(filled, Qt::black);

    // The text is black over the white part and white over the black part.
    const QString label = text();
    painter.save();
    painter.setClipRect(inside.adjusted(filledWidth, 0, 0, 0));
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, label);
    painter.setClipRect(filled);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, label);
    painter.restore();
}

} // namespace Sobrela
