// The floor on SQLite: the sqlite3 C API on the inventory's file.

#include "Error.h"
#include "Native.h"

#include <QHash>
#include <sqlite3.h>
#include <vector>

namespace bench {

using namespace Qt::StringLiterals;

namespace {

// Replays logged statements straight through the SQLite C API, fetching as many rows as the
// program read of them. prepare compiles a statement once and keeps it under its exact text; run
// looks it up by that text and throws when it is not there, so prepare has to come first. execute
// stands apart from that store: it runs SQL at once and drops any rows.
class SqliteClient : public NativeClient {
public:
    explicit SqliteClient(const QString& file) {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail(u"cannot open "_s + file);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~SqliteClient() override {
        // Finalized before the close, as sqlite3_close refuses with SQLITE_BUSY while prepared
        // statements remain.
        for (sqlite3_stmt* statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    SqliteClient(const SqliteClient&) = delete;
    SqliteClient& operator=(const SqliteClient&) = delete;

    void execute(const QString& sql) override {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message);
            sqlite3_free(message);
            throw platform::Error(u"SQLite: "_s + text + u"\n"_s + sql);
        }
    }

    void prepare(const LoggedStatement& logged) override {
        const QString& text = logged.text;
        if (m_statements.contains(text))
            return;
        const QByteArray bytes = text.toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(m_db, bytes.constData(), int(bytes.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK)
            fail(text);
        m_statements.insert(text, statement);
    }

    qint64 run(const LoggedStatement& logged) override {
        sqlite3_stmt* statement = m_statements.value(logged.text);
        if (!statement)
            throw platform::Error(u"not prepared: "_s + logged.text);
        std::vector<QByteArray> values;
        values.reserve(size_t(logged.params.size()));
        for (qsizetype i = 0; i < logged.params.size(); ++i) {
            values.push_back(logged.params.at(i).toUtf8());
            // SQLite counts parameters from 1, the list from 0. SQLITE_STATIC makes no copy, so
            // the bytes must stay in values until the last step.
            sqlite3_bind_text(statement, int(i + 1), values.back().constData(), int(values.back().size()),
                              SQLITE_STATIC);
        }
        qint64 bytes = 0;
        const int columns = sqlite3_column_count(statement);
        // As the program's driver does: a step runs the statement and brings the first row, each
        // row read takes a step, and seeing the end takes one more.
        const int steps = std::max(1, logged.rowsRead + (logged.readToEnd ? 1 : 0));
        // With 3 rows read to the end this takes 4 steps, the last giving SQLITE_DONE; a write
        // with no rows still takes the one step that runs it.
        for (int step = 0; step < steps; ++step) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                // The reset keeps the step's error message for fail to read.
                sqlite3_reset(statement);
                fail(logged.text);
            }
            for (int column = 0; column < columns; ++column) {
                sqlite3_column_text(statement, column);
                bytes += sqlite3_column_bytes(statement, column);
            }
        }
        // sqlite3_changes still holds the previous write's count after a SELECT, so statements
        // with result columns are left out.
        if (columns == 0)
            m_rowsChanged += sqlite3_changes(m_db);
        // Ends a read stopped before its last row. A reset keeps the bindings, which point into
        // values, so they are cleared separately before values is freed.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return bytes;
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw platform::Error(u"SQLite: "_s + QString::fromUtf8(sqlite3_errmsg(m_db)) + u"\n"_s + what);
    }

    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
};

} // namespace

std::unique_ptr<NativeClient> openSqlite(const QString& file) {
    return std::make_unique<SqliteClient>(file);
}

} // namespace bench
