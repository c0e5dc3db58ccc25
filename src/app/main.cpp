#include "app/ConnectionSettings.h"
#include "app/ErrorBox.h"
#include "app/SystemTranslations.h"
#include "browse/uPrinc.h"
#include "common/NumericLocale.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    NumericLocale::pin();
    SystemTranslations::install(application);
    TfrmSobrela frmSobrela(ConnectionSettings::forApplication());
    if (ErrorBox::programEnded())
        return 0;
    // Without a window manager (a bare X server) maximizing does nothing: take
    // the screen's free area first.
    if (const QScreen *screen = frmSobrela.screen())
        frmSobrela.setGeometry(screen->availableGeometry());
    frmSobrela.showMaximized();
    return application.exec();
}
