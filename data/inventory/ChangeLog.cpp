#include "ChangeLog.h"

#include "Database.h"
#include "Error.h"
#include "Lookup.h"
#include "Query.h"
#include "ResultReader.h"
#include "Statement.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace changelog {

using namespace Qt::StringLiterals;

namespace {

// The rows a statement gives, each as its columns by name.
QList<RowValues> rowsOf(platform::Database& database, const QString& sql, const QStringList& values) {
    platform::Statement statement(database, sql);
    statement.execute(values);
    const platform::ReadResult result = platform::readAll(statement);
    QList<RowValues> rows;
    for (qsizetype r = 0; r < result.rows.size(); ++r) {
        RowValues read;
        for (qsizetype i = 0; i < result.columns.size(); ++i)
            read.insert(result.columns.at(i),
                        result.nulls.at(r).value(i) ? QJsonValue() : QJsonValue(result.rows.at(r).value(i)));
        rows.append(read);
    }
    return rows;
}

void run(platform::Database& database, const QString& sql, const QStringList& values) {
    platform::Statement statement(database, sql);
    statement.execute(values);
}

// The one value of a one-row, one-column answer; empty when there is no row.
QString valueOf(platform::Database& database, const QString& sql, const QStringList& values = {}) {
    const QList<RowValues> rows = rowsOf(database, sql, values);
    if (rows.isEmpty() || rows.first().isEmpty())
        return {};
    return rows.first().begin().value().toVariant().toString();
}

// The key the last INSERT of this connection made.
QString lastInsertedKey(platform::Database& database) {
    const bool sqlite = database.traits().engine == platform::EngineTraits::Engine::SQLite;
    return valueOf(database, sqlite ? u"SELECT last_insert_rowid()"_s : u"SELECT LAST_INSERT_ID()"_s);
}

// Rows are read and recorded this many at a time, so that a change of many rows (a hub's
// machines) costs a few statements rather than one per row.
constexpr qsizetype kBatch = 50;

// The text `count` times, separated by commas.
QString repeated(const QString& text, qsizetype count) {
    return QStringList(count, text).join(u", "_s);
}

QString keyOf(const RowValues& row, const QString& keyColumn) {
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.key().compare(keyColumn, Qt::CaseInsensitive) == 0)
            return it.value().toVariant().toString();
    }
    return {};
}

QString utcNow() {
    return QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString osUserName() {
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    // Started without a login's environment (a service, sudo -E, a bare shell): the account the
    // program runs as is still known to the system.
    if (const passwd* account = getpwuid(geteuid()))
        return QString::fromLocal8Bit(account->pw_name);
    return {};
}

} // namespace

const Identity& Identity::ofThisRun() {
    static const Identity identity{osUserName(), QSysInfo::machineHostName(),
                                   QUuid::createUuid().toString(QUuid::WithoutBraces)};
    return identity;
}

