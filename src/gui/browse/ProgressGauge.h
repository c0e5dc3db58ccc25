#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace Sobrela {

// A horizontal progress bar, black on white in a thin frame, with the whole
// percentage done written across its middle ("0%" while the maximum is 0).
// Progress is held between 0 and the maximum.
class ProgressGauge : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressGauge(QWidget *parent = nullptr);

    int maxValue() const { return m_maximum; }
    void setMaxValue(int maximum);
    int progress() const { return m_progress; }
    void setProgress(int progress);
    int percentDone() const;
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void repaintSoon();

    int m_maximum = 100;
    int m_progress = 0;
    QElapsedTimer m_lastPaint;
    QTimer m_nextPaint;
};

} // namespace Sobrela
