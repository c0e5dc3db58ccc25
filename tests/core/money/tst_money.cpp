/*
 * Checks Money, which counts ten-thousandths in a qint64, and the display forms of amounts,
 * percentages, plain numbers and dates. Two rounding rules meet here: adding to Money takes ties
 * to the even count, while showing an amount with two decimals takes a half away from zero. Most
 * tests are tables of a value and its expected result, and the range test follows one total up to
 * its limit.
 */
#include "core/common/Error.h"
#include "core/money/DisplayFormat.h"
#include "core/money/Money.h"
#include "TestMain.h"

#include <QTest>

#include <limits>

using namespace Sobrela;

// Exact amounts and the text forms of numbers and amounts.
class tst_Money : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void additionRoundsEachStepTiesToEven_data();
    void additionRoundsEachStepTiesToEven();
    void leavingTheRangeFails();
    void amountFormat_data();
    void amountFormat();
    void percentFormat();
    void generalFormat_data();
    void generalFormat();
    void formatsFollowTheLocale();

private:
    // Each format call in these tests names its locale, so the results do not depend on the
    // default one.
    const QLocale brazil { QLocale::Portuguese, QLocale::Brazil };
};

void tst_Money::additionRoundsEachStepTiesToEven_data()
{
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<qint64>("count");
    // 0.03125 is 312.5 counts, and the even neighbour is 312. A binary fraction is used because
    // the double holds it exactly, which makes it a true tie.
    QTest::newRow("0.03125 rounds to the even count") << QList<double> { 0.03125 } << qint64(312);
    // The first step leaves 312 and the second 624; rounding only the sum would give 625.
    QTest::newRow("0.03125 twice is 0.0624, not 0.0625")
        << QList<double> { 0.03125, 0.03125 } << qint64(624);
    QTest::newRow("0.09375 rounds up to the even count")
        << QList<double> { 0.09375 } << qint64(938);
    QTest::newRow("negative half to even, down") << QList<double> { -0.03125 } << qint64(-312);
    QTest::newRow("negative half to even, up") << QList<double> { -0.09375 } << qint64(-938);
    // 0.00005 is half a count, but its double lies slightly above that, so it goes up to 1 where a
    // true tie would go to 0.
    QTest::newRow("held a little above the half") << QList<double> { 0.00005 } << qint64(1);
    QTest::newRow("ten cents ten times is exact") << QList<double>(10, 0.1) << qint64(10000);
}

void tst_Money::additionRoundsEachStepTiesToEven()
{
    QFETCH(QList<double>, amounts);
    QFETCH(qint64, count);
    Money total;
    for (double amount : amounts)
        total.addAmount(amount);
    QCOMPARE(total.count(), count);
}

void tst_Money::leavingTheRangeFails()
{
    // 0.5 is 5000 counts, so the addition lands on the maximum itself, which is still allowed.
    Money total = Money::fromCount(std::numeric_limits<qint64>::max() - 5000);
    total.addAmount(0.5); // exactly the top of the range
    QCOMPARE(total.count(), std::numeric_limits<qint64>::max());
    // Caught by hand because the message is checked, and the total must still be readable
    // afterwards.
    try {
        total.addAmount(0.0001);
        QFAIL("no error past the top of the range");
    } catch (const Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Invalid floating point operation"));
    }
    QCOMPARE(total.count(), std::numeric_limits<qint64>::max()); // unchanged by the failed step
    QVERIFY_THROWS_EXCEPTION(Error, Money::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    // The lowest amount is about -922 trillion, so -1e15 is out of range.
    QVERIFY_THROWS_EXCEPTION(Error, Money::fromDouble(-1e15));
}

void tst_Money::amountFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimalExact"); // the value's decimal form is what the double holds
    QTest::newRow("half away from zero") << 0.125 << QStringLiteral("0,13") << true;
    QTest::newRow("negative half away from zero") << -0.125 << QStringLiteral("-0,13") << true;
    // A value that rounds to zero loses its minus sign.
    QTest::newRow("rounds to zero without sign") << -0.004 << QStringLiteral("0,00") << true;
    QTest::newRow("grouping") << 1234567.891 << QStringLiteral("1.234.567,89") << true;
    QTest::newRow("negative grouping") << -1234.5 << QStringLiteral("-1.234,50") << true;
    QTest::newRow("zero") << 0.0 << QStringLiteral("0,00") << true;
    QTest::newRow("carry into a new digit") << 999.995 << QStringLiteral("1.000,00") << true;
    // The double nearest 1.005 is slightly less, so the amount is 1,00. Money holds 10050 counts,
    // which lie on the half itself, so the two forms need not agree and the flag is false.
    QTest::newRow("held below the half") << 1.005 << QStringLiteral("1,00") << false;
    QTest::newRow("held above the half") << 12.345 << QStringLiteral("12,35") << false;
    QTest::newRow("half a cent") << 0.005 << QStringLiteral("0,01") << true;
    QTest::newRow("below half a cent") << 0.0049 << QStringLiteral("0,00") << true;
    QTest::newRow("hundred thousands") << -123456.7 << QStringLiteral("-123.456,70") << true;
}

void tst_Money::amountFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(bool, decimalExact);
    QCOMPARE(DisplayFormat::amount(value, brazil), text);
    // Money holds the decimal value itself, so it formats the same where the
    // double's decimal form is exact.
    if (decimalExact)
        QCOMPARE(DisplayFormat::amount(Money::fromDouble(value), brazil), text);
}

void tst_Money::percentFormat()
{
    QCOMPARE(DisplayFormat::percent(5, brazil), QStringLiteral("5,00 %"));
    QCOMPARE(DisplayFormat::percent(2.5, brazil), QStringLiteral("2,50 %"));
    // The lowest count has no positive counterpart in a qint64, so it must be formatted without a
    // plain negation.
    QCOMPARE(DisplayFormat::amount(Money::fromCount(std::numeric_limits<qint64>::min()), brazil),
        QStringLiteral("-922.337.203.685.477,58"));
}

void tst_Money::generalFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 3.0 << QStringLiteral("3");
    QTest::newRow("fraction") << 2.5 << QStringLiteral("2,5");
    QTest::newRow("three decimals") << 1.125 << QStringLiteral("1,125");
    // The sum is 0.30000000000000004 as a double; keeping 15 significant digits drops the tail.
    QTest::newRow("fifteen digits") << 0.1 + 0.2 << QStringLiteral("0,3");
    QTest::newRow("small") << 0.0001 << QStringLiteral("0,0001");
    QTest::newRow("very small is scientific") << 0.0000012 << QStringLiteral("1,2E-6");
    // 1e15 needs 16 digits, one more than are kept, so it turns scientific, with neither a plus
    // sign nor zeros in the exponent.
    QTest::newRow("large is scientific") << 1e15 << QStringLiteral("1E15");
    QTest::newRow("no grouping") << 1234567.0 << QStringLiteral("1234567");
    QTest::newRow("negative") << -0.5 << QStringLiteral("-0,5");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
}

void tst_Money::generalFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::general(value, brazil), text);
}

void tst_Money::formatsFollowTheLocale()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(DisplayFormat::amount(1234567.891, us), QStringLiteral("1,234,567.89"));
    QCOMPARE(DisplayFormat::general(2.5, us), QStringLiteral("2.5"));
    QCOMPARE(DisplayFormat::shortDate(QDate(2026, 3, 7), brazil), QStringLiteral("07/03/2026"));
}

SOBRELA_TEST_GUILESS_MAIN(tst_Money)
#include "tst_money.moc"
