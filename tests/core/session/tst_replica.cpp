#include "BoxCatcher.h"
#include "core/data/ReadConnection.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/prices/ItemPriceEdit.h"
#include "core/search/ItemSearch.h"
#include "core/session/SalesSession.h"
#include "core/summary/SalesSummary.h"
#include "FormControl.h"
#include "gui/browse/MainWindow.h"
#include "ResultReads.h"
#include "TestCertificates.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Sobrela;

namespace {

const char *const Lagging = "A réplica de leitura está atrasada; lendo do servidor principal.";

const QDate FirstDay(2026, 3, 10);
const QDate LastDay(2026, 3, 15);

// What the session says about where its reads go, in order.
struct Notices
{
    explicit Notices(SalesSession &session)
    {
        QObject::connect(&session, &SalesSession::readNotice,
            [this](const QString &message) { said.append(message); });
    }
    QStringList said;
};

} // namespace

// Reads from a replica: a primary server and its replica of the test's own,
// replicating by GTID, with the replica read-only, so that a write sent there
// by mistake fails. The program's account and data are made on the primary
// and reach the replica through the replication.
class tst_Replica : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void readsItsOwnWritesFromTheReplica();
    void replicaOutReadsThePrimaryAndSaysSoOnce_data();
    void replicaOutReadsThePrimaryAndSaysSoOnce();
    void lagBeyondTheWaitReadsThePrimary();
    void changeMadeElsewhereIsReadCurrent_data();
    void changeMadeElsewhereIsReadCurrent();
    void commandLineActsOnWhatTheOrderServerHolds_data();
    void commandLineActsOnWhatTheOrderServerHolds();
    void windowCorrectsWhatTheOrderServerHolds();
    void primaryWithoutBinaryLogIsReadItself();
    void replicaCertificateMustNameIt_data();
    void replicaCertificateMustNameIt();
    void commandLineSaysItOnStandardError();
    void windowShowsItUntilTheReplicaServesAgain();

private:
    struct CliRun
    {
        int status;
        QByteArray out;
        QStringList err;
    };
    CliRun runCli(const QStringList &args);
    void loadFixture(TestDatabase &database);
    void delayReplica();
    // Runs on the primary, as root from a connection of its own (another
    // user), in the given replication domain.
    void changeOnPrimary(const QByteArray &sql, int domain = 0);
    void useReplica(const QByteArray &address, const QByteArray &wait,
        const QByteArray &clientOptions = QByteArray());
    QByteArray replicaAddress() const;
    void onReplica(const QByteArray &sql);
    bool replicaRuns();
    void waitUntilReplicaCaughtUp();
    void startReplicaWith(const char *certificate);
    // coditem -> ptabela of the listed items, and of the same items on the primary.
    QMap<qint64, double> listed(SalesSession &session);
    QMap<qint64, double> onPrimary(const QMap<qint64, double> &items);
    void search(SalesSession &session);

    std::unique_ptr<TestCertificates> m_certificates;
    std::unique_ptr<TestServer> m_primary;
    std::unique_ptr<TestServer> m_replica;
    QByteArray m_replicaCertificate;
    std::unique_ptr<TestDatabase> db;
    QByteArray m_options; // sobrela.cnf as the test database wrote it
};

void tst_Replica::initTestCase()
{
    SKIP_UNLESS_SERVER_CONTROL();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Both servers offer TLS when openssl can make the certificates; a
    // client that does not ask for it goes on in clear.
    m_certificates = std::make_unique<TestCertificates>();
    if (m_certificates->isReady()) {
        qputenv("SOBRELA_DB_SSL_CA", QFile::encodeName(m_certificates->path("ca.pem")));
        qputenv("SOBRELA_DB_SSL_CERT", QFile::encodeName(m_certificates->path("server.pem")));
        qputenv("SOBRELA_DB_SSL_KEY", QFile::encodeName(m_certificates->path("server-key.pem")));
        m_replicaCertificate = "server.pem";
    }
    m_primary = std::make_unique<TestServer>(TestServer::Role::Primary);
    m_replica = std::make_unique<TestServer>(TestServer::Role::Replica, m_primary.get());
}

void tst_Replica::cleanupTestCase()
{
    db.reset();
    m_replica.reset();
    m_primary.reset();
}

