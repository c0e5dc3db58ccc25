#pragma once

#include "core/common/Error.h"
#include "core/data/SqlParam.h"
#include "PriceSource.h"
#include "PriceStore.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Sobrela {

class DbConnection;
class StatementRunner;

// The journal of stored table prices: one row per price stored by the
// correction, the zeroing, the edit dialog or an undo, grouped in runs.
//
// It lives in a database of its own on the order database's server (never in
// the order database, which belongs to the order-entry software), reached
// over the same connection, so that one transaction covers a store and its
// journal row. It creates that database and its tables on first use. When it
// cannot (no rights, no database), it is unavailable for the rest of the
// session, and no price is stored without it unless the front end's consent
// (setConsent) allows it first, before anything is written.
//
// A run under way holds a named lock of the server (GET_LOCK) for as long as
// its connection lives. A run still "em_andamento" whose lock is free lost its
// connection: listing the runs or starting the next one marks it
// "interrompida", with the items its journal rows count. Server locks are
// visible to every account, unlike other users' connections.
//
// The database name is an identifier and is checked (letters, digits, "_");
// every value goes as a bound parameter.
class PriceJournal
{
public:
    static QString defaultDatabase() { return QStringLiteral("sobrela_historico"); }
    static bool isValidDatabaseName(const QString &name);

    enum class Operation { Correction, Zeroing, Edit, Undo };
    static QString operationCode(Operation operation);
    static QString operationText(const QString &code);

    struct RunHeader
    {
        Operation operation = Operation::Correction;
        std::optional<qint32> salesperson;
        QDate firstDay;
        QDate lastDay;
        std::optional<int> invoicing; // the item search's filter
        std::optional<bool> onlyZero; // "SOMENTE P.TABELA ZERADA"
        qint64 undoes = 0; // the run an undo reverts
    };

    struct Run
    {
        qint64 id = 0;
        QDateTime started; // server time
        QString operation;
        QString dbUser;
        QString osUser;
        QString computer;
        std::optional<qint32> salesperson;
        QString salespersonName;
        QDate firstDay;
        QDate lastDay;
        std::optional<int> invoicing;
        std::optional<bool> onlyZero;
        int items = 0;
        QString status; // em_andamento, concluida, interrompida, falhou
        int failedAt = 0;
        QString message;
        qint64 undoes = 0;
        double sobrelaChange = 0.0; // by the items' current quantity and unit price
    };

    struct Item
    {
        qint64 id = 0;
        qint64 coditem = 0;
        std::optional<qint64> numped;
        std::optional<double> oldValue;
        std::optional<double> newValue;
        QString source; // a priceSourceCode, empty where none applies
        std::optional<double> surcharge;
        bool exists = false; // the item is still in pedidoitens
        std::optional<double> current;
    };

    struct UndoResult
    {
        qint64 undoRun = 0;
        // newValue is the value put back; an item already at it is listed, not written.
        QList<Item> restored;
        QList<Item> leftAlone; // current tells what is there now; !exists: item gone
    };

    // What a refused consent throws: nothing was stored.
    class Declined : public Error
    {
    public:
        using Error::Error;
    };
    // Asked, with the question to put to the user, before a price is stored
    // without the journal; true allows it.
    using Consent = std::function<bool(const QString &question)>;

    PriceJournal(DbConnection *connection, const QString &database = defaultDatabase());

    QString database() const { return m_database; }
    // Where the listings (runs(), run(), items()) read: the session's reads,
    // which may be a replica; the connection above unless set. Everything
    // else, the undo's own reads included, goes to the connection above.
    void setReadConnection(StatementRunner *reads) { m_reads = reads; }

    // Creates the database and its tables when they are missing. False, with
    // the reason kept, when the journal cannot be used.
    bool ensureReady();
    // Gives up the journal for this session, for a reason found elsewhere.
    void setUnavailable(const QString &reason) { markUnavailable(reason); }
    bool isUnavailable() const { return m_state == State::Unavailable; }
    QString problem() const { return m_problem; }
    // The message about an unavailable journal, the first time it is asked
    // for; empty afterwards, after a consent was asked, and while the journal works.
    QString takeWarning();

