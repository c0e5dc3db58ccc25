#include "AnsweredWindows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTest>

#include <algorithm>

namespace Sobrela {

namespace {

// Shared by every catcher, so that a window one of them answered is left to
// it by the others; cleared when the window hides, as a window shown again
// is to be answered again.
const char *const AnsweredProperty = "answeredByTest";

} // namespace

bool AnsweredWindows::isAnswered(const QWidget *window)
{
    return window->property(AnsweredProperty).toBool();
}

void AnsweredWindows::add(QWidget *window)
{
    if (!window->isVisible()) // the answer closed it at once
        return;
    window->setProperty(AnsweredProperty, true);
    window->installEventFilter(this);
    m_answered.push_back({ window, QDeadlineTimer(CloseWaitMs) });
}

bool AnsweredWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        watched->setProperty(AnsweredProperty, false);
        watched->removeEventFilter(this);
        m_answered.erase(std::remove_if(m_answered.begin(), m_answered.end(),
                             [watched](const Answered &a) { return a.window == watched; }),
            m_answered.end());
    }
    return false;
}

void AnsweredWindows::check()
{
    QWidget *active = QApplication::activeModalWidget();
    QList<QPointer<QWidget>> stuck;
    for (auto it = m_answered.begin(); it != m_answered.end();) {
        QWidget *window = it->window;
        if (!window || !window->isVisible()) {
            it = m_answered.erase(it);
            continue;
        }
        // A window opened over it means its answer is still at work.
        if (window != active) {
            it->deadline.setRemainingTime(CloseWaitMs);
        } else if (it->deadline.hasExpired()) {
            stuck << it->window;
            it = m_answered.erase(it);
            continue;
        }
        ++it;
    }
    for (const QPointer<QWidget> &window : stuck) {
        if (!window)
            continue;
        const QString message
            = QStringLiteral(
                "the window \"%1\" (%2) was still open %3 s after the test answered it")
                  .arg(window->windowTitle(), QLatin1String(window->metaObject()->className()))
                  .arg(CloseWaitMs / 1000);
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        if (auto *dialog = qobject_cast<QDialog *>(window.data()))
            dialog->done(QDialog::Rejected);
        else
            window->close();
    }
}

} // namespace Sobrela
