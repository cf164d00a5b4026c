// Reads sent ahead of the queries that run them: on a server they travel on the connection's
// readers and the queries take their results; whatever the connection wrote, and a transaction's
// own writes, are seen as when the query runs the read itself; a read that fails is run by the
// query, which reports the engine's error. Reading shared out at once (readAtOnce) is done once
// for every piece, on the readers of a server and of a file alike, and on the connection itself
// inside a transaction or when a reader cannot do a piece.

#include "Database.h"
#include "Error.h"
#include "PlatformTest.h"
#include "Query.h"
#include "ResultReader.h"
#include "Statement.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QDeadlineTimer>
#include <QTest>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString kNameOfGroup = u"SELECT working_group_name FROM db_working_group WHERE id_working_group=:id"_s;
// Which connection answered, and the value it was given.
const QString kAnsweredBy = u"SELECT CONNECTION_ID() AS id, :value AS value"_s;

} // namespace

class ReadAheadTest : public test::PlatformTest {
    Q_OBJECT
private slots:
    void readsTravelOnAReader();
    void followUpsBindTheirRows_data();
    void followUpsBindTheirRows();
    void readsSeeWhatTheConnectionWrote_data();
    void readsSeeWhatTheConnectionWrote();
    void failedReadReportsTheEngineError();
    void workSharedOutIsDoneOnce_data();
    void workSharedOutIsDoneOnce();

private:
    QString ownConnectionId();
    // A working group named "before"; its key.
    QString groupNamedBefore();
    // Sets the write that renames it "after".
    static void renameAfter(platform::Query& write, const QString& id);
    // On a server: waits (10 s at most) until a read sent ahead comes back from a reader, so
    // that the readers, connecting on their own threads, are there.
    void awaitReaders();
};

QString ReadAheadTest::ownConnectionId() {
    platform::Query own(connection(), u"own"_s);
    own.setSql(u"SELECT CONNECTION_ID() AS id"_s);
    own.open();
    return own.fieldByName(u"id"_s);
}

QString ReadAheadTest::groupNamedBefore() {
    inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES ('before', 'd')"_s);
    return inventory().rows(u"SELECT id_working_group FROM db_working_group"_s).value(0).value(0);
}

void ReadAheadTest::renameAfter(platform::Query& write, const QString& id) {
    write.setSql(u"UPDATE db_working_group SET working_group_name='after' WHERE id_working_group=:id"_s);
    write.setParam(0, id);
}

void ReadAheadTest::awaitReaders() {
    if (test::testEngine() != test::Engine::MariaDB)
        return;
    const QString own = ownConnectionId();
    platform::Query answered(connection(), u"answered"_s);
    answered.setSql(kAnsweredBy);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        connection().sendAhead({platform::Query::firstWindowRead(kAnsweredBy, {})});
        answered.close();
        answered.open();
        if (answered.fieldByName(u"id"_s) != own)
            return;
        QTest::qWait(20);
    }
    QFAIL("no reader answered a read sent ahead within 10 s");
}

void ReadAheadTest::readsTravelOnAReader() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("a file of this machine has no link to save: its reads are never sent ahead");
    awaitReaders();
    const QString own = ownConnectionId();
    platform::Query query(connection(), u"query"_s);
    query.setSql(kAnsweredBy);
    query.setParam(0, u"ahead"_s);
    connection().sendAhead({platform::Query::firstWindowRead(kAnsweredBy, {u"ahead"_s})});
    query.open();
    QVERIFY(query.fieldByName(u"id"_s) != own);
    QCOMPARE(query.fieldByName(u"value"_s), u"ahead"_s);

    // Another value than the one sent: the query runs it on its own connection.
    connection().sendAhead({platform::Query::firstWindowRead(kAnsweredBy, {u"ahead"_s})});
    query.close();
    query.setParam(0, u"other"_s);
    query.open();
    QCOMPARE(query.fieldByName(u"id"_s), own);
    QCOMPARE(query.fieldByName(u"value"_s), u"other"_s);

    // What was sent and not taken is dropped: no later query takes it.
    connection().sendAhead({platform::Query::firstWindowRead(kAnsweredBy, {u"ahead"_s})});
    connection().dropAhead();
    query.close();
    query.setParam(0, u"ahead"_s);
    query.open();
    QCOMPARE(query.fieldByName(u"id"_s), own);
}

void ReadAheadTest::followUpsBindTheirRows_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("forEachRow");
    // The values the follow-ups were sent with: what a reader answers.
    QTest::addColumn<QStringList>("sent");
    const QStringList two = {u"first"_s, u"second"_s};
    QTest::newRow("first of two rows") << two << false << QStringList{u"first"_s};
    QTest::newRow("first row of none: an empty value") << QStringList{} << false << QStringList{QString()};
    QTest::newRow("each of two rows") << two << true << two;
    QTest::newRow("each row of none: no follow-up") << QStringList{} << true << QStringList{};
}

