#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class Query;

// A row of a table as a list read it, so that it is written only while it is still so: its key
// and the values of the columns read, as texts (a null read as the empty text). Table and column
// names stand as they go into a statement (quoted, where the caller quotes them).
struct RowAsRead {
    QString table;
    QString keyColumn;
    QString key;
    QStringList columns;
    QStringList values;
};

// What a write that requires its row to be as read came to.
enum class RowWrite {
    // Written, or the row held what was to be written already.
    Written,
    // Another program changed the row since it was read: nothing was written.
    Changed,
    // No row has the key (any more): nothing was written.
    Removed,
};

// The condition, to follow a WHERE with " AND", that a row's columns hold the values.
//
// Each column itself is compared with a text parameter, as every statement of the program
// compares a column, so that the column's own type decides how: an INTEGER column equals the
// text 5. An empty value stands for a null or an empty column and is tested without a
// parameter: MariaDB compares an INT column with the empty text as with 0, and in strict mode
// refuses the whole UPDATE for it ("Truncated incorrect DECIMAL value"). The placeholders are
// named from the prefix and the column's position, never from typed text.
struct Condition {
    QString text;
    QStringList values;
};
Condition holdsValues(const QStringList& columns, const QStringList& values, const QString& prefix);

// Runs on the scratch query an update of one row: `update` ends in "WHERE <key>=:<placeholder>",
// `values` fill its placeholders (the key last). The update also requires the row to hold what
// was read, so that comparison and write are one statement that no other program's write comes
// between. `after` are the values of the row's columns once written.
//
// Written when it wrote. When it counted no row written (MariaDB counts only the rows it changed,
// and a driver may not count at all), the row is looked at: a row that holds `after` is as wanted
// and was written; otherwise it changed, or it is gone. With no columns read, this is an update
// by the key alone that tells whether a row has the key.
//
// The query's statement is replaced; the answers are read to their end and closed at once, so
// that no SQLite result is left open to keep the file from other programs. Runs inside the
// caller's transaction, if any.
RowWrite updateAsRead(Query& scratch, const QString& update, const QStringList& values, const RowAsRead& row,
                      const QStringList& after);

// The first paragraph of what a person is told of a refused write, for a window to add its own
// advice to: nothing was saved because another user changed or removed the record.
QString refusalText(RowWrite outcome);

} // namespace platform
