#include "Inventory.h"

#include "Error.h"

namespace bench {

using namespace Qt::StringLiterals;

const QList<InventorySize>& inventorySizes() {
    static const QList<InventorySize> sizes = {{u"S"_s, 1000}, {u"M"_s, 10000}, {u"L"_s, 100000}};
    return sizes;
}

InventorySize inventorySize(const QString& name) {
    for (const InventorySize& size : inventorySizes()) {
        if (size.name == name)
            return size;
    }
    throw platform::Error(u"no inventory size %1 (S, M or L)"_s.arg(name));
}

namespace {

QString number(int value) {
    return QString::number(value);
}

// SQL expressions over the generated row number `i` (1, 2, …), written for one engine. They
// are put together by plain concatenation: their own "%" signs are SQL, not placeholders.
class Generator {
public:
    explicit Generator(Dialect dialect)
        : m_dialect(dialect) {}

    // Integer division and remainder of an expression by a constant.
    QString div(const QString& expression, int divisor) const {
        return u"(("_s + expression + (m_dialect == Dialect::SQLite ? u") / "_s : u") DIV "_s) + number(divisor) + u')';
    }
    static QString mod(const QString& expression, int divisor) {
        return u"(("_s + expression + u") % "_s + number(divisor) + u')';
    }
    // A number with leading zeros up to the width.
    QString padded(const QString& expression, int width) const {
        return m_dialect == Dialect::SQLite ? u"printf('%0"_s + number(width) + u"d', "_s + expression + u')'
                                            : u"LPAD("_s + expression + u", "_s + number(width) + u", '0')"_s;
    }
    // Texts and numbers joined into one text. On SQLite each part is bracketed: "||" binds
    // more tightly than "+".
    QString concat(const QStringList& parts) const {
        if (m_dialect == Dialect::MariaDB)
            return u"CONCAT("_s + parts.join(u", "_s) + u')';
        QStringList bracketed;
        for (const QString& part : parts)
            bracketed.append(u'(' + part + u')');
        return u"("_s + bracketed.join(u" || "_s) + u')';
    }
    // "1" when the condition holds, otherwise "0": a rights flag.
    static QString flag(const QString& condition) { return u"CASE WHEN "_s + condition + u" THEN '1' ELSE '0' END"_s; }

    // One INSERT of `count` rows, the columns computed from `i`.
    QString insert(const QString& table, const QList<std::pair<QString, QString>>& columns, int count) const {
        QStringList names;
        QStringList values;
        for (const auto& [name, value] : columns) {
            names.append(name);
            values.append(value);
        }
        const QString target =
            u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) + u") SELECT "_s + values.join(u", "_s);
        if (m_dialect == Dialect::SQLite)
            return u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "_s + number(count) +
                   u") "_s + target + u" FROM n"_s;
        // The sequence engine's table seq_1_to_N holds the numbers 1 to N.
        return target + u" FROM (SELECT seq AS i FROM seq_1_to_"_s + number(count) + u") n"_s;
    }

private:
    Dialect m_dialect;
};

const QString kRow = u"i"_s;
// The row number counted from 0.
const QString kIndex = u"(i - 1)"_s;

// The n-th of `count` things of the same parent, counted from 1.
QString nthOf(int count) {
    return Generator::mod(kIndex, count) + u" + 1"_s;
}

} // namespace

