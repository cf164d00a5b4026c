// A result is read a window of rows at a time and the statements a query has prepared are kept:
// results longer than a window read whole and in order, a statement run for a window runs again
// with new parameters on its own rows, a long list open or closed leaves the database free for
// other connections, and a query that goes back and forth between statements gets each one's
// rows. Rows that another connection inserts or removes between two windows make a list repeat or
// skip none of its rows, and the windows keep the order the engine gives the statement's rows.

#include "Database.h"
#include "PlatformTest.h"
#include "Query.h"
#include "TestDatabase.h"
#include "TestInteraction.h"
#include "TestMain.h"
#include "WindowPlan.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// More rows than the first window of a result holds, and more than a wider one.
constexpr int kLongList = 1200;

QStringList namesOf(platform::Query& query) {
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names.append(query.fieldByName(u"working_group_name"_s));
    return names;
}

// The values of one column of every row, walked from the first row on as the operations do, or
// read by row number up to the count as a grid does.
QStringList columnOf(platform::Query& query, const QString& column, bool byRowNumber) {
    QStringList values;
    if (byRowNumber) {
        const int index = query.columnIndex(column);
        for (int row = 0; row < query.rowCountAskingEngine(); ++row)
            values.append(query.value(row, index));
        return values;
    }
    for (query.first(); !query.eof(); query.next())
        values.append(query.fieldByName(column));
    return values;
}

QStringList numbered(const QString& prefix, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(prefix + QString::number(i).rightJustified(4, u'0'));
    return names;
}

} // namespace

class QueryWindowTest : public test::PlatformTest {
    Q_OBJECT
private slots:
    void longResultReadsWholeInOrder();
    void statementCutShortRunsAgainOnItsOwnRows_data();
    void statementCutShortRunsAgainOnItsOwnRows();
    void queryGoingBackAndForthBetweenStatements();
    void longListLeavesTheDatabaseFreeForOthers();
    void longListCountedAgainWhenReopened();
    void longListKeepsItsRowsOverAReconnect();
    void othersWritingBetweenWindowsRepeatOrSkipNoRow_data();
    void othersWritingBetweenWindowsRepeatOrSkipNoRow();
    void rowsRemovedAboveAFarWindowLeaveItsRowsInPlace();
    void windowsKeepTheStatementsOwnOrder_data();
    void windowsKeepTheStatementsOwnOrder();

private:
    // Machines with the given keys, in that order; each in working group "1" or "2" and on one of
    // eight hubs "hub0" to "hub7" by its place, its port counting down.
    void seedMachines(const QList<int>& keys);
    // `count` working groups described as `description`, named prefix0001, prefix0002, …
    void seedGroups(const QString& prefix, const QString& description, int count);
};

void QueryWindowTest::seedGroups(const QString& prefix, const QString& description, int count) {
    inventory().connection().beginTransaction();
    for (const QString& name : numbered(prefix, count))
        inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES (:n, :d)"_s,
                         {name, description});
    inventory().connection().commit();
}

void QueryWindowTest::longResultReadsWholeInOrder() {
    seedGroups(u"g"_s, u"long"_s, kLongList);
    platform::Query q(connection(), u"Query1"_s);
    q.setSql(u"SELECT * FROM db_working_group ORDER BY working_group_name"_s);
    q.open();
    QCOMPARE(namesOf(q), numbered(u"g"_s, kLongList));
    QCOMPARE(q.recordCount(), kLongList);

    // The count of a result opened anew, as the operations read it.
    q.close();
    q.open();
    QCOMPARE(q.recordCount(), -1);
    q.last();
    QCOMPARE(q.recordCount(), kLongList);
    QCOMPARE(q.fieldByName(u"working_group_name"_s), numbered(u"g"_s, kLongList).last());

    // A move far ahead reads up to the row and no further than it needs.
    q.close();
    q.open();
    q.moveTo(kLongList - 2);
    QCOMPARE(q.fieldByName(u"working_group_name"_s), numbered(u"g"_s, kLongList).at(kLongList - 2));
    q.next();
    q.next();
    QVERIFY(q.eof());
}

void QueryWindowTest::statementCutShortRunsAgainOnItsOwnRows_data() {
    QTest::addColumn<int>("rowsReadOfTheLongOne");
    QTest::newRow("only the first row") << 1;
    QTest::newRow("a screen") << 20;
    QTest::newRow("past the first window") << 300;
}

