#include "PriceJournal.h"

#include "core/common/Error.h"
#include "core/data/DbConnection.h"
#include "core/data/DbError.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlParam.h"
#include "core/platform/SystemIdentity.h"

#include <QCoreApplication>
#include <QHash>

#include <functional>

namespace Sobrela {

namespace {

// The tables as db/journal.sql creates them; `%1` is the quoted database.
const char *const CreateScript = "CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4;"
                                 "CREATE TABLE IF NOT EXISTS %1.execucoes ("
                                 " id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,"
                                 " banco VARCHAR(64) NOT NULL,"
                                 " operacao VARCHAR(16) NOT NULL,"
                                 " inicio DATETIME(6) NOT NULL,"
                                 " usuario_banco VARCHAR(400) NOT NULL,"
                                 " usuario_so VARCHAR(128) NOT NULL,"
                                 " computador VARCHAR(255) NOT NULL,"
                                 " codfunc INT NULL,"
                                 " dia_inicial DATE NULL,"
                                 " dia_final DATE NULL,"
                                 " faturamento TINYINT NULL,"
                                 " somente_zerada TINYINT NULL,"
                                 " desfaz BIGINT UNSIGNED NULL,"
                                 " itens INT NOT NULL DEFAULT 0,"
                                 " situacao VARCHAR(16) NOT NULL,"
                                 " falha_item INT NULL,"
                                 " mensagem TEXT NULL,"
                                 " PRIMARY KEY (id),"
                                 " KEY idx_execucoes_banco_inicio (banco, inicio)"
                                 ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;"
                                 "CREATE TABLE IF NOT EXISTS %1.itens ("
                                 " id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,"
                                 " execucao BIGINT UNSIGNED NOT NULL,"
                                 " coditem BIGINT NOT NULL,"
                                 " numped BIGINT NULL,"
                                 " anterior DOUBLE NULL,"
                                 " novo DOUBLE NULL,"
                                 " origem VARCHAR(16) NULL,"
                                 " acrescimo DECIMAL(19,4) NULL,"
                                 " momento DATETIME(6) NOT NULL,"
                                 " usuario_banco VARCHAR(400) NOT NULL,"
                                 " usuario_so VARCHAR(128) NOT NULL,"
                                 " computador VARCHAR(255) NOT NULL,"
                                 " PRIMARY KEY (id),"
                                 " KEY idx_itens_execucao (execucao)"
                                 ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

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
    default:
        return std::nullopt;
    }
}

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
    if (value)
        p.setDouble(*value);
    return p;
}

SqlParam dateParam(QDate day)
{
    SqlParam p;
    p.setDate(day);
    return p;
}

// A surcharge as plain decimal text with a point, exactly as held.
QString moneyText(Money amount)
{
    const qint64 count = amount.count();
    const quint64 magnitude
        = count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
    return QStringLiteral("%1%2.%3")
        .arg(count < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / Money::Scale)
        .arg(magnitude % Money::Scale, 4, 10, QLatin1Char('0'));
}

} // namespace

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
    return code;
}

PriceJournal::PriceJournal(DbConnection *connection, const QString &database)
    : m_connection(connection)
    , m_database(database)
    , m_osUser(SystemIdentity::userName().left(128))
    , m_computer(SystemIdentity::computerName().left(255))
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

QString PriceJournal::takeWarning()
{
    if (m_state != State::Unavailable || m_warned)
        return QString();
    m_warned = true;
    return QCoreApplication::translate("PriceJournal",
        "O histórico de preços (banco \"%1\") não pode ser usado: %2\n\nOs preços continuam "
        "sendo gravados, mas sem registro no histórico até o programa ser aberto de novo.")
        .arg(m_database, m_problem);
}