QStringList inventoryStatements(Dialect dialect, int machines) {
    const Generator g(dialect);
    // The parent (machine, group, share) of row i when each parent has `count` rows, from 1.
    const auto parentOf = [&g](int count) {
        return g.div(kIndex, count) + u" + 1"_s;
    };
    // The parent counted from 0.
    const auto parentIndexOf = [&g](int count) {
        return g.div(kIndex, count);
    };
    QStringList statements;

    statements << g.insert(u"db_working_group"_s,
                           {{u"id_working_group"_s, kRow},
                            {u"working_group_name"_s, g.concat({u"'Отдел '"_s, g.padded(kRow, 2)})},
                            {u"description"_s, g.concat({u"'Рабочая группа отдела '"_s, kRow})}},
                           kWorkingGroups);
    statements << g.insert(u"db_net_hub"_s,
                           {{u"id_net_hub"_s, kRow},
                            {u"net_hub_name"_s, g.concat({u"'hub-'"_s, g.padded(kRow, 3)})},
                            {u"number_ports"_s, u"'"_s + number(kPortsPerHub) + u"'"_s},
                            {u"description"_s, g.concat({u"'Шкаф '"_s, kRow, u"', этаж '"_s, nthOf(5)})}},
                           kHubs);
    // Machine m is in working group (m-1) % 10 + 1 and on hub (m-1) % 500 + 1, at the port
    // (m-1) / 500 + 1 of that hub.
    statements << g.insert(
        u"db_machine"_s,
        {{u"id_machine"_s, kRow},
         {u"machine_name"_s, g.concat({u"'pc-'"_s, g.padded(kRow, 6)})},
         {u"ip_address"_s, g.concat({u"'10.'"_s, g.div(kRow, 65536), u"'.'"_s, Generator::mod(g.div(kRow, 256), 256),
                                     u"'.'"_s, Generator::mod(kRow, 256)})},
         {u"net_mask"_s, u"'255.0.0.0'"_s},
         {u"id_working_group"_s, nthOf(kWorkingGroups)},
         {u"inventory_number"_s, g.concat({u"'INV-'"_s, g.padded(kRow, 6)})},
         {u"model_name"_s, u"'Dell'"_s},
         {u"model"_s, u"'OptiPlex 7090'"_s},
         {u"owner"_s, g.concat({u"'Сотрудник '"_s, kRow})},
         {u"division"_s, g.concat({u"'Отдел '"_s, g.padded(nthOf(kWorkingGroups), 2)})},
         {u"room"_s, g.concat({u"'к. '"_s, u"100 + "_s + Generator::mod(kRow, 400)})},
         {u"id_utp_cable"_s, parentOf(kHubs)},
         {u"net_hub"_s, g.concat({u"'hub-'"_s, g.padded(nthOf(kHubs), 3)})},
         {u"description"_s, u"'Рабочая станция сотрудника отдела'"_s}},
        machines);
    statements << g.insert(u"db_users"_s,
                           {{u"id_user"_s, kRow},
                            {u"user_name"_s, g.concat({u"'user-'"_s, g.padded(kRow, 7)})},
                            {u"user_password"_s, g.concat({u"'pw-'"_s, kRow})},
                            {u"id_machine"_s, parentOf(kUsersPerMachine)},
                            {u"description"_s, u"'Учётная запись сотрудника'"_s}},
                           machines * kUsersPerMachine);

    // Each access list holds 4 of the 10 users of its machine, each list another 4.
    const std::pair<QString, int> accessLists[] = {{u"db_local_users_allow"_s, 0},
                                                   {u"db_local_users_deny"_s, 4},
                                                   {u"db_net_users_allow"_s, 2},
                                                   {u"db_net_users_deny"_s, 6}};
    for (const auto& [table, offset] : accessLists) {
        const QString userOfMachine =
            Generator::mod(Generator::mod(kIndex, kEntriesPerAccessList) + u" + "_s + number(offset), kUsersPerMachine);
        statements << g.insert(table,
                               {{u"id_users"_s, kRow},
                                {u"id_user"_s, parentIndexOf(kEntriesPerAccessList) + u" * "_s +
                                                   number(kUsersPerMachine) + u" + "_s + userOfMachine + u" + 1"_s},
                                {u"id_machine"_s, parentOf(kEntriesPerAccessList)}},
                               machines * kEntriesPerAccessList);
    }

    statements << g.insert(u"db_group"_s,
                           {{u"id_group"_s, kRow},
                            {u"id_machine"_s, parentOf(kGroupsPerMachine)},
                            {u"group_name"_s, g.concat({u"'Группа '"_s, nthOf(kGroupsPerMachine)})},
                            {u"description"_s, u"'Группа пользователей машины'"_s}},
                           machines * kGroupsPerMachine);
    // The members of a group are users of the group's own machine.
    const QString groupOfMachine = Generator::mod(parentIndexOf(kMembersPerGroup), kGroupsPerMachine);
    const QString memberOfMachine =
        Generator::mod(groupOfMachine + u" * 2 + "_s + Generator::mod(kIndex, kMembersPerGroup), kUsersPerMachine);
    statements << g.insert(u"db_group_and_users"_s,
                           {{u"id_group_and_users"_s, kRow},
                            {u"id_user"_s, parentIndexOf(kMembersPerGroup * kGroupsPerMachine) + u" * "_s +
                                               number(kUsersPerMachine) + u" + "_s + memberOfMachine + u" + 1"_s},
                            {u"id_group"_s, parentOf(kMembersPerGroup)}},
                           machines * kGroupsPerMachine * kMembersPerGroup);

    statements << g.insert(u"db_shares"_s,
                           {{u"id_share"_s, kRow},
                            {u"share_name"_s, g.concat({u"'share'"_s, nthOf(kSharesPerMachine)})},
                            {u"id_machine"_s, parentOf(kSharesPerMachine)},
                            {u"share_address"_s, g.concat({u"'D:/Общие/share'"_s, nthOf(kSharesPerMachine)})},
                            {u"description"_s, u"'Общая папка отдела'"_s}},
                           machines * kSharesPerMachine);
    // The rights on a share go to the first three groups of the share's machine.
    const QString rightOnShare = Generator::mod(kIndex, kRightsPerShare);
    statements << g.insert(u"db_share_permit"_s,
                           {{u"id_share_permit"_s, kRow},
                            {u"id_share"_s, parentOf(kRightsPerShare)},
                            {u"id_group"_s, parentIndexOf(kRightsPerShare * kSharesPerMachine) + u" * "_s +
                                                number(kGroupsPerMachine) + u" + "_s + rightOnShare + u" + 1"_s},
                            {u"full_access"_s, Generator::flag(rightOnShare + u" = 0"_s)},
                            {u"changes"_s, Generator::flag(rightOnShare + u" < 2"_s)},
                            {u"reading"_s, u"'1'"_s}},
                           machines * kSharesPerMachine * kRightsPerShare);
    return statements;
}

