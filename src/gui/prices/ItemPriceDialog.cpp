#include "ItemPriceDialog.h"

#include "ButtonPictures.h"
#include "core/journal/PriceJournal.h"
#include "core/money/DisplayFormat.h"
#include "core/prices/ItemPriceEdit.h"
#include "core/session/SalesSession.h"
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

ItemPriceDialog::ItemPriceDialog(
    QWidget *owner, SalesSession &session, std::function<void()> search)
    : QDialog(owner)
    , m_session(session)
    , m_search(std::move(search))
    , m_edit(session.itemPriceEdit())
{
    buildControls();
    nameControls();
    connect(&m_session, &SalesSession::currentItemChanged, this, &ItemPriceDialog::showCurrentItem);
    connect(m_saveButton, &GlowButton::clicked, this,
        [this] { ErrorBox::guard(this, [this] { save(); }); });
    connect(m_cancelButton, &GlowButton::clicked, this,
        [this] { ErrorBox::guard(this, [this] { cancel(); }); });
    connect(m_tablePriceEdit, &PriceEdit::exited, this, &ItemPriceDialog::leavePriceEdit);

    // The dialog opens even when the item cannot be read.
    ErrorBox::guard(owner, [this] { readItem(); });
    showCurrentItem();
    showEditedPrice();
    m_tablePriceEdit->setFocus();
}

ItemPriceDialog::~ItemPriceDialog() = default;

int ItemPriceDialog::px(int pixelsAt96Dpi) const
{
    return FormMetrics::px(this, pixelsAt96Dpi);
}

void ItemPriceDialog::buildControls()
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
    m_descriptionCaption = label(tr("DESCRIÇÃO"), 12, 3);
    m_description = new QLabel(this);
    m_description->setPalette(navy);
    m_description->setGeometry(px(12), px(20), px(448), px(17));
    m_tablePriceCaption = label(tr("PREÇO DE TABELA"), 12, 43);
    m_tablePriceEdit = new PriceEdit(this);
    m_tablePriceEdit->setGeometry(px(12), px(58), px(121), px(21));
    m_salePriceCaption = label(tr("PREÇO DE VENDA"), 139, 43);
    m_salePrice = new QLabel(this);
    m_salePrice->setPalette(navy);
    m_salePrice->setGeometry(px(139), px(61), px(92), px(17));
    m_escapeHint = label(tr("SAIR [ESC]"), 539, 3);

    m_saveButton = new GlowButton(tr("SALVAR"), ButtonPictures::save(), this);
    m_saveButton->setGeometry(px(12), px(85), px(119), px(46));
    m_cancelButton = new GlowButton(tr("CANCELAR"), ButtonPictures::cancel(), this);
    m_cancelButton->setGeometry(px(133), px(85), px(119), px(46));

    m_noItemNote = new QLabel(tr("Nenhum item para editar."), this);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    m_noItemNote->setPalette(red);
    m_noItemNote->setFont(bold);
    m_noItemNote->setContentsMargins(0, accentRoom, 0, 0);
    m_noItemNote->move(px(264), px(101) - accentRoom);
    m_noItemNote->adjustSize();
    m_noItemNote->hide();

    setTabOrder(m_tablePriceEdit, m_saveButton);
    setTabOrder(m_saveButton, m_cancelButton);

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

void ItemPriceDialog::nameControls()
{
    // The one table of the controls' object names, the names they have always
    // had: tests and tools find them by these.
    const std::pair<QObject *, const char *> parts[]
        = { { this, "frmEdicao" }, { m_descriptionCaption, "Label1" }, { m_description, "DBText1" },
              { m_tablePriceCaption, "Label2" }, { m_tablePriceEdit, "DBEdit1" },
              { m_salePriceCaption, "Label3" }, { m_salePrice, "DBText2" },
              { m_escapeHint, "Label4" }, { m_saveButton, "btnSalvar" },
              { m_cancelButton, "btnCancelar" }, { m_noItemNote, "lblSemItem" } };
    for (const auto &[part, name] : parts)
        part->setObjectName(QLatin1String(name));
}

bool ItemPriceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ItemPriceDialog::handleKey(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape)
        return false;
    m_cancelButton->click();
    return true;
}

void ItemPriceDialog::readItem()
{
    m_edit->close();
    if (const std::optional<qint64> code = m_session.currentItemCode())
        m_edit->read(*code);
}

bool ItemPriceDialog::hasItem() const
{
    return m_edit->hasItem();
}

void ItemPriceDialog::showCurrentItem()
{
    m_description->setText(m_session.currentItemText(QStringLiteral("descricao")));
    m_salePrice->setText(m_session.currentItemText(QStringLiteral("punit")));
}

void ItemPriceDialog::showEditedPrice()
{
    const bool editable = hasItem();
    m_tablePriceEdit->setText(m_edit->text());
    m_tablePriceEdit->setModified(false);
    m_tablePriceEdit->setReadOnly(!editable);
    m_saveButton->setEnabled(editable);
    m_noItemNote->setVisible(!editable);
}

void ItemPriceDialog::takeTypedPrice()
{
    if (!m_tablePriceEdit->isModified())
        return;
    m_edit->setText(m_tablePriceEdit->text());
    m_tablePriceEdit->setText(m_edit->text());
    m_tablePriceEdit->setModified(false);
}

void ItemPriceDialog::leavePriceEdit()
{
    if (!ErrorBox::guard(this, [this] { takeTypedPrice(); })) {
        m_tablePriceEdit->setFocus();
        m_tablePriceEdit->selectAll();
    }
}

void ItemPriceDialog::save()
{
    if (!hasItem())
        return;
    takeTypedPrice();
    try {
        // Someone else's price since the dialog opened is stored over only
        // when the user says so, seeing both; otherwise it is shown to edit.
        while (m_edit->store() == ItemPriceEdit::Store::ChangedElsewhere) {
            if (!confirmOverChange()) {
                m_edit->read(m_edit->coditem());
                showEditedPrice();
                m_tablePriceEdit->setFocus();
                m_tablePriceEdit->selectAll();
                return;
            }
            m_edit->takeCurrentAsRead();
        }
    } catch (const PriceJournal::Declined &) {
        return; // the user chose not to store without the journal
    }
    m_search();
    // Back to the same item; when it is no longer listed the search left the first row.
    m_session.goToItem(m_edit->coditem());
    m_edit->close();
    accept();
}

bool ItemPriceDialog::confirmOverChange()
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

void ItemPriceDialog::cancel()
{
    m_edit->cancel();
    reject();
}

} // namespace Sobrela
