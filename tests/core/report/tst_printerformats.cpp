/*
 * Checks three steps a print job needs besides page layout: turning text into CP850 bytes, picking
 * a printer family from the printer's name, and working out which pages go out and in what order.
 * Qt Test runs the private slots in declaration order and calls a slot once for each row of its
 * _data partner, so the tables carry the expectations and the slots only compare. The last two
 * slots send real jobs to a CUPS queue and are skipped where those tools are absent. No state
 * passes from one slot to the next.
 */
#include "core/common/Error.h"
#include "core/report/CodePage850.h"
#include "core/report/PageSelection.h"
#include "core/report/PrinterMapping.h"
#include "core/report/RawPrintQueue.h"
#include "TestMain.h"
#include "TestPrintQueue.h"

#include "SystemCodePage850.h"

#include <QTest>

using namespace Sobrela;

// What goes to a printer besides the pages: the code page of text output,
// the family chosen from the printer's name, and the pages of a job.
class tst_PrinterFormats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portugueseLetters_data();
    void portugueseLetters();
    void agreesWithTheSystemConverter();
    void whatThePageCannotHold();
    void family_data();
    void family();
    void pageOrder_data();
    void pageOrder();
    void pageListErrors_data();
    void pageListErrors();
    void rawJobArrivesWhole();
    void printerFaultsAreToldClearly();
};

void tst_PrinterFormats::portugueseLetters_data()
{
    // The byte column is an int because codes from 0x80 up are negative in a signed char;
    // portugueseLetters casts back to char when it builds the one-byte text.
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("Ç") << "Ç" << 0x80 << "C";
    QTest::newRow("ç") << "ç" << 0x87 << "c";
    QTest::newRow("ã") << "ã" << 0xC6 << "a";
    QTest::newRow("õ") << "õ" << 0xE4 << "o";
    QTest::newRow("á") << "á" << 0xA0 << "a";
    QTest::newRow("é") << "é" << 0x82 << "e";
    QTest::newRow("í") << "í" << 0xA1 << "i";
    QTest::newRow("ó") << "ó" << 0xA2 << "o";
    QTest::newRow("ú") << "ú" << 0xA3 << "u";
    QTest::newRow("â") << "â" << 0x83 << "a";
    QTest::newRow("ê") << "ê" << 0x88 << "e";
    QTest::newRow("ô") << "ô" << 0x93 << "o";
    QTest::newRow("à") << "à" << 0x85 << "a";
    QTest::newRow("Ã") << "Ã" << 0xC7 << "A";
    QTest::newRow("É") << "É" << 0x90 << "E";
}

void tst_PrinterFormats::portugueseLetters()
{
    QFETCH(QString, letter);
    QFETCH(int, byte);
    QFETCH(QString, stripped);
    // Three checks per letter: ç must give the single byte 0x87, a plain c when accents are
    // stripped, and ç again when 0x87 is decoded. The stripped letters are ASCII, so toLatin1
    // keeps them unchanged.
    QCOMPARE(CodePage850::encode(letter), QByteArray(1, char(byte)));
    QCOMPARE(CodePage850::encode(letter, CodePage850::Accents::Strip), stripped.toLatin1());
    QCOMPARE(CodePage850::decode(QByteArray(1, char(byte))), letter);
}

void tst_PrinterFormats::agreesWithTheSystemConverter()
{
    if (!SystemCodePage850::isAvailable())
        QSKIP("the system has no CP850 converter");
    // Walks the 128 upper codes. Each byte is decoded here and encoded again by both converters,
    // so a wrong table entry shows against the system. Two bytes that decode to one character
    // would fail too, since encoding can give back only one of them.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const QString c = CodePage850::decode(QByteArray(1, char(b)));
        const std::optional<QByteArray> reference = SystemCodePage850::encode(c);
        QVERIFY2(reference.has_value(), qPrintable(c));
        QCOMPARE(*reference, QByteArray(1, char(b)));
        QCOMPARE(CodePage850::encode(c), QByteArray(1, char(b)));
    }
}

void tst_PrinterFormats::whatThePageCannotHold()
{
    QCOMPARE(CodePage850::encode(QStringLiteral("RELAÇÃO DE \"SOBRELA\"")),
        QByteArray("RELA\x80\xC7O DE \"SOBRELA\""));
    // A letter missing from the page falls back to its base letter, ŵ to w; a character without
    // one, such as €, becomes a question mark. Either way one character stays one byte.
    QCOMPARE(CodePage850::encode(QStringLiteral("ŵ€")), QByteArray("w?"));
    // Control characters in data never reach the printer as commands.
    QCOMPARE(CodePage850::encode(QStringLiteral("A\x1b@B\x0c\n")), QByteArray("A?@B??"));
    QCOMPARE(CodePage850::encode(QStringLiteral("Ação"), CodePage850::Accents::Strip),
        QByteArray("Acao"));
}

void tst_PrinterFormats::family_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("family");
    // Case makes no difference, and the family need not follow the maker: HP LaserJet is Graphic
    // while Xerox PCL6 is Hp.
    QTest::newRow("Epson dot matrix") << "EPSON LX-300" << int(PrinterFamily::Epson);
    QTest::newRow("lower case") << "epson lx-300+ II" << int(PrinterFamily::Epson);
    QTest::newRow("HP laser") << "HP LaserJet" << int(PrinterFamily::Graphic);
    QTest::newRow("generic text") << "Generic / Text Only" << int(PrinterFamily::Epson);
    QTest::newRow("roll printer") << "Bematech" << int(PrinterFamily::Roll);
    QTest::newRow("unknown") << "Brother QL-800" << int(PrinterFamily::Graphic);
    // This name begins with EPSON yet is Graphic: when several keys fit, the one earlier in the
    // list decides, so reordering the list changes results.
    QTest::newRow("first key in list order") << "EPSON USB" << int(PrinterFamily::Graphic);
    QTest::newRow("unknown family word") << "DR700" << int(PrinterFamily::Graphic);
    QTest::newRow("Rima") << "Rima XT-180" << int(PrinterFamily::Rima);
    QTest::newRow("PCL") << "Xerox PCL6" << int(PrinterFamily::Hp);
}

