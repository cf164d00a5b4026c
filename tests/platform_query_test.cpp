// The data-access layer on the engine under test: binding, row moves and counts, field reads
// and their errors, lazy reading of a large result, data-change reports, in-place editing of a
// live grid, transactions and the connect.

#include "DBGrid.h"
#include "DataSource.h"
#include "Database.h"
#include "Error.h"
#include "InventoryKeys.h"
#include "PlatformTest.h"
#include "Query.h"
#include "TestDatabase.h"
#include "TestInteraction.h"
#include "TestMain.h"
#include "Widgets.h"

#include <QScrollBar>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Records every data change a source reports, with the query's current row at that moment.
struct ChangeLog {
    // One entry reads source:field:row. A move leaves the field empty, as in "DataSource1::2",
    // while an edited cell puts its column name in the middle.
    QStringList entries;

    // The handler keeps a pointer to this log, so the log must stay where it is for as long as the
    // source can report. It also reads the row through sender.query(), so the source needs its
    // query set before a report comes.
    void watch(platform::DataSource& source) {
        source.setOnDataChange([this](platform::DataSource& sender, const QString& field) {
            entries.append(u"%1:%2:%3"_s.arg(sender.objectName(), field).arg(sender.query()->currentRow()));
        });
    }
};

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared; a slot ending in _data
// supplies the rows for the test of the same name and is not a test itself. Helpers such as
// seedWorkingGroups stay outside the slots section, or they would be run as tests too.
class PlatformQueryTest : public test::PlatformTest {
    Q_OBJECT
private slots:
    void bindsTextExactly_data();
    void bindsTextExactly();
    void parametersFollowPlaceholders();
    void movesAndCounts();
    void emptyResult();
    void nullReadsAsEmpty();
    void fieldErrors();
    void errorsCarryTheirKind();
    void refusedStatementsNameTheEngineError();
    void readsLargeResultLazily();
    void reportsDataChanges();
    void nestedReportsRunInsideTheCall();
    void gridsShareTheCurrentRow();
    void gridScrollBarShowsTheListAsItIs();
    void liveGridWritesBackByKey();
    void joinedAndKeyCellsAreReadOnly();
    void cellWrittenWithWhatBelongsToIt();
    void keyColumnsOfTheTables();
    void engineTraitsSettledAtConnect();
    void transactionCommitsOrRollsBack();
    void connectAsksForThePassword();
    void connectFailuresAreClear_data();
    void connectFailuresAreClear();
    void guardShowsErrorAndGoesOn();
    void lostConnectionConnectsAgain();

private:
    // Working groups "group 1", "group 2", … with descriptions "d1", "d2", …; the keys the
    // engine gave them, in that order (read back: a node of a cluster steps keys by more than one).
    QStringList seedWorkingGroups(int count);
};

// Numbering starts at 1 while the returned list starts at 0, so keys.at(1) belongs to "group 2".
// Each key is looked up by name right after its insert, which works as long as no other row bears
// that name.
QStringList PlatformQueryTest::seedWorkingGroups(int count) {
    QStringList keys;
    for (int i = 1; i <= count; ++i) {
        inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES (:n, :d)"_s,
                         {u"group %1"_s.arg(i), u"d%1"_s.arg(i)});
        // The two value(0) calls take the first row and its first column; with no row found they
        // yield an empty string instead of failing here.
        keys += inventory()
                    .rows(u"SELECT id_working_group FROM db_working_group WHERE working_group_name=:n"_s,
                          {u"group %1"_s.arg(i)})
                    .value(0)
                    .value(0);
    }
    return keys;
}

// Each row sends one text through an insert and back. The texts are chosen for what could alter
// them on the way: quoting, placeholder parsing, line-break conversion, trimming, encoding and
// length.
void PlatformQueryTest::bindsTextExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << u"abc"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("cyrillic") << u"Бухгалтерия, кабинет 12"_s;
    // Mixed and doubled line breaks must come back in the same order, so no step may turn them
    // into one uniform kind.
    QTest::newRow("separators") << u"a\n\r\n\rb\r\n"_s;
    QTest::newRow("quotes and sql") << u"'; DROP TABLE db_users; -- \" ` \\ % _"_s;
    // The bound value looks like placeholders in several styles; the statement's own placeholders
    // have to be found in the SQL text alone, not in the values.
    QTest::newRow("placeholders inside") << u":name ? :: @x $1"_s;
    // These characters lie outside the 16-bit range: QString holds each as a surrogate pair, and
    // UTF-8 needs four bytes for it.
    QTest::newRow("four-byte utf-8") << u"😀 𝄞 𠜎"_s;
    QTest::newRow("blanks only") << u"   "_s;
    QTest::newRow("tabs") << u"\tx\t"_s;
    // 20000 characters of two UTF-8 bytes each make 40000 bytes, so a read that stops at a small
    // fixed buffer would return a shortened text.
    QTest::newRow("long") << QString(20000, u'ж');
}

// The text goes in as a parameter and is checked twice: found by its marker and compared in the
// program, then found by the text itself, which leaves the comparison to the engine.
void PlatformQueryTest::bindsTextExactly() {
    QFETCH(QString, text);
    platform::Query q(connection(), u"Q"_s);
    q.setSql(u"INSERT INTO db_working_group (working_group_name, description) VALUES (:name, :description)"_s);
    q.setParam(0, text);
    // The marker is a second handle on the row, so the first read does not depend on the text
    // under test being matched correctly.
    q.setParam(1, u"marker"_s);
    q.execSql();

    // Read back through the layer, and compare lengths on the engine's side too: a value that
    // went out with a trailing NUL would show one character more there.
    q.setSql(u"SELECT working_group_name FROM db_working_group WHERE description=:d"_s);
    q.setParam(0, u"marker"_s);
    q.open();
    QCOMPARE(q.fieldByName(u"working_group_name"_s), text);
    // setSql on the open query has to close it, because open() on a query that is already open
    // does nothing and the old result would stay.
    q.setSql(u"SELECT id_working_group FROM db_working_group WHERE working_group_name=:n"_s);
    q.setParam(0, text);
    q.open();
    QVERIFY2(!q.isEmpty(), "the stored text does not equal the bound text on the engine's side");
}

