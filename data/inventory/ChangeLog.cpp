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
// The log's statements are kept prepared on the connection: a change runs the same few each time.
QList<RowValues> rowsOf(platform::Database& database, const QString& sql, const QStringList& values) {
    platform::Statement& statement = database.keptStatement(sql);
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
    platform::Statement& statement = database.keptStatement(sql);
    statement.execute(values);
    statement.closeResult();
}

// The one value of a one-row, one-column answer; empty when there is no row.
QString valueOf(platform::Database& database, const QString& sql, const QStringList& values = {}) {
    const QList<RowValues> rows = rowsOf(database, sql, values);
    if (rows.isEmpty() || rows.first().isEmpty())
        return {};
    return rows.first().begin().value().toVariant().toString();
}

bool onServer(const platform::Database& database) {
    return database.traits().engine == platform::EngineTraits::Engine::MariaDB;
}

// The key the last INSERT of this connection made.
QString lastInsertedKey(platform::Database& database) {
    const bool sqlite = database.traits().engine == platform::EngineTraits::Engine::SQLite;
    return valueOf(database, sqlite ? u"SELECT last_insert_rowid()"_s : u"SELECT LAST_INSERT_ID()"_s);
}

// Rows are recorded this many at a time, so that a change of many rows (a hub's machines)
// costs a few statements rather than one per row.
constexpr qsizetype kBatch = 50;

// The text `count` times, separated by commas.
QString repeated(const QString& text, qsizetype count) {
    return QStringList(count, text).join(u", "_s);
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

QStringList columnsOf(platform::Database& database, const QString& table) {
    platform::Statement statement(database, u"SELECT * FROM %1 WHERE 1=0"_s.arg(database.quoteIdentifier(table)));
    statement.execute({});
    QStringList columns = platform::readAll(statement).columns;
    statement.closeResult();
    return columns;
}

QString ChangeLog::rowText(const QString& table, const QString& row) {
    const QString name = table + u'\n' + row;
    if (const auto known = m_rowTexts.constFind(name); known != m_rowTexts.constEnd())
        return *known;
    QStringList columns = columnsOf(m_database, table);
    // As a JSON object of Qt holds its members, so that the engine's text reads as jsonText().
    std::sort(columns.begin(), columns.end());
    // Every value as text, so that a key or a number reads as the text that the program shows,
    // whichever engine made the JSON.
    const QString type = onServer(m_database) ? u"CHAR"_s : u"TEXT"_s;
    QStringList members;
    for (const QString& column : std::as_const(columns)) {
        const QString quoted = m_database.quoteIdentifier(column);
        members.append(u"'%1', CAST(%2.%3 AS %4)"_s.arg(column, row, quoted, type));
    }
    const QString object = u"JSON_OBJECT(%1)"_s.arg(members.join(u", "_s));
    return *m_rowTexts.insert(name, onServer(m_database) ? u"JSON_COMPACT(%1)"_s.arg(object) : object);
}

QString ChangeLog::watchText(const QString& table, const QString& keyColumn, const QString& column) {
    const QString name = table + u'\n' + keyColumn + u'\n' + column;
    if (const auto known = m_watchTexts.constFind(name); known != m_watchTexts.constEnd())
        return *known;
    // On a server, the rows are locked as they are read, so that what is recorded as before is
    // what the change's writes find, whatever another program committed since the transaction
    // began.
    const QString key = u"w."_s + m_database.quoteIdentifier(keyColumn);
    return *m_watchTexts.insert(name, u"SELECT %1, %2 FROM %3 w WHERE w.%4=? ORDER BY %1%5"_s.arg(
                                          key, rowText(table, u"w"_s), m_database.quoteIdentifier(table),
                                          m_database.quoteIdentifier(column),
                                          onServer(m_database) ? u" FOR UPDATE"_s : QString()));
}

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
    if (onServer(m_database))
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
    platform::Statement& statement = m_log.database().keptStatement(m_log.watchText(table, keyColumn, column));
    statement.execute({value});
    for (const QStringList& row : platform::readAll(statement).rows)
        m_watched.append({table, keyColumn, row.value(0), rowOfJson(row.value(1)), row.value(1)});
}

void Change::watchKey(const QString& table, const QString& keyColumn, const QString& key) {
    if (!m_recording || key.isEmpty())
        return;
    const qsizetype before = m_watched.size();
    watch(table, keyColumn, keyColumn, key);
    if (m_watched.size() == before)
        m_watched.append({table, keyColumn, key, std::nullopt, {}});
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
        m_watched.append({table, keyColumn, key, std::nullopt, {}});
}

QList<QList<qsizetype>> Change::batchesByTable() const {
    QList<QString> tables;
    QHash<QString, QList<qsizetype>> indexes;
    for (qsizetype i = 0; i < m_watched.size(); ++i) {
        const QString& table = m_watched.at(i).table;
        if (!indexes.contains(table))
            tables.append(table);
        indexes[table].append(i);
    }
    QList<QList<qsizetype>> batches;
    for (const QString& table : std::as_const(tables)) {
        const QList<qsizetype>& all = indexes[table];
        for (qsizetype from = 0; from < all.size(); from += kBatch)
            batches.append(all.mid(from, kBatch));
    }
    return batches;
}