bool PriceJournal::ensureReady()
{
    if (m_state != State::Unknown)
        return m_state == State::Ready;
    const QString probe = QStringLiteral("select 1 from %1 where 1=0 union all select 1 from %2 "
                                         "where 1=0")
                              .arg(table("execucoes"), table("itens"));
    try {
        try {
            m_connection->run(probe, {}, nullptr);
        } catch (const DbError &error) {
            if (error.isConnectionError())
                throw;
            // Missing, or not visible to us: create what is missing, if we may.
            const QString quoted = QLatin1Char('`') + m_database + QLatin1Char('`');
            m_connection->runScript(QString::fromLatin1(CreateScript).arg(quoted).toUtf8());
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

qint64 PriceJournal::lastInsertId()
{
    ResultSet rows;
    m_connection->run(QStringLiteral("select last_insert_id()"), {}, &rows);
    return rows.rowCount() > 0 ? intAt(rows, 0, 0) : 0;
}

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

qint64 PriceJournal::beginRun(const RunHeader &header)
{
    if (!ensureReady())
        return 0;
    try {
        return insertHeader(header, "em_andamento", 0);
    } catch (const DbError &error) {
        if (error.isConnectionError())
            throw;
        markUnavailable(error.message());
        return 0;
    }
}

void PriceJournal::finishRun(
    qint64 run, Ending ending, int items, int failedAt, const QString &message) noexcept
{
    if (run <= 0)
        return;
    try {
        const char *status = ending == Ending::Complete ? "concluida"
            : ending == Ending::Stopped                 ? "interrompida"
                                                        : "falhou";
        const SqlParam state = textParam(QString::fromLatin1(status));
        const SqlParam count = int64Param(items);
        SqlParam at;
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
}

void PriceJournal::recordCorrection(qint64 run, qint64 coditem, double newValue, PriceSource source,
    const SqlParam &sourceTable, Money surcharge)
{
    const SqlParam id = int64Param(run);
    const SqlParam stored = optionalDoubleParam(newValue);
    const SqlParam found = textParam(priceSourceCode(source));
    // The price statements give the product's own price where the table's
    // padrao is 0 or null; the same test tells which one was stored.
    const SqlParam level = textParam(priceSourceCode(source));
    const SqlParam percent = textParam(moneyText(surcharge));
    const SqlParam osUser = textParam(m_osUser);
    const SqlParam computer = textParam(m_computer);
    const SqlParam item = int64Param(coditem);
    m_connection->run(
        QStringLiteral("insert into %1 (execucao, coditem, numped, anterior, novo, origem, "
                       "acrescimo, momento, usuario_banco, usuario_so, computador) "
                       "select ?, coditem, numped, ptabela, ?, "
                       "case when ? = 'nenhum' then 'nenhum' "
                       "when coalesce((select padrao from cadtabprecos where codtab = ? limit 1), "
                       "0) <> 0 then ? else 'base' end, "
                       "?, now(6), current_user(), ?, ? from pedidoitens where coditem = ?")
            .arg(table("itens")),
        { &id, &stored, &found, &sourceTable, &level, &percent, &osUser, &computer, &item },
        nullptr);
}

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
            "and pedido.codfunc=?")
            .arg(table("itens")),
        { &id, &osUser, &computer, &first, &last, &code }, nullptr);
}

std::optional<qint64> PriceJournal::storeEdit(
    const QString &updateSql, qint64 coditem, std::optional<double> value)
{
    if (!ensureReady())
        return std::nullopt;
    const SqlParam item = int64Param(coditem);
    const SqlParam stored = optionalDoubleParam(value);
    m_connection->begin();
    qint64 journalRow = 0;
    try {
        RunHeader header;
        header.operation = Operation::Edit;
        const qint64 run = insertHeader(header, "concluida", 1);
        const SqlParam id = int64Param(run);
        const SqlParam osUser = textParam(m_osUser);
        const SqlParam computer = textParam(m_computer);
        m_connection->run(
            QStringLiteral("insert into %1 (execucao, coditem, numped, anterior, novo, momento, "
                           "usuario_banco, usuario_so, computador) "
                           "select ?, coditem, numped, ptabela, ?, now(6), current_user(), ?, ? "
                           "from pedidoitens where coditem = ?")
                .arg(table("itens")),
            { &id, &stored, &osUser, &computer, &item }, nullptr);
        journalRow = lastInsertId();
    } catch (const DbError &error) {
        m_connection->rollback();
        if (error.isConnectionError())
            throw;
        markUnavailable(error.message());
        return std::nullopt;
    }
    try {
        const qint64 matched = m_connection->run(updateSql, { &stored, &item }, nullptr);
        if (matched != 1) {
            m_connection->rollback();
            return matched;
        }
        // Kept as the column holds it, so that an undo finds it equal.
        const SqlParam row = int64Param(journalRow);
        m_connection->run(QStringLiteral("update %1 set novo = (select ptabela from pedidoitens "
                                         "where coditem = ?) where id = ?")
                              .arg(table("itens")),
            { &item, &row }, nullptr);
        m_connection->commit();
        return matched;
    } catch (...) {
        m_connection->rollback();
        throw;
    }
}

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
        update();
        return 0;
    }
    qint64 recorded = 0;
    m_connection->begin();
    try {
        recorded = recordZeroing(run, firstDay, lastDay, salesperson);
    } catch (const DbError &error) {
        m_connection->rollback();
        finishRun(run, Ending::Failed, 0, 1, error.message());
        if (error.isConnectionError())
            throw;
        markUnavailable(error.message());
        update();
        return 0;
    }
    try {
        update();
        m_connection->commit();
    } catch (const std::exception &error) {
        m_connection->rollback();
        finishRun(run, Ending::Failed, 0, 1, QString::fromUtf8(error.what()));
        throw;
    }
    finishRun(run, Ending::Complete, static_cast<int>(recorded));
    return run;
}

