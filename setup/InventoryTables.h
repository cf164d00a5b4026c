#pragma once

#include "SchemaScript.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace setup {

// What a database holds of one table of the schema.
struct TableState {
    QString name;
    bool present = false;
    // The schema's columns the table lacks (compared without regard to case, as SQL does).
    QStringList missingColumns;
    // Why the table could not be read, as the engine said it.
    QString problem;

    bool complete() const { return present && missingColumns.isEmpty(); }
};

// Reads every table of the schema through the connection, the way the program reads them.
QList<TableState> inspectTables(platform::Database& database, const QList<TableDefinition>& schema);

// Makes the tables of the schema that the database lacks, with their indexes; leaves every
// table that is there as it is, complete or not. Returns the names of the tables it made.
QStringList createMissingTables(platform::Database& database, const QList<TableDefinition>& schema);

// The report of check: one line for all tables when they are complete, else a line for each
// table that is missing or lacks columns, naming them.
QStringList describeTables(const QList<TableState>& tables);

bool allComplete(const QList<TableState>& tables);

// Every row of a statement's result, each as its values in column order (a null as ""), the
// values bound to the statement's placeholders in order.
QList<QStringList> selectRows(platform::Database& database, const QString& sql, const QStringList& values = {});

} // namespace setup
