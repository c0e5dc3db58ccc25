/*
 * Runs SQL on a MariaDB or MySQL server through the client library. A statement enters at run,
 * which makes sure of a live connection; execute then takes a cached or newly prepared statement,
 * binds the parameters and lets fetchInto gather the rows. Transaction commands, statement batches
 * and scripts skip the statement cache and go out as plain queries on the same handle. Failures
 * are thrown as DbError, and a connection error also closes the handle, which drops the cached
 * statements and marks an open transaction as lost. After that, statements are refused until
 * commit, commitAndBegin or rollback clears the mark.
 */
#include "DbConnection.h"

#include "core/platform/ClientOptionsFile.h"
#include "DbError.h"
#include "ResultSet.h"

#include <errmsg.h>
#include <mysql.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Sobrela {

namespace {

// When a 65th different text is prepared, the statement unused for longest is closed.
constexpr size_t StatementCacheSize = 64;
// Text columns are fetched into a buffer of their declared size up to this
// limit; longer values are fetched again whole.
constexpr unsigned long MaxTextBuffer = 64 * 1024;
// Authentication methods that never put the password on the wire: a server
// (or something posing as one) that asks for it in clear, as
// mysql_clear_password and the PAM dialog do, is refused before it is sent.
constexpr const char *HashingAuthMethods = "mysql_native_password,client_ed25519";
// Methods that send the password itself when the server asks for it ("full
// authentication"): in clear over TLS, or encrypted under the server's RSA
// key. Without a verified certificate the TLS peer may be anyone, and
// without a key of our own the library would take the key the server sends,
// so they are allowed only with one of those.
constexpr const char *PasswordSendingAuthMethods = "caching_sha2_password,sha256_password";

// The client's message names the method between quotes.
QString refusedAuthMethodMessage(const char *clientMessage)
{
    // Without a pair of quotes in the message the method is shown as "?", which is not in the list
    // below and so gets the general answer.
    const QString text = QString::fromUtf8(clientMessage);
    const qsizetype open = text.indexOf(u'\'');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'\'', open + 1);
    const QString method = close < 0 ? QStringLiteral("?") : text.mid(open + 1, close - open - 1);
    // These methods are known but were left out of the allowed ones in open, since neither TLS nor
    // a server key was configured; the answer therefore names the settings that would admit them.
    if (QString::fromLatin1(PasswordSendingAuthMethods).split(u',').contains(method))
        return QStringLiteral("O servidor pediu a senha pelo método de autenticação \"%1\", que "
                              "só é aceito com a conexão criptografada e o certificado do "
                              "servidor conferido (ssl-ca em sobrela.cnf) ou com a chave pública "
                              "do servidor (server-public-key-path em sobrela.cnf); a senha não "
                              "foi enviada.")
            .arg(method);
    return QStringLiteral("O servidor pediu a senha pelo método de autenticação \"%1\", que a "
                          "enviaria sem proteção; a senha não foi enviada. Use um usuário com "
                          "mysql_native_password ou ed25519.")
        .arg(method);
}

// Which check of the encryption failed, from the client's message.
QString tlsFailureMessage(
    const QString &clientMessage, const QString &host, const QString &hostSetting)
{
    if (clientMessage.contains(QLatin1String("server does not support it")))
        return QStringLiteral(
            "O servidor \"%1\" não oferece conexão criptografada, que sobrela.cnf "
            "exige (ssl, ssl-ca ...); a conexão foi recusada antes de enviar o "
            "login. (%2)")
            .arg(host, clientMessage);
    // Has to come before the next test: this text contains "certificate" as well, and would be
    // reported as a problem with the authority instead of the host name.
    if (clientMessage.contains(QLatin1String("Validation of SSL server certificate failed")))
        return QStringLiteral("O certificado do servidor não traz o nome \"%1\" dado em %2; "
                              "a conexão foi recusada antes de enviar o login. (%3)")
            .arg(host, hostSetting, clientMessage);
    if (clientMessage.contains(QLatin1String("certificate"), Qt::CaseInsensitive))
        return QStringLiteral("O certificado do servidor não foi assinado pela autoridade "
                              "certificadora de sobrela.cnf (ssl-ca) ou não é válido; a conexão "
                              "foi recusada antes de enviar o login. (%1)")
            .arg(clientMessage);
    return QStringLiteral("A conexão criptografada com o servidor não pôde ser feita (confira "
                          "ssl-ca e os certificados em sobrela.cnf): %1")
        .arg(clientMessage);
}

