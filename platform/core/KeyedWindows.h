#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

class Database;

// How the windows of a list hand over to each other. Rows read by position (LIMIT and OFFSET)
// repeat or skip one when another program inserts or removes rows in front of them between two
// windows. A list whose rows the engine gives in the order of their table's key is read on by
// that key instead: the window after the rows held starts after their last key, the one before
// them ends before their first key, so adjacent windows never repeat or skip a row. That order
// is known for a plain single-table list ("SELECT * FROM table", or with "WHERE column=?"): a scan
// of the table and a lookup in an index that holds only the filtered column give the rows in key
// order on both engines; a lookup in an index with further columns gives them in the order of
// those. Every other list is read by position, in the engine's own order. So is a keyed list where
// no rows held are next to the rows wanted (its first window, a jump far into it): its own order
// is key order, which MariaDB would sort again for an ORDER BY over a lookup in a prefix index.
class KeyedWindows {
public:
    // The list's statement, as it goes to the driver; whether it is keyed is settled when first
    // asked.
    void setStatement(const QString& driverText);

    // The key column to read on by; empty when the list is read by position. Asks the engine
    // for the table's key and indexes the first time (the connection keeps them).
    const QString& key(Database& database);

    // The statement for the `limit` rows after the key, in key order; the key is bound after the
    // statement's own parameters.
    QString after(Database& database, int limit) const;
    // The same for the rows before the key, the nearest first.
    QString before(Database& database, int limit) const;

private:
    QString decide(Database& database) const;
    // The condition on the key after the statement's own.
    QString keyCondition(Database& database, const char16_t* comparison) const;

    QString m_text;
    std::optional<QString> m_filter;
    std::optional<QString> m_key;
};

} // namespace platform
