// A write that the server undoes because another connection changed the same rows at the same
// moment (a deadlock on one server; between the nodes of a cluster, a conflict found when the
// change is certified) is run once more by itself; undone a second time, it is explained in the
// program's words, with nothing of it stored.
//
// The server is made to refuse the way it refuses such a write: a trigger of the test's own
// raises error 1213 (SQLSTATE 40001) as many times as the test asks, counting down in a table
// that no rollback undoes. With the change log, the change is recorded once, or not at all.

#include "ProgramTest.h"
#include "Unit2.h"
#include "dat.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "pk.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kExplained = u"Другой администратор изменил те же данные в тот же момент: ничего не сохранено, "
                           u"повторите действие."_s;

// What a case does, as a person would.
enum class Action { SaveMachine, AddWorkingGroup, RenameHub, RemoveHub, RemoveMachine, RenameGroupInItsCell };

} // namespace

class SimultaneousChangeTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void undoneWriteRunsOnceMore_data();
    void undoneWriteRunsOnceMore();

private:
    // The next `count` rows that the event writes into the table are refused as a simultaneous
    // change.
    void refuse(const QString& event, const QString& table, int count);
    void act(Action action);
    // What the cases write, as stored: working groups, machines with their cabling, hubs.
    QStringList stored();
    QString loggedChanges();

    // Whether init() gives the inventory a change log.
    bool m_withLog = false;
};

void SimultaneousChangeTest::initTestCase() {
    if (test::testEngine() == test::Engine::SQLite)
        QSKIP("SQLite lets one connection write at a time: no write of another undoes this one's");
}

void SimultaneousChangeTest::init() {
    ProgramTest::init();
    if (m_withLog)
        f().db().addChangeLog();
    test::OfficeBuilder b = seed();
    const QString office = b.workingGroup(u"Офис"_s);
    b.hub(u"hubA"_s, u"8"_s);
    b.machine(
        {.name = u"pc-1"_s, .workingGroup = office, .port = u"1"_s, .hub = u"hubA"_s, .description = u"у окна"_s});
    b.machine({.name = u"pc-2"_s, .workingGroup = office, .port = u"2"_s, .hub = u"hubA"_s});
    QVERIFY(f().start());
}

void SimultaneousChangeTest::cleanup() {
    f().ui().onModal({});
    ProgramTest::cleanup();
}

void SimultaneousChangeTest::refuse(const QString& event, const QString& table, int count) {
    f().db().exec(u"CREATE TABLE conflicts_to_come (n INT) ENGINE=MyISAM"_s);
    f().db().exec(u"INSERT INTO conflicts_to_come VALUES (%1)"_s.arg(count));
    f().db().exec(u"CREATE TRIGGER conflict BEFORE %1 ON %2 FOR EACH ROW BEGIN "
                  u"IF (SELECT n FROM conflicts_to_come) > 0 THEN "
                  u"UPDATE conflicts_to_come SET n = n - 1; "
                  u"SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, "
                  u"MESSAGE_TEXT = 'Deadlock found when trying to get lock; try restarting transaction'; "
                  u"END IF; END"_s.arg(event, table));
}

void SimultaneousChangeTest::act(Action action) {
    switch (action) {
    case Action::SaveMachine:
        f().ui().onModal([](platform::Form&) {
            test::ProgramFixture::retype(Form3->description, u"у двери"_s);
            test::ProgramFixture::press(Form3->SpeedButton1);
        });
        f().press(Form1->SpeedButton6);
        break;
    case Action::AddWorkingGroup:
        f().ui().onModal([](platform::Form&) {
            test::ProgramFixture::type(Form2->working_group_name, u"Склад"_s);
            test::ProgramFixture::press(Form2->SpeedButton1);
        });
        f().press(Form1->SpeedButton1);
        break;
    case Action::RenameHub:
        f().ui().onModal([](platform::Form&) {
            test::ProgramFixture::retype(Form4->net_hub_name, u"core"_s);
            test::ProgramFixture::press(Form4->SpeedButton1);
        });
        f().press(Form1->SpeedButton11);
        break;
    case Action::RemoveHub:
        f().press(Form1->SpeedButton10);
        break;
    case Action::RemoveMachine:
        f().press(Form1->SpeedButton5);
        break;
    case Action::RenameGroupInItsCell:
        QVERIFY(f().editCell(Form1->DBGrid1, 0, u"working_group_name"_s, u"Бухгалтерия"_s));
        break;
    }
    f().ui().onModal({});
}

