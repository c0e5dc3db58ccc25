/*
 * Turns an exception escaping an event handler into a modal box and a false return, so that it
 * does not unwind into Qt's event loop.
 */
#include "ErrorBox.h"

#include "core/settings/ErrorText.h"
#include "core/settings/MissingServerFile.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace Sobrela {

void ErrorBox::show(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical,
        ErrorText::programTitle(QCoreApplication::applicationFilePath()),
        ErrorText::boxText(message), QMessageBox::Ok, parent);
    box.exec();
}

bool ErrorBox::guard(QWidget *parent, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const MissingServerFile &missing) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("ErrorBox", "Atenção"),
            missing.message(), QMessageBox::Ok, parent);
        box.exec();
        s_programEnded = true;
        // exit() only asks the event loop to stop: guard() still returns false and its caller runs
        // on. The flag set before it lets the rest of the program tell this case from an ordinary
        // error.
        QCoreApplication::exit(0);
    } catch (const Error &error) {
        show(parent, error.message());
    } catch (const std::exception &error) {
        show(parent, ErrorText::unexpected(error));
    }
    return false;
}

bool ErrorBox::programEnded()
{
    return s_programEnded;
}

} // namespace Sobrela