void tst_Replica::init()
{
    db = std::make_unique<TestDatabase>(
        QString::fromLatin1(QTest::currentTestFunction()), m_primary.get());
    loadFixture(*db);
    QFile options(QDir(db->settingsDir()).filePath(QStringLiteral("sobrela.cnf")));
    QVERIFY(options.open(QIODevice::ReadOnly));
    m_options = options.readAll();
    // Waits of a healthy replica end when it has caught up; the limit only
    // bounds one that does not.
    useReplica(replicaAddress(), "30");
    waitUntilReplicaCaughtUp();
}

// Whatever a test did to the replica is undone: running, its own
// certificate, no delay, caught up.
void tst_Replica::cleanup()
{
    if (m_certificates->isReady() && m_replicaCertificate != "server.pem")
        startReplicaWith("server.pem");
    m_replica->control(QStringLiteral("start"));
    onReplica("STOP SLAVE; CHANGE MASTER TO MASTER_DELAY=0; START SLAVE");
    waitUntilReplicaCaughtUp();
    db.reset();
}

void tst_Replica::loadFixture(TestDatabase &database)
{
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QFile prices(QFINDTESTDATA("data/prices_fixture.sql"));
    QVERIFY(prices.open(QIODevice::ReadOnly));
    DB_TRY(database.exec(fixture.readAll() + prices.readAll()));
    // Every price zero, so that a correction shows in every listed item.
    DB_TRY(database.exec("update pedidoitens set ptabela = 0"));
}

// The replica keeps replicating but applies nothing for an hour: what the
// primary does from now on is certainly not there within any wait of a test.
void tst_Replica::delayReplica()
{
    onReplica("STOP SLAVE; CHANGE MASTER TO MASTER_DELAY=3600; START SLAVE");
    QTRY_VERIFY_WITH_TIMEOUT(replicaRuns(), 60000);
}

