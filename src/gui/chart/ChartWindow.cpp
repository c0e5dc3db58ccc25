#include "ChartWindow.h"

#include "core/common/Error.h"
#include "core/common/OutputFile.h"
#include "core/money/DisplayFormat.h"
#include "gui/common/ErrorBox.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QIODevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Sobrela {

namespace {

// Date labels are about ten characters wide; more than this many crowd the
// axis at the width the window gets on a small screen.
constexpr int MaxDateLabels = 7;
// Longer customer names are cut so that the bars keep most of the chart.
constexpr int MaxCustomerNameLength = 28;

double toChartValue(Money amount)
{
    return static_cast<double>(amount.toLongDouble());
}

// A day as an x value: milliseconds of its start in UTC, free of summer time.
double dayValue(QDate date)
{
    return static_cast<double>(date.startOfDay(Qt::UTC).toMSecsSinceEpoch());
}

constexpr double MsPerDay = 24.0 * 60 * 60 * 1000;

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    // Axis numbers in the program's locale: grouping and decimal separator.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

QValueAxis *newAmountAxis(const QString &title, double low, double high)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.2f"));
    // Zero stays in sight, and a flat line gets some room.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (high - low < 1.0)
        high = low + 1.0;
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    return axis;
}

} // namespace

ChartWindow::ChartWindow(SalesChartData data, const QString &subtitle, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("frmGrafico"));
    setWindowTitle(tr("Gráfico"));
    setAttribute(Qt::WA_DeleteOnClose);

    lblTitulo = new QLabel(subtitle, this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont titleFont = lblTitulo->font();
    titleFont.setBold(true);
    lblTitulo->setFont(titleFont);

    m_charts = new QWidget(this);
    m_charts->setObjectName(QStringLiteral("pnlGraficos"));
    auto *chartsLayout = new QHBoxLayout(m_charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->addWidget(buildDaysChart(), 3);
    chartsLayout->addWidget(buildCustomersChart(), 2);

    btnSalvarPng = new QPushButton(tr("Salvar PNG…"), this);
    btnSalvarPng->setObjectName(QStringLiteral("btnSalvarPng"));
    btnFechar = new QPushButton(tr("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSalvarPng);
    buttons->addWidget(btnFechar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitulo);
    layout->addWidget(m_charts, 1);
    layout->addLayout(buttons);

    connect(btnSalvarPng, &QPushButton::clicked, this, &ChartWindow::askSaveImage);
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);
    btnFechar->setDefault(true);
    // Logical pixels: 1093 x 614 is what a 1366 x 768 screen at 125 % leaves.
    resize(1000, 540);
}

QChartView *ChartWindow::buildDaysChart()
{
    QChart *chart = newChart(tr("SOBRELA e VENDA por dia"));
    auto *sales = new QLineSeries;
    sales->setName(tr("VENDA"));
    sales->setObjectName(QStringLiteral("VENDA"));
    auto *sobrela = new QLineSeries;
    sobrela->setName(tr("SOBRELA"));
    sobrela->setObjectName(QStringLiteral("SOBRELA"));
    double salesLow = 0, salesHigh = 0, sobrelaLow = 0, sobrelaHigh = 0;
    for (const SalesChartData::Day &day : m_data.days()) {
        const double x = dayValue(day.date);
        const double sale = toChartValue(day.sales);
        const double over = toChartValue(day.sobrela);
        sales->append(x, sale);
        sobrela->append(x, over);
        salesLow = std::min(salesLow, sale);
        salesHigh = std::max(salesHigh, sale);
        sobrelaLow = std::min(sobrelaLow, over);
        sobrelaHigh = std::max(sobrelaHigh, over);
    }
    const int dayCount = static_cast<int>(m_data.days().size());
    // Single days stay visible as dots where there is no line between them.
    sales->setPointsVisible(dayCount <= 62);
    sobrela->setPointsVisible(dayCount <= 62);
    chart->addSeries(sales);
    chart->addSeries(sobrela);

    // Labels on whole days only, every `step` days, in the locale's short date.
    auto *days = new QCategoryAxis;
    days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    if (dayCount > 0) {
        const int step = std::max(1, (dayCount + MaxDateLabels - 1) / MaxDateLabels);
        const QDate first = m_data.days().front().date;
        days->setStartValue(dayValue(first) - MsPerDay / 2);
        for (int i = 0; i < dayCount; i += step) {
            const QDate date = first.addDays(i);
            days->append(DisplayFormat::shortDate(date), dayValue(date));
        }
        days->setRange(
            dayValue(first) - MsPerDay / 2, dayValue(m_data.days().back().date) + MsPerDay / 2);
    }
    chart->addAxis(days, Qt::AlignBottom);
    sales->attachAxis(days);
    sobrela->attachAxis(days);

    QValueAxis *salesAxis = newAmountAxis(tr("VENDA"), salesLow, salesHigh);
    chart->addAxis(salesAxis, Qt::AlignLeft);
    sales->attachAxis(salesAxis);
    QValueAxis *sobrelaAxis = newAmountAxis(tr("SOBRELA"), sobrelaLow, sobrelaHigh);
    chart->addAxis(sobrelaAxis, Qt::AlignRight);
    sobrela->attachAxis(sobrelaAxis);
    // Each axis in its series' colour, so that two scales cannot be mixed up.
    salesAxis->setTitleBrush(sales->color());
    salesAxis->setLabelsColor(sales->color());
    sobrelaAxis->setTitleBrush(sobrela->color());
    sobrelaAxis->setLabelsColor(sobrela->color());
    sobrelaAxis->setGridLineVisible(false);

    auto *view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("chtDias"));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

QChartView *ChartWindow::buildCustomersChart()
{
    QChart *chart
        = newChart(tr("Os %1 clientes de maior SOBRELA").arg(SalesChartData::TopCustomerCount));
    auto *set = new QBarSet(tr("SOBRELA"));
    set->setObjectName(QStringLiteral("SOBRELA"));
    QStringList names;
    double low = 0, high = 0;
    // Bars are drawn from the bottom up: the highest goes last, to the top.
    const std::vector<SalesChartData::Customer> &customers = m_data.topCustomers();
    for (auto customer = customers.rbegin(); customer != customers.rend(); ++customer) {
        QString name = customer->name.trimmed();
        if (name.isEmpty())
            name = tr("(vazio)");
        if (name.size() > MaxCustomerNameLength)
            name = name.left(MaxCustomerNameLength - 1).trimmed() + QChar(0x2026);
        // The axis keeps one bar per distinct label: two customers of the
        // same name are told apart by their code.
        if (names.contains(name))
            name += QStringLiteral(" (%1)").arg(customer->code);
        names << name;
        const double value = toChartValue(customer->sobrela);
        *set << value;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    auto *series = new QHorizontalBarSeries;
    series->setObjectName(QStringLiteral("SOBRELA"));
    series->append(set);
    chart->addSeries(series);
    chart->legend()->setVisible(false);

    auto *customerAxis = new QBarCategoryAxis;
    customerAxis->append(names);
    chart->addAxis(customerAxis, Qt::AlignLeft);
    series->attachAxis(customerAxis);
    QValueAxis *amountAxis = newAmountAxis(tr("SOBRELA"), low, high);
    amountAxis->setTickCount(std::min(amountAxis->tickCount(), 5));
    amountAxis->applyNiceNumbers();
    chart->addAxis(amountAxis, Qt::AlignBottom);
    series->attachAxis(amountAxis);

    auto *view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("chtClientes"));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

QImage ChartWindow::chartsImage() const
{
    return m_charts->grab().toImage();
}

void ChartWindow::saveImage(const QString &fileName) const
{
    const QImage image = chartsImage();
    OutputFile::write(fileName, [&image, &fileName](QIODevice &device) {
        if (!image.save(&device, "PNG"))
            throw Error(tr("Não foi possível gravar a imagem em \"%1\".")
                            .arg(QDir::toNativeSeparators(fileName)));
    });
}

void ChartWindow::askSaveImage()
{
    QFileDialog dialog(this, tr("Salvar gráfico"), m_lastFolder, tr("Imagem PNG (*.png)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(tr("grafico.png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().first();
    m_lastFolder = QFileInfo(fileName).absolutePath();
    ErrorBox::guard(this, [this, &fileName] { saveImage(fileName); });
}

void ChartWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Sobrela
