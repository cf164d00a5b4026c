#pragma once

// What the suites of faults, hostile texts, failed starts and copies share: the hostile texts, the
// whole inventory as rows, to show that a failed operation changed nothing, and a small office to
// fail on.

#include "OfficeBuilder.h"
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
    test::OfficeBuilder b(f);
    Office o;
    o.office = b.workingGroup(u"Офис"_s, u"первый этаж"_s);
    o.store = b.workingGroup(u"Склад"_s);
    o.hub = b.hub(u"hub-1"_s, u"8"_s, u"коридор"_s);
    o.pc1 = b.machine(
        {.name = u"pc-01"_s, .ip = u"10.0.0.1"_s, .workingGroup = o.office, .port = u"1"_s, .hub = u"hub-1"_s});
    b.machine({.name = u"pc-02"_s, .ip = u"10.0.0.2"_s, .workingGroup = o.office, .port = u"2"_s, .hub = u"hub-1"_s});
    // Uncabled as the editor stores it: an empty hub and port.
    b.machine({.name = u"srv"_s, .ip = u"10.0.0.9"_s, .workingGroup = o.store, .port = u""_s, .hub = u""_s});
    o.petrov = b.user(u"petrov"_s, u"p1"_s, o.pc1);
    for (const QString& list : test::OfficeBuilder::kAccessLists)
        b.listEntry(list, o.petrov, o.pc1);
    o.admins = b.group(o.pc1, u"Админы"_s);
    b.member(o.petrov, o.admins);
    o.docs = b.share(u"docs"_s, o.pc1, u"D:\\DOCS"_s);
    b.right(o.docs, o.admins, u"1"_s, u"0"_s, u"1"_s);
    return o;
}

} // namespace reliability