// Parameters are numbered from 0 by the place of their placeholders in the joined statement. A
// colon inside a quoted literal does not start one, so the two lines below give :name as 0 and :id
// as 1.
void PlatformQueryTest::parametersFollowPlaceholders() {
    const QStringList keys = seedWorkingGroups(3);
    platform::Query q(connection(), u"Q"_s);
    q.clearSql();
    q.addSql(u"UPDATE db_working_group SET working_group_name=:name,"_s);
    q.addSql(u"description=':not_a_parameter' WHERE id_working_group=:id"_s);
    QCOMPARE(q.paramCount(), 2);
    QCOMPARE(q.paramName(0), u"name"_s);
    QCOMPARE(q.paramName(1), u"id"_s);
    q.setParam(0, u"renamed"_s);
    // keys.at(1) is the key of "group 2", the middle row, so a WHERE that went wrong in either
    // direction would show in the neighbours.
    q.setParam(1, keys.at(1));
    q.execSql();
    // The quoted ":not_a_parameter" has to be stored as plain text, and groups 1 and 3 have to
    // keep their old values.
    QCOMPARE(
        inventory().rows(u"SELECT working_group_name, description FROM db_working_group ORDER BY id_working_group"_s),
        (QList<QStringList>{{u"group 1"_s, u"d1"_s}, {u"renamed"_s, u":not_a_parameter"_s}, {u"group 3"_s, u"d3"_s}}));

    // With two placeholders the valid numbers are 0 and 1, so 2 is the first one out of range. The
    // error has to carry the query's name, here "Q", so that a message can be traced to its query.
    try {
        q.setParam(2, u"x"_s);
        QFAIL("a parameter beyond the placeholders was accepted");
    } catch (const platform::Error& e) {
        QVERIFY2(e.text().contains(u"Q"_s), qPrintable(e.text()));
    }
}

// Walks three rows forward, jumps to both ends and reopens. The point to keep is when eof() turns
// true: after a next() that finds no further row, or straight after last().
void PlatformQueryTest::movesAndCounts() {
    const QStringList keys = seedWorkingGroups(3);
    platform::Query q(connection(), u"Query1"_s);
    q.setSql(u"SELECT * FROM db_working_group ORDER BY id_working_group"_s);
    q.open();
    QVERIFY(q.active());
    QCOMPARE(q.recordCount(), 3); // the first window of rows held them all
    QVERIFY(!q.eof());
    QCOMPARE(q.fieldByName(u"working_group_name"_s), u"group 1"_s);

    QStringList walked;
    // Landing on the last row by next() leaves eof() false, so the body still runs for "group 3";
    // the following next() stays on row 2 and sets eof(), which ends the loop.
    for (q.first(); !q.eof(); q.next())
        walked.append(q.fieldByName(u"working_group_name"_s));
    QCOMPARE(walked, (QStringList{u"group 1"_s, u"group 2"_s, u"group 3"_s}));
    QCOMPARE(q.currentRow(), 2); // a move past the end stays on the last row
    QCOMPARE(q.recordCount(), 3);

    q.first();
    // Going back to the first row has to clear the eof() left by the loop, or a second walk over
    // the same result would end at once.
    QVERIFY(!q.eof());
    QCOMPARE(q.currentRow(), 0);
    q.last();
    // Unlike arriving there by next(), last() reports the end immediately, although the current
    // row is a real one and can be read.
    QVERIFY(q.eof());
    QCOMPARE(q.fieldByName(u"working_group_name"_s), u"group 3"_s);
    QCOMPARE(q.integerByName(u"id_working_group"_s), keys.at(2).toInt());

    q.close();
    QVERIFY(!q.active());
    q.open(); // a reopen runs the statement again and starts at the first row
    QCOMPARE(q.currentRow(), 0);
    QCOMPARE(q.fieldByName(u"working_group_name"_s), u"group 1"_s);
}

// An open result without rows has no current row: currentRow() is -1, isEmpty() and eof() hold
// together, and moves change nothing. A loop of the form first, until eof, next therefore runs
// zero times.
void PlatformQueryTest::emptyResult() {
    platform::Query q(connection(), u"Query1"_s);
    q.setSql(u"SELECT * FROM db_working_group WHERE id_working_group=:id"_s);
    q.setParam(0, QString());
    q.open();
    QVERIFY(q.isEmpty());
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 0);
    // Reading a field of an open but empty result gives an empty text; a closed query throws
    // instead, as fieldErrors checks.
    QCOMPARE(q.fieldByName(u"working_group_name"_s), QString());
    q.first();
    q.next();
    q.last();
    QVERIFY(q.eof());
    QCOMPARE(q.currentRow(), -1);
}

void PlatformQueryTest::nullReadsAsEmpty() {
    // The insert leaves description out, so the row holds whatever the column takes when no value
    // is given.
    inventory().exec(u"INSERT INTO db_working_group (working_group_name) VALUES (:n)"_s, {u"no description"_s});
    platform::Query q(connection(), u"Q"_s);
    q.setSql(u"SELECT description FROM db_working_group"_s);
    q.open();
    // Qt's comparison treats a null and an empty QString as equal, so this holds for either form.
    QCOMPARE(q.fieldByName(u"description"_s), QString());
    QVERIFY(!q.fieldByName(u"description"_s).isNull() || q.fieldByName(u"description"_s).isEmpty());
}

