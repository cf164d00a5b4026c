// The grids through the real window: however often their tabs are shown, the grids of one list
// show exactly its rows; a grid on a hidden tab is not told of each reopen of its list and shows
// the list and its current row when shown; a click below the last row leaves the highlight on the current row; a
// list far longer than what is read at a time is reached to its last row at once by the keys
// and the scroll bar; a list that others change while it is scrolled shows each of its rows once.

#include "AccountsSupport.h"
#include "ProgramTest.h"
#include "dat.h"
#include "pk.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// The rows a grid draws: one section of its row header each.
int drawnRows(platform::DBGrid* grid) {
    return grid->verticalHeader()->count();
}

// What a grid's view was told of its rows.
struct RowSignals {
    explicit RowSignals(platform::DBGrid* grid) {
        QAbstractItemModel* rows = grid->model();
        QObject::connect(rows, &QAbstractItemModel::rowsInserted, &context, [this] { ++inserted; });
        QObject::connect(rows, &QAbstractItemModel::rowsRemoved, &context, [this] { ++removed; });
        QObject::connect(rows, &QAbstractItemModel::modelReset, &context, [this] { ++reset; });
    }
    QObject context;
    int inserted = 0;
    int removed = 0;
    int reset = 0;
};

} // namespace

class GridRowsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void sharedListsShowTheirRowsHoweverOftenTheirTabsAreShown_data();
    void sharedListsShowTheirRowsHoweverOftenTheirTabsAreShown();
    void hiddenGridsAreNotToldOfEachReopenOfTheirList();
    void hiddenGridShowsTheListAndItsCurrentRowWhenShown();
    void clickBelowTheLastRowKeepsTheCurrentRowHighlighted();
    void longListReachesItsLastRowAtOnce_data();
    void longListReachesItsLastRowAtOnce();
    void listChangedByOthersWhileScrolledShowsEachRowOnce();

private:
    QString seedStore(int machines);
};

void GridRowsTest::init() {
    ProgramTest::init();
    // pc-01, the machine selected after start-up, with two users and two groups.
    const accounts::Office office = accounts::seedOffice(f());
    seed().user(u"ivanov"_s, u"1"_s, office.pc1);
    seed().user(u"petrov"_s, u"2"_s, office.pc1);
    seed().user(u"sidorov"_s, u"3"_s, office.pc2);
    seed().group(office.pc1, u"Бухгалтерия"_s);
    seed().group(office.pc1, u"Склад"_s);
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

void GridRowsTest::hiddenGridsAreNotToldOfEachReopenOfTheirList() {
    // The three user grids made; "Пользователи" reopens the user list each time it is shown.
    for (QWidget* page : {Form1->TabSheet3, Form1->TabSheet4, Form1->TabSheet2})
        f().showTab(page);
    QCOMPARE(Form1->DBGrid9->tableModel(), Form1->DBGrid4->tableModel());
    QCOMPARE(Form1->DBGrid12->tableModel(), Form1->DBGrid4->tableModel());
    const RowSignals access(Form1->DBGrid9);
    const RowSignals groups(Form1->DBGrid12);
    for (int round = 0; round < 3; ++round) {
        f().showTab(Form1->TabSheet1);
        f().showTab(Form1->TabSheet2);
    }
    QCOMPARE(test::ProgramFixture::column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"ivanov"_s, u"petrov"_s}));
    for (const RowSignals* hidden : {&access, &groups}) {
        QVERIFY2(hidden->removed <= 1, qPrintable(QString::number(hidden->removed)));
        QCOMPARE(hidden->inserted, 0);
        QCOMPARE(hidden->reset, 0);
    }
}