// Order databases declare codes as DECIMAL without decimals as often as
// INT. Such a column is delivered as the integer kind its precision always
// fits in, so that the fields that read codes as integers take it; a wider
// one, or one with decimals, is a number.
FieldType decimalFieldType(const MYSQL_FIELD &field, bool isUnsigned)
{
    if (field.decimals != 0)
        return FieldType::Float;
    // With no decimals the display length is the digits, and one more for the
    // sign of a signed column.
    const unsigned long digits = field.length - (isUnsigned || field.length == 0 ? 0 : 1);
    // A signed DECIMAL(9,0) has length 10, so 9 digits: at most 999,999,999, which 32 bits hold.
    // An unsigned DECIMAL(10,0) also has length 10, but all of it digits, and goes on to the
    // 64-bit kind.
    if (digits <= 9)
        return FieldType::Integer;
    // Eighteen nines fit in a signed 64-bit integer; nineteen do not, as its limit is
    // 9,223,372,036,854,775,807.
    if (digits <= 18)
        return FieldType::LargeInt;
    return FieldType::Float;
}

// The kind chosen here decides, in fetchInto, which buffer a column is bound to and how its values
// are added to the result, so a new kind needs a case in both switches there.
FieldType fieldTypeOf(const MYSQL_FIELD &field)
{
    const bool isUnsigned = (field.flags & UNSIGNED_FLAG) != 0;
    switch (field.type) {
    // Even unsigned, the widest of these, MEDIUMINT, ends at 16,777,215, so the sign does not
    // matter as it does for INT.
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return FieldType::Integer;
    case MYSQL_TYPE_LONG:
        // An unsigned INT goes up to 4,294,967,295, past the 2,147,483,647 of a signed 32-bit
        // integer.
        return isUnsigned ? FieldType::LargeInt : FieldType::Integer;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT:
        return FieldType::LargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldType::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return decimalFieldType(field, isUnsigned);
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldType::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP2:
        return FieldType::DateTime;
    case MYSQL_TYPE_NULL:
        return FieldType::Unknown;
    // Texts, blobs, TIME and whatever else is not named above are asked for as text.
    default:
        return FieldType::String;
    }
}

// Asked separately from the kind, because a DECIMAL delivered as an integer or a number is still
// fetched as text and read by decimalValue.
bool isDecimal(const MYSQL_FIELD &field)
{
    return field.type == MYSQL_TYPE_DECIMAL || field.type == MYSQL_TYPE_NEWDECIMAL;
}

// A DECIMAL value as the server sends it: an optional "-", digits and an
// optional "." with more digits. Read here with from_chars, which does not
// depend on the C library's locale, rather than by the client library, whose
// strtod stops at the "." under a locale with a decimal comma and would read
// 19.90 as 19. A DECIMAL without decimals is read into its integer kind
// exactly; a value that does not fit is refused rather than cut.
template <typename Number> Number decimalValue(const char *text, size_t length)
{
    Number value = 0;
    const std::from_chars_result read = std::from_chars(text, text + length, value);
    // The whole text has to be used up: "12.5" read as an integer stops at the "." and is refused,
    // and "5000000000" read into 32 bits comes back as out of range.
    if (read.ec != std::errc() || read.ptr != text + length)
        throw DbError(QStringLiteral("'%1' is not a valid %2 value")
                          .arg(QString::fromLatin1(text, static_cast<qsizetype>(length)),
                              std::is_integral_v<Number> ? QStringLiteral("integer")
                                                         : QStringLiteral("floating point")));
    return value;
}

MYSQL_TIME mysqlDate(QDate date)
{
    MYSQL_TIME t {};
    t.year = static_cast<unsigned>(date.year());
    t.month = static_cast<unsigned>(date.month());
    t.day = static_cast<unsigned>(date.day());
    t.time_type = MYSQL_TIMESTAMP_DATE;
    return t;
}

// MySQL's zero date, 0000-00-00, gives an invalid QDate, which fetchInto turns into a null.
QDate qDate(const MYSQL_TIME &t)
{
    return QDate(static_cast<int>(t.year), static_cast<int>(t.month), static_cast<int>(t.day));
}

// The client's error; where the client left no text, one of ours with the
// code, so that a failure never shows an empty box.
DbError clientError(unsigned code, const char *message)
{
    QString text = QString::fromUtf8(message).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("O banco de dados falhou sem informar o motivo (erro %1).").arg(code);
    return DbError(text, code);
}

} // namespace

// Tells run whether a statement may be repeated after a lost connection and whether it counts as a
// write. Only a leading SELECT passes: "SELECT(1)" does, "selected" does not. Queries starting
// with WITH, SHOW, a comment or a parenthesis are treated as writes, so they are counted and not
// repeated.
bool DbConnection::isReadStatement(const QString &sql)
{
    const QString head = sql.trimmed();
    const QLatin1String select("select");
    if (!head.startsWith(select, Qt::CaseInsensitive))
        return false;
    // The bare word has no next character, and at() below would be out of range.
    if (head.size() == select.size())
        return true;
    const QChar next = head.at(select.size());
    return !next.isLetterOrNumber() && next != QLatin1Char('_');
}

