#pragma once

// What the suites of faults, hostile texts, failed starts and copies share: the hostile texts, the
// whole inventory as rows, to show that a failed operation changed nothing, and a small office to
// fail on.

#include "ProgramFixture.h"
#include "pk.h"

#include <QComboBox>
#include <QTest>

namespace reliability {

using namespace Qt::StringLiterals;

// A description of a mebibyte: many lines, Cyrillic, Windows line ends.
inline QString mebibyteDescription() {
    const QString line = u"Строка описания: кабинет 12, стол у окна; 0123456789 'x' \"y\" %1 ?\r\n"_s;
    QString text;
    while (text.size() < (1 << 20))
        text += line;
    text.truncate(1 << 20);
    return text;
}

// Texts that have broken programs: SQL and its quoting, escapes, placeholders, Cyrillic, 4-byte
// UTF-8, the Info separator and tabs, markup, the empty text and blanks.
inline QList<std::pair<const char*, QString>> hostileTexts() {
    return {
        {"quotes and SQL", u"'; DROP TABLE db_users; -- \" ` ');--"_s},
        {"escapes and wildcards", u"\\ \\\\ % _ %1 \\%"_s},
        {"placeholders inside", u":name ? :p1 ?? ::id :"_s},
        {"Cyrillic", u"Бухгалтерия №5, каб. «12» — Ёлкин"_s},
        {"four-byte UTF-8", u"😀 𝄞 𠜎 👨‍👩‍👧 🇷🇺"_s},
        {"separators and tabs", u"a\n\r\n\rb\tc\r\n"_s},
        {"markup", u"<b>жирный</b> &amp; &lt;i&gt;"_s},
        {"empty", QString()},
        {"blanks only", u"   "_s},
    };
}

// The whole inventory, table by table, each row as its values in the order of their keys (the
// first column of every table).
inline QList<QList<QStringList>> snapshot(test::TestDatabase& db) {
    static const QStringList tables{
        u"db_working_group"_s,
        u"db_machine"_s,
        u"db_net_hub"_s,
        u"db_users"_s,
        u"db_local_users_allow"_s,
        u"db_local_users_deny"_s,
        u"db_net_users_allow"_s,
        u"db_net_users_deny"_s,
        u"db_group"_s,
        u"db_group_and_users"_s,
        u"db_shares"_s,
        u"db_share_permit"_s,
    };
    QList<QList<QStringList>> rows;
    for (const QString& table : tables)
        rows.append(db.rows(u"SELECT * FROM %1 ORDER BY 1"_s.arg(table)));
    return rows;
}

// Two working groups: "Офис" with pc-01 and pc-02, both on ports of hub-1, and "Склад" with srv.
// After start-up the machine list shows the machines on hub-1 and pc-01 is selected. On pc-01 the
// user petrov stands on all four access lists and in the group "Админы", which holds a right on
// the share "docs".
struct Office {
    QString office, store, hub, pc1, petrov, admins, docs;
};

inline Office seedOffice(test::ProgramFixture& f) {
    Office o;
    const QStringList group{u"working_group_name"_s, u"description"_s};
    o.office = f.insert(u"db_working_group"_s, group, {u"Офис"_s, u"первый этаж"_s});
    o.store = f.insert(u"db_working_group"_s, group, {u"Склад"_s, QString()});
    o.hub = f.insert(u"db_net_hub"_s, {u"net_hub_name"_s, u"number_ports"_s, u"description"_s},
                     {u"hub-1"_s, u"8"_s, u"коридор"_s});
    const QStringList machine{u"machine_name"_s, u"ip_address"_s, u"id_working_group"_s, u"net_hub"_s,
                              u"id_utp_cable"_s};
    o.pc1 = f.insert(u"db_machine"_s, machine, {u"pc-01"_s, u"10.0.0.1"_s, o.office, u"hub-1"_s, u"1"_s});
    f.insert(u"db_machine"_s, machine, {u"pc-02"_s, u"10.0.0.2"_s, o.office, u"hub-1"_s, u"2"_s});
    f.insert(u"db_machine"_s, machine, {u"srv"_s, u"10.0.0.9"_s, o.store, QString(), QString()});
    o.petrov = f.insert(u"db_users"_s, {u"user_name"_s, u"user_password"_s, u"id_machine"_s, u"description"_s},
                        {u"petrov"_s, u"p1"_s, o.pc1, QString()});
    for (const QString& list :
         {u"db_local_users_allow"_s, u"db_local_users_deny"_s, u"db_net_users_allow"_s, u"db_net_users_deny"_s})
        f.insert(list, {u"id_user"_s, u"id_machine"_s}, {o.petrov, o.pc1});
    o.admins =
        f.insert(u"db_group"_s, {u"id_machine"_s, u"group_name"_s, u"description"_s}, {o.pc1, u"Админы"_s, QString()});
    f.insert(u"db_group_and_users"_s, {u"id_user"_s, u"id_group"_s}, {o.petrov, o.admins});
    o.docs = f.insert(u"db_shares"_s, {u"share_name"_s, u"id_machine"_s, u"share_address"_s, u"description"_s},
                      {u"docs"_s, o.pc1, u"D:\\DOCS"_s, QString()});
    f.insert(u"db_share_permit"_s, {u"id_share"_s, u"id_group"_s, u"full_access"_s, u"changes"_s, u"reading"_s},
             {o.docs, o.admins, u"1"_s, u"0"_s, u"1"_s});
    return o;
}

} // namespace reliability
