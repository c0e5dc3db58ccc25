#include "uPrinc.h"

#include "core/chart/SalesChartData.h"
#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/report/ReportOwner.h"
#include "core/report/TRDprint.h"
#include "core/search/GridCursorLink.h"
#include "core/search/ItemListModel.h"
#include "core/search/ItemSearch.h"
#include "core/search/LookupListModel.h"
#include "core/session/SalesSession.h"
#include "grid/widgets/DataGrid.h"
#include "grid/widgets/GridLayoutStore.h"
#include "grid/widgets/GridTableView.h"
#include "GridExportCommand.h"
#include "gui/chart/ChartWindow.h"
#include "gui/common/ErrorBox.h"
#include "gui/common/FormFont.h"
#include "gui/common/FormMetrics.h"
#include "gui/history/HistoryWindow.h"
#include "gui/prices/uEdicao.h"
#include "gui/report/ReportDialogs.h"
#include "LookupComboBox.h"
#include "ProgressGauge.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace Sobrela {

TfrmSobrela::TfrmSobrela(const ConnectionSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_session(new SalesSession(settings, this))
{
    qryLista = &m_session->items();
    qryVendedor = &m_session->salespeople();
    DataSource1 = new ItemListModel(qryLista, this);
    RDprint1 = new TRDprint(std::make_shared<ReportOwner>(), this);
    RDprint1->setPresenter(std::make_unique<ReportDialogs>(this));
    RDprint1->OnNewPage = [this](TRDprint &, int Pagina) { RDprint1NewPage(Pagina); };
    dscVendedor
        = new LookupListModel(qryVendedor, QStringLiteral("codfunc"), QStringLiteral("nome"), this);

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
    ErrorBox::guard(this, [this] { FormCreate(); });
    traco = SalesSession::ruleLine();
}

TfrmSobrela::~TfrmSobrela() = default;

const DbConnection &TfrmSobrela::connection() const
{
    return m_session->connection();
}

int TfrmSobrela::px(int pixelsAt96Dpi) const
{
    return FormMetrics::px(this, pixelsAt96Dpi);
}

void TfrmSobrela::buildControls()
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

    Panel1 = panel(46);
    layout->addWidget(Panel1);
    Label5 = caption(tr("VENDA"), Panel1);
    Label5->move(px(99), px(3));
    Label5->adjustSize();
    Label5->setFixedHeight(px(13));
    Label6 = caption(tr("VENDEDOR"), Panel1);
    Label6->move(px(323), px(3));
    Label6->adjustSize();
    Label6->setFixedHeight(px(13));

    btnPesquisa = button(tr("Pesquisar"), Panel1);
    place(btnPesquisa, 16, 8, 75, 25);
    const QString shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    for (QDateEdit **picker : { &dt1, &dt2 }) {
        *picker = new QDateEdit(Panel1);
        (*picker)->setCalendarPopup(true);
        (*picker)->setDisplayFormat(shortDate);
    }
    place(dt1, 99, 16, 102, 21);
    place(dt2, 207, 16, 102, 21);
    m_dt1Calendar = dt1->calendarWidget()->window();
    m_dt2Calendar = dt2->calendarWidget()->window();
    DBLookupComboBox1 = new LookupComboBox(Panel1);
    DBLookupComboBox1->setMaxVisibleItems(7);
    DBLookupComboBox1->setListSource(dscVendedor);
    place(DBLookupComboBox1, 323, 16, 289, 21);
    btnCorrigir = button(tr("Corrigir"), Panel1);
    place(btnCorrigir, 640, 3, 75, 25);
    btnImprimir = button(tr("Imprimir"), Panel1);
    place(btnImprimir, 1184, 3, 75, 25);
    CheckBox1 = new QCheckBox(tr("SOMENTE P.TABELA ZERADA"), Panel1);
    CheckBox1->setChecked(true);
    place(CheckBox1, 640, 27, 173, 17);
    btnZeraTabela = button(tr("Zerar P. Tabela"), Panel1);
    place(btnZeraTabela, 824, 3, 89, 25);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Typed text stays as typed: one change, one search.
    ComboBox1->setCompleter(nullptr);
    ComboBox1->addItems({ tr("<< TODOS >>"), tr("FATURADOS"), tr("NÃO FATURADOS") });
    ComboBox1->setCurrentIndex(0);
    // The open list's rows would be as high as the font's line, which cuts
    // the tilde of "NÃO": each entry asks for a row its accents fit in.
    for (int i = 0; i < ComboBox1->count(); ++i) {
        const QString text = ComboBox1->itemText(i);
        ComboBox1->setItemData(i,
            QSize(ComboBox1->fontMetrics().horizontalAdvance(text) + px(8),
                FormFont::wholeTextHeight(ComboBox1->font(), text)),
            Qt::SizeHintRole);
    }
    place(ComboBox1, 1033, 5, 145, 21);

    cxGrid1 = new DataGrid(DataSource1, DataSource1, this);
    // The grid's current row follows the result set's cursor and leads it.
    new GridCursorLink(qryLista, cxGrid1->rows(), cxGrid1->view()->selectionModel(), cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->view();
    cxGrid1DBTableView1->setIndicatorWidth(px(12));
    // A default width is ten digits of the grid's font and 4 pixels.
    const int defaultWidth
        = cxGrid1DBTableView1->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 10 + px(4);
    const auto &columns = ItemListModel::gridColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        cxGrid1DBTableView1->setColumnWidth(
            static_cast<int>(i), columns[i].width ? px(columns[i].width) : defaultWidth);
    // That is the reference layout ("Restaurar padrão"); the user's own comes back over it.
    cxGrid1->markDefaultLayout();
    new GridExportCommand(cxGrid1, DataSource1);
    new GridLayoutStore(cxGrid1, QStringLiteral("grade"));
    layout->addWidget(cxGrid1, 1);

    Panel2 = panel(41);
    layout->addWidget(Panel2);
    Label1 = caption(tr("VENDA"), Panel2);
    Label2 = caption(tr("SOBRELA"), Panel2);
    Label3 = new QLabel(Panel2);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4 = new QLabel(Panel2);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Gauge1 = new ProgressGauge(Panel2);
    Gauge1->setVisible(false);

    for (QLabel *label : { Label1, Label2, Label3, Label4, Label5, Label6 })
        label->setFocusPolicy(Qt::NoFocus);
    QWidget *order[] = { btnPesquisa, dt1, dt2, DBLookupComboBox1, btnCorrigir, btnImprimir,
        CheckBox1, btnZeraTabela, ComboBox1, cxGrid1DBTableView1 };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    btnPesquisa->setFocus();
}

void TfrmSobrela::nameControls()
{
    // Each part is named as its member: tests and tools find it by that name.
    const std::pair<QObject *, const char *> parts[] = { { DataSource1, "DataSource1" },
        { RDprint1, "RDprint1" }, { dscVendedor, "dscVendedor" }, { Panel1, "Panel1" },
        { Label5, "Label5" }, { Label6, "Label6" }, { btnPesquisa, "btnPesquisa" }, { dt1, "dt1" },
        { dt2, "dt2" }, { DBLookupComboBox1, "DBLookupComboBox1" }, { btnCorrigir, "btnCorrigir" },
        { btnImprimir, "btnImprimir" }, { CheckBox1, "CheckBox1" },
        { btnZeraTabela, "btnZeraTabela" }, { ComboBox1, "ComboBox1" }, { cxGrid1, "cxGrid1" },
        { cxGrid1DBTableView1, "cxGrid1DBTableView1" }, { Panel2, "Panel2" }, { Label1, "Label1" },
        { Label2, "Label2" }, { Label3, "Label3" }, { Label4, "Label4" }, { Gauge1, "Gauge1" } };
    for (const auto &[part, name] : parts)
        part->setObjectName(QLatin1String(name));
}

void TfrmSobrela::wireEvents()
{
    auto guarded = [this](void (TfrmSobrela::*handler)()) {
        return [this, handler] { ErrorBox::guard(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(btnPesquisa, &QPushButton::clicked, this, guarded(&TfrmSobrela::btnPesquisaClick));
    connect(DBLookupComboBox1, &LookupComboBox::closeUp, this,
        guarded(&TfrmSobrela::DBLookupComboBox1CloseUp));
    connect(
        ComboBox1, &QComboBox::currentTextChanged, this, guarded(&TfrmSobrela::ComboBox1Change));
    connect(btnCorrigir, &QPushButton::clicked, this, guarded(&TfrmSobrela::btnCorrigirClick));
    connect(btnZeraTabela, &QPushButton::clicked, this, guarded(&TfrmSobrela::btnZeraTabelaClick));
    connect(btnImprimir, &QPushButton::clicked, this, guarded(&TfrmSobrela::btnImprimirClick));
    connect(cxGrid1DBTableView1, &GridTableView::gridDoubleClicked, this,
        guarded(&TfrmSobrela::cxGrid1DBTableView1DblClick));
    // An action rather than a button, so that no control of the layout moves.
    actGrafico = new QAction(tr("Gráfico"), this);
    actGrafico->setObjectName(QStringLiteral("actGrafico"));
    actGrafico->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addAction(actGrafico);
    cxGrid1->addContextAction(actGrafico);
    connect(actGrafico, &QAction::triggered, this, guarded(&TfrmSobrela::actGraficoExecute));

    // The history has no button of its own, so that every control keeps its
    // place: a shortcut, and the window's context menu.
    actHistorico = new QAction(tr("Histórico"), this);
    actHistorico->setObjectName(QStringLiteral("actHistorico"));
    actHistorico->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    actHistorico->setShortcutContext(Qt::WindowShortcut);
    addAction(actHistorico);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actHistorico, &QAction::triggered, this, guarded(&TfrmSobrela::HistoricoClick));

    // The window watches every event of the application: Esc reaches
    // "Corrigir" (the window's cancel button) before any control sees the
    // key, and the panels' resizes and the calendars' closing come here too.
    // A filter rather than a shortcut: Esc is refused while a drop-down list
    // is open and taken with Meta held, and a calendar's closing is seen only
    // as its popup hides.
    qApp->installEventFilter(this);
}

bool TfrmSobrela::eventFilter(QObject *watched, QEvent *event)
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
            btnCorrigir->click();
            return true;
        }
        // Tab leaves a date picker for the next control rather than walking
        // the picker's day, month and year.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && (watched == dt1 || watched == dt2)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            focusNextPrevChild(key->key() == Qt::Key_Tab);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Resize && (watched == Panel1 || watched == Panel2))
        placeRightAnchored();
    // A calendar closes once per opening, however many times it is hidden.
    if (watched == m_dt1Calendar || watched == m_dt2Calendar) {
        bool &open = watched == m_dt1Calendar ? m_dt1CalendarOpen : m_dt2CalendarOpen;
        if (event->type() == QEvent::Show) {
            open = true;
        } else if (event->type() == QEvent::Hide && open) {
            open = false;
            if (watched == m_dt1Calendar)
                ErrorBox::guard(this, [this] { dt1CloseUp(); });
            else
                ErrorBox::guard(this, [this] { dt2CloseUp(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSobrela::placeRightAnchored()
{
    // Right-anchored controls keep their distance from the panel's right edge.
    // In a window too narrow for both groups side by side (a 1366-pixel screen
    // at 125 % is 1093 pixels wide) they move down to a row of their own and the
    // panel grows to hold it: nothing is covered and nothing runs off the edge.
    const int width1 = Panel1->width();
    const int leftGroupEnd
        = std::max(btnZeraTabela->geometry().right(), CheckBox1->geometry().right()) + 1;
    const int filterLeft = width1 - px(88) - ComboBox1->width();
    const bool ownRow = filterLeft < leftGroupEnd + px(6);
    const int rowShift = ownRow ? CheckBox1->geometry().bottom() + 1 : 0;
    ComboBox1->move(std::max(filterLeft, px(3)), px(5) + rowShift);
    btnImprimir->move(
        std::max(width1 - px(7) - btnImprimir->width(), ComboBox1->geometry().right() + 1 + px(6)),
        px(3) + rowShift);
    const int panelHeight = ownRow ? btnImprimir->geometry().bottom() + 1 + px(5) : px(46);
    if (Panel1->height() != panelHeight)
        Panel1->setFixedHeight(panelHeight);

    // Captions end at 72 and totals at 175, both growing to the left.
    auto alignRight = [this](QLabel *label, int right, int top) {
        label->adjustSize();
        label->move(px(right) - label->width(), px(top));
    };
    alignRight(Label1, 72, 6);
    alignRight(Label2, 72, 21);
    alignRight(Label3, 175, 6);
    alignRight(Label4, 175, 21);
    const int border = Panel2->frameWidth();
    Gauge1->setGeometry(
        Panel2->width() - border - px(806), border, px(806), Panel2->height() - 2 * border);
}

void TfrmSobrela::FormCreate()
{
    const QDate today = QDate::currentDate();
    dt1->setDate(today.addDays(-30));
    dt2->setDate(today);
    m_session->listSalespeople();
    if (!qryVendedor->isEmpty())
        DBLookupComboBox1->setKeyValue(
            QString::number(qryVendedor->fieldByName(QStringLiteral("codfunc")).largeIntAt(0)));
    btnPesquisa->click();
}

std::optional<qint32> TfrmSobrela::chosenSalesperson() const
{
    const QString key = DBLookupComboBox1->keyValue();
    if (key.isEmpty())
        return std::nullopt;
    return key.toInt();
}

int TfrmSobrela::invoicingFilter() const
{
    return ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void TfrmSobrela::btnPesquisaClick()
{
    // A correction under way walks the item result; its own final search stands for this one.
    if (m_correcting)
        return;
    ItemSearch::Totals totals;
    try {
        totals
            = m_session->search(chosenSalesperson(), dt1->date(), dt2->date(), invoicingFilter());
    } catch (...) {
        // The search closed the previous rows: their totals belong to nothing listed.
        Label3->clear();
        Label4->clear();
        throw;
    }
    Label3->setText(DisplayFormat::amount(totals.sales));
    Label4->setText(DisplayFormat::amount(totals.sobrela));
    placeRightAnchored();
}

void TfrmSobrela::dt1CloseUp()
{
    btnPesquisa->click();
}

void TfrmSobrela::dt2CloseUp()
{
    btnPesquisa->click();
}

void TfrmSobrela::DBLookupComboBox1CloseUp()
{
    btnPesquisa->click();
}

void TfrmSobrela::ComboBox1Change()
{
    btnPesquisa->click();
}

bool TfrmSobrela::refuseWhileRunning()
{
    if (!m_correcting)
        return false;
    QApplication::beep();
    return true;
}

void TfrmSobrela::closeEvent(QCloseEvent *event)
{
    if (m_correcting) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmSobrela::btnCorrigirClick()
{
    ConsertaPreco();
}

void TfrmSobrela::ConsertaPreco()
{
    if (refuseWhileRunning())
        return;
    Gauge1->setMaxValue(qryLista->recordCount());
    Gauge1->setProgress(0);
    Gauge1->setVisible(true);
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
    const int rows = qryLista->recordCount();
    try {
        outcome = m_session->correctPrices([this] { return CheckBox1->isChecked(); },
            [&](int row) {
                Gauge1->setProgress(row);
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
        Gauge1->setVisible(false);
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The statements are released; from here on commands run as usual.
    m_correcting = false;
    if (m_closeRequested) {
        Gauge1->setVisible(false);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Called directly rather than clicked, so that its failure is the one
    // shown and the gauge stays up.
    btnPesquisaClick();
    Gauge1->setVisible(false);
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

void TfrmSobrela::actGraficoExecute()
{
    const std::optional<SalesSession::Selection> &searched = m_session->searched();
    if (!searched || !qryLista->isActive()) {
        QMessageBox::information(
            this, tr("Gráfico"), tr("Faça uma pesquisa antes de abrir o gráfico."));
        return;
    }
    if (qryLista->isEmpty()) {
        QMessageBox::information(this, tr("Gráfico"),
            tr("A pesquisa não trouxe nenhum item: não há o que mostrar no gráfico."));
        return;
    }
    SalesChartData chartData
        = SalesChartData::fromItems(*qryLista, searched->firstDay, searched->lastDay);
    const QString period = tr("%1 a %2").arg(
        DisplayFormat::shortDate(searched->firstDay), DisplayFormat::shortDate(searched->lastDay));
    const QString name = m_session->salespersonName(searched->salesperson);
    const QString subtitle = name.isEmpty() ? period : tr("%1 — %2").arg(name, period);
    if (m_chartWindow)
        m_chartWindow->close();
    m_chartWindow = new ChartWindow(std::move(chartData), subtitle, this);
    m_chartWindow->show();
}

void TfrmSobrela::showJournalWarning()
{
    const QString warning = m_session->takeJournalWarning();
    if (warning.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, tr("Atenção"), warning, QMessageBox::Ok, this);
    box.exec();
}

void TfrmSobrela::HistoricoClick()
{
    if (refuseWhileRunning())
        return;
    HistoryWindow history(this, m_session->journal(), [this] { btnPesquisa->click(); });
    showJournalWarning();
    history.exec();
}

void TfrmSobrela::btnZeraTabelaClick()
{
    if (refuseWhileRunning())
        return;
    if (qryVendedor->isActive() && qryVendedor->isEmpty()) {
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
        m_session->zeroPrices(chosenSalesperson(), dt1->date(), dt2->date());
    } catch (const PriceJournal::Declined &) {
        return; // the user chose not to store without the journal
    }
    showJournalWarning();
    btnPesquisa->click();
}

void TfrmSobrela::cxGrid1DBTableView1DblClick()
{
    if (refuseWhileRunning())
        return;
    const std::unique_ptr<TfrmEdicao> dialog = std::make_unique<TfrmEdicao>(
        this, &m_session->connection(), qryLista, [this] { btnPesquisaClick(); },
        &m_session->journal());
    dialog->exec();
    showJournalWarning();
}

void TfrmSobrela::btnImprimirClick()
{
    if (refuseWhileRunning())
        return;
    // The search's own handler, not a click through the error box: a failed
    // search must end the print operation before any report is opened.
    btnPesquisaClick();
    m_session->printReport(
        *RDprint1, { Label1->text(), Label3->text(), Label2->text(), Label4->text() });
}

void TfrmSobrela::RDprint1NewPage(int Pagina)
{
    SalesSession::placeReportHeader(*RDprint1, Pagina, dt1->date(), dt2->date());
}

} // namespace Sobrela
