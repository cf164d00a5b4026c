#pragma once

#include "Inventory.h"
#include "TestDatabase.h"

#include <QList>
#include <QString>

namespace bench {

// One operation at one size: the medians of the program (its handlers and the data layer, with
// the windows not painting), of the program until the window shows the result (painting
// included), of the floor and of the same statements through ODBC and the program's driver
// alone, and how many statements it ran.
struct Figure {
    QString operation;
    qint64 programNs = 0;
    qint64 shownNs = 0;
    qint64 floorNs = 0;
    qint64 odbcNs = 0;
    int statements = 0;
};

struct SizeResult {
    QList<Figure> figures;
    // The peak resident memory of the process, measured from just before the first start-up
    // to just after it.
    qint64 peakKiB = 0;
};

// The operations in the order they run, by their machine-readable names, and as the table
// shows them.
const QList<std::pair<QString, QString>>& operationNames();

// Builds the inventory of that size on the engine (a throwaway data source pk, as the tests
// make), then measures each operation of the real program and its floor, `repetitions` times
// each after one run that also writes down its statements.
SizeResult runSize(test::Engine engine, const InventorySize& size, int repetitions);

} // namespace bench
