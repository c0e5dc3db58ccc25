/*
 * Drives the CSV, XLSX and JSON writers with three fixture items and reads back what they wrote,
 * then checks what happens when the target path cannot or must not be written. The rows travel
 * from the query through the list model and the grid row model, and groupedTable turns that grid
 * into the table handed to a writer. The query and both models are built anew before a test and
 * torn down after it, while one temporary folder serves the tests that write the table to disk.
 * The link test stands apart: it writes plain bytes through OutputFile in a folder of its own.
 */
#include "core/common/Error.h"
#include "core/data/DbConnection.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/export/GridExportTable.h"
#include "core/export/JsonExport.h"
#include "core/export/TextExport.h"
#include "core/export/XlsxExport.h"
#include "core/platform/OutputFile.h"
#include "core/search/ItemListModel.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "FixtureItems.h"
#include "grid/model/GridRowModel.h"
#include "ModelTesters.h"
#include "TestMain.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Sobrela;

// The grid's rows written out and read back by other programs' parsers:
// CSV by Python's csv module, XLSX by openpyxl, JSON by Qt's parser.
class tst_Export : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name. It calls initTestCase once, and init and cleanup around a
    // test function, or around a data row where the function has a partner ending in _data.
    void initTestCase();
    void init();
    void cleanup();
    void csvReadsBackWithGroupsAndTotals();
    void xlsxReadsBackTypedWithOutline();
    void jsonHasNumbersNullsAndTotals();
    void unwritableFileFailsAndLeavesNothing();
    void linkedTargets_data();
    void linkedTargets();

private:
    // Column positions counted from 0. They are passed to the grid for grouping and sorting and
    // also index the cells read back, which works because columnsWithSales lists the columns in
    // their source order.
    enum { TABELA = 2, CLIENTE = 6, QTDE = 9, PTABELA = 10, SOBRELA = 12, VENDA = 13 };
    QJsonDocument python(const char *script, const QString &file);
    std::unique_ptr<GridExportTable> groupedTable();

    QTemporaryDir folder;
    // Declared ahead of items, which is built with its address: members are destroyed in reverse
    // order, so the connection outlasts the query.
    DbConnection connection;
    std::unique_ptr<SqlQuery> items;
    std::unique_ptr<ItemListModel> source;
    std::unique_ptr<GridRowModel> rows;
};

namespace {

using Item = FixtureItem;

// Texts that a careless writer breaks: a comma, quotes, a line break.
const QList<Item> fixture = {
    { 9, QDate(2026, 3, 12), "VAREJO", "PIX", QStringLiteral("Ana \"A\", Ltda"), 2, 4.0 },
    { 10, QDate(2026, 3, 10), std::nullopt, "PIX", QStringLiteral("Bruno\nfilial"), 1,
        std::nullopt },
    { 11, QDate(2026, 3, 11), "VAREJO", "PIX", QStringLiteral("Cármen"), 3, 4.5 },
};

ResultSet itemRows()
{
    return fixtureItemRows(fixture);
}

// Lists the columns 0 to 13 in order, so a column has the same number in the export as in the
// source. VENDA, 13, is the last; a further column needs a larger size here and new width checks
// below.
std::vector<int> columnsWithSales()
{
    std::vector<int> columns(14);
    std::iota(columns.begin(), columns.end(), 0);
    return columns;
}

} // namespace

void tst_Export::initTestCase()
{
    // The CSV checks expect Brazilian forms such as 3,50 and 12/03/2026, so the default locale is
    // fixed here instead of being left to the machine.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QVERIFY(folder.isValid());
}

void tst_Export::init()
{
    // The chain is built from the bottom up, since each object takes a pointer to the one before
    // it. The list model is passed to the grid row model twice, filling two of its parameters.
    items = std::make_unique<SqlQuery>(&connection, QStringLiteral("qryLista"));
    ItemRow::declareFields(*items);
    source = std::make_unique<ItemListModel>(items.get());
    rows = std::make_unique<GridRowModel>(source.get(), source.get());
    attachModelTesters(source.get());
    attachModelTesters(rows.get());
    // The rows come last, so the testers are already attached to both models when the data
    // arrives.
    items->openRows(itemRows());
}

