// The layer's statements on the engine under test: values of any length read back whole through
// the reader's pieces, the outcome and count of a run, and the statements a query keeps prepared.

#include "Database.h"
#include "Error.h"
#include "PlatformTest.h"
#include "ResultReader.h"
#include "Statement.h"
#include "StatementCache.h"
#include "TestDatabase.h"
#include "TestInteraction.h"
#include "TestMain.h"

#include <QTest>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Every row of the statement's result, its first `columns` values each.
QList<QStringList> allRows(platform::Statement& statement, int columns) {
    QList<QStringList> rows;
    const platform::ResultReader reader(statement);
    while (std::optional<QStringList> row = reader.nextRow(columns))
        rows.append(*row);
    return rows;
}

} // namespace

class StatementTest : public test::PlatformTest {
    Q_OBJECT
private slots:
    void readsValuesOfAnyLengthWhole();
    void runsReportTheirOutcome();
    void cacheKeepsTheStatementsOfTheLastTexts();
    void statementTakenAgainStartsAfresh();
};

void StatementTest::readsValuesOfAnyLengthWhole() {
    // A value is read 4,095 bytes at a time: lengths about those pieces, and characters of two
    // and four bytes that a piece cuts in two.
    const QList<std::pair<QString, QString>> values = {
        {u"empty"_s, QString()},
        {u"short"_s, u"abc"_s},
        {u"one piece less one"_s, QString(4094, u'x')},
        {u"one piece"_s, QString(4095, u'x')},
        {u"one piece and one"_s, QString(4096, u'x')},
        {u"two pieces"_s, QString(8190, u'x')},
        {u"two pieces and one"_s, QString(8191, u'x')},
        {u"many pieces"_s, QString(100000, u'x')},
        {u"cyrillic cut in two"_s, QString(2048, u'ж')},
        {u"cyrillic up to the cut"_s, u"a"_s + QString(2047, u'ж')},
        {u"four bytes cut"_s, QString::fromUcs4(std::u32string(1024, U'\U0001F600').data(), 1024)},
        {u"separators at the cut"_s, QString(4094, u'x') + u"\n\r\n\r"_s},
    };
    for (const auto& [name, value] : values)
        inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES (:n, :d)"_s,
                         {name, value});
    inventory().exec(u"INSERT INTO db_working_group (working_group_name) VALUES ('null')"_s);

    platform::Statement statement(
        connection(),
        u"SELECT working_group_name AS name, description FROM db_working_group ORDER BY id_working_group"_s);
    statement.execute({});
    const platform::ResultReader reader(statement);
    QCOMPARE(reader.columnNames(), (QStringList{u"name"_s, u"description"_s}));
    const QList<QStringList> rows = allRows(statement, 2);
    QCOMPARE(rows.size(), values.size() + 1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        QCOMPARE(rows[i].value(0), values[i].first);
        QVERIFY2(rows[i].value(1) == values[i].second, qPrintable(u"%1: %2 characters read of %3"_s.arg(values[i].first)
                                                                      .arg(rows[i].value(1).size())
                                                                      .arg(values[i].second.size())));
    }
    QCOMPARE(rows.last(), (QStringList{u"null"_s, QString()})); // a null reads as an empty text
}

