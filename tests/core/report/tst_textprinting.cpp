#include "core/common/Error.h"
#include "core/report/EscpWriter.h"
#include "core/report/ImpressoraPersonalizada.h"
#include "core/report/RawPrintQueue.h"
#include "core/report/ReportPages.h"
#include "core/report/ReportSettings.h"
#include "core/report/TextPrint.h"
#include "TestMain.h"
#include "TestPrintQueue.h"

#include <QFile>
#include <QTest>

using namespace Sobrela;

// Text output for dot-matrix printers: the ESC/P byte stream of a small
// report in the Epson family and the custom model, compared with reference
// streams, and the stream going through a real CUPS raw queue.
class tst_TextPrinting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void goldenStreams_data();
    void goldenStreams();
    void positionsAndStyles();
    void malformedCustomSequenceIsRefused();
    void streamArrivesThroughAQueue();

private:
    static ReportPages smallReport();
    static QByteArray stream(PrinterFamily family, const QList<int> &order,
        const ReportSettings &printing = ReportSettings());
};

void tst_TextPrinting::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Two pages: a bold title at 12 cpi, texts at 17 and 20 cpi sharing a line,
// a rule in the default style, a page token, accents, and a total on page 2.
ReportPages tst_TextPrinting::smallReport()
{
    using A = TextPlacement::Alignment;
    ReportPages pages;
    const QString rule(96, QLatin1Char('-'));
    pages.add(
        1, 1, 38, { Fonte::negrito, Fonte::comp12 }, A::Center, clNone, u"RELAÇÃO DE \"SOBRELA\"");
    pages.add(1, 3, 85, { Fonte::comp20 }, A::Right, clNone, u"PÁGINA: 1 de &page&");
    pages.add(1, 4, 1, { Fonte::negrito, Fonte::comp17 }, A::Left, clNone, u"PEDIDO");
    pages.add(1, 4, 44, { Fonte::italico, Fonte::sublinhado, Fonte::normal }, A::Left, clNone,
        u"DESCRIÇÃO");
    pages.add(1, 5, 1, {}, A::Left, clNone, rule);
    pages.add(1, 6, 1, { Fonte::expandido, Fonte::comp15 }, A::Left, clNone, u"açúcar");
    pages.add(2, 6, 1, { Fonte::comp17 }, A::Left, clNone, u"VENDA");
    pages.add(2, 6, 23, { Fonte::negrito, Fonte::comp17 }, A::Right, clNone, u"1.234,56");
    pages.finish();
    return pages;
}

// The job as the print path makes it for a printer of the family.
QByteArray tst_TextPrinting::stream(
    PrinterFamily family, const QList<int> &order, const ReportSettings &printing)
{
    return TextPrint::job(smallReport(), printing, family, order);
}

void tst_TextPrinting::goldenStreams_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("reference");
    QTest::newRow("Epson") << int(PrinterFamily::Epson) << "data/escp_epson.prn";
    QTest::newRow("custom model") << int(PrinterFamily::Custom) << "data/escp_custom.prn";
    // Rima printers take ESC/P as they emulate Epson's.
    QTest::newRow("Rima") << int(PrinterFamily::Rima) << "data/escp_epson.prn";
}

void tst_TextPrinting::goldenStreams()
{
    QFETCH(int, family);
    QFETCH(QString, reference);
    const QByteArray bytes = stream(PrinterFamily(family), { 1, 2 });
    const QString path = QStringLiteral(SOBRELA_TEST_DATA_DIR "/") + reference;
    if (qEnvironmentVariableIsSet("SOBRELA_REGENERATE_REFERENCES")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        QSKIP("reference written");
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(bytes, in.readAll());
}

void tst_TextPrinting::positionsAndStyles()
{
    const QByteArray epson = stream(PrinterFamily::Epson, { 1 });
    // Start of job: reset, 1/8 inch line spacing, 88 lines a page; end: reset.
    QVERIFY(epson.startsWith(QByteArray("\x1b@\x1b"
                                        "0\x1b"
                                        "C\x58",
        7)));
    QVERIFY(epson.endsWith(QByteArray("\r\x0c\x1b@", 4)));
    // Column 44 is 43 columns of 5/60 inch from the margin: 215 = ESC $ 215 0.
    QVERIFY(epson.contains(QByteArray("\x1b$\xd7\x00"
                                      "DESCRI\x80\xC7O",
        13)));
    // comp17 is 10 cpi condensed, comp20 12 cpi condensed, comp15 ESC g.
    QVERIFY(epson.contains(QByteArray("\x1bP\x0f\x1b"
                                      "E\x1b$\x00\x00PEDIDO",
        15)));
    // The page token is replaced by the last page of the report.
    QVERIFY(epson.contains(QByteArray("\x1bM\x0f\x1b$\xa4\x01P\xb5GINA: 1 de 2", 21)));
    QVERIFY(epson.contains(QByteArray("\x1bg\x1bW1\x1b$\x00\x00", 9)));
    // Lines 1 to 6 of a page: one line feed per line between the texts.
    QCOMPARE(epson.count('\n'), 5);
    QCOMPARE(EscpWriter::horizontalPosition(96), QByteArray("\x1b$\xdb\x01", 4));

    // Without accents, on request.
    ReportSettings semAcento;
    semAcento.Acentuacao = ReportSettings::Acentos::SemAcento;
    QVERIFY(stream(PrinterFamily::Epson, { 1 }, semAcento).contains("RELACAO DE \"SOBRELA\""));
}

void tst_TextPrinting::malformedCustomSequenceIsRefused()
{
    ImpressoraPersonalizada model;
    model.Negrito = QStringLiteral("27 x69");
    try {
        EscpSequences::custom(model, 8);
        QFAIL("a malformed sequence was taken");
    } catch (const Error &e) {
        QVERIFY(e.message().contains(QStringLiteral("27 x69")));
    }
    model.Negrito = QStringLiteral("27 256");
    QVERIFY_THROWS_EXCEPTION(Error, EscpSequences::custom(model, 8));
}

void tst_TextPrinting::streamArrivesThroughAQueue()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS queues");
    TestPrintQueue queue;
    const QByteArray bytes = stream(PrinterFamily::Epson, { 1, 2 });
    try {
        RawPrintQueue::print(queue.name(), QStringLiteral("Relatório"), bytes);
    } catch (const Error &e) {
        QFAIL(qPrintable(e.message()));
    }
    QFile reference(QStringLiteral(SOBRELA_TEST_DATA_DIR "/data/escp_epson.prn"));
    QVERIFY(reference.open(QIODevice::ReadOnly));
    QCOMPARE(queue.waitForJob(), reference.readAll());
}

SOBRELA_TEST_GUILESS_MAIN(tst_TextPrinting)
#include "tst_textprinting.moc"
