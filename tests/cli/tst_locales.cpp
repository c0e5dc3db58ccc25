#include "TestDatabase.h"
#include "TestMain.h"
#include "TestServer.h"

#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/prices/PriceCorrection.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <clocale>

using namespace Sobrela;

// Numbers right wherever the users are: the same selection searched, reported
// and corrected under C.UTF-8, en_US.UTF-8 and pt_BR.UTF-8 (decimal comma),
// on the DECIMAL schema and on a variant with DOUBLE amounts and DECIMAL
// codes, must come out the same in value; and the core stays right inside a
// host that sets LC_NUMERIC from the environment.
class tst_Locales : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hostNumericLocale_data();
    void hostNumericLocale();
    void endToEnd_data();
    void endToEnd();

private:
    struct Outputs
    {
        QStringList search; // lines of "search"
        QStringList entries; // lines of "report --entradas"
        QByteArray escp; // bytes of "report --escp"
        QString hostNumeric; // LC_NUMERIC the correction host ran under
        QMap<qint64, double> stored; // ptabela by coditem after the correction
    };
    // Runs the programs on a fresh database of the schema under the locale.
    Outputs runPrograms(const QString &schema, const QString &locale);

    QMap<QString, Outputs> m_reference; // by schema, under C.UTF-8
};

