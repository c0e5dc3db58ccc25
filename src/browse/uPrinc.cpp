/*
 * Runs the main window: builds the queries and controls on one connection and turns clicks into
 * searches, price corrections, zeroing and edits. The constructor goes from connection hook to
 * queries, model, controls and events, then runs FormCreate(), which fills the salesperson list
 * and makes the first search. The search reads its selection from the controls and from the
 * current row of qryVendedor, which the selector moves. A correction handles window events while
 * it walks qryLista, so m_correcting tells the other handlers to keep away from that result until
 * it ends.
 */
#include "uPrinc.h"

#include "ItemListModel.h"
#include "ItemRow.h"
#include "ItemSearch.h"
#include "ProgressGauge.h"
#include "app/ErrorBox.h"
#include "data/SqlQuery.h"
#include "money/DisplayFormat.h"
#include "prices/PriceCorrection.h"
#include "prices/TableZeroing.h"
#include "prices/uEdicao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

TfrmSobrela::TfrmSobrela(const ConnectionSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    // Set before a query is opened, because the settings reach the connection only through this
    // hook.
    UniConnection1.setBeforeConnect([this](DbConnection &) { UniConnection1BeforeConnect(); });

    qryLista = new SqlQuery(&UniConnection1, QStringLiteral("qryLista"), this);
    // The fields must be declared first: the lookups below and the model's constructor both find
    // them by name.
    ItemRow::declareFields(*qryLista);
    qryListapreco = qryLista->fieldByName(QStringLiteral("preco"));
    qryListadtpedido = qryLista->fieldByName(QStringLiteral("dtpedido"));
    qryListaCodForma = qryLista->fieldByName(QStringLiteral("CodForma"));
    qryListanumped = qryLista->fieldByName(QStringLiteral("numped"));
    qryListacodcli = qryLista->fieldByName(QStringLiteral("codcli"));
    qryListacliente = qryLista->fieldByName(QStringLiteral("cliente"));
    qryListacoditem = qryLista->fieldByName(QStringLiteral("coditem"));
    qryListacodtab = qryLista->fieldByName(QStringLiteral("codtab"));
    qryListacodprod = qryLista->fieldByName(QStringLiteral("codprod"));
    qryListadescricao = qryLista->fieldByName(QStringLiteral("descricao"));
    qryListaqt = qryLista->fieldByName(QStringLiteral("qt"));
    qryListaptabela = qryLista->fieldByName(QStringLiteral("ptabela"));
    qryListapunit = qryLista->fieldByName(QStringLiteral("punit"));
    qryListaSOBRELA = qryLista->fieldByName(QStringLiteral("SOBRELA"));
    qryListatabela = qryLista->fieldByName(QStringLiteral("tabela"));
    qryListaprazo = qryLista->fieldByName(QStringLiteral("prazo"));
    qryListaacrescimo = qryLista->fieldByName(QStringLiteral("acrescimo"));

    qryVendedor = new SqlQuery(&UniConnection1, QStringLiteral("qryVendedor"), this);
    qryVendedor->setSql({ QStringLiteral(
        "select codfunc, nome from cadfunc where recebecomissao='S' order by nome") });
    qryR = new SqlQuery(&UniConnection1, QStringLiteral("qryR"), this);
    DataSource1 = new ItemListModel(qryLista, this);

    // Wiring comes after building. Filling ComboBox1 changes its text, and with the events already
    // connected that would start a search before the dates and the salesperson are set.
    buildControls();
    wireEvents();

    // The creation step runs before the window is shown; its boxes come first.
    ErrorBox::guard(this, [this] { FormCreate(); });
    traco = QString(96, QLatin1Char('-'));
}

TfrmSobrela::~TfrmSobrela() = default;

// Scales a design size to the screen's logical density. At 120 dpi, 46 gives 46 * 120 / 96 = 57.5,
// rounded to 58; without a screen the factor is 1.
int TfrmSobrela::px(int pixelsAt96Dpi) const
{
    const QScreen *s = screen();
    const qreal dpi = s ? s->logicalDotsPerInch() : 96.0;
    return qRound(pixelsAt96Dpi * dpi / 96.0);
}

