#pragma once

// What the suites of the tabs "Пользователи", "Доступ" and "Группы" share: a small office of
// machines to hold users and groups, seeded straight into the database, and the joined lists read
// by value.

#include "OfficeBuilder.h"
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
    test::OfficeBuilder b(f);
    Office o;
    o.office = b.workingGroup(u"Офис"_s);
    o.store = b.workingGroup(u"Склад"_s);
    o.pc1 = b.machine({.name = u"pc-01"_s, .ip = u"10.0.0.1"_s, .workingGroup = o.office});
    o.pc2 = b.machine({.name = u"pc-02"_s, .ip = u"10.0.0.2"_s, .workingGroup = o.office});
    o.srv = b.machine({.name = u"srv"_s, .ip = u"10.0.0.9"_s, .workingGroup = o.store});
    return o;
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
