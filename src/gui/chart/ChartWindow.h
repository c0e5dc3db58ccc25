#pragma once

#include "core/chart/SalesChartData.h"

#include <QWidget>

class QChartView;
class QLabel;
class QPushButton;

namespace Sobrela {

// The window "Gráfico": the chart of one search, a copy taken when it opens
// (a later search does not change it). On the left SOBRELA and VENDA by day
// of the period on one scale; on the right the customers with the
// highest SOBRELA. Numbers and dates follow the program's locale. "Salvar
// PNG…" writes both charts, as shown, to a PNG file.
//
// Controls by object name: chtDias, chtClientes, lblTitulo, btnSalvarPng,
// btnFechar; the series are named VENDA and SOBRELA.
class ChartWindow : public QWidget
{
    Q_OBJECT
public:
    // `subtitle` says whose sales and which period, as the main window puts it.
    ChartWindow(SalesChartData data, const QString &subtitle, QWidget *parent = nullptr);

    const SalesChartData &data() const { return m_data; }
    // Both charts as they are shown, at the screen's pixel density.
    QImage chartsImage() const;
    // Writes chartsImage() as PNG; the file is replaced only once written
    // whole. Throws Error in the user's words.
    void saveImage(const QString &fileName) const;
    // "Salvar PNG…": asks for the file and tells the user when it fails.
    void askSaveImage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The exact amounts of the day or the customer under the mouse.
    void showDayTip(const QPointF &point, bool entered);
    void showCustomerTip(bool entered, int bar);
    QChartView *buildDaysChart();
    QChartView *buildCustomersChart();

    SalesChartData m_data;
    QWidget *m_charts = nullptr;
    QLabel *lblTitulo = nullptr;
    QPushButton *btnSalvarPng = nullptr;
    QPushButton *btnFechar = nullptr;
    QString m_lastFolder;
};

} // namespace Sobrela