void StatementTest::runsReportTheirOutcome() {
    using Outcome = platform::Statement::Outcome;
    inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES ('a', 'x'), ('b', 'x')"_s);
    platform::Statement update(connection(), u"UPDATE db_working_group SET description = ? WHERE description = ?"_s);
    QCOMPARE(update.execute({u"y"_s, u"x"_s}), Outcome::Done);
    QCOMPARE(update.rowsChanged(), 2);
    // Matching no row is no failure, whichever way the driver tells it.
    QVERIFY(update.execute({u"z"_s, u"no such description"_s}) != Outcome::Warning);
    QCOMPARE(update.rowsChanged(), 0);

    platform::Statement select(connection(),
                               u"SELECT working_group_name FROM db_working_group WHERE description = ?"_s);
    QCOMPARE(select.execute({u"y"_s}), Outcome::Done);
    QCOMPARE(allRows(select, 1), (QList<QStringList>{{u"a"_s}, {u"b"_s}}));

    // The engine's refusal, at the prepare or at the run as its driver has it, throws its Error.
    QVERIFY_THROWS_EXCEPTION(platform::Error, platform::Statement(connection(), u"SELEKT 1"_s).execute({}));
    platform::Statement insert(connection(), u"INSERT INTO db_working_group (id_working_group) VALUES (?)"_s);
    try {
        insert.execute({u"1000"_s});
        insert.execute({u"1000"_s});
        QFAIL("a key taken twice was accepted");
    } catch (const platform::Error& e) {
        QCOMPARE(e.kind(), platform::Error::Kind::Statement);
        QCOMPARE(e.sqlState().size(), 5);
    }
}

void StatementTest::cacheKeepsTheStatementsOfTheLastTexts() {
    inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES ('a', 'x')"_s);
    platform::Database& db = connection();
    platform::StatementCache cache;
    const auto text = [](int i) {
        return u"SELECT %1 AS n FROM db_working_group WHERE description = ?"_s.arg(i);
    };
    const auto runs = [&](int i) {
        platform::Statement& statement = cache.prepare(db, text(i), true);
        statement.execute({u"x"_s});
        return allRows(statement, 1) == QList<QStringList>{{QString::number(i)}};
    };

    cache.prepare(db, text(0), true);
    cache.prepare(db, u"SELECT 'once'"_s, false); // run once: not kept once another one runs
    QVERIFY(cache.holds(text(0)));
    cache.prepare(db, text(1), true);
    QVERIFY(!cache.holds(u"SELECT 'once'"_s));

    // The current one and the last kKept before it, the one used longest ago going first.
    const int last = int(platform::StatementCache::kKept) + 2;
    for (int i = 1; i <= last; ++i)
        QVERIFY2(runs(i), qPrintable(text(i)));
    QVERIFY(!cache.holds(text(0)));
    QVERIFY(!cache.holds(text(1)));
    for (int i = 2; i <= last; ++i)
        QVERIFY2(cache.holds(text(i)), qPrintable(text(i)));
    // A kept one taken up again runs with its new values; so does one prepared anew.
    QVERIFY(runs(2));
    QVERIFY(runs(0));

    cache.clear();
    QVERIFY(!cache.holds(text(0)));
    QVERIFY(!cache.holds(text(2)));
}

void StatementTest::statementTakenAgainStartsAfresh() {
    for (int i = 1; i <= 50; ++i)
        inventory().exec(u"INSERT INTO db_working_group (working_group_name) VALUES (:n)"_s, {QString::number(i)});
    platform::Database& db = connection();
    platform::StatementCache cache;
    const QString list = u"SELECT working_group_name FROM db_working_group ORDER BY id_working_group"_s;
    const auto firstRow = [](platform::Statement& statement) {
        statement.execute({});
        return platform::ResultReader(statement).nextRow(1).value_or(QStringList());
    };

    // Taken up again with its result left after the first row, as the current statement and as
    // a kept one: the old result ends and the new run starts at the first row.
    platform::Statement& statement = cache.prepare(db, list, true);
    QCOMPARE(firstRow(statement), QStringList{u"1"_s});
    platform::Statement& again = cache.prepare(db, list, true);
    QCOMPARE(&again, &statement);
    QCOMPARE(firstRow(again), QStringList{u"1"_s});
    QCOMPARE(firstRow(cache.prepare(db, u"SELECT 'other'"_s, true)), QStringList{u"other"_s});
    platform::Statement& kept = cache.prepare(db, list, true);
    kept.execute({});
    QCOMPARE(allRows(kept, 1).size(), 50);
}

ORVELLA_TEST_MAIN(StatementTest)
#include "statement_test.moc"
