#pragma once

#include "SchemaScript.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace platform {
class Database;
}

namespace setup {

// One end of a copy: a connection and how messages name what it reaches ("the data source pk",
// "the file /srv/inventory.sqlite").
struct InventoryEnd {
    platform::Database& database;
    QString name;
};

struct CopiedTable {
    QString table;
    qint64 rows = 0;
};

// Told how far a copy has come.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    virtual void copied(const QString& table, qint64 rows, qint64 done, qint64 allRows) = 0;
    virtual void done() = 0;
};

// True when the connection is to an SQLite file.
bool isSqlite(platform::Database& database);

// Refuses, with platform::Error, an end that lacks a table or a column of the schema, naming them.
void requireInventory(const InventoryEnd& end, const QList<TableDefinition>& schema);

// The change log's part in a copy.
struct LogOfCopy {
    // The log's tables as the target's engine makes them: copied with the inventory when both
    // ends keep a log and the target's holds no entry yet (a target's own history is never
    // replaced).
    QList<TableDefinition> tables;
    // The action of the entry the copy leaves in the target's log, when the target keeps one; none
    // for an empty text.
    QString action;
};

// Copies every row of the schema's tables from source to target: every column of the schema as
// it is stored (a null stays a null), the keys kept. The source is read in one snapshot, the
// target written in one transaction: on any failure nothing of it takes effect and
// platform::Error says why. Refused before anything is written: an end that is not a complete
// inventory (naming the table or column it lacks), a target that is the source, a target that
// holds rows (unless `append`; then a key that the target uses already is refused). Afterwards
// the target's generated keys continue above every key the source has handed out, on either
// engine, so that no new row takes the key of a copied row or of one removed before the copy.
//
// With `log`, the change log goes along as it says, and the copy's entry is written in the same
// transaction.
QList<CopiedTable> copyInventory(const InventoryEnd& source, const InventoryEnd& target,
                                 const QList<TableDefinition>& schema, bool append, CopyProgress& progress,
                                 const LogOfCopy& log = {});

// Whether the database keeps the change log these tables make up.
bool keepsLog(platform::Database& database, const QList<TableDefinition>& log);

} // namespace setup
