#pragma once

#include "core/common/NumericLocale.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace Sobrela {

// The user's settings (the grid's saved layout among them) go to a folder of
// the test's own, so that a test never reads or changes the user's.
inline void keepSettingsAside()
{
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

// Tests that check their output with Linux tools (poppler's pdfinfo and
// pdftotext, Python) or drive CUPS queues; the Windows build, run under Wine,
// skips them, and its end-to-end check compares the same output with the
// Linux program's, printing through Wine's spooler included.
#ifdef Q_OS_WIN
#define SKIP_UNLESS_LINUX_TOOLS(what) QSKIP("checked with " what ", Linux tools")
#else
#define SKIP_UNLESS_LINUX_TOOLS(what)                                                              \
    do {                                                                                           \
    } while (false)
#endif

// The users' locale by the C library's name for it (Windows' C runtime knows
// no "pt_BR.UTF-8").
inline const char *brazilianLocaleName()
{
#ifdef Q_OS_WIN
    return "Portuguese_Brazil.1252";
#else
    return "pt_BR.UTF-8";
#endif
}

// Qt Test's main functions with one step added: LC_NUMERIC goes back to "C"
// right after the application object took the locale from the environment,
// as in the two programs, so that every test runs under the users' locale
// (the test command sets pt_BR.UTF-8) the way the programs do.
#define SOBRELA_TEST_MAIN(TestObject)                                                              \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP() NumericLocale::pin(); keepSettingsAside();)

#define SOBRELA_TEST_GUILESS_MAIN(TestObject)                                                      \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication) NumericLocale::pin();        \
                       keepSettingsAside();)

} // namespace Sobrela