void tst_Replica::changeOnPrimary(const QByteArray &sql, int domain)
{
    try {
        const std::unique_ptr<DbConnection> other = m_primary->connect(db->name());
        other->runScript("set session gtid_domain_id = " + QByteArray::number(domain) + ";" + sql);
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
}

tst_Replica::CliRun tst_Replica::runCli(const QStringList &args)
{
    const QString cli = db->settingsDir() + QStringLiteral("/sobrela-cli");
    if (!QFile::exists(cli))
        QFile::copy(QStringLiteral(SOBRELA_CLI_PATH), cli);
    QProcess process;
    process.start(cli, args);
    process.waitForFinished(60000);
    // Qt's own notes about the environment aside.
    QStringList err = QString::fromUtf8(process.readAllStandardError()).split(u'\n');
    err.removeIf([](const QString &line) {
        return line.isEmpty() || line.startsWith(QLatin1String("QStandardPaths:"));
    });
    return CliRun { process.exitCode(), process.readAllStandardOutput(), err };
}

QByteArray tst_Replica::replicaAddress() const
{
    return "127.0.0.1:" + QByteArray::number(m_replica->port());
}

void tst_Replica::useReplica(
    const QByteArray &address, const QByteArray &wait, const QByteArray &clientOptions)
{
    // The test database's file ends in its [sobrela] group.
    QByteArray contents = m_options + "leitura=" + address + "\nleitura_espera=" + wait + "\n";
    if (!clientOptions.isEmpty())
        contents = "[client]\n" + clientOptions + contents;
    db->writeSetting(QStringLiteral("sobrela.cnf"), contents);
}

void tst_Replica::onReplica(const QByteArray &sql)
{
    DB_TRY(m_replica->connect()->runScript(sql));
}

bool tst_Replica::replicaRuns()
{
    try {
        return firstText(*m_replica->connect(),
                   QStringLiteral("select variable_value from information_schema.global_status "
                                  "where variable_name = 'SLAVE_RUNNING'"))
            == QLatin1String("ON");
    } catch (const std::exception &) {
        return false;
    }
}

// A condition the test waits for, not a time: the replica has applied all
// the primary has logged.
void tst_Replica::waitUntilReplicaCaughtUp()
{
    QTRY_VERIFY_WITH_TIMEOUT(replicaRuns(), 60000);
    try {
        SqlParam position;
        position.setText(
            firstText(*m_primary->connect(), QStringLiteral("select @@gtid_binlog_pos")));
        ResultSet reached;
        m_replica->connect()->run(QStringLiteral("select cast(master_gtid_wait(?, 60) as char)"),
            { &position }, &reached);
        QCOMPARE(reached.textAt(0, 0), QStringLiteral("0"));
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
}

void tst_Replica::startReplicaWith(const char *certificate)
{
    qputenv("SOBRELA_DB_SSL_CERT", QFile::encodeName(m_certificates->path(certificate)));
    m_replica->control(QStringLiteral("restart"));
    qputenv("SOBRELA_DB_SSL_CERT", QFile::encodeName(m_certificates->path("server.pem")));
    m_replicaCertificate = certificate;
}

void tst_Replica::search(SalesSession &session)
{
    DB_TRY(session.listSalespeople());
    DB_TRY(session.search(1, FirstDay, LastDay, ItemSearch::AllOrders));
}

QMap<qint64, double> tst_Replica::listed(SalesSession &session)
{
    QMap<qint64, double> out;
    const SqlQuery &items = session.items();
    const SqlField code = items.fieldByName(QStringLiteral("coditem"));
    const SqlField price = items.fieldByName(QStringLiteral("ptabela"));
    for (int row = 0; row < items.recordCount(); ++row)
        out.insert(code.largeIntAt(row), price.isNullAt(row) ? -1.0 : price.floatAt(row));
    return out;
}

QMap<qint64, double> tst_Replica::onPrimary(const QMap<qint64, double> &items)
{
    QMap<qint64, double> out;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        out.insert(it.key(),
            db->value(QStringLiteral("select ptabela from pedidoitens where coditem = %1")
                          .arg(it.key())));
    return out;
}

// A correction, then the search: the new prices at once, read from the
// replica, which waited for them. The history's listing likewise.
void tst_Replica::readsItsOwnWritesFromTheReplica()
{
    SalesSession session(db->settings());
    Notices notices(session);
    search(session);
    QVERIFY(session.readConnection().lastReadFromReplica());
    const QMap<qint64, double> before = listed(session);
    QVERIFY(!before.isEmpty());

    DB_TRY(session.correctPrices([] { return false; }, [](int) {}, [] { return true; }));
    search(session);
    QVERIFY(session.readConnection().lastReadFromReplica());
    const QMap<qint64, double> after = listed(session);
    QCOMPARE(after, onPrimary(after));
    for (const double price : after)
        QVERIFY(price > 0.0);

    QList<PriceJournal::Run> runs;
    DB_TRY(runs = session.journal().runs());
    QVERIFY(session.readConnection().lastReadFromReplica());
    QVERIFY(!runs.isEmpty());
    QCOMPARE(runs.first().operation, QStringLiteral("correcao"));
    QCOMPARE(runs.first().status, QStringLiteral("concluida"));

    DB_TRY(session.journal().undo(runs.first().id));
    DB_TRY(runs = session.journal().runs());
    QVERIFY(session.readConnection().lastReadFromReplica());
    QCOMPARE(runs.first().operation, QStringLiteral("desfazer"));
    search(session);
    QVERIFY(session.readConnection().lastReadFromReplica());
    QCOMPARE(listed(session), before);
    QCOMPARE(notices.said, QStringList());
}

void tst_Replica::replicaOutReadsThePrimaryAndSaysSoOnce_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("said");
    const QString stopped = QStringLiteral("está com a replicação parada");
    QTest::newRow("replication stopped") << QByteArray("STOP SLAVE") << stopped;
    QTest::newRow("SQL thread stopped") << QByteArray("STOP SLAVE SQL_THREAD") << stopped;
    QTest::newRow("server shut down")
        << QByteArray("shutdown") << QStringLiteral("não pôde ser usada");
    QTest::newRow("address not usable")
        << QByteArray("127.0.0.1:70000") << QStringLiteral("não é um servidor válido");
}

// The replica out of the way: the work goes on on the primary, with its
// current data, and the user hears it once.
void tst_Replica::replicaOutReadsThePrimaryAndSaysSoOnce()
{
    QFETCH(QByteArray, out);
    QFETCH(QString, said);
    if (out == "shutdown") {
        m_replica->control(QStringLiteral("stop"));
    } else if (out.startsWith("STOP")) {
        onReplica(out);
    } else {
        useReplica(out, "30");
    }
    SalesSession session(db->settings());
    Notices notices(session);
    search(session);
    QVERIFY(!session.readConnection().lastReadFromReplica());
    DB_TRY(session.correctPrices([] { return false; }, [](int) {}, [] { return true; }));
    search(session);
    QVERIFY(!session.readConnection().lastReadFromReplica());
    const QMap<qint64, double> after = listed(session);
    QVERIFY(!after.isEmpty());
    QCOMPARE(after, onPrimary(after));

    QCOMPARE(notices.said.size(), 1);
    QVERIFY2(notices.said.first().contains(said), qPrintable(notices.said.first()));
    QVERIFY2(notices.said.first().contains(
                 QStringLiteral("lendo do servidor principal"), Qt::CaseInsensitive),
        qPrintable(notices.said.first()));
    QVERIFY(!notices.said.first().contains(QString::fromLatin1(db->password())));
}

// The replica applies nothing for an hour: the read after the correction
// waits its limit, then reads the new prices from the primary; later reads
// do not wait again; once the replica has caught up it serves again.
void tst_Replica::lagBeyondTheWaitReadsThePrimary()
{
    useReplica(replicaAddress(), "0.5");
    delayReplica();
    SalesSession session(db->settings());
    Notices notices(session);
    search(session);
    QVERIFY(session.readConnection().lastReadFromReplica());

    DB_TRY(session.correctPrices([] { return false; }, [](int) {}, [] { return true; }));
    search(session);
    QVERIFY(!session.readConnection().lastReadFromReplica());
    const QMap<qint64, double> after = listed(session);
    QCOMPARE(after, onPrimary(after));
    for (const double price : after)
        QVERIFY(price > 0.0);
    QCOMPARE(notices.said, QStringList { QString::fromUtf8(Lagging) });
    search(session);
    QVERIFY(!session.readConnection().lastReadFromReplica());
    QCOMPARE(notices.said.size(), 1);

    onReplica("STOP SLAVE; CHANGE MASTER TO MASTER_DELAY=0; START SLAVE");
    waitUntilReplicaCaughtUp();
    search(session);
    QVERIFY(session.readConnection().lastReadFromReplica());
    QCOMPARE(listed(session), after);
    QCOMPARE(notices.said, (QStringList { QString::fromUtf8(Lagging), QString() }));
}

void tst_Replica::changeMadeElsewhereIsReadCurrent_data()
{
    QTest::addColumn<int>("domain");
    QTest::newRow("the primary's own domain") << 0;
    QTest::newRow("another replication domain") << 7;
}

// Another user changes prices on the primary while the replica applies
// nothing: a session that has written nothing reads the change all the same
// (from the primary, saying why once), in the search, the summary and the
// edit dialog's item.
void tst_Replica::changeMadeElsewhereIsReadCurrent()
{
    QFETCH(int, domain);
    useReplica(replicaAddress(), "0.5");
    delayReplica();
    changeOnPrimary("update pedidoitens set ptabela = ptabela + 1 where codfunc = 1", domain);

    SalesSession session(db->settings());
    Notices notices(session);
    search(session);
    QVERIFY(!session.readConnection().lastReadFromReplica());
    const QMap<qint64, double> items = listed(session);
    QVERIFY(!items.isEmpty());
    QCOMPARE(items, onPrimary(items));
    for (const double price : items)
        QCOMPARE(price, 1.0);

    std::optional<SalesSummary> summary;
    DB_TRY(summary = session.summarize(FirstDay, LastDay, ItemSearch::AllOrders));
    const auto ana = std::find_if(summary->lines().cbegin(), summary->lines().cend(),
        [](const SalesSummary::Line &line) { return line.code == 1; });
    QVERIFY(ana != summary->lines().cend());
    QCOMPARE(ana->sobrela, session.totals()->sobrela);
    QCOMPARE(ana->withoutTablePrice, 0);

    const std::unique_ptr<ItemPriceEdit> edit = session.itemPriceEdit();
    DB_TRY(edit->read(items.firstKey()));
    QCOMPARE(edit->value(), std::optional<double>(1.0));
    QCOMPARE(notices.said, QStringList { QString::fromUtf8(Lagging) });
}

void tst_Replica::commandLineActsOnWhatTheOrderServerHolds_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("notices");
    const QStringList period { "--de", "2026-03-10", "--ate", "2026-03-15" };
    const QStringList ana = QStringList { "--vendedor", "1" } + period;
    QTest::newRow("search") << (QStringList { "search" } + ana) << 1;
    QTest::newRow("resumo") << (QStringList { "resumo" } + period) << 1;
    QTest::newRow("corrigir") << (QStringList { "corrigir" } + ana) << 0;
    QTest::newRow("zerar") << (QStringList { "zerar" } + ana) << 0;
    QTest::newRow("corrigir --confirmar") << (QStringList { "corrigir", "--confirmar" } + ana) << 0;
}