// Separates the ways a field read can fail: no open result, a text that is no number, and an
// unknown column. The failures leave the query open, so the last read still works.
void PlatformQueryTest::fieldErrors() {
    inventory().exec(u"INSERT INTO db_net_hub (net_hub_name, number_ports, description) VALUES (:n, :p, :d)"_s,
                     {u"hub"_s, u"twelve"_s, QString()});
    platform::Query q(connection(), u"Q"_s);
    q.setSql(u"SELECT * FROM db_net_hub"_s);
    try {
        // The statement is set but open() has not run, so there is no row to read from.
        q.fieldByName(u"net_hub_name"_s);
        QFAIL("a closed query gave a value");
    } catch (const platform::Error&) {
    }
    q.open();
    try {
        // The text reads fine as a text; the error belongs to the conversion, and its message
        // quotes the stored value so that the user can find it.
        q.integerByName(u"number_ports"_s);
        QFAIL("'twelve' converted to a number");
    } catch (const platform::Error& e) {
        QCOMPARE(e.text(), u"'twelve' is not a valid integer value"_s);
    }
    try {
        q.fieldByName(u"no_such_column"_s);
        QFAIL("a missing column gave a value");
    } catch (const platform::Error& e) {
        QVERIFY2(e.text().contains(u"no_such_column"_s), qPrintable(e.text()));
    }
    QCOMPARE(q.fieldByName(u"NET_HUB_NAME"_s), u"hub"_s); // column names are not case-sensitive
}

// Callers choose what to do by an error's kind, so this table fixes the kind for each situation:
// Connection when there is nothing to talk to, Statement for a wrong statement or wrong use of a
// query, Conversion for a value that does not fit the type asked for.
void PlatformQueryTest::errorsCarryTheirKind() {
    using Kind = platform::Error::Kind;
    seedWorkingGroups(1);
    platform::Database neverOpened;
    platform::Query unconnected(neverOpened, u"Q"_s);
    // The database is held by a pointer so that it can be destroyed while a query made on it lives
    // on. That query must notice the loss and throw, not reach into the destroyed object.
    auto gone = std::make_unique<platform::Database>();
    gone->open(u"pk"_s, u"root"_s);
    platform::Query orphan(*gone, u"Q"_s);
    gone.reset();
    platform::Query q(connection(), u"Q"_s);

    // Each step on a query with the statement given (none: as it stands).
    struct Case {
        const char* what;
        platform::Query& query;
        QString statement;
        std::function<void(platform::Query&)> step;
        Kind kind;
    };
    const QString list = u"SELECT * FROM db_working_group"_s;
    const auto open = [](platform::Query& x) {
        x.open();
    };
    // Seven of the cases reuse q. Setting the statement anew before the step closes what an
    // earlier case left open, so a case does not depend on the result of the one before it.
    const Case cases[] = {
        {"a list without a connection", unconnected, list, open, Kind::Connection},
        {"a write without a connection", unconnected, u"DELETE FROM db_working_group"_s,
         [](platform::Query& x) { x.execSql(); }, Kind::Connection},
        {"a list after its connection went", orphan, list, open, Kind::Connection},
        {"a value of a closed list", q, list, [](platform::Query& x) { x.fieldByName(u"description"_s); },
         Kind::Statement},
        {"a parameter that is not there", q, list, [](platform::Query& x) { x.setParam(0, u"x"_s); }, Kind::Statement},
        {"an empty statement", q, u" "_s, open, Kind::Statement},
        {"a write opened as a list", q, u"DELETE FROM db_working_group WHERE 1 = 0"_s, open, Kind::Statement},
        {"a column that is not there", q, list,
         [](platform::Query& x) {
             x.open();
             x.fieldByName(u"no_such_column"_s);
         },
         Kind::Statement},
        {"a cell of a list that is not live", q, list,
         [](platform::Query& x) {
             // q was never made live, so the cell is refused although the row and the column
             // exist.
             x.open();
             x.writeCell(0, 1, u"x"_s);
         },
         Kind::Statement},
        {"a text that is no number", q, list,
         [](platform::Query& x) {
             // The seeded "group 1" is needed here: the conversion can only fail on a row that
             // holds a text.
             x.open();
             x.integerByName(u"working_group_name"_s);
         },
         Kind::Conversion},
    };
    for (const Case& c : cases) {
        const QString what = QString::fromLatin1(c.what);
        c.query.setSql(c.statement);
        try {
            c.step(c.query);
            QFAIL(qPrintable(u"no error: "_s + what));
        } catch (const platform::Error& e) {
            // The condition is checked with a message of its own, since a bare comparison of kinds
            // would not say which case failed.
            QVERIFY2(e.kind() == c.kind, qPrintable(what + u": "_s + e.text()));
        }
    }
}

// A statement the engine refuses must leave three things behind: an error with the driver's
// details, a query that is not open, and a connection that takes the next statement.
void PlatformQueryTest::refusedStatementsNameTheEngineError() {
    platform::Query q(connection(), u"Q"_s);
    q.setSql(u"SELECT * FROM db_no_such_table"_s);
    try {
        q.open();
        QFAIL("a statement on a missing table was accepted");
    } catch (const platform::Error& e) {
        QVERIFY2(e.text().contains(u"db_no_such_table"_s), qPrintable(e.text()));
        // Refused by the engine, on a connection that goes on: the driver's SQLSTATE and code.
        QCOMPARE(e.kind(), platform::Error::Kind::Statement);
        // An SQLSTATE has five characters by the ODBC and SQL standards, so any other length means
        // that the driver's diagnostics were not read properly. Its value is left open because the
        // engines differ in it.
        QCOMPARE(e.sqlState().size(), 5);
        QVERIFY2(e.nativeCode() != 0, qPrintable(e.sqlState()));
    }
    QVERIFY(!q.active());
    q.setSql(u"INSERT INTO db_working_group (no_such_column) VALUES (:x)"_s);
    QVERIFY_THROWS_EXCEPTION(platform::Error, q.execSql());
    // The connection stays usable.
    q.setSql(u"SELECT * FROM db_working_group"_s);
    q.open();
    // Nothing was seeded and the insert above was refused, so an empty result also shows that no
    // row slipped in.
    QVERIFY(q.isEmpty());
}