QString Change::rowsNowText(const QList<qsizetype>& batch) const {
    platform::Database& database = m_log.database();
    const WatchedRow& first = m_watched.at(batch.first());
    return u"SELECT r.%1 AS key_value, %2 AS after_values FROM %3 r WHERE r.%1 IN (%4)"_s.arg(
        database.quoteIdentifier(first.keyColumn), m_log.rowText(first.table, u"r"_s),
        database.quoteIdentifier(first.table), repeated(u"?"_s, batch.size()));
}

QStringList Change::keysOf(const QList<qsizetype>& batch) const {
    QStringList keys;
    for (const qsizetype index : batch)
        keys.append(m_watched.at(index).key);
    return keys;
}

qint64 Change::recordChangedRows(const QString& entry, const QList<qsizetype>& batch) {
    platform::Database& database = m_log.database();
    const WatchedRow& first = m_watched.at(batch.first());
    // Each row now as a scalar subquery by its key, so that the engine makes no table of its own
    // for the statement (a derived table of these texts would be one at every run). Texts are
    // compared byte for byte: a server's text collation may take "pc-1" and "PC-1" for the same.
    const QString now = u"(SELECT %1 FROM %2 r WHERE r.%3=?)"_s.arg(m_log.rowText(first.table, u"r"_s),
                                                                    database.quoteIdentifier(first.table),
                                                                    database.quoteIdentifier(first.keyColumn));
    const QString changed =
        u"SELECT ?, ?, ?, ?, ?, NULLIF(?, ''), %1 FROM DUAL WHERE NOT (CAST(NULLIF(?, '') AS BINARY) <=> CAST(%1 AS "
        "BINARY))"_s.arg(now);
    QStringList values;
    for (const qsizetype index : batch) {
        const WatchedRow& row = m_watched.at(index);
        values << entry << QString::number(index) << row.table << row.keyColumn << row.key << row.beforeText << row.key
               << row.beforeText << row.key;
    }
    platform::Statement& statement = database.keptStatement(
        u"INSERT INTO db_change_row (id_change, row_order, table_name, key_column, key_value, before_values, "
        "after_values) %1"_s.arg(QStringList(batch.size(), changed).join(u" UNION ALL "_s)));
    statement.execute(values);
    const qint64 recorded = statement.rowsChanged();
    statement.closeResult();
    return recorded;
}

std::optional<QString> Change::writeTakingRowsNow(const QList<QList<qsizetype>>& batches) {
    // The entry first, for the rows to name; taken back when no row changed, which is the rare
    // case (a Save of what was there), so that a change costs no read of what it did.
    const QString id = m_log.writeEntry(m_action, m_record, m_undoes);
    qint64 recorded = 0;
    for (const QList<qsizetype>& batch : batches)
        recorded += recordChangedRows(id, batch);
    if (recorded > 0)
        return id;
    run(m_log.database(), u"DELETE FROM db_change_log WHERE id_change=?"_s, {id});
    return std::nullopt;
}

std::optional<QString> Change::writeReadingRowsNow(const QList<QList<qsizetype>>& batches) {
    platform::Database& database = m_log.database();
    struct Changed {
        qsizetype index;
        QString after;
    };
    QList<Changed> changed;
    for (const QList<qsizetype>& batch : batches) {
        QHash<QString, QString> now;
        platform::Statement& read = database.keptStatement(rowsNowText(batch));
        read.execute(keysOf(batch));
        for (const QStringList& row : platform::readAll(read).rows)
            now.insert(row.value(0), row.value(1));
        for (const qsizetype index : batch) {
            const QString after = now.value(m_watched.at(index).key);
            if (after != m_watched.at(index).beforeText)
                changed.append({index, after});
        }
    }
    if (changed.isEmpty())
        return std::nullopt;
    const QString id = m_log.writeEntry(m_action, m_record, m_undoes);
    for (qsizetype from = 0; from < changed.size(); from += kBatch) {
        const qsizetype count = std::min(kBatch, changed.size() - from);
        QStringList values;
        for (qsizetype i = from; i < from + count; ++i) {
            const WatchedRow& row = m_watched.at(changed.at(i).index);
            values << id << QString::number(changed.at(i).index) << row.table << row.keyColumn << row.key
                   << row.beforeText << changed.at(i).after;
        }
        run(database,
            u"INSERT INTO db_change_row (id_change, row_order, table_name, key_column, key_value, before_values, "
            "after_values) VALUES %1"_s.arg(repeated(u"(?, ?, ?, ?, ?, NULLIF(?, ''), NULLIF(?, ''))"_s, count)),
            values);
    }
    return id;
}

std::optional<QString> Change::write() {
    if (!m_recording || m_watched.isEmpty())
        return std::nullopt;
    const QList<QList<qsizetype>> batches = batchesByTable();
    return onServer(m_log.database()) ? writeTakingRowsNow(batches) : writeReadingRowsNow(batches);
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