// The replica behind a change another user made: sobrela-cli prints what the
// order server holds, the reads saying once on standard error that they went
// there; a repair reads only there, so it says nothing of the replica, and
// stores over the prices the order server holds, none kept as changed.
void tst_Replica::commandLineActsOnWhatTheOrderServerHolds()
{
    QFETCH(QStringList, command);
    QFETCH(int, notices);
    delayReplica();
    changeOnPrimary("update pedidoitens set ptabela = ptabela + 1 where codfunc = 1");
    // What the order server's data gives, shown without the replica.
    db->writeSetting(QStringLiteral("sobrela.cnf"), m_options);
    QStringList shown = command;
    shown.removeAll(QStringLiteral("--confirmar"));
    const CliRun expected = runCli(shown);
    QCOMPARE(expected.err, QStringList());
    QCOMPARE(expected.status, 0);

    useReplica(replicaAddress(), "0.5");
    const CliRun run = runCli(command);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err.size(), notices);
    for (const QString &line : run.err)
        QVERIFY2(line.contains(QStringLiteral("atrasada")), qPrintable(line));
    if (shown == command) {
        QCOMPARE(run.out, expected.out);
        return;
    }
    // Stored: each item with the price the order server held before it.
    const QByteArray items = expected.out.left(expected.out.indexOf("total\t"));
    QVERIFY(items.count('\n') > 1);
    QCOMPARE(run.out.left(items.size()), items);
    for (const QByteArray &line : items.split('\n').mid(1, items.count('\n') - 1)) {
        const QList<QByteArray> fields = line.split('\t');
        QCOMPARE(fields.at(2), QByteArray("1"));
        QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem = %1")
                               .arg(QString::fromLatin1(fields.at(0)))),
            fields.at(3).toDouble());
    }
}

