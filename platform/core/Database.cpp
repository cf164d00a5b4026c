#include "Database.h"

#include "EngineErrors.h"
#include "Error.h"
#include "Odbc.h"
#include "OdbcConnect.h"
#include "PasswordProvider.h"
#include "Query.h"
#include "ResultReader.h"
#include "ServerSession.h"
#include "Statement.h"
#include "StatementText.h"

#include <chrono>
#include <thread>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

// The readers of a server's connection: enough for the reads of a machine row to take two round
// trips and those of the machine summary four; each is a connection more on the server.
constexpr int kReaders = 5;
// MariaDB's refusal of a connection beyond its max_connections, and how long a connection that
// readers connecting beside it left without room waits before it tries again: twice as long
// each time, about a second in all.
constexpr int kTooManyConnections = 1040;
constexpr std::chrono::milliseconds kFirstWaitForRoom{10};
constexpr std::chrono::milliseconds kLastWaitForRoom{640};

// Wipes a secret when its scope ends.
class WipedAtEnd {
public:
    explicit WipedAtEnd(QByteArray& secret)
        : m_secret(secret) {}
    ~WipedAtEnd() { wipe(m_secret); }
    WipedAtEnd(const WipedAtEnd&) = delete;
    WipedAtEnd& operator=(const WipedAtEnd&) = delete;

private:
    QByteArray& m_secret;
};

