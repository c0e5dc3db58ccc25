#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Sobrela {

class ReportPages;
class SalesSession;
class SalesSummary;
class TRDprint;

// Every salesperson's report in one go: for each salesperson given, the item
// search and the margin report exactly as "Imprimir" makes them for one, each
// a report of its own handed to the delivery (a file, a print job). A
// failure of one salesperson (the search, the layout, an engine error that
// leaves the report incomplete, the delivery) is kept with its message and
// the batch goes on with the next; what was delivered stays delivered.
class ReportBatch
{
    Q_DECLARE_TR_FUNCTIONS(ReportBatch)

public:
    struct Salesperson
    {
        qint32 code = 0;
        QString name;
    };
    struct Outcome
    {
        Salesperson salesperson;
        bool delivered = false;
        QString failure; // the message, when not delivered
    };
    // Writes or prints one closed report; throws Error in the user's words.
    using Delivery = std::function<void(
        const Salesperson &, TRDprint &engine, const std::shared_ptr<ReportPages> &pages)>;
    // Called before each report with its position (from 0); false stops the
    // batch there, with the reports before it delivered.
    using Progress = std::function<bool(int position, const Salesperson &)>;

    // The salespeople of a summary with at least one item, in its order.
    static std::vector<Salesperson> withItems(const SalesSummary &summary);
    // The same without a summary at hand: the salespeople of the session's
    // list (opened by listSalespeople()) with at least one item of the search
    // in the period, in the list's order, asked of the server in one light
    // statement (the items are fetched once, by each salesperson's search).
    static std::vector<Salesperson> withItems(
        SalesSession &session, QDate firstDay, QDate lastDay, int filterPosition);

    // Runs the batch on the session (whose item result it replaces).
    // Returns one outcome per report begun; fewer than asked when the
    // progress stopped it.
    static std::vector<Outcome> run(SalesSession &session,
        const std::vector<Salesperson> &salespeople, QDate firstDay, QDate lastDay,
        int filterPosition, const Delivery &deliver, const Progress &progress = {});

    // "3 Ana Souza": how the messages name a salesperson.
    static QString label(const Salesperson &salesperson);
};

} // namespace Sobrela
