#pragma once

#include "PriceJournal.h"

#include <QAbstractTableModel>

namespace Sobrela {

// The journal's runs as the history window lists them, newest first: when,
// who, operation, salesperson, period, items, how it ended and the change in
// sobrela. RunIdRole gives a row's run id.
class JournalRunListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int RunIdRole = Qt::UserRole + 1;
    enum Column { When, Who, Operation, Salesperson, Period, Items, Status, SobrelaChange, Count };

    explicit JournalRunListModel(QObject *parent = nullptr);

    void setRuns(const QList<PriceJournal::Run> &runs);
    const PriceJournal::Run &run(int row) const { return m_runs.at(row); }

    // How a run ended, in words.
    static QString statusText(const PriceJournal::Run &run);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<PriceJournal::Run> m_runs;
};

} // namespace Sobrela