void QueryWindowTest::statementCutShortRunsAgainOnItsOwnRows() {
    QFETCH(int, rowsReadOfTheLongOne);
    seedGroups(u"long"_s, u"long"_s, 400);
    seedGroups(u"short"_s, u"short"_s, 3);
    platform::Query q(connection(), u"Query2"_s);
    q.setSql(u"SELECT * FROM db_working_group WHERE description=:d ORDER BY working_group_name"_s);
    for (int round = 0; round < 3; ++round) {
        // The long result is left part read, cut short by its window on the driver's side.
        q.close();
        q.setParam(0, u"long"_s);
        q.open();
        q.moveTo(rowsReadOfTheLongOne - 1);
        QCOMPARE(q.fieldByName(u"working_group_name"_s), numbered(u"long"_s, 400).at(rowsReadOfTheLongOne - 1));

        q.close();
        q.setParam(0, u"short"_s);
        q.open();
        QCOMPARE(namesOf(q), numbered(u"short"_s, 3));
    }
    q.close();
    q.setParam(0, u"long"_s);
    q.open();
    QCOMPARE(namesOf(q), numbered(u"long"_s, 400));
}

void QueryWindowTest::queryGoingBackAndForthBetweenStatements() {
    seedGroups(u"a"_s, u"first"_s, 200);
    seedGroups(u"b"_s, u"second"_s, 2);
    platform::Query q(connection(), u"Q_"_s);
    const QString byDescription = u"SELECT * FROM db_working_group WHERE description=:d ORDER BY working_group_name"_s;
    const QString byName = u"SELECT * FROM db_working_group WHERE working_group_name=:n"_s;
    for (int moved = 0; moved < 3; ++moved) {
        q.setSql(byDescription);
        q.setParam(0, u"first"_s);
        q.open();
        QCOMPARE(q.fieldByName(u"working_group_name"_s), numbered(u"a"_s, 200).at(moved));

        q.setSql(byName);
        q.setParam(0, u"a0150"_s);
        q.open();
        QCOMPARE(namesOf(q), QStringList{u"a0150"_s});

        q.setSql(byDescription);
        q.setParam(0, u"second"_s);
        q.open();
        QCOMPARE(namesOf(q), numbered(u"a"_s, moved) + numbered(u"b"_s, 2));

        q.setSql(u"UPDATE db_working_group SET description=:d WHERE working_group_name=:n"_s);
        q.setParam(0, u"second"_s);
        q.setParam(1, numbered(u"a"_s, 200).at(moved));
        q.execSql();
    }
}

void QueryWindowTest::longListLeavesTheDatabaseFreeForOthers() {
    seedGroups(u"g"_s, u"long"_s, 300);
    platform::Query q(connection(), u"Query2"_s);
    q.setSql(u"SELECT * FROM db_working_group WHERE description=:d"_s);
    q.setParam(0, u"long"_s);
    q.open();
    q.moveTo(10);
    // Another connection writes while the list is open and when it is closed: on SQLite it could
    // not while this one held a read in the middle of a statement.
    QVERIFY_THROWS_NO_EXCEPTION(inventory().exec(
        u"INSERT INTO db_working_group (working_group_name, description) VALUES ('other', 'other')"_s));
    q.moveTo(200);
    QVERIFY_THROWS_NO_EXCEPTION(inventory().exec(
        u"INSERT INTO db_working_group (working_group_name, description) VALUES ('other', 'other')"_s));
    q.close();
    QVERIFY_THROWS_NO_EXCEPTION(inventory().exec(
        u"INSERT INTO db_working_group (working_group_name, description) VALUES ('other', 'other')"_s));
    QCOMPARE(inventory().rows(u"SELECT COUNT(*) FROM db_working_group"_s), (QList<QStringList>{{u"303"_s}}));
}

void QueryWindowTest::longListCountedAgainWhenReopened() {
    seedGroups(u"g"_s, u"long"_s, 300);
    platform::Query q(connection(), u"Query2"_s);
    q.setSql(u"SELECT * FROM db_working_group"_s);
    for (int round = 0; round < 3; ++round) {
        // The engine counts the rows each time, also when the statement that counts them runs
        // again without parameters (which the SQLite driver ran on from its last result); the
        // list is not read through to count it.
        q.close();
        q.open();
        QCOMPARE(q.rowCountAskingEngine(), 300);
        QVERIFY2(q.rowsHeld() < 300, qPrintable(u"round %1: %2 rows read"_s.arg(round).arg(q.rowsHeld())));
    }
}

