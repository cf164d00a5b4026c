// Save of a machine ("Edit", "Сохранить") on a server a network away: its reads travel together.
// The port check asks for the hub with the ports, and the lists of the machine that is first in
// the machine list are asked for while that list is read again after the write. The window
// shows what it showed when each read waited for the one before, and the server runs each
// statement once, the write and the list on the program's own connection.

#include "Database.h"
#include "NetworkSteps.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "Query.h"
#include "dat.h"
#include "db_machine_.h"
#include "pk.h"

#include <QDeadlineTimer>
#include <QTest>
#include <algorithm>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QString kConnectionId = u"SELECT CONNECTION_ID() AS id"_s;
// How the statements of a Save begin in the server's general log.
const QString kHubRead = u"SELECT * FROM db_net_hub WHERE net_hub_name="_s;
const QString kPortsRead = u"SELECT id_utp_cable FROM db_machine WHERE"_s;
const QString kListRead = u"select * from db_machine WHERE"_s;
const QString kUpdate = u"UPDATE db_machine SET"_s;
// The groups of a machine: the first of the lists its row rebinds.
const QString kGroupsRead = u"SELECT * FROM db_group WHERE  id_machine="_s;

// Runs a function for every statement a query of this process runs while it lives.
class EveryStatement : public platform::QueryObserver {
public:
    explicit EveryStatement(std::function<void(const platform::Query&)> run)
        : m_run(std::move(run)) {
        platform::Query::setObserver(this);
    }
    ~EveryStatement() override { platform::Query::setObserver(nullptr); }
    EveryStatement(const EveryStatement&) = delete;
    EveryStatement& operator=(const EveryStatement&) = delete;

    void executed(const platform::Query& query) override {
        // What the function runs itself is not watched.
        if (m_running)
            return;
        m_running = true;
        m_run(query);
        m_running = false;
    }
    void fetched(const platform::Query&, bool) override {}

private:
    std::function<void(const platform::Query&)> m_run;
    bool m_running = false;
};

} // namespace

class SaveReadsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void cleanup();
    void readsTravelTogether_data();
    void readsTravelTogether();

private:
    bool onServer() { return f().db().engine() == test::Engine::MariaDB; }
    // The statements the program's connections ran since the time given, as the server's general
    // log holds them: the connection, then the text with its values.
    QList<QStringList> statementsSince(const QString& since);
    // Whether a statement that begins so reaches the server within 10 s.
    bool arrives(const QString& since, const QString& beginning);
    // Waits (10 s at most) until a read sent ahead comes back from one of the program's readers,
    // which connect on their own threads; gives the id of the program's own connection.
    QString awaitReaders();
    bool m_logging = false;
};

void SaveReadsTest::cleanup() {
    if (m_logging) {
        f().db().exec(u"SET GLOBAL general_log = 0"_s);
        f().db().exec(u"TRUNCATE TABLE mysql.general_log"_s);
        m_logging = false;
    }
    ProgramTest::cleanup();
}

QList<QStringList> SaveReadsTest::statementsSince(const QString& since) {
    return f().db().rows(
        u"SELECT thread_id, CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE event_time >= :since "
        "AND command_type IN ('Query', 'Execute') AND thread_id <> CONNECTION_ID() AND thread_id IN "
        "(SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE()) ORDER BY event_time"_s,
        {since});
}

bool SaveReadsTest::arrives(const QString& since, const QString& beginning) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        for (const QStringList& statement : statementsSince(since)) {
            if (statement.value(1).startsWith(beginning))
                return true;
        }
        QTest::qWait(20);
    }
    return false;
}

QString SaveReadsTest::awaitReaders() {
    TDM::lookup(DM->Q, kConnectionId, {});
    QString own = DM->Q->fieldByName(u"id"_s);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        DM->Database1->sendAhead({platform::Query::firstWindowRead(kConnectionId, {})});
        TDM::lookup(DM->Q, kConnectionId, {});
        if (DM->Q->fieldByName(u"id"_s) != own)
            return own;
        QTest::qWait(20);
    }
    return {};
}

void SaveReadsTest::readsTravelTogether_data() {
    // The machine list shows hub-8's machines, in the order of their ports, else the office's, in
    // the order of their keys.
    QTest::addColumn<bool>("byHub");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("hub");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("checked"); // the cabling changed: Save checks the port
    // The machine first in the list after Save; empty: the one the engine puts first.
    QTest::addColumn<QString>("first");
    // The first machine's lists are asked for while the list is read again: known before, unless
    // the machine saved left the list.
    QTest::addColumn<bool>("sentWithTheList");

    // pc-1 and pc-2 on ports 1 and 2 of hub-8, in the office, each with a group and a share;
    // hub-4 has pc-3 on its port 1.
    QTest::newRow("port moved, still first") << true << u"pc-1"_s << u"hub-8"_s << u"0"_s << true << u"pc-1"_s << true;
    QTest::newRow("another machine's port moved, still after the first")
        << true << u"pc-2"_s << u"hub-8"_s << u"7"_s << true << u"pc-1"_s << true;
    QTest::newRow("port moved, working group's list")
        << false << u"pc-1"_s << u"hub-8"_s << u"5"_s << true << u"pc-1"_s << true;
    QTest::newRow("cabling kept, another machine")
        << true << u"pc-2"_s << u"hub-8"_s << u"2"_s << false << u"pc-1"_s << true;
    // First by key, second by port: which comes first is the engine's choice.
    QTest::newRow("the first machine's port moved past the next one")
        << true << u"pc-1"_s << u"hub-8"_s << u"5"_s << true << QString() << false;
    QTest::newRow("the next machine's port moved before the first one")
        << true << u"pc-2"_s << u"hub-8"_s << u"0"_s << true << QString() << false;
    QTest::newRow("the first machine to another hub")
        << true << u"pc-1"_s << u"hub-4"_s << u"3"_s << true << u"pc-2"_s << false;
}

