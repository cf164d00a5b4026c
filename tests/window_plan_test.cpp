// The reading plan of a long list's windows: which rows are read so that a row asked for is held.

#include "RowWindow.h"
#include "WindowPlan.h"

#include <QTest>
#include <algorithm>

using platform::RowWindow;
using platform::WindowPlan;
using Read = WindowPlan::Read;
using namespace Qt::StringLiterals;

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

// The rows a read brings hold the row asked for, and no read is longer than the longest window.
void requireHolds(const Read& read, int row) {
    QVERIFY2(read.offset <= row && row < read.offset + read.limit,
             qPrintable(u"row %1 is not among the %2 read from %3"_s.arg(row).arg(read.limit).arg(read.offset)));
    QVERIFY(read.limit <= WindowPlan::kLongestWindow);
}

void WindowPlanTest::walkDownReadsOnInGrowingWindows() {
    WindowPlan plan;
    plan.restart();
    RowWindow window = held(0, WindowPlan::kFirstWindow);
    int expected = WindowPlan::kFirstWindow;
    bool reachedLongest = false;
    for (int step = 0; step < 5; ++step) {
        const std::optional<Read> read = plan.near(window, window.end());
        QVERIFY(read);
        requireHolds(*read, window.end());
        QCOMPARE(read->offset, window.end()); // on from the rows held, no gap
        QCOMPARE(read->limit, expected);
        reachedLongest = reachedLongest || read->limit == WindowPlan::kLongestWindow;
        expected = std::min(expected * WindowPlan::kWindowGrowth, WindowPlan::kLongestWindow);
        window.put(read->offset, std::vector<QStringList>(size_t(read->limit)), window.end(), true);
    }
    QVERIFY(reachedLongest);
    // A new result starts small again.
    plan.restart();
    const int end = WindowPlan::kFirstWindow;
    QCOMPARE(plan.near(held(0, end), end), (Read{end, WindowPlan::kFirstWindow}));
}

void WindowPlanTest::rowsNearTheWindowJoinIt_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("joins");

    constexpr int first = WindowPlan::kFirstWindow;
    constexpr int reach = WindowPlan::kReach;
    constexpr int far = 1000; // a window held far down a long list
    QTest::newRow("just past the end") << 0 << first << first << true;
    QTest::newRow("a scroll past the end, within reach") << 0 << first << first + reach - 1 << true;
    QTest::newRow("beyond reach below") << 0 << first << first + reach << false;
    QTest::newRow("just above") << far << reach << far - 1 << true;
    QTest::newRow("farthest above within reach") << far << reach << far - reach << true;
    QTest::newRow("beyond reach above") << far << reach << far - reach - 1 << false;
    QTest::newRow("above, near the top") << 50 << reach << 10 << true;
    QTest::newRow("nothing held yet") << 0 << 0 << 5 << true;
}

void WindowPlanTest::rowsNearTheWindowJoinIt() {
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(bool, joins);
    WindowPlan plan;
    plan.restart();
    const std::optional<Read> read = plan.near(held(first, count), row);
    QCOMPARE(read.has_value(), joins);
    if (!joins)
        return;
    requireHolds(*read, row);
    // The rows read join those held: the window grows with no gap in it.
    if (count == 0)
        return;
    if (row < first)
        QCOMPARE(read->offset + read->limit, first);
    else
        QCOMPARE(read->offset, first + count);
}

void WindowPlanTest::farRowIsReadWithTheRowsAroundIt_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");

    QTest::newRow("middle of the list") << 50000 << 100000;
    QTest::newRow("near the top") << 10 << 100000;
    QTest::newRow("the last row") << 99999 << 100000;
    QTest::newRow("list shorter than a window") << WindowPlan::kJumpWindow / 3 << WindowPlan::kJumpWindow / 2;
}

void WindowPlanTest::farRowIsReadWithTheRowsAroundIt() {
    QFETCH(int, row);
    QFETCH(int, count);
    const Read read = WindowPlan::around(row, count);
    requireHolds(read, row);
    QCOMPARE(read.limit, WindowPlan::kJumpWindow);
    QVERIFY(read.offset >= 0);
    // Within the list: none of the window is wasted past its end, unless the list is shorter.
    QVERIFY(read.offset + read.limit <= std::max(count, WindowPlan::kJumpWindow));
    // Rows on both sides of the row, where the list has them.
    if (row >= WindowPlan::kJumpWindow && row + WindowPlan::kJumpWindow < count)
        QVERIFY(read.offset < row && row < read.offset + read.limit - 1);
}

QTEST_APPLESS_MAIN(WindowPlanTest)
#include "window_plan_test.moc"
