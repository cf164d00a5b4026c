#pragma once

#include "CellStatement.h"
#include "SchemaScript.h"

#include <QList>
#include <QString>
#include <limits>

namespace platform {
class Database;
}

namespace setup {

// How a copy reads one column of the source so that each value comes with the kind it is stored
// as: on SQLite the value's own storage class (typeof), on MariaDB the column's type.
struct SourceColumn {
    enum class Read { SqliteValue, Text, Blob, Integer };
    QString name;
    Read read = Read::SqliteValue;
};

// What one column of the target stores exactly as it is given, and nothing else: any other value
// would be changed on the way in (a text made of a number, a blob made a text, bytes that are not
// UTF-8 replaced) and is refused.
struct TargetColumn {
    enum class TextBytes { None, Any, Utf8, Ascii };
    QString name;
    TextBytes text = TextBytes::None;
    bool blobs = false;
    bool reals = false;
    bool integers = false;
    qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 highest = std::numeric_limits<qint64>::max();
    // The most characters (bytes for a TEXT type) a text may have; -1 for no limit of concern.
    qint64 longestText = -1;
    bool textLengthInBytes = false;
};

// The source's columns of a table in the schema's order; throws platform::Error for a MariaDB
// column of a type whose values the copy cannot carry exactly (naming the table and column).
QList<SourceColumn> sourceColumns(platform::Database& database, const TableDefinition& table);
// The target's columns of a table in the schema's order.
QList<TargetColumn> targetColumns(platform::Database& database, const TableDefinition& table);

// The statement's select list that reads the columns (two result columns per SQLite column:
// its storage class and its bytes), and how each result column is read.
QString selectList(platform::Database& database, const QList<SourceColumn>& columns);
QList<platform::CellRead> resultReads(const QList<SourceColumn>& columns);
// One row of such a result as the values it holds.
std::vector<platform::Cell> storedValues(const QList<SourceColumn>& columns, const std::vector<platform::Cell>& row);

// Why the column would not store the value exactly, as the end of a sentence ("holds a blob,
// which ..."); empty when it would.
QString refusal(const TargetColumn& column, const platform::Cell& value);

} // namespace setup
