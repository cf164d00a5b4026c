#pragma once

// Steps the suites of the tab "Группа/Машина" take as a user would.

#include "ProgramFixture.h"

#include <QTest>

namespace network_steps {

// Selects the row of a grid whose column shows the value; throws when no row does.
inline void clickRowShowing(platform::DBGrid* grid, const QString& field, const QString& value) {
    const auto row = test::ProgramFixture::column(grid, field).indexOf(value);
    if (row < 0)
        throw platform::Error(QStringLiteral("no row shows %1").arg(value));
    test::ProgramFixture::clickRow(grid, int(row));
}

} // namespace network_steps
