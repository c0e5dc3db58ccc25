/*
 * Records price changes in two tables of a database of its own and puts recorded prices back.
 * ensureReady probes for the tables, creates them when it can, and settles m_state, on which
 * recording depends. A long run goes through beginRun, its item rows and finishRun, with a named
 * server lock telling a live run from a dead one; an edit or an undo writes header and rows in one
 * transaction. Writing stays on m_connection, because transactions, locks and last_insert_id
 * belong to a connection, while the history lists may read through m_reads.
 */
#include "PriceJournal.h"

#include "core/common/Error.h"
#include "core/data/DbConnection.h"
#include "core/data/DbError.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlParam.h"
#include "core/data/Transaction.h"
#include "core/platform/SystemIdentity.h"
#include "JournalSchema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>

#include <functional>

namespace Sobrela {

namespace {

// Takes a whole number from whichever type the result gives the column, so a query may return a
// count, a key or a comparison alike. A fraction is cut off (3.9 gives 3) and text that is no
// number gives 0. It does not test for null: where null means something, use optionalInt.
qint64 intAt(const ResultSet &rows, int row, int column)
{
    switch (rows.columnType(column)) {
    case FieldType::Integer:
        return rows.int32At(row, column);
    case FieldType::LargeInt:
        return rows.int64At(row, column);
    case FieldType::Float:
        return static_cast<qint64>(rows.doubleAt(row, column));
    default:
        return rows.textAt(row, column).toLongLong();
    }
}

std::optional<qint64> optionalInt(const ResultSet &rows, int row, int column)
{
    if (rows.isNull(row, column))
        return std::nullopt;
    return intAt(rows, row, column);
}

std::optional<double> optionalDouble(const ResultSet &rows, int row, int column)
{
    if (rows.isNull(row, column))
        return std::nullopt;
    switch (rows.columnType(column)) {
    case FieldType::Integer:
        return rows.int32At(row, column);
    case FieldType::LargeInt:
        return static_cast<double>(rows.int64At(row, column));
    case FieldType::Float:
        return rows.doubleAt(row, column);
    // A column of another type, text included, counts as no value and is not parsed.
    default:
        return std::nullopt;
    }
}

// Null becomes an empty string, so callers need one isEmpty test for both.
QString textAt(const ResultSet &rows, int row, int column)
{
    return rows.isNull(row, column) ? QString() : rows.textAt(row, column);
}

SqlParam int64Param(qint64 value)
{
    SqlParam p;
    p.setInt64(value);
    return p;
}

SqlParam textParam(const QString &value)
{
    SqlParam p;
    p.setText(value);
    return p;
}

SqlParam optionalDoubleParam(std::optional<double> value)
{
    SqlParam p;
    p.setDouble(value);
    return p;
}

SqlParam dateParam(QDate day)
{
    SqlParam p;
    p.setDate(day);
    return p;
}

} // namespace

// table() puts the name between backticks without escaping it, so a backtick in it would end the
// identifier early. Letters outside ASCII are refused as well, and 64 characters is the server's
// limit for a database name.
bool PriceJournal::isValidDatabaseName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name) {
        const bool ascii = c.unicode() < 128;
        if (!ascii || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// These codes are stored in the operacao column and read back by operationText. Changing one would
// leave the rows already written without their translated text.
QString PriceJournal::operationCode(Operation operation)
{
    switch (operation) {
    case Operation::Correction:
        return QStringLiteral("correcao");
    case Operation::Zeroing:
        return QStringLiteral("zeragem");
    case Operation::Edit:
        return QStringLiteral("edicao");
    case Operation::Undo:
        return QStringLiteral("desfazer");
    }
    return QString();
}

QString PriceJournal::operationText(const QString &code)
{
    if (code == QLatin1String("correcao"))
        return QCoreApplication::translate("PriceJournal", "Correção");
    if (code == QLatin1String("zeragem"))
        return QCoreApplication::translate("PriceJournal", "Zerar P. Tabela");
    if (code == QLatin1String("edicao"))
        return QCoreApplication::translate("PriceJournal", "Edição");
    if (code == QLatin1String("desfazer"))
        return QCoreApplication::translate("PriceJournal", "Desfazer");
    // An unknown code is shown as it is.
    return code;
}

// m_store's initializer uses the database, user and computer names, so those members must be
// declared ahead of it in the class. The names are cut to 128 and 255 characters before they are
// used as parameters. A bad database name settles the state here, and ensureReady then answers
// false without sending a statement.
PriceJournal::PriceJournal(DbConnection *connection, const QString &database)
    : m_connection(connection)
    , m_database(database)
    , m_osUser(SystemIdentity::userName().left(128))
    , m_computer(SystemIdentity::computerName().left(255))
    , m_store(std::make_unique<PriceStore>(connection, table("itens"), m_osUser, m_computer))
{
    if (!isValidDatabaseName(database))
        markUnavailable(QCoreApplication::translate("PriceJournal",
            "o nome \"%1\" dado em sobrela.cnf não serve para um banco de dados (use só letras, "
            "dígitos e _).")
                            .arg(database));
}

QString PriceJournal::table(const char *name) const
{
    return QLatin1Char('`') + m_database + QStringLiteral("`.") + QLatin1String(name);
}

void PriceJournal::markUnavailable(const QString &reason)
{
    m_state = State::Unavailable;
    m_problem = reason;
}

QString PriceJournal::unavailableText() const
{
    return QCoreApplication::translate(
        "PriceJournal", "O histórico de preços (banco \"%1\") não pode ser usado: %2")
        .arg(m_database, m_problem);
}

// Gives the warning text once and an empty string from then on, also when allowStoringWithout has
// already put the matter to the user.
QString PriceJournal::takeWarning()
{
    if (m_state != State::Unavailable || m_warned)
        return QString();
    m_warned = true;
    return unavailableText()
        + QCoreApplication::translate("PriceJournal",
            "\n\nNenhum preço será gravado sem registro no histórico sem que o programa "
            "pergunte antes.");
}

// Returns if the user agrees to store without a record and throws Declined if not. With no
// m_consent set there is nobody to ask, and that counts as a refusal. Call it before storing
// anything, since its message says that no price was stored.
void PriceJournal::allowStoringWithout()
{
    // Asked once, it need not be told again afterwards.
    m_warned = true;
    const QString question = unavailableText()
        + QCoreApplication::translate("PriceJournal",
            "\n\nGravar os preços mesmo assim, sem registro no histórico? O que for gravado "
            "agora não poderá ser desfeito pelo Histórico.");
    if (m_consent && m_consent(question))
        return;
    throw Declined(QCoreApplication::translate("PriceJournal", "Nenhum preço foi gravado: %1")
                       .arg(unavailableText()));
}

// The first answer is kept: once Ready or Unavailable, no further probe is sent. A connection
// error is thrown with the state still Unknown, so the next call probes again.
bool PriceJournal::ensureReady()
{
    if (m_state != State::Unknown)
        return m_state == State::Ready;
    // The condition 1=0 returns no rows, yet the server must still find both tables and check the
    // right to read them.
    const QString probe = QStringLiteral("select 1 from %1 where 1=0 union all select 1 from %2 "
                                         "where 1=0")
                              .arg(table("execucoes"), table("itens"));
    try {
        try {
            m_connection->run(probe, {}, nullptr);
        } catch (const DbError &error) {
            // An error from the creation or from the second probe is not caught by this handler;
            // it goes to the outer one, which marks the journal unavailable.
            if (error.isConnectionError())
                throw;
            // Missing, or not visible to us: create what is missing, if we may,
            // as db/journal.sql does; it takes the name from a session variable.
            const SqlParam name = textParam(m_database);
            m_connection->run(QStringLiteral("set @sobrela_journal = ?"), { &name }, nullptr);
            m_connection->runScript(QByteArray(JournalSchema::Script));
            m_connection->run(probe, {}, nullptr);
        }
        m_state = State::Ready;
    } catch (const DbError &error) {
        // A dead server is no fault of the journal: the repair itself will say so.
        if (error.isConnectionError())
            throw;
        markUnavailable(error.message());
    }
    return m_state == State::Ready;
}

// The server keeps this value for each connection, so it must be read on the connection that did
// the insert and before another insert there.
qint64 PriceJournal::lastInsertId()
{
    ResultSet rows;
    m_connection->run(QStringLiteral("select last_insert_id()"), {}, &rows);
    return rows.rowCount() > 0 ? intAt(rows, 0, 0) : 0;
}

// Inserts one run's header and returns its id. It opens no transaction: beginRun, storeEdit and
// undoOnce each call it inside their own, and they choose the status and item count that fit.
// Parameters of absent fields are left unset, which keeps "no filter" apart from a filter that was
// 0 or false.
qint64 PriceJournal::insertHeader(const RunHeader &header, const char *status, int items)
{
    const SqlParam operation = textParam(operationCode(header.operation));
    const SqlParam osUser = textParam(m_osUser);
    const SqlParam computer = textParam(m_computer);
    SqlParam salesperson;
    if (header.salesperson)
        salesperson.setInt32(*header.salesperson);
    const SqlParam first = dateParam(header.firstDay);
    const SqlParam last = dateParam(header.lastDay);
    SqlParam invoicing;
    if (header.invoicing)
        invoicing.setInt32(*header.invoicing);
    SqlParam onlyZero;
    if (header.onlyZero)
        onlyZero.setInt32(*header.onlyZero ? 1 : 0);
    SqlParam undoes;
    if (header.undoes > 0)
        undoes.setInt64(header.undoes);
    const SqlParam count = int64Param(items);
    const SqlParam state = textParam(QString::fromLatin1(status));
    // coalesce gives a connection with no default database an empty name. markAbandonedRuns and
    // runsOn compare with the same expression, so the three must change together.
    m_connection->run(QStringLiteral("insert into %1 (banco, operacao, inicio, usuario_banco, "
                                     "usuario_so, computador, codfunc, dia_inicial, dia_final, "
                                     "faturamento, somente_zerada, desfaz, itens, situacao) "
                                     "values (coalesce(database(), ''), ?, now(6), current_user(), "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(table("execucoes")),
        { &operation, &osUser, &computer, &salesperson, &first, &last, &invoicing, &onlyZero,
            &undoes, &count, &state },
        nullptr);
    return lastInsertId();
}

QString PriceJournal::runLockName(qint64 run) const
{
    // Server locks are named across every database: the journal's own name,
    // hashed to keep within the 64 characters a name may have, tells apart
    // the runs of two journals on one server.
    const QByteArray digest
        = QCryptographicHash::hash(m_database.toUtf8(), QCryptographicHash::Md5).toHex();
    // The longest name is 8 + 16 + 1 + 19 = 44 characters, for a run id of 19 digits.
    return QStringLiteral("sobrela_%1_%2").arg(QString::fromLatin1(digest.left(16))).arg(run);
}

void PriceJournal::markAbandonedRuns()
{
    // A run holds its lock from before its header can be seen until after its
    // ending is written: under way with its lock free, its connection is gone.
    const SqlParam prefix = textParam(runLockName(0).chopped(1));
    const SqlParam message = textParam(
        QCoreApplication::translate("PriceJournal", "a conexão com o servidor caiu antes do fim"));
    try {
        ResultSet rows;
        // The prefix is runLockName(0) without its last character, the 0, so that concat(prefix,
        // id) gives for run 42 the very name beginRun locked. A change to the name's form must
        // keep the id at its end.
        m_connection->run(QStringLiteral("select id from %1 where banco = coalesce(database(), '') "
                                         "and situacao = 'em_andamento' "
                                         "and is_free_lock(concat(?, id)) = 1")
                              .arg(table("execucoes")),
            { &prefix }, &rows);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const SqlParam id = int64Param(intAt(rows, r, 0));
            // The status is tested again because the run may have ended since the select. The
            // items are counted from their rows, since the header still holds the 0 that beginRun
            // wrote.
            m_connection->run(
                QStringLiteral("update %1 e set situacao = 'interrompida', mensagem = ?, "
                               "itens = (select count(*) from %2 i where i.execucao = e.id) "
                               "where e.id = ? and e.situacao = 'em_andamento'")
                    .arg(table("execucoes"), table("itens")),
                { &message, &id }, nullptr);
        }
    } catch (const DbError &error) {
        // Only the history's account of old runs: where it cannot be written
        // now, they stay as they were and the work at hand goes on.
        if (error.isConnectionError())
            throw;
    }
}

// Commits the header at once, in a transaction of its own, so that a later rollback of the prices
// still leaves the run in the history. Returns the run's id, or 0 when the journal cannot be used;
// the caller must then settle whether to store without it. A run begun here has to be closed with
// finishRun, which also frees its lock.
qint64 PriceJournal::beginRun(const RunHeader &header)
{
    if (!ensureReady())
        return 0;
    try {
        markAbandonedRuns();
        // Nobody sees the header under way before its lock is held.
        Transaction transaction(*m_connection);
        const qint64 run = insertHeader(header, "em_andamento", 0);
        const SqlParam name = textParam(runLockName(run));
        // The lock belongs to the connection and not to the transaction: the commit below does not
        // free it, and it goes with the connection if that drops.
        m_connection->run(QStringLiteral("do get_lock(?, 0)"), { &name }, nullptr);
        transaction.commit();
        return run;
    } catch (const DbError &error) {
        if (error.isConnectionError())
            throw;
        // From here on ensureReady answers false, so later operations do not try the journal
        // again.
        markUnavailable(error.message());
        return 0;
    }
}

// Writes the ending and frees the lock. It must not throw, as zeroing calls it while handling an
// error that it throws on afterwards. Call it outside the price transaction, or a rollback would
// take the ending back too.
void PriceJournal::finishRun(
    qint64 run, Ending ending, int items, int failedAt, const QString &message) noexcept
{
    // A run of 0 means that nothing was recorded, so the value from beginRun can be passed on
    // untested.
    if (run <= 0)
        return;
    try {
        const char *status = ending == Ending::Complete ? "concluida"
            : ending == Ending::Stopped                 ? "interrompida"
                                                        : "falhou";
        const SqlParam state = textParam(QString::fromLatin1(status));
        const SqlParam count = int64Param(items);
        SqlParam at;
        // Other endings leave the position unset, which runsOn reads back as 0.
        if (ending == Ending::Failed)
            at.setInt64(failedAt);
        SqlParam text;
        if (!message.isEmpty())
            text.setText(message.left(4000));
        const SqlParam id = int64Param(run);
        m_connection->run(
            QStringLiteral("update %1 set situacao=?, itens=?, falha_item=?, mensagem=? where id=?")
                .arg(table("execucoes")),
            { &state, &count, &at, &text, &id }, nullptr);
    } catch (const std::exception &) {
        // The header stays "em_andamento": what was stored has its rows all the same.
    }
    // A try of its own, so that the lock is freed even when the update above failed. The header is
    // then under way with a free lock, and the next markAbandonedRuns sets it to "interrompida".
    try {
        // After the ending: a run seen under way has its lock held.
        const SqlParam name = textParam(runLockName(run));
        m_connection->run(QStringLiteral("do release_lock(?)"), { &name }, nullptr);
    } catch (const std::exception &) {
        // A connection gone has let go of its locks.
    }
}

// Copies each matching item's present price into the journal, with 0 as its new value, and returns
// the count that zeroing reports. It must run before the prices are zeroed and in the same
// transaction: afterwards ptabela would already be 0 and the old value lost. "for update" keeps
// others from changing those rows in between. Both days are included.
qint64 PriceJournal::recordZeroing(qint64 run, QDate firstDay, QDate lastDay, qint32 salesperson)
{
    const SqlParam id = int64Param(run);
    const SqlParam osUser = textParam(m_osUser);
    const SqlParam computer = textParam(m_computer);
    const SqlParam first = dateParam(firstDay);
    const SqlParam last = dateParam(lastDay);
    SqlParam code;
    code.setInt32(salesperson);
    return m_connection->run(
        QStringLiteral(
            "insert into %1 (execucao, coditem, numped, anterior, novo, momento, usuario_banco, "
            "usuario_so, computador) "
            "select ?, pedidoitens.coditem, pedidoitens.numped, pedidoitens.ptabela, 0, now(6), "
            "current_user(), ?, ? from pedidoitens, pedido "
            "where pedido.numped=pedidoitens.numped and pedido.dtpedido between ? and ? "
            "and pedido.codfunc=? for update")
            .arg(table("itens")),
        { &id, &osUser, &computer, &first, &last, &code }, nullptr);
}

// Stores one price with its record, both or neither. nullopt means that the journal cannot be used
// and nothing was stored, so the caller may ask and store without it; false means that the store
// did not take the price. Database errors in storing the price are thrown.
std::optional<bool> PriceJournal::storeEdit(const PriceStore::Price &price)
{
    if (!ensureReady())
        return std::nullopt;
    // Counts from 1: with a limit of 3, two lock conflicts are tried again and the third is
    // thrown. Each attempt opens a new transaction and inserts a new header.
    for (int attempt = 1;; ++attempt) {
        Transaction transaction(*m_connection);
        qint64 run = 0;
        try {
            RunHeader header;
            header.operation = Operation::Edit;
            // The header can say "concluida" with one item before the price is stored, because
            // others see both at the same commit. For that reason it needs no run lock either.
            run = insertHeader(header, "concluida", 1);
        } catch (const DbError &error) {
            transaction.rollback();
            if (error.isLockConflict() && attempt < LockAttempts)
                continue;
            // A lost connection or a lock conflict says nothing about the journal's tables.
            // Another error while writing the header does, and makes the journal unavailable.
            if (error.isConnectionError() || error.isLockConflict())
                throw;
            markUnavailable(error.message());
            return std::nullopt;
        }
        try {
            // Nothing is kept of an edit that did not store: the header goes back too.
            if (!m_store->storeRecorded(run, price))
                return false;
            transaction.commit();
            return true;
        } catch (const DbError &error) {
            transaction.rollback();
            if (error.isLockConflict() && attempt < LockAttempts)
                continue;
            throw;
        }
    }
}

// Runs the caller's update with the old prices recorded first. The header is committed beforehand
// by beginRun, and the item rows and the update then share one transaction. Returns the run's id,
// or 0 when the user agreed to go on without a record. update may be called more than once, after
// a lock conflict, so it must bear being repeated.
qint64 PriceJournal::zeroing(
    const QDate firstDay, QDate lastDay, qint32 salesperson, const std::function<void()> &update)
{
    RunHeader header;
    header.operation = Operation::Zeroing;
    header.salesperson = salesperson;
    header.firstDay = firstDay;
    header.lastDay = lastDay;
    const qint64 run = beginRun(header);
    if (run == 0) {
        // Throws when the user declines, so update below runs only with consent.
        allowStoringWithout();
        update();
        return 0;
    }
    qint64 recorded = 0;
    for (int attempt = 1;; ++attempt) {
        Transaction transaction(*m_connection);
        try {
            // When the journal rows fail, the journal took the run's header:
            // what failed is more likely the order tables the rows are read
            // from. Nothing is stored.
            recorded = recordZeroing(run, firstDay, lastDay, salesperson);
            update();
            transaction.commit();
            break;
        } catch (const DbError &error) {
            // Rolled back ahead of finishRun, so that the failed ending is written outside this
            // transaction and stays.
            transaction.rollback();
            if (error.isLockConflict() && attempt < LockAttempts)
                continue;
            finishRun(run, Ending::Failed, 0, 1, error.message());
            throw;
        } catch (const std::exception &error) {
            // update belongs to the caller and may throw something other than a DbError; the run
            // is closed as failed all the same.
            transaction.rollback();
            finishRun(run, Ending::Failed, 0, 1, QString::fromUtf8(error.what()));
            throw;
        }
    }
    // After the commit: if this ending cannot be written, the prices and their rows are already
    // stored.
    finishRun(run, Ending::Complete, static_cast<int>(recorded));
    return run;
}

// The history lists read through m_reads when it is set. undo does not use this, because it has to
// read on the connection it writes with.
StatementRunner &PriceJournal::reads() const
{
    if (m_reads)
        return *m_reads;
    return *m_connection;
}

QList<PriceJournal::Run> PriceJournal::runs(QDate from, QDate to)
{
    // Marks dead runs first, so that the list shows them as interrupted and not as under way.
    markAbandonedRuns();
    return runsOn(reads(), from, to);
}

std::optional<PriceJournal::Run> PriceJournal::run(qint64 id)
{
    return runOn(reads(), id);
}

QList<PriceJournal::Item> PriceJournal::items(qint64 run)
{
    return itemsOn(reads(), run);
}

QList<PriceJournal::Run> PriceJournal::runsOn(StatementRunner &source, QDate from, QDate to)
{
    // A null day leaves its side of the period open. Each day is bound twice, once for the null
    // test and once for the comparison. The last day counts whole: with the 31st as its end, a run
    // started at 23:59 that day is included.
    const SqlParam first = dateParam(from);
    const SqlParam last = dateParam(to);
    ResultSet rows;
    // The change in sobrela, qt x (punit - ptabela), by the items as they are now.
    source.run(
        QStringLiteral(
            "select e.id, e.inicio, e.operacao, e.usuario_banco, e.usuario_so, e.computador, "
            "e.codfunc, e.dia_inicial, e.dia_final, e.faturamento, e.somente_zerada, e.itens, "
            "e.situacao, e.falha_item, e.mensagem, e.desfaz, "
            "(select coalesce(sum(coalesce(p.qt * (p.punit - i.novo), 0) "
            " - coalesce(p.qt * (p.punit - i.anterior), 0)), 0) "
            " from %2 i left join pedidoitens p on p.coditem = i.coditem "
            " where i.execucao = e.id), "
            "(select nome from cadfunc f where f.codfunc = e.codfunc limit 1) "
            "from %1 e where e.banco = coalesce(database(), '') "
            "and (? is null or e.inicio >= ?) and (? is null or e.inicio < ? + interval 1 day) "
            "order by e.id desc")
            .arg(table("execucoes"), table("itens")),
        { &first, &first, &last, &last }, &rows);
    // Columns are read by position, so the select list above and the numbers below must change
    // together.
    QList<Run> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        Run run;
        run.id = intAt(rows, r, 0);
        run.started = rows.isNull(r, 1) ? QDateTime() : rows.dateTimeAt(r, 1);
        run.operation = textAt(rows, r, 2);
        run.dbUser = textAt(rows, r, 3);
        run.osUser = textAt(rows, r, 4);
        run.computer = textAt(rows, r, 5);
        // Null stays an empty optional here, so "no salesperson" is not mistaken for code 0.
        if (const auto code = optionalInt(rows, r, 6))
            run.salesperson = static_cast<qint32>(*code);
        run.firstDay = rows.isNull(r, 7) ? QDate() : rows.dateAt(r, 7);
        run.lastDay = rows.isNull(r, 8) ? QDate() : rows.dateAt(r, 8);
        if (const auto filter = optionalInt(rows, r, 9))
            run.invoicing = static_cast<int>(*filter);
        if (const auto only = optionalInt(rows, r, 10))
            run.onlyZero = *only != 0;
        run.items = static_cast<int>(intAt(rows, r, 11));
        run.status = textAt(rows, r, 12);
        run.failedAt = static_cast<int>(optionalInt(rows, r, 13).value_or(0));
        run.message = textAt(rows, r, 14);
        run.undoes = optionalInt(rows, r, 15).value_or(0);
        // With quantity 10, unit price 5 and a table price going from 6 to 4, the sum is 10 x (5 -
        // 4) - 10 x (5 - 6) = 20. A side with a null price counts as 0, so from null to 4 gives
        // 10, and a deleted item adds nothing.
        run.sobrelaChange = optionalDouble(rows, r, 16).value_or(0.0);
        run.salespersonName = textAt(rows, r, 17).trimmed();
        out.append(run);
    }
    return out;
}

// Searches the list for an open period, so it keeps that query's limits: a run recorded under
// another default database is not found, even if its id exists.
std::optional<PriceJournal::Run> PriceJournal::runOn(StatementRunner &source, qint64 id)
{
    for (const Run &run : runsOn(source, QDate(), QDate()))
        if (run.id == id)
            return run;
    return std::nullopt;
}

QList<PriceJournal::Item> PriceJournal::itemsOn(StatementRunner &source, qint64 run)
{
    const SqlParam id = int64Param(run);
    ResultSet rows;
    // The left join keeps the rows of items deleted since. The order by id is the order of
    // storing, which undoOnce relies on when it goes backwards.
    source.run(QStringLiteral("select i.id, i.coditem, i.numped, i.anterior, i.novo, "
                              "i.origem, i.acrescimo, p.coditem, p.ptabela "
                              "from %1 i left join pedidoitens p on p.coditem = i.coditem "
                              "where i.execucao = ? order by i.id")
                   .arg(table("itens")),
        { &id }, &rows);
    QList<Item> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        Item item;
        item.id = intAt(rows, r, 0);
        item.coditem = intAt(rows, r, 1);
        item.numped = optionalInt(rows, r, 2);
        item.oldValue = optionalDouble(rows, r, 3);
        item.newValue = optionalDouble(rows, r, 4);
        item.source = textAt(rows, r, 5);
        item.surcharge = optionalDouble(rows, r, 6);
        // Tells a deleted item from one whose price is null: both give a null ptabela, but only
        // the deleted one has a null p.coditem.
        item.exists = !rows.isNull(r, 7);
        item.current = optionalDouble(rows, r, 8);
        out.append(item);
    }
    return out;
}