DbConnection::DbConnection() = default;

DbConnection::~DbConnection()
{
    close();
}

// Requesting TLS is enough here because open then both enforces it and turns on the check of the
// server's certificate; the three have to stay together.
bool DbConnection::allowsPasswordSendingMethods() const
{
    return m_tls.isRequested() || !m_serverPublicKey.isEmpty();
}

QString DbConnection::effectiveHost() const
{
    return m_host.isEmpty() ? QStringLiteral("localhost") : m_host;
}

int DbConnection::effectivePort() const
{
    return m_port == 0 ? 3306 : m_port;
}

// Does nothing when already connected. The new handle stays in a local until the login succeeds,
// so a failed attempt leaves m_mysql null and the next call starts over; for the same reason the
// error paths below close the local handle themselves.
void DbConnection::open()
{
    if (m_mysql)
        return;
    // Called before the settings below are read, and again on each reconnection, since those come
    // through here too.
    if (m_beforeConnect)
        m_beforeConnect(*this);

    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql)
        throw DbError(QStringLiteral("MySQL client ran out of memory"), 2008);
    // A negative setting becomes 0; cast directly, -1 would turn into a wait of 4,294,967,295
    // seconds.
    const unsigned timeout = static_cast<unsigned>(std::max(m_connectTimeout, 0));
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // Always TCP, so that the port setting holds for "localhost" as well.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    // Statements are sent as UTF-8 and column names are read back as UTF-8, so the connection has
    // to use the same encoding.
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Keeps the library from answering a LOAD DATA LOCAL request with the contents of a file on
    // this machine.
    const my_bool noLocalInfile = 0;
    mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalInfile);
    QByteArray authMethods = HashingAuthMethods;
    if (allowsPasswordSendingMethods())
        authMethods += QByteArray(",") + PasswordSendingAuthMethods;
    // A server asking for a method outside this list makes the connect call fail with
    // CR_PLUGIN_NOT_ALLOWED, which is put into the user's words further down.
    mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, authMethods.constData());
    if (m_tls.isRequested()) {
        // Enforced: a server without TLS is left before the login is sent.
        const my_bool on = 1;
        mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
        const std::pair<mysql_option, const QByteArray *> paths[]
            = { { MYSQL_OPT_SSL_CA, &m_tls.ca }, { MYSQL_OPT_SSL_CAPATH, &m_tls.caPath },
                  { MYSQL_OPT_SSL_CERT, &m_tls.cert }, { MYSQL_OPT_SSL_KEY, &m_tls.key },
                  { MYSQL_OPT_SSL_CIPHER, &m_tls.cipher }, { MYSQL_OPT_SSL_CRL, &m_tls.crl },
                  { MYSQL_OPT_SSL_CRLPATH, &m_tls.crlPath },
                  { MARIADB_OPT_TLS_VERSION, &m_tls.version } };
        // Only the settings that were given are passed, so the others keep the library's defaults.
        for (const auto &[option, value] : paths) {
            if (!value->isEmpty())
                mysql_optionsv(mysql, option, value->constData());
        }
        // Encryption alone does not tell who is at the other end; this adds the check of the
        // certificate and its host name on which allowsPasswordSendingMethods relies.
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }
    // Declared outside the block because the library is given only a path: the object has to live
    // until the connect call has read the file. The same holds for `options` below.
    std::unique_ptr<ClientOptionsFile> serverKey;
    if (!m_serverPublicKey.isEmpty()) {
        serverKey = std::make_unique<ClientOptionsFile>(m_serverPublicKey);
        if (!serverKey->isReady()) {
            mysql_close(mysql);
            throw DbError(QStringLiteral("Não foi possível passar a chave pública do servidor ao "
                                         "cliente do banco de dados."));
        }
        mysql_optionsv(mysql, MYSQL_SERVER_PUBLIC_KEY, serverKey->path());
    }

    // Set as options rather than passed to the connect call, so that the
    // option file, read by the library during that call, can replace them.
    const QByteArray user = m_user.toUtf8();
    const QByteArray database = m_database.toUtf8();
    mysql_optionsv(mysql, MARIADB_OPT_USER, user.constData());
    mysql_optionsv(mysql, MARIADB_OPT_SCHEMA, database.constData());
    mysql_optionsv(mysql, MARIADB_OPT_PASSWORD, m_password.constData());
    std::unique_ptr<ClientOptionsFile> options;
    if (!m_clientOptions.isEmpty()) {
        options = std::make_unique<ClientOptionsFile>(m_clientOptions);
        if (!options->isReady()) {
            mysql_close(mysql);
            throw DbError(QStringLiteral("Não foi possível passar as opções de sobrela.cnf ao "
                                         "cliente do banco de dados."));
        }
        mysql_optionsv(mysql, MYSQL_READ_DEFAULT_FILE, options->path());
        mysql_optionsv(mysql, MYSQL_READ_DEFAULT_GROUP, "client");
    }

    const QByteArray host = effectiveHost().toUtf8();
    // User, password and database are null here because they were set as options above.
    // CLIENT_FOUND_ROWS makes an UPDATE report the rows it matched, not just those it changed:
    // setting a value that one row already holds gives 1, not 0.
    const bool connected = mysql_real_connect(mysql, host.constData(), nullptr, nullptr, nullptr,
                               static_cast<unsigned>(effectivePort()), nullptr, CLIENT_FOUND_ROWS)
        != nullptr;
    // The files are read during the connect call, so both objects are let go here whether it
    // succeeded or not.
    options.reset();
    serverKey.reset();
    if (!connected) {
        const unsigned code = mysql_errno(mysql);
        // The text belongs to the handle, so it is copied into the error before mysql_close frees
        // it.
        DbError error = clientError(code, mysql_error(mysql));
        if (code == CR_PLUGIN_NOT_ALLOWED)
            error = DbError(refusedAuthMethodMessage(mysql_error(mysql)), code);
        else if (code == CR_SSL_CONNECTION_ERROR)
            error
                = DbError(tlsFailureMessage(error.message(), effectiveHost(), m_hostSetting), code);
        mysql_close(mysql);
        throw error;
    }
    // Whatever the server's default, a statement outside begin and commit takes effect by itself.
    mysql_autocommit(mysql, 1);
    m_mysql = mysql;
    m_lastUse.start();
}