QStringList SimultaneousChangeTest::stored() {
    QStringList rows;
    const QStringList statements = {
        u"SELECT working_group_name FROM db_working_group ORDER BY id_working_group"_s,
        u"SELECT machine_name, net_hub, id_utp_cable, description FROM db_machine ORDER BY id_machine"_s,
        u"SELECT net_hub_name, number_ports FROM db_net_hub ORDER BY id_net_hub"_s,
    };
    for (const QString& statement : statements) {
        for (const QStringList& row : f().db().rows(statement))
            rows.append(row.join(u'|'));
        rows.append(u"--"_s);
    }
    return rows;
}

QString SimultaneousChangeTest::loggedChanges() {
    return f().db().rows(u"SELECT COUNT(*) FROM db_change_log"_s).value(0).value(0);
}

void SimultaneousChangeTest::undoneWriteRunsOnceMore_data() {
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("written"); // what stored() reads once the action took effect

    const QStringList office = {u"Офис"_s, u"--"_s};
    const QStringList machines = {u"pc-1|hubA|1|у окна"_s, u"pc-2|hubA|2|"_s, u"--"_s};
    const QStringList hubs = {u"hubA|8"_s, u"--"_s};
    // Each case on an inventory without the change log, and with it.
    for (const bool withLog : {false, true}) {
        const char* log = withLog ? ", recorded in the log" : "";
        QTest::addRow("a machine saved in its editor%s", log)
            << withLog << Action::SaveMachine << u"UPDATE"_s << u"db_machine"_s
            << office + QStringList{u"pc-1|hubA|1|у двери"_s, u"pc-2|hubA|2|"_s, u"--"_s} + hubs;
        QTest::addRow("a working group added%s", log)
            << withLog << Action::AddWorkingGroup << u"INSERT"_s << u"db_working_group"_s
            << QStringList{u"Офис"_s, u"Склад"_s, u"--"_s} + machines + hubs;
        // Refused at its second statement: the hub's new name, written first, is undone with it.
        QTest::addRow("a hub renamed with its machines%s", log)
            << withLog << Action::RenameHub << u"UPDATE"_s << u"db_machine"_s
            << office + QStringList{u"pc-1|core|1|у окна"_s, u"pc-2|core|2|"_s, u"--"_s, u"core|8"_s, u"--"_s};
        // Refused at its second statement, after its machines were let go.
        QTest::addRow("a hub removed%s", log)
            << withLog << Action::RemoveHub << u"DELETE"_s << u"db_net_hub"_s
            << office + QStringList{u"pc-1|||у окна"_s, u"pc-2|||"_s, u"--"_s, u"--"_s};
        QTest::addRow("a machine removed%s", log) << withLog << Action::RemoveMachine << u"DELETE"_s << u"db_machine"_s
                                                  << office + QStringList{u"pc-2|hubA|2|"_s, u"--"_s} + hubs;
        QTest::addRow("a working group renamed in its cell%s", log)
            << withLog << Action::RenameGroupInItsCell << u"UPDATE"_s << u"db_working_group"_s
            << QStringList{u"Бухгалтерия"_s, u"--"_s} + machines + hubs;
    }
}

void SimultaneousChangeTest::undoneWriteRunsOnceMore() {
    QFETCH(bool, withLog);
    QFETCH(Action, action);
    QFETCH(QString, event);
    QFETCH(QString, table);
    QFETCH(QStringList, written);
    cleanup();
    m_withLog = withLog;
    init();
    const QStringList before = stored();

    // Undone once: run again, and stored without a word.
    refuse(event, table, 1);
    act(action);
    QCOMPARE(f().ui().errors(), QStringList());
    QCOMPARE(stored(), written);
    QCOMPARE(f().db().rows(u"SELECT n FROM conflicts_to_come"_s), (QList<QStringList>{{u"0"_s}}));
    if (withLog)
        QCOMPARE(loggedChanges(), u"1"_s);

    // Undone twice, on an inventory as it was: explained, and nothing of it stored.
    cleanup();
    init();
    QCOMPARE(stored(), before);
    refuse(event, table, 2);
    act(action);
    QCOMPARE(f().ui().errors().size(), 1);
    QVERIFY2(f().ui().errors().first().contains(kExplained), qPrintable(f().ui().errors().first()));
    QCOMPARE(stored(), before);
    QCOMPARE(f().db().rows(u"SELECT n FROM conflicts_to_come"_s), (QList<QStringList>{{u"0"_s}}));
    if (withLog)
        QCOMPARE(loggedChanges(), u"0"_s);
}

ORVELLA_TEST_MAIN(SimultaneousChangeTest)
#include "simultaneous_change_test.moc"
