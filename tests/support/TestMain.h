#pragma once

#include "core/common/NumericLocale.h"

#include <QTest>

namespace Sobrela {

// Qt Test's main functions with one step added: LC_NUMERIC goes back to "C"
// right after the application object took the locale from the environment,
// as in the two programs, so that every test runs under the users' locale
// (the test command sets pt_BR.UTF-8) the way the programs do.
#define SOBRELA_TEST_MAIN(TestObject)                                                              \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP() NumericLocale::pin();)

#define SOBRELA_TEST_GUILESS_MAIN(TestObject)                                                      \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication) NumericLocale::pin();)

} // namespace Sobrela