void tst_Export::cleanup()
{
    // Reverse of the order in init: the row model refers to the list model, and that one to the
    // query, so none is left pointing at a destroyed object.
    rows.reset();
    source.reset();
    items.reset();
}

// Runs a script with the file's path as sys.argv[1] and parses what it prints as JSON. A failure
// here does not end the test: it leaves a warning, and output that is no JSON gives a null
// document, which the caller's isObject check then catches.
QJsonDocument tst_Export::python(const char *script, const QString &file)
{
    // Debian's own Python, which has Debian's openpyxl.
    const QString debianPython = QStringLiteral("/usr/bin/python3");
    QProcess process;
    // Program and arguments go to the process without a shell, so neither the script nor the path
    // needs quoting.
    process.start(QFile::exists(debianPython) ? debianPython : QStringLiteral("python3"),
        { QStringLiteral("-c"), QString::fromUtf8(script), file });
    // waitForFinished is also false when Python could not be started or took longer than 60
    // seconds. The script's own traceback arrives on standard error and is passed on as the
    // warning.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning("%s", process.readAllStandardError().constData());
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

// Grouped by TABELA (the null one first), sorted by CLIENTE descending.
std::unique_ptr<GridExportTable> tst_Export::groupedTable()
{
    // Both tests that read lines by number rely on the order this gives: the null group with
    // Bruno, then the VAREJO group with Cármen before Ana. The table is made last, from the grid
    // already grouped and sorted.
    rows->groupBy(TABELA, 0);
    rows->sort(CLIENTE, Qt::DescendingOrder);
    return std::make_unique<GridExportTable>(*rows, *source, columnsWithSales());
}

void tst_Export::csvReadsBackWithGroupsAndTotals()
{
    SKIP_UNLESS_LINUX_TOOLS("Python");
    const auto table = groupedTable();
    const QString path = folder.filePath(QStringLiteral("itens.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    TextExport::writeCsv(*table, file);
    // Closing flushes the buffered text; Python opens the file by its path and would otherwise see
    // it cut short.
    file.close();

    // The raw string leaves the backslashes to Python, and it would end early at a closing
    // parenthesis followed by a double quote. In the script, newline='' keeps line breaks inside
    // quoted fields as written, utf-8-sig takes the byte order mark off the first header, and
    // strict makes malformed quoting an error. The mark and the CR LF are looked for in the raw
    // bytes, since the reader hides both.
    const QJsonDocument read = python(R"(
import csv, json, sys
raw = open(sys.argv[1], 'rb').read()
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f, strict=True))
print(json.dumps({'bom': raw.startswith(b'\xef\xbb\xbf'), 'crlf': b'\r\n' in raw, 'rows': rows}))
)",
        path);
    QVERIFY(read.isObject());
    QVERIFY(read[QStringLiteral("bom")].toBool());
    QVERIFY(read[QStringLiteral("crlf")].toBool());
    const QJsonArray lines = read[QStringLiteral("rows")].toArray();
    // Checked before the cells are, because a failed QCOMPARE returns from the test and so keeps
    // the fixed line numbers below within the array.
    QCOMPARE(lines.size(), 7); // header, 2 groups, 3 rows, total
    const auto at
        = [&lines](int line, int column) { return lines[line].toArray()[column].toString(); };
    QCOMPARE(at(0, 6), QStringLiteral("CLIENTE"));
    QCOMPARE(at(0, 13), QStringLiteral("VENDA"));
    QCOMPARE(at(1, 0), QStringLiteral("TABELA : (vazio) (1)"));
    QCOMPARE(at(2, 6), QStringLiteral("Bruno\nfilial"));
    QCOMPARE(at(3, 0), QStringLiteral("TABELA : VAREJO (2)"));
    // A group's sums stand in the group's own line, ahead of its rows. Cármen's 1.5 and Ana's 2.0
    // make 3,50, and the quantities 3 and 2 make 5.
    QCOMPARE(at(3, SOBRELA), QStringLiteral("3,50"));
    QCOMPARE(at(3, QTDE), QStringLiteral("5"));
    QCOMPARE(at(3, VENDA), QStringLiteral("25,00"));
    QCOMPARE(at(4, 6), QStringLiteral("Cármen")); // sorted descending within the group
    QCOMPARE(at(5, 6), QStringLiteral("Ana \"A\", Ltda"));
    QCOMPARE(at(5, 1), QStringLiteral("12/03/2026"));
    QCOMPARE(at(6, 0), QStringLiteral("Total"));
    // The VAREJO group's 25,00 and the 5,00 of the null group.
    QCOMPARE(at(6, VENDA), QStringLiteral("30,00"));
    // Group and total lines must be padded to the full 14 fields too, or their sums would slip
    // under other headers.
    for (const QJsonValue &line : lines)
        QCOMPARE(line.toArray().size(), 14);
}

