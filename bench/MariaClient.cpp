// The floor on MariaDB: MariaDB's own C client library (libmariadb) over the server's socket
// or port, with the binary protocol of prepared statements.

#include "Error.h"
#include "Native.h"

#include <QHash>
#include <mysql.h>
#include <vector>

namespace bench {

using namespace Qt::StringLiterals;

namespace {

// Values are fetched into buffers of this size; a longer one is fetched again whole.
constexpr unsigned long kValueBuffer = 256;

// Runs SQL on a MariaDB server over one connection, which the constructor opens and the destructor
// closes. A statement has to pass through prepare before run, since run looks its handle up by SQL
// text and throws when there is none. Each run binds the parameters, executes, then either fetches
// rows into shared buffers and adds up their byte lengths, or adds the affected rows to the
// inherited counter. The buffers are members that every statement reuses, so parameters and
// results are bound afresh each time. Failures leave as platform::Error with the library's
// message.
class MariaClient : public NativeClient {
public:
    MariaClient(const MariaServer& server, const QString& database)
        : m_db(mysql_init(nullptr)) {
        // Set before connecting, because the session's character set is agreed then; all text here
        // crosses as UTF-8.
        mysql_optionsv(m_db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // Named locals keep the converted bytes alive while the connect call reads their pointers.
        const QByteArray password = server.password.toUtf8();
        const QByteArray name = database.toUtf8();
        const QByteArray socket = server.socket.toUtf8();
        const bool bySocket = !server.socket.isEmpty();
        if (!mysql_real_connect(m_db, bySocket ? "localhost" : "127.0.0.1", "root", password.constData(),
                                name.isEmpty() ? nullptr : name.constData(), bySocket ? 0 : unsigned(server.port),
                                bySocket ? socket.constData() : nullptr, 0))
            fail(u"connect"_s);
    }
    ~MariaClient() override {
        // Statements go first, while the connection they belong to is still open.
        for (MYSQL_STMT* statement : std::as_const(m_statements))
            mysql_stmt_close(statement);
        mysql_close(m_db);
    }
    MariaClient(const MariaClient&) = delete;
    MariaClient& operator=(const MariaClient&) = delete;

    void execute(const QString& sql) override {
        const QByteArray bytes = sql.toUtf8();
        if (mysql_real_query(m_db, bytes.constData(), bytes.size()) != 0)
            fail(sql);
        // Any result has to be taken off the connection, or the next command would fail as out of
        // sync.
        if (MYSQL_RES* result = mysql_store_result(m_db))
            mysql_free_result(result);
    }

    void prepare(const LoggedStatement& logged) override {
        const QString& text = logged.text;
        if (m_statements.contains(text))
            return;
        MYSQL_STMT* statement = mysql_stmt_init(m_db);
        const QByteArray bytes = text.toUtf8();
        if (mysql_stmt_prepare(statement, bytes.constData(), bytes.size()) != 0) {
            // Copied before the close, which frees the handle that holds the message.
            const QString error = QString::fromUtf8(mysql_stmt_error(statement));
            mysql_stmt_close(statement);
            throw platform::Error(u"MariaDB: "_s + error + u"\n"_s + text);
        }
        m_statements.insert(text, statement);
    }

    qint64 run(const LoggedStatement& logged) override {
        MYSQL_STMT* statement = m_statements.value(logged.text);
        if (!statement)
            throw platform::Error(u"not prepared: "_s + logged.text);
        bindParameters(statement, logged.params);
        if (mysql_stmt_execute(statement) != 0)
            failStatement(statement, logged.text);
        const unsigned columns = mysql_stmt_field_count(statement);
        qint64 bytes = 0;
        if (columns > 0) {
            // The whole result in one read, as MariaDB's ODBC driver takes it: fewer trips to the
            // socket than row by row.
            if (mysql_stmt_store_result(statement) != 0)
                failStatement(statement, logged.text);
            bindResult(statement, columns);
            // With readToEnd false and rowsRead 3, three rows are fetched and the rest stay
            // unread; with readToEnd true only MYSQL_NO_DATA ends the loop.
            for (int row = 0; logged.readToEnd || row < logged.rowsRead; ++row) {
                const int rc = mysql_stmt_fetch(statement);
                if (rc == MYSQL_NO_DATA)
                    break;
                // Only 1 is an error. A truncated row returns MYSQL_DATA_TRUNCATED and goes on to
                // the length check below.
                if (rc == 1)
                    failStatement(statement, logged.text);
                for (unsigned column = 0; column < columns; ++column) {
                    if (m_isNull[column])
                        continue;
                    // The length is that of the full value, even when the buffer took less: 300
                    // bytes leave 256 in the buffer and are fetched again, while exactly 256 fit.
                    if (m_lengths[column] > kValueBuffer)
                        fetchWhole(statement, column);
                    bytes += qint64(m_lengths[column]);
                }
            }
            mysql_stmt_free_result(statement);
        } else if (const my_ulonglong changed = mysql_stmt_affected_rows(statement); changed != my_ulonglong(-1)) {
            // The excluded value, all bits set, is the library's error mark and would count as -1
            // here.
            m_rowsChanged += qint64(changed);
        }
        return bytes;
    }

private:
    void bindParameters(MYSQL_STMT* statement, const QStringList& params) {
        m_paramBytes.clear();
        m_paramLengths.assign(size_t(params.size()), 0);
        m_params.assign(size_t(params.size()), MYSQL_BIND{});
        for (const QString& param : params)
            m_paramBytes.push_back(param.toUtf8());
        // Addresses are taken only once the vectors have their final size, since growth could move
        // the elements. They must stay valid until mysql_stmt_execute has read them.
        for (size_t i = 0; i < m_params.size(); ++i) {
            m_paramLengths[i] = static_cast<unsigned long>(m_paramBytes[i].size());
            m_params[i].buffer_type = MYSQL_TYPE_STRING;
            m_params[i].buffer = m_paramBytes[i].data();
            m_params[i].buffer_length = m_paramLengths[i];
            m_params[i].length = &m_paramLengths[i];
        }
        if (!m_params.empty() && mysql_stmt_bind_param(statement, m_params.data()) != 0)
            failStatement(statement, u"bind"_s);
    }

    void bindResult(MYSQL_STMT* statement, unsigned columns) {
        m_buffers.assign(size_t(columns) * kValueBuffer, 0);
        m_lengths.assign(columns, 0);
        m_isNull.assign(columns, 0);
        m_errors.assign(columns, 0);
        m_results.assign(columns, MYSQL_BIND{});
        for (unsigned column = 0; column < columns; ++column) {
            MYSQL_BIND& bind = m_results[column];
            bind.buffer_type = MYSQL_TYPE_STRING;
            // Each column has its own slice of one block: column 2 starts at byte 512.
            bind.buffer = m_buffers.data() + size_t(column) * kValueBuffer;
            bind.buffer_length = kValueBuffer;
            bind.length = &m_lengths[column];
            bind.is_null = &m_isNull[column];
            bind.error = &m_errors[column];
        }
        if (mysql_stmt_bind_result(statement, m_results.data()) != 0)
            failStatement(statement, u"bind result"_s);
    }

    // Reads the column again from offset 0 of the current row, so it must run before the next
    // fetch.
    void fetchWhole(MYSQL_STMT* statement, unsigned column) {
        m_long.resize(m_lengths[column]);
        MYSQL_BIND bind{};
        unsigned long length = 0;
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = m_long.data();
        bind.buffer_length = static_cast<unsigned long>(m_long.size());
        bind.length = &length;
        mysql_stmt_fetch_column(statement, &bind, column, 0);
    }

    [[noreturn]] void fail(const QString& what) const {
        throw platform::Error(u"MariaDB: "_s + QString::fromUtf8(mysql_error(m_db)) + u"\n"_s + what);
    }
    // Statement errors are kept on the statement's handle, not read from the connection as in
    // fail.
    [[noreturn]] static void failStatement(MYSQL_STMT* statement, const QString& what) {
        throw platform::Error(u"MariaDB: "_s + QString::fromUtf8(mysql_stmt_error(statement)) + u"\n"_s + what);
    }

    MYSQL* m_db;
    // Owns the handles, keyed by SQL text, so the same text with other parameters shares one.
    QHash<QString, MYSQL_STMT*> m_statements;
    std::vector<QByteArray> m_paramBytes;
    std::vector<unsigned long> m_paramLengths;
    std::vector<MYSQL_BIND> m_params;
    std::vector<char> m_buffers;
    std::vector<unsigned long> m_lengths;
    std::vector<my_bool> m_isNull;
    std::vector<my_bool> m_errors;
    std::vector<MYSQL_BIND> m_results;
    std::vector<char> m_long;
};

} // namespace

bool mariaDbClientBuiltIn() {
    return true;
}

std::unique_ptr<NativeClient> openMariaDb(const MariaServer& server, const QString& database) {
    return std::make_unique<MariaClient>(server, database);
}

} // namespace bench
