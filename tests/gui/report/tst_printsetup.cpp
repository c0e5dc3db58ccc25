#include "BoxCatcher.h"
#include "ModalCatcher.h"
#include "TestPrintQueue.h"

#include "core/report/ReportOwner.h"
#include "core/report/TRDprint.h"
#include "gui/report/PrintProgressDialog.h"
#include "gui/report/PrintSetupDialog.h"
#include "gui/report/ReportDialogs.h"
#include "gui/report/ReportPreview.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

using namespace Sobrela;

// Printing as the user meets it: the print button of the preview, the print
// setup dialog, the progress window, a stopped printer, and "&Visualizar"
// cleared so that later reports print at once. A real CUPS queue receives
// what is printed.
class tst_PrintSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printFromThePreview();
    void cancelInTheProgressWindow();
    void stoppedPrinterKeepsThePreview();
    void visualizarClearedPrintsAtOnce();
};

namespace {

// Sees every progress window as it shows: its title and the length of its
// bar; cancels at once when asked to.
class ProgressWatcher : public QObject
{
public:
    explicit ProgressWatcher(bool cancel = false)
        : m_cancel(cancel)
    {
        qApp->installEventFilter(this);
    }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    QStringList titles;
    QList<int> totals;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<PrintProgressDialog *>(watched);
        if (window && event->type() == QEvent::Show) {
            titles << window->findChild<QLabel *>(QStringLiteral("titulo"))->text();
            totals << window->findChild<QProgressBar *>()->maximum();
            if (m_cancel)
                window->cancelButton()->click();
        }
        return false;
    }

private:
    bool m_cancel;
};

// The engine of the program's windows, whose first report takes the queue
// as the system's default printer.
std::unique_ptr<TRDprint> makeEngine(const TestPrintQueue &queue)
{
    auto engine = std::make_unique<TRDprint>(std::make_shared<ReportOwner>());
    engine->setPresenter(std::make_unique<ReportDialogs>(nullptr));
    const QString name = queue.name();
    engine->printSetup.setDefaultPrinterSource([name] { return name; });
    return engine;
}

// Lays out a report of `count` pages, each with a mark naming it.
void layOut(TRDprint &engine, int count)
{
    engine.Abrir();
    for (int page = 1; page <= count; ++page) {
        if (page > 1)
            engine.Novapagina();
        engine.ImpF(6, 1, QStringLiteral("MARCA%1").arg(page), { Fonte::comp17 });
    }
}

// The pages a text job holds, by their marks.
QList<int> marks(const QByteArray &job)
{
    static const QRegularExpression mark(QStringLiteral("MARCA(\\d+)"));
    QList<int> found;
    for (auto it = mark.globalMatch(QString::fromLatin1(job)); it.hasNext();)
        found << it.next().captured(1).toInt();
    return found;
}

template <typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

// Prints from each preview that opens (after the handler has looked at it),
// then closes the preview.
ModalCatcher *printFromPreviews(std::function<void(ReportPreview *)> before = {},
    std::function<void(ReportPreview *)> after = {})
{
    return new ModalCatcher([before, after](QWidget *w) {
        auto *preview = qobject_cast<ReportPreview *>(w);
        if (!preview)
            return false;
        // From the event loop, so that this catcher is free for the next preview.
        QTimer::singleShot(0, preview, [preview, before, after] {
            if (before)
                before(preview);
            preview->action("imprimir")->trigger();
            if (after)
                after(preview);
            preview->reject();
        });
        return true;
    });
}

// Accepts each print setup dialog after the handler has set it.
ModalCatcher *acceptSetups(std::function<void(PrintSetupDialog *)> handler = {})
{
    return new ModalCatcher([handler](QWidget *w) {
        auto *dialog = qobject_cast<PrintSetupDialog *>(w);
        if (!dialog)
            return false;
        if (handler)
            handler(dialog);
        dialog->accept();
        return true;
    });
}

} // namespace

