/*
 * Turns the arguments of each call into pairs of column and value and passes them to row(), which
 * drops the null ones and has the fixture insert the rest. The key that comes back is text, ready
 * to be an argument of a later call: a group's key goes into machine(), a machine's into user(),
 * group() or share(), and theirs into member() and right(). Rows that refer to others are
 * therefore usually made after them. The builder keeps no state but the reference to the fixture,
 * which must outlive it.
 */
#include "OfficeBuilder.h"

#include "Error.h"
#include "ProgramFixture.h"

using namespace Qt::StringLiterals;

namespace test {

QString OfficeBuilder::workingGroup(const QString& name, const QString& description) {
    return row(u"db_working_group"_s, {{u"working_group_name"_s, name}, {u"description"_s, description}});
}

QString OfficeBuilder::hub(const QString& name, const QString& ports, const QString& description) {
    return row(u"db_net_hub"_s,
               {{u"net_hub_name"_s, name}, {u"number_ports"_s, ports}, {u"description"_s, description}});
}

// Columns left at their null default drop out in row(): a Machine with only name and ip set gives
// an INSERT of two columns. Note that port fills id_utp_cable.
QString OfficeBuilder::machine(const Machine& m) {
    return row(u"db_machine"_s, {
                                    {u"machine_name"_s, m.name},
                                    {u"ip_address"_s, m.ip},
                                    {u"net_mask"_s, m.mask},
                                    {u"id_working_group"_s, m.workingGroup},
                                    {u"inventory_number"_s, m.inventoryNumber},
                                    {u"model_name"_s, m.modelName},
                                    {u"model"_s, m.model},
                                    {u"owner"_s, m.owner},
                                    {u"division"_s, m.division},
                                    {u"room"_s, m.room},
                                    {u"id_utp_cable"_s, m.port},
                                    {u"net_hub"_s, m.hub},
                                    {u"description"_s, m.description},
                                });
}

QString OfficeBuilder::user(const QString& name, const QString& password, const QString& machine,
                            const QString& description) {
    return row(u"db_users"_s, {{u"user_name"_s, name},
                               {u"user_password"_s, password},
                               {u"id_machine"_s, machine},
                               {u"description"_s, description}});
}

// The machine's key comes first here, while user() and share() take it after the name. All are
// plain texts, so the compiler does not notice a swap.
QString OfficeBuilder::group(const QString& machine, const QString& name, const QString& description) {
    return row(u"db_group"_s, {{u"id_machine"_s, machine}, {u"group_name"_s, name}, {u"description"_s, description}});
}

QString OfficeBuilder::member(const QString& user, const QString& group) {
    return row(u"db_group_and_users"_s, {{u"id_user"_s, user}, {u"id_group"_s, group}});
}

QString OfficeBuilder::share(const QString& name, const QString& machine, const QString& address,
                             const QString& description) {
    return row(u"db_shares"_s, {{u"share_name"_s, name},
                                {u"id_machine"_s, machine},
                                {u"share_address"_s, address},
                                {u"description"_s, description}});
}

QString OfficeBuilder::right(const QString& share, const QString& group, const QString& fullAccess,
                             const QString& changes, const QString& reading) {
    return row(u"db_share_permit"_s, {{u"id_share"_s, share},
                                      {u"id_group"_s, group},
                                      {u"full_access"_s, fullAccess},
                                      {u"changes"_s, changes},
                                      {u"reading"_s, reading}});
}

QString OfficeBuilder::listEntry(const QString& list, const QString& user, const QString& machine) {
    // The list becomes the table name of the INSERT, and insert() also takes tables such as
    // db_users, so a wrong name has to be stopped before the row is written. The comparison is
    // case-sensitive.
    if (!kAccessLists.contains(list))
        throw platform::Error(u"no access list %1"_s.arg(list));
    return row(list, {{u"id_user"_s, user}, {u"id_machine"_s, machine}});
}

QString OfficeBuilder::row(const QString& table, const QList<std::pair<QString, QString>>& columns) {
    QStringList names, values;
    for (const auto& [name, value] : columns) {
        // Tests for null, not for empty, because an empty text is a value to store.
        if (value.isNull())
            continue;
        // Both lists grow together, since insert() pairs a column with its value by position
        // alone.
        names.append(name);
        values.append(value);
    }
    return m_fixture.insert(table, names, values);
}

} // namespace test
