// The chart window of a build without Qt Charts (the Windows build, when the
// archive serves no Qt Charts source to build it from): the same window and
// controls, saying that this installation draws no chart, so that the rest of
// the program is built and behaves as everywhere else.
#include "ChartWindow.h"

#include "core/common/Error.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Sobrela {

ChartWindow::ChartWindow(SalesChartData data, const QString &subtitle, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("frmGrafico"));
    setWindowTitle(tr("Gráfico"));
    setAttribute(Qt::WA_DeleteOnClose);

    lblTitulo = new QLabel(subtitle, this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    m_charts = new QLabel(tr("Esta instalação do Sobrela não desenha gráficos."), this);
    m_charts->setObjectName(QStringLiteral("pnlGraficos"));
    btnSalvarPng = new QPushButton(tr("Salvar PNG…"), this);
    btnSalvarPng->setObjectName(QStringLiteral("btnSalvarPng"));
    btnSalvarPng->setEnabled(false);
    btnFechar = new QPushButton(tr("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSalvarPng);
    buttons->addWidget(btnFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitulo);
    layout->addWidget(m_charts, 1, Qt::AlignCenter);
    layout->addLayout(buttons);
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);
    btnFechar->setDefault(true);
}

QImage ChartWindow::chartsImage() const
{
    return QImage();
}

void ChartWindow::saveImage(const QString &) const
{
    throw Error(tr("Esta instalação do Sobrela não desenha gráficos."));
}

void ChartWindow::askSaveImage() { }

void ChartWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Sobrela
