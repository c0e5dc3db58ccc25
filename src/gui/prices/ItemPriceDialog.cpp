#include "ItemPriceDialog.h"

#include "ButtonPictures.h"
#include "core/data/SqlQuery.h"
#include "core/journal/PriceJournal.h"
#include "core/money/DisplayFormat.h"
#include "core/prices/ItemPriceEdit.h"
#include "GlowButton.h"
#include "gui/common/ErrorBox.h"
#include "gui/common/FormFont.h"
#include "gui/common/FormMetrics.h"
#include "PriceEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <utility>

namespace Sobrela {

TfrmEdicao *frmEdicao = nullptr;

TfrmEdicao::TfrmEdicao(QWidget *owner, DbConnection *connection, SqlQuery *items,
    std::function<void()> search, PriceJournal *journal)
    : QDialog(owner)
    , m_items(items)
    , m_search(std::move(search))
{
    frmEdicao = this;
    qryItem = new SqlQuery(connection, QStringLiteral("qryItem"), this);
    m_edit = std::make_unique<ItemPriceEdit>(*qryItem);
    m_edit->setJournal(journal);
    qryItemptabela = qryItem->fieldByName(QStringLiteral("ptabela"));
    qryItemcoditem = qryItem->fieldByName(QStringLiteral("coditem"));

    buildControls();
    connect(m_items, &SqlQuery::currentRowChanged, this, &TfrmEdicao::showItemRow);
    connect(m_items, &SqlQuery::activeChanged, this, &TfrmEdicao::showItemRow);
    connect(btnSalvar, &GlowButton::clicked, this,
        [this] { ErrorBox::guard(this, [this] { btnSalvarClick(); }); });
    connect(btnCancelar, &GlowButton::clicked, this,
        [this] { ErrorBox::guard(this, [this] { btnCancelarClick(); }); });
    connect(DBEdit1, &PriceEdit::exited, this, &TfrmEdicao::DBEdit1Exit);

    // The dialog opens even when the item cannot be read.
    ErrorBox::guard(owner, [this] { FormCreate(); });
    showItemRow();
    showEditBox();
    DBEdit1->setFocus();
}

TfrmEdicao::~TfrmEdicao()
{
    if (frmEdicao == this)
        frmEdicao = nullptr;
}

int TfrmEdicao::px(int pixelsAt96Dpi) const
{
    return FormMetrics::px(this, pixelsAt96Dpi);
}

void TfrmEdicao::buildControls()
{
    setWindowTitle(tr("EDIÇÃO DE PRODUTO"));
    // A fixed border with the caption only: no system menu, no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // Tahoma 8 pt is 11 pixels high at 96 dpi.
    const QFont base = FormFont::tahoma(px(11));
    setFont(base);
    setFixedSize(px(608), px(134));

    QFont bold = base;
    bold.setBold(true);
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));

    // A little room above the text, so that accents on capitals (Ã) are not
    // cut where a font's ascent is tight; the text stays where it was placed.
    const int accentRoom = px(2);
    auto label = [this, &bold, accentRoom](const QString &text, int left, int top) {
        auto *l = new QLabel(text, this);
        l->setFont(bold);
        l->setContentsMargins(0, accentRoom, 0, 0);
        l->move(px(left), px(top) - accentRoom);
        l->adjustSize();
        return l;
    };
    Label1 = label(tr("DESCRIÇÃO"), 12, 3);
    DBText1 = new QLabel(this);
    DBText1->setPalette(navy);
    DBText1->setGeometry(px(12), px(20), px(448), px(17));
    Label2 = label(tr("PREÇO DE TABELA"), 12, 43);
    DBEdit1 = new PriceEdit(this);
    DBEdit1->setGeometry(px(12), px(58), px(121), px(21));
    Label3 = label(tr("PREÇO DE VENDA"), 139, 43);
    DBText2 = new QLabel(this);
    DBText2->setPalette(navy);
    DBText2->setGeometry(px(139), px(61), px(92), px(17));
    Label4 = label(tr("SAIR [ESC]"), 539, 3);

    btnSalvar = new GlowButton(tr("SALVAR"), ButtonPictures::save(), this);
    btnSalvar->setGeometry(px(12), px(85), px(119), px(46));
    btnCancelar = new GlowButton(tr("CANCELAR"), ButtonPictures::cancel(), this);
    btnCancelar->setGeometry(px(133), px(85), px(119), px(46));

    lblSemItem = new QLabel(tr("Nenhum item para editar."), this);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    lblSemItem->setPalette(red);
    lblSemItem->setFont(bold);
    lblSemItem->setContentsMargins(0, accentRoom, 0, 0);
    lblSemItem->move(px(264), px(101) - accentRoom);
    lblSemItem->adjustSize();
    lblSemItem->hide();

    // Each control is named as its member: tests and tools find it by that name.
    const std::pair<QWidget *, const char *> controls[] = { { Label1, "Label1" },
        { DBText1, "DBText1" }, { Label2, "Label2" }, { DBEdit1, "DBEdit1" }, { Label3, "Label3" },
        { DBText2, "DBText2" }, { Label4, "Label4" }, { btnSalvar, "btnSalvar" },
        { btnCancelar, "btnCancelar" }, { lblSemItem, "lblSemItem" } };
    for (const auto &[control, name] : controls)
        control->setObjectName(QLatin1String(name));

    setTabOrder(DBEdit1, btnSalvar);
    setTabOrder(btnSalvar, btnCancelar);

    // Key preview: the window sees every key before the focused control.
    // A filter rather than a shortcut: Esc presses "CANCELAR" with any
    // modifier held, which one shortcut cannot match.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // Centred on the desktop, not on the owner.
    if (const QScreen *s = screen()) {
        const QRect desktop = s->geometry();
        move(desktop.center() - QPoint(width() / 2, height() / 2));
    }
}

