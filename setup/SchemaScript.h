#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace setup {

// One table of an engine's schema script: its columns and the statements that make it (the
// CREATE TABLE and the CREATE INDEX statements on it, in the script's order).
struct TableDefinition {
    QString name;
    QStringList columns;
    QStringList statements;
};

// The schema script of an engine ("sqlite" or "mariadb") as installed beside this program.
QString schemaScriptPath(const QString& engine);
// The script of the change log's tables for the engine, installed beside the schema script.
QString logScriptPath(const QString& engine);

// The tables a schema script makes. The scripts hold one statement per semicolon and comments
// on lines of their own; any statement other than CREATE TABLE and CREATE INDEX ... ON a table
// of the script is refused, so that nothing in a script goes unnoticed. Throws platform::Error.
QList<TableDefinition> readSchemaScript(const QString& path);

} // namespace setup