namespace {

const QStringList Selection = { "--vendedor", "1", "--de", "2026-03-10", "--ate", "2026-03-15" };

// The item fixture with item 2 on an order of its own (the server orders the
// rows by order number only), plus an item whose correction takes a price with decimals
// and a surcharge with decimals (19.90 + 7.5 % = 21.39), an order without a
// payment form and one without a price table (not listed).
const char *const MoreItems
    = "insert into cadprod (codprod, descricao, punit) values (13, 'Azeite', 25.00);"
      "insert into tabprecositens (codtab, codprod, preco) values (1, 13, 19.90);"
      "insert into cadformapagamento (codforma, descricao, acrescimo) values (3, '30/60', 7.5);"
      "insert into pedido (numped, dtpedido, codcli, codtab, codforma, codfunc, estatistica,"
      " tipopedido, dtfatura) values"
      " (999, '2026-03-10', 100, 1, 1, 1, 'S', 'P', null),"
      " (1007, '2026-03-13', 100, 1, 3, 1, 'S', 'P', null),"
      " (1008, '2026-03-14', 101, 1, null, 1, 'S', 'P', null),"
      " (1009, '2026-03-14', 101, null, 1, 1, 'S', 'P', null);"
      "insert into pedidoitens (coditem, numped, codprod, codfunc, qt, punit, ptabela) values"
      " (13, 1007, 13, 1, 2, 22.00, 19.90),"
      " (14, 1008, 10, 1, 1, 4.75, 4.50),"
      " (15, 1009, 10, 1, 1, 4.75, 4.50);"
      "update pedidoitens set numped = 999 where coditem = 2";

// Order databases in the field: amounts as DOUBLE, codes as DECIMAL without
// decimals, those the item search reads (and so the correction binds back)
// included, null where the layout allows it.
const char *const DoubleAmountsDecimalCodes
    = "alter table pedido modify numped decimal(18,0) not null, modify codcli decimal(18,0) null,"
      " modify codtab decimal(9,0) null, modify codforma decimal(9,0) null;"
      "alter table cadcliente modify codcli decimal(18,0) not null;"
      "alter table cadprod modify codprod decimal(10,0) not null, modify punit double null;"
      "alter table cadtabprecos modify codtab decimal(10,0) not null,"
      " modify padrao decimal(5,0) null;"
      "alter table tabprecositens modify codtab decimal(10,0) not null,"
      " modify codprod decimal(10,0) not null, modify preco double null;"
      "alter table variacaopreco modify codtab decimal(10,0) not null,"
      " modify codprod decimal(10,0) not null, modify preco double null;"
      "alter table cadformapagamento modify codforma decimal(10,0) not null,"
      " modify acrescimo double null;"
      "alter table pedidoitens modify coditem decimal(18,0) not null,"
      " modify numped decimal(18,0) not null, modify codprod decimal(9,0) not null,"
      " modify qt double null, modify punit double null, modify ptabela double null";

QByteArray fixture()
{
    QFile file(QFINDTESTDATA("data/items_fixture.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing items_fixture.sql");
    return file.readAll() + MoreItems;
}

QLocale displayLocaleOf(const QString &locale)
{
    return QLocale(locale.section(QLatin1Char('.'), 0, 0));
}

// What a text says in value: the fixture's dates in the locale's short form
// written as ISO dates, the locale's numbers as plain C numbers, the print
// time and the printer position of texts with a date left out, and runs of
// blanks made one.
QString canonical(QString text, const QLocale &locale)
{
    text.replace(QRegularExpression(QStringLiteral("IMPRESSO EM:[^\\x1b\\r\\n\\f\\t]*")),
        QStringLiteral("IMPRESSO EM:"));
    // Latest first, so that 1/3/26 is not taken out of 11/3/26.
    for (QDate day(2026, 3, 31); day >= QDate(2026, 3, 1); day = day.addDays(-1))
        text.replace(locale.toString(day, QLocale::ShortFormat), day.toString(Qt::ISODate));
    // Where a centred or right-aligned text with a date or a time starts
    // follows the length of the locale's form (ESC $ and two bytes of position).
    text.replace(
        QRegularExpression(QStringLiteral(
            "\\x1b\\$[\\s\\S]{2}(?=[^\\x1b\\r\\n]*(?:\\d{4}-\\d\\d-\\d\\d|IMPRESSO EM:))")),
        QStringLiteral("\x1b$"));
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    const QRegularExpression number(
        QStringLiteral("\\d+(?:%1\\d{3})*(?:%2\\d+)?").arg(group, point));
    QString out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &m : number.globalMatch(text)) {
        out += text.mid(done, m.capturedStart() - done);
        QString plain = m.captured();
        plain.remove(locale.groupSeparator()).replace(locale.decimalPoint(), QStringLiteral("."));
        out += QString::number(QLocale::c().toDouble(plain), 'g', 17);
        done = m.capturedEnd();
    }
    out += text.mid(done);
    return out.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
}

QStringList canonicalLines(const QStringList &lines, const QLocale &locale)
{
    QStringList out;
    for (const QString &line : lines)
        out << canonical(line, locale);
    return out;
}

// Entries with the start column of centred texts left out: their length,
// and so where they start, follows the locale's date form.
QStringList canonicalEntries(const QStringList &lines, const QLocale &locale)
{
    QStringList out;
    for (const QString &line : lines) {
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() >= 6 && fields[4] == QLatin1String("C"))
            fields[2] = QStringLiteral("*");
        out << canonical(fields.join(QLatin1Char('\t')), locale);
    }
    return out;
}

} // namespace

void tst_Locales::initTestCase()
{
    // The test command generates the locales; the test main pins LC_NUMERIC.
    for (const char *name : { "pt_BR.UTF-8", "en_US.UTF-8", "C.UTF-8" }) {
        const QByteArray saved = std::setlocale(LC_ALL, nullptr);
        QVERIFY2(std::setlocale(LC_ALL, name), name);
        std::setlocale(LC_ALL, saved.constData());
    }
    QVERIFY(NumericLocale::isPinned());
}

// A host (a plugin's program, a test harness) may leave LC_NUMERIC as the
// environment sets it: the display of numbers, the values read from the
// database and the prices the correction stores do not change.
void tst_Locales::hostNumericLocale_data()
{
    QTest::addColumn<QString>("part");
    QTest::newRow("display") << "display";
    QTest::newRow("search") << "search";
    QTest::newRow("correction") << "correction";
}