void tst_Export::xlsxReadsBackTypedWithOutline()
{
    SKIP_UNLESS_LINUX_TOOLS("Python");
    const auto table = groupedTable();
    const QString path = folder.filePath(QStringLiteral("itens.xlsx"));
    XlsxExport::write(*table, path);

    const QJsonDocument read = python(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
out = {'freeze': ws.freeze_panes, 'rows': []}
for r in range(1, ws.max_row + 1):
    cells = []
    for c in range(1, ws.max_column + 1):
        cell = ws.cell(r, c)
        cells.append({'type': type(cell.value).__name__, 'value': str(cell.value),
                      'format': cell.number_format})
    out['rows'].append({'level': ws.row_dimensions[r].outline_level, 'cells': cells})
print(json.dumps(out))
)",
        path);
    QVERIFY(read.isObject());
    // Panes frozen at A2 keep the rows above it in view, which is the header row alone.
    QCOMPARE(read[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
    const QJsonArray lines = read[QStringLiteral("rows")].toArray();
    QCOMPARE(lines.size(), 7);
    const auto cell = [&lines](int line, int column, const char *what) {
        return lines[line][QStringLiteral("cells")][column][QLatin1String(what)].toString();
    };
    const auto level = [&lines](int line) { return lines[line][QStringLiteral("level")].toInt(); };
    QCOMPARE((QList<int> { level(1), level(2), level(3), level(4), level(5), level(6) }),
        (QList<int> { 0, 1, 0, 1, 1, 0 }));
    // A data row: typed cells in the grid's formats.
    QCOMPARE(cell(4, 0, "type"), QStringLiteral("int"));
    QCOMPARE(cell(4, 0, "value"), QStringLiteral("11"));
    QCOMPARE(cell(4, 1, "type"), QStringLiteral("datetime"));
    QCOMPARE(cell(4, 1, "value"), QStringLiteral("2026-03-11 00:00:00"));
    QCOMPARE(cell(4, SOBRELA, "type"), QStringLiteral("float"));
    QCOMPARE(cell(4, SOBRELA, "value"), QStringLiteral("1.5"));
    QCOMPARE(cell(4, SOBRELA, "format"), QStringLiteral("#,##0.00"));
    QCOMPARE(cell(4, 6, "value"), QStringLiteral("Cármen"));
    QCOMPARE(cell(2, PTABELA, "type"), QStringLiteral("NoneType")); // null stays empty
    // The group's subtotal row: caption and sums as numbers.
    QCOMPARE(cell(3, 0, "value"), QStringLiteral("TABELA : VAREJO (2)"));
    // Sums are compared as plain numbers, 3.5 and 25, where the CSV has the formatted texts 3,50
    // and 25,00.
    QCOMPARE(cell(3, SOBRELA, "value"), QStringLiteral("3.5"));
    QCOMPARE(cell(3, QTDE, "value"), QStringLiteral("5"));
    QCOMPARE(cell(3, VENDA, "value"), QStringLiteral("25"));
    QCOMPARE(cell(6, 0, "value"), QStringLiteral("Total"));
    QCOMPARE(cell(6, VENDA, "value"), QStringLiteral("30"));
}

void tst_Export::jsonHasNumbersNullsAndTotals()
{
    const auto table = groupedTable();
    // The JSON writer is handed its closing totals by the caller, so they are summed from the
    // query here and not taken from the table.
    const ItemSearch::Totals totals = ItemSearch::sum(*items);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    JsonExport::write(*table, buffer,
        { { QStringLiteral("VENDA"), totals.sales },
            { QStringLiteral("SOBRELA"), totals.sobrela } });
    QJsonParseError error;
    const QJsonDocument read = QJsonDocument::fromJson(buffer.data(), &error);
    QVERIFY2(read.isArray(), qPrintable(error.errorString()));
    const QJsonArray lines = read.array();
    // One line fewer than in the other formats, as JSON has no header: the null group is at 0,
    // Bruno at 1, the VAREJO group at 2 and the totals at 5.
    QCOMPARE(lines.size(), 6); // 2 groups, 3 rows, totals
    const QJsonObject group = lines[0].toObject();
    QCOMPARE(group[QStringLiteral("grupo")][QStringLiteral("coluna")].toString(),
        QStringLiteral("tabela"));
    QCOMPARE(group[QStringLiteral("grupo")][QStringLiteral("linhas")].toInt(), 1);
    const QJsonObject row = lines[1].toObject();
    // toInt gives 0 for a string, so the type is checked first to make a quoted number fail
    // plainly.
    QVERIFY(row[QStringLiteral("numped")].isDouble());
    QCOMPARE(row[QStringLiteral("numped")].toInt(), 10);
    // A missing key would be undefined and not null, so this also shows that the key is written
    // for an empty value.
    QVERIFY(row[QStringLiteral("ptabela")].isNull());
    // Dates are in ISO form here, whatever the locale set for the CSV.
    QCOMPARE(row[QStringLiteral("dtpedido")].toString(), QStringLiteral("2026-03-10"));
    QCOMPARE(row[QStringLiteral("cliente")].toString(), QStringLiteral("Bruno\nfilial"));
    // Sums and totals are under upper-case names, while the fields of a data row are in lower
    // case.
    QCOMPARE(lines[2][QStringLiteral("SOBRELA")].toDouble(), 3.5);
    const QJsonObject closing = lines[5][QStringLiteral("totais")].toObject();
    QCOMPARE(closing[QStringLiteral("VENDA")].toDouble(), 30.0);
    QCOMPARE(closing[QStringLiteral("SOBRELA")].toDouble(), 3.5);
}

void tst_Export::unwritableFileFailsAndLeavesNothing()
{
    const auto table = groupedTable();
    const QString missing = folder.filePath(QStringLiteral("nao-existe/itens.xlsx"));
    try {
        XlsxExport::write(*table, missing);
        // QFAIL records the failure and returns; it throws nothing, so the handler below does not
        // swallow it.
        QFAIL("written into a folder that does not exist");
    } catch (const Error &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Não foi possível")),
            qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(missing));
    // A file already there is left whole when the new one fails: a folder
    // under its name cannot be replaced.
    const QString taken = folder.filePath(QStringLiteral("pasta.xlsx"));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pasta.xlsx")));
    QVERIFY_THROWS_EXCEPTION(Error, XlsxExport::write(*table, taken));
    QVERIFY(QFileInfo(taken).isDir());
}

namespace {

// Every entry under `folder`, links as links, with what each file holds.
QStringList listing(const QString &folder)
{
    QStringList entries;
    // Hidden brings in dot files, which a leftover temporary file may be, and System brings in
    // dangling links. Linked folders are not entered, so a file in one is listed once, under its
    // real folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        QString line = QDir(folder).relativeFilePath(entry.filePath());
        // Tested first because isFile follows a link and would report the file it points to.
        if (entry.isSymLink()) {
            line += QStringLiteral(" -> ") + entry.symLinkTarget();
        } else if (entry.isFile()) {
            QFile file(entry.filePath());
            if (file.open(QIODevice::ReadOnly))
                line += QStringLiteral(": ") + QString::fromUtf8(file.readAll());
        }
        entries << line;
    }
    // The iterator promises no order, so both sides of the comparison are sorted.
    entries.sort();
    return entries;
}

} // namespace

