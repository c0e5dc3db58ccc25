#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;

namespace Sobrela {

class GlowButton;
class ItemPriceEdit;
class PriceEdit;
class SalesSession;

// The item price edit dialog: the table price of the session's current item,
// read afresh from the database by its code, typed in and stored.
// It lives only while it is shown: the main window creates it for one double
// click and frees it when it closes.
//
// With no item to edit (the item list is empty or closed, or the item is
// gone) it still opens, with an empty read-only box, "SALVAR" disabled and a
// note saying so; nothing can be stored and nothing is ever inserted.
class ItemPriceDialog : public QDialog
{
    Q_OBJECT
public:
    // `search` runs the main window's item search and throws what it fails with.
    ItemPriceDialog(QWidget *owner, SalesSession &session, std::function<void()> search);
    ~ItemPriceDialog() override;

    // Whether an item was read and may be stored.
    bool hasItem() const;

    // What the user does; each may throw, and the wiring shows what escapes
    // in the error box.
    void readItem();
    // Returns true when it handled the key (Esc presses "CANCELAR").
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void save();
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_descriptionCaption = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_tablePriceCaption = nullptr;
    PriceEdit *m_tablePriceEdit = nullptr;
    QLabel *m_salePriceCaption = nullptr;
    QLabel *m_salePrice = nullptr;
    QLabel *m_escapeHint = nullptr;
    GlowButton *m_saveButton = nullptr;
    GlowButton *m_cancelButton = nullptr;
    // Shown only when there is no item to edit.
    QLabel *m_noItemNote = nullptr;

    void buildControls();
    void nameControls();
    void showCurrentItem();
    void showEditedPrice();
    // Takes a changed text of the edit box into the edit; throws for a text that is no number.
    void takeTypedPrice();
    void leavePriceEdit();
    // Asks whether to store over a price another session stored since the dialog opened.
    bool confirmOverChange();
    int px(int pixelsAt96Dpi) const;

    SalesSession &m_session;
    std::function<void()> m_search;
    std::unique_ptr<ItemPriceEdit> m_edit;
};

} // namespace Sobrela