void tst_Locales::hostNumericLocale()
{
    QFETCH(QString, part);
    QVERIFY(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"));
    const auto pin = qScopeGuard([] { NumericLocale::pin(); });
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    if (part == QLatin1String("display")) {
        QCOMPARE(DisplayFormat::amount(12.0, brazil), QStringLiteral("12,00"));
        QCOMPARE(DisplayFormat::amount(1234.565, brazil), QStringLiteral("1.234,57"));
        QCOMPARE(DisplayFormat::percent(7.5, brazil), QStringLiteral("7,50 %"));
        QCOMPARE(DisplayFormat::general(2.0, brazil), QStringLiteral("2"));
        QCOMPARE(DisplayFormat::general(1.5, brazil), QStringLiteral("1,5"));
        QCOMPARE(DisplayFormat::general(-0.000125, brazil), QStringLiteral("-0,000125"));
        return;
    }

    TestDatabase db(QStringLiteral("host_numeric"));
    DB_TRY(db.exec(fixture()));
    auto connection = TestServer::instance().connect(db.name());
    SqlQuery items(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(items);
    ItemSearch::Totals totals;
    DB_TRY(totals
        = ItemSearch::run(items, 1, QDate(2026, 3, 10), QDate(2026, 3, 15), ItemSearch::AllOrders));
    if (part == QLatin1String("search")) {
        QCOMPARE(totals.sales.count(), qint64(930000));
        QCOMPARE(totals.sobrela.count(), qint64(77000));
        QVERIFY(items.locate(QStringLiteral("coditem"), 4));
        QCOMPARE(items.fieldByName(QStringLiteral("qt")).asFloat(), 1.5);
        QCOMPARE(items.fieldByName(QStringLiteral("punit")).asFloat(), 7.5);
        return;
    }

    // 19.90 + 7.5 %, and 4.50 + 0 %.
    PriceCorrection correction(connection.get());
    std::optional<double> surcharge;
    correction.setItemReport([&](const PriceJournal::Item &item) { surcharge = item.surcharge; });
    QVERIFY(items.locate(QStringLiteral("coditem"), 13));
    std::optional<double> stored;
    DB_TRY(stored = correction.correctRow(items, items.currentRow()));
    QVERIFY(surcharge);
    QCOMPARE(Money::fromDouble(*surcharge).count(), qint64(75000));
    QCOMPARE(stored, std::optional<double>(21.39));
    QCOMPARE(db.value(QStringLiteral("select ptabela from pedidoitens where coditem = 13")), 21.39);
    QVERIFY(items.locate(QStringLiteral("coditem"), 1));
    DB_TRY(stored = correction.correctRow(items, items.currentRow()));
    QCOMPARE(stored, std::optional<double>(4.50));
}

tst_Locales::Outputs tst_Locales::runPrograms(const QString &schema, const QString &locale)
{
    Outputs out;
    TestDatabase db(QStringLiteral("locales"));
    try {
        if (schema == QLatin1String("double amounts, decimal codes"))
            db.exec(DoubleAmountsDecimalCodes);
        db.exec(fixture());
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
        return out;
    }
    // The programs read their settings beside their executables.
    const QString cli = db.settingsDir() + QStringLiteral("/sobrela-cli");
    if (!QFile::copy(QStringLiteral(SOBRELA_CLI), cli))
        qFatal("cannot copy sobrela-cli");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        if (name.startsWith(QLatin1String("LC_")))
            env.remove(name);
    }
    env.insert(QStringLiteral("LANG"), locale);
    env.insert(QStringLiteral("LC_ALL"), locale);
    auto run = [&env](const QString &program, const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit
            || p.exitCode() != 0)
            qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(u' ')),
                p.readAllStandardError().constData());
        return p.readAllStandardOutput();
    };

    out.search = QString::fromUtf8(run(cli, QStringList { "search" } + Selection))
                     .split(QLatin1Char('\n'));
    const QString entries = db.settingsDir() + QStringLiteral("/entradas.txt");
    const QString escp = db.settingsDir() + QStringLiteral("/relatorio.prn");
    run(cli,
        QStringList { "report" } + Selection
            + QStringList { "--entradas", entries, "--escp", escp });
    QFile entriesFile(entries);
    if (entriesFile.open(QIODevice::ReadOnly))
        out.entries = QString::fromUtf8(entriesFile.readAll()).split(QLatin1Char('\n'));
    QFile escpFile(escp);
    if (escpFile.open(QIODevice::ReadOnly))
        out.escp = escpFile.readAll();

    out.hostNumeric
        = QString::fromUtf8(run(QStringLiteral(SOBRELA_CORRECTION_HOST),
                                { db.settingsDir(), Selection[1], Selection[3], Selection[5] }))
              .section(QLatin1Char('\n'), 0, 0);
    try {
        SqlQuery stored(&db.admin(), QStringLiteral("stored"));
        stored.setSql(
            { QStringLiteral("select coditem, ptabela from pedidoitens order by coditem") });
        stored.open();
        for (int row = 0; row < stored.recordCount(); ++row)
            out.stored.insert(stored.field(0).largeIntAt(row), stored.field(1).floatAt(row));
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
    }
    return out;
}