void TfrmSobrela::buildControls()
{
    setWindowTitle(QStringLiteral("Sobrela"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(px(46));
    Panel1->installEventFilter(this);
    layout->addWidget(Panel1);

    auto place = [this](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(px(left), px(top), px(width), px(height));
    };
    QFont bold = font();
    bold.setBold(true);

    Label5 = new QLabel(QStringLiteral("VENDA"), Panel1);
    Label5->setFont(bold);
    Label5->move(px(99), px(3));
    Label6 = new QLabel(QStringLiteral("VENDEDOR"), Panel1);
    Label6->setFont(bold);
    Label6->move(px(323), px(3));

    btnPesquisa = new QPushButton(QStringLiteral("Pesquisar"), Panel1);
    place(btnPesquisa, 16, 8, 75, 25);
    dt1 = new QDateEdit(Panel1);
    dt1->setCalendarPopup(true);
    place(dt1, 99, 16, 102, 21);
    dt2 = new QDateEdit(Panel1);
    dt2->setCalendarPopup(true);
    place(dt2, 207, 16, 102, 21);
    DBLookupComboBox1 = new QComboBox(Panel1);
    DBLookupComboBox1->setMaxVisibleItems(7);
    place(DBLookupComboBox1, 323, 16, 289, 21);
    btnCorrigir = new QPushButton(QStringLiteral("Corrigir"), Panel1);
    place(btnCorrigir, 640, 3, 75, 25);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), Panel1);
    place(btnImprimir, 1184, 3, 75, 25);
    CheckBox1 = new QCheckBox(QStringLiteral("SOMENTE P.TABELA ZERADA"), Panel1);
    CheckBox1->setChecked(true);
    place(CheckBox1, 640, 27, 173, 17);
    btnZeraTabela = new QPushButton(QStringLiteral("Zerar P. Tabela"), Panel1);
    place(btnZeraTabela, 824, 3, 89, 25);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(true);
    ComboBox1->addItems({ QStringLiteral("<< TODOS >>"), QStringLiteral("FATURADOS"),
                          QStringLiteral("NÃO FATURADOS") });
    ComboBox1->setCurrentIndex(0);
    place(ComboBox1, 1033, 5, 145, 21);

    cxGrid1 = new QTableView(this);
    // The model is set before the widths below, since setColumnWidth() acts on columns the view
    // already has.
    cxGrid1->setModel(DataSource1);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->setDefaultSectionSize(px(18));
    // Columns listed with width 0 get room for ten digits plus 4 pixels: with digits 7 pixels
    // wide, 74.
    const int defaultWidth = cxGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 10 + 4;
    const auto &columns = ItemListModel::gridColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        cxGrid1->setColumnWidth(static_cast<int>(i),
                                columns[i].width ? px(columns[i].width) : defaultWidth);
    layout->addWidget(cxGrid1, 1);

    Panel2 = new QFrame(this);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setFixedHeight(px(41));
    Panel2->installEventFilter(this);
    layout->addWidget(Panel2);

    Label1 = new QLabel(QStringLiteral("VENDA"), Panel2);
    Label1->setFont(bold);
    Label2 = new QLabel(QStringLiteral("SOBRELA"), Panel2);
    Label2->setFont(bold);
    // The totals start without text; btnPesquisaClick() fills them and has them aligned again.
    Label3 = new QLabel(Panel2);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4 = new QLabel(Panel2);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Gauge1 = new ProgressGauge(Panel2);
    Gauge1->setVisible(false);

    // Each call puts the second widget right after the first, so the calls have to follow the
    // chain from its start to its end.
    setTabOrder(btnPesquisa, dt1);
    setTabOrder(dt1, dt2);
    setTabOrder(dt2, DBLookupComboBox1);
    setTabOrder(DBLookupComboBox1, btnCorrigir);
    setTabOrder(btnCorrigir, btnImprimir);
    setTabOrder(btnImprimir, CheckBox1);
    setTabOrder(CheckBox1, btnZeraTabela);
    setTabOrder(btnZeraTabela, ComboBox1);
    setTabOrder(ComboBox1, cxGrid1);
    btnPesquisa->setFocus();
}