void SaveReadsTest::readsTravelTogether() {
    QFETCH(bool, byHub);
    QFETCH(QString, machine);
    QFETCH(QString, hub);
    QFETCH(QString, port);
    QFETCH(bool, checked);
    QFETCH(QString, first);
    QFETCH(bool, sentWithTheList);

    test::OfficeBuilder b = seed();
    // Current at the start, so that a click on the office's row moves to it.
    b.workingGroup(u"Склад"_s);
    const QString office = b.workingGroup(u"Офис"_s);
    b.hub(u"hub-8"_s, u"8"_s);
    b.hub(u"hub-4"_s, u"4"_s);
    QHash<QString, QString> keys;
    for (const auto& [name, onHub, onPort] : {std::tuple{u"pc-1"_s, u"hub-8"_s, u"1"_s},
                                              {u"pc-2"_s, u"hub-8"_s, u"2"_s},
                                              {u"pc-3"_s, u"hub-4"_s, u"1"_s}}) {
        keys[name] = b.machine({.name = name, .workingGroup = office, .port = onPort, .hub = onHub});
        b.group(keys[name], u"g-"_s + name);
        b.share(u"s-"_s + name, keys[name]);
    }
    QVERIFY(f().start());
    QString own;
    if (onServer()) {
        own = awaitReaders();
        QVERIFY2(!own.isEmpty(), "no reader answered a read sent ahead within 10 s");
        f().db().exec(u"SET GLOBAL log_output = 'TABLE'"_s);
        f().db().exec(u"SET GLOBAL general_log = 1"_s);
        m_logging = true;
    }
    if (byHub)
        network_steps::clickRowShowing(Form1->DBGrid3, u"net_hub_name"_s, u"hub-8"_s);
    else
        network_steps::clickRowShowing(Form1->DBGrid1, u"working_group_name"_s, u"Офис"_s);
    network_steps::clickRowShowing(Form1->DBGrid2, u"machine_name"_s, machine);

    const QString since = onServer() ? f().db().rows(u"SELECT NOW(6)"_s).value(0).value(0) : QString();
    bool hubWithPorts = false, listsWithList = false, dialogLeftOpen = true;
    f().ui().onModal([&](platform::Form& form) {
        auto& editor = static_cast<TForm3&>(form);
        f().retype(editor.id_utp_cable, port);
        f().retype(editor.net_hub->lineEdit(), hub);
        f().retype(editor.description, u"осмотрена"_s);
        const EveryStatement watch([&](const platform::Query& query) {
            if (!onServer())
                return;
            if (&query == DM->Q && query.executedText().startsWith(kPortsRead))
                hubWithPorts = arrives(since, kHubRead);
            if (&query == DM->Query2 && sentWithTheList)
                listsWithList = arrives(since, kGroupsRead);
        });
        f().press(editor.SpeedButton1);
        dialogLeftOpen = editor.isVisible();
    });
    f().press(Form1->SpeedButton6);
    QVERIFY(!dialogLeftOpen);
    if (first.isEmpty())
        first = test::ProgramFixture::column(Form1->DBGrid2, u"machine_name"_s).value(0);

    // The window as the list's first row has it.
    QCOMPARE(Form1->Label4->text(), first);
    QCOMPARE(test::ProgramFixture::column(Form1->DBGrid10, u"group_name"_s), QStringList{u"g-"_s + first});
    QCOMPARE(f().db().rows(u"SELECT net_hub, id_utp_cable FROM db_machine WHERE id_machine=:id"_s, {keys[machine]}),
             (QList<QStringList>{{hub, port}}));
    if (!onServer())
        return;

    QCOMPARE(hubWithPorts, checked);
    QCOMPARE(listsWithList, sentWithTheList);
    // Each statement once (a reader's log shows a statement it holds prepared without its
    // values): the lists of no machine but the first one. The write and the list on the
    // program's connection, the hub on a reader's.
    const QList<QStringList> ran = statementsSince(since);
    QStringList texts;
    for (const QStringList& statement : ran) {
        const QString& text = statement.value(1);
        QVERIFY2(!texts.contains(text), qPrintable(u"run twice: "_s + text));
        texts.append(text);
        const bool onOwn = statement.value(0) == own;
        if (text.startsWith(kListRead) || text.startsWith(kUpdate))
            QVERIFY2(onOwn, qPrintable(text));
        if (text.startsWith(kHubRead))
            QVERIFY2(!onOwn, qPrintable(text));
    }
    const auto count = [&texts](const QString& beginning) {
        return std::count_if(texts.begin(), texts.end(),
                             [&](const QString& text) { return text.startsWith(beginning); });
    };
    QCOMPARE(count(kGroupsRead), 1);
    QCOMPARE(count(kHubRead), checked ? 1 : 0);
    QCOMPARE(count(kUpdate), 1);
}

ORVELLA_TEST_MAIN(SaveReadsTest)
#include "save_reads_test.moc"