void tst_PrintSetup::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// The dialog opens on the run's printer and its family and the page the
// preview shows; a page list that does not parse is refused with a message
// and the dialog stays; then the pages and copies chosen print, with the
// progress window, and the preview stays open.
void tst_PrintSetup::printFromThePreview()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS queues");
    TestPrintQueue queue(QStringLiteral("EPSON_LX-300"));
    auto engine = makeEngine(queue);
    BoxCatcher boxes;
    ProgressWatcher progress;
    bool previewOpenAfterPrinting = false;
    std::unique_ptr<ModalCatcher> previews(
        printFromPreviews([](ReportPreview *p) { p->goToPage(2); },
            [&](ReportPreview *p) { previewOpenAfterPrinting = p->isVisible(); }));

    struct Seen
    {
        QString caption, printer, family, currentPage;
        bool visualizar = false;
        bool stayedAfterBadList = false;
    } seen;
    std::unique_ptr<ModalCatcher> setups(acceptSetups([&](PrintSetupDialog *d) {
        seen.caption = d->windowTitle();
        seen.printer = child<QComboBox>(d, "impressora")->currentText();
        seen.family = child<QComboBox>(d, "modelo")->currentText();
        seen.currentPage = child<QRadioButton>(d, "atual")->text();
        seen.visualizar = child<QCheckBox>(d, "visualizar")->isChecked();
        child<QRadioButton>(d, "lista")->setChecked(true);
        child<QLineEdit>(d, "paginas")->setText(QStringLiteral("2,x"));
        d->accept();
        seen.stayedAfterBadList = d->isVisible() && d->result() != QDialog::Accepted;
        child<QLineEdit>(d, "paginas")->setText(QStringLiteral("2-3"));
        child<QSpinBox>(d, "copias")->setValue(2);
        child<QCheckBox>(d, "agrupar")->setChecked(false);
    }));

    layOut(*engine, 3);
    engine->Fechar();

    QCOMPARE(seen.caption, QStringLiteral("Relatório"));
    QCOMPARE(seen.printer, queue.name());
    QCOMPARE(seen.family, QStringLiteral("Epson Matricial (ESC/P)"));
    QCOMPARE(seen.currentPage, QStringLiteral("Página &atual (2)"));
    QVERIFY(seen.visualizar);
    QVERIFY(seen.stayedAfterBadList);
    QCOMPARE(boxes.texts(),
        QStringList { "Lista de páginas inválida: \"2,x\". Use números e intervalos separados "
                      "por vírgulas, como 1,3-5." });
    QCOMPARE(progress.titles, QStringList { "Relatório" });
    QCOMPARE(progress.totals, QList<int> { 4 });
    const QByteArray job = queue.waitForJob();
    QCOMPARE(marks(job), QList<int>({ 2, 2, 3, 3 }));
    QVERIFY(job.startsWith("\x1b@"));
    QVERIFY(previewOpenAfterPrinting);
    QCOMPARE(engine->printSetup.pages.copies, 2);
}

void tst_PrintSetup::cancelInTheProgressWindow()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS queues");
    TestPrintQueue queue(QStringLiteral("EPSON_LX-300"));
    auto engine = makeEngine(queue);
    BoxCatcher boxes;
    ProgressWatcher progress(true);
    std::unique_ptr<ModalCatcher> previews(printFromPreviews());
    std::unique_ptr<ModalCatcher> setups(acceptSetups());
    layOut(*engine, 5);
    engine->Fechar();
    QCOMPARE(progress.totals, QList<int> { 5 });
    // Cancelled as the window showed: the page in hand, and the job's end.
    const QByteArray job = queue.waitForJob();
    QCOMPARE(marks(job), QList<int> { 1 });
    QVERIFY(job.endsWith("\x0c\x1b@"));
    QCOMPARE(boxes.texts(), QStringList());
}

void tst_PrintSetup::stoppedPrinterKeepsThePreview()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS queues");
    TestPrintQueue queue(QStringLiteral("EPSON_LX-300"));
    queue.setEnabled(false);
    auto engine = makeEngine(queue);
    BoxCatcher boxes;
    struct
    {
        bool visible = false;
        int page = 0, pages = 0;
    } after;
    std::unique_ptr<ModalCatcher> previews(
        printFromPreviews([](ReportPreview *p) { p->goToPage(3); },
            [&](ReportPreview *p) {
                after = { p->isVisible(), p->currentPage(), p->pageCount() };
            }));
    std::unique_ptr<ModalCatcher> setups(acceptSetups());
    layOut(*engine, 4);
    engine->Fechar();
    QCOMPARE(boxes.texts(),
        QStringList { "A impressora \"" + queue.name() + "\" está parada. Nada foi impresso." });
    QVERIFY(after.visible);
    QCOMPARE(after.page, 3);
    QCOMPARE(after.pages, 4);
}

// Cleared, "&Visualizar" makes the next reports print at Fechar without the
// preview, one copy of all pages; a printer fault then opens the preview, so
// that the report is not lost.
void tst_PrintSetup::visualizarClearedPrintsAtOnce()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS queues");
    TestPrintQueue queue(QStringLiteral("EPSON_LX-300"));
    auto engine = makeEngine(queue);
    BoxCatcher boxes;
    ProgressWatcher progress;
    int previewsShown = 0;
    std::unique_ptr<ModalCatcher> previews(
        printFromPreviews([&](ReportPreview *) { ++previewsShown; }));
    std::unique_ptr<ModalCatcher> setups(acceptSetups([](PrintSetupDialog *d) {
        child<QCheckBox>(d, "visualizar")->setChecked(false);
        child<QSpinBox>(d, "copias")->setValue(2);
    }));

    layOut(*engine, 2);
    engine->Fechar();
    QCOMPARE(previewsShown, 1);
    QCOMPARE(marks(queue.waitForJob()), QList<int>({ 1, 2, 1, 2 }));
    QVERIFY(!engine->printSetup.preview);

    layOut(*engine, 3);
    engine->Fechar();
    QCOMPARE(previewsShown, 1);
    QCOMPARE(marks(queue.waitForJob()), QList<int>({ 1, 2, 3 }));
    QCOMPARE(progress.totals, QList<int>({ 4, 3 }));
    QCOMPARE(boxes.texts(), QStringList());

    // The printer stopped: told, then shown in the preview (whose print is
    // refused again, as the printer is still stopped).
    queue.setEnabled(false);
    layOut(*engine, 1);
    engine->Fechar();
    QCOMPARE(previewsShown, 2);
    const QString stopped = "A impressora \"" + queue.name() + "\" está parada. Nada foi impresso.";
    QCOMPARE(boxes.texts(), QStringList({ stopped, stopped }));
    QVERIFY(!engine->reportOpen());
}

SOBRELA_TEST_MAIN(tst_PrintSetup)
#include "tst_printsetup.moc"
