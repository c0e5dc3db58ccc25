#pragma once

#include "app/ConnectionSettings.h"
#include "data/DbConnection.h"
#include "data/SqlField.h"

#include <QWidget>

#include <memory>

class ItemListModel;
class ProgressGauge;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class SqlQuery;
class TRDprint;

// The main window: the selection (period, salesperson, invoicing filter), the
// item grid with the two totals, and the commands. Each handler is a thin
// wiring of the window's controls to the core; errors escaping a handler go
// to the error box.
class TfrmSobrela : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSobrela(const ConnectionSettings &settings, QWidget *parent = nullptr);
    ~TfrmSobrela() override;

    // The rule line the report prints: 96 dashes, set by the creation step.
    QString traco;

    // The connection and the query objects the window owns.
    DbConnection UniConnection1;
    SqlQuery *qryLista = nullptr;
    SqlQuery *qryVendedor = nullptr;
    SqlQuery *qryR = nullptr;
    ItemListModel *DataSource1 = nullptr;
    // The report engine; its new-page event is RDprint1NewPage.
    TRDprint *RDprint1 = nullptr;

    // Column objects of the item result set.
    SqlField qryListapreco, qryListadtpedido, qryListaCodForma, qryListanumped, qryListacodcli,
        qryListacliente, qryListacoditem, qryListacodtab, qryListacodprod, qryListadescricao,
        qryListaqt, qryListaptabela, qryListapunit, qryListaSOBRELA, qryListatabela,
        qryListaprazo, qryListaacrescimo;

    // Controls.
    QFrame *Panel1 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *btnPesquisa = nullptr;
    QDateEdit *dt1 = nullptr;
    QDateEdit *dt2 = nullptr;
    QComboBox *DBLookupComboBox1 = nullptr;
    QPushButton *btnCorrigir = nullptr;
    QPushButton *btnImprimir = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *btnZeraTabela = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QTableView *cxGrid1 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    ProgressGauge *Gauge1 = nullptr;

    // Handlers. Each may throw; the wiring shows what escapes in the error box.
    void FormCreate();
    void UniConnection1BeforeConnect();
    void btnPesquisaClick();
    void dt1CloseUp();
    void dt2CloseUp();
    void DBLookupComboBox1CloseUp();
    void ComboBox1Change();
    void btnImprimirClick();
    void RDprint1NewPage(int Pagina);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void wireEvents();
    void placeRightAnchored();
    void fillSalespersonSelector();
    int px(int pixelsAt96Dpi) const;

    ConnectionSettings m_settings;
};
