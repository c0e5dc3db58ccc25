/*
 * Finds the salespeople who have items in a period and produces one report for each of them. Each
 * turn searches on the shared session, prints through an engine made for that report, and lets a
 * presenter pass the finished pages to the caller's delivery. The presenter also records errors
 * and whether the delivery returned, and each turn's outcome is built from that. The session's
 * item list is replaced at each turn, so search, totals and printing have to stay in this order.
 */
#include "ReportBatch.h"

#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/report/ReportOwner.h"
#include "core/report/ReportPresenter.h"
#include "core/report/TRDprint.h"
#include "core/settings/ErrorText.h"
#include "core/summary/SalesSummary.h"
#include "SalesSession.h"

#include <QSet>

namespace Sobrela {

namespace {

// Hands the closed report to the delivery, unless an engine error (the page
// limit) left it incomplete: such a report is not delivered at all.
class BatchPresenter : public ReportPresenter
{
public:
    // Both arguments are kept as references and must outlive the presenter. In run() they do, as
    // the engine that owns it ends with each turn.
    BatchPresenter(
        const ReportBatch::Salesperson &salesperson, const ReportBatch::Delivery &deliver)
        : m_salesperson(salesperson)
        , m_deliver(deliver)
    { }

    void showError(const QString &message) override
    {
        // The first message is kept and later ones are ignored.
        if (m_error.isEmpty())
            m_error = message;
    }
    void showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) override
    {
        if (!m_error.isEmpty())
            return;
        // The flag is set only after the delivery returns, so one that throws does not count as
        // delivered.
        m_deliver(m_salesperson, engine, pages);
        m_delivered = true;
    }

    const QString &error() const { return m_error; }
    bool delivered() const { return m_delivered; }

private:
    const ReportBatch::Salesperson &m_salesperson;
    const ReportBatch::Delivery &m_deliver;
    QString m_error;
    bool m_delivered = false;
};

} // namespace

std::vector<ReportBatch::Salesperson> ReportBatch::withItems(const SalesSummary &summary)
{
    // A line without items gets no report, and the summary's order is kept.
    std::vector<Salesperson> salespeople;
    for (const SalesSummary::Line &line : summary.lines()) {
        if (line.items > 0)
            salespeople.push_back({ line.code, line.name });
    }
    return salespeople;
}

std::vector<ReportBatch::Salesperson> ReportBatch::withItems(
    SalesSession &session, QDate firstDay, QDate lastDay, int filterPosition)
{
    const SqlQuery &list = session.salespeople();
    const SqlField codfunc = list.fieldByName(QStringLiteral("codfunc"));
    const SqlField nome = list.fieldByName(QStringLiteral("nome"));
    // A query of its own leaves the session's item list untouched.
    SqlQuery rows(&session.readConnection(), QStringLiteral("qryVendedores"));
    rows.setSql(SalesSummary::salespeopleStatement(filterPosition));
    rows.paramByName(QStringLiteral("d1")).setDate(firstDay);
    rows.paramByName(QStringLiteral("d2")).setDate(lastDay);
    rows.open();
    // The server's answer serves only as a set of codes; names and order come from the list.
    QSet<qint64> withItems;
    const SqlField found = rows.fieldByName(QStringLiteral("codfunc"));
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (!found.isNullAt(row))
            withItems.insert(found.largeIntAt(row));
    }
    std::vector<Salesperson> salespeople;
    // Going through the list keeps its order and drops codes that the server found but the list
    // does not hold.
    for (int row = 0; row < list.recordCount(); ++row) {
        const qint64 code = codfunc.largeIntAt(row);
        if (withItems.contains(code))
            salespeople.push_back({ static_cast<qint32>(code), nome.stringAt(row) });
    }
    return salespeople;
}

QString ReportBatch::label(const Salesperson &salesperson)
{
    // The name is filled in last, so a "%1" inside a name is not taken for a placeholder.
    return tr("%1 %2").arg(salesperson.code).arg(salesperson.name);
}

std::vector<ReportBatch::Outcome> ReportBatch::run(SalesSession &session,
    const std::vector<Salesperson> &salespeople, QDate firstDay, QDate lastDay, int filterPosition,
    const Delivery &deliver, const Progress &progress)
{
    std::vector<Outcome> outcomes;
    for (size_t i = 0; i < salespeople.size(); ++i) {
        const Salesperson &salesperson = salespeople[i];
        // Stopping comes before the outcome is made, so the salesperson it stopped at has no entry
        // in the result.
        if (progress && !progress(static_cast<int>(i), salesperson))
            break;
        Outcome outcome { salesperson, false, QString() };
        try {
            // The totals and the printing below both read what this search leaves in the session.
            session.search(salesperson.code, firstDay, lastDay, filterPosition);
            // An engine and a report of its own: nothing one report leaves
            // open reaches the next.
            TRDprint engine(std::make_shared<ReportOwner>());
            auto presenter = std::make_unique<BatchPresenter>(salesperson, deliver);
            // The engine takes over the presenter, so a reference is kept for reading its record
            // after printing. It is valid only while the engine lives, that is, inside this block.
            const BatchPresenter &shown = *presenter;
            engine.setPresenter(std::move(presenter));
            engine.OnNewPage = [firstDay, lastDay](TRDprint &sender, int page) {
                SalesSession::placeReportHeader(sender, page, firstDay, lastDay);
            };
            session.printReport(engine, session.reportTotals());
            outcome.delivered = shown.delivered();
            // A reported error is the more exact message and goes first. The second message covers
            // a print that ended with neither an error nor a delivered report.
            if (!shown.error().isEmpty())
                outcome.failure
                    = tr("o relatório ficou incompleto e não foi gravado: %1").arg(shown.error());
            else if (!outcome.delivered)
                outcome.failure = tr("o relatório não foi concluído");
        } catch (const Error &error) {
            outcome.failure = error.message();
        } catch (const std::exception &error) {
            outcome.failure = ErrorText::unexpected(error);
        }
        outcomes.push_back(outcome);
    }
    return outcomes;
}

} // namespace Sobrela
