// The statements through ODBC and the program's own driver, prepared once each, their rows read
// as the program reads them (every value as text, in pieces): the driver's part of the cost.

#include "Error.h"
#include "Native.h"

#include <QHash>
#include <sql.h>
#include <sqlext.h>

namespace bench {

using namespace Qt::StringLiterals;

namespace {

// A plain holder of the handle: copying it neither copies nor frees the statement, which the
// client's destructor releases.
struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
};

// Keeps one handle per SQL text. run() depends on prepare() having been called with the same text.
class OdbcClient : public NativeClient {
public:
    explicit OdbcClient(const QString& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
        // The version has to be declared before a connection can be allocated from the
        // environment.
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
        QByteArray text = connectionString.toUtf8();
        check(SQLDriverConnectA(m_connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, m_connection, u"connect"_s);
    }
    ~OdbcClient() override {
        // ODBC is freed from the inside out: statements, then the connection once disconnected,
        // then the environment.
        for (const Statement& statement : std::as_const(m_statements))
            SQLFreeHandle(SQL_HANDLE_STMT, statement.handle);
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }
    OdbcClient(const OdbcClient&) = delete;
    OdbcClient& operator=(const OdbcClient&) = delete;

    void execute(const QString&) override { throw platform::Error(u"the ODBC floor runs logged statements only"_s); }

    void prepare(const LoggedStatement& logged) override {
        if (m_statements.contains(logged.text))
            return;
        Statement statement;
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement.handle);
        // Stored before the prepare is checked, so that the destructor frees the handle even when
        // check() throws.
        m_statements.insert(logged.text, statement);
        QByteArray bytes = logged.text.toUtf8();
        check(SQLPrepareA(statement.handle, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size())),
              SQL_HANDLE_STMT, statement.handle, logged.text);
    }

    qint64 run(const LoggedStatement& logged) override {
        Statement& statement = m_statements[logged.text];
        SQLFreeStmt(statement.handle, SQL_CLOSE);
        // The parameters bound by the last run pointed into its local vectors, so those bindings
        // are dropped before new ones are made.
        SQLFreeStmt(statement.handle, SQL_RESET_PARAMS);
        std::vector<QByteArray> values;
        // ODBC reads the bound addresses at SQLExecute, so values and lengths must live until
        // then, and lengths has its full size from the start.
        std::vector<SQLLEN> lengths(size_t(logged.params.size()));
        values.reserve(size_t(logged.params.size()));
        for (qsizetype i = 0; i < logged.params.size(); ++i) {
            values.push_back(logged.params.at(i).toUtf8());
            lengths[size_t(i)] = SQLLEN(values.back().size());
            // An empty text gets the column size 1, as 0 is not a valid size for SQL_VARCHAR; its
            // real length of 0 still goes through the indicator.
            SQLBindParameter(statement.handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                             SQLULEN(std::max<SQLLEN>(lengths[size_t(i)], 1)), 0, values.back().data(),
                             lengths[size_t(i)], &lengths[size_t(i)]);
        }
        const SQLRETURN rc = SQLExecute(statement.handle);
        // An update or delete that matched no row answers SQL_NO_DATA, which is no failure.
        if (rc != SQL_NO_DATA)
            check(rc, SQL_HANDLE_STMT, statement.handle, logged.text);
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement.handle, &columns);
        qint64 bytes = 0;
        int rows = 0;
        // Without result columns there is nothing to fetch, and both the loop and the extra fetch
        // are skipped.
        bool ended = columns == 0;
        while (!ended && (logged.readToEnd || rows < logged.rowsRead)) {
            if (SQLFetch(statement.handle) != SQL_SUCCESS) {
                ended = true;
                break;
            }
            ++rows;
            for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column)
                bytes += readText(statement.handle, column);
        }
        // One fetch past the rows read, as the program does: the SQLite driver leaves a result
        // closed before its end unfinished, holding the file (against the other floor's writes)
        // and giving no rows when the statement runs again.
        if (!ended)
            SQLFetch(statement.handle);
        // Only statements without columns count as writes; a driver that does not know the number
        // reports -1, which is left out.
        if (SQLLEN changed = 0; columns == 0 && SQL_SUCCEEDED(SQLRowCount(statement.handle, &changed)) && changed > 0)
            m_rowsChanged += changed;
        SQLFreeStmt(statement.handle, SQL_CLOSE);
        return bytes;
    }

private:
    qint64 readText(SQLHSTMT handle, SQLUSMALLINT column) {
        qint64 bytes = 0;
        // SQLGetData hands out a long value piece by piece, each with a terminating zero. A text
        // of 5000 bytes gives SQL_SUCCESS_WITH_INFO and 4095 bytes, then SQL_SUCCESS with the
        // remaining 905 in the indicator. NULL adds nothing.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN got = SQLGetData(handle, column, SQL_C_CHAR, m_piece, sizeof m_piece, &indicator);
            if (got == SQL_NO_DATA || indicator == SQL_NULL_DATA || !SQL_SUCCEEDED(got))
                return bytes;
            if (got == SQL_SUCCESS)
                return bytes + (indicator == SQL_NO_TOTAL ? 0 : indicator);
            bytes += SQLLEN(sizeof m_piece) - 1;
        }
    }

    // Throws with the handle's first diagnostic record; SQL_SUCCESS_WITH_INFO passes as success.
    // The handle must be the one the call worked on, with its matching type.
    static void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const QString& what) {
        if (SQL_SUCCEEDED(rc))
            return;
        SQLCHAR state[6] = {};
        SQLCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRecA(type, handle, 1, state, &native, message, sizeof message, &length);
        throw platform::Error(u"ODBC: "_s + QString::fromUtf8(reinterpret_cast<const char*>(message)) + u"\n"_s + what);
    }

    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    QHash<QString, Statement> m_statements;
    char m_piece[4096];
};

} // namespace

std::unique_ptr<NativeClient> openOdbc(const QString& connectionString) {
    return std::make_unique<OdbcClient>(connectionString);
}

} // namespace bench
