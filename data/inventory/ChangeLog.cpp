#include "ChangeLog.h"

#include "Database.h"
#include "Error.h"
#include "Lookup.h"
#include "Query.h"
#include "ResultReader.h"
#include "Statement.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSysInfo>
#include <QUuid>

namespace changelog {

using namespace Qt::StringLiterals;

namespace {

// The rows a statement gives, each as its columns by name.
QList<RowValues> rowsOf(platform::Database& database, const QString& sql, const QStringList& values) {
    platform::Statement statement(database, sql);
    statement.execute(values);
    const platform::ResultReader reader(statement);
    const QStringList columns = reader.columnNames();
    QList<RowValues> rows;
    QList<bool> nulls;
    while (std::optional<QStringList> row = reader.nextRow(int(columns.size()), &nulls)) {
        RowValues read;
        for (qsizetype i = 0; i < columns.size(); ++i)
            read.insert(columns.at(i), nulls.value(i) ? QJsonValue() : QJsonValue(row->value(i)));
        rows.append(read);
    }
    statement.closeResult();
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
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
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
    QStringList values{utcNow(), who.osUser, who.osHost, who.sessionId, action, record};
    QString columns = u"changed_at, os_user, os_host, session_id, action, record"_s;
    QString markers = u"?, ?, ?, ?, ?, ?"_s;
    // A change that undoes none leaves undoes a null: no text is bound to it.
    if (!undoes.isEmpty()) {
        columns += u", undoes"_s;
        markers += u", ?"_s;
        values.append(undoes);
    }
    run(m_database, u"INSERT INTO db_change_log (%1) VALUES (%2)"_s.arg(columns, markers), values);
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

std::optional<QString> Change::write() {
    if (!m_recording)
        return std::nullopt;
    platform::Database& database = m_log.database();
    struct Written {
        const WatchedRow* row;
        std::optional<RowValues> after;
    };
    QList<Written> changed;
    for (const WatchedRow& row : std::as_const(m_watched)) {
        const QString sql = u"SELECT * FROM %1 WHERE %2=?"_s.arg(database.quoteIdentifier(row.table),
                                                                 database.quoteIdentifier(row.keyColumn));
        const QList<RowValues> now = rowsOf(database, sql, {row.key});
        std::optional<RowValues> after;
        if (!now.isEmpty())
            after = now.first();
        if (after != row.before)
            changed.append({&row, after});
    }
    if (changed.isEmpty())
        return std::nullopt;

    const QString id = m_log.writeEntry(m_action, m_record, m_undoes);
    int order = 0;
    for (const Written& written : std::as_const(changed)) {
        QString columns = u"id_change, row_order, table_name, key_column, key_value"_s;
        QStringList values{id, QString::number(order++), written.row->table, written.row->keyColumn, written.row->key};
        for (const auto& [column, value] :
             {std::pair{u"before_values"_s, written.row->before}, std::pair{u"after_values"_s, written.after}}) {
            if (!value)
                continue;
            columns += u", "_s + column;
            values.append(jsonText(*value));
        }
        QString markers = u"?"_s;
        for (qsizetype i = 1; i < values.size(); ++i)
            markers += u", ?"_s;
        run(database, u"INSERT INTO db_change_row (%1) VALUES (%2)"_s.arg(columns, markers), values);
    }
    return id;
}

void recordInTransaction(ChangeLog& log, const QString& action, const QString& record,
                         const std::function<void(Change&)>& writes) {
    Change change(log, action, record);
    if (!change.recording() || log.database().inTransaction()) {
        writes(change);
        change.write();
        return;
    }
    platform::Transaction transaction(log.database());
    writes(change);
    change.write();
    transaction.commit();
}

} // namespace changelog