QString jsonText(const RowValues& row) {
    return QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

RowValues rowOfJson(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

ChangeLog::ChangeLog(platform::Database& database)
    : m_database(database)
    , m_lookup(std::make_unique<platform::Query>(database, u"change_log"_s)) {}

ChangeLog::~ChangeLog() = default;

bool ChangeLog::present() {
    if (!m_present) {
        // Both tables, as the engine's catalog lists them; a half-made log is no log.
        const bool sqlite = m_database.traits().engine == platform::EngineTraits::Engine::SQLite;
        const QString count =
            sqlite ? u"SELECT COUNT(*) AS log_tables FROM sqlite_master WHERE type='table' AND name IN "
                     "('db_change_log', 'db_change_row')"_s
                   : u"SELECT COUNT(*) AS log_tables FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                     "AND TABLE_NAME IN ('db_change_log', 'db_change_row')"_s;
        inventory::lookup(*m_lookup, count, {});
        m_present = m_lookup->fieldByName(u"log_tables"_s) == u"2"_s;
        m_lookup->close();
    }
    return *m_present;
}

std::optional<ChangeLog::Author> ChangeLog::lastChangeOf(const QString& table, const QString& key) {
    if (key.isEmpty() || !present())
        return std::nullopt;
    const QList<RowValues> rows =
        rowsOf(m_database,
               u"SELECT l.changed_at, l.os_user, l.os_host, l.action FROM db_change_log l WHERE l.id_change = (SELECT "
               "MAX(r.id_change) FROM db_change_row r WHERE r.table_name = ? AND r.key_value = ?)"_s,
               {table, key});
    if (rows.isEmpty())
        return std::nullopt;
    const RowValues& row = rows.first();
    const auto text = [&row](const char* column) {
        return row.value(QLatin1String(column)).toString();
    };
    return Author{text("changed_at"), text("os_user"), text("os_host"), text("action")};
}

QString ChangeLog::writeEntry(const QString& action, const QString& record, const QString& undoes) {
    const Identity& who = Identity::ofThisRun();
    // An entry that undoes none leaves undoes a null. On a server, where every statement is a
    // round trip more, the key comes back with the insert (RETURNING); the SQLite driver gives
    // an insert no result, and asking costs no trip there.
    const QString insert = u"INSERT INTO db_change_log (changed_at, os_user, os_host, session_id, action, record, "
                           u"undoes) VALUES (?, ?, ?, "
                           u"?, ?, ?, NULLIF(?, ''))"_s;
    const QStringList values{utcNow(), who.osUser, who.osHost, who.sessionId, action, record, undoes};
    if (m_database.traits().engine == platform::EngineTraits::Engine::MariaDB)
        return valueOf(m_database, insert + u" RETURNING id_change"_s, values);
    run(m_database, insert, values);
    return lastInsertedKey(m_database);
}

qint64 ChangeLog::pruneBefore(const QString& day) {
    if (!present())
        return 0;
    platform::Transaction together(m_database);
    const qint64 entries =
        valueOf(m_database, u"SELECT COUNT(*) FROM db_change_log WHERE changed_at < ?"_s, {day}).toLongLong();
    run(m_database,
        u"DELETE FROM db_change_row WHERE id_change IN (SELECT id_change FROM db_change_log WHERE changed_at < ?)"_s,
        {day});
    run(m_database, u"DELETE FROM db_change_log WHERE changed_at < ?"_s, {day});
    together.commit();
    return entries;
}

Change::Change(ChangeLog& log, QString action, QString record)
    : m_log(log)
    , m_action(std::move(action))
    , m_record(std::move(record))
    , m_recording(log.present()) {}

void Change::watch(const QString& table, const QString& keyColumn, const QString& column, const QString& value) {
    platform::Database& database = m_log.database();
    // On a server, the rows are locked as they are read, so that what is recorded as before is
    // what the change's writes find, whatever another program committed since the transaction
    // began.
    const bool server = database.traits().engine == platform::EngineTraits::Engine::MariaDB;
    const QString sql = u"SELECT * FROM %1 WHERE %2=? ORDER BY %3%4"_s.arg(
        database.quoteIdentifier(table), database.quoteIdentifier(column), database.quoteIdentifier(keyColumn),
        server ? u" FOR UPDATE"_s : QString());
    for (const RowValues& row : rowsOf(database, sql, {value}))
        m_watched.append({table, keyColumn, keyOf(row, keyColumn), row});
}

void Change::watchKey(const QString& table, const QString& keyColumn, const QString& key) {
    if (!m_recording || key.isEmpty())
        return;
    const qsizetype before = m_watched.size();
    watch(table, keyColumn, keyColumn, key);
    if (m_watched.size() == before)
        m_watched.append({table, keyColumn, key, std::nullopt});
}

void Change::watchWhere(const QString& table, const QString& keyColumn, const QString& column, const QString& value) {
    if (m_recording)
        watch(table, keyColumn, column, value);
}

void Change::watchInserted(const QString& table, const QString& keyColumn) {
    if (!m_recording)
        return;
    const QString key = lastInsertedKey(m_log.database());
    if (!key.isEmpty() && key != u"0"_s)
        m_watched.append({table, keyColumn, key, std::nullopt});
}

std::optional<RowValues> Change::rowNow(const QHash<QString, RowValues>& now, const WatchedRow& row) {
    const auto found = now.constFind(row.table + u'\n' + row.key);
    return found == now.constEnd() ? std::nullopt : std::optional<RowValues>(*found);
}

QHash<QString, RowValues> Change::watchedRowsNow() const {
    platform::Database& database = m_log.database();
    // The keys of each table, in the order first watched.
    QList<std::pair<QString, QString>> tables;
    QHash<QString, QStringList> keys;
    for (const WatchedRow& row : m_watched) {
        if (!keys.contains(row.table))
            tables.append({row.table, row.keyColumn});
        keys[row.table].append(row.key);
    }
    QHash<QString, RowValues> now;
    for (const auto& [table, keyColumn] : std::as_const(tables)) {
        const QStringList& all = keys[table];
        for (qsizetype from = 0; from < all.size(); from += kBatch) {
            const QStringList batch = all.mid(from, kBatch);
            const QString sql = u"SELECT * FROM %1 WHERE %2 IN (%3)"_s.arg(
                database.quoteIdentifier(table), database.quoteIdentifier(keyColumn), repeated(u"?"_s, batch.size()));
            for (const RowValues& row : rowsOf(database, sql, batch))
                now.insert(table + u'\n' + keyOf(row, keyColumn), row);
        }
    }
    return now;
}

std::optional<QString> Change::write() {
    if (!m_recording)
        return std::nullopt;
    struct Written {
        const WatchedRow* row;
        std::optional<RowValues> after;
    };
    QList<Written> changed;
    const QHash<QString, RowValues> now = watchedRowsNow();
    for (const WatchedRow& row : std::as_const(m_watched)) {
        std::optional<RowValues> after = rowNow(now, row);
        if (after != row.before)
            changed.append({&row, after});
    }
    if (changed.isEmpty())
        return std::nullopt;

    const QString id = m_log.writeEntry(m_action, m_record, m_undoes);
    for (qsizetype from = 0; from < changed.size(); from += kBatch) {
        const qsizetype count = std::min(kBatch, changed.size() - from);
        QStringList values;
        for (qsizetype i = from; i < from + count; ++i) {
            const Written& written = changed.at(i);
            values << id << QString::number(i) << written.row->table << written.row->keyColumn << written.row->key
                   << (written.row->before ? jsonText(*written.row->before) : QString())
                   << (written.after ? jsonText(*written.after) : QString());
        }
        run(m_log.database(),
            u"INSERT INTO db_change_row (id_change, row_order, table_name, key_column, key_value, before_values, "
            "after_values) VALUES %1"_s.arg(repeated(u"(?, ?, ?, ?, ?, NULLIF(?, ''), NULLIF(?, ''))"_s, count)),
            values);
    }
    return id;
}

void recordInTransaction(ChangeLog& log, const QString& action, const QString& record,
                         const std::function<void(Change&)>& writes) {
    platform::Database& database = log.database();
    if (!log.present() || database.inTransaction()) {
        Change change(log, action, record);
        writes(change);
        change.write();
        return;
    }
    // The transaction begun here is the one a conflict undoes whole, so it is the one run again,
    // rows watched afresh.
    platform::onceMoreOnConflict(database, [&] {
        Change change(log, action, record);
        platform::Transaction transaction(database);
        writes(change);
        change.write();
        transaction.commit();
    });
}

} // namespace changelog