// Opens 100000 rows and checks by rowsHeld() that the layer keeps a small part of them, before and
// after jumps to the end and the middle. The row count comes from the engine, not from reading
// through the list.
void PlatformQueryTest::readsLargeResultLazily() {
    // One statement makes the rows on the engine's side; a row-by-row seed would take minutes.
    inventory().exec(
        test::testEngine() == test::Engine::MariaDB
            ? u"INSERT INTO db_working_group (working_group_name, description) "
              u"SELECT CONCAT('g', seq), '' FROM seq_1_to_100000"_s
            : u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000) "
              u"INSERT INTO db_working_group (working_group_name, description) SELECT 'g' || x, '' FROM n"_s,
        {});
    platform::Query q(connection(), u"Query1"_s);
    q.setSql(u"SELECT * FROM db_working_group ORDER BY id_working_group"_s);
    q.open();
    QVERIFY2(q.rowsHeld() < 100, qPrintable(QString::number(q.rowsHeld())));
    // -1 stands for "not known yet": the first window did not reach the end of the result. With
    // the three rows of movesAndCounts it did, and the count was there at once.
    QCOMPARE(q.recordCount(), -1);

    platform::DataSource source(u"DataSource1"_s);
    source.setQuery(&q);
    platform::DBGrid grid(nullptr);
    grid.resize(337, 137);
    grid.setDataSource(&source);
    // From here on the grid needs a row count for its model, and asking for it makes the total
    // known to the query too, which is why recordCount() no longer gives -1 below.
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The grid stands for the whole list, the engine counting it, while few rows are read.
    QCOMPARE(grid.tableModel()->rowCount(), 100000);
    QCOMPARE(q.recordCount(), 100000);

    q.last();
    QCOMPARE(grid.currentIndex().row(), 99999);
    QCOMPARE(q.fieldByName(u"working_group_name"_s), u"g100000"_s);
    // Rows count from 0 and names from 1, so row 50000 holds "g50001" and row 99999 holds
    // "g100000".
    q.moveTo(50000);
    QCOMPARE(q.fieldByName(u"working_group_name"_s), u"g50001"_s);
    q.next();
    QCOMPARE(q.fieldByName(u"working_group_name"_s), u"g50002"_s);
    // The limit is looser than the one after open(), as the jumps and the grid's own painting may
    // bring in further windows, but it is still far below the 100000 rows of the list.
    QVERIFY2(q.rowsHeld() < 1000, qPrintable(QString::number(q.rowsHeld())));
}

// A report goes out when the current row changes or the list is read anew, and not for a call that
// changes nothing. The six expected entries are open at 0, moveTo at 2, first at 0, two next at 1
// and 2, and refresh at 2.
void PlatformQueryTest::reportsDataChanges() {
    seedWorkingGroups(3);
    platform::Query q(connection(), u"Query1"_s);
    q.setSql(u"SELECT * FROM db_working_group ORDER BY id_working_group"_s);
    platform::DataSource source(u"DataSource1"_s);
    source.setQuery(&q);
    ChangeLog log;
    log.watch(source);

    q.open();
    q.open(); // already open: nothing happens
    q.moveTo(2);
    q.moveTo(2); // no move, no report
    q.first();
    q.next();
    q.next();
    q.next(); // past the end: no move
    // refresh() reads the list again but keeps the current row, so it reports row 2 a second time.
    q.refresh();
    // Closing sends no report, whether the query was open or not, so handlers need not expect a
    // call without a current row from here.
    q.close();
    q.close();
    QCOMPARE(log.entries, (QStringList{u"DataSource1::0"_s, u"DataSource1::2"_s, u"DataSource1::0"_s,
                                       u"DataSource1::1"_s, u"DataSource1::2"_s, u"DataSource1::2"_s}));
}

// A master list reopens its detail list from within its own report. The detail's report has to
// arrive inside detail.open(), before the master's handler goes on; queued reports would put
// "detail shows" after "master ends".
void PlatformQueryTest::nestedReportsRunInsideTheCall() {
    seedWorkingGroups(2);
    platform::Query master(connection(), u"Query1"_s);
    master.setSql(u"SELECT * FROM db_working_group ORDER BY id_working_group"_s);
    platform::Query detail(connection(), u"Query2"_s);
    platform::DataSource masterSource(u"DataSource1"_s);
    masterSource.setQuery(&master);
    platform::DataSource detailSource(u"DataSource2"_s);
    detailSource.setQuery(&detail);

    QStringList trace;
    masterSource.setOnDataChange([&](platform::DataSource&, const QString&) {
        trace.append(u"master begins"_s);
        detail.close();
        detail.setSql(u"SELECT * FROM db_working_group WHERE id_working_group=:id"_s);
        // The master must already stand on its new row when it reports, or the detail would be
        // opened for the row just left.
        detail.setParam(0, master.fieldByName(u"id_working_group"_s));
        detail.open();
        trace.append(u"master ends"_s);
    });
    detailSource.setOnDataChange([&](platform::DataSource&, const QString&) {
        trace.append(u"detail shows "_s + detail.fieldByName(u"working_group_name"_s));
    });

    // open() reports row 0 and next() reports row 1, so the handler runs twice and each run adds
    // three entries to the trace.
    master.open();
    master.next();
    QCOMPARE(trace, (QStringList{u"master begins"_s, u"detail shows group 1"_s, u"master ends"_s, u"master begins"_s,
                                 u"detail shows group 2"_s, u"master ends"_s}));
}