void QueryWindowTest::longListKeepsItsRowsOverAReconnect() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("only a server connection can be lost");
    seedGroups(u"g"_s, u"long"_s, 300);
    const QStringList names = numbered(u"g"_s, 300);
    platform::Database& db = connection();
    platform::Query list(db, u"Query1"_s);
    list.setSql(u"SELECT * FROM db_working_group ORDER BY working_group_name"_s);
    list.open();
    // The analyser does not follow QVERIFY_THROWS_EXCEPTION's catch, and takes the reads below as
    // never reached.
    const int name = list.columnIndex(u"working_group_name"_s); // NOLINT(clang-analyzer-deadcode.DeadStores)
    list.moveTo(250);                                           // the rows around it held, the first ones no longer

    // The server ends the connection and the next statement connects again.
    platform::Query q(db, u"Q"_s);
    q.setSql(u"SELECT CONNECTION_ID() AS id"_s);
    q.open();
    inventory().exec(u"KILL CONNECTION "_s + QString::number(q.fieldByName(u"id"_s).toLongLong()));
    q.close();
    QVERIFY_THROWS_EXCEPTION(platform::Error, q.open());
    // While it is lost, the list shows the rows it holds, and asks for no others (a grid's paint
    // never connects again).
    const qsizetype asked = ui().passwordRequests().size();
    QCOMPARE(list.value(260, name), names.at(260));
    QCOMPARE(list.value(10, name), QString());
    QCOMPARE(ui().passwordRequests().size(), asked);
    q.open();

    // The rows read on the old connection stay; no other row is read on the new one behind the
    // list's back, until it is opened again.
    QVERIFY(list.active());
    QCOMPARE(list.fieldByName(u"working_group_name"_s), names.at(250));
    QCOMPARE(list.value(260, name), names.at(260));
    QCOMPARE(list.value(10, name), QString());
    list.close();
    list.open();
    QCOMPARE(namesOf(list), names);
}

void QueryWindowTest::seedMachines(const QList<int>& keys) {
    inventory().connection().beginTransaction();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString key = QString::number(keys.at(i));
        inventory().exec(u"INSERT INTO db_machine (id_machine, machine_name, id_working_group, net_hub, id_utp_cable) "
                         "VALUES (:k, :n, :g, :h, :p)"_s,
                         {key, u"pc-"_s + key, i % 3 == 2 ? u"2"_s : u"1"_s, u"hub"_s + QString::number(i % 8),
                          QString::number(keys.size() - i)});
    }
    inventory().connection().commit();
}

void QueryWindowTest::othersWritingBetweenWindowsRepeatOrSkipNoRow_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("byRowNumber");
    const QString whole = u"SELECT * FROM db_machine"_s;
    const QString byGroup = u"select * from db_machine WHERE id_working_group=:id_working_group"_s;
    QTest::newRow("whole table, walked") << whole << QString() << false;
    QTest::newRow("whole table, by row number") << whole << QString() << true;
    QTest::newRow("by an indexed column, walked") << byGroup << u"1"_s << false;
    QTest::newRow("by an indexed column, by row number") << byGroup << u"1"_s << true;
}

void QueryWindowTest::othersWritingBetweenWindowsRepeatOrSkipNoRow() {
    QFETCH(QString, statement);
    QFETCH(QString, group);
    QFETCH(bool, byRowNumber);
    QList<int> keys;
    for (int key = 1; key <= 300; ++key)
        keys.append(key * 2);
    seedMachines(keys);
    const QString listed =
        u"SELECT id_machine FROM db_machine"_s + (group.isEmpty() ? QString() : u" WHERE id_working_group=:g"_s);
    const QStringList params = group.isEmpty() ? QStringList() : QStringList{group};
    const auto keysListed = [&]() {
        QStringList found;
        for (const QStringList& row : inventory().rows(listed + u" ORDER BY id_machine"_s, params))
            found.append(row.at(0));
        return found;
    };

    platform::Query q(connection(), u"Query2"_s);
    q.setSql(statement);
    if (!group.isEmpty())
        q.setParam(0, group);
    q.open();
    if (byRowNumber)
        QVERIFY(q.rowCountAskingEngine() > platform::WindowPlan::kFirstWindow); // counted at open, as a grid does
    QVERIFY(q.rowsHeld() < 100);
    const int held = q.rowsHeld();
    QStringList shown;
    const int idColumn = q.columnIndex(u"id_machine"_s);
    for (int row = 0; row < held; ++row)
        shown.append(q.value(row, idColumn));

    // Another connection removes rows shown and rows not read yet, and adds rows among those
    // shown (under keys that are free there) and after the last one.
    const QStringList before = keysListed();
    for (const int row : {1, 4, 5, 9, 12, held + 3, held + 10})
        inventory().exec(u"DELETE FROM db_machine WHERE id_machine=:k"_s, {before.at(row)});
    for (const int row : {2, 7})
        inventory().exec(
            u"INSERT INTO db_machine (id_machine, machine_name, id_working_group) VALUES (:k, 'new', :g)"_s,
            {QString::number(before.at(row).toInt() + 1), group.isEmpty() ? u"1"_s : group});
    for (int i = 0; i < 3; ++i)
        inventory().exec(u"INSERT INTO db_machine (machine_name, id_working_group) VALUES ('new', :g)"_s,
                         {group.isEmpty() ? u"1"_s : group});

    // The rows shown stay; every row after the last of them follows once, in key order.
    QStringList expected = shown;
    for (const QString& key : keysListed()) {
        if (key.toInt() > shown.last().toInt())
            expected.append(key);
    }
    const QStringList read = columnOf(q, u"id_machine"_s, byRowNumber);
    QCOMPARE(read.mid(held), expected.mid(held));
    QCOMPARE(read.size(), expected.size());

    // Opened anew, the list shows every row there is.
    q.close();
    q.open();
    QCOMPARE(columnOf(q, u"id_machine"_s, byRowNumber), keysListed());
}

