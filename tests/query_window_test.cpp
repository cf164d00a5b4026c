// A result is read a window of rows at a time and the statements a query has prepared are kept:
// results longer than a window read whole and in order, a statement run for a window runs again
// with new parameters on its own rows, a long list open or closed leaves the database free for
// other connections, and a query that goes back and forth between statements gets each one's
// rows.

#include "Database.h"
#include "PlatformTest.h"
#include "Query.h"
#include "TestDatabase.h"
#include "TestInteraction.h"
#include "TestMain.h"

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

private:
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
        QCOMPARE(q.rowCount(), 300);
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
    const int name = list.columnIndex(u"working_group_name"_s);
    list.moveTo(250); // the rows around it held, the first ones no longer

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

ORVELLA_TEST_MAIN(QueryWindowTest)
#include "query_window_test.moc"
