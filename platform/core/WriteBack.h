#pragma once

#include "RowCheck.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

class Database;

// Writes the cells of a live list back to the one table its rows come from, by each row's key,
// only while the row is as the list read it.
// Only a plain "SELECT * FROM table [WHERE …]" names that table; of its result, every column but
// the key may be written, when the key is one of them.
class WriteBack {
public:
    // The list's statement, as written; what may be written is worked out anew for it.
    void setStatement(const QString& text);
    // The result's columns changed: which of them may be written is worked out when next asked.
    void forgetColumns() { m_editable.clear(); }

    // The table the list's rows come from; empty when it is not a plain single-table list.
    const QString& tableName() { return table(); }
    // The key column of the list's table; empty when it is not a plain single-table list or the
    // table has no key the layer can use.
    QString keyColumn(Database& database);
    // Whether the column of a result with these columns may be written. Asked for every cell a
    // grid paints, so worked out once per result; false while the key cannot be read (the write
    // itself then reports why).
    bool editable(Database& database, const QStringList& columns, int column);
    // Writes the text into the column of the row read with these values, by its key, while the
    // row still holds every value read (see updateAsRead). Nothing is written when another
    // program changed or removed the row meanwhile; throws Error when the engine refuses it.
    // Runs inside the caller's transaction, if any.
    RowWrite write(Database& database, const QStringList& columns, const QStringList& row, int column,
                   const QString& text);

private:
    // The table the list's rows come from; empty when it is not a plain single-table list.
    const QString& table();

    QString m_statement;
    std::optional<QString> m_table;
    std::vector<bool> m_editable;
};

} // namespace platform
