#pragma once

#include "AnsweredWindows.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace Sobrela {

// Hands every modal widget that appears (once each time it is shown) to a
// handler, from a timer, as a user would meet it; the handler says whether it
// took it, and must close it. A taken widget that stays open fails the test
// (see AnsweredWindows). A handler that opens a modal dialog of its own
// blocks this catcher until it returns: use one catcher per kind of window.
class ModalCatcher : public QObject
{
public:
    explicit ModalCatcher(std::function<bool(QWidget *)> handler)
        : m_handler(std::move(handler))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_answered.check();
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || AnsweredWindows::isAnswered(w))
                return;
            if (m_handler(w))
                m_answered.add(w);
        });
        m_timer.start(10);
    }

private:
    std::function<bool(QWidget *)> m_handler;
    AnsweredWindows m_answered;
    QTimer m_timer;
};

} // namespace Sobrela