void tst_Locales::endToEnd_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sales"); // as the locale shows them
    QTest::addColumn<QString>("sobrela");
    for (const char *schema : { "decimal", "double amounts, decimal codes" }) {
        QTest::addRow("%s, C.UTF-8", schema) << schema << "C.UTF-8"
                                             << "93.00"
                                             << "7.70";
        QTest::addRow("%s, en_US.UTF-8", schema) << schema << "en_US.UTF-8"
                                                 << "93.00"
                                                 << "7.70";
        QTest::addRow("%s, pt_BR.UTF-8", schema) << schema << "pt_BR.UTF-8"
                                                 << "93,00"
                                                 << "7,70";
    }
}

void tst_Locales::endToEnd()
{
    QFETCH(QString, schema);
    QFETCH(QString, locale);
    QFETCH(QString, sales);
    QFETCH(QString, sobrela);
    if (!m_reference.contains(schema))
        m_reference.insert(schema, runPrograms(schema, QStringLiteral("C.UTF-8")));
    const Outputs &reference = m_reference[schema];
    const Outputs out = runPrograms(schema, locale);
    const QLocale display = displayLocaleOf(locale);
    const QLocale c = QLocale::c();

    // The correction, in a host that keeps the environment's LC_NUMERIC.
    QCOMPARE(out.hostNumeric, QStringLiteral("LC_NUMERIC=") + locale);
    const QMap<qint64, double> expected { { 1, 4.50 }, { 2, 7.00 }, { 3, 4.61 }, { 4, 7.00 },
        { 5, 4.50 }, { 6, 4.50 }, { 7, 4.50 }, { 8, 3.00 }, { 9, 4.50 }, { 13, 21.39 },
        { 14, 4.50 }, { 15, 4.50 } };
    QCOMPARE(out.stored, expected);

    // The search: 6 items and the two totals, shown in the locale's own form.
    QCOMPARE(out.search.size(), 1 + 6 + 2 + 1);
    QCOMPARE(out.search.at(7), QStringLiteral("VENDA\t") + sales);
    QCOMPARE(out.search.at(8), QStringLiteral("SOBRELA\t") + sobrela);
    QCOMPARE(canonicalLines(out.search, display), canonicalLines(reference.search, c));

    // The report, as a list of texts and as the bytes for an Epson printer.
    QVERIFY(out.entries.size() > 40);
    QCOMPARE(canonicalEntries(out.entries, display), canonicalEntries(reference.entries, c));
    QVERIFY(out.escp.size() > 1000);
    QCOMPARE(canonical(QString::fromLatin1(out.escp), display),
        canonical(QString::fromLatin1(reference.escp), c));
}

SOBRELA_TEST_MAIN(tst_Locales)
#include "tst_locales.moc"