// An output is never written through a link at its path: the file the link
// names may be anyone's, and in a shared folder anyone may have made the
// link. A folder on the way may be a link of the user's own.
void tst_Export::linkedTargets_data()
{
    QTest::addColumn<QString>("link"); // made in the test's folder
    QTest::addColumn<QString>("pointsTo");
    QTest::addColumn<QString>("target"); // the path written
    QTest::addColumn<QString>("refusal"); // empty when it is written
    QTest::addColumn<QString>("lands"); // where the new file then is
    // The refusal for a link in an ordinary folder. In a shared folder the expected text is
    // another one, so the rows also check which of the two reasons is given.
    const QString own = QStringLiteral("é um link simbólico. Informe o caminho do próprio arquivo");
    QTest::newRow("link to a file") << "saida.csv"
                                    << "alvo.txt"
                                    << "saida.csv" << own << QString();
    QTest::newRow("dangling link") << "saida.csv"
                                   << "novo.txt"
                                   << "saida.csv" << own << QString();
    // The link's text is relative to the folder holding it, so ../alvo.txt leads from comum back
    // to the file in the test's folder.
    QTest::newRow("link in a sticky folder")
        << "comum/saida.csv"
        << "../alvo.txt"
        << "comum/saida.csv"
        << "é um link simbólico numa pasta compartilhada" << QString();
    QTest::newRow("folder through a link") << "atalho"
                                           << "pasta"
                                           << "atalho/saida.csv" << QString() << "pasta/saida.csv";
    QTest::newRow("folder through an own link in a sticky folder")
        << "comum/atalho"
        << "../pasta"
        << "comum/atalho/saida.csv" << QString() << "pasta/saida.csv";
}

