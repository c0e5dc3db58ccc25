#include "SystemTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace Sobrela {

namespace {
QPointer<QTranslator> installed;
}

bool SystemTranslations::install(QCoreApplication &application, const QLocale &locale)
{
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&application);
    // "qt" gathers the catalogues of every Qt module and names "qtbase" among
    // them; a system that ships only the base catalogue still has "qtbase".
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder)
        && !translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace Sobrela