// Connects the controls to their handlers through ErrorBox::guard(), so that an exception does not
// travel into Qt's event loop. ComboBox1Change() goes without a guard because it merely clicks
// btnPesquisa, whose own connection has one.
void TfrmSobrela::wireEvents()
{
    connect(btnPesquisa, &QPushButton::clicked, this,
            [this] { ErrorBox::guard(this, [this] { btnPesquisaClick(); }); });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
    // Keeps the salesperson query on the row chosen in the selector, which is where the searches
    // take the code from. Index and row agree because fillSalespersonSelector() adds the rows in
    // query order; -1 means no choice and leaves the query where it is.
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && qryVendedor->isActive())
            qryVendedor->moveTo(index);
    });
    connect(btnCorrigir, &QPushButton::clicked, this,
            [this] { ErrorBox::guard(this, [this] { btnCorrigirClick(); }); });
    connect(btnZeraTabela, &QPushButton::clicked, this,
            [this] { ErrorBox::guard(this, [this] { btnZeraTabelaClick(); }); });
    // A double click anywhere in the grid: on a row, or on the empty area below them.
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { ErrorBox::guard(this, [this] { cxGrid1DBTableView1DblClick(); }); });
    // The view emits doubleClicked only for a valid index, so clicks below the last row have to be
    // caught on the viewport by eventFilter().
    cxGrid1->viewport()->installEventFilter(this);
}