// A search the replica served, then the replica falls behind a change
// another user made: "Corrigir" lists the items again from the order server
// and walks those, so it stores every price the order server's data calls
// for, none kept as changed by someone else.
void tst_Replica::windowCorrectsWhatTheOrderServerHolds()
{
    // Every item's price as the correction finds it, from the order server alone.
    db->writeSetting(QStringLiteral("sobrela.cnf"), m_options);
    QMap<qint64, double> expected;
    {
        SalesSession reference(db->settings());
        search(reference);
        QList<PriceJournal::Item> items;
        DB_TRY(items = reference.previewCorrection(false));
        for (const PriceJournal::Item &item : items)
            expected.insert(item.coditem, item.newValue.value_or(-1.0));
    }
    QVERIFY(!expected.isEmpty());
    useReplica(replicaAddress(), "0.5");

    BoxCatcher boxes;
    MainWindow window(db->settings());
    control<QDateEdit>(window, "dt1")->setDate(FirstDay);
    control<QDateEdit>(window, "dt2")->setDate(LastDay);
    control<QPushButton>(window, "btnPesquisa")->click();
    SqlQuery *items = control<SqlQuery>(window, "qryLista");
    QCOMPARE(items->recordCount(), expected.size());
    QLabel *notice = control<QLabel>(window, "lblLeitura");
    QCOMPARE(notice->text(), QString());

    delayReplica();
    changeOnPrimary("update pedidoitens set ptabela = ptabela + 1 where codfunc = 1");
    control<QCheckBox>(window, "CheckBox1")->setChecked(false);
    control<QPushButton>(window, "btnCorrigir")->click();
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(onPrimary(expected), expected);
    // The search after it read the new prices from the primary, the replica
    // being behind them.
    QVERIFY2(notice->text().contains(QStringLiteral("atrasada")), qPrintable(notice->text()));
    QMap<qint64, double> shown;
    const SqlField code = items->fieldByName(QStringLiteral("coditem"));
    const SqlField price = items->fieldByName(QStringLiteral("ptabela"));
    for (int row = 0; row < items->recordCount(); ++row)
        shown.insert(code.largeIntAt(row), price.floatAt(row));
    QCOMPARE(shown, expected);
}

