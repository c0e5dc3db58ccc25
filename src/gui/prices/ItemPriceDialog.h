#pragma once

#include "core/data/SqlField.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;

namespace Sobrela {

class DbConnection;
class GlowButton;
class ItemPriceEdit;
class PriceEdit;
class PriceJournal;
class SqlQuery;

// The item price edit dialog: the table price of the main window's current
// item, read afresh from the database by its code, typed in and stored.
// It lives only while it is shown: the main window creates it for one double
// click and frees it when it closes. While it exists `frmEdicao` refers to it.
//
// With no item to edit (the item list is empty or closed, or the item is
// gone) it still opens, with an empty read-only box, "SALVAR" disabled and a
// note saying so; nothing can be stored and nothing is ever inserted.
class TfrmEdicao : public QDialog
{
    Q_OBJECT
public:
    // `items` is the main window's item result set, whose current row is the
    // item edited; `search` runs the main window's item search and throws
    // what it fails with.
    TfrmEdicao(QWidget *owner, DbConnection *connection, SqlQuery *items,
        std::function<void()> search, PriceJournal *journal = nullptr);
    ~TfrmEdicao() override;

    // Whether an item was read and may be stored.
    bool hasItem() const;

    // Handlers; each may throw, and the wiring shows what escapes in the error box.
    void FormCreate();
    // Returns true when it handled the key (Esc presses "CANCELAR").
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void btnSalvarClick();
    void btnCancelarClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SqlQuery *qryItem = nullptr;
    SqlField qryItemptabela, qryItemcoditem;

    QLabel *Label1 = nullptr;
    QLabel *DBText1 = nullptr;
    QLabel *Label2 = nullptr;
    PriceEdit *DBEdit1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *DBText2 = nullptr;
    QLabel *Label4 = nullptr;
    GlowButton *btnSalvar = nullptr;
    GlowButton *btnCancelar = nullptr;
    // Shown only when there is no item to edit.
    QLabel *lblSemItem = nullptr;

    void buildControls();
    void showItemRow();
    void showEditBox();
    // Takes a changed text of the edit box into the field; throws for a text that is no number.
    void postEdit();
    void DBEdit1Exit();
    // Asks whether to store over a price another session stored since the dialog opened.
    bool confirmOverChange();
    int px(int pixelsAt96Dpi) const;

    SqlQuery *m_items;
    std::function<void()> m_search;
    std::unique_ptr<ItemPriceEdit> m_edit;
};

// The dialog while it exists; null otherwise.
extern TfrmEdicao *frmEdicao;

} // namespace Sobrela
