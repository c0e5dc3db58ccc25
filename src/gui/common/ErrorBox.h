#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace Sobrela {

// The error box: how an error that escapes an event handler reaches the user.
// The program goes on after it. The one exception is a missing "sys.txt",
// which is told in a warning and ends the program.
class ErrorBox
{
public:
    // Shows the message in a modal box titled with the program's title, with
    // the error icon and an OK button.
    static void show(QWidget *parent, const QString &message);

    // Runs a handler and shows whatever error escapes it. Returns false when
    // the handler failed.
    static bool guard(QWidget *parent, const std::function<void()> &handler);

    // True once the program has been told to end (after the sys.txt warning).
    static bool programEnded();

private:
    static inline bool s_programEnded = false;
};

} // namespace Sobrela