bool TfrmSobrela::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is not consumed: it goes on to the panel after the controls have been moved.
    if (event->type() == QEvent::Resize && (watched == Panel1 || watched == Panel2))
        placeRightAnchored();
    if (event->type() == QEvent::MouseButtonDblClick && watched == cxGrid1->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A double click on a row is left to the doubleClicked signal; handling it here too would
        // open the dialog twice.
        if (!cxGrid1->indexAt(mouse->position().toPoint()).isValid()) {
            ErrorBox::guard(this, [this] { cxGrid1DBTableView1DblClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSobrela::placeRightAnchored()
{
    // Right-anchored controls keep their distance from the panel's right edge.
    const int width1 = Panel1->width();
    // On a panel 1300 pixels wide at 96 dpi the button, 75 wide, goes to 1300 - 7 - 75 = 1218, and
    // ComboBox1, 145 wide, to 1300 - 88 - 145 = 1067. The box then ends at 1212, 6 pixels before
    // the button.
    btnImprimir->move(width1 - px(7) - btnImprimir->width(), btnImprimir->y());
    ComboBox1->move(width1 - px(88) - ComboBox1->width(), ComboBox1->y());

    // Captions end at 72 and totals at 175, both growing to the left.
    auto alignRight = [this](QLabel *label, int right, int top) {
        // The position is worked out from the label's width, so the label is fitted to its text
        // first, and a changed text needs a new call of placeRightAnchored().
        label->adjustSize();
        label->move(px(right) - label->width(), px(top));
    };
    alignRight(Label1, 72, 6);
    alignRight(Label2, 72, 21);
    alignRight(Label3, 175, 6);
    alignRight(Label4, 175, 21);
    const int border = Panel2->frameWidth();
    Gauge1->setGeometry(Panel2->width() - border - px(806), border, px(806),
                        Panel2->height() - 2 * border);
}

// Sets the period and the salesperson before the first search, which reads both. If the list of
// salespeople cannot be opened, the exception leaves here and no search is made.
void TfrmSobrela::FormCreate()
{
    const QDate today = QDate::currentDate();
    dt1->setDate(today.addDays(-30));
    dt2->setDate(today);
    qryVendedor->open();
    fillSalespersonSelector();
    // Clicked rather than called, so that a failing search is shown by the button's own guard.
    btnPesquisa->click();
}

void TfrmSobrela::fillSalespersonSelector()
{
    // Without the blocker, adding the first item would already change the index and move the query
    // while the selector is being filled.
    const QSignalBlocker blocker(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    const SqlField codfunc = qryVendedor->fieldByName(QStringLiteral("codfunc"));
    const SqlField nome = qryVendedor->fieldByName(QStringLiteral("nome"));
    for (int row = 0; row < qryVendedor->recordCount(); ++row)
        DBLookupComboBox1->addItem(nome.stringAt(row), QString::number(codfunc.integerAt(row)));
    // The selector's signals are blocked, so the query is put on its first row by hand to match
    // index 0.
    qryVendedor->first();
    DBLookupComboBox1->setCurrentIndex(qryVendedor->isEmpty() ? -1 : 0);
}

void TfrmSobrela::UniConnection1BeforeConnect()
{
    m_settings.apply(UniConnection1);
}

void TfrmSobrela::btnPesquisaClick()
{
    // A correction under way walks the item result; its own final search stands for this one.
    if (m_correcting)
        return;
    // The period comes from the date boxes, and the position in ComboBox1 is the invoicing filter:
    // 0 for all orders, 1 for invoiced, 2 for not invoiced. The salesperson code is handed over as
    // a function, so it is worked out inside run().
    const ItemSearch::Totals totals = ItemSearch::run(
        *qryLista, [this] { return ItemSearch::salespersonCode(*qryVendedor); }, dt1->date(),
        dt2->date(), ComboBox1->currentIndex());
    Label3->setText(DisplayFormat::amount(totals.sales));
    Label4->setText(DisplayFormat::amount(totals.sobrela));
    // The totals are aligned by their right edge, so new texts mean new positions.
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

// Tells a handler to give up, with a beep, while a correction runs. Such clicks can arrive because
// the correction's progress callback processes events.
bool TfrmSobrela::refuseWhileRunning()
{
    if (!m_correcting)
        return false;
    QApplication::beep();
    return true;
}

void TfrmSobrela::closeEvent(QCloseEvent *event)
{
    // Closing is put off while the correction is still on the call stack. The request makes the
    // run's continue callback return false, and ConsertaPreco() closes the window once the run is
    // over.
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

// Corrects the prices of the listed items with the gauge showing the row reached, then searches
// again. A failure is held back until the state is restored and the new result is shown.
void TfrmSobrela::ConsertaPreco()
{
    if (refuseWhileRunning())
        return;
    Gauge1->setMaxValue(qryLista->recordCount());
    Gauge1->setProgress(0);
    Gauge1->setVisible(true);
    // Raised before the run starts, since its progress callback lets other handlers in.
    m_correcting = true;
    m_closeRequested = false;
    std::exception_ptr failure;
    try {
        // Lives inside the try block, so it is destroyed before the code after it searches again,
        // whether the run ends normally or throws.
        PriceCorrection correction(&UniConnection1);
        correction.run(
            *qryLista, [this] { return CheckBox1->isChecked(); },
            [this](int row) {
                Gauge1->setProgress(row);
                // Lets the gauge repaint and a request to close come in during the run.
                QCoreApplication::processEvents();
            },
            [this] { return !m_closeRequested; });
    } catch (...) {
        failure = std::current_exception();
    }
    // The statements are released; from here on commands run as usual.
    m_correcting = false;
    if (m_closeRequested) {
        Gauge1->setVisible(false);
        // Queued, so that close() runs after this handler has returned; m_correcting is false by
        // then and closeEvent() accepts it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Called directly rather than clicked, so that its failure is the one
    // shown and the gauge stays up.
    btnPesquisaClick();
    Gauge1->setVisible(false);
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmSobrela::btnZeraTabelaClick()
{
    if (refuseWhileRunning())
        return;
    // An open but empty list means there is no salesperson whose prices could be zeroed, so the
    // user is told before being asked to confirm.
    if (qryVendedor->isActive() && qryVendedor->isEmpty()) {
        QMessageBox none(QMessageBox::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Nenhum vendedor na lista: nenhum preço foi zerado."),
                         QMessageBox::Ok, this);
        none.exec();
        return;
    }
    QMessageBox confirm(QMessageBox::Question, QStringLiteral("Atenção"),
                        QStringLiteral("Zerar os preços?"), QMessageBox::Yes | QMessageBox::No,
                        this);
    confirm.setDefaultButton(QMessageBox::Yes);
    if (confirm.exec() != QMessageBox::Yes)
        return;
    const QDate firstDay = dt1->date();
    const QDate lastDay = dt2->date();
    // The period and the salesperson are those in the controls now, which may differ from the last
    // search; the invoicing filter is not passed on. The search that follows shows the stored
    // result.
    TableZeroing::run(*qryR, firstDay, lastDay, ItemSearch::salespersonCode(*qryVendedor));
    btnPesquisa->click();
}

void TfrmSobrela::cxGrid1DBTableView1DblClick()
{
    if (refuseWhileRunning())
        return;
    // frmEdicao refers to the dialog from its creation until it is freed.
    const std::unique_ptr<TfrmEdicao> dialog = std::make_unique<TfrmEdicao>(
        this, &UniConnection1, qryLista, [this] { btnPesquisaClick(); });
    dialog->exec();
}