// The current row belongs to the query, not to a grid. Two grids on one source follow it, and a
// click in one reaches the other by way of the query.
void PlatformQueryTest::gridsShareTheCurrentRow() {
    seedWorkingGroups(4);
    platform::Query q(connection(), u"Query1"_s);
    q.setSql(u"SELECT * FROM db_working_group ORDER BY id_working_group"_s);
    platform::DataSource source(u"DataSource1"_s);
    source.setQuery(&q);
    ChangeLog log;
    log.watch(source);
    QWidget window;
    window.resize(700, 200);
    platform::DBGrid first(&window);
    first.setGeometry(0, 0, 337, 137);
    // The source is attached while the query is still closed; the grids have to fill when it opens
    // later.
    first.setDataSource(&source);
    first.setColumns({{u"id_working_group"_s, u"№"_s}, {u"working_group_name"_s, u"Название рабочей группы"_s}});
    platform::DBGrid second(&window);
    second.setGeometry(340, 0, 337, 137);
    second.setDataSource(&source);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    q.open();

    QCOMPARE(first.tableModel()->columnCount(), 2);
    QCOMPARE(first.tableModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             u"Название рабочей группы"_s);
    QCOMPARE(second.tableModel()->columnCount(), 3); // no column list: every column by its name
    QCOMPARE(second.tableModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"id_working_group"_s);

    // A click in one grid moves the query, and with it the other grid.
    const QRect cell = first.visualRect(first.model()->index(2, 1));
    QTest::mouseClick(first.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(q.currentRow(), 2);
    QCOMPARE(second.currentIndex().row(), 2);
    QCOMPARE(log.entries.last(), u"DataSource1::2"_s);

    // A move by code moves both grids.
    q.first();
    QCOMPARE(first.currentIndex().row(), 0);
    QCOMPARE(second.currentIndex().row(), 0);

    // A closed query empties the grids and reports nothing.
    const qsizetype reports = log.entries.size();
    q.close();
    QCOMPARE(first.tableModel()->rowCount(), 0);
    QCOMPARE(log.entries.size(), reports);
}

// Compares the grid's bar with an ordinary QScrollBar pixel by pixel. A stored picture that is not
// renewed after a change of range, page step or value shows up as a difference.
void PlatformQueryTest::gridScrollBarShowsTheListAsItIs() {
    // A grid's scroll bar keeps a picture of itself: after the list is read anew with other rows,
    // and after a scroll, it looks exactly as a bar of the toolkit in the same state.
    seedWorkingGroups(60);
    platform::Query q(connection(), u"Query1"_s);
    platform::DataSource source(u"DataSource1"_s);
    source.setQuery(&q);
    QWidget window;
    window.resize(700, 200);
    platform::DBGrid grid(&window);
    grid.setGeometry(0, 0, 337, 137);
    grid.setDataSource(&source);
    // The plain bar is a child of the same window, which lets it take the same style and palette
    // as the grid's bar.
    QScrollBar plain(Qt::Vertical, &window);
    plain.move(400, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar* bar = grid.verticalScrollBar();
    // Size, range, page step and value are copied just before both bars are drawn, so the two
    // pictures can differ only in how they were made, not in their state.
    const auto looksAsThePlainBar = [&]() {
        plain.resize(bar->size());
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setValue(bar->value());
        return bar->grab().toImage() == plain.grab().toImage();
    };
    // The list shrinks, grows and shrinks again, so a picture kept from the previous round would
    // be wrong in both directions. The number is an upper bound on the key and equals the row
    // count only where the keys run from 1 without gaps.
    for (const QString& rows : {u"60"_s, u"12"_s, u"60"_s, u"30"_s}) {
        q.setSql(u"SELECT * FROM db_working_group WHERE id_working_group <= :n ORDER BY id_working_group"_s);
        q.setParam(0, rows);
        q.open();
        // Lets the events waiting since the open be handled before the bars are compared, as the
        // grid may settle its layout and painting in them.
        QCoreApplication::processEvents();
        QVERIFY2(looksAsThePlainBar(), qPrintable(rows));
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QVERIFY2(looksAsThePlainBar(), qPrintable(rows + u" scrolled"_s));
    }
}

// Follows one cell of a live grid through five writes or attempts: a normal edit, a value already
// stored by someone else, a row changed by someone else, and a removed row. The outcome is told
// apart by what setData returns and by whether the user gets a message or an error.
void PlatformQueryTest::liveGridWritesBackByKey() {
    seedWorkingGroups(3);
    platform::Query q(connection(), u"Query1"_s);
    q.setLive(true);
    q.setSql(u"SELECT * FROM db_working_group WHERE description<>:skip"_s);
    q.setParam(0, u"none"_s);
    platform::DataSource source(u"DataSource1"_s);
    source.setQuery(&q);
    ChangeLog log;
    log.watch(source);
    platform::DBGrid grid(nullptr);
    grid.resize(337, 137);
    grid.setDataSource(&source);
    grid.setColumns({{u"id_working_group"_s, u"№"_s}, {u"working_group_name"_s, QString()}});
    q.open();
    // The statement has no ORDER BY, so the row of "group 2" is searched for instead of assumed.
    int row = -1;
    for (q.first(); !q.eof(); q.next()) {
        if (q.fieldByName(u"working_group_name"_s) == u"group 2"_s)
            row = q.currentRow();
    }
    // Moves off the row about to be edited, so that the reads after the edit show that setData
    // took the query to that row.
    q.first();
    QVERIFY(row >= 0);

    // Column 1 counts in the grid's own column list, where it is the group's name.
    const QModelIndex cell = grid.tableModel()->index(row, 1);
    QVERIFY(grid.tableModel()->flags(cell) & Qt::ItemIsEditable);
    // The apostrophes in the new text have to arrive as data, which they would not if the text
    // were pasted into the statement.
    QVERIFY(grid.tableModel()->setData(cell, u"Отдел 'кадров'"_s, Qt::EditRole));

    QCOMPARE(inventory().rows(u"SELECT working_group_name FROM db_working_group ORDER BY id_working_group"_s),
             (QList<QStringList>{{u"group 1"_s}, {u"Отдел 'кадров'"_s}, {u"group 3"_s}}));
    QCOMPARE(q.fieldByName(u"working_group_name"_s), u"Отдел 'кадров'"_s);
    // An edit reports the column's name together with the row, which lets a handler tell it from a
    // move.
    QCOMPARE(log.entries.last(), u"DataSource1:working_group_name:%1"_s.arg(row));
    QVERIFY(ui().errors().isEmpty());

    // Another program stored the same text meanwhile: the engine changes nothing, which is no
    // error (MariaDB counts changed rows, not found ones).
    inventory().exec(u"UPDATE db_working_group SET working_group_name=:n WHERE working_group_name=:o"_s,
                     {u"same"_s, u"Отдел 'кадров'"_s});
    QVERIFY(grid.tableModel()->setData(cell, u"same"_s, Qt::EditRole));
    QVERIFY(ui().errors().isEmpty());

    // Another program changed the row meanwhile: nothing is written, the grid shows what is
    // stored, on the same row, and says so.
    inventory().exec(u"UPDATE db_working_group SET description='theirs' WHERE working_group_name='same'"_s);
    // The other program changed description while this edit is to the name. The write is refused
    // all the same: a row counts as changed when any of the values checked here differs, not just
    // the edited one.
    QVERIFY(!grid.tableModel()->setData(cell, u"mine"_s, Qt::EditRole));
    QVERIFY(ui().errors().isEmpty());
    QCOMPARE(ui().messages(),
             QStringList{u"Эту запись уже изменил другой пользователь, пока она была открыта здесь. Ничего не "
                         u"сохранено.\n\nТеперь в таблице показаны сохранённые значения."_s});
    // The list has been read again, as the new description shows, and the current row is put back
    // where it was.
    QCOMPARE(q.currentRow(), row);
    QCOMPARE(q.fieldByName(u"description"_s), u"theirs"_s);
    QCOMPARE(grid.tableModel()->data(cell, Qt::DisplayRole).toString(), u"same"_s);
    QCOMPARE(inventory().rows(u"SELECT working_group_name FROM db_working_group WHERE description='theirs'"_s),
             (QList<QStringList>{{u"same"_s}}));
    // Clears the message above, since the next check compares the whole list of messages with a
    // single one.
    ui().clearRecords();

    // The row was removed meanwhile: nothing is written, the row is no longer shown.
    inventory().exec(u"DELETE FROM db_working_group"_s, {});
    QVERIFY(!grid.tableModel()->setData(cell, u"lost"_s, Qt::EditRole));
    QVERIFY(ui().errors().isEmpty());
    QCOMPARE(ui().messages(), QStringList{u"Эту запись уже удалил другой пользователь, пока она была открыта здесь. "
                                          u"Ничего не сохранено."_s});
    // The delete took the whole table, not just the edited row, so asking the engine again has to
    // give zero.
    QCOMPARE(q.rowCountAskingEngine(), 0);
}

// An edit of the name carries a second write with it, and the two stand or fall together: the
// first edit stores both, the second throws in the callback and must leave neither.
void PlatformQueryTest::cellWrittenWithWhatBelongsToIt() {
    seedWorkingGroups(2);
    platform::Query q(connection(), u"Query1"_s);
    q.setLive(true);
    q.setSql(u"SELECT * FROM db_working_group"_s);
    platform::DataSource source(u"DataSource1"_s);
    source.setQuery(&q);
    platform::DBGrid grid(nullptr);
    grid.setDataSource(&source);
    // Grid and query number their columns differently here: the name is column 0 in the grid but
    // column 1 of the query, as SELECT * puts the key first. Calls on tableModel() use the former,
    // calls on q the latter.
    grid.setColumns({{u"working_group_name"_s, QString()}, {u"description"_s, QString()}});
    QList<QStringList> along;
    bool refuse = false;
    // The column is given in capitals to check that its name is matched without regard to case.
    // The callback gets the old and the new text.
    q.setWrittenWith(u"WORKING_GROUP_NAME"_s, [&](const QString& before, const QString& after) {
        // Written on the same connection, inside the cell's transaction.
        platform::Query other(connection(), u"Q"_s);
        other.setSql(u"UPDATE db_working_group SET description=:d WHERE working_group_name=:n"_s);
        other.setParam(0, u"renamed from "_s + before);
        // Looking the row up by its new name works only if the cell itself is written before the
        // callback runs.
        other.setParam(1, after);
        other.execSql();
        // Noted before the throw, so the refused edit is counted too and the list grows to two.
        along.append({before, after});
        if (refuse)
            throw platform::Error(u"refused"_s);
    });
    // The reason given here makes the cells of the column uneditable and is shown as their
    // tooltip; editable cells have none.
    q.setColumnReadOnly(u"description"_s, u"changed elsewhere"_s);
    q.open();
    // The names are read from the open list because its order is not fixed by the statement.
    const QStringList names = {q.value(0, 1), q.value(1, 1)};

    const QModelIndex description = grid.tableModel()->index(0, 1);
    QVERIFY(!(grid.tableModel()->flags(description) & Qt::ItemIsEditable));
    QCOMPARE(grid.tableModel()->data(description, Qt::ToolTipRole).toString(), u"changed elsewhere"_s);
    QVERIFY(!grid.tableModel()->data(grid.tableModel()->index(0, 0), Qt::ToolTipRole).isValid());

    QVERIFY(grid.tableModel()->setData(grid.tableModel()->index(0, 0), u"first"_s, Qt::EditRole));
    QCOMPARE(along, (QList<QStringList>{{names.at(0), u"first"_s}}));
    const QString byName = u"SELECT working_group_name, description FROM db_working_group WHERE id_working_group=:id"_s;
    const QString firstKey = q.value(0, q.columnIndex(u"id_working_group"_s));
    QCOMPARE(inventory().rows(byName, {firstKey}),
             (QList<QStringList>{{u"first"_s, u"renamed from "_s + names.at(0)}}));

    // What belongs to the cell fails: the cell is not written either.
    refuse = true;
    const QModelIndex second = grid.tableModel()->index(1, 0);
    // The throw has to undo the name already written and the callback's own update, and the user
    // gets one error.
    QVERIFY(!grid.tableModel()->setData(second, u"second"_s, Qt::EditRole));
    QCOMPARE(along.size(), 2);
    QCOMPARE(ui().errors().size(), 1);
    const QString secondKey = q.value(1, q.columnIndex(u"id_working_group"_s));
    QCOMPARE(inventory().rows(byName, {secondKey}).value(0).value(0), names.at(1));
    // A row named "second" would mean that the cell's write outlived the failed callback.
    QCOMPARE(inventory().rows(u"SELECT description FROM db_working_group WHERE working_group_name=:n"_s, {u"second"_s}),
             QList<QStringList>());
    // The query's held value has to go back to the stored one as well, or the grid would show an
    // edit that did not happen.
    QCOMPARE(q.value(1, 1), names.at(1));
}

// A cell can be edited if the query is live, reads from one table and the column is not the key by
// which the row is found again. The three queries each miss or meet a different part of that.
void PlatformQueryTest::joinedAndKeyCellsAreReadOnly() {
    seedWorkingGroups(1);
    platform::Query live(connection(), u"Query1"_s);
    live.setLive(true);
    live.setSql(u"SELECT * FROM db_working_group"_s);
    live.open();
    QVERIFY(!live.editable(live.columnIndex(u"id_working_group"_s)));
    QVERIFY(live.editable(live.columnIndex(u"description"_s)));

    platform::Query joined(connection(), u"Query5"_s);
    joined.setLive(false);
    joined.setSql(u"SELECT w.working_group_name, w2.description FROM db_working_group w, db_working_group w2"_s);
    joined.open();
    QVERIFY(!joined.editable(0));

    // Asking for a live result is not enough: with two tables in FROM it stays read-only, even
    // though the selected columns come from one of them.
    platform::Query liveJoin(connection(), u"Query12"_s);
    liveJoin.setLive(true);
    liveJoin.setSql(u"SELECT w.* FROM db_working_group w, db_working_group w2"_s);
    liveJoin.open();
    QVERIFY(!liveJoin.editable(0));
}

// primaryKey() gives the single key column of a table, or an empty text where there is none to
// use: a key of two columns, no key at all, or no such table. The last case is an answer too, not
// an error.
void PlatformQueryTest::keyColumnsOfTheTables() {
    inventory().exec(u"CREATE TABLE t_pair (a INT NOT NULL, b INT NOT NULL, PRIMARY KEY (a, b))"_s);
    inventory().exec(u"CREATE TABLE t_none (a INT)"_s);
    platform::Database& db = connection();
    // On MariaDB a key lookup that makes the server build an on-disk temporary table is the one
    // that has crashed MariaDB 10.11 when several connections ran it at once.
    const auto diskTemporaryTables = [&db]() -> QString {
        if (test::testEngine() != test::Engine::MariaDB)
            return {};
        platform::Query status(db, u"Status"_s);
        status.setSql(u"SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                      "WHERE VARIABLE_NAME = 'CREATED_TMP_DISK_TABLES'"_s);
        status.open();
        return status.fieldByName(u"VARIABLE_VALUE"_s);
    };
    const QString before = diskTemporaryTables();

    // The tables of the inventory come with the keys they are expected to have; the extra ones
    // below are the cases without a usable key.
    QList<test::TableKey> keys = test::inventoryKeys();
    keys += {
        {u"t_pair"_s, QString()}, // a key of two columns is none the layer can use
        {u"t_none"_s, QString()},
        {u"no_such_table"_s, QString()},
    };
    for (const auto& [table, key] : std::as_const(keys))
        QVERIFY2(db.primaryKey(table) == key, qPrintable(table));
    QCOMPARE(diskTemporaryTables(), before);
}

// The traits are known once the connection is open and fall back to Other, with an empty engine
// name, when it is closed. Code that branches on them must therefore do so while connected.
void PlatformQueryTest::engineTraitsSettledAtConnect() {
    using Engine = platform::EngineTraits::Engine;
    platform::Database& db = connection();
    const bool sqlite = test::testEngine() == test::Engine::SQLite;
    QCOMPARE(db.traits().engine, sqlite ? Engine::SQLite : Engine::MariaDB);
    QCOMPARE(db.engineName(), sqlite ? u"SQLite"_s : u"MariaDB"_s);

    // What the write-back relies on: a row written with the values it holds counts on SQLite,
    // not on MariaDB, where only a second look tells whether it is there.
    seedWorkingGroups(1);
    platform::Query q(db, u"Q"_s);
    // Writes the one seeded row with its own value: the row is found but not changed, which is
    // exactly where the engines count differently, 0 against 1.
    q.setSql(u"UPDATE db_working_group SET working_group_name = working_group_name"_s);
    q.execSql();
    QCOMPARE(q.rowsAffected(), db.traits().countsOnlyChangedRows ? 0 : 1);

    db.close();
    QCOMPARE(db.traits().engine, Engine::Other);
    QVERIFY(db.engineName().isEmpty());
}

// A Transaction that ends without commit() is rolled back. The query runs on the same connection,
// so its statements belong to the open transaction without being told.
void PlatformQueryTest::transactionCommitsOrRollsBack() {
    platform::Database& db = connection();
    platform::Query q(db, u"Q"_s);
    const auto insert = [&q](const QString& name) {
        q.setSql(u"INSERT INTO db_working_group (working_group_name, description) VALUES (:n, :d)"_s);
        q.setParam(0, name);
        q.setParam(1, QString());
        q.execSql();
    };
    {
        platform::Transaction transaction(db);
        insert(u"kept"_s);
        transaction.commit();
    }
    try {
        platform::Transaction transaction(db);
        insert(u"undone"_s);
        // The failing statement throws past commit(). Unwinding destroys the transaction before
        // the catch block is entered, so "undone" is already gone when the checks run.
        q.setSql(u"DELETE FROM db_no_such_table"_s);
        q.execSql();
        transaction.commit();
        QFAIL("the failing step did not fail");
    } catch (const platform::Error&) {
    }
    QVERIFY(!db.inTransaction());
    insert(u"after"_s); // back to statements taking effect on their own
    // "undone" must be missing while the row inserted after it is there, which shows both the
    // rollback and the return to single statements.
    QCOMPARE(inventory().rows(u"SELECT working_group_name FROM db_working_group ORDER BY id_working_group"_s),
             (QList<QStringList>{{u"kept"_s}, {u"after"_s}}));
}

// open() takes a data source and a user but no password; it asks the user interface for that,
// once, naming both so that the prompt can show them.
void PlatformQueryTest::connectAsksForThePassword() {
    platform::Database db;
    QVERIFY(!db.connected());
    db.open(u"pk"_s, u"root"_s);
    QVERIFY(db.connected());
    QCOMPARE(ui().passwordRequests().size(), 1);
    QCOMPARE(ui().passwordRequests().first().dataSource, u"pk"_s);
    QCOMPARE(ui().passwordRequests().first().userName, u"root"_s);
    db.close();
    QVERIFY(!db.connected());
}

// The last column is a part of the text the user must get to see: the word for a cancelled prompt,
// the name of the unknown source, or the server's own refusal.
void PlatformQueryTest::connectFailuresAreClear_data() {
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cancelled prompt") << u"pk"_s << true << false << u"отменено"_s;
    QTest::newRow("unknown data source") << u"no_such_dsn"_s << false << false << u"no_such_dsn"_s;
    // The row is added for the server engine alone, where the login itself checks the password.
    if (test::testEngine() == test::Engine::MariaDB)
        QTest::newRow("wrong password") << u"pk"_s << false << true << u"Access denied"_s;
}

void PlatformQueryTest::connectFailuresAreClear() {
    QFETCH(QString, dataSource);
    QFETCH(bool, cancel);
    QFETCH(bool, wrongPassword);
    QFETCH(QString, expected);
    // The prompt's answer is set up before open(), because the prompt appears and is answered
    // within that call.
    if (cancel)
        ui().cancelLogin();
    if (wrongPassword)
        ui().answerPassword(test::testPassword() + u"-wrong"_s);
    platform::Database db;
    try {
        db.open(dataSource, u"root"_s);
        QFAIL("the connect succeeded");
    } catch (const platform::Error& e) {
        QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        // The wrong password begins with the right one, so this check catches either of them in
        // the message.
        QVERIFY2(!wrongPassword || !e.text().contains(test::testPassword()), "the error text shows the password");
        QCOMPARE(e.kind(), platform::Error::Kind::Connection);
    }
    // A failed open must not leave the database half connected, whatever the reason was.
    QVERIFY(!db.connected());
}

// An error thrown in a click handler is caught around the handler and shown, because an exception
// must not pass through Qt's event handling. The window then goes on working, as the second button
// proves.
void PlatformQueryTest::guardShowsErrorAndGoesOn() {
    QWidget window;
    // The window owns both buttons as their parent, so they need no delete.
    auto* failing = new platform::SpeedButton(u"Del"_s, &window);
    auto* working = new platform::SpeedButton(u"Add"_s, &window);
    working->move(30, 0);
    int worked = 0;
    failing->onClick([this]() {
        platform::Query q(connection(), u"Q"_s);
        q.setSql(u"DELETE FROM db_no_such_table"_s);
        q.execSql();
    });
    working->onClick([&worked]() { ++worked; });
    window.show();
    QTest::mouseClick(failing, Qt::LeftButton);
    QCOMPARE(ui().errors().size(), 1);
    QVERIFY2(ui().errors().first().contains(u"db_no_such_table"_s), qPrintable(ui().errors().first()));
    QTest::mouseClick(working, Qt::LeftButton);
    QCOMPARE(worked, 1);
    // A click on such a button leaves the keyboard focus where it was.
    QCOMPARE(failing->focusPolicy(), Qt::NoFocus);
}

// Plays a lost connection twice. The statement that meets the loss fails and is not repeated by
// the layer; the next one connects again first, which needs the password. In the second round that
// prompt is cancelled once before it is answered.
void PlatformQueryTest::lostConnectionConnectsAgain() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("only a server connection can be lost");
    seedWorkingGroups(3);
    platform::Database& db = connection();
    platform::Query list(db, u"Query1"_s);
    list.setSql(u"SELECT * FROM db_working_group"_s);
    // Opened before the loss, so that its rows can be looked at while there is no connection
    // behind them.
    list.open();
    platform::Query q(db, u"Q"_s);
    q.setSql(u"SELECT CONNECTION_ID() AS id"_s);
    q.open();
    // The server's number for the connection that q and list share, needed to end exactly that one
    // from the other side.
    const QString id = q.fieldByName(u"id"_s);

    // The server ends the program's connection, as a restart or a timeout does.
    inventory().exec(u"KILL CONNECTION "_s + QString::number(id.toLongLong()));
    q.setSql(u"UPDATE db_working_group SET description=:d"_s);
    q.setParam(0, u"after"_s);
    try {
        q.execSql();
        QFAIL("a statement on the killed connection went through");
    } catch (const platform::Error& e) {
        // Told apart by its kind: the layer connects again for the next statement.
        QCOMPARE(e.kind(), platform::Error::Kind::Connection);
    }
    // connected() still holds after the loss: it tells that the database was opened and not
    // closed, not that the server is reachable at this moment.
    QVERIFY(db.connected());
    QCOMPARE(list.fieldByName(u"working_group_name"_s), u"group 1"_s); // what was read stays shown

    // The next statement connects again, asking for the password again, and goes through.
    const qsizetype asked = ui().passwordRequests().size();
    // The same statement with the parameter set before the failure: the text and the value have to
    // survive the lost connection.
    q.execSql();
    QCOMPARE(ui().passwordRequests().size(), asked + 1);
    QCOMPARE(inventory().rows(u"SELECT DISTINCT description FROM db_working_group"_s),
             (QList<QStringList>{{u"after"_s}}));
    // Closed and opened so that the list is read over the new connection instead of showing the
    // rows it kept.
    list.close();
    list.open();
    QCOMPARE(list.fieldByName(u"working_group_name"_s), u"group 1"_s);

    // A cancelled prompt leaves the connection lost; a later statement asks again.
    q.setSql(u"SELECT CONNECTION_ID() AS id"_s);
    q.open();
    inventory().exec(u"KILL CONNECTION "_s + QString::number(q.fieldByName(u"id"_s).toLongLong()));
    // The first refresh runs into the killed connection. The second one tries to connect and fails
    // on the cancelled prompt, and the third succeeds with the password, so two failures in a row
    // do not spoil the list query.
    QVERIFY_THROWS_EXCEPTION(platform::Error, list.refresh());
    ui().cancelLogin();
    QVERIFY_THROWS_EXCEPTION(platform::Error, list.refresh());
    ui().answerPassword(test::testPassword());
    list.refresh();
    QCOMPARE(list.fieldByName(u"working_group_name"_s), u"group 1"_s);
}

ORVELLA_TEST_MAIN(PlatformQueryTest)
#include "platform_query_test.moc"