// Puts back the prices a run replaced, for the codes in onlyItems or, when that set is empty, for
// the whole run. The run's ending is not looked at: what its item rows hold is what can be undone.
PriceJournal::UndoResult PriceJournal::undo(qint64 run, const QSet<qint64> &onlyItems)
{
    if (!ensureReady())
        throw Error(m_problem);
    // What is undone is read where it is written.
    const std::optional<Run> original = runOn(*m_connection, run);
    if (!original)
        throw Error(
            QCoreApplication::translate("PriceJournal", "A execução %1 não está no histórico.")
                .arg(run));
    // Read once, outside the transaction. That is enough for repeated attempts, as undoOnce
    // compares every price with the row it has locked.
    const QList<Item> recorded = itemsOn(*m_connection, run);
    for (int attempt = 1;; ++attempt) {
        try {
            return undoOnce(run, *original, recorded, onlyItems);
        } catch (const DbError &error) {
            // The whole transaction went back: it is tried again from the start.
            if (!error.isLockConflict() || attempt == LockAttempts)
                throw;
        }
    }
}

// Makes one attempt at the undo. The new header, the prices and their records share a transaction,
// so an error midway leaves none of them. The items are sorted into restored and leftAlone afresh
// each time, since the prices may have changed between attempts.
PriceJournal::UndoResult PriceJournal::undoOnce(
    qint64 run, const Run &original, const QList<Item> &recorded, const QSet<qint64> &onlyItems)
{
    UndoResult result;
    Transaction transaction(*m_connection);
    {
        RunHeader header;
        header.operation = Operation::Undo;
        header.salesperson = original.salesperson;
        header.firstDay = original.firstDay;
        header.lastDay = original.lastDay;
        header.undoes = run;
        // The header comes first because the item rows need its id. It takes no run lock: by the
        // commit its status is already "concluida".
        result.undoRun = insertHeader(header, "em_andamento", 0);
        const SqlParam undoRun = int64Param(result.undoRun);
        QSet<qint64> listed;
        int written = 0;
        // Newest first: an item stored twice in a run comes back to its first old value.
        for (auto it = recorded.crbegin(); it != recorded.crend(); ++it) {
            // With 10 to 12 and then 12 to 15 recorded for one item, the first pass puts 15 back
            // to 12 and the second 12 to 10. In the other order the first pass would find 15 where
            // it expects 12 and leave the item alone.
            Item item = *it;
            listed.insert(item.coditem);
            if (!onlyItems.isEmpty() && !onlyItems.contains(item.coditem))
                continue;
            const SqlParam code = int64Param(item.coditem);
            const SqlParam stored = optionalDoubleParam(item.newValue);
            const SqlParam back = optionalDoubleParam(item.oldValue);
            ResultSet now;
            // <=> also holds between two nulls, where = would give null, so a null price is
            // compared like any other. Column 1 tells whether the price is still what the run
            // stored, column 2 whether it is already the old one.
            m_connection->run(QStringLiteral("select ptabela, ptabela <=> ?, ptabela <=> ? "
                                             "from pedidoitens where coditem = ? for update"),
                { &stored, &back, &code }, &now);
            item.exists = now.rowCount() > 0;
            item.current = item.exists ? optionalDouble(now, 0, 0) : std::nullopt;
            // The item is gone or its price was changed after the run: it is reported with its
            // present value, and the later price is not overwritten.
            if (!item.exists || intAt(now, 0, 1) == 0) {
                result.leftAlone.append(item);
                continue;
            }
            Item restored = item;
            // Seen from the undo, the run's new value is the one replaced and its old value the
            // one put back.
            std::swap(restored.oldValue, restored.newValue);
            restored.current = item.oldValue;
            result.restored.append(restored);
            // Already the old value (the run stored it unchanged): nothing to write.
            if (intAt(now, 0, 2) != 0)
                continue;
            // Counts the prices written, which may be fewer than result.restored, where items
            // already at their old value are listed too.
            ++written;
            // The row is locked and as the run left it: the store cannot miss.
            PriceStore::Price price;
            price.coditem = item.coditem;
            price.value = item.oldValue;
            price.expected = item.newValue;
            m_store->storeRecorded(result.undoRun, price);
        }
        // Codes asked for that the run never stored are reported too.
        for (const qint64 code : onlyItems) {
            // With an empty onlyItems this loop does nothing. A code not found in the run keeps
            // the default id, by which JournalTsv::undo tells it from a recorded item.
            if (!listed.contains(code)) {
                Item missing;
                missing.coditem = code;
                result.leftAlone.append(missing);
            }
        }
        if (written == 0) {
            // Nothing put back: no run of its own in the history.
            transaction.rollback();
            // The id given by insertHeader went back with the rollback and names no run; 0 tells
            // the caller so.
            result.undoRun = 0;
            return result;
        }
        // The number of items is known only now, so it replaces the 0 the header was inserted
        // with, in the same transaction.
        const SqlParam count = int64Param(written);
        m_connection->run(QStringLiteral("update %1 set situacao='concluida', itens=? where id=?")
                              .arg(table("execucoes")),
            { &count, &undoRun }, nullptr);
        transaction.commit();
    }
    return result;
}

} // namespace Sobrela