void tst_PrinterFormats::family()
{
    QFETCH(QString, name);
    QFETCH(int, family);
    QCOMPARE(int(PrinterMapping::familyOf(name)), family);
}

void tst_PrinterFormats::pageOrder_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("parity");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("order");
    const int all = int(PageSelection::Range::All), current = int(PageSelection::Range::Current),
              list = int(PageSelection::Range::List);
    const int both = int(PageSelection::Parity::All), odd = int(PageSelection::Parity::Odd),
              even = int(PageSelection::Parity::Even);
    QTest::newRow("all") << all << "" << both << false << 1 << true << QList<int> { 1, 2, 3, 4, 5 };
    QTest::newRow("current") << current << "" << both << false << 2 << true << QList<int> { 3, 3 };
    QTest::newRow("list and range")
        << list << "1,3-5" << both << false << 1 << true << QList<int> { 1, 3, 4, 5 };
    // The order typed is kept and repeats are dropped: 2 comes first, then 1-2 adds only 1, which
    // gives 2, 1.
    QTest::newRow("blanks and repeats")
        << list << " 2 , 1-2 " << both << false << 1 << true << QList<int> { 2, 1 };
    QTest::newRow("odd") << all << "" << odd << false << 1 << true << QList<int> { 1, 3, 5 };
    QTest::newRow("even reversed") << all << "" << even << true << 1 << true << QList<int> { 4, 2 };
    // Collated copies repeat the whole sequence, 1 2 1 2; uncollated ones repeat each page in
    // place, 1 1 2 2.
    QTest::newRow("collated copies")
        << list << "1-2" << both << false << 2 << true << QList<int> { 1, 2, 1, 2 };
    QTest::newRow("uncollated copies")
        << list << "1-2" << both << false << 2 << false << QList<int> { 1, 1, 2, 2 };
    QTest::newRow("reverse collated")
        << all << "" << both << true << 2 << true << QList<int> { 5, 4, 3, 2, 1, 5, 4, 3, 2, 1 };
}

void tst_PrinterFormats::pageOrder()
{
    QFETCH(int, range);
    QFETCH(QString, list);
    QFETCH(int, parity);
    QFETCH(bool, reverse);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, order);
    PageSelection s;
    s.range = PageSelection::Range(range);
    // The current page matters only to Range::Current, whose row asks for two copies and so
    // expects 3, 3.
    s.currentPage = 3;
    s.list = list;
    s.parity = PageSelection::Parity(parity);
    s.reverse = reverse;
    s.copies = copies;
    s.collate = collate;
    QCOMPARE(s.printOrder(5), order);
}

void tst_PrinterFormats::pageListErrors_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "1,a"
                             << "Lista de páginas inválida";
    // An empty list is refused; it does not stand for the whole report, which has its own
    // Range::All.
    QTest::newRow("empty") << ""
                           << "Lista de páginas inválida";
    QTest::newRow("dangling comma") << "1,"
                                    << "Lista de páginas inválida";
    QTest::newRow("reversed range") << "5-3"
                                    << "Intervalo de páginas invertido";
    QTest::newRow("past the end") << "2-9"
                                  << "A página 9 não existe";
    QTest::newRow("page zero") << "0"
                               << "A página 0 não existe";
}

void tst_PrinterFormats::pageListErrors()
{
    QFETCH(QString, list);
    QFETCH(QString, message);
    try {
        PageSelection::parseList(list, 5);
        QFAIL("the list was taken");
    } catch (const Error &e) {
        // Only the start of the message is fixed; details may follow it. The page count passed in
        // is the upper bound, so 2-9 of 5 pages is refused for its page 9.
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
}

void tst_PrinterFormats::rawJobArrivesWhole()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS queues");
    TestPrintQueue queue;
    // The length 13 counts the 12 bytes written here plus the literal's closing zero, so the job
    // also carries a zero byte. Code that treated the data as a C string would cut it there.
    QByteArray data("\x1b@RELA\x80\xC7O\r\n\x0c", 13);
    data += QByteArray(100000, 'x'); // longer than one write
    try {
        RawPrintQueue::print(queue.name(), QStringLiteral("Relatório"), data);
    } catch (const Error &e) {
        QFAIL(qPrintable(e.message()));
    }
    // Control bytes, upper codes and the zero must arrive unchanged, 100013 bytes in all.
    QCOMPARE(queue.waitForJob(), data);
    QVERIFY(RawPrintQueue::printers().contains(queue.name()));
}

void tst_PrinterFormats::printerFaultsAreToldClearly()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS queues");
    try {
        RawPrintQueue::print(QStringLiteral("no_such_printer_here"), QStringLiteral("x"), "x");
        QFAIL("printed to a missing printer");
    } catch (const Error &e) {
        QCOMPARE(e.message(),
            QStringLiteral("A impressora \"no_such_printer_here\" não foi encontrada."));
    }
    TestPrintQueue queue;
    // A stopped queue exists and is found, so this reaches a different error from the missing
    // printer above.
    queue.setEnabled(false);
    try {
        RawPrintQueue::print(queue.name(), QStringLiteral("x"), "x");
        QFAIL("printed to a stopped printer");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("está parada")), qPrintable(e.message()));
    }
}

SOBRELA_TEST_GUILESS_MAIN(tst_PrinterFormats)
#include "tst_printerformats.moc"
