#include "MainWindow.h"

#include "core/chart/SalesChartData.h"
#include "core/money/DisplayFormat.h"
#include "core/report/ReportOwner.h"
#include "core/report/TRDprint.h"
#include "core/search/GridCursorLink.h"
#include "core/search/ItemListModel.h"
#include "core/search/LookupListModel.h"
#include "core/session/SalesSession.h"
#include "GridExportCommand.h"
#include "gridwidgets/DataGrid.h"
#include "gridwidgets/GridLayoutStore.h"
#include "gridwidgets/GridTableView.h"
#include "gui/chart/ChartWindow.h"
#include "gui/common/ErrorBox.h"
#include "gui/common/FormFont.h"
#include "gui/common/FormMetrics.h"
#include "gui/history/HistoryWindow.h"
#include "gui/prices/ItemPriceDialog.h"
#include "gui/report/ReportDialogs.h"
#include "LookupComboBox.h"
#include "ProgressGauge.h"
#include "SummaryWindow.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace Sobrela {

MainWindow::MainWindow(const ConnectionSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_session(new SalesSession(settings, this))
{
    m_itemModel = &m_session->itemModel();
    m_report = new TRDprint(std::make_shared<ReportOwner>(), this);
    m_report->setPresenter(std::make_unique<ReportDialogs>(this));
    m_report->OnNewPage = [this](TRDprint &, int page) { placePageHeader(page); };
    m_salespersonList = &m_session->salespersonList();

    buildControls();
    nameControls();
    wireEvents();
    // No price is stored without the journal unless the user says so first.
    m_session->setJournalConsent([this](const QString &question) {
        QMessageBox box(QMessageBox::Question, tr("Atenção"), question,
            QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    });

    // The creation step runs before the window is shown; its boxes come first.
    ErrorBox::guard(this, [this] { start(); });
}

MainWindow::~MainWindow() = default;

const DbConnection &MainWindow::connection() const
{
    return m_session->connection();
}

int MainWindow::px(int pixelsAt96Dpi) const
{
    return FormMetrics::px(this, pixelsAt96Dpi);
}

void MainWindow::buildControls()
{
    setWindowTitle(tr("Sobrela"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // Tahoma 8 pt is 11 pixels high at 96 dpi.
    setFont(FormFont::tahoma(px(11)));
    QFont bold = font();
    bold.setBold(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto panel = [this](int height) {
        auto *frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        frame->setLineWidth(1);
        frame->setFixedHeight(px(height));
        return frame;
    };
    auto place = [this](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(px(left), px(top), px(width), px(height));
    };
    auto button = [](const QString &text, QWidget *parent) {
        auto *b = new QPushButton(text, parent);
        b->setAutoDefault(true); // Enter clicks it, as Space does
        return b;
    };
    auto caption = [&bold](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setFont(bold);
        return l;
    };

    m_selectionPanel = panel(46);
    layout->addWidget(m_selectionPanel);
    m_periodCaption = caption(tr("VENDA"), m_selectionPanel);
    m_periodCaption->move(px(99), px(3));
    m_periodCaption->adjustSize();
    m_periodCaption->setFixedHeight(px(13));
    m_salespersonCaption = caption(tr("VENDEDOR"), m_selectionPanel);
    m_salespersonCaption->move(px(323), px(3));
    m_salespersonCaption->adjustSize();
    m_salespersonCaption->setFixedHeight(px(13));

    m_searchButton = button(tr("Pesquisar"), m_selectionPanel);
    place(m_searchButton, 16, 8, 75, 25);
    const QString shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    for (QDateEdit **picker : { &m_firstDay, &m_lastDay }) {
        *picker = new QDateEdit(m_selectionPanel);
        (*picker)->setCalendarPopup(true);
        (*picker)->setDisplayFormat(shortDate);
    }
    place(m_firstDay, 99, 16, 102, 21);
    place(m_lastDay, 207, 16, 102, 21);
    m_firstDayCalendar = m_firstDay->calendarWidget()->window();
    m_lastDayCalendar = m_lastDay->calendarWidget()->window();
    m_salespersonSelector = new LookupComboBox(m_selectionPanel);
    m_salespersonSelector->setMaxVisibleItems(7);
    m_salespersonSelector->setListSource(m_salespersonList);
    place(m_salespersonSelector, 323, 16, 289, 21);
    m_correctButton = button(tr("Corrigir"), m_selectionPanel);
    place(m_correctButton, 640, 3, 75, 25);
    m_printButton = button(tr("Imprimir"), m_selectionPanel);
    place(m_printButton, 1184, 3, 75, 25);
    m_onlyZeroCheck = new QCheckBox(tr("SOMENTE P.TABELA ZERADA"), m_selectionPanel);
    m_onlyZeroCheck->setChecked(true);
    place(m_onlyZeroCheck, 640, 27, 173, 17);
    m_zeroButton = button(tr("Zerar P. Tabela"), m_selectionPanel);
    place(m_zeroButton, 824, 3, 89, 25);
    m_invoicingFilter = new QComboBox(m_selectionPanel);
    m_invoicingFilter->setEditable(true);
    m_invoicingFilter->setInsertPolicy(QComboBox::NoInsert);
    // Typed text stays as typed: one change, one search.
    m_invoicingFilter->setCompleter(nullptr);
    m_invoicingFilter->addItems({ tr("<< TODOS >>"), tr("FATURADOS"), tr("NÃO FATURADOS") });
    m_invoicingFilter->setCurrentIndex(0);
    // The open list's rows would be as high as the font's line, which cuts
    // the tilde of "NÃO": each entry asks for a row its accents fit in.
    for (int i = 0; i < m_invoicingFilter->count(); ++i) {
        const QString text = m_invoicingFilter->itemText(i);
        m_invoicingFilter->setItemData(i,
            QSize(m_invoicingFilter->fontMetrics().horizontalAdvance(text) + px(8),
                FormFont::wholeTextHeight(m_invoicingFilter->font(), text)),
            Qt::SizeHintRole);
    }
    place(m_invoicingFilter, 1033, 5, 145, 21);

    m_itemGrid = new DataGrid(m_itemModel, m_itemModel, this);
    // The grid's current row follows the result set's cursor and leads it.
    new GridCursorLink(
        m_itemModel->items(), m_itemGrid->rows(), m_itemGrid->view()->selectionModel(), m_itemGrid);
    m_itemView = m_itemGrid->view();
    m_itemView->setIndicatorWidth(px(12));
    // A default width is ten digits of the grid's font and 4 pixels.
    const int defaultWidth
        = m_itemView->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 10 + px(4);
    const auto &columns = ItemListModel::gridColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        m_itemView->setColumnWidth(
            static_cast<int>(i), columns[i].width ? px(columns[i].width) : defaultWidth);
    // That is the reference layout ("Restaurar padrão"); the user's own comes back over it.
    m_itemGrid->markDefaultLayout();
    new GridExportCommand(m_itemGrid, m_itemModel);
    new GridLayoutStore(m_itemGrid, QStringLiteral("grade"));
    layout->addWidget(m_itemGrid, 1);

    m_totalsPanel = panel(41);
    layout->addWidget(m_totalsPanel);
    m_salesCaption = caption(tr("VENDA"), m_totalsPanel);
    m_sobrelaCaption = caption(tr("SOBRELA"), m_totalsPanel);
    m_salesTotal = new QLabel(m_totalsPanel);
    m_salesTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sobrelaTotal = new QLabel(m_totalsPanel);
    m_sobrelaTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Why reads come from the primary server instead of the replica; the
    // gauge covers it while a correction runs.
    m_readNotice = new QLabel(m_totalsPanel);
    m_readNotice->setWordWrap(true);
    m_readNotice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_progress = new ProgressGauge(m_totalsPanel);
    m_progress->setVisible(false);

    // "Gráfico" is an action rather than a button, so that no control of the
    // layout moves.
    m_chartAction = new QAction(tr("Gráfico"), this);
    m_chartAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addAction(m_chartAction);
    m_itemGrid->addContextAction(m_chartAction);
    // The history has no button of its own either, so that every control
    // keeps its place: a shortcut, and the window's context menu.
    m_historyAction = new QAction(tr("Histórico"), this);
    m_historyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_historyAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_historyAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Likewise the summary by salesperson.
    m_summaryAction = new QAction(tr("Resumo"), this);
    m_summaryAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_summaryAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_summaryAction);

    for (QLabel *label : { m_salesCaption, m_sobrelaCaption, m_salesTotal, m_sobrelaTotal,
             m_periodCaption, m_salespersonCaption, m_readNotice })
        label->setFocusPolicy(Qt::NoFocus);
    QWidget *order[]
        = { m_searchButton, m_firstDay, m_lastDay, m_salespersonSelector, m_correctButton,
              m_printButton, m_onlyZeroCheck, m_zeroButton, m_invoicingFilter, m_itemView };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_searchButton->setFocus();
}

void MainWindow::nameControls()
{
    // The one table of the parts' object names, the names they have always
    // had: tests and tools find them by these.
    const std::pair<QObject *, const char *> parts[] = { { m_itemModel, "DataSource1" },
        { m_report, "RDprint1" }, { m_salespersonList, "dscVendedor" },
        { m_selectionPanel, "Panel1" }, { m_periodCaption, "Label5" },
        { m_salespersonCaption, "Label6" }, { m_searchButton, "btnPesquisa" },
        { m_firstDay, "dt1" }, { m_lastDay, "dt2" }, { m_salespersonSelector, "DBLookupComboBox1" },
        { m_correctButton, "btnCorrigir" }, { m_printButton, "btnImprimir" },
        { m_onlyZeroCheck, "CheckBox1" }, { m_zeroButton, "btnZeraTabela" },
        { m_invoicingFilter, "ComboBox1" }, { m_itemGrid, "cxGrid1" },
        { m_itemView, "cxGrid1DBTableView1" }, { m_totalsPanel, "Panel2" },
        { m_salesCaption, "Label1" }, { m_sobrelaCaption, "Label2" }, { m_salesTotal, "Label3" },
        { m_sobrelaTotal, "Label4" }, { m_readNotice, "lblLeitura" }, { m_progress, "Gauge1" },
        { m_chartAction, "actGrafico" }, { m_historyAction, "actHistorico" },
        { m_summaryAction, "actResumo" } };
    for (const auto &[part, name] : parts)
        part->setObjectName(QLatin1String(name));
}

void MainWindow::wireEvents()
{
    auto guarded = [this](void (MainWindow::*handler)()) {
        return [this, handler] { ErrorBox::guard(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_searchButton, &QPushButton::clicked, this, guarded(&MainWindow::search));
    connect(m_session, &SalesSession::readNotice, this, &MainWindow::showReadNotice);
    connect(
        m_salespersonSelector, &LookupComboBox::closeUp, this, guarded(&MainWindow::searchAgain));
    // The salesperson shown is the session's current one, for a search without one.
    connect(m_salespersonSelector, &QComboBox::currentIndexChanged, this, [this] {
        if (const std::optional<qint32> code = chosenSalesperson())
            m_session->setCurrentSalesperson(*code);
    });
    connect(
        m_invoicingFilter, &QComboBox::currentTextChanged, this, guarded(&MainWindow::searchAgain));
    connect(m_correctButton, &QPushButton::clicked, this, guarded(&MainWindow::correctPrices));
    connect(m_zeroButton, &QPushButton::clicked, this, guarded(&MainWindow::zeroPrices));
    connect(m_printButton, &QPushButton::clicked, this, guarded(&MainWindow::printReport));
    connect(m_itemView, &GridTableView::gridDoubleClicked, this, guarded(&MainWindow::editPrice));
    connect(m_chartAction, &QAction::triggered, this, guarded(&MainWindow::showChart));
    connect(m_historyAction, &QAction::triggered, this, guarded(&MainWindow::showHistory));
    connect(m_summaryAction, &QAction::triggered, this, guarded(&MainWindow::showSummary));

    // The window watches every event of the application: Esc reaches
    // "Corrigir" (the window's cancel button) before any control sees the
    // key, and the panels' resizes and the calendars' closing come here too.
    // A filter rather than a shortcut: Esc is refused while a drop-down list
    // is open and taken with Meta held, and a calendar's closing is seen only
    // as its popup hides.
    qApp->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // An open drop-down list is a window of its own: a key aimed at it
        // is not this window's, even when the list already closed on the
        // shortcut check that comes before the key press.
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *target = qobject_cast<QWidget *>(watched);
        if (key->key() == Qt::Key_Escape
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            && target && target->window() == this && !QApplication::activePopupWidget()) {
            m_correctButton->click();
            return true;
        }
        // Tab leaves a date picker for the next control rather than walking
        // the picker's day, month and year.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && (watched == m_firstDay || watched == m_lastDay)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            focusNextPrevChild(key->key() == Qt::Key_Tab);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Resize
        && (watched == m_selectionPanel || watched == m_totalsPanel))
        placeRightAnchored();
    // A calendar closes once per opening, however many times it is hidden.
    if (watched == m_firstDayCalendar || watched == m_lastDayCalendar) {
        bool &open = watched == m_firstDayCalendar ? m_firstDayCalendarOpen : m_lastDayCalendarOpen;
        if (event->type() == QEvent::Show) {
            open = true;
        } else if (event->type() == QEvent::Hide && open) {
            open = false;
            ErrorBox::guard(this, [this] { searchAgain(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::placeRightAnchored()
{
    // Right-anchored controls keep their distance from the panel's right edge.
    // In a window too narrow for both groups side by side (a 1366-pixel screen
    // at 125 % is 1093 pixels wide) they move down to a row of their own and the
    // panel grows to hold it: nothing is covered and nothing runs off the edge.
    const int width1 = m_selectionPanel->width();
    const int leftGroupEnd
        = std::max(m_zeroButton->geometry().right(), m_onlyZeroCheck->geometry().right()) + 1;
    const int filterLeft = width1 - px(88) - m_invoicingFilter->width();
    const bool ownRow = filterLeft < leftGroupEnd + px(6);
    const int rowShift = ownRow ? m_onlyZeroCheck->geometry().bottom() + 1 : 0;
    m_invoicingFilter->move(std::max(filterLeft, px(3)), px(5) + rowShift);
    m_printButton->move(std::max(width1 - px(7) - m_printButton->width(),
                            m_invoicingFilter->geometry().right() + 1 + px(6)),
        px(3) + rowShift);
    const int panelHeight = ownRow ? m_printButton->geometry().bottom() + 1 + px(5) : px(46);
    if (m_selectionPanel->height() != panelHeight)
        m_selectionPanel->setFixedHeight(panelHeight);

    // Captions end at 72 and totals at 175, both growing to the left.
    auto alignRight = [this](QLabel *label, int right, int top) {
        label->adjustSize();
        label->move(px(right) - label->width(), px(top));
    };
    alignRight(m_salesCaption, 72, 6);
    alignRight(m_sobrelaCaption, 72, 21);
    alignRight(m_salesTotal, 175, 6);
    alignRight(m_sobrelaTotal, 175, 21);
    const int border = m_totalsPanel->frameWidth();
    m_progress->setGeometry(m_totalsPanel->width() - border - px(806), border, px(806),
        m_totalsPanel->height() - 2 * border);
    m_readNotice->setGeometry(px(190), border,
        std::max(m_totalsPanel->width() - border - px(198), 0),
        m_totalsPanel->height() - 2 * border);
}

void MainWindow::showReadNotice(const QString &message)
{
    m_readNotice->setText(message);
    m_readNotice->setToolTip(message);
}

void MainWindow::start()
{
    const QDate today = QDate::currentDate();
    m_firstDay->setDate(today.addDays(-30));
    m_lastDay->setDate(today);
    m_session->listSalespeople();
    if (const std::optional<qint32> first = m_session->firstSalesperson())
        m_salespersonSelector->setKeyValue(QString::number(*first));
    m_searchButton->click();
}

std::optional<qint32> MainWindow::chosenSalesperson() const
{
    const QString key = m_salespersonSelector->keyValue();
    if (key.isEmpty())
        return std::nullopt;
    return key.toInt();
}

int MainWindow::invoicingFilter() const
{
    return m_invoicingFilter->findText(
        m_invoicingFilter->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void MainWindow::search()
{
    // A correction under way walks the item result; its own final search stands for this one.
    if (m_correcting)
        return;
    ItemSearch::Totals totals;
    try {
        // A search of a long period, or a replica waited for, takes a while.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        totals = m_session->search(
            chosenSalesperson(), m_firstDay->date(), m_lastDay->date(), invoicingFilter());
    } catch (...) {
        // The search closed the previous rows: their totals belong to nothing listed.
        m_salesTotal->clear();
        m_sobrelaTotal->clear();
        throw;
    }
    showTotals(totals);
}

void MainWindow::showTotals(const ItemSearch::Totals &totals)
{
    m_salesTotal->setText(DisplayFormat::amount(totals.sales));
    m_sobrelaTotal->setText(DisplayFormat::amount(totals.sobrela));
    placeRightAnchored();
}

void MainWindow::searchAgain()
{
    m_searchButton->click();
}

bool MainWindow::refuseWhileRunning()
{
    if (!m_correcting)
        return false;
    QApplication::beep();
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_correcting) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::correctPrices()
{
    if (refuseWhileRunning())
        return;
    m_progress->setMaxValue(m_session->itemCount());
    m_progress->setProgress(0);
    m_progress->setVisible(true);
    m_correcting = true;
    m_closeRequested = false;
    std::exception_ptr failure;
    PriceCorrection::Outcome outcome;
    // Events (the gauge and the grid drawn, Esc, a click, closing) are let
    // through after the first item, after the last, and in between a few
    // times a second: a grid scrolled by many rows costs milliseconds to draw,
    // which after every item would cost more than the item's own statements.
    // The pause grows with what the events took (drawing on a slow machine),
    // so that they take about a twentieth of the run, up to a second.
    constexpr qint64 LeastPauseNs = 100'000'000;
    constexpr qint64 LongestPauseNs = 1'000'000'000;
    QElapsedTimer sinceEvents;
    qint64 pauseNs = 0;
    int rows = m_session->itemCount();
    try {
        // Items the replica listed are listed again from the order server,
        // which the correction stores on; the grid and the gauge show those.
        if (m_session->relistFromPrimary()) {
            rows = m_session->itemCount();
            m_progress->setMaxValue(rows);
            showTotals(*m_session->totals());
        }
        outcome = m_session->correctPrices([this] { return m_onlyZeroCheck->isChecked(); },
            [&](int row) {
                m_progress->setProgress(row);
                if (sinceEvents.isValid() && sinceEvents.nsecsElapsed() < pauseNs && row < rows)
                    return;
                QElapsedTimer took;
                took.start();
                QCoreApplication::processEvents();
                pauseNs = std::clamp(20 * took.nsecsElapsed(), LeastPauseNs, LongestPauseNs);
                sinceEvents.start();
            },
            [this] { return !m_closeRequested; });
    } catch (const PriceJournal::Declined &) {
        // The user chose not to store without the journal: nothing was stored.
        m_correcting = false;
        m_progress->setVisible(false);
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The statements are released; from here on commands run as usual.
    m_correcting = false;
    if (m_closeRequested) {
        m_progress->setVisible(false);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Called directly rather than clicked, so that its failure is the one
    // shown and the gauge stays up.
    search();
    m_progress->setVisible(false);
    showJournalWarning();
    if (failure)
        std::rethrow_exception(failure);
    const QString kept = PriceCorrection::keptMessage(outcome.keptChanged);
    if (!kept.isEmpty()) {
        QMessageBox box(QMessageBox::Information, tr("Atenção"), kept + QLatin1Char('.'),
            QMessageBox::Ok, this);
        box.exec();
    }
}

void MainWindow::showChart()
{
    const std::optional<SalesSession::Selection> &searched = m_session->searched();
    if (!searched || !m_session->hasSearchResult()) {
        QMessageBox::information(
            this, tr("Gráfico"), tr("Faça uma pesquisa antes de abrir o gráfico."));
        return;
    }
    if (m_session->itemCount() == 0) {
        QMessageBox::information(this, tr("Gráfico"),
            tr("A pesquisa não trouxe nenhum item: não há o que mostrar no gráfico."));
        return;
    }
    SalesChartData chartData = m_session->chartOfItems();
    const QString period = tr("%1 a %2").arg(
        DisplayFormat::shortDate(searched->firstDay), DisplayFormat::shortDate(searched->lastDay));
    const QString name = m_session->salespersonName(searched->salesperson);
    const QString subtitle = name.isEmpty() ? period : tr("%1 — %2").arg(name, period);
    if (m_chartWindow)
        m_chartWindow->close();
    m_chartWindow = new ChartWindow(std::move(chartData), subtitle, this);
    m_chartWindow->show();
}

void MainWindow::showSummary()
{
    if (refuseWhileRunning())
        return;
    const QDate firstDay = m_firstDay->date();
    const QDate lastDay = m_lastDay->date();
    const int filter = invoicingFilter();
    QWidget *summary = new SummaryWindow(
        *m_session, firstDay, lastDay, filter, m_invoicingFilter->currentText(),
        [this, firstDay, lastDay, filter](
            qint32 code) { searchSalesperson(code, firstDay, lastDay, filter); },
        this);
    if (m_summaryWindow)
        m_summaryWindow->close();
    m_summaryWindow = summary;
    m_summaryWindow->show();
}

void MainWindow::searchSalesperson(qint32 code, QDate firstDay, QDate lastDay, int filterPosition)
{
    if (refuseWhileRunning())
        return;
    m_firstDay->setDate(firstDay);
    m_lastDay->setDate(lastDay);
    if (filterPosition >= 0 && filterPosition != invoicingFilter()) {
        // One search for the whole change, not one for the filter as well.
        const QSignalBlocker quiet(m_invoicingFilter);
        m_invoicingFilter->setCurrentIndex(filterPosition);
    }
    m_salespersonSelector->setKeyValue(QString::number(code));
    m_searchButton->click();
    raise();
    activateWindow();
}

void MainWindow::showJournalWarning()
{
    const QString warning = m_session->takeJournalWarning();
    if (warning.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, tr("Atenção"), warning, QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::showHistory()
{
    if (refuseWhileRunning())
        return;
    HistoryWindow history(this, m_session->journal(), [this] { m_searchButton->click(); });
    showJournalWarning();
    history.exec();
}

void MainWindow::zeroPrices()
{
    if (refuseWhileRunning())
        return;
    if (m_session->isSalespersonListEmpty()) {
        QMessageBox none(QMessageBox::Warning, tr("Atenção"),
            tr("Nenhum vendedor na lista: nenhum preço foi zerado."), QMessageBox::Ok, this);
        none.exec();
        return;
    }
    QMessageBox confirm(QMessageBox::Question, tr("Atenção"), tr("Zerar os preços?"),
        QMessageBox::Yes | QMessageBox::No, this);
    confirm.setDefaultButton(QMessageBox::Yes);
    if (confirm.exec() != QMessageBox::Yes)
        return;
    try {
        m_session->zeroPrices(chosenSalesperson(), m_firstDay->date(), m_lastDay->date());
    } catch (const PriceJournal::Declined &) {
        return; // the user chose not to store without the journal
    }
    showJournalWarning();
    m_searchButton->click();
}

void MainWindow::editPrice()
{
    if (refuseWhileRunning())
        return;
    const auto dialog = std::make_unique<ItemPriceDialog>(this, *m_session, [this] { search(); });
    dialog->exec();
    showJournalWarning();
}

void MainWindow::printReport()
{
    if (refuseWhileRunning())
        return;
    // The search's own handler, not a click through the error box: a failed
    // search must end the print operation before any report is opened.
    search();
    m_session->printReport(*m_report, m_session->reportTotals());
}

void MainWindow::placePageHeader(int page)
{
    SalesSession::placeReportHeader(*m_report, page, m_firstDay->date(), m_lastDay->date());
}

} // namespace Sobrela
