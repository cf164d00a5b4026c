#include "Transfer.h"

#include "CellStatement.h"
#include "ChangeLog.h"
#include "Database.h"
#include "Error.h"
#include "Interruption.h"
#include "InventoryTables.h"
#include "Lookup.h"
#include "Query.h"
#include "StoredValues.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

// Rows read from the source at a time, in the order of their keys: what one read holds in
// memory, whatever the size of the table.
constexpr int kRowsAtATime = 1000;

QString selectValue(platform::Database& database, const QString& sql, const QStringList& values = {}) {
    const QList<QStringList> rows = selectRows(database, sql, values);
    return rows.isEmpty() ? QString() : rows.first().value(0);
}

void execute(platform::Database& database, const QString& sql, const QStringList& values = {}) {
    platform::Query query(database, u"copy"_s);
    inventory::setStatement(query, sql, values);
    query.execSql();
}

// An end's name at the start of a sentence.
QString capitalized(const QString& name) {
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

bool isSqlite(platform::Database& database) {
    return database.traits().engine == platform::EngineTraits::Engine::SQLite;
}

void requireInventory(const InventoryEnd& end, const QList<TableDefinition>& schema) {
    const QList<TableState> tables = inspectTables(end.database, schema);
    if (allComplete(tables))
        return;
    if (std::none_of(tables.begin(), tables.end(), [](const TableState& table) { return table.present; }))
        throw platform::Error(u"%1 is not an Orvella inventory (%2); nothing was copied."_s.arg(
            capitalized(end.name), tables.first().problem));
    throw platform::Error(u"%1 is not a complete Orvella inventory; nothing was copied.\n%2"_s.arg(
        capitalized(end.name), describeTables(tables).join(u'\n')));
}

namespace {

// What an end's connection reaches, the same text however it was reached: the SQLite file by
// its canonical path, the server's database by the server's host, port, data folder and name.
QString identity(platform::Database& database) {
    if (isSqlite(database)) {
        for (const QStringList& row : selectRows(database, u"PRAGMA database_list"_s))
            if (row.value(1) == u"main"_s)
                return u"sqlite:"_s + QFileInfo(row.value(2)).canonicalFilePath();
        return {};
    }
    return u"server:"_s +
           selectRows(database, u"SELECT @@hostname, @@port, @@datadir, DATABASE()"_s).value(0).join(u'\x1f');
}

void requireDistinct(const InventoryEnd& source, const InventoryEnd& target) {
    const QString reached = identity(source.database);
    if (!reached.isEmpty() && reached == identity(target.database))
        throw platform::Error(
            u"%1 and %2 are the same inventory; nothing was copied."_s.arg(capitalized(source.name), target.name));
}

qint64 rowCount(platform::Database& database, const QString& table) {
    return selectValue(database, u"SELECT COUNT(*) FROM %1"_s.arg(database.quoteIdentifier(table))).toLongLong();
}

// The highest key the source's table has handed out: the largest there is, or a larger one of a
// row removed since.
qint64 highestKeyHandedOut(platform::Database& source, const TableDefinition& table) {
    const QString key = table.columns.first();
    qint64 highest = selectValue(source, u"SELECT MAX(%1) FROM %2"_s.arg(source.quoteIdentifier(key),
                                                                         source.quoteIdentifier(table.name)))
                         .toLongLong();
    if (isSqlite(source)) {
        // Only tables with AUTOINCREMENT keys, which every inventory table has, are listed there.
        highest = std::max(
            highest,
            selectValue(source, u"SELECT seq FROM sqlite_sequence WHERE name = :name"_s, {table.name}).toLongLong());
    } else {
        const QString next = selectValue(source,
                                         u"SELECT AUTO_INCREMENT FROM information_schema.TABLES "
                                         u"WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :name"_s,
                                         {table.name});
        highest = std::max(highest, next.toLongLong() - 1);
    }
    return highest;
}

// Makes the target's table hand out keys above `highest`: a row under that key, inserted and
// removed again, moves the engine's counter there (SQLite's AUTOINCREMENT and MariaDB's
// AUTO_INCREMENT never go back), within the copy's transaction.
void continueKeysAbove(platform::Database& target, const TableDefinition& table, qint64 highest) {
    const QString key = target.quoteIdentifier(table.columns.first());
    const QString name = target.quoteIdentifier(table.name);
    const qint64 present = selectValue(target, u"SELECT MAX(%1) FROM %2"_s.arg(key, name)).toLongLong();
    if (highest <= present)
        return;
    execute(target, u"INSERT INTO %1 (%2) VALUES (:key)"_s.arg(name, key), {QString::number(highest)});
    execute(target, u"DELETE FROM %1 WHERE %2 = :key"_s.arg(name, key), {QString::number(highest)});
}

// Reads one table in the order of its keys, a few rows at a time, each value as it is stored.
class TableReader {
public:
    TableReader(platform::Database& source, const TableDefinition& table)
        : m_database(source)
        , m_columns(sourceColumns(source, table))
        , m_reads(resultReads(m_columns)) {
        const QString key = source.quoteIdentifier(table.columns.first());
        const QString from =
            u"SELECT %1 FROM %2"_s.arg(selectList(source, m_columns), source.quoteIdentifier(table.name));
        // A statement with a LIMIT of its own is read whole when it runs.
        const QString order = u" ORDER BY %1 LIMIT %2"_s.arg(key).arg(kRowsAtATime);
        m_first = from + order;
        m_after = from + u" WHERE %1 > ?"_s.arg(key) + order;
    }

    // The next rows, each as its values in the schema's order; none when none were left. Stops
    // with platform::Error when a signal came.
    std::vector<std::vector<platform::Cell>> nextRows() {
        throwIfInterrupted();
        const bool first = !m_lastKey;
        if (!m_statement || first != m_readingFirst) {
            m_statement.reset();
            m_statement = std::make_unique<platform::CellStatement>(m_database, first ? m_first : m_after);
            m_readingFirst = first;
        }
        m_statement->execute(first ? std::vector<platform::Cell>{} : std::vector{*m_lastKey});
        std::vector<std::vector<platform::Cell>> rows;
        while (std::optional<std::vector<platform::Cell>> row = m_statement->fetch(m_reads))
            rows.push_back(storedValues(m_columns, *row));
        m_statement->closeResult();
        if (!rows.empty())
            m_lastKey = rows.back().front();
        return rows;
    }

private:
    platform::Database& m_database;
    QList<SourceColumn> m_columns;
    QList<platform::CellRead> m_reads;
    QString m_first;
    QString m_after;
    std::unique_ptr<platform::CellStatement> m_statement;
    bool m_readingFirst = true;
    std::optional<platform::Cell> m_lastKey;
};

// Refuses, before anything is written, a row whose values the target's columns would not store
// exactly, naming the table, the row's key and the column.
void requireStoredExactly(const TableDefinition& table, const QList<TargetColumn>& columns,
                          const std::vector<platform::Cell>& row) {
    const platform::Cell& key = row.front();
    const QString keyText =
        key.kind == platform::Cell::Kind::Integer ? QString::number(key.integer) : QString::fromUtf8(key.bytes);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString why = refusal(columns.at(i), row.at(size_t(i)));
        if (!why.isEmpty())
            throw platform::Error(u"in the table %1 the row with the key %2 %3 in its column %4."_s.arg(
                table.name, keyText, why, columns.at(i).name));
    }
}

// Copies one table's rows, a batch at a time, each written with every value bound as it is
// stored (a null as a null, a blob as a blob); a real is given as its exact digits and converted
// by the target.
class TableCopy {
public:
    TableCopy(const InventoryEnd& source, const InventoryEnd& target, const TableDefinition& table)
        : m_target(target)
        , m_table(table)
        , m_reader(source.database, table) {
        for (const QString& column : table.columns)
            m_targetColumns.append(target.database.quoteIdentifier(column));
    }

    // The keys the target's table holds already, which no copied row may take.
    void keepOutOf(QSet<qint64> keys) { m_taken = std::move(keys); }

    // Copies the next rows; false when none were left.
    bool copyMore() {
        const std::vector<std::vector<platform::Cell>> rows = m_reader.nextRows();
        for (const std::vector<platform::Cell>& row : rows)
            write(row);
        return !rows.empty();
    }

    qint64 copied() const { return m_copied; }

private:
    void write(const std::vector<platform::Cell>& row) {
        const qint64 key = row.front().integer;
        if (m_taken.contains(key))
            throw platform::Error(
                u"its table %1 uses the key %2 already; --append adds rows only under keys the target does not use."_s
                    .arg(m_table.name)
                    .arg(key));
        QStringList markers;
        for (const platform::Cell& value : row)
            markers.append(value.kind == platform::Cell::Kind::Real ? u"CAST(? AS REAL)"_s : u"?"_s);
        statementFor(markers.join(u", "_s)).execute(row);
        ++m_copied;
    }

    // The insert for one shape of row; a table has one or, with reals, a few.
    platform::CellStatement& statementFor(const QString& markers) {
        std::unique_ptr<platform::CellStatement>& statement = m_inserts[markers];
        if (!statement)
            statement = std::make_unique<platform::CellStatement>(
                m_target.database,
                u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(m_target.database.quoteIdentifier(m_table.name),
                                                         m_targetColumns.join(u", "_s), markers));
        return *statement;
    }

    const InventoryEnd& m_target;
    const TableDefinition& m_table;
    TableReader m_reader;
    QStringList m_targetColumns;
    std::map<QString, std::unique_ptr<platform::CellStatement>> m_inserts;
    QSet<qint64> m_taken;
    qint64 m_copied = 0;
};

// Reads every row of the source and refuses the first that the target would not store exactly,
// and a table whose keys the target could not continue above, before anything is written.
void requireCopiedExactly(const InventoryEnd& source, const InventoryEnd& target,
                          const QList<TableDefinition>& schema) {
    for (const TableDefinition& table : schema) {
        const QList<TargetColumn> columns = targetColumns(target.database, table);
        TableReader reader(source.database, table);
        for (auto rows = reader.nextRows(); !rows.empty(); rows = reader.nextRows())
            for (const std::vector<platform::Cell>& row : rows)
                requireStoredExactly(table, columns, row);
        const qint64 highest = highestKeyHandedOut(source.database, table);
        if (highest >= columns.first().highest)
            throw platform::Error(u"the table %1 has handed out the key %2, and the target's key column goes no higher "
                                  u"than %3: no new row could get a key above it."_s.arg(table.name)
                                      .arg(highest)
                                      .arg(columns.first().highest));
    }
}

QSet<qint64> keysOf(platform::Database& database, const TableDefinition& table) {
    QSet<qint64> keys;
    for (const QStringList& row :
         selectRows(database, u"SELECT %1 FROM %2"_s.arg(database.quoteIdentifier(table.columns.first()),
                                                         database.quoteIdentifier(table.name))))
        keys.insert(row.first().toLongLong());
    return keys;
}

QList<CopiedTable> copyInOneTransaction(const InventoryEnd& source, const InventoryEnd& target,
                                        const QList<TableDefinition>& schema, bool append, CopyProgress& progress,
                                        const QList<TableDefinition>& logTables, const QString& logAction) {
    // The source in one snapshot: on MariaDB a repeatable-read transaction sees the rows as they
    // stood at its first read; on SQLite a read transaction keeps writers from committing until
    // it ends.
    if (!isSqlite(source.database))
        execute(source.database, u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"_s);
    platform::Transaction reading(source.database);
    platform::Transaction writing(target.database);

    QStringList occupied;
    QList<qint64> targetRows;
    qint64 allRows = 0;
    for (const TableDefinition& table : schema) {
        targetRows.append(rowCount(target.database, table.name));
        if (targetRows.last() > 0)
            occupied.append(u"%1 %2"_s.arg(table.name).arg(targetRows.last()));
        allRows += rowCount(source.database, table.name);
    }
    if (!occupied.isEmpty() && !append)
        throw platform::Error(
            u"it holds rows already (%1); pass --append to add the copied rows to them."_s.arg(occupied.join(u", "_s)));

    // The source's history goes along into a log that has none of its own yet.
    QList<TableDefinition> tables = schema;
    const bool logEmpty = std::all_of(logTables.begin(), logTables.end(), [&target](const TableDefinition& table) {
        return rowCount(target.database, table.name) == 0;
    });
    if (logEmpty) {
        for (const TableDefinition& table : logTables) {
            tables.append(table);
            targetRows.append(0);
            allRows += rowCount(source.database, table.name);
        }
    }
    requireCopiedExactly(source, target, tables);

    QList<CopiedTable> copied;
    qint64 done = 0;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const TableDefinition& table = tables.at(i);
        TableCopy copy(source, target, table);
        if (targetRows.at(i) > 0)
            copy.keepOutOf(keysOf(target.database, table));
        qint64 before = 0;
        while (copy.copyMore()) {
            done += copy.copied() - before;
            before = copy.copied();
            progress.copied(table.name, copy.copied(), done, allRows);
        }
        continueKeysAbove(target.database, table, highestKeyHandedOut(source.database, table));
        copied.append({table.name, copy.copied()});
    }
    if (!logAction.isEmpty())
        changelog::ChangeLog(target.database).writeEntry(logAction, u"Инвентарь"_s);
    throwIfInterrupted();
    writing.commit();
    progress.done();
    return copied;
}

} // namespace

