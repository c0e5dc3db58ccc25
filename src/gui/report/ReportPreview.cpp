/*
 * Runs the preview window: a toolbar, a scrolled sheet of paper and a status line around one
 * ReportPageView, which alone holds the page number and the zoom. goToPage, setZoom and setPages
 * pass changes to that view and end in showState, which brings the page box, the status line and
 * the enabled actions into line. A search walks the report's entries from a start point and keeps
 * its result in m_match, from where the next one goes on. The ask methods get a file name, call
 * saveTo, openFrom or exportPdf, and show what these throw.
 */
#include "ReportPreview.h"

#include "core/common/Error.h"
#include "core/platform/OutputFile.h"
#include "core/report/PageTokens.h"
#include "core/report/PdfExport.h"
#include "core/report/ReportFile.h"
#include "core/report/ReportPages.h"
#include "core/settings/ErrorText.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <new>

namespace Sobrela {

namespace {

// Steps of zooming in and out, in percent.
constexpr std::array<int, 12> ZoomSteps
    = { 10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800 };
// Room around the paper, in pixels.
constexpr int PaperGap = 16;

// Folder of the last file chosen, shared by the save, open and PDF dialogs and by later previews
// of the same run.
QString lastFolder = QDir::currentPath();

// Call this after addAction: until the action is on the bar, widgetForAction gives null and
// nothing happens.
void iconOnly(QToolBar *bar, QAction *action)
{
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

} // namespace

ReportPreview::ReportPreview(std::shared_ptr<const ReportPages> pages, QWidget *parent)
    : QDialog(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
{
    setModal(true);
    // The widgets must exist before setPages fills them, and m_pages must be set before the title
    // and the zoom are read from its settings. The pages given must not be null.
    buildControls();
    setPages(std::move(pages));
    setWindowTitle(m_pages->settings().OpcoesPreview.CaptionPreview);
    setZoom(m_pages->settings().OpcoesPreview.PreviewZoom);
    // Without a window manager maximizing does nothing: take the screen's
    // free area first.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

ReportPreview::~ReportPreview() = default;

QAction *ReportPreview::makeAction(
    const char *name, const QString &text, const QIcon &icon, const QKeySequence &shortcut)
{
    auto *a = new QAction(icon, text, this);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setToolTip(
            QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText)));
    }
    // Added to the dialog as well as to the toolbar, so that the shortcut does not depend on a
    // button that may be folded away.
    QWidget::addAction(a);
    return a;
}

// Looks only among the dialog's direct children, where makeAction puts the actions, and gives null
// for an unknown name. showState uses the result unchecked, so its names must match those in
// buildControls.
QAction *ReportPreview::action(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

void ReportPreview::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(bar);

    QStyle *s = style();
    QAction *first = makeAction("primeira", QStringLiteral("Primeira"),
        s->standardIcon(QStyle::SP_MediaSkipBackward), QKeySequence(Qt::CTRL | Qt::Key_Home));
    QAction *previous = makeAction("anterior", QStringLiteral("Anterior"),
        s->standardIcon(QStyle::SP_MediaSeekBackward), QKeySequence(Qt::Key_PageUp));
    QAction *next = makeAction("proxima", QStringLiteral("Próxima"),
        s->standardIcon(QStyle::SP_MediaSeekForward), QKeySequence(Qt::Key_PageDown));
    QAction *last = makeAction("ultima", QStringLiteral("Última"),
        s->standardIcon(QStyle::SP_MediaSkipForward), QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(first, &QAction::triggered, this, &ReportPreview::firstPage);
    connect(previous, &QAction::triggered, this, &ReportPreview::previousPage);
    connect(next, &QAction::triggered, this, &ReportPreview::nextPage);
    connect(last, &QAction::triggered, this, &ReportPreview::lastPage);
    // Printing comes first: on a narrow screen the toolbar's end folds away.
    QAction *print = makeAction("imprimir", QStringLiteral("Imprimir"),
        QIcon::fromTheme(QStringLiteral("document-print")), QKeySequence::Print);
    bar->addAction(print);
    bar->addSeparator();
    bar->addAction(first);
    bar->addAction(previous);
    // The arrows say enough; their names are in the tooltips.
    for (QAction *a : { first, previous })
        iconOnly(bar, a);
    m_pageBox = new QSpinBox(bar);
    // Without keyboard tracking valueChanged waits until typing is finished: entering 12 goes
    // straight to page 12 instead of showing page 1 on the way.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAccelerated(true);
    m_pageBox->setObjectName(QStringLiteral("pagina"));
    m_pageBox->setToolTip(QStringLiteral("Página"));
    bar->addWidget(m_pageBox);
    m_pageCountLabel = new QLabel(bar);
    m_pageCountLabel->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(m_pageCountLabel);
    connect(m_pageBox, &QSpinBox::valueChanged, this, &ReportPreview::goToPage);
    bar->addAction(next);
    bar->addAction(last);
    for (QAction *a : { next, last })
        iconOnly(bar, a);
    bar->addSeparator();

    QAction *in = makeAction("ampliar", QStringLiteral("Ampliar"), QIcon(), QKeySequence::ZoomIn);
    QAction *out = makeAction("reduzir", QStringLiteral("Reduzir"), QIcon(), QKeySequence::ZoomOut);
    QAction *width
        = makeAction("larguraPagina", QStringLiteral("Largura da página"), QIcon(), QKeySequence());
    QAction *whole
        = makeAction("paginaInteira", QStringLiteral("Página inteira"), QIcon(), QKeySequence());
    connect(in, &QAction::triggered, this, &ReportPreview::zoomIn);
    connect(out, &QAction::triggered, this, &ReportPreview::zoomOut);
    connect(width, &QAction::triggered, this, &ReportPreview::zoomToPageWidth);
    connect(whole, &QAction::triggered, this, &ReportPreview::zoomToWholePage);
    for (QAction *a : { in, out, width, whole })
        bar->addAction(a);
    bar->addSeparator();

    m_findBox = new QLineEdit(bar);
    m_findBox->setObjectName(QStringLiteral("palavra"));
    m_findBox->setPlaceholderText(QStringLiteral("Procurar"));
    m_findBox->setClearButtonEnabled(true);
    m_findBox->setMaximumWidth(180);
    bar->addWidget(m_findBox);
    QAction *findAction = makeAction("procurar", QStringLiteral("Procurar"),
        s->standardIcon(QStyle::SP_FileDialogContentsView), QKeySequence::Find);
    QAction *findNextAction
        = makeAction("procurarProxima", QStringLiteral("Próxima"), QIcon(), QKeySequence::FindNext);
    findNextAction->setToolTip(
        QStringLiteral("Próxima ocorrência (%1)")
            .arg(QKeySequence(QKeySequence::FindNext).toString(QKeySequence::NativeText)));
    connect(findAction, &QAction::triggered, this, &ReportPreview::findFromBox);
    connect(m_findBox, &QLineEdit::returnPressed, this, &ReportPreview::findFromBox);
    // Repeats the last word searched, even if the box now holds another one; the box is read only
    // while there is no such word.
    connect(findNextAction, &QAction::triggered, this, [this] {
        if (m_word.isEmpty())
            findFromBox();
        else if (!findNext())
            warn(QStringLiteral("\"%1\" não foi encontrado no relatório.").arg(m_word));
    });
    bar->addAction(findAction);
    bar->addAction(findNextAction);
    bar->addSeparator();

    QAction *save = makeAction("gravar", QStringLiteral("Gravar"),
        s->standardIcon(QStyle::SP_DialogSaveButton), QKeySequence::Save);
    QAction *open = makeAction("abrir", QStringLiteral("Abrir"),
        s->standardIcon(QStyle::SP_DialogOpenButton), QKeySequence::Open);
    QAction *pdf = makeAction(
        "pdf", QStringLiteral("PDF"), s->standardIcon(QStyle::SP_FileIcon), QKeySequence());
    QAction *mail = makeAction("email", QStringLiteral("E-mail"), QIcon(), QKeySequence());
    QAction *close = makeAction("fechar", QStringLiteral("Fechar"),
        s->standardIcon(QStyle::SP_DialogCloseButton), QKeySequence());
    connect(save, &QAction::triggered, this, &ReportPreview::askSave);
    connect(open, &QAction::triggered, this, &ReportPreview::askOpen);
    connect(pdf, &QAction::triggered, this, &ReportPreview::askPdf);
    connect(print, &QAction::triggered, this, &ReportPreview::printRequested);
    connect(mail, &QAction::triggered, this, &ReportPreview::sendMailRequested);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    for (QAction *a : { save, open, pdf, mail, close })
        bar->addAction(a);

    // Created without a parent: the grid gives the view to paper, and the scroll area takes over
    // paper, so both are deleted with the dialog.
    m_view = new ReportPageView;
    auto *paper = new QWidget;
    auto *grid = new QGridLayout(paper);
    grid->setContentsMargins(PaperGap, PaperGap, PaperGap, PaperGap);
    grid->addWidget(m_view, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Button);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(paper);
    layout->addWidget(m_scroll, 1);

    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar);
    statusBar->addWidget(m_status);
    layout->addWidget(statusBar);
}

void ReportPreview::setPages(std::shared_ptr<const ReportPages> pages)
{
    m_pages = std::move(pages);
    // A match holds an entry index of the old report, so it is dropped. m_word stays, and find
    // next then searches the new report from the current page.
    m_match.reset();
    m_view->setPages(m_pages);
    {
        // setRange can change the value too; blocked, neither call reaches goToPage through
        // valueChanged while the swap is half done.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(1, pageCount());
        m_pageBox->setValue(1);
    }
    m_pageCountLabel->setText(QStringLiteral("de %1").arg(pageCount()));
    showState();
}

// The minimum of 1 also keeps the bounds in goToPage in order, since std::clamp requires an upper
// bound not below the lower one.
int ReportPreview::pageCount() const
{
    return std::max(m_pages->lastPage(), 1);
}

void ReportPreview::showState()
{
    {
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(currentPage());
    }
    m_status->setText(QStringLiteral("Página %1 de %2    Zoom %3%")
                          .arg(currentPage())
                          .arg(pageCount())
                          .arg(zoom()));
    const bool atFirst = currentPage() <= 1;
    const bool atLast = currentPage() >= pageCount();
    action("primeira")->setEnabled(!atFirst);
    action("anterior")->setEnabled(!atFirst);
    action("proxima")->setEnabled(!atLast);
    action("ultima")->setEnabled(!atLast);
    action("ampliar")->setEnabled(zoom() < MaxZoom);
    action("reduzir")->setEnabled(zoom() > MinZoom);
}

// Pages out of range are pulled to the nearest end: previousPage on page 1 asks for 0 and stays on
// 1. Asking for the page already shown keeps the scroll position, as when a search finds its next
// match on the same page.
void ReportPreview::goToPage(int page)
{
    page = std::clamp(page, 1, pageCount());
    if (page != currentPage()) {
        m_view->setPage(page);
        m_scroll->verticalScrollBar()->setValue(0);
    }
    showState();
}

// Takes any number and limits it to 10 to 800. The two fitting methods rely on this, because a
// tiny viewport can give them zero or a negative percentage.
void ReportPreview::setZoom(int percent)
{
    m_view->setZoom(std::clamp(percent, int(MinZoom), int(MaxZoom)));
    if (QWidget *paper = m_scroll->widget())
        paper->adjustSize();
    showState();
}

// Goes to the first step above the current zoom, which need not be a step itself: 119 goes to 125,
// while zoomOut would take it to 100. At 800 no step is larger and nothing changes.
void ReportPreview::zoomIn()
{
    for (int step : ZoomSteps) {
        if (step > zoom()) {
            setZoom(step);
            return;
        }
    }
}

void ReportPreview::zoomOut()
{
    for (auto it = ZoomSteps.rbegin(); it != ZoomSteps.rend(); ++it) {
        if (*it < zoom()) {
            setZoom(*it);
            return;
        }
    }
}

// With a viewport 1000 pixels wide and a bar of 16, 1000 - 32 - 16 = 952 remain; paper 794 pixels
// wide at 100 % then gives 119.9, cut to 119. Rounding up could make the page wider than the room
// and bring up a horizontal scroll bar.
void ReportPreview::zoomToPageWidth()
{
    const double available = m_scroll->viewport()->width() - 2 * PaperGap
        - m_scroll->verticalScrollBar()->sizeHint().width();
    setZoom(static_cast<int>(std::floor(available / m_view->paperAt100().width() * 100)));
}

// The tighter direction decides. In a viewport of 1032 by 632, paper of 800 by 1200 has 1000 / 800
// = 1.25 across and 600 / 1200 = 0.5 down, so the zoom becomes 50.
void ReportPreview::zoomToWholePage()
{
    const QSizeF paper = m_view->paperAt100();
    const double across = (m_scroll->viewport()->width() - 2 * PaperGap) / paper.width();
    const double down = (m_scroll->viewport()->height() - 2 * PaperGap) / paper.height();
    setZoom(static_cast<int>(std::floor(std::min(across, down) * 100)));
}

// Starts at the first entry of the current page, not at the last match, so a repeated call can
// find the same place again. An empty word just clears the match and its highlight.
bool ReportPreview::find(const QString &word)
{
    m_word = word;
    m_match.reset();
    m_view->setHighlight(std::nullopt);
    return search(m_pages->pageBegin(currentPage()), 0);
}

bool ReportPreview::findNext()
{
    if (!m_match)
        return find(m_word);
    // Goes on behind the whole match, so matches do not overlap: "aa" in "aaaa" is found at 0 and
    // then at 2. The minimum of 1 moves the start on even for a match without length.
    return search(m_match->entry, m_match->from + std::max<qsizetype>(m_match->length, 1));
}

// With 5 entries and a start in entry 3 the order is 3, 4, 0, 1, 2, 3. The start entry comes
// twice, first from startFrom and last from its beginning, so the text before the start point is
// covered and findNext finds a lone match again. Without a result, m_match, page and highlight
// stay as they are.
bool ReportPreview::search(qsizetype startEntry, qsizetype startFrom)
{
    const qsizetype count = m_pages->entryCount();
    if (m_word.isEmpty() || count == 0)
        return false;
    startEntry = std::clamp<qsizetype>(startEntry, 0, count - 1);
    // The highlight counts characters of the text as drawn, so the page tokens are replaced before
    // searching; a word can thus match what a token was replaced with.
    const PageTokens tokens(m_pages->lastPage(), m_pages->settings().TitulodoRelatorio);
    // Round the report once: from the start point to the end, then from the
    // first text back to the start point.
    for (qsizetype k = 0; k <= count; ++k) {
        const qsizetype i = (startEntry + k) % count;
        const QString text = tokens.apply(m_pages->text(m_pages->entry(i)));
        const qsizetype at = text.indexOf(m_word, k == 0 ? startFrom : 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        ReportPageView::Highlight found;
        found.entry = i;
        found.from = at;
        found.length = m_word.size();
        m_match = found;
        // Page first, then highlight, then scrolling: highlightRect needs the highlight set, and
        // goToPage may put the scroll bar back to the top.
        goToPage(m_pages->entry(i).page);
        m_view->setHighlight(found);
        const QRect mark = m_view->highlightRect();
        // Adding the view's position turns its coordinates into those of the paper widget. The
        // margins count from the mark's centre: a mark 80 wide asks for 40 + 50 = 90 pixels on
        // each side, so 50 stay free around it where the viewport has room.
        m_scroll->ensureVisible(m_view->x() + mark.center().x(), m_view->y() + mark.center().y(),
            mark.width() / 2 + 50, mark.height() / 2 + 50);
        return true;
    }
    return false;
}

void ReportPreview::findFromBox()
{
    const QString word = m_findBox->text();
    if (word.isEmpty()) {
        m_findBox->setFocus();
        return;
    }
    // The same word moves on to its next match, so pressing Enter repeatedly steps through the
    // report. A changed word, even if only in case, or one without a match starts from the current
    // page.
    const bool found = (word == m_word && m_match) ? findNext() : find(word);
    if (!found)
        warn(QStringLiteral("\"%1\" não foi encontrado no relatório.").arg(word));
}

void ReportPreview::saveTo(const QString &fileName) const
{
    OutputFile::write(fileName, [this](QIODevice &file) { ReportFile::write(*m_pages, file); });
}

void ReportPreview::openFrom(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    try {
        // Read completely before anything is replaced: when reading throws, m_pages, the view and
        // the match still belong to the old report.
        auto loaded = std::make_shared<const ReportPages>(ReportFile::read(file));
        setPages(std::move(loaded));
    } catch (const Error &error) {
        throw Error(QStringLiteral("Não foi possível abrir o relatório \"%1\". %2")
                        .arg(QDir::toNativeSeparators(fileName), error.message()));
    } catch (const std::bad_alloc &) {
        throw Error(QStringLiteral("Não foi possível abrir o relatório \"%1\". Memória "
                                   "insuficiente para lê-lo.")
                        .arg(QDir::toNativeSeparators(fileName)));
    }
}

void ReportPreview::exportPdf(const QString &fileName) const
{
    PdfExport::write(*m_pages, fileName);
}

// Returns an empty string when the dialog is cancelled, which the callers take as nothing to do.
// lastFolder changes only on a confirmed choice.
QString ReportPreview::askFileName(
    bool save, const QString &caption, const QString &filter, const QString &suggested)
{
    QFileDialog dialog(this, caption, lastFolder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void ReportPreview::askSave()
{
    const QString name = askFileName(true, QStringLiteral("Gravar relatório"),
        QStringLiteral("Relatório do Sobrela (*.srel)"),
        m_pages->settings().TitulodoRelatorio + QStringLiteral(".srel"));
    if (name.isEmpty())
        return;
    // This runs as a slot, and exceptions must not pass from it into Qt's event loop. An Error
    // already carries text for the user; other exceptions get theirs from ErrorText.
    try {
        saveTo(name);
    } catch (const Error &error) {
        warn(error.message());
    } catch (const std::exception &error) {
        warn(ErrorText::unexpected(error));
    }
}

void ReportPreview::askOpen()
{
    const QString name = askFileName(false, QStringLiteral("Abrir relatório"),
        QStringLiteral("Relatório do Sobrela (*.srel);;Todos os arquivos (*)"), QString());
    if (name.isEmpty())
        return;
    try {
        openFrom(name);
    } catch (const Error &error) {
        warn(error.message());
    } catch (const std::exception &error) {
        warn(ErrorText::unexpected(error));
    }
}

void ReportPreview::askPdf()
{
    const QString name = askFileName(true, QStringLiteral("Exportar PDF"),
        QStringLiteral("PDF (*.pdf)"), PdfExport::suggestedFileName(*m_pages));
    if (name.isEmpty())
        return;
    try {
        exportPdf(name);
    } catch (const Error &error) {
        warn(error.message());
    } catch (const std::exception &error) {
        warn(ErrorText::unexpected(error));
    }
}

void ReportPreview::warn(const QString &message)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.exec();
}

} // namespace Sobrela