bool TfrmEdicao::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmEdicao::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape)
        return false;
    btnCancelar->click();
    return true;
}

void TfrmEdicao::FormCreate()
{
    qryItem->close();
    // No current row (empty or closed list): there is no item, and reading
    // code 0 could find one that is not listed.
    if (m_items->currentRow() < 0)
        return;
    m_edit->read(m_items->fieldByName(QStringLiteral("coditem")).asLargeInt());
}

bool TfrmEdicao::hasItem() const
{
    return m_edit->hasItem();
}

void TfrmEdicao::showItemRow()
{
    DBText1->setText(m_items->fieldByName(QStringLiteral("descricao")).displayText());
    DBText2->setText(m_items->fieldByName(QStringLiteral("punit")).displayText());
}

void TfrmEdicao::showEditBox()
{
    const bool editable = hasItem();
    DBEdit1->setText(m_edit->text());
    DBEdit1->setModified(false);
    DBEdit1->setReadOnly(!editable);
    btnSalvar->setEnabled(editable);
    lblSemItem->setVisible(!editable);
}

void TfrmEdicao::postEdit()
{
    if (!DBEdit1->isModified())
        return;
    m_edit->setText(DBEdit1->text());
    DBEdit1->setText(m_edit->text());
    DBEdit1->setModified(false);
}

void TfrmEdicao::DBEdit1Exit()
{
    if (!ErrorBox::guard(this, [this] { postEdit(); })) {
        DBEdit1->setFocus();
        DBEdit1->selectAll();
    }
}

void TfrmEdicao::btnSalvarClick()
{
    if (!hasItem())
        return;
    postEdit();
    try {
        // Someone else's price since the dialog opened is stored over only
        // when the user says so, seeing both; otherwise it is shown to edit.
        while (m_edit->store() == ItemPriceEdit::Store::ChangedElsewhere) {
            if (!confirmOverChange()) {
                m_edit->read(m_edit->coditem());
                showEditBox();
                DBEdit1->setFocus();
                DBEdit1->selectAll();
                return;
            }
            m_edit->takeCurrentAsRead();
        }
    } catch (const PriceJournal::Declined &) {
        return; // the user chose not to store without the journal
    }
    m_search();
    // Back to the same item; when it is no longer listed the search left the first row.
    m_items->locate(QStringLiteral("coditem"), qryItemcoditem.asLargeInt());
    qryItem->close();
    accept();
}

bool TfrmEdicao::confirmOverChange()
{
    const auto shown = [](const std::optional<double> &value) {
        return value ? DisplayFormat::amount(*value) : tr("(vazio)");
    };
    QMessageBox box(QMessageBox::Question, tr("Atenção"),
        tr("O preço de tabela deste item foi alterado por outra pessoa depois que esta janela foi "
           "aberta.\n\nPreço gravado agora: %1\nPreço digitado: %2\n\nGravar o preço digitado "
           "mesmo assim? Com \"Não\", a janela mostra o preço gravado agora.")
            .arg(shown(m_edit->currentValue()), shown(m_edit->value())),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TfrmEdicao::btnCancelarClick()
{
    m_edit->cancel();
    reject();
}

} // namespace Sobrela