bool keepsLog(platform::Database& database, const QList<TableDefinition>& log) {
    return !log.isEmpty() && allComplete(inspectTables(database, log));
}

QList<CopiedTable> copyInventory(const InventoryEnd& source, const InventoryEnd& target,
                                 const QList<TableDefinition>& schema, bool append, CopyProgress& progress,
                                 const LogOfCopy& log) {
    requireInventory(source, schema);
    requireInventory(target, schema);
    requireDistinct(source, target);
    // Asked before the transactions begin: a table that is not there is an error to the engine.
    const bool targetLogs = keepsLog(target.database, log.tables);
    const bool bothLog = targetLogs && keepsLog(source.database, log.tables);
    try {
        return copyInOneTransaction(source, target, schema, append, progress,
                                    bothLog ? log.tables : QList<TableDefinition>(),
                                    targetLogs ? log.action : QString());
    } catch (const platform::Error& e) {
        progress.done();
        // A statement cancelled for a signal fails with the driver's words; the signal is the cause.
        QString why = e.text().trimmed();
        try {
            throwIfInterrupted();
        } catch (const platform::Error& interruption) {
            why = interruption.text();
        }
        throw platform::Error(u"Nothing was copied into %1: %2"_s.arg(target.name, why));
    }
}

} // namespace setup