// An open transaction dies with its connection. Marking it Lost, not None, makes ensureLive refuse
// the rest of its statements, which would otherwise run one by one on a new connection. commit and
// rollback set None before they can get here, so for them nothing is marked.
void DbConnection::close()
{
    if (m_transaction == TransactionState::Open)
        m_transaction = TransactionState::Lost;
    m_multiStatements = false; // a new connection starts without
    // Prepared statements exist only on the connection that prepared them; the next one prepares
    // its own.
    dropStatements();
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
}

// The map's entries hold iterators into the order list, so the two are cleared together.
void DbConnection::dropStatements()
{
    for (auto &entry : m_statements)
        mysql_stmt_close(entry.second.stmt);
    m_statements.clear();
    m_statementOrder.clear();
}

// Returns whether the connection was already open and is used again, rather
// than opened now.
bool DbConnection::ensureLive()
{
    // The mark is left in place, so every further statement fails in the same way until the caller
    // ends the transaction.
    if (m_transaction == TransactionState::Lost)
        failLostTransaction();
    // In or out of a transaction, the ping is sent only after a pause longer than
    // m_pingAfterIdleMs, and not at all when that is negative. With 30000, a statement sent 10
    // seconds after the last one goes out without a ping.
    if (m_transaction == TransactionState::Open) {
        // A new connection would run the rest outside the transaction.
        if (!m_mysql
            || (m_pingAfterIdleMs >= 0 && m_lastUse.elapsed() > m_pingAfterIdleMs
                && mysql_ping(m_mysql) != 0)) {
            // close turns the state from Open to Lost, so the statements after this one are
            // refused too.
            close();
            failLostTransaction();
        }
        return true;
    }
    // A server restarted during a long pause costs a reconnection instead of an
    // error, for writes as well: nothing has been sent yet.
    if (m_mysql && m_pingAfterIdleMs >= 0 && m_lastUse.elapsed() > m_pingAfterIdleMs
        && mysql_ping(m_mysql) != 0)
        close();
    // Read after the close above, so that a connection replaced just now counts as new and run
    // does not repeat a statement that fails on it.
    const bool reused = m_mysql != nullptr;
    open();
    return reused;
}

// Always throws. The error is taken before close, which frees the handle it is read from.
void DbConnection::failConnection()
{
    DbError error = clientError(mysql_errno(m_mysql), mysql_error(m_mysql));
    if (error.isConnectionError())
        close();
    throw error;
}

