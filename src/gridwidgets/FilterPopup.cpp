/*
 * Builds the checklist popup for one column and hands the result back to the GridRowModel. The
 * constructor fills a FilterValuesModel with the column's filter choices; clicks and keys toggle
 * ticks in that model alone, so the grid stays unchanged until apply() runs. popUpBelow() sizes,
 * places and shows the popup, and closing it by any route also deletes it.
 */
#include "FilterPopup.h"

#include "gridmodel/FilterValuesModel.h"
#include "gridmodel/GridRowModel.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace Sobrela {

FilterPopup::FilterPopup(GridRowModel *rows, int column, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_rows(rows)
    , m_column(column)
    , m_values(new FilterValuesModel(rows->filterChoices(column), this))
    , m_list(new QListView(this))
{
    // Since closing deletes the popup, a pointer to it must not be used after apply() or Cancel.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    m_list->setModel(m_values);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setCurrentIndex(m_values->index(0));
    // The list would take Space and Enter for itself: shortcuts on it come first.
    auto *toggle = new QShortcut(QKeySequence(Qt::Key_Space), m_list);
    // With this context the key works only while the list itself has the focus, so Space on a
    // focused button still presses that button.
    toggle->setContext(Qt::WidgetShortcut);
    connect(toggle, &QShortcut::activated, this, [this] {
        if (m_list->currentIndex().isValid())
            m_values->toggle(m_list->currentIndex().row());
    });
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto *ok = new QShortcut(QKeySequence(key), m_list);
        ok->setContext(Qt::WidgetShortcut);
        connect(ok, &QShortcut::activated, this, &FilterPopup::apply);
    }
    connect(m_list, &QAbstractItemView::clicked, this,
        [this](const QModelIndex &index) { m_values->toggle(index.row()); });

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &FilterPopup::apply);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
}

void FilterPopup::popUpBelow(const QRect &anchor)
{
    // sizeHintForRow() gives -1 for an empty list; the font height then stands in.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height() + 2);
    const int rows = std::min(m_values->rowCount(), 14);
    const int width = std::max(anchor.width(), 200);
    // The 3 * 3 covers the layout's top and bottom margins and its one spacing. itemAt(1) is the
    // button row, so the order of adding in the constructor matters here.
    resize(width,
        rows * rowHeight + 2 * m_list->frameWidth() + 3 * 3
            + layout()->itemAt(1)->sizeHint().height() + 4);
    // Right edges line up: an anchor spanning 200 to 299 with a width of 200 puts the popup at 100
    // to 299.
    QPoint at(anchor.right() - width + 1, anchor.bottom() + 1);
    if (const QScreen *s = screen()) {
        const QRect free = s->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the popup is wider than the screen.
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - width)));
    }
    move(at);
    show();
    m_list->setFocus();
}

void FilterPopup::apply()
{
    if (m_values->allTicked())
        m_rows->clearFilter(m_column);
    else
        m_rows->setFilter(m_column, m_values->filter());
    close();
}

} // namespace Sobrela
