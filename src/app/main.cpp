#include "app/ConnectionSettings.h"
#include "app/ErrorBox.h"
#include "browse/uPrinc.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TfrmSobrela frmSobrela(ConnectionSettings::forApplication());
    if (ErrorBox::programEnded())
        return 0;
    frmSobrela.showMaximized();
    return application.exec();
}
