#pragma once

#include "Inventory.h"
#include "ProcessStart.h"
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
    // The slowest of the runs until the window showed the result, and how far the floors'
    // runs spread.
    qint64 shownWorstNs = 0;
    qint64 floorMinNs = 0;
    qint64 floorMaxNs = 0;
    qint64 odbcMinNs = 0;
    qint64 odbcMaxNs = 0;
    // The peak resident memory of the process during the operation's first run.
    qint64 peakKiB = 0;
};

// A click on a row or a tab, painting included, on one display ("offscreen" or "xvfb"): the
// median and the slowest of the runs.
struct PaintedFigure {
    QString display;
    QString operation;
    qint64 medianNs = 0;
    qint64 worstNs = 0;
};

// The whole process to its painted window against the empty Qt window, on one display.
struct StartFigure {
    QString display;
    ProcessStartFigure figure;
};

struct SizeResult {
    QList<Figure> figures;
    QList<PaintedFigure> painted;
    QList<StartFigure> starts;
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
//
// When ORVELLA_BENCH_DISPLAY names an X display, the whole-process start-up and the clicks are
// measured on it as well, the clicks by a process of their own (runPainted) on the same
// inventory.
SizeResult runSize(test::Engine engine, const InventorySize& size, int repetitions);

// The clicks on rows and tabs of the program on the data source pk that this process's
// environment names, painting included, on the display the process was started on.
QList<PaintedFigure> runPainted(const QString& display, int repetitions);

// The operations that runPainted measures.
bool isClick(const QString& operation);

// One operation through a link of one delay: the painted time (median and slowest of the runs)
// and the round trips of the link it took (median and most).
struct LatencyFigure {
    qint64 oneWayDelayNs = 0;
    QString operation;
    qint64 medianNs = 0;
    qint64 worstNs = 0;
    qint64 roundTrips = 0;
    qint64 mostRoundTrips = 0;
};

// The operations a person waits for at the window, which the latency mode measures.
bool isFelt(const QString& operation);

// Builds the inventory of that size on MariaDB, then, for each one-way delay, puts a forwarder
// of that delay between the program and the server and measures the felt operations painted,
// `repetitions` times each after one run that is not counted.
QList<LatencyFigure> runLatency(const InventorySize& size, int repetitions, const QList<qint64>& oneWayDelaysNs);

} // namespace bench