// Always throws. Afterwards the statement is either closed along with the connection or still in
// the cache and ready for its next use; callers must not go on with it.
void DbConnection::failStatement(MYSQL_STMT *stmt)
{
    unsigned code = mysql_stmt_errno(stmt);
    const char *message = mysql_stmt_error(stmt);
    // An unbuffered fetch that loses the connection (the server gave up
    // waiting for us, or the thread was killed) records the error on the
    // connection only.
    if (code == 0 && (message == nullptr || *message == '\0')) {
        code = mysql_errno(m_mysql);
        message = mysql_error(m_mysql);
    }
    DbError error = clientError(code, message);
    // With no code at all, where the conversation stands is unknown: start afresh.
    if (code == 0 || error.isConnectionError()) {
        close();
    } else {
        // The statement stays cached, so unread rows and the failed state are cleared here, or
        // they would get in the way of its next execution.
        mysql_stmt_free_result(stmt);
        mysql_stmt_reset(stmt);
    }
    throw error;
}

// Returns a statement owned by the cache, found by the exact SQL text; callers must not close it.
// It is valid until it is pushed out by newer ones or the connection closes.
MYSQL_STMT *DbConnection::preparedStatement(const std::string &sql)
{
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        // Moves the entry to the front, as the most recently used. splice relinks the list node
        // without copying it, so the iterator kept in the map stays valid.
        m_statementOrder.splice(m_statementOrder.begin(), m_statementOrder, found->second.lru);
        return found->second.stmt;
    }
    MYSQL_STMT *stmt = mysql_stmt_init(m_mysql);
    if (!stmt)
        failConnection();
    if (mysql_stmt_prepare(stmt, sql.data(), static_cast<unsigned long>(sql.size())) != 0) {
        // Copied before the statement that holds the text is closed.
        DbError error = clientError(mysql_stmt_errno(stmt), mysql_stmt_error(stmt));
        mysql_stmt_close(stmt);
        if (error.isConnectionError())
            close();
        throw error;
    }
    // Room is made only after the new statement was prepared, so SQL the server refuses does not
    // cost a cached one.
    if (m_statements.size() >= StatementCacheSize) {
        // A reference into the list, so the list entry is removed last, after both uses of the
        // text.
        const std::string &oldest = m_statementOrder.back();
        mysql_stmt_close(m_statements.at(oldest).stmt);
        m_statements.erase(oldest);
        m_statementOrder.pop_back();
    }
    // Comes before the map entry, which stores begin() as the place of this very text.
    m_statementOrder.push_front(sql);
    m_statements.emplace(sql, CachedStatement { stmt, m_statementOrder.begin() });
    return stmt;
}

// Returns the number of rows fetched or, for a statement without a result set, the rows affected.
// `result` may be null, and is filled only on success.
qint64 DbConnection::run(
    const QString &sql, const std::vector<const SqlParam *> &params, ResultSet *result)
{
    const std::string text = sql.toStdString();
    const bool reused = ensureLive();
    // Counted before sending, so a write that fails, or whose answer is lost, is counted too.
    if (!isReadStatement(sql))
        ++m_writes;
    ResultSet fetched;
    qint64 rows = 0;
    try {
        rows = execute(text, params, fetched);
    } catch (const DbError &error) {
        // Most likely the server restarted since the last statement. A read
        // that has fetched nothing yet changed nothing, so it runs once more
        // on a new connection; a write may have been applied, and reports.
        if (!reused || !error.isConnectionError() || fetched.rowCount() > 0 || !isReadStatement(sql)
            || m_transaction != TransactionState::None)
            throw;
        close();
        open();
        // The failed attempt may already have added its columns, which a second run would add
        // again.
        fetched = ResultSet();
        // A second failure goes to the caller; there is no third attempt.
        rows = execute(text, params, fetched);
    }
    // Moved only at the end, so an error leaves the caller's result as it was.
    if (result)
        *result = std::move(fetched);
    m_lastUse.restart();
    return rows;
}

