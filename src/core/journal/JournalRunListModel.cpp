/*
 * Presents journal runs as a read-only Qt table. setRuns replaces the list as a model reset, and
 * data turns a run's stored codes, dates and optional fields into text when a view asks for a
 * cell. The wording of the status is kept in statusText, which is static so that it can be used
 * without a model.
 */
#include "JournalRunListModel.h"

#include "core/money/DisplayFormat.h"

#include <QLocale>

namespace Sobrela {

JournalRunListModel::JournalRunListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void JournalRunListModel::setRuns(const QList<PriceJournal::Run> &runs)
{
    beginResetModel();
    m_runs = runs;
    endResetModel();
}

// Works from the stored code. A code that matches none of the three tests ends as "em andamento",
// so a new ending needs a branch of its own here.
QString JournalRunListModel::statusText(const PriceJournal::Run &run)
{
    // The message says what the run met: items kept, a connection lost.
    if (run.status == QLatin1String("concluida"))
        return run.message.isEmpty() ? tr("concluída") : tr("concluída: %1").arg(run.message);
    if (run.status == QLatin1String("interrompida"))
        return run.message.isEmpty() ? tr("interrompida pelo usuário")
                                     : tr("interrompida: %1").arg(run.message);
    // The position always shows here: failedAt 4 with the message "x" gives "falhou no item 4: x".
    if (run.status == QLatin1String("falhou"))
        return tr("falhou no item %1: %2").arg(run.failedAt).arg(run.message);
    // A run whose connection is gone is found and marked when the runs are read.
    return tr("em andamento");
}

int JournalRunListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_runs.size());
}

int JournalRunListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count;
}

QVariant JournalRunListModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reset may lie past the new list's end; this check stops it ahead
    // of at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const PriceJournal::Run &run = m_runs.at(index.row());
    if (role == RunIdRole)
        return run.id;
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == Items || index.column() == SobrelaChange;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const QLocale locale;
    switch (index.column()) {
    case When:
        // The server's clock, as it gave it.
        return locale.toString(run.started.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + run.started.time().toString(QStringLiteral("HH:mm:ss"));
    case Who:
        // The three names go in with one arg call, so a "%1" inside a user or computer name is not
        // taken for a place to fill.
        return tr("%1 em %2 (%3)").arg(run.osUser, run.computer, run.dbUser);
    case Operation: {
        const QString text = PriceJournal::operationText(run.operation);
        // undoes is 0 for a run that undid nothing. An undo of run 12 reads "Desfazer a execução
        // 12".
        return run.undoes > 0 ? tr("%1 a execução %2").arg(text).arg(run.undoes) : text;
    }
    case Salesperson:
        if (!run.salesperson)
            return QString();
        // A code with no name found for it is shown alone, as "7", without the dash.
        return run.salespersonName.isEmpty()
            ? QString::number(*run.salesperson)
            : tr("%1 - %2").arg(*run.salesperson).arg(run.salespersonName);
    case Period:
        // The first day alone decides whether there is a period; a single edit, for one, sets no
        // days in its header.
        if (!run.firstDay.isValid())
            return QString();
        return tr("%1 a %2").arg(locale.toString(run.firstDay, QStringLiteral("dd/MM/yyyy")),
            locale.toString(run.lastDay, QStringLiteral("dd/MM/yyyy")));
    case Items:
        return locale.toString(run.items);
    case Status:
        return statusText(run);
    case SobrelaChange:
        return DisplayFormat::amount(run.sobrelaChange, locale);
    default:
        return QVariant();
    }
}

QVariant JournalRunListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case When:
        return tr("QUANDO");
    case Who:
        return tr("QUEM");
    case Operation:
        return tr("OPERAÇÃO");
    case Salesperson:
        return tr("VENDEDOR");
    case Period:
        return tr("PERÍODO");
    case Items:
        return tr("ITENS");
    case Status:
        return tr("SITUAÇÃO");
    case SobrelaChange:
        return tr("VARIAÇÃO DA SOBRELA");
    default:
        return QVariant();
    }
}

} // namespace Sobrela