void ReadAheadTest::followUpsBindTheirRows() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("a file of this machine has no link to save: its reads are never sent ahead");
    QFETCH(QStringList, names);
    QFETCH(bool, forEachRow);
    QFETCH(QStringList, sent);
    for (const QString& name : std::as_const(names))
        inventory().exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES (:n, 'd')"_s, {name});
    awaitReaders();
    const QString own = ownConnectionId();
    const QString groups = u"SELECT * FROM db_working_group ORDER BY id_working_group"_s;
    platform::AheadRead read = platform::Query::firstWindowRead(groups, {});
    read.thenText = platform::Query::firstWindowRead(kAnsweredBy, {}).text;
    read.thenColumn = u"WORKING_GROUP_NAME"_s; // as a column is found by its name: in any case
    read.thenForEachRow = forEachRow;
    connection().sendAhead({read});

    // As a data-change handler or the machine summary does: the list opens, then the next one
    // with a value of its rows.
    platform::Query list(connection(), u"list"_s);
    list.setSql(groups);
    list.open();
    QCOMPARE(list.recordCount(), int(names.size()));
    platform::Query next(connection(), u"next"_s);
    next.setSql(kAnsweredBy);
    for (const QString& value : std::as_const(sent)) {
        next.close();
        next.setParam(0, value);
        next.open();
        QCOMPARE(next.fieldByName(u"value"_s), value);
        QVERIFY2(next.fieldByName(u"id"_s) != own, qPrintable(value));
    }
    // A value no follow-up was sent with runs on the query's own connection.
    next.close();
    next.setParam(0, u"unsent"_s);
    next.open();
    QCOMPARE(next.fieldByName(u"id"_s), own);
}

void ReadAheadTest::readsSeeWhatTheConnectionWrote_data() {
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<bool>("writtenFirst");
    QTest::newRow("sent, then written") << false << false;
    QTest::newRow("sent, then written in a transaction") << true << false;
    QTest::newRow("written in a transaction, then sent") << true << true;
}

void ReadAheadTest::readsSeeWhatTheConnectionWrote() {
    QFETCH(bool, inTransaction);
    QFETCH(bool, writtenFirst);
    const QString id = groupNamedBefore();
    awaitReaders();
    platform::Database& db = connection();
    platform::Query write(db, u"write"_s);
    renameAfter(write, id);
    const auto send = [&] {
        db.sendAhead({platform::Query::firstWindowRead(kNameOfGroup, {id})});
        // Long enough for a reader to have read it: what it holds is what was stored before
        // the write, or what the transaction's write is not yet for other connections.
        QTest::qWait(200);
    };

    if (!writtenFirst)
        send();
    if (inTransaction)
        db.beginTransaction();
    write.execSql();
    if (writtenFirst)
        send();
    platform::Query read(db, u"read"_s);
    read.setSql(kNameOfGroup);
    read.setParam(0, id);
    read.open();
    QCOMPARE(read.fieldByName(u"working_group_name"_s), u"after"_s);
    if (inTransaction)
        db.rollback();
}

void ReadAheadTest::failedReadReportsTheEngineError() {
    awaitReaders();
    const QString missing = u"SELECT * FROM db_no_such_table WHERE id=:id"_s;
    connection().sendAhead({platform::Query::firstWindowRead(missing, {u"1"_s})});
    platform::Query query(connection(), u"query"_s);
    query.setSql(missing);
    query.setParam(0, u"1"_s);
    try {
        query.open();
        QFAIL("a read of a missing table opened");
    } catch (const platform::Error& e) {
        QVERIFY2(e.text().contains(u"db_no_such_table"_s), qPrintable(e.text()));
    }
    QVERIFY(!query.active());
}

void ReadAheadTest::workSharedOutIsDoneOnce_data() {
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<bool>("readersFail");
    QTest::newRow("on the readers") << false << false;
    QTest::newRow("inside a transaction: on the connection") << true << false;
    QTest::newRow("a reader fails every piece: on the connection") << false << true;
}

void ReadAheadTest::workSharedOutIsDoneOnce() {
    QFETCH(bool, inTransaction);
    QFETCH(bool, readersFail);
    const QString id = groupNamedBefore();
    platform::Database& db = connection();
    if (inTransaction) {
        // A write only this connection sees until it commits.
        db.beginTransaction();
        platform::Query write(db, u"write"_s);
        renameAfter(write, id);
        write.execSql();
    }

    constexpr int kPieces = 12;
    struct Piece {
        QString name;
        const platform::Database* doneOn = nullptr;
        int times = 0;
    };
    std::vector<Piece> pieces(kPieces);
    std::atomic<int> onReaders = 0;
    std::vector<platform::ConnectionWork> work;
    work.reserve(pieces.size());
    for (Piece& piece : pieces) {
        work.emplace_back([&, &piece = piece](platform::Database& on) {
            if (&on != &db) {
                ++onReaders;
                if (readersFail)
                    throw platform::Error(u"refused"_s);
            } else if (!inTransaction && !readersFail) {
                // Until a reader has taken a piece too (10 s at most), so that the readers,
                // connecting on their threads, have their share.
                const QDeadlineTimer deadline(10000);
                while (onReaders == 0 && !deadline.hasExpired())
                    std::this_thread::yield();
            }
            platform::Statement read(on, u"SELECT working_group_name FROM db_working_group WHERE id_working_group=?"_s);
            read.execute({id});
            piece.name = platform::readAll(read).rows.value(0).value(0);
            piece.doneOn = &on;
            ++piece.times;
        });
    }
    db.readAtOnce(work);

    int onConnection = 0;
    for (const Piece& piece : pieces) {
        QCOMPARE(piece.times, 1);
        QCOMPARE(piece.name, inTransaction ? u"after"_s : u"before"_s);
        onConnection += piece.doneOn == &db ? 1 : 0;
    }
    if (inTransaction || readersFail)
        QCOMPARE(onConnection, kPieces);
    else
        QVERIFY2(onConnection < kPieces, "no reader took a piece");
    if (inTransaction)
        QCOMPARE(onReaders.load(), 0);
    if (inTransaction)
        db.rollback();
}

ORVELLA_TEST_MAIN(ReadAheadTest)
#include "read_ahead_test.moc"