qint64 DbConnection::execute(
    const std::string &sql, const std::vector<const SqlParam *> &params, ResultSet &fetched)
{
    MYSQL_STMT *stmt = preparedStatement(sql);

    const unsigned long expected = mysql_stmt_param_count(stmt);
    // The library reads as many binds as the statement has parameters, so a shorter array would be
    // read past its end.
    if (expected != params.size())
        throw DbError(QStringLiteral("The statement has %1 parameters, %2 were bound")
                          .arg(expected)
                          .arg(params.size()));
    // The binds hold pointers into the vectors below, which are read only when the statement
    // executes. All have their full size from the start and must not grow in between, since that
    // would move the values.
    std::vector<MYSQL_BIND> binds(params.size());
    std::vector<MYSQL_TIME> dates(params.size());
    std::vector<int> int32s(params.size());
    std::vector<long long> ints(params.size());
    std::vector<double> doubles(params.size());
    std::vector<unsigned long> lengths(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const SqlParam &p = *params[i];
        MYSQL_BIND &b = binds[i];
        switch (p.type()) {
        case SqlParam::Type::Null:
            b.buffer_type = MYSQL_TYPE_NULL;
            break;
        case SqlParam::Type::Int32:
            int32s[i] = static_cast<int>(p.intValue());
            b.buffer_type = MYSQL_TYPE_LONG;
            b.buffer = &int32s[i];
            break;
        case SqlParam::Type::Int64:
            ints[i] = p.intValue();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &ints[i];
            break;
        case SqlParam::Type::Double:
            doubles[i] = p.doubleValue();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[i];
            break;
        case SqlParam::Type::Date:
            dates[i] = mysqlDate(p.dateValue());
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &dates[i];
            break;
        case SqlParam::Type::Text:
            lengths[i] = static_cast<unsigned long>(p.textValue().size());
            b.buffer_type = MYSQL_TYPE_STRING;
            // The library's field is not const, but a parameter's buffer is only read.
            b.buffer = const_cast<char *>(p.textValue().constData());
            b.buffer_length = lengths[i];
            b.length = &lengths[i];
            break;
        }
    }
    if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()) != 0)
        failStatement(stmt);
    if (mysql_stmt_execute(stmt) != 0)
        failStatement(stmt);

    qint64 rows = 0;
    // Tells by columns, not rows: a SELECT that finds nothing still has columns and returns 0 rows
    // through fetchInto.
    if (mysql_stmt_field_count(stmt) > 0) {
        fetchInto(stmt, fetched);
        rows = fetched.rowCount();
    } else {
        rows = static_cast<qint64>(mysql_stmt_affected_rows(stmt));
    }
    // Ends this result but keeps the statement, which stays in the cache for the next call.
    mysql_stmt_free_result(stmt);
    return rows;
}

// Reads the rows one at a time straight from the connection, without having the client store the
// whole result first. Each column is bound once to its Slot, each fetch overwrites the Slots, and
// the values are added to `result` before the next fetch.
void DbConnection::fetchInto(MYSQL_STMT *stmt, ResultSet &result)
{
    // Where one column of the current row lands. The binds point into it, so the vector of Slots
    // is created at full size and not changed while rows are read.
    struct Slot
    {
        FieldType type = FieldType::Unknown;
        int column = -1;
        qint32 int32 = 0;
        long long int64 = 0;
        double real = 0.0;
        MYSQL_TIME time {};
        std::vector<char> text; // String, Unknown, and numbers from a DECIMAL column
        bool decimalText = false;
        // The full length of the value, even when only part of it fitted in `text`; that
        // difference is how a cut text is noticed.
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool error = 0;
    };

    MYSQL_RES *meta = mysql_stmt_result_metadata(stmt);
    if (!meta)
        failStatement(stmt);
    const unsigned count = mysql_num_fields(meta);
    const MYSQL_FIELD *fields = mysql_fetch_fields(meta);
    std::vector<Slot> buffers(count);
    std::vector<MYSQL_BIND> binds(count);
    for (unsigned i = 0; i < count; ++i) {
        Slot &s = buffers[i];
        MYSQL_BIND &b = binds[i];
        s.type = fieldTypeOf(fields[i]);
        s.column = result.addColumn(
            QString::fromUtf8(fields[i].name, fields[i].name_length), s.type, isDecimal(fields[i]));
        b.is_null = &s.isNull;
        b.length = &s.length;
        b.error = &s.error;
        const bool asText
            = s.type == FieldType::String || s.type == FieldType::Unknown || isDecimal(fields[i]);
        if (asText) {
            s.decimalText = isDecimal(fields[i]);
            // At least one byte, so that there is a buffer to point to, and at most the limit: a
            // column declared with 400 bytes gets 400, while a LONGTEXT, declared with
            // 4,294,967,295, gets 65,536.
            s.text.resize(std::clamp<unsigned long>(fields[i].length, 1, MaxTextBuffer));
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = s.text.data();
            b.buffer_length = static_cast<unsigned long>(s.text.size());
            continue;
        }
        // Text kinds and DECIMAL columns were bound above and do not get here, so the last two
        // cases have nothing to do.
        switch (s.type) {
        case FieldType::Integer:
            b.buffer_type = MYSQL_TYPE_LONG;
            b.buffer = &s.int32;
            break;
        case FieldType::LargeInt:
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &s.int64;
            break;
        case FieldType::Float:
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &s.real;
            break;
        case FieldType::Date:
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &s.time;
            break;
        case FieldType::DateTime:
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &s.time;
            break;
        case FieldType::String:
        case FieldType::Unknown:
            break;
        }
    }
    // `fields` points into this metadata, so it is freed only after the last column has been set
    // up.
    mysql_free_result(meta);
    if (mysql_stmt_bind_result(stmt, binds.data()) != 0)
        failStatement(stmt);

    std::vector<char> longText;
    for (;;) {
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA)
            break;
        // Only 1 is a failure. MYSQL_DATA_TRUNCATED, given when a text did not fit its buffer, is
        // let through and handled by the length check below.
        if (rc == 1)
            failStatement(stmt);
        for (unsigned i = 0; i < count; ++i) {
            Slot &s = buffers[i];
            if (s.isNull || s.type == FieldType::Unknown) {
                result.appendNull(s.column);
                continue;
            }
            // A text longer than its buffer is fetched again whole.
            const char *text = s.text.data();
            if ((s.type == FieldType::String || s.decimalText) && s.length > s.text.size()) {
                fetchWhole(stmt, i, s.length, longText);
                // The next long value overwrites longText, in this row or a later one, so `text`
                // is good only for this column's turn.
                text = longText.data();
            }
            switch (s.type) {
            case FieldType::Integer:
                // `int32` is filled only for real integer columns; for a DECIMAL the digits are in
                // `text`. The two cases below follow the same rule.
                result.appendInt32(
                    s.column, s.decimalText ? decimalValue<qint32>(text, s.length) : s.int32);
                break;
            case FieldType::LargeInt:
                result.appendInt64(
                    s.column, s.decimalText ? decimalValue<qint64>(text, s.length) : s.int64);
                break;
            case FieldType::Float:
                result.appendDouble(
                    s.column, s.decimalText ? decimalValue<double>(text, s.length) : s.real);
                break;
            case FieldType::Date: {
                const QDate date = qDate(s.time);
                if (date.isValid())
                    result.appendDate(s.column, date);
                else
                    result.appendNull(s.column); // a zero date
                break;
            }
            case FieldType::DateTime: {
                const QDate date = qDate(s.time);
                if (date.isValid()) {
                    // The server's fraction is in microseconds and QTime takes milliseconds:
                    // 123456 becomes 123.
                    const QTime time(static_cast<int>(s.time.hour), static_cast<int>(s.time.minute),
                        static_cast<int>(s.time.second),
                        static_cast<int>(s.time.second_part / 1000));
                    // The value comes without a time zone. UTC keeps the clock reading as sent,
                    // where local time has hours that a change to daylight saving skips.
                    result.appendDateTime(s.column, QDateTime(date, time, Qt::UTC));
                } else {
                    result.appendNull(s.column);
                }
                break;
            }
            case FieldType::String:
                result.appendText(s.column, text, s.length);
                break;
            case FieldType::Unknown:
                break;
            }
        }
        // By now each column has received exactly one value or null, which keeps the columns at
        // the same length.
        result.endRow();
    }
    result.squeeze();
}

