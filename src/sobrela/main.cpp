#include "core/common/NumericLocale.h"
#include "core/settings/ConnectionSettings.h"
#include "gui/browse/MainWindow.h"
#include "gui/common/ErrorBox.h"
#include "gui/common/SystemTranslations.h"

#include <QApplication>
#include <QScreen>

using namespace Sobrela;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    NumericLocale::pin();
    SystemTranslations::install(application);
    MainWindow window(ConnectionSettings::forApplication());
    if (ErrorBox::programEnded())
        return 0;
    // Without a window manager (a bare X server) maximizing does nothing: take
    // the screen's free area first.
    if (const QScreen *screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return application.exec();
}