QStringList changeLogStatements(Dialect dialect, int changes) {
    const Generator g(dialect);
    const QString machine = g.concat({u"'pc-'"_s, g.padded(kRow, 6)});
    const auto row = [&](const QString& room) {
        return g.concat({u"'{\"id_machine\":\"'"_s, kRow, u"'\",\"machine_name\":\"'"_s, machine, u"'\",\"room\":\"'"_s,
                         room, u"'\"}'"_s});
    };
    return {
        g.insert(u"db_change_log"_s,
                 {{u"id_change"_s, kRow},
                  {u"changed_at"_s, u"'2026-12-01 10:00:00'"_s},
                  {u"os_user"_s, u"'petrov'"_s},
                  {u"os_host"_s, u"'desk-7'"_s},
                  {u"session_id"_s, u"'earlier'"_s},
                  {u"action"_s, g.concat({u"'Изменение машины '"_s, machine})},
                  {u"record"_s, g.concat({u"'Машина '"_s, machine})}},
                 changes),
        g.insert(u"db_change_row"_s,
                 {{u"id_change_row"_s, kRow},
                  {u"id_change"_s, kRow},
                  {u"row_order"_s, u"0"_s},
                  {u"table_name"_s, u"'db_machine'"_s},
                  {u"key_column"_s, u"'id_machine'"_s},
                  {u"key_value"_s, kRow},
                  {u"before_values"_s, row(u"'к. 101'"_s)},
                  {u"after_values"_s, row(u"'к. 102'"_s)}},
                 changes),
    };
}

} // namespace bench
