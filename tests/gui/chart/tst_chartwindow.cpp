/*
 * Drives the real main window against a database loaded from the chart fixture, and checks what
 * Ctrl+G then shows, saves or refuses. Every test row gets its own database, box catcher and main
 * window from init, and cleanup takes them down in the opposite order. A test first runs search,
 * which fills the dates and presses the button, and then openChart, whose null result means that
 * no chart window came up. Results are read from the live widgets and series, from the saved image
 * and from the boxes caught on the way.
 */
#include "BoxCatcher.h"
#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "FormControl.h"
#include "gui/browse/MainWindow.h"
#include "gui/chart/ChartWindow.h"
#include "ModelTesters.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QImageReader>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

using namespace Sobrela;

// The window "Gráfico" opened from the main window with Ctrl+G, on the chart
// fixture: what it draws, the PNG it saves, and the command refused when
// there is nothing to draw.
class tst_ChartWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void chartOfTheSearch();
    void saveFailureLeavesNothing_data();
    void saveFailureLeavesNothing();
    void nothingToDrawIsTold_data();
    void nothingToDrawIsTold();

private:
    void search(QDate first, QDate last);
    ChartWindow *openChart();

    // Members are destroyed in reverse order, so the window goes before the catcher and the
    // database it was built on.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<BoxCatcher> boxes;
    std::unique_ptr<MainWindow> w;
};

void tst_ChartWindow::initTestCase()
{
    // Dates and amounts are written by locale; without a fixed default the expected texts, such as
    // 01/03/2026, would depend on the machine.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_ChartWindow::init()
{
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    QFile fixture(QFINDTESTDATA("data/chart_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    boxes = std::make_unique<BoxCatcher>();
    w = std::make_unique<MainWindow>(db->settings());
    attachModelTesters(w.get());
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void tst_ChartWindow::cleanup()
{
    w.reset();
    boxes.reset();
    db.reset();
}

void tst_ChartWindow::search(QDate first, QDate last)
{
    control<QDateEdit>(w, "dt1")->setDate(first);
    control<QDateEdit>(w, "dt2")->setDate(last);
    control<QPushButton>(w, "btnPesquisa")->click();
}

ChartWindow *tst_ChartWindow::openChart()
{
    // The shortcut belongs to the main window: it must be the active one
    // again after any box a search showed.
    w->activateWindow();
    // QVERIFY cannot stand here, as it returns without a value; null tells the caller instead, who
    // checks it.
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    QTest::keyClick(w.get(), Qt::Key_G, Qt::ControlModifier);
    // Looked up among the main window's children, so the chart window must be parented to it; null
    // when the command was refused.
    return w->findChild<ChartWindow *>();
}

void tst_ChartWindow::chartOfTheSearch()
{
    search(QDate(2026, 3, 1), QDate(2026, 3, 5));
    QPointer<ChartWindow> chart = openChart();
    QVERIFY(chart);
    QVERIFY(QTest::qWaitForWindowExposed(chart));
    QCOMPARE(chart->windowTitle(), QStringLiteral("Gráfico"));
    QCOMPARE(control<QLabel>(chart, "lblTitulo")->text(),
        QStringLiteral("Ana — 01/03/2026 a 05/03/2026"));

    // By day: one point a day, 03-03 at zero, amounts as the fixture sums them.
    QChart *days = control<QChartView>(chart, "chtDias")->chart();
    // Without this a QChart writes its generated numbers in the C locale, whatever its locale
    // says.
    QVERIFY(days->localizeNumbers());
    QCOMPARE(days->locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Joins the points of every line series with that object name and turns x, milliseconds since
    // the epoch, back into a day in UTC. Local time would shift the day: midnight UTC on 03/03 is
    // still 21:00 on 02/03 three hours behind.
    const auto points = [days](const char *name) {
        QList<QPair<QDate, double>> found;
        for (const QXYSeries *series : days->findChildren<QLineSeries *>(QLatin1String(name)))
            for (const QPointF &p : series->points())
                found.append(
                    { QDateTime::fromMSecsSinceEpoch(qint64(p.x()), Qt::UTC).date(), p.y() });
        return found;
    };
    const QList<QPair<QDate, double>> sales = points("VENDA");
    const QList<QPair<QDate, double>> sobrela = points("SOBRELA");
    QCOMPARE(sales,
        (QList<QPair<QDate, double>> { { QDate(2026, 3, 1), 46.0 }, { QDate(2026, 3, 2), 40.0 },
            { QDate(2026, 3, 3), 0.0 }, { QDate(2026, 3, 4), 27.5 },
            { QDate(2026, 3, 5), 28.5624 } }));
    QCOMPARE(sobrela,
        (QList<QPair<QDate, double>> { { QDate(2026, 3, 1), 26.0 }, { QDate(2026, 3, 2), 22.0 },
            { QDate(2026, 3, 3), 0.0 }, { QDate(2026, 3, 4), 14.0 },
            { QDate(2026, 3, 5), 15.0624 } }));
    auto *dateAxis = qobject_cast<QCategoryAxis *>(days->axes(Qt::Horizontal).value(0));
    QVERIFY(dateAxis);
    QCOMPARE(dateAxis->categoriesLabels(),
        (QStringList { "01/03", "02/03", "03/03", "04/03", "05/03" }));

    // The ten customers, highest at the top (the last bar), the tie to Beta by name.
    QChart *customers = control<QChartView>(chart, "chtClientes")->chart();
    auto *names = qobject_cast<QBarCategoryAxis *>(customers->axes(Qt::Vertical).value(0));
    QVERIFY(names);
    QCOMPARE(names->categories(),
        (QStringList {
            "Beta", "Csi", "Ni", "Mi", "Lambda", "Capa", "Iota", "Teta", "Eta", "Zeta" }));
    // The bars run parallel to the categories from the bottom up: index 0 is Beta with 3 and index
    // 9 is Zeta with 12. They add up to 75.0624 against 77.0624 for the days, as customers beyond
    // the ten are not drawn.
    const QBarSet *bars = customers->findChild<QBarSet *>(QStringLiteral("SOBRELA"));
    QVERIFY(bars);
    QList<double> values;
    for (int i = 0; i < bars->count(); ++i)
        values << bars->at(i);
    QCOMPARE(values, (QList<double> { 3, 4, 5, 6.0624, 7, 8, 9, 10, 11, 12 }));

    // The PNG: a whole image of the charts as shown, and no temporary file beside it.
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("grafico.png"));
    DB_TRY(chart->saveImage(png));
    QImageReader reader(png);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), chart->chartsImage().size());
    QVERIFY(image.width() > 400 && image.height() > 200);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { "grafico.png" });

    control<QPushButton>(chart, "btnFechar")->click();
    // The QPointer turns null when the window is destroyed. That may need another turn of the
    // event loop after closing, so the check is retried instead of made once.
    QTRY_VERIFY(chart.isNull());
    QVERIFY(boxes->boxes().isEmpty());
}

void tst_ChartWindow::saveFailureLeavesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << QStringLiteral("falta/grafico.png");
    QTest::newRow("a folder") << QStringLiteral("pasta");
}

