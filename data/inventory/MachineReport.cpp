// The machine summary: everything the inventory holds for one machine is read into a
// TReport_machine and the text is written from it, line by line.

#include "MachineReport.h"

#include "Database.h"
#include "ListStatements.h"
#include "Lookup.h"
#include "Query.h"
#include "Rights.h"
#include "TReport_machine.h"
#include "Text.h"

using namespace Qt::StringLiterals;

namespace inventory {

namespace {

const QString kUnderscoreLine(42, u'_');
const QString kDashLine(45, u'-');
// Stands for every password of a masked summary.
const QString kHiddenPassword = u"********"_s;

const QString kWorkingGroupByKey = u"SELECT * FROM db_working_group WHERE id_working_group=:id_working_group"_s;
const QString kGroupsOfMachine = u"SELECT * FROM db_group WHERE id_machine=:id_machine"_s;
const QString kSharesOfMachine = u"SELECT * FROM db_shares WHERE id_machine=:id_machine"_s;

// One of the four access lists of a machine: its statement (joined with the users, so an entry
// whose user is gone is not listed), its heading and where the record keeps its entries.
struct AccessList {
    QString statement;
    QString heading;
    QList<TDB_access_entry> TReport_machine::*entries;
};

const AccessList kAccessLists[] = {
    {dat::kLocalAllowed, u"Пользователи группы db_local_users_allow (разрешен локальный вход):"_s,
     &TReport_machine::local_users_allow},
    {dat::kLocalDenied, u"Пользователи группы db_local_users_deny (запрещен локальный вход):"_s,
     &TReport_machine::local_users_deny},
    {dat::kNetAllowed, u"Пользователи группы db_net_users_allow (разрешен сетевой доступ):"_s,
     &TReport_machine::net_users_allow},
    {dat::kNetDenied, u"Пользователи группы db_net_users_deny (запрещен сетевой доступ):"_s,
     &TReport_machine::net_users_deny},
};

// The report's text as it grows: every line ends with a carriage return and a line feed.
class ReportText {
public:
    void write(const QString& line) {
        m_text += line;
        m_text += u"\r\n"_s;
    }
    // The line of blanks that stands under a list's heading.
    void blanks(int count) { write(QString(count, u' ')); }
    // A heading, the dash line and the description without the blanks, line breaks and control
    // characters around it; the breaks inside it stay.
    void description(const QString& heading, const QString& description) {
        write(heading);
        write(kDashLine);
        write(platform::trimControl(description));
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A lookup on a scratch query for one value; its number of rows is made known first, by a move
// to the last row and back, when the engine does not know it yet.
int lookupRows(platform::Query& scratch, const QString& statement, const QString& value) {
    lookup(scratch, statement, {value});
    return rowCount(scratch);
}

// A list of the report: the rows that the lookup finds, when it finds any, under their heading
// lines. Each row, numbered from 1, is copied into `list` and then written from there by
// `write(n, element)`. Returns whether the lookup found rows.
template <class Element, class Write>
bool addRows(ReportText& text, platform::Query& scratch, const QString& statement, const QString& value,
             const QStringList& heading, QList<Element>& list, Element (*copy)(const platform::Query&), Write write) {
    const int count = lookupRows(scratch, statement, value);
    if (count == 0)
        return false;
    for (const QString& line : heading)
        text.write(line);
    scratch.first();
    for (int n = 1; n <= count; ++n) {
        write(n, list.emplace_back(copy(scratch)));
        scratch.next();
    }
    return true;
}

QString numbered(int n, const QString& rest) {
    return QString::number(n) + rest;
}

// The current row of a query, copied into the record's elements.

TDB_machine machineFrom(const platform::Query& row) {
    return {.id_machine = row.fieldByName(u"id_machine"_s),
            .machine_name = row.fieldByName(u"machine_name"_s),
            .ip_address = row.fieldByName(u"ip_address"_s),
            .net_mask = row.fieldByName(u"net_mask"_s),
            .id_working_group = row.fieldByName(u"id_working_group"_s),
            .inventory_number = row.fieldByName(u"inventory_number"_s),
            .model_name = row.fieldByName(u"model_name"_s),
            .model = row.fieldByName(u"model"_s),
            .owner = row.fieldByName(u"owner"_s),
            .division = row.fieldByName(u"division"_s),
            .room = row.fieldByName(u"room"_s),
            .id_utp_cable = row.fieldByName(u"id_utp_cable"_s),
            .net_hub = row.fieldByName(u"net_hub"_s),
            .description = row.fieldByName(u"description"_s)};
}

TDB_net_hub hubFrom(const platform::Query& row) {
    return {.id_net_hub = row.fieldByName(u"id_net_hub"_s),
            .net_hub_name = row.fieldByName(u"net_hub_name"_s),
            .description = row.fieldByName(u"description"_s),
            .number_ports = row.fieldByName(u"number_ports"_s)};
}

TDB_working_group workingGroupFrom(const platform::Query& row) {
    return {.id_working_group = row.fieldByName(u"id_working_group"_s),
            .working_group_name = row.fieldByName(u"working_group_name"_s),
            .description = row.fieldByName(u"description"_s)};
}

TDB_users userFrom(const platform::Query& row) {
    return {.id_user = row.fieldByName(u"id_user"_s),
            .user_name = row.fieldByName(u"user_name"_s),
            .user_password = row.fieldByName(u"user_password"_s),
            .id_machine = row.fieldByName(u"id_machine"_s),
            .description = row.fieldByName(u"description"_s)};
}

TDB_access_entry accessEntryFrom(const platform::Query& row) {
    return {.id_users = row.fieldByName(u"id_users"_s),
            .id_user = {},
            .id_machine = {},
            .user_name = row.fieldByName(u"user_name"_s)};
}

TDB_group groupFrom(const platform::Query& row) {
    return {.id_group = row.fieldByName(u"id_group"_s),
            .id_machine = {},
            .group_name = row.fieldByName(u"group_name"_s),
            .description = {},
            .members = {}};
}

TDB_group_and_users memberFrom(const platform::Query& row) {
    return {.id_group_and_users = row.fieldByName(u"id_group_and_users"_s),
            .id_user = {},
            .id_group = {},
            .user_name = row.fieldByName(u"user_name"_s)};
}

TDB_shares shareFrom(const platform::Query& row) {
    return {.id_share = row.fieldByName(u"id_share"_s),
            .share_name = row.fieldByName(u"share_name"_s),
            .id_machine = row.fieldByName(u"id_machine"_s),
            .share_address = row.fieldByName(u"share_address"_s),
            .description = row.fieldByName(u"description"_s),
            .permits = {}};
}

TDB_share_permit permitFrom(const platform::Query& row) {
    return {.id_share_permit = row.fieldByName(u"id_share_permit"_s),
            .id_share = row.fieldByName(u"id_share"_s),
            .id_group = row.fieldByName(u"id_group"_s),
            .full_access = row.fieldByName(u"full_access"_s),
            .changes = row.fieldByName(u"changes"_s),
            .reading = row.fieldByName(u"reading"_s),
            .group_name = row.fieldByName(u"group_name"_s)};
}

// The lines of each element.

void writeMachineCard(ReportText& text, const TDB_machine& machine) {
    text.write(u"Номер    : "_s + machine.id_machine);
    text.write(u"Имя      : "_s + machine.machine_name);
    text.write(kUnderscoreLine);
    text.write(u"Инвентарный № : "_s + machine.inventory_number);
    text.write(u"Модель        : "_s + machine.model_name + u" - "_s + machine.model);
    text.write(u"Владелец      : "_s + machine.owner);
    text.write(u"Отдел         : "_s + machine.division);
    text.write(u"Кабинет          : "_s + machine.room);
    text.write(kUnderscoreLine);
    text.write(u"IP адрес : "_s + machine.ip_address);
    text.write(u"Маска    : "_s + machine.net_mask);
    text.write(u"Номер UTP кабеля : "_s + machine.id_utp_cable);
}

void writeHub(ReportText& text, const TDB_net_hub& hub) {
    text.write(u"Хаб                : "_s + hub.net_hub_name);
    text.write(u"Колличество портов : "_s + hub.number_ports);
    text.description(u"Описание хаба"_s, hub.description);
}

void writeWorkingGroup(ReportText& text, const TDB_working_group& group) {
    text.write(kUnderscoreLine);
    text.write(u"Рабочая группа  : "_s + group.working_group_name);
    text.description(u"Описание группы"_s, group.description);
    text.write(kUnderscoreLine);
}

void writeMachineDescription(ReportText& text, const TDB_machine& machine) {
    text.description(u"Описание машины"_s, machine.description);
    text.write(kUnderscoreLine);
}

void writeUser(ReportText& text, int n, const TDB_users& user, bool showPassword) {
    text.blanks(37);
    text.write(numbered(n, u". Пользователь : "_s + user.user_name));
    text.write(u"Пароль       : "_s + (showPassword ? user.user_password : kHiddenPassword));
    text.description(u"Описание"_s, user.description);
    text.write(kDashLine);
}

void writeShare(ReportText& text, int n, const TDB_shares& share) {
    text.blanks(28);
    text.write(numbered(n, u".Имя     : "_s + share.share_name));
    text.write(u"Адрес   : "_s + share.share_address);
    text.description(u"Описание"_s, share.description);
    text.write(kDashLine);
}

void writePermit(ReportText& text, int m, const TDB_share_permit& permit) {
    QString line = numbered(m, u".Группа  "_s + permit.group_name + u" :  "_s);
    if (granted(permit.full_access))
        line += u" Полный доступ ,"_s;
    if (granted(permit.changes))
        line += u" Изменение ,"_s;
    if (granted(permit.reading))
        line += u" Чтение."_s;
    text.write(line);
}

// The sections that depend on a lookup: each reads its rows into the record and writes them from
// there; a lookup without rows writes nothing, not even a heading.

void addHub(TReport_machine& report, ReportText& text, platform::Query& own) {
    if (lookupRows(own, dat::kHubByName, report.machine.net_hub) == 0)
        return;
    // When several hubs carry the name, the first one found is the machine's.
    report.net_hub = hubFrom(own);
    writeHub(text, report.net_hub);
}

void addWorkingGroup(TReport_machine& report, ReportText& text, platform::Query& own) {
    if (lookupRows(own, kWorkingGroupByKey, report.machine.id_working_group) == 0)
        return;
    report.working_group = workingGroupFrom(own);
    writeWorkingGroup(text, report.working_group);
}

void addUsers(TReport_machine& report, ReportText& text, platform::Query& own, bool showPasswords) {
    const auto write = [&](int n, const TDB_users& user) {
        writeUser(text, n, user, showPasswords);
    };
    if (addRows(text, own, dat::kUsersOfMachine, report.machine.id_machine, {u"Зарегистрированы пользователи:"_s},
                report.users, userFrom, write))
        text.write(kUnderscoreLine);
}

void addAccessList(TReport_machine& report, ReportText& text, platform::Query& own, const AccessList& list) {
    const auto write = [&](int n, const TDB_access_entry& entry) {
        text.write(numbered(n, u"."_s + entry.user_name));
    };
    if (addRows(text, own, list.statement, report.machine.id_machine, {list.heading, QString(16, u' ')},
                report.*list.entries, accessEntryFrom, write))
        text.write(kUnderscoreLine);
}

// The members of a group are read on R, while Q_ stays on the group.
void addMembers(TDB_group& group, ReportText& text, platform::Query& nested) {
    const auto write = [&](int m, const TDB_group_and_users& member) {
        text.write(numbered(m, u". "_s + member.user_name));
    };
    if (addRows(text, nested, dat::kMembersOfGroup, group.id_group, {u"Пользователи : "_s}, group.members, memberFrom,
                write))
        text.write(kUnderscoreLine);
}

// No line closes the groups.
void addGroups(TReport_machine& report, ReportText& text, const ReportQueries& queries) {
    const auto write = [&](int n, TDB_group& group) {
        text.blanks(26);
        text.write(numbered(n, u".Группа :  "_s + group.group_name));
        addMembers(group, text, queries.nested);
    };
    addRows(text, queries.own, kGroupsOfMachine, report.machine.id_machine, {u"Группы пользователей:"_s}, report.groups,
            groupFrom, write);
}

// The rights on a share are read on R, while Q_ stays on the share.
void addPermits(TDB_shares& share, ReportText& text, platform::Query& nested) {
    const auto write = [&](int m, const TDB_share_permit& permit) {
        writePermit(text, m, permit);
    };
    if (addRows(text, nested, dat::kRightsOnShare, share.id_share, {u"Разрешения (доступ) :"_s}, share.permits,
                permitFrom, write))
        text.write(kUnderscoreLine);
}

// No line closes the shares.
void addShares(TReport_machine& report, ReportText& text, const ReportQueries& queries) {
    const auto write = [&](int n, TDB_shares& share) {
        writeShare(text, n, share);
        addPermits(share, text, queries.nested);
    };
    addRows(text, queries.own, kSharesOfMachine, report.machine.id_machine, {u"Общие ресурсы : "_s}, report.shares,
            shareFrom, write);
}

} // namespace

void sendReportReadsAhead(platform::Database& database, const platform::Query& machine) {
    if (!database.readsAhead())
        return;
    const TDB_machine row = machineFrom(machine);
    const auto read = [](const QString& statement, const QString& value) {
        return platform::Query::firstWindowRead(statement, {value});
    };
    // The longer ways first: each group's members and each share's rights follow their list.
    const auto forEachRow = [&read](const QString& statement, const QString& value, const QString& then,
                                    const QString& column) {
        platform::AheadRead list = read(statement, value);
        list.thenText = platform::Query::firstWindowRead(then, {}).text;
        list.thenColumn = column;
        list.thenForEachRow = true;
        return list;
    };
    QList<platform::AheadRead> reads = {
        forEachRow(kGroupsOfMachine, row.id_machine, dat::kMembersOfGroup, u"id_group"_s),
        forEachRow(kSharesOfMachine, row.id_machine, dat::kRightsOnShare, u"id_share"_s),
        read(dat::kHubByName, row.net_hub),
        read(kWorkingGroupByKey, row.id_working_group),
        read(dat::kUsersOfMachine, row.id_machine),
    };
    for (const AccessList& list : kAccessLists)
        reads.append(read(list.statement, row.id_machine));
    database.sendAhead(reads);
}

QString machineReport(const platform::Query& machine, const ReportQueries& queries, Passwords passwords) {
    ReportText text;
    TReport_machine report;
    report.machine = machineFrom(machine);
    writeMachineCard(text, report.machine);
    addHub(report, text, queries.own);
    addWorkingGroup(report, text, queries.own);
    writeMachineDescription(text, report.machine);
    addUsers(report, text, queries.own, passwords == Passwords::Shown);
    for (const AccessList& list : kAccessLists)
        addAccessList(report, text, queries.own, list);
    addGroups(report, text, queries);
    addShares(report, text, queries);
    return text.text();
}

} // namespace inventory