// A text the driver tells of its connection; empty when it does not.
QString driverInfo(odbc::RawHandle connection, SQLUSMALLINT item) {
    SQLCHAR text[128] = {};
    SQLSMALLINT length = 0;
    if (!odbc::succeeded(SQLGetInfoA(connection, item, text, sizeof text, &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Connects the handle to the data source, and a server's readers beside it with the same
// connection string (they copy it): over a link their greeting and login then cost no round
// trips of their own. None are left when the server refused the connection.
odbc::Connected connectBesideReaders(odbc::RawHandle connection, const QByteArray& dataSource,
                                     const QByteArray& userName, const QByteArray& password,
                                     std::unique_ptr<ReadAhead>& readers) {
    readers.reset();
    const auto readersAlongside = [&readers](odbc::Engine engine, const QByteArray& text) {
        if (engine == odbc::Engine::MariaDB && !text.isEmpty())
            readers = std::make_unique<ReadAhead>(kReaders, text);
    };
    odbc::Connected connected = odbc::connectDataSource(connection, dataSource, userName, password, readersAlongside);
    if (odbc::succeeded(connected.rc) || !readers)
        return connected;
    // When the server had no room left for this connection, the readers may have taken it: this
    // one comes first, and they stay away. The server frees their places once their leaving
    // reaches it, a moment later.
    readers.reset();
    const auto noRoom = [&] {
        return odbc::diagnose(SQL_HANDLE_DBC, connection, connected.engine).nativeCode == kTooManyConnections;
    };
    for (auto wait = kFirstWaitForRoom; wait <= kLastWaitForRoom && noRoom(); wait *= 2) {
        std::this_thread::sleep_for(wait);
        connected = odbc::connectDataSource(connection, dataSource, userName, password);
    }
    return connected;
}

} // namespace

EngineTraits EngineTraits::of(const QString& name, const QString& identifierQuote) {
    EngineTraits traits;
    traits.name = name;
    traits.identifierQuote = identifierQuote.trimmed();
    if (name.startsWith(u"SQLite"_s, Qt::CaseInsensitive))
        traits.engine = Engine::SQLite;
    else if (name.contains(u"MariaDB"_s, Qt::CaseInsensitive) || name.contains(u"MySQL"_s, Qt::CaseInsensitive))
        traits.engine = Engine::MariaDB;
    traits.keysFromInformationSchema = traits.engine == Engine::MariaDB;
    traits.countsOnlyChangedRows = traits.engine != Engine::SQLite;
    traits.cutResultsGoOn = traits.engine == Engine::SQLite;
    traits.preparesWhenExecuted = traits.engine == Engine::MariaDB;
    traits.transactionsByStatement = traits.engine == Engine::MariaDB;
    return traits;
}

Database::Database() {
    m_environment = odbc::Handle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(m_environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

Database::~Database() {
    close();
    const QList<Query*> queries = m_queries;
    for (Query* query : queries)
        query->databaseDestroyed();
}

void Database::open(const QString& dataSource, const QString& userName) {
    if (m_connected)
        return;
    adopt(connect(dataSource, userName), dataSource, userName);
}

odbc::Handle Database::connect(const QString& dataSource, const QString& userName) {
    PasswordProvider* provider = PasswordProvider::current();
    if (!provider)
        throw Error(u"Cannot connect to «%1»: nothing is there to ask for the password."_s.arg(dataSource),
                    Error::Kind::Connection);
    std::optional<QString> password = provider->askPassword(dataSource, userName);
    if (!password)
        throw Error(u"Подключение к базе данных «%1» отменено: пароль не введён."_s.arg(dataSource),
                    Error::Kind::Connection);

    odbc::Handle connection(SQL_HANDLE_DBC, m_environment.get());
    QByteArray secret = password->toUtf8();
    wipe(*password);
    const WipedAtEnd secretForgotten(secret);
    const odbc::Connected connected =
        connectBesideReaders(connection.get(), dataSource.toUtf8(), userName.toUtf8(), secret, m_readAhead);
    const QString context = u"Не удалось подключиться к базе данных «%1»:"_s.arg(dataSource);
    odbc::check(connected.rc, connection, context, Error::Kind::Connection, connected.engine);
    if (connected.engine == odbc::Engine::MariaDB && !connected.lockWaitSet) {
        // The data source's own initial statement took the driver's place: one statement more.
        odbc::Handle statement(SQL_HANDLE_STMT, connection.get());
        QByteArray sql(serverSession::kMariaDbLockWait);
        odbc::check(SQLExecDirectA(statement.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), statement,
                    context, Error::Kind::Connection, connected.engine);
    }
    return connection;
}

bool Database::openReader(const QByteArray& connectText) {
    odbc::Handle connection(SQL_HANDLE_DBC, m_environment.get());
    const SQLRETURN rc = SQLDriverConnectA(
        connection.get(), nullptr, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(connectText.constData())),
        SQLSMALLINT(connectText.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!odbc::succeeded(rc))
        return false;
    adopt(std::move(connection), QString(), QString());
    return true;
}

bool Database::readsAhead() const {
    return readersAtHand() && m_traits.engine == odbc::Engine::MariaDB;
}

bool Database::readersAtHand() const {
    return m_readAhead && m_connected && !m_lost && !m_inTransaction;
}

void Database::readAtOnce(const std::vector<ConnectionWork>& work) {
    ensureLive();
    if (readersAtHand()) {
        m_readAhead->runAtOnce(work, *this);
        return;
    }
    // A file's readers are there for the work alone: kept open beside the program's connection,
    // they would make each of its statements slower (a machine row by about 40 % in the benchmark).
    if (const std::unique_ptr<ReadAhead> fileReaders = readersOfFile()) {
        fileReaders->runAtOnce(work, *this);
        return;
    }
    for (const ConnectionWork& piece : work)
        piece(*this);
}

std::unique_ptr<ReadAhead> Database::readersOfFile() const {
    if (m_traits.engine != odbc::Engine::SQLite || !m_connected || m_lost || m_inTransaction)
        return nullptr;
    std::optional<QByteArray> text = odbc::connectTextWithoutPassword(m_dataSource.toUtf8(), m_userName.toUtf8());
    if (!text)
        return nullptr;
    return std::make_unique<ReadAhead>(kReaders, std::move(*text));
}

void Database::sendAhead(const QList<AheadRead>& reads) {
    if (readsAhead())
        m_readAhead->send(reads, aheadStamp());
}

void Database::dropAhead() {
    if (m_readAhead)
        m_readAhead->send({}, aheadStamp());
}

std::optional<AheadResult> Database::takeAhead(const QString& text, const QStringList& values) {
    if (!readsAhead())
        return std::nullopt;
    return m_readAhead->take(text, values, aheadStamp());
}

void Database::adopt(odbc::Handle connection, const QString& dataSource, const QString& userName) {
    m_connection = std::move(connection);
    ++m_connectionNumber;
    m_connected = true;
    m_lost = false;
    m_inTransaction = false;
    m_dataSource = dataSource;
    m_userName = userName;
    m_primaryKeys.clear();
    m_indexes.clear();
    m_traits = EngineTraits::of(driverInfo(handle(), SQL_DBMS_NAME), driverInfo(handle(), SQL_IDENTIFIER_QUOTE_CHAR));
}

void Database::check(odbc::SmallInt rc, const odbc::Handle& handle, const QString& context, Error::Kind kind) {
    if (odbc::succeeded(rc))
        return;
    Error error = odbc::checkFailure(rc, handle, context, kind, m_traits.engine);
    if (m_connected && error.kind() == Error::Kind::Connection)
        m_lost = true;
    // NOLINTNEXTLINE(misc-throw-by-value-catch-by-reference): the error is looked at before it is thrown
    throw error;
}

void Database::ensureLive() {
    if (!m_connected || !m_lost)
        return;
    // The old connection is beyond use: its statements go, the rows the lists have read stay
    // shown until they are reopened on the new connection.
    odbc::Handle connection = connect(m_dataSource, m_userName);
    for (Query* query : std::as_const(m_queries))
        query->connectionReplaced();
    m_keptStatements.clear();
    SQLDisconnect(handle());
    adopt(std::move(connection), m_dataSource, m_userName);
}

void Database::close() {
    const QList<Query*> queries = m_queries;
    for (Query* query : queries)
        query->connectionClosing();
    m_keptStatements.clear();
    if (m_connected) {
        if (m_inTransaction)
            rollback();
        SQLDisconnect(handle());
    }
    m_readAhead.reset();
    m_connection.reset();
    m_connected = false;
    m_lost = false;
    m_inTransaction = false;
    m_traits = EngineTraits();
}

void Database::beginTransaction() {
    if (!m_connected)
        throw Error(u"Нет подключения к базе данных."_s, Error::Kind::Connection);
    ensureLive();
    if (m_inTransaction)
        throw Error(u"A transaction is already running."_s, Error::Kind::Transaction);
    if (m_traits.transactionsByStatement) {
        if (std::optional<Error> refused = runControl("START TRANSACTION", Error::Kind::Transaction)) {
            if (refused->kind() == Error::Kind::Connection)
                m_lost = true;
            // NOLINTNEXTLINE(misc-throw-by-value-catch-by-reference): the refusal, the connection marked first
            throw *refused;
        }
    } else {
        check(SQLSetConnectAttr(handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                SQL_IS_UINTEGER),
              m_connection, u"Cannot start a transaction:"_s, Error::Kind::Transaction);
    }
    m_inTransaction = true;
}

std::optional<Error> Database::runControl(const char* sql, Error::Kind kind) {
    odbc::Handle statement(SQL_HANDLE_STMT, handle());
    QByteArray text(sql);
    const SQLRETURN rc = SQLExecDirectA(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (odbc::succeeded(rc))
        return std::nullopt;
    return odbc::checkFailure(rc, statement, QString(), kind, m_traits.engine);
}

std::optional<Error> Database::finishTransaction(odbc::SmallInt completion) {
    if (m_traits.transactionsByStatement)
        return runControl(completion == SQL_COMMIT ? "COMMIT" : "ROLLBACK", Error::Kind::Transaction);
    if (odbc::succeeded(SQLEndTran(SQL_HANDLE_DBC, handle(), completion)))
        return std::nullopt;
    const QString detail = odbc::errorText(SQL_HANDLE_DBC, handle(), m_traits.engine);
    return odbc::failure(detail.isEmpty() ? u"Cannot end the transaction."_s : detail, SQL_HANDLE_DBC, handle(),
                         Error::Kind::Transaction, m_traits.engine);
}

void Database::autocommitAgain() {
    if (!m_traits.transactionsByStatement)
        SQLSetConnectAttr(handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                          SQL_IS_UINTEGER);
}

void Database::endTransaction(odbc::SmallInt completion) {
    m_inTransaction = false;
    if (std::optional<Error> refused = finishTransaction(completion)) {
        const bool lost = refused->kind() == Error::Kind::Connection;
        // A refused commit (a lock that another program holds) leaves the transaction open: it is
        // rolled back, so that none of it takes effect later. When that fails too, or a rollback
        // fails, the engine may have ended the transaction by itself (an I/O error rolls it back)
        // while the driver still counts it as open, and would run the next one without one: the
        // connection is not trusted again, and the next statement connects anew.
        const bool undone = completion == SQL_COMMIT && !lost && !finishTransaction(SQL_ROLLBACK);
        if (!undone)
            m_lost = true;
        autocommitAgain();
        // NOLINTNEXTLINE(misc-throw-by-value-catch-by-reference): the failure of the commit, thrown after the rollback
        throw *refused;
    }
    autocommitAgain();
}

void Database::commit() {
    if (!m_inTransaction)
        throw Error(u"No transaction is running."_s, Error::Kind::Transaction);
    endTransaction(SQL_COMMIT);
}

void Database::rollback() noexcept {
    // A server whose connection is gone undoes the transaction itself when the connection ends;
    // asking it again would wait out a timeout once more on a server that stopped answering.
    if (!m_inTransaction || !m_connected || (m_lost && m_traits.engine != odbc::Engine::SQLite)) {
        m_inTransaction = false;
        return;
    }
    try {
        endTransaction(SQL_ROLLBACK);
    } catch (const Error&) {
        // The connection is gone or refused the rollback; the engine drops the open
        // transaction itself when the connection ends, which is all that is left to do.
    }
}

bool Database::undoneByConflict(const Error& error) const {
    return odbc::undoneByConflict(m_traits.engine, {error.sqlState(), error.nativeCode()});
}

Statement& Database::keptStatement(const QString& text) {
    if (!m_connected)
        throw Error(u"Нет подключения к базе данных."_s, Error::Kind::Connection);
    ensureLive();
    return m_keptStatements.prepare(*this, text, true);
}

QString Database::quoteIdentifier(const QString& name) {
    if (!plainIdentifier(name))
        throw Error(u"'%1' is not a usable table or column name"_s.arg(name));
    return m_traits.identifierQuote + name + m_traits.identifierQuote;
}

namespace {

// One column of every row a statement gives, as text.
QStringList columnValues(const odbc::Handle& statement, SQLUSMALLINT column) {
    QStringList values;
    while (odbc::succeeded(SQLFetch(statement.get()))) {
        SQLCHAR value[256] = {};
        SQLLEN length = 0;
        if (odbc::succeeded(SQLGetData(statement.get(), column, SQL_C_CHAR, value, sizeof value, &length)) &&
            length != SQL_NULL_DATA)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(value)));
    }
    return values;
}

} // namespace

QString Database::primaryKey(const QString& table) {
    const auto known = m_primaryKeys.constFind(table);
    if (known != m_primaryKeys.constEnd())
        return *known;

    odbc::Handle statement(SQL_HANDLE_STMT, handle());
    QByteArray name = table.toUtf8();
    const QString context = u"Cannot read the key of %1:"_s.arg(table);
    QStringList columns;
    if (m_traits.keysFromInformationSchema) {
        // Not the driver's catalog call (SQLPrimaryKeys): the MariaDB driver answers it from
        // INFORMATION_SCHEMA.COLUMNS, and MariaDB 10.11 crashes (a segfault freeing that
        // statement's temporary table) when a few connections look keys up that way at once,
        // which takes a shared server down for everyone. The same answer from
        // KEY_COLUMN_USAGE holds under that load.
        QByteArray sql("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
                       "AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY ORDINAL_POSITION");
        SQLLEN length = SQL_NTS;
        check(SQLBindParameter(statement.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(name.size()), 0,
                               name.data(), SQLLEN(name.size()) + 1, &length),
              statement, context);
        // Run once per table: prepared and run in one round trip.
        check(SQLExecDirectA(statement.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), statement, context);
        columns = columnValues(statement, 1);
    } else {
        check(SQLPrimaryKeysA(statement.get(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()),
                              SQLSMALLINT(name.size())),
              statement, context);
        columns = columnValues(statement, 4); // the catalog's result names the column fourth
    }
    QString key = columns.size() == 1 ? columns.first() : QString();
    m_primaryKeys.insert(table, key); // NOLINT(readability-suspicious-call-argument): the table's key
    return key;
}

std::optional<QList<QStringList>> Database::indexes(const QString& table) {
    const auto known = m_indexes.constFind(table);
    if (known != m_indexes.constEnd())
        return *known;
    QString sql;
    switch (m_traits.engine) {
    case EngineTraits::Engine::SQLite:
        sql = u"SELECT il.name, ii.name FROM pragma_index_list(?) il, pragma_index_info(il.name) ii "
              "ORDER BY il.name, ii.seqno"_s;
        break;
    case EngineTraits::Engine::MariaDB:
        sql = u"SELECT INDEX_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
              "AND TABLE_NAME = ? ORDER BY INDEX_NAME, SEQ_IN_INDEX"_s;
        break;
    case EngineTraits::Engine::Other:
        return std::nullopt;
    }
    Statement statement(*this, sql);
    statement.execute({table});
    const ResultReader reader(statement);
    QList<QStringList> found;
    QString index;
    while (std::optional<QStringList> row = reader.nextRow(2)) {
        if (found.isEmpty() || row->value(0) != index)
            found.append(QStringList());
        index = row->value(0);
        found.last().append(row->value(1));
    }
    m_indexes.insert(table, found);
    return found;
}

void Database::attach(Query* query) {
    m_queries.append(query);
}

void Database::detach(Query* query) {
    m_queries.removeAll(query);
}

Transaction::Transaction(Database& database)
    : m_database(database) {
    m_database.beginTransaction();
}

Transaction::~Transaction() {
    if (!m_done)
        m_database.rollback();
}

void Transaction::commit() {
    m_done = true;
    m_database.commit();
}

} // namespace platform