void tst_ChartWindow::saveFailureLeavesNothing()
{
    QFETCH(QString, target);
    search(QDate(2026, 3, 1), QDate(2026, 3, 5));
    QPointer<ChartWindow> chart = openChart();
    QVERIFY(chart);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pasta")));
    try {
        chart->saveImage(folder.filePath(target));
        // QFAIL records the failure and returns; it throws nothing, so the catch below cannot
        // swallow it.
        QFAIL("saved where it cannot");
    } catch (const Error &error) {
        QVERIFY2(!error.message().isEmpty(), "no message");
    }
    // Folders are listed too, so neither a created falta nor a leftover temporary file would pass.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList { "pasta" });
    QVERIFY(QDir(folder.filePath(QStringLiteral("pasta"))).isEmpty());
    chart->close();
    QTRY_VERIFY(chart.isNull());
}

void tst_ChartWindow::nothingToDrawIsTold_data()
{
    QTest::addColumn<bool>("searchFails");
    QTest::addColumn<QString>("message");
    QTest::newRow("no items") << false
                              << QStringLiteral(
                                     "A pesquisa não trouxe nenhum item: não há o que mostrar "
                                     "no gráfico.");
    QTest::newRow("no search") << true
                               << QStringLiteral("Faça uma pesquisa antes de abrir o gráfico.");
}

void tst_ChartWindow::nothingToDrawIsTold()
{
    QFETCH(bool, searchFails);
    QFETCH(QString, message);
    // Changing the type of codtab makes the next search fail, which must count as no search at all
    // rather than as one without items.
    if (searchFails)
        DB_TRY(db->exec("alter table pedido modify codtab bigint"));
    search(QDate(2026, 3, 3), QDate(2026, 3, 3));
    // A failed search may show its own box; dropping it leaves just the chart's refusal to
    // compare.
    boxes->clear();
    QVERIFY(!openChart());
    QCOMPARE(boxes->texts(), QStringList { message });
}

SOBRELA_TEST_MAIN(tst_ChartWindow)
#include "tst_chartwindow.moc"
