#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace Sobrela {

// The modal windows the catchers have answered, checked to close. An answer
// that leaves its window open would hold the test in the window's event loop
// until the test runner kills it: a window that is still the active modal one
// a few seconds after its answer fails the test, naming the window, and is
// closed by force so that the test goes on to its end.
class AnsweredWindows : public QObject
{
public:
    // Long enough for a busy machine to close a window, short enough that a
    // stuck one fails within seconds.
    static constexpr int CloseWaitMs = 10000;

    // Whether any catcher has answered the window since it was last shown.
    static bool isAnswered(const QWidget *window);

    void add(QWidget *window);
    // Polled by the catcher's timer.
    void check();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Answered
    {
        QPointer<QWidget> window;
        QDeadlineTimer deadline;
    };
    std::vector<Answered> m_answered;
};

} // namespace Sobrela
