#pragma once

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
class TfrmSobrela : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSobrela(const ConnectionSettings &settings, QWidget *parent = nullptr);
    ~TfrmSobrela() override;

    // The rule line the report prints: 96 dashes, set by the creation step.
    const QString &ruleLine() const { return traco; }
    const DbConnection &connection() const;

    // The position of the invoicing filter's selected entry: the entry its
    // text matches exactly, -1 (no filter) when it matches none.
    int invoicingFilter() const;

    // Handlers. Each may throw; the wiring shows what escapes in the error box.
    void FormCreate();
    void btnPesquisaClick();
    void dt1CloseUp();
    void dt2CloseUp();
    void DBLookupComboBox1CloseUp();
    void ComboBox1Change();
    void btnCorrigirClick();
    void ConsertaPreco();
    void btnZeraTabelaClick();
    void btnImprimirClick();
    void cxGrid1DBTableView1DblClick();
    // The price journal's runs, and their undo.
    void HistoricoClick();
    void RDprint1NewPage(int Pagina);
    // "Gráfico" (Ctrl+G): the chart of the listed items in a window of its
    // own, replacing one opened before; with nothing listed it says so.
    void actGraficoExecute();
    QAction *chartAction() const { return actGrafico; }
    // "Resumo" (Ctrl+R, or the window's context menu): the summary by
    // salesperson of the period and filter shown, in a window of its own
    // replacing one opened before.
    void actResumoExecute();
    QWidget *summaryWindow() const { return m_summaryWindow; }
    // A summary line's double click: that salesperson's search over the
    // summary's period and filter, the controls set to them.
    void searchSalesperson(qint32 code, QDate firstDay, QDate lastDay, int filterPosition);

    // True while the correction runs and lets events through. Commands that
    // replace or close the item result must not run then: the searches are
    // absorbed by the run's final search, the others are refused with a beep.
    bool operationRunning() const { return m_correcting; }
    // Beeps and returns true while an operation runs; a command that
    // replaces or closes the item result (the report, say) asks it first.
    bool refuseWhileRunning();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // While a correction runs, closing stops it after the item in hand and then closes.
    void closeEvent(QCloseEvent *event) override;

private:
    // The rule line the report prints: 96 dashes, set by the creation step.
    QString traco;

    // The session, and its models of the items for the grid and of the
    // salesperson list for its selector.
    SalesSession *m_session = nullptr;
    ItemListModel *DataSource1 = nullptr;
    // The report engine; its new-page event is RDprint1NewPage.
    TRDprint *RDprint1 = nullptr;
    LookupListModel *dscVendedor = nullptr;

    // Controls.
    QFrame *Panel1 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *btnPesquisa = nullptr;
    QDateEdit *dt1 = nullptr;
    QDateEdit *dt2 = nullptr;
    LookupComboBox *DBLookupComboBox1 = nullptr;
    QPushButton *btnCorrigir = nullptr;
    QPushButton *btnImprimir = nullptr;
    QAction *actHistorico = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *btnZeraTabela = nullptr;
    QComboBox *ComboBox1 = nullptr;
    DataGrid *cxGrid1 = nullptr;
    GridTableView *cxGrid1DBTableView1 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *lblLeitura = nullptr;
    ProgressGauge *Gauge1 = nullptr;
    QAction *actGrafico = nullptr;
    QPointer<QWidget> m_chartWindow;
    QAction *actResumo = nullptr;
    QPointer<QWidget> m_summaryWindow;

    // The message about an unusable price journal, once per session.
    void showJournalWarning();
    // Why reads come from the primary server; empty once the replica serves again.
    void showReadNotice(const QString &message);
    void buildControls();
    void nameControls();
    void wireEvents();
    void placeRightAnchored();
    int px(int pixelsAt96Dpi) const;
    // The salesperson the selector shows; none while it shows none.
    std::optional<qint32> chosenSalesperson() const;

    QWidget *m_dt1Calendar = nullptr;
    QWidget *m_dt2Calendar = nullptr;
    bool m_dt1CalendarOpen = false;
    bool m_dt2CalendarOpen = false;
    bool m_correcting = false;
    bool m_closeRequested = false;
};

} // namespace Sobrela
