// The grids of one list on several tabs, through the real window: however often their tabs are
// shown, each shows exactly the rows of its list, and a click below the last row leaves the
// highlight on the current row.

#include "ProgramTest.h"
#include "accounts_support.h"
#include "pk.h"

#include <QCoreApplication>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

// The rows a grid draws: one section of its row header each.
int drawnRows(platform::DBGrid* grid) {
    return grid->verticalHeader()->count();
}

} // namespace

class GridRowsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void sharedListsShowTheirRowsHoweverOftenTheirTabsAreShown_data();
    void sharedListsShowTheirRowsHoweverOftenTheirTabsAreShown();
    void clickBelowTheLastRowKeepsTheCurrentRowHighlighted();

private:
};

void GridRowsTest::init() {
    ProgramTest::init();
    // pc-01, the machine selected after start-up, with two users and two groups.
    const accounts::Office office = accounts::seedOffice(f());
    accounts::seedUser(f(), u"ivanov"_s, u"1"_s, office.pc1);
    accounts::seedUser(f(), u"petrov"_s, u"2"_s, office.pc1);
    accounts::seedUser(f(), u"sidorov"_s, u"3"_s, office.pc2);
    accounts::seedGroup(f(), office.pc1, u"Бухгалтерия"_s);
    accounts::seedGroup(f(), office.pc1, u"Склад"_s);
    QVERIFY(f().start());
}

void GridRowsTest::sharedListsShowTheirRowsHoweverOftenTheirTabsAreShown_data() {
    QTest::addColumn<QString>("tabs");
    // Tabs by number, in the order they are clicked, again and again.
    QTest::newRow("users, access, users") << u"232"_s;
    QTest::newRow("every tab in turn") << u"234561"_s;
    QTest::newRow("groups and resources") << u"45"_s;
    QTest::newRow("machines and summary") << u"16"_s;
}

void GridRowsTest::sharedListsShowTheirRowsHoweverOftenTheirTabsAreShown() {
    QFETCH(QString, tabs);
    QWidget* const pages[] = {Form1->TabSheet1, Form1->TabSheet2, Form1->TabSheet3,
                              Form1->TabSheet4, Form1->TabSheet5, Form1->TabSheet6};
    // The users of a tab other than the first follow the selected machine: pc-01.
    const QStringList users{u"ivanov"_s, u"petrov"_s};
    const QStringList groups{u"Бухгалтерия"_s, u"Склад"_s};
    const QStringList machines{u"pc-01"_s, u"pc-02"_s};
    const std::tuple<platform::DBGrid*, QString, QStringList> grids[] = {
        {Form1->DBGrid4, u"user_name"_s, users},        {Form1->DBGrid9, u"user_name"_s, users},
        {Form1->DBGrid12, u"user_name"_s, users},       {Form1->DBGrid10, u"group_name"_s, groups},
        {Form1->DBGrid14, u"group_name"_s, groups},     {Form1->DBGrid2, u"machine_name"_s, machines},
        {Form1->DBGrid16, u"machine_name"_s, machines},
    };
    for (int round = 0; round < 4; ++round) {
        for (const QChar tab : tabs) {
            QWidget* page = pages[tab.digitValue() - 1];
            f().showTab(page);
            // What the grids do from the event loop once the tab is up.
            QCoreApplication::processEvents();
            for (const auto& [grid, field, rows] : grids) {
                if (!page->isAncestorOf(grid))
                    continue;
                const QString where = u"round %1, tab %2, %3"_s.arg(round).arg(tab).arg(grid->objectName());
                QVERIFY2(grid->isVisible(), qPrintable(where));
                QCOMPARE(test::ProgramFixture::column(grid, field), rows);
                QVERIFY2(drawnRows(grid) == int(rows.size()),
                         qPrintable(where + u": %1 rows drawn"_s.arg(drawnRows(grid))));
            }
        }
    }
}

void GridRowsTest::clickBelowTheLastRowKeepsTheCurrentRowHighlighted() {
    for (QWidget* page : {Form1->TabSheet2, Form1->TabSheet3, Form1->TabSheet2, Form1->TabSheet3})
        f().showTab(page);
    QCoreApplication::processEvents();
    platform::DBGrid* grid = Form1->DBGrid9;
    f().clickRow(grid, 1);
    QCOMPARE(grid->tableModel()->query()->fieldByName(u"user_name"_s), u"petrov"_s);

    const QRect lastRow = grid->visualRect(grid->tableModel()->index(1, 0));
    const QPoint below(lastRow.center().x(), lastRow.bottom() + grid->verticalHeader()->defaultSectionSize());
    QVERIFY(grid->viewport()->rect().contains(below));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);

    QCOMPARE(grid->tableModel()->query()->currentRow(), 1);
    const QModelIndexList highlighted = grid->selectionModel()->selectedRows();
    QCOMPARE(highlighted.size(), 1);
    QCOMPARE(highlighted.first().row(), 1);
}

ORVELLA_TEST_MAIN(GridRowsTest)
#include "grid_rows_test.moc"
