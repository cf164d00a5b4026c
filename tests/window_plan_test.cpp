// The reading plan of a long list's windows: which rows are read so that a row asked for is held.

#include "RowWindow.h"
#include "WindowPlan.h"

#include <QTest>

using platform::RowWindow;
using platform::WindowPlan;
using Read = WindowPlan::Read;

namespace {

// A window holding the rows first … first + count - 1 (their values do not matter here).
RowWindow held(int first, int count) {
    RowWindow window;
    // A count of 0 puts no rows in, which is how the "nothing held yet" case gets an empty window.
    window.put(first, std::vector<QStringList>(size_t(count)), first, false);
    return window;
}

} // namespace

// The plan is plain arithmetic on row numbers, so no database or application object is needed.
// near() is checked for reads that extend the held rows, around() for a jump elsewhere.
class WindowPlanTest : public QObject {
    Q_OBJECT
private slots:
    void walkDownReadsOnInGrowingWindows();
    void rowsNearTheWindowJoinIt_data();
    void rowsNearTheWindowJoinIt();
    void farRowIsReadWithTheRowsAroundIt_data();
    void farRowIsReadWithTheRowsAroundIt();
};

void WindowPlanTest::walkDownReadsOnInGrowingWindows() {
    WindowPlan plan;
    plan.restart();
    RowWindow window = held(0, WindowPlan::kFirstWindow);
    QList<int> limits;
    for (int step = 0; step < 5; ++step) {
        // The row asked for is the first one not held, as when a list is walked downwards one
        // window at a time.
        const std::optional<Read> read = plan.near(window, window.end());
        QVERIFY(read);
        QCOMPARE(read->offset, window.end());
        limits << read->limit;
        // Storing the rows moves the window's end, so the next step asks for a later row.
        window.put(read->offset, std::vector<QStringList>(size_t(read->limit)), window.end(), true);
    }
    // Each read is eight times the last, 32 to 256 to 2048, and then stays at 2048.
    QCOMPARE(limits, (QList<int>{32, 256, 2048, 2048, 2048}));
    // A new result starts small again.
    plan.restart();
    QCOMPARE(plan.near(held(0, 32), 32), (Read{32, 32}));
}

void WindowPlanTest::rowsNearTheWindowJoinIt_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("joins");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("limit");

    QTest::newRow("just past the end") << 0 << 32 << 32 << true << 32 << 32;
    // Rows 32 to 159 are 128 rows, the longest gap still bridged here; row 160 would need 129 and
    // is refused.
    QTest::newRow("a scroll past the end: up to the row") << 0 << 32 << 159 << true << 32 << 128;
    QTest::newRow("beyond reach below") << 0 << 32 << 160 << false << 0 << 0;
    // A read upwards ends right before the held rows: 872 + 128 = 1000, so no gap or overlap
    // arises.
    QTest::newRow("just above") << 1000 << 128 << 999 << true << 872 << 128;
    QTest::newRow("farthest above within reach") << 1000 << 128 << 872 << true << 872 << 128;
    QTest::newRow("beyond reach above") << 1000 << 128 << 871 << false << 0 << 0;
    // Only rows 0 to 49 lie above the window, so the read is cut to 50 and its offset stays at 0.
    QTest::newRow("above, near the top") << 50 << 128 << 10 << true << 0 << 50;
    QTest::newRow("nothing held yet") << 0 << 0 << 5 << true << 0 << 32;
}

void WindowPlanTest::rowsNearTheWindowJoinIt() {
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(bool, joins);
    QFETCH(int, offset);
    QFETCH(int, limit);
    WindowPlan plan;
    plan.restart();
    const std::optional<Read> read = plan.near(held(first, count), row);
    QCOMPARE(read.has_value(), joins);
    // For a refused row the offset and limit columns are mere fillers and are not compared.
    if (joins)
        QCOMPARE(*read, (Read{offset, limit}));
}

void WindowPlanTest::farRowIsReadWithTheRowsAroundIt_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("offset");

    // The row has 64 rows before it: 50000 - 64 = 49936.
    QTest::newRow("middle of the list") << 50000 << 100000 << 49936;
    QTest::newRow("near the top") << 10 << 100000 << 0;
    // The window is moved back to end with the list: 99872 + 128 = 100000.
    QTest::newRow("the last row") << 99999 << 100000 << 99872;
    // The offset does not go below 0, and the limit remains kJumpWindow although the list has just
    // 50 rows.
    QTest::newRow("list shorter than a window") << 40 << 50 << 0;
}

void WindowPlanTest::farRowIsReadWithTheRowsAroundIt() {
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(int, offset);
    QCOMPARE(WindowPlan::around(row, count), (Read{offset, WindowPlan::kJumpWindow}));
}

QTEST_APPLESS_MAIN(WindowPlanTest)
#include "window_plan_test.moc"
