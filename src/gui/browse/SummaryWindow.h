#pragma once

#include "core/session/ReportBatch.h"
#include "core/summary/SalesSummary.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLayout;
class QPushButton;
class QTableView;

namespace Sobrela {

class SalesSession;
class SalesSummaryModel;
class SalesSummarySortModel;

// "Resumo": the summary by salesperson of the main window's period and
// invoicing filter, a copy taken when it opens. The lines sort by a click on
// a column header (by value; the total line stays last). A double click on a
// salesperson's line runs that salesperson's search in the main window.
// "Exportar…" (Ctrl+E) writes the lines as shown, as the grid's export does;
// "Gráfico" (Ctrl+G) charts every listed salesperson's items together;
// "Imprimir todos" prints each salesperson's report with items, as a job of
// its own, with a progress dialog that can be cancelled.
//
// Controls by object name: lblTitulo, grdResumo, btnExportar, btnGrafico,
// btnImprimirTodos, btnFechar.
class SummaryWindow : public QWidget
{
    Q_OBJECT
public:
    using OpenSalesperson = std::function<void(qint32 code)>;

    // Sums the session's rows at once; throws on failure (no window then).
    // `filterText` is how the main window shows the filter.
    SummaryWindow(SalesSession &session, QDate firstDay, QDate lastDay, int filterPosition,
        const QString &filterText, OpenSalesperson open, QWidget *parent = nullptr);
    ~SummaryWindow() override;

    const SalesSummary &summary() const;
    QTableView *view() const { return grdResumo; }
    // The lines' indexes in the order shown.
    std::vector<int> lineOrder() const;

    // "Exportar…" without the file dialog; throws Error.
    void exportTo(const QString &fileName) const;
    // "Imprimir todos" on a printer chosen already: the progress dialog,
    // then a message that says which reports were sent. Returns the outcomes.
    std::vector<ReportBatch::Outcome> printAll(const QString &printer);

Q_SIGNALS:
    // A salesperson's report went to the printer.
    void reportSent(qint32 code);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void askExport();
    void showChart();
    void askPrintAll();
    void openLine(const QModelIndex &index);
    void fitToLines(QLayout *layout);

    SalesSession &m_session;
    const QString m_filterText;
    const OpenSalesperson m_open;
    SalesSummaryModel *m_model = nullptr;
    SalesSummarySortModel *m_sorted = nullptr;
    QLabel *lblTitulo = nullptr;
    QTableView *grdResumo = nullptr;
    QPushButton *btnExportar = nullptr;
    QPushButton *btnGrafico = nullptr;
    QPushButton *btnImprimirTodos = nullptr;
    QPushButton *btnFechar = nullptr;
    QPointer<QWidget> m_chartWindow;
};

} // namespace Sobrela
