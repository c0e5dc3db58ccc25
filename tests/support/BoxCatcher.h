#pragma once

#include "AnsweredWindows.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

namespace Sobrela {

// Answers the message boxes a test provokes, as a user would, and records
// them. While it lives it looks for a modal message box every few
// milliseconds and presses the chosen button (by default the box's default
// button, else its escape or first button). A box or dialog it answered
// that stays open fails the test (see AnsweredWindows).
class BoxCatcher : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QStringList buttonTexts; // as shown, without the "&" of a shortcut
    };

    explicit BoxCatcher(QObject *parent = nullptr);

    // The button to press in the next boxes; NoButton for the default one.
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    // Also close any other modal dialog (a preview, the edit dialog) as a
    // user leaving it would, recording its title; for tests that only need
    // the command to have run.
    void setClosesDialogs(bool closes) { m_closesDialogs = closes; }
    const QStringList &closedDialogs() const { return m_closedDialogs; }
    const QList<Box> &boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

private:
    void poll();

    QTimer m_timer;
    QMessageBox::StandardButton m_answer = QMessageBox::NoButton;
    bool m_closesDialogs = false;
    QStringList m_closedDialogs;
    QList<Box> m_boxes;
    AnsweredWindows m_answered;
};

} // namespace Sobrela