    void setConsent(Consent consent) { m_consent = std::move(consent); }
    // Before a price is stored without the journal: asks the consent, and
    // throws Declined (nothing stored) when it refuses or there is none.
    void allowStoringWithout();

    // Writes a run's header and takes the run's lock, in one transaction.
    // 0 when the journal is unavailable (and then it stays so).
    qint64 beginRun(const RunHeader &header);
    enum class Ending { Complete, Stopped, Failed };
    // Records how the run ended and gives up its lock. Never throws: a run
    // cut by a lost connection keeps its header until it is found abandoned.
    void finishRun(qint64 run, Ending ending, int items, int failedAt = 0,
        const QString &message = QString()) noexcept;

    // Stores table prices with their journal rows, inside the caller's
    // transaction (see PriceStore), in this journal's tables.
    PriceStore &store() { return *m_store; }
    // Inside the zeroing's transaction, before its update, with its conditions;
    // the items are locked for the update. Returns the count of items recorded.
    qint64 recordZeroing(qint64 run, QDate firstDay, QDate lastDay, qint32 salesperson);
    // The zeroing's `update` inside one transaction with the journal rows of
    // the items it changes, taken by the same conditions just before it.
    // Without a usable journal `update` runs by itself, once allowed (see
    // allowStoringWithout). Returns the run, or 0.
    qint64 zeroing(
        QDate firstDay, QDate lastDay, qint32 salesperson, const std::function<void()> &update);
    // The edit dialog's store, with its header and journal row, in one
    // transaction, where the item's price still is `price.expected`. Returns
    // whether it was stored (false: the item was changed since, or is gone,
    // and nothing is kept). No value when the journal could not be used: then
    // nothing was stored.
    std::optional<bool> storeEdit(const PriceStore::Price &price);

    // Runs of the order database, newest first, started between the two days
    // (server dates, both included; a null day leaves that side open).
    QList<Run> runs(QDate from = QDate(), QDate to = QDate());
    std::optional<Run> run(qint64 id);
    QList<Item> items(qint64 run);

    // Puts back the old value of the run's items (all, or those whose codes
    // are given) where the current value still equals what the run stored,
    // in one transaction, recorded as a run of its own (none when nothing had
    // to be written: undoRun is 0). Items changed since, or gone, are left alone
    // and listed. Throws DbError, Error.
    UndoResult undo(qint64 run, const QSet<qint64> &onlyItems = {});

    // The server lock a run holds while it is under way.
    QString runLockName(qint64 run) const;
    // Marks "interrompida" the runs under way whose connection is gone; a
    // failure other than a lost connection leaves them as they were.
    void markAbandonedRuns();
    // How often work that met another session's lock is tried in all.
    static constexpr int LockAttempts = 5;

private:
    enum class State { Unknown, Ready, Unavailable };
    QString table(const char *name) const;
    void markUnavailable(const QString &reason);
    qint64 insertHeader(const RunHeader &header, const char *status, int items);
    qint64 lastInsertId();
    QList<Run> runsOn(StatementRunner &source, QDate from, QDate to);
    std::optional<Run> runOn(StatementRunner &source, qint64 id);
    QList<Item> itemsOn(StatementRunner &source, qint64 run);
    StatementRunner &reads() const;
    QString unavailableText() const;
    UndoResult undoOnce(qint64 run, const Run &original, const QList<Item> &recorded,
        const QSet<qint64> &onlyItems);

    DbConnection *m_connection;
    StatementRunner *m_reads = nullptr;
    QString m_database;
    State m_state = State::Unknown;
    QString m_problem;
    bool m_warned = false;
    Consent m_consent;
    QString m_osUser;
    QString m_computer;
    std::unique_ptr<PriceStore> m_store;
};

} // namespace Sobrela