void GridRowsTest::hiddenGridShowsTheListAndItsCurrentRowWhenShown() {
    // The machine list of "Сводка по машине" on a hidden tab while the working groups are
    // clicked back and forth on "Группа/Машина", and a machine chosen there.
    f().showTab(Form1->TabSheet1);
    platform::DBGrid* summary = Form1->DBGrid16;
    QCOMPARE(summary->tableModel(), Form1->DBGrid2->tableModel());
    const RowSignals told(summary);
    for (const int group : {1, 0, 1, 0})
        f().clickRow(Form1->DBGrid1, group);
    f().clickRow(Form1->DBGrid2, 1);
    QCOMPARE(Form1->Label4->text(), u"pc-02"_s);
    QVERIFY2(told.removed <= 1, qPrintable(QString::number(told.removed)));
    QCOMPARE(told.inserted, 0);

    f().showTab(Form1->TabSheet6);
    QCoreApplication::processEvents();
    QCOMPARE(told.inserted + told.reset, 1);
    QCOMPARE(drawnRows(summary), 2);
    QCOMPARE(summary->model()->data(summary->model()->index(1, 1), Qt::DisplayRole).toString(), u"pc-02"_s);
    QCOMPARE(summary->currentIndex().row(), 1);
    const QModelIndexList highlighted = summary->selectionModel()->selectedRows();
    QCOMPARE(highlighted.size(), 1);
    QCOMPARE(highlighted.first().row(), 1);
    QCOMPARE(Form1->Label24->text(), u"pc-02"_s);

    // A click there moves the one current row of the list, on the other tab too.
    f().clickRow(summary, 0);
    QCOMPARE(DM->Query2->fieldByName(u"machine_name"_s), u"pc-01"_s);
    f().showTab(Form1->TabSheet1);
    QCOMPARE(Form1->DBGrid2->currentIndex().row(), 0);
}

void GridRowsTest::clickBelowTheLastRowKeepsTheCurrentRowHighlighted() {
    for (QWidget* page : {Form1->TabSheet2, Form1->TabSheet3, Form1->TabSheet2, Form1->TabSheet3})
        f().showTab(page);
    QCoreApplication::processEvents();
    platform::DBGrid* grid = Form1->DBGrid9;
    f().clickRow(grid, 1);
    QCOMPARE(grid->tableModel()->query()->fieldByName(u"user_name"_s), u"petrov"_s);

    const QRect lastRow = grid->visualRect(grid->model()->index(1, 0));
    const QPoint below(lastRow.center().x(), lastRow.bottom() + grid->verticalHeader()->defaultSectionSize());
    QVERIFY(grid->viewport()->rect().contains(below));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);

    QCOMPARE(grid->tableModel()->query()->currentRow(), 1);
    const QModelIndexList highlighted = grid->selectionModel()->selectedRows();
    QCOMPARE(highlighted.size(), 1);
    QCOMPARE(highlighted.first().row(), 1);
}

void GridRowsTest::longListReachesItsLastRowAtOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+End") << u"ctrl+end"_s;
    QTest::newRow("PgDn again and again") << u"pgdn"_s;
    QTest::newRow("the scroll bar to its end, then a click on the last row") << u"scroll bar"_s;
}

// The working group "Склад" with `machines` more machines, m0001 on, far more than a grid reads at
// a time; its key.
QString GridRowsTest::seedStore(int machines) {
    QString store = f().db()
                        .rows(u"SELECT id_working_group FROM db_working_group WHERE working_group_name='Склад'"_s)
                        .value(0)
                        .value(0);
    f().db().connection().beginTransaction();
    for (int i = 1; i <= machines; ++i)
        f().db().exec(u"INSERT INTO db_machine (machine_name, id_working_group) VALUES (:n, :g)"_s,
                      {u"m"_s + QString::number(i).rightJustified(4, u'0'), store});
    f().db().connection().commit();
    return store;
}