void tst_Export::linkedTargets()
{
#ifdef Q_OS_WIN
    QSKIP("making links on Windows takes a privilege");
#else
    QFETCH(QString, link);
    QFETCH(QString, pointsTo);
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    QFETCH(QString, lands);
    QTemporaryDir dir;
    // Holds known contents so that writing through a link would show up as a changed line in the
    // listing.
    QFile victim(dir.filePath(QStringLiteral("alvo.txt")));
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("original");
    victim.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("comum")));
    // Sticky and writable by everyone, as /tmp is. It is set by chmod because the mode given when
    // a folder is made is cut down by the umask.
    QCOMPARE(
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("comum"))).constData(), 01777), 0);
    // symlink stores the text as it is and does not ask for the target to exist, which the
    // dangling row needs.
    QCOMPARE(::symlink(QFile::encodeName(pointsTo).constData(),
                 QFile::encodeName(dir.filePath(link)).constData()),
        0);
    // Taken once the link is in place and before the write, so a refused write must leave exactly
    // this.
    QStringList expected = listing(dir.path());

    const QString path = dir.filePath(target);
    try {
        OutputFile::write(path, [](QIODevice &device) { device.write("novo"); });
        QVERIFY2(refusal.isEmpty(), "written through the link");
        // A write that goes through adds one line, such as "pasta/saida.csv: novo", and changes no
        // other.
        expected << lands + QStringLiteral(": novo");
        expected.sort();
    } catch (const Error &error) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        // The message must quote the path as the caller gave it, not the place the link leads to.
        QVERIFY2(error.message().contains(QLatin1Char('"') + path + QLatin1Char('"'))
                && error.message().contains(refusal),
            qPrintable(error.message()));
    }
    // The file the link names is as it was, and no temporary file is left.
    QCOMPARE(listing(dir.path()), expected);
#endif
}

// The class is defined in this source file, so the output of moc has to be included after it.
SOBRELA_TEST_GUILESS_MAIN(tst_Export)
#include "tst_export.moc"
