#pragma once

#include "core/search/ItemSearch.h"
#include "core/settings/ConnectionSettings.h"
#include "LookupComboBox.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;

namespace Sobrela {

class DataGrid;
class GridTableView;
class ItemListModel;
class DbConnection;
class LookupListModel;
class ProgressGauge;
class SalesSession;
class TRDprint;

// The main window: the selection (period, salesperson, invoicing filter), the
// item grid with the two totals, and the commands. Each handler is a thin
// wiring of the window's controls to the session (SalesSession), which does
// the work; errors escaping a handler go to the error box.
//
// Layout: positions are pixels at 96 dpi, scaled to the screen; "Imprimir"
// and the invoicing filter keep their distance from the right edge.
// Keyboard: Esc (without Shift, Ctrl or Alt) clicks "Corrigir" wherever the
// focus is, except while a drop-down list is open; Enter or Space clicks a
// focused button.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(const ConnectionSettings &settings, QWidget *parent = nullptr);
    ~MainWindow() override;

    const DbConnection &connection() const;

    // The position of the invoicing filter's selected entry: the entry its
    // text matches exactly, -1 (no filter) when it matches none.
    int invoicingFilter() const;

    // The summary window opened by "Resumo", while it is open.
    QWidget *summaryWindow() const { return m_summaryWindow; }
    // A summary line's double click: that salesperson's search over the
    // summary's period and filter, the controls set to them.
    void searchSalesperson(qint32 code, QDate firstDay, QDate lastDay, int filterPosition);
    // A double click on the grid: the edit dialog of the current item's
    // price; may throw, as the commands below.
    void editPrice();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // While a correction runs, closing stops it after the item in hand and then closes.
    void closeEvent(QCloseEvent *event) override;

private:
    // The commands. Each may throw; the wiring shows what escapes in the error box.
    // The creation step: the period, the salesperson list, the first search.
    void start();
    void search();
    // A date picker's calendar or the selector's list closing, or the filter
    // changing, searches again through the button.
    void searchAgain();
    // "Corrigir": the correction of the listed items' table prices.
    void correctPrices();
    // "Zerar P. Tabela".
    void zeroPrices();
    // "Imprimir": a fresh search, then the report of its items.
    void printReport();
    // "Histórico": the price journal's runs, and their undo.
    void showHistory();
    // "Gráfico" (Ctrl+G): the chart of the listed items in a window of its
    // own, replacing one opened before; with nothing listed it says so.
    void showChart();
    // "Resumo" (Ctrl+R, or the window's context menu): the summary by
    // salesperson of the period and filter shown, in a window of its own
    // replacing one opened before.
    void showSummary();
    // The report engine's new page: the header of the period shown.
    void placePageHeader(int page);
    // While the correction runs it lets events through. Commands that
    // replace or close the item result must not run then: the searches are
    // absorbed by the run's final search, the others call this first, which
    // beeps and returns true.
    bool refuseWhileRunning();

    // The session, and its models of the items for the grid and of the
    // salesperson list for its selector.
    SalesSession *m_session = nullptr;
    ItemListModel *m_itemModel = nullptr;
    // The report engine; its new-page event is placePageHeader.
    TRDprint *m_report = nullptr;
    LookupListModel *m_salespersonList = nullptr;

    // Controls.
    QFrame *m_selectionPanel = nullptr;
    QLabel *m_periodCaption = nullptr;
    QLabel *m_salespersonCaption = nullptr;
    QPushButton *m_searchButton = nullptr;
    QDateEdit *m_firstDay = nullptr;
    QDateEdit *m_lastDay = nullptr;
    LookupComboBox *m_salespersonSelector = nullptr;
    QPushButton *m_correctButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QAction *m_historyAction = nullptr;
    QCheckBox *m_onlyZeroCheck = nullptr;
    QPushButton *m_zeroButton = nullptr;
    QComboBox *m_invoicingFilter = nullptr;
    DataGrid *m_itemGrid = nullptr;
    GridTableView *m_itemView = nullptr;
    QFrame *m_totalsPanel = nullptr;
    QLabel *m_salesCaption = nullptr;
    QLabel *m_sobrelaCaption = nullptr;
    QLabel *m_salesTotal = nullptr;
    QLabel *m_sobrelaTotal = nullptr;
    QLabel *m_readNotice = nullptr;
    ProgressGauge *m_progress = nullptr;
    QAction *m_chartAction = nullptr;
    QPointer<QWidget> m_chartWindow;
    QAction *m_summaryAction = nullptr;
    QPointer<QWidget> m_summaryWindow;

    // The message about an unusable price journal, once per session.
    void showJournalWarning();
    // Why reads come from the primary server; empty once the replica serves again.
    void showReadNotice(const QString &message);
    void buildControls();
    void nameControls();
    void wireEvents();
    void placeRightAnchored();
    void showTotals(const ItemSearch::Totals &totals);
    int px(int pixelsAt96Dpi) const;
    // The salesperson the selector shows; none while it shows none.
    std::optional<qint32> chosenSalesperson() const;

    QWidget *m_firstDayCalendar = nullptr;
    QWidget *m_lastDayCalendar = nullptr;
    bool m_firstDayCalendarOpen = false;
    bool m_lastDayCalendarOpen = false;
    bool m_correcting = false;
    bool m_closeRequested = false;
};

} // namespace Sobrela