void GridRowsTest::longListReachesItsLastRowAtOnce() {
    QFETCH(QString, how);
    constexpr int kMachines = 400;
    const QString store = seedStore(kMachines);
    const QList<QStringList> names =
        f().db().rows(u"select machine_name from db_machine WHERE id_working_group=:g"_s, {store});
    QCOMPARE(names.size(), kMachines + 1);
    const QString lastName = names.last().first();

    f().clickRow(Form1->DBGrid1, 1);
    QCOMPARE(Form1->Label3->text(), u"Склад"_s);
    platform::DBGrid* grid = Form1->DBGrid2;
    QCOMPARE(drawnRows(grid), kMachines + 1);
    f().clickRow(grid, 0);
    const int lastRow = kMachines;
    if (how == u"ctrl+end"_s) {
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    } else if (how == u"pgdn"_s) {
        const int pageRows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        for (int press = 0; press <= kMachines / (pageRows - 1) + 1; ++press)
            QTest::keyClick(grid, Qt::Key_PageDown);
    } else {
        grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        const QRect last = grid->visualRect(grid->model()->index(lastRow, 1));
        QVERIFY(grid->viewport()->rect().contains(last.center()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, last.center());
    }
    QCOMPARE(grid->currentIndex().row(), lastRow);
    QCOMPARE(DM->Query2->currentRow(), lastRow);
    QCOMPARE(DM->Query2->fieldByName(u"machine_name"_s), lastName);
    // The cascade ran for it, as for any other machine selected.
    QCOMPARE(Form1->Label4->text(), lastName);
    QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    const QModelIndex lastCell = grid->model()->index(lastRow, 1);
    QCOMPARE(grid->model()->data(lastCell, Qt::DisplayRole).toString(), lastName);
    const int lastRowMiddle = grid->visualRect(lastCell).center().y();
    QVERIFY(lastRowMiddle > 0 && lastRowMiddle < grid->viewport()->height());
    // Only a walk page by page reads the rows between.
    if (how != u"pgdn"_s)
        QVERIFY2(DM->Query2->rowsHeld() < kMachines, qPrintable(QString::number(DM->Query2->rowsHeld())));
}

ORVELLA_TEST_MAIN(GridRowsTest)
#include "grid_rows_test.moc"

void GridRowsTest::listChangedByOthersWhileScrolledShowsEachRowOnce() {
    const QString store = seedStore(300);
    f().clickRow(Form1->DBGrid1, 1);
    platform::DBGrid* grid = Form1->DBGrid2;
    QCOMPARE(drawnRows(grid), 301);
    f().clickRow(grid, 0);
    QTest::keyClick(grid, Qt::Key_PageDown);
    // What the grid has read so far, from the first row on.
    const int held = DM->Query2->firstRowHeld() + DM->Query2->rowsHeld();
    QVERIFY(held < 100);
    QStringList expected;
    for (int row = 0; row < held; ++row)
        expected.append(grid->model()->index(row, 1).data().toString());
    const QString lastKeyRead = grid->model()->index(held - 1, 0).data().toString();

    // Another program removes machines the grid showed and some it has not read yet, and adds
    // one.
    for (const QString& name : {u"m0002"_s, u"m0003"_s, u"m0005"_s, u"m0100"_s, u"m0200"_s})
        f().db().exec(u"DELETE FROM db_machine WHERE machine_name=:n"_s, {name});
    f().db().exec(u"INSERT INTO db_machine (machine_name, id_working_group) VALUES ('m0301', :g)"_s, {store});

    // Scrolled down to its end, page by page, the grid shows the rows it had read, then each
    // machine after them once, and no place without one.
    const int pageRows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    for (int press = 0; press <= 300 / (pageRows - 1) + 1; ++press) {
        QTest::keyClick(grid, Qt::Key_PageDown);
        QCoreApplication::processEvents();
    }
    for (const QStringList& row : f().db().rows(
             u"SELECT machine_name FROM db_machine WHERE id_working_group=:g AND id_machine>:k ORDER BY id_machine"_s,
             {store, lastKeyRead}))
        expected.append(row.first());
    QCOMPARE(expected.last(), u"m0301"_s);
    QStringList seen;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        seen.append(grid->model()->index(row, 1).data().toString());
    QCOMPARE(seen, expected);
    QCOMPARE(drawnRows(grid), int(expected.size()));
    QCOMPARE(DM->Query2->fieldByName(u"machine_name"_s), u"m0301"_s);
}
