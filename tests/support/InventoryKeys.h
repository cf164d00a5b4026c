#pragma once

// The inventory's twelve tables, each with its key column, as the schema makes them.

#include <QList>
#include <QString>

namespace test {

struct TableKey {
    QString table;
    QString key;
};

inline const QList<TableKey>& inventoryKeys() {
    using namespace Qt::StringLiterals;
    static const QList<TableKey> keys = {
        {u"db_working_group"_s, u"id_working_group"_s},
        {u"db_machine"_s, u"id_machine"_s},
        {u"db_net_hub"_s, u"id_net_hub"_s},
        {u"db_users"_s, u"id_user"_s},
        {u"db_local_users_allow"_s, u"id_users"_s},
        {u"db_local_users_deny"_s, u"id_users"_s},
        {u"db_net_users_allow"_s, u"id_users"_s},
        {u"db_net_users_deny"_s, u"id_users"_s},
        {u"db_group"_s, u"id_group"_s},
        {u"db_group_and_users"_s, u"id_group_and_users"_s},
        {u"db_shares"_s, u"id_share"_s},
        {u"db_share_permit"_s, u"id_share_permit"_s},
    };
    return keys;
}

// The key column of an inventory table; empty for any other name.
inline QString keyOf(const QString& table) {
    for (const TableKey& row : inventoryKeys()) {
        if (row.table == table)
            return row.key;
    }
    return {};
}

} // namespace test
