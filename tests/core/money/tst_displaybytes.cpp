/*
 * Feeds large sets of doubles to the appending number forms and to DisplayFormat and requires
 * identical bytes, so DisplayFormat is the measure and no expected text is written out. The data
 * function builds the values once as lists, and the test goes through each list in three locales.
 * Integers are checked apart, without a locale.
 */
#include "core/money/DisplayBytes.h"
#include "core/money/DisplayFormat.h"

#include "TestMain.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>

using namespace Sobrela;

// The bulk number forms against DisplayFormat: the same bytes for the same
// value, in locales with different separators.
class tst_DisplayBytes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameTextsAsDisplayFormat_data();
    void sameTextsAsDisplayFormat();
    void integers();
};

void tst_DisplayBytes::sameTextsAsDisplayFormat_data()
{
    QTest::addColumn<QList<double>>("values");
    // The fixed seed gives the same values on each run. The ties and the spread draw from one
    // generator in turn, so a change to the first changes the second.
    std::mt19937_64 random(20260314);
    const double inf = std::numeric_limits<double>::infinity();
    // Among these are negative zero, the smallest denormal, both sides of 1e15, the infinities and
    // NaN, which works here because texts are compared, not values.
    QTest::newRow("edges") << QList<double> { 0.0, -0.0, 0.005, -0.005, 0.0049999999999999, 0.015,
        1.005, 2.675, 1e-300, 4.9e-324, 1e-5, 9.99999e-6, 0.999999999999999999, 999999999999999.9,
        1e15, -1e15, 1e16, 1.7976931348623157e308, inf, -inf, std::nan(""), 9.999999999999999,
        99.99999999999999, 0.995, 0.994999999999, 123456789012.0625 };
    QList<double> cents;
    for (int i = -200000; i <= 200000; i += 7)
        cents << i / 100.0 << i / 1000.0 << i * 12.3456;
    QTest::newRow("prices and quantities") << cents;
    // Binary fractions have exact decimal forms, so that some end in a 5 just
    // past the digits kept: the ties.
    QList<double> ties;
    for (int t = 1; t <= 12; ++t) {
        for (int k = 0; k < 2000; ++k) {
            const double whole
                = std::floor(std::ldexp(double(random() >> 11), -53) * std::pow(10.0, 1 + k % 15));
            // t = 3 with a numerator of 1 adds 0.125, a tie at two decimals. The whole part runs
            // up to 15 digits, where a double has few bits left for the fraction.
            ties << whole + std::ldexp(double(random() % (1u << t)), -t);
        }
    }
    QTest::newRow("ties") << ties;
    QList<double> spread;
    for (int k = 0; k < 100000; ++k) {
        const double mantissa = std::ldexp(double(random() >> 11), -53);
        const double value = std::ldexp(mantissa, int(random() % 120) - 70);
        spread << (k % 2 ? -value : value);
    }
    QTest::newRow("all magnitudes") << spread;
}

void tst_DisplayBytes::sameTextsAsDisplayFormat()
{
    QFETCH(QList<double>, values);
    for (const QLocale &locale : { QLocale(QLocale::Portuguese, QLocale::Brazil),
             QLocale(QLocale::English, QLocale::UnitedStates),
             QLocale(QLocale::French, QLocale::France) }) {
        const DisplayBytes bytes(locale);
        for (const double value : values) {
            std::string amount, percent, general;
            bytes.appendAmount(amount, value);
            bytes.appendPercent(percent, value);
            bytes.appendGeneral(general, value);
            // 17 significant digits identify the failing double exactly.
            const QByteArray what
                = QByteArray::number(value, 'g', 17) + " in " + locale.name().toLatin1();
            QVERIFY2(amount == DisplayFormat::amount(value, locale).toStdString(), what);
            QVERIFY2(percent == DisplayFormat::percent(value, locale).toStdString(), what);
            QVERIFY2(general == DisplayFormat::general(value, locale).toStdString(), what);
        }
    }
}

void tst_DisplayBytes::integers()
{
    // The lowest qint64 has no positive counterpart, so negating it before writing the digits
    // would overflow.
    for (const qint64 value : { qint64(0), qint64(-1), qint64(1000), qint64(-123456789),
             std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() }) {
        std::string text;
        DisplayBytes::appendInteger(text, value);
        QCOMPARE(QString::fromStdString(text), DisplayFormat::integer(value));
    }
}

SOBRELA_TEST_GUILESS_MAIN(tst_DisplayBytes)
#include "tst_displaybytes.moc"
