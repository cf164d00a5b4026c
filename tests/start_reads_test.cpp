// The reads of the start on a server: whichever connection runs them (the program's or one of its
// readers, ahead of the list that takes them), the server runs the statements the program's lists
// ran, each as often, and nothing else: no read sent ahead for a list that stayed unread.

#include "OfficeBuilder.h"
#include "PrivateServer.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "Query.h"

#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A statement as the server's general log shows a prepared one run: each placeholder replaced by
// its text value, quoted.
QString asLogged(const QString& text, const QStringList& values) {
    QString logged;
    qsizetype value = 0;
    for (const QChar c : text) {
        if (c == u'?' && value < values.size())
            logged += u'\'' + values.at(value++) + u'\'';
        else
            logged += c;
    }
    return logged;
}

// What the program's lists ran, as the server would log it.
class RanByTheLists : public platform::QueryObserver {
public:
    RanByTheLists() { platform::Query::setObserver(this); }
    ~RanByTheLists() override { platform::Query::setObserver(nullptr); }
    RanByTheLists(const RanByTheLists&) = delete;
    RanByTheLists& operator=(const RanByTheLists&) = delete;

    void executed(const platform::Query& query) override {
        QStringList values;
        for (int i = 0; i < query.paramCount(); ++i)
            values.append(query.param(i));
        m_ran.append(asLogged(query.executedText(), values));
    }
    void fetched(const platform::Query&, bool) override {}

    QStringList sorted() const {
        QStringList ran = m_ran;
        std::sort(ran.begin(), ran.end());
        return ran;
    }

private:
    QStringList m_ran;
};

} // namespace

class StartReadsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void serverRunsWhatTheListsRan_data();
    void serverRunsWhatTheListsRan();
};

void StartReadsTest::serverRunsWhatTheListsRan_data() {
    QTest::addColumn<bool>("workingGroup");
    QTest::addColumn<bool>("hub");
    QTest::addColumn<bool>("machineOnTheHub");
    QTest::addColumn<bool>("user");
    QTest::newRow("an office") << true << true << true << true;
    // A list without rows stops its handler: no machine list is read for it.
    QTest::newRow("no working group") << false << true << true << true;
    QTest::newRow("no hub") << true << false << false << true;
    QTest::newRow("a hub without machines") << true << true << false << true;
    QTest::newRow("no user") << true << true << true << false;
    QTest::newRow("an empty inventory") << false << false << false << false;
}

void StartReadsTest::serverRunsWhatTheListsRan() {
    QFETCH(bool, workingGroup);
    QFETCH(bool, hub);
    QFETCH(bool, machineOnTheHub);
    QFETCH(bool, user);
    if (f().db().engine() != test::Engine::MariaDB)
        QSKIP("a file of this machine has no readers and no log of statements");
    // The general log is the server's: one of this test alone.
    const test::PrivateServer own;
    startAfresh();
    test::OfficeBuilder b = seed();
    const QString office = workingGroup ? b.workingGroup(u"Офис"_s) : u"7"_s;
    if (hub)
        b.hub(u"hub-1"_s, u"8"_s);
    const QString onTheHub = b.machine(
        {.name = u"pc-1"_s, .workingGroup = office, .port = u"1"_s, .hub = machineOnTheHub ? u"hub-1"_s : u"x"_s});
    const QString elsewhere = b.machine({.name = u"pc-2"_s, .workingGroup = office, .port = u"2"_s, .hub = u"x"_s});
    for (const QString& machine : {onTheHub, elsewhere}) {
        const QString group = b.group(machine, u"Бухгалтерия"_s);
        const QString share = b.share(u"docs"_s, machine);
        b.right(share, group, u"1"_s, u"0"_s, u"1"_s);
        if (user)
            b.member(b.user(u"ivanov"_s, u"pw"_s, machine), group);
    }
    f().db().exec(u"SET GLOBAL log_output = 'TABLE'"_s);
    f().db().exec(u"SET GLOBAL general_log = 1"_s);
    QStringList ranByTheLists;
    {
        const RanByTheLists observer;
        QVERIFY(f().start());
        ranByTheLists = observer.sorted();
    }
    f().db().exec(u"SET GLOBAL general_log = 0"_s);

    // The statements run on the connections that the start made, but for those of the session
    // and the table keys the grids look up, which no list runs.
    const QList<QStringList> log = f().db().rows(
        u"SELECT l.argument FROM mysql.general_log l WHERE l.command_type IN ('Execute', 'Query') "
        "AND l.thread_id IN (SELECT c.thread_id FROM mysql.general_log c WHERE c.command_type = 'Connect') "
        "AND l.argument NOT LIKE 'SET %' AND l.argument NOT LIKE '%INFORMATION_SCHEMA%'"_s);
    QStringList ranByTheServer;
    for (const QStringList& entry : log)
        ranByTheServer.append(entry.value(0));
    std::sort(ranByTheServer.begin(), ranByTheServer.end());
    QVERIFY(!ranByTheLists.isEmpty());
    QCOMPARE(ranByTheServer, ranByTheLists);
}

ORVELLA_TEST_MAIN(StartReadsTest)
#include "start_reads_test.moc"
