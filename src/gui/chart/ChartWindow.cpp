#include "ChartWindow.h"

#include "core/common/Error.h"
#include "core/money/DisplayFormat.h"
#include "core/platform/OutputFile.h"
#include "gui/common/ErrorBox.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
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
#include <QRegularExpression>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Sobrela {

namespace {

// More date labels than this crowd the axis at the width the chart gets on
// a 1366-pixel screen at 125 %.
constexpr int MaxDateLabels = 7;
constexpr int MaxFullDateLabels = 4;
// Amount labels are wider across (on the customers' chart) than up the side.
constexpr int MaxAmountTicksUp = 6;
constexpr int MaxAmountTicksAcross = 3;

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

// The locale's short date without its year ("dd/MM" for pt_BR), for a period
// within one year, whose year the window's title gives; empty where the year
// sits between day and month.
QString dayMonthFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression year(QStringLiteral("^y+[^dMy]*|[^dMy]*y+$"));
    format.remove(year);
    return format.contains(QLatin1Char('y')) ? QString() : format;
}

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

// The smallest of 1, 2 and 5 times a power of ten that is at least `least`.
double roundStep(double least)
{
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double factor : { 1.0, 2.0, 5.0 })
        if (factor * power >= least)
            return factor * power;
    return 10.0 * power;
}

QValueAxis *newAmountAxis(const QString &title, double low, double high, int maxTicks)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    // Zero stays in sight, and a flat line gets some room.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (high - low < 1.0)
        high = low + 1.0;
    // Ticks on round amounts counted from zero, while the range hugs the
    // values: a small loss on one day does not take a whole tick below zero.
    const double margin = (high - low) * 0.04;
    axis->setRange(low < 0 ? low - margin : 0.0, high > 0 ? high + margin : 0.0);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    const double step = roundStep((high - low) / maxTicks);
    axis->setTickInterval(step);
    // Cents only where the ticks fall between whole amounts.
    axis->setLabelFormat(step >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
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
    chartsLayout->addWidget(buildDaysChart(), 1);
    chartsLayout->addWidget(buildCustomersChart(), 1);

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
    double low = 0, high = 0;
    for (const SalesChartData::Day &day : m_data.days()) {
        const double x = dayValue(day.date);
        const double sale = toChartValue(day.sales);
        const double over = toChartValue(day.sobrela);
        sales->append(x, sale);
        sobrela->append(x, over);
        low = std::min({ low, sale, over });
        high = std::max({ high, sale, over });
    }
    const int dayCount = static_cast<int>(m_data.days().size());
    // Single days stay visible as dots where there is no line between them.
    sales->setPointsVisible(dayCount <= 62);
    sobrela->setPointsVisible(dayCount <= 62);
    chart->addSeries(sales);
    chart->addSeries(sobrela);
    connect(sales, &QLineSeries::hovered, this, &ChartWindow::showDayTip);
    connect(sobrela, &QLineSeries::hovered, this, &ChartWindow::showDayTip);

    // Labels on whole days only, every `step` days: day and month within one
    // year, the whole short date (and fewer labels) across years.
    auto *days = new QCategoryAxis;
    days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    if (dayCount > 0) {
        const QDate first = m_data.days().front().date;
        const QDate last = m_data.days().back().date;
        const QLocale locale;
        const QString format = first.year() == last.year() ? dayMonthFormat(locale) : QString();
        const int maxLabels = format.isEmpty() ? MaxFullDateLabels : MaxDateLabels;
        const int step = std::max(1, (dayCount + maxLabels - 1) / maxLabels);
        days->setStartValue(dayValue(first) - MsPerDay / 2);
        for (int i = 0; i < dayCount; i += step) {
            const QDate date = first.addDays(i);
            days->append(format.isEmpty() ? DisplayFormat::shortDate(date, locale)
                                          : locale.toString(date, format),
                dayValue(date));
        }
        days->setRange(dayValue(first) - MsPerDay / 2, dayValue(last) + MsPerDay / 2);
    }
    chart->addAxis(days, Qt::AlignBottom);
    sales->attachAxis(days);
    sobrela->attachAxis(days);

    // One scale for both, so that the sobrela reads as the part of the sale it is.
    QValueAxis *amounts = newAmountAxis(QString(), low, high, MaxAmountTicksUp);
    chart->addAxis(amounts, Qt::AlignLeft);
    sales->attachAxis(amounts);
    sobrela->attachAxis(amounts);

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
    connect(set, &QBarSet::hovered, this, &ChartWindow::showCustomerTip);
    auto *series = new QHorizontalBarSeries;
    series->setObjectName(QStringLiteral("SOBRELA"));
    series->append(set);
    chart->addSeries(series);
    chart->legend()->setVisible(false);

    auto *customerAxis = new QBarCategoryAxis;
    customerAxis->append(names);
    chart->addAxis(customerAxis, Qt::AlignLeft);
    series->attachAxis(customerAxis);
    QValueAxis *amountAxis = newAmountAxis(tr("SOBRELA"), low, high, MaxAmountTicksAcross);
    chart->addAxis(amountAxis, Qt::AlignBottom);
    series->attachAxis(amountAxis);

    auto *view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("chtClientes"));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void ChartWindow::showDayTip(const QPointF &point, bool entered)
{
    if (!entered || m_data.days().empty()) {
        QToolTip::hideText();
        return;
    }
    const auto &days = m_data.days();
    const double fromFirst = (point.x() - dayValue(days.front().date)) / MsPerDay;
    const auto index = static_cast<size_t>(
        std::clamp(std::lround(fromFirst), 0L, static_cast<long>(days.size()) - 1));
    const SalesChartData::Day &day = days[index];
    QToolTip::showText(QCursor::pos(),
        tr("%1\nVENDA: %2\nSOBRELA: %3")
            .arg(DisplayFormat::shortDate(day.date), DisplayFormat::amount(day.sales),
                DisplayFormat::amount(day.sobrela)));
}

void ChartWindow::showCustomerTip(bool entered, int bar)
{
    const auto &customers = m_data.topCustomers();
    // The bars run from the lowest of the ten up.
    const int index = static_cast<int>(customers.size()) - 1 - bar;
    if (!entered || index < 0 || index >= static_cast<int>(customers.size())) {
        QToolTip::hideText();
        return;
    }
    const SalesChartData::Customer &customer = customers[static_cast<size_t>(index)];
    QToolTip::showText(QCursor::pos(),
        tr("%1\nSOBRELA: %2").arg(customer.name, DisplayFormat::amount(customer.sobrela)));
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