StatementRunner &PriceJournal::reads() const
{
    if (m_reads)
        return *m_reads;
    return *m_connection;
}

QList<PriceJournal::Run> PriceJournal::runs(QDate from, QDate to)
{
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
    QList<Run> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        Run run;
        run.id = intAt(rows, r, 0);
        run.started = rows.isNull(r, 1) ? QDateTime() : rows.dateTimeAt(r, 1);
        run.operation = textAt(rows, r, 2);
        run.dbUser = textAt(rows, r, 3);
        run.osUser = textAt(rows, r, 4);
        run.computer = textAt(rows, r, 5);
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
        run.sobrelaChange = optionalDouble(rows, r, 16).value_or(0.0);
        run.salespersonName = textAt(rows, r, 17).trimmed();
        out.append(run);
    }
    return out;
}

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
        item.exists = !rows.isNull(r, 7);
        item.current = optionalDouble(rows, r, 8);
        out.append(item);
    }
    return out;
}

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
    const QList<Item> recorded = itemsOn(*m_connection, run);
    UndoResult result;
    m_connection->begin();
    try {
        RunHeader header;
        header.operation = Operation::Undo;
        header.salesperson = original->salesperson;
        header.firstDay = original->firstDay;
        header.lastDay = original->lastDay;
        header.undoes = run;
        result.undoRun = insertHeader(header, "em_andamento", 0);
        const SqlParam undoRun = int64Param(result.undoRun);
        const SqlParam osUser = textParam(m_osUser);
        const SqlParam computer = textParam(m_computer);
        QSet<qint64> listed;
        // Newest first: an item stored twice in a run comes back to its first old value.
        for (auto it = recorded.crbegin(); it != recorded.crend(); ++it) {
            Item item = *it;
            listed.insert(item.coditem);
            if (!onlyItems.isEmpty() && !onlyItems.contains(item.coditem))
                continue;
            const SqlParam code = int64Param(item.coditem);
            const SqlParam stored = optionalDoubleParam(item.newValue);
            ResultSet now;
            m_connection->run(QStringLiteral("select ptabela, ptabela <=> ? from pedidoitens "
                                             "where coditem = ? for update"),
                { &stored, &code }, &now);
            item.exists = now.rowCount() > 0;
            item.current = item.exists ? optionalDouble(now, 0, 0) : std::nullopt;
            if (!item.exists || intAt(now, 0, 1) == 0) {
                result.leftAlone.append(item);
                continue;
            }
            const SqlParam back = optionalDoubleParam(item.oldValue);
            m_connection->run(
                QStringLiteral("insert into %1 (execucao, coditem, numped, anterior, novo, "
                               "momento, usuario_banco, usuario_so, computador) "
                               "select ?, coditem, numped, ptabela, ?, now(6), current_user(), "
                               "?, ? from pedidoitens where coditem = ?")
                    .arg(table("itens")),
                { &undoRun, &back, &osUser, &computer, &code }, nullptr);
            m_connection->run(QStringLiteral("update pedidoitens set ptabela=?\nwhere coditem=?"),
                { &back, &code }, nullptr);
            Item restored = item;
            std::swap(restored.oldValue, restored.newValue);
            restored.current = item.oldValue;
            result.restored.append(restored);
        }
        // Codes asked for that the run never stored are reported too.
        for (const qint64 code : onlyItems) {
            if (!listed.contains(code)) {
                Item missing;
                missing.coditem = code;
                result.leftAlone.append(missing);
            }
        }
        const SqlParam count = int64Param(result.restored.size());
        m_connection->run(QStringLiteral("update %1 set situacao='concluida', itens=? where id=?")
                              .arg(table("execucoes")),
            { &count, &undoRun }, nullptr);
        m_connection->commit();
    } catch (...) {
        m_connection->rollback();
        throw;
    }
    return result;
}

} // namespace Sobrela
