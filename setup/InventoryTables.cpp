/*
 * Compares a database with the schema by selecting no rows from each table and reading the names
 * of the result's columns. The same probe decides which tables createMissingTables makes, and its
 * findings, gathered as TableState, feed the report. selectRows is the general reader beside it,
 * which copies a whole result into memory as strings.
 */
#include "InventoryTables.h"

#include "Database.h"
#include "Error.h"
#include "Lookup.h"
#include "Query.h"

#include <algorithm>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

TableState inspect(platform::Database& database, const TableDefinition& table) {
    TableState state{table.name, false, {}, {}};
    platform::Query query(database, u"setup"_s);
    // No row is read: the result's columns are what counts.
    query.setSql(u"SELECT * FROM %1 WHERE 1 = 0"_s.arg(database.quoteIdentifier(table.name)));
    try {
        query.open();
    } catch (const platform::Error& e) {
        // Whatever makes the select fail counts as the table not being present; the engine's own
        // words are kept to tell the reasons apart.
        state.problem = e.text().trimmed();
        return state;
    }
    state.present = true;
    QStringList present;
    for (int column = 0; column < query.columnCount(); ++column)
        present.append(query.columnName(column));
    // The check runs one way: columns the database has beyond the schema's are not reported.
    for (const QString& column : table.columns)
        if (!present.contains(column, Qt::CaseInsensitive))
            state.missingColumns.append(column);
    return state;
}

} // namespace

QList<TableState> inspectTables(platform::Database& database, const QList<TableDefinition>& schema) {
    QList<TableState> states;
    for (const TableDefinition& table : schema)
        states.append(inspect(database, table));
    return states;
}

QStringList createMissingTables(platform::Database& database, const QList<TableDefinition>& schema) {
    QStringList created;
    for (const TableDefinition& table : schema) {
        if (inspect(database, table).present)
            continue;
        // The order matters: readSchemaScript puts CREATE TABLE first, and the indexes after it
        // need the table.
        for (const QString& statement : table.statements) {
            platform::Query query(database, u"setup"_s);
            query.setSql(statement);
            query.execSql();
        }
        // A table is named only once all its statements have run; an error on the way leaves by
        // exception, and the names gathered so far are lost with it.
        created.append(table.name);
    }
    return created;
}

QStringList describeTables(const QList<TableState>& tables) {
    if (allComplete(tables))
        return {u"All %1 tables are there with all their columns."_s.arg(tables.size())};
    QStringList lines;
    for (const TableState& table : tables) {
        if (!table.present)
            lines.append(u"Missing table %1 (%2)"_s.arg(table.name, table.problem));
        else if (!table.missingColumns.isEmpty())
            lines.append(u"Table %1 lacks the columns %2"_s.arg(table.name, table.missingColumns.join(u", "_s)));
    }
    return lines;
}

QList<QStringList> selectRows(platform::Database& database, const QString& sql, const QStringList& values) {
    platform::Query query(database, u"setup"_s);
    inventory::lookup(query, sql, values);
    QList<QStringList> rows;
    for (int row = 0; row < query.rowCountAskingEngine(); ++row) {
        QStringList columns;
        for (int column = 0; column < query.columnCount(); ++column)
            columns.append(query.value(row, column));
        rows.append(columns);
    }
    return rows;
}

bool allComplete(const QList<TableState>& tables) {
    // An empty list counts as complete, so describeTables then reports that all 0 tables are
    // there.
    return std::all_of(tables.begin(), tables.end(), [](const TableState& table) { return table.complete(); });
}

} // namespace setup
