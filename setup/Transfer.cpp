#include "Transfer.h"

#include "Database.h"
#include "Error.h"
#include "InventoryTables.h"
#include "Lookup.h"
#include "Query.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

// Rows read from the source at a time, in the order of their keys: what one read holds in
// memory, whatever the size of the table.
constexpr int kRowsAtATime = 1000;

// Every row of a statement's result, each as its values in column order (a null as "").
QList<QStringList> selectRows(platform::Database& database, const QString& sql, const QStringList& values = {}) {
    platform::Query query(database, u"copy"_s);
    inventory::lookup(query, sql, values);
    QList<QStringList> rows;
    for (int row = 0; row < query.rowCount(); ++row) {
        QStringList columns;
        for (int column = 0; column < query.columnCount(); ++column)
            columns.append(query.value(row, column));
        rows.append(columns);
    }
    return rows;
}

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

// Copies one table in the order of its keys, a few rows at a time. Each row is read with a flag
// per column that tells a null from the empty text, and written with NULL where it held one.
class TableCopy {
public:
    TableCopy(const InventoryEnd& source, const InventoryEnd& target, const TableDefinition& table)
        : m_target(target)
        , m_table(table)
        , m_reader(source.database, u"copy"_s)
        , m_writer(target.database, u"copy"_s) {
        QStringList columns;
        QStringList nullFlags;
        for (const QString& column : table.columns) {
            columns.append(source.database.quoteIdentifier(column));
            nullFlags.append(u"(%1 IS NULL)"_s.arg(columns.last()));
        }
        const QString key = columns.first();
        m_select = u"SELECT %1, %2 FROM %3"_s.arg(columns.join(u", "_s), nullFlags.join(u", "_s),
                                                  source.database.quoteIdentifier(table.name));
        // A statement with a LIMIT of its own is read whole when it runs.
        m_order = u" ORDER BY %1 LIMIT %2"_s.arg(key).arg(kRowsAtATime);
        m_after = u" WHERE %1 > :after"_s.arg(key);
        for (const QString& column : table.columns)
            m_targetColumns.append(target.database.quoteIdentifier(column));
    }

    // The keys the target's table holds already, which no copied row may take.
    void keepOutOf(QSet<qint64> keys) { m_taken = std::move(keys); }

    // Copies the next rows; false when none were left.
    bool copyMore() {
        m_reader.setSql(m_select + (m_lastKey.isEmpty() ? QString() : m_after) + m_order);
        if (!m_lastKey.isEmpty())
            m_reader.setParam(0, m_lastKey);
        m_reader.open();
        const int rows = m_reader.rowCount();
        for (int row = 0; row < rows; ++row)
            write(row);
        m_reader.close();
        return rows > 0;
    }

    qint64 copied() const { return m_copied; }

private:
    void write(int row) {
        const int columns = int(m_table.columns.size());
        const QString key = m_reader.value(row, 0);
        if (m_taken.contains(key.toLongLong()))
            throw platform::Error(
                u"its table %1 uses the key %2 already; --append adds rows only under keys the target does not use."_s
                    .arg(m_table.name, key));
        QStringList values;
        QStringList placeholders;
        for (int column = 0; column < columns; ++column) {
            if (m_reader.value(row, columns + column) == u"1"_s) {
                placeholders.append(u"NULL"_s);
            } else {
                placeholders.append(u":v%1"_s.arg(column));
                values.append(m_reader.value(row, column));
            }
        }
        inventory::setStatement(
            m_writer,
            u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(m_target.database.quoteIdentifier(m_table.name),
                                                     m_targetColumns.join(u", "_s), placeholders.join(u", "_s)),
            values);
        m_writer.execSql();
        m_lastKey = key;
        ++m_copied;
    }

    const InventoryEnd& m_target;
    const TableDefinition& m_table;
    platform::Query m_reader;
    platform::Query m_writer;
    QString m_select;
    QString m_after;
    QString m_order;
    QStringList m_targetColumns;
    QSet<qint64> m_taken;
    QString m_lastKey;
    qint64 m_copied = 0;
};

QSet<qint64> keysOf(platform::Database& database, const TableDefinition& table) {
    QSet<qint64> keys;
    for (const QStringList& row :
         selectRows(database, u"SELECT %1 FROM %2"_s.arg(database.quoteIdentifier(table.columns.first()),
                                                         database.quoteIdentifier(table.name))))
        keys.insert(row.first().toLongLong());
    return keys;
}

QList<CopiedTable> copyInOneTransaction(const InventoryEnd& source, const InventoryEnd& target,
                                        const QList<TableDefinition>& schema, bool append, CopyProgress& progress) {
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

    QList<CopiedTable> copied;
    qint64 done = 0;
    for (qsizetype i = 0; i < schema.size(); ++i) {
        const TableDefinition& table = schema.at(i);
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
    writing.commit();
    progress.done();
    return copied;
}

} // namespace

QList<CopiedTable> copyInventory(const InventoryEnd& source, const InventoryEnd& target,
                                 const QList<TableDefinition>& schema, bool append, CopyProgress& progress) {
    requireInventory(source, schema);
    requireInventory(target, schema);
    requireDistinct(source, target);
    try {
        return copyInOneTransaction(source, target, schema, append, progress);
    } catch (const platform::Error& e) {
        progress.done();
        throw platform::Error(u"Nothing was copied into %1: %2"_s.arg(target.name, e.text().trimmed()));
    }
}

} // namespace setup
