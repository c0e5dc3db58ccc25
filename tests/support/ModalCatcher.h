#pragma once

#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

// Hands every modal widget that appears (once) to a handler, from a timer,
// as a user would meet it; the handler says whether it took it. A handler
// that opens a modal dialog of its own blocks this catcher until it returns:
// use one catcher per kind of window.
class ModalCatcher : public QObject
{
public:
    explicit ModalCatcher(std::function<bool(QWidget *)> handler)
        : m_handler(std::move(handler))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w->property("handled").toBool())
                return;
            if (m_handler(w))
                w->setProperty("handled", true);
        });
        m_timer.start(10);
    }

private:
    std::function<bool(QWidget *)> m_handler;
    QTimer m_timer;
};