// Reads one column of the current row again from its start, so it has to be called before the next
// mysql_stmt_fetch. `length` is the full length reported by the first fetch.
void DbConnection::fetchWhole(
    MYSQL_STMT *stmt, unsigned column, unsigned long length, std::vector<char> &into)
{
    into.resize(length);
    MYSQL_BIND whole {};
    whole.buffer_type = MYSQL_TYPE_STRING;
    whole.buffer = into.data();
    whole.buffer_length = length;
    if (mysql_stmt_fetch_column(stmt, &whole, column, 0) != 0)
        failStatement(stmt);
}

// Always throws and leaves m_transaction to the caller. The code is the client's own for a lost
// connection, though the message is ours.
void DbConnection::failLostTransaction()
{
    throw DbError(QStringLiteral("A conexão com o servidor caiu no meio de uma transação; o "
                                 "servidor desfez o que ela continha."),
        CR_SERVER_LOST);
}

// Expects an open connection and does not reconnect, as a COMMIT on a new connection would have
// nothing to commit. If the connection is lost here, failConnection closes it.
void DbConnection::sendTransactionStatement(const char *sql)
{
    if (mysql_real_query(m_mysql, sql, static_cast<unsigned long>(std::strlen(sql))) != 0)
        failConnection();
    m_lastUse.restart();
}

void DbConnection::begin()
{
    // A lost transaction is refused here too: the caller has to end it with commit or rollback
    // before starting another.
    if (m_transaction != TransactionState::None)
        throw DbError(QStringLiteral("Uma transação já está aberta nesta conexão."));
    ensureLive();
    sendTransactionStatement("START TRANSACTION");
    // Set only once the server has accepted, so a failed start leaves no transaction to end.
    m_transaction = TransactionState::Open;
}

void DbConnection::commit()
{
    // The state is cleared before throwing, so the error is reported once and the connection can
    // be used again.
    if (m_transaction == TransactionState::Lost || !m_mysql) {
        m_transaction = TransactionState::None;
        failLostTransaction();
    }
    // Cleared before sending: whatever the answer, the transaction is over for the caller, and a
    // connection lost during the COMMIT must not leave it marked Lost.
    m_transaction = TransactionState::None;
    ++m_writes;
    sendTransactionStatement("COMMIT");
}

