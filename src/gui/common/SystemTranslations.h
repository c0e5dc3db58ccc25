#pragma once

#include <QLocale>

class QCoreApplication;

namespace Sobrela {

// Qt's own texts (the standard buttons of the message boxes, the file and
// print dialogs) in the user's language, from the catalogues the system
// installs with Qt. The program's own texts are Portuguese already and are
// left as they are.
class SystemTranslations
{
public:
    // Installs the catalogues for the locale into the application, replacing
    // those an earlier call installed. Returns false when the system has none
    // for that language (Qt's English texts stay then).
    static bool install(QCoreApplication &application, const QLocale &locale = QLocale::system());
};

} // namespace Sobrela