// An order server that keeps no binary log has no position a replica could
// have reached: the server named as its replica is not read, and the user
// hears why.
void tst_Replica::primaryWithoutBinaryLogIsReadItself()
{
    // The shared test server, which keeps none.
    TestDatabase plain(QStringLiteral("replica_without_binlog"));
    loadFixture(plain);
    QFile options(QDir(plain.settingsDir()).filePath(QStringLiteral("sobrela.cnf")));
    QVERIFY(options.open(QIODevice::ReadOnly));
    plain.writeSetting(QStringLiteral("sobrela.cnf"),
        options.readAll() + "leitura=" + replicaAddress() + "\nleitura_espera=30\n");

    SalesSession session(plain.settings());
    Notices notices(session);
    search(session);
    QVERIFY(!session.readConnection().lastReadFromReplica());
    QVERIFY(session.itemCount() > 0);
    search(session);
    QCOMPARE(notices.said.size(), 1);
    QVERIFY2(notices.said.first().contains(QStringLiteral("não grava log binário")),
        qPrintable(notices.said.first()));
}

void tst_Replica::replicaCertificateMustNameIt_data()
{
    QTest::addColumn<QByteArray>("certificate");
    QTest::addColumn<QString>("said");
    QTest::newRow("certificate names the replica") << QByteArray("server.pem") << QString();
    QTest::newRow("certificate names another host")
        << QByteArray("elsewhere.pem") << QStringLiteral("não traz o nome \"127.0.0.1\"");
}

// With TLS asked for, the replica's certificate is checked against the
// replica's own address: one that names another host is not read from.
void tst_Replica::replicaCertificateMustNameIt()
{
    QFETCH(QByteArray, certificate);
    QFETCH(QString, said);
    if (!m_certificates->isReady())
        QSKIP("openssl could not make the certificates");
    if (m_replicaCertificate != certificate)
        startReplicaWith(certificate.constData());
    useReplica(replicaAddress(), "30",
        "ssl-ca=" + QFile::encodeName(m_certificates->path("ca.pem")) + "\n");
    SalesSession session(db->settings());
    Notices notices(session);
    search(session);
    QVERIFY(session.items().recordCount() > 0);

    if (said.isEmpty()) {
        QVERIFY(session.readConnection().lastReadFromReplica());
        QCOMPARE(notices.said, QStringList());
        QString cipher;
        DB_TRY(cipher = firstText(*session.readConnection().replica(),
                   QStringLiteral("select variable_value from information_schema.session_status "
                                  "where variable_name = 'Ssl_cipher'")));
        QVERIFY2(!cipher.isEmpty(), "the replica's session is not encrypted");
        return;
    }
    QVERIFY(!session.readConnection().lastReadFromReplica());
    QCOMPARE(notices.said.size(), 1);
    QVERIFY2(notices.said.first().contains(said), qPrintable(notices.said.first()));
    QVERIFY2(notices.said.first().contains(QStringLiteral("leitura=")),
        qPrintable(notices.said.first()));
    QVERIFY(!notices.said.first().contains(QString::fromLatin1(db->password())));
}

// sobrela-cli: the same rows whichever server answers, and one line on
// standard error when it is the primary.
void tst_Replica::commandLineSaysItOnStandardError()
{
    const QStringList search { "search", "--vendedor", "1", "--de", "2026-03-10", "--ate",
        "2026-03-15" };
    const CliRun fromReplica = runCli(search);
    QCOMPARE(fromReplica.err, QStringList());
    QCOMPARE(fromReplica.status, 0);
    QVERIFY(!fromReplica.out.isEmpty());

    onReplica("STOP SLAVE");
    const CliRun fromPrimary = runCli(search);
    QCOMPARE(fromPrimary.status, 0);
    QCOMPARE(fromPrimary.out, fromReplica.out);
    QCOMPARE(fromPrimary.err.size(), 1);
    QVERIFY2(fromPrimary.err.first().contains(QStringLiteral("replicação parada")),
        qPrintable(fromPrimary.err.first()));
}

// The window says it in its bottom panel, and takes it back when the
// replica serves a search again.
void tst_Replica::windowShowsItUntilTheReplicaServesAgain()
{
    onReplica("STOP SLAVE");
    BoxCatcher boxes;
    MainWindow window(db->settings());
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QVERIFY(control<SqlQuery>(window, "qryLista")->isActive());
    QLabel *notice = control<QLabel>(window, "lblLeitura");
    QVERIFY2(
        notice->text().contains(QStringLiteral("replicação parada")), qPrintable(notice->text()));

    onReplica("START SLAVE");
    waitUntilReplicaCaughtUp();
    control<QPushButton>(window, "btnPesquisa")->click();
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(notice->text(), QString());
}

SOBRELA_TEST_MAIN(tst_Replica)
#include "tst_replica.moc"