// Commits and opens the next transaction with a single command, so the state stays Open on success
// and no other statement can come between the two.
void DbConnection::commitAndBegin()
{
    if (m_transaction == TransactionState::Lost || !m_mysql) {
        m_transaction = TransactionState::None;
        failLostTransaction();
    }
    ++m_writes;
    try {
        sendTransactionStatement("COMMIT AND CHAIN");
    } catch (...) {
        // Also replaces the Lost that close sets when the connection fails during the command; the
        // caller starts again with begin.
        m_transaction = TransactionState::None;
        throw;
    }
}

// Can be called in any state, and does nothing on the server when no transaction is open there.
void DbConnection::rollback() noexcept
{
    const bool open = m_transaction == TransactionState::Open && m_mysql;
    m_transaction = TransactionState::None;
    // If the rollback fails, closing the connection makes the server undo the transaction. The
    // state is already None, so close does not mark it Lost.
    if (open && mysql_rollback(m_mysql) != 0)
        close();
}

void DbConnection::setMultiStatements(bool on)
{
    if (on == m_multiStatements)
        return;
    // No connection is opened just to turn the option off, since a new one starts without it.
    if (!on && !m_mysql) {
        m_multiStatements = false;
        return;
    }
    ensureLive();
    if (mysql_set_server_option(
            m_mysql, on ? MYSQL_OPTION_MULTI_STATEMENTS_ON : MYSQL_OPTION_MULTI_STATEMENTS_OFF)
        != 0)
        failConnection();
    // Recorded only after the server has agreed. It has to come after ensureLive as well, which
    // may reconnect and so reset the flag.
    m_multiStatements = on;
    m_lastUse.restart();
}

// Sends several statements as one text and returns the affected rows of the first. Unlike
// runScript it does not turn the option on itself, so more than one statement needs
// setMultiStatements(true) on this connection beforehand.
qint64 DbConnection::runStatements(const QByteArray &statements)
{
    ensureLive();
    ++m_writes;
    if (mysql_real_query(
            m_mysql, statements.constData(), static_cast<unsigned long>(statements.size()))
        != 0)
        failConnection();
    // Read before the loop, because each further result replaces the count.
    const qint64 first = static_cast<qint64>(mysql_affected_rows(m_mysql));
    while (mysql_more_results(m_mysql)) {
        if (mysql_next_result(m_mysql) > 0)
            failConnection();
        // Rows from later statements are read and thrown away; left unread, they would block the
        // next command on the connection.
        if (MYSQL_RES *rows = mysql_store_result(m_mysql))
            mysql_free_result(rows);
    }
    m_lastUse.restart();
    return first;
}

// Runs a whole script and discards its rows. When a statement fails the server does not run the
// ones after it, but those before it have already been run.
void DbConnection::runScript(const QByteArray &script)
{
    ensureLive();
    ++m_writes;
    m_lastUse.restart();
    // m_multiStatements is not changed, as it records what the caller asked for; the option is
    // turned off again at the end only if that is false.
    mysql_set_server_option(m_mysql, MYSQL_OPTION_MULTI_STATEMENTS_ON);
    auto fail = [this]() {
        // Taken first, since the calls that drain the results below replace the handle's error.
        DbError error = clientError(mysql_errno(m_mysql), mysql_error(m_mysql));
        if (error.isConnectionError()) {
            close();
        } else {
            // Drain what is left of the script before the connection is used again.
            while (mysql_more_results(m_mysql) && mysql_next_result(m_mysql) == 0) {
                if (MYSQL_RES *rest = mysql_store_result(m_mysql))
                    mysql_free_result(rest);
            }
            if (!m_multiStatements)
                mysql_set_server_option(m_mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
        }
        throw error;
    };
    if (mysql_real_query(m_mysql, script.constData(), static_cast<unsigned long>(script.size()))
        != 0)
        fail();
    // mysql_next_result gives 0 when another result follows, -1 after the last one and a positive
    // number when the next statement failed, so the loop ends normally only with -1.
    int status = 0;
    do {
        // No rows and no columns is a statement without a result set, which is fine; columns
        // without rows to store mean that reading them failed.
        if (MYSQL_RES *rows = mysql_store_result(m_mysql))
            mysql_free_result(rows);
        else if (mysql_field_count(m_mysql) != 0)
            fail();
        status = mysql_next_result(m_mysql);
        if (status > 0)
            fail();
    } while (status == 0);
    if (!m_multiStatements)
        mysql_set_server_option(m_mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    m_lastUse.restart();
}

} // namespace Sobrela
