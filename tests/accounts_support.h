#pragma once

// What the suites of the tabs "Пользователи", "Доступ" and "Группы" share: a small office of
// machines to hold users and groups, seeded straight into the database, and typing that
// replaces a box's text as a person does.

#include "ProgramFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace accounts {

using namespace Qt::StringLiterals;

// Two working groups: "Офис" with pc-01 and pc-02, "Склад" with srv. There is no hub, so the
// machine list shows the machines of "Офис" and pc-01 is the selected machine after start-up.
struct Office {
    QString office, store, pc1, pc2, srv;
};

inline Office seedOffice(test::ProgramFixture& f) {
    Office o;
    const QStringList group{u"working_group_name"_s, u"description"_s};
    o.office = f.insert(u"db_working_group"_s, group, {u"Офис"_s, QString()});
    o.store = f.insert(u"db_working_group"_s, group, {u"Склад"_s, QString()});
    const QStringList machine{u"machine_name"_s, u"ip_address"_s, u"id_working_group"_s};
    o.pc1 = f.insert(u"db_machine"_s, machine, {u"pc-01"_s, u"10.0.0.1"_s, o.office});
    o.pc2 = f.insert(u"db_machine"_s, machine, {u"pc-02"_s, u"10.0.0.2"_s, o.office});
    o.srv = f.insert(u"db_machine"_s, machine, {u"srv"_s, u"10.0.0.9"_s, o.store});
    return o;
}

inline QString seedUser(test::ProgramFixture& f, const QString& name, const QString& password, const QString& machine,
                        const QString& description = QString()) {
    return f.insert(u"db_users"_s, {u"user_name"_s, u"user_password"_s, u"id_machine"_s, u"description"_s},
                    {name, password, machine, description});
}

inline QString seedGroup(test::ProgramFixture& f, const QString& machine, const QString& name,
                         const QString& description = QString()) {
    return f.insert(u"db_group"_s, {u"id_machine"_s, u"group_name"_s, u"description"_s}, {machine, name, description});
}

inline QString seedMember(test::ProgramFixture& f, const QString& user, const QString& group) {
    return f.insert(u"db_group_and_users"_s, {u"id_user"_s, u"id_group"_s}, {user, group});
}

// The joined lists come in the engine's order: their rows are compared as sets and found by value.
inline QStringList sorted(QStringList values) {
    values.sort();
    return values;
}

inline int rowOf(platform::DBGrid* grid, const QString& field, const QString& value) {
    return int(test::ProgramFixture::column(grid, field).indexOf(value));
}

} // namespace accounts