void QueryWindowTest::rowsRemovedAboveAFarWindowLeaveItsRowsInPlace() {
    QList<int> keys;
    for (int key = 1; key <= 400; ++key)
        keys.append(key);
    seedMachines(keys);
    platform::Query q(connection(), u"Query2"_s);
    q.setSql(u"SELECT * FROM db_machine"_s);
    q.open();
    // Far down the list, as the scroll bar dragged there reads it: the rows around the one asked.
    q.moveTo(300);
    QCOMPARE(q.fieldByName(u"id_machine"_s), u"301"_s);
    QVERIFY(q.firstRowHeld() > 100);

    // Another program removes rows above those read; scrolled up to the top, the list shows each
    // row left once, next to the rows it held, and the places of the rows removed stay empty at
    // its top until it is opened again.
    inventory().exec(u"DELETE FROM db_machine WHERE id_machine IN ('3', '40', '41', '77', '98')"_s);
    const int id = q.columnIndex(u"id_machine"_s);
    QStringList upwards;
    for (int row = 300; row >= 0; --row)
        upwards.prepend(q.value(row, id));
    QStringList expected(5, QString());
    for (int key = 1; key <= 301; ++key) {
        if (!QList<int>{3, 40, 41, 77, 98}.contains(key))
            expected.append(QString::number(key));
    }
    QCOMPARE(upwards, expected);
    q.first();
    QCOMPARE(q.fieldByName(u"id_machine"_s), u"1"_s);
    QCOMPARE(q.currentRow(), 5);
    q.next();
    QCOMPARE(q.fieldByName(u"id_machine"_s), u"2"_s);
}

void QueryWindowTest::windowsKeepTheStatementsOwnOrder_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("param");
    QTest::newRow("whole table") << u"SELECT * FROM db_machine"_s << QString();
    QTest::newRow("by working group") << u"select * from db_machine WHERE id_working_group=:id_working_group"_s
                                      << u"1"_s;
    // Its index holds the port after the hub: the engines give a hub's machines by port (MariaDB
    // when it looks the hub up in the index, as it does for one hub of several).
    QTest::newRow("by hub") << u"select * from db_machine WHERE net_hub=:net_hub_name"_s << u"hub3"_s;
    QTest::newRow("by a column without index") << u"SELECT * FROM db_machine WHERE model=:m"_s << QString();
}

void QueryWindowTest::windowsKeepTheStatementsOwnOrder() {
    QFETCH(QString, statement);
    QFETCH(QString, param);
    // Keys in no order of their insert.
    QList<int> keys;
    for (int i = 0; i < 800; ++i)
        keys.append((i * 173) % 800 + 1);
    seedMachines(keys);
    inventory().exec(u"UPDATE db_machine SET model=''"_s);
    const QStringList params = param.isEmpty() && statement.contains(u':') ? QStringList{QString()}
                               : param.isEmpty()                           ? QStringList()
                                                                           : QStringList{param};

    // The statement read whole at once: a comment at its end keeps it from being windowed.
    QStringList whole;
    for (const QStringList& row : inventory().rows(statement + u" /* whole */"_s, params))
        whole.append(row.value(0));
    QVERIFY(whole.size() > platform::WindowPlan::kFirstWindow);

    platform::Query q(connection(), u"Query2"_s);
    q.setSql(statement);
    for (int i = 0; i < params.size(); ++i)
        q.setParam(i, params.at(i));
    q.open();
    QCOMPARE(columnOf(q, u"id_machine"_s, false), whole);
    // Back up from far down the list, as a grid scrolled up does.
    q.moveTo(whole.size() - 1);
    QStringList backwards;
    for (int row = whole.size() - 1; row >= 0; --row)
        backwards.prepend(q.value(row, q.columnIndex(u"id_machine"_s)));
    QCOMPARE(backwards, whole);
}

ORVELLA_TEST_MAIN(QueryWindowTest)
#include "query_window_test.moc"
