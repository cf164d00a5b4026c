// Faults of the database under the running program, each on the engine where it happens: the
// SQLite file locked by another writer or made read-only, a table or a column gone, the MariaDB
// server killed in the middle of a session. Each ends in the standard error box with the program
// still running and nothing half written, and once the fault is gone the same operations work.

#include "Error.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "Unit2.h"
#include "dat.h"
#include "pk.h"
#include "private_server.h"
#include "reliability_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using reliability::snapshot;
using test::kProcessWait;
using test::PrivateServer;
using test::run;

namespace {

// A second program holding a lock on the SQLite file: the sqlite3 shell inside a transaction
// that it keeps open until release().
class OtherWriter {
public:
    OtherWriter(const QString& file, const QString& transaction) {
        m_shell.start(u"sqlite3"_s, {u"-bail"_s, file});
        if (!m_shell.waitForStarted(kProcessWait))
            throw platform::Error(u"cannot start sqlite3: "_s + m_shell.errorString());
        m_shell.write((transaction + u";\nSELECT 'locked';\n"_s).toUtf8());
        QByteArray answer;
        while (!answer.contains("locked")) {
            if (!m_shell.waitForReadyRead(kProcessWait))
                throw platform::Error(u"sqlite3 did not take the lock: "_s +
                                      QString::fromLocal8Bit(m_shell.readAllStandardError()));
            answer += m_shell.readAllStandardOutput();
        }
    }
    ~OtherWriter() {
        if (m_shell.state() != QProcess::NotRunning) {
            m_shell.kill();
            m_shell.waitForFinished(kProcessWait);
        }
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // Ends the transaction without writing anything, and the shell with it.
    void release() {
        m_shell.write("ROLLBACK;\n.quit\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(kProcessWait))
            throw platform::Error(u"sqlite3 did not end"_s);
    }

private:
    QProcess m_shell;
};

// Makes a file read-only for every process while it lives, root included: for root the file is
// made immutable (chattr +i), since root writes through any permission; for others its write
// permissions go, which stops every later open for writing (a file open already stays writable
// to its process: only an immutable file stops that).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(QString path)
        : m_path(std::move(path))
        , m_immutable(geteuid() == 0) {
        if (m_immutable)
            run(u"chattr"_s, {u"+i"_s, m_path});
        else if (!QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther))
            throw platform::Error(u"cannot make %1 read-only"_s.arg(m_path));
    }
    ~ReadOnlyFile() {
        try {
            undo();
        } catch (const platform::Error& e) {
            qWarning("%s", qPrintable(e.text()));
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Whether writes of a process that opened the file before are stopped too.
    bool stopsOpenFiles() const { return m_immutable; }

    void undo() {
        if (m_done)
            return;
        m_done = true;
        if (m_immutable)
            run(u"chattr"_s, {u"-i"_s, m_path});
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    QString m_path;
    bool m_immutable;
    bool m_done = false;
};

} // namespace

class FaultsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void sqliteLockedByAnotherWriter_data();
    void sqliteLockedByAnotherWriter();
    void sqliteFileMadeReadOnly_data();
    void sqliteFileMadeReadOnly();
    void statementRefusedUnderTheProgram_data();
    void statementRefusedUnderTheProgram();
    void serverKilledWhileTheProgramWaits();
    void serverKilledInTheMiddleOfARemoval();

private:
    // A fixture over the seeded office, the program started on it.
    void startOnTheOffice();
    // Every grid made, as when the person has looked at each tab.
    void makeEveryGrid();

    // The kinds of operation a fault meets, the first three on the tab "Группа/Машина". Each
    // returns whether its error box was shown.
    bool renameWorkingGroup(const QString& name);
    bool removeHub();
    bool selectWorkingGroup(int row);
    bool removeUser();

    // The operations all fail with the error box, whose text matches the pattern; the program
    // goes on and nothing is written.
    void everyOperationFails(const QString& errorPattern, bool listsFailToo);
    // Once the fault is gone the same operations go through.
    void everyOperationWorks();

    reliability::Office m_office;
};

void FaultsTest::startOnTheOffice() {
    startAfresh();
    m_office = reliability::seedOffice(f());
    QVERIFY(f().start());
    QCOMPARE(Form1->Label3->text(), u"Офис"_s);
}

void FaultsTest::makeEveryGrid() {
    // Asking for a grid of a tab not shown yet makes it.
    for (platform::DBGrid* grid :
         {Form1->DBGrid1, Form1->DBGrid2, Form1->DBGrid3, Form1->DBGrid4, Form1->DBGrid5, Form1->DBGrid6,
          Form1->DBGrid7, Form1->DBGrid8, Form1->DBGrid9, Form1->DBGrid10, Form1->DBGrid11, Form1->DBGrid12,
          Form1->DBGrid13, Form1->DBGrid14, Form1->DBGrid15, Form1->DBGrid16})
        QVERIFY(grid);
}

bool FaultsTest::renameWorkingGroup(const QString& name) {
    const qsizetype errors = f().ui().errors().size();
    bool shownAfterSave = false;
    f().ui().onModal([&](platform::Form&) {
        f().retype(Form2->working_group_name, name);
        f().press(Form2->SpeedButton1);
        shownAfterSave = Form2->isVisible();
    });
    f().press(Form1->SpeedButton3);
    f().ui().onModal({});
    const bool failed = f().ui().errors().size() > errors;
    // A failed save keeps the dialog open with what was typed; a save that went through closes it.
    if (shownAfterSave != failed)
        throw platform::Error(u"after a save that %1 the working-group editor was %2"_s.arg(
            failed ? u"failed"_s : u"went through"_s, shownAfterSave ? u"still open"_s : u"closed"_s));
    return failed;
}

bool FaultsTest::removeHub() {
    const qsizetype errors = f().ui().errors().size();
    f().press(Form1->SpeedButton10);
    return f().ui().errors().size() > errors;
}

bool FaultsTest::removeUser() {
    const qsizetype errors = f().ui().errors().size();
    f().showTab(Form1->TabSheet2);
    f().press(Form1->SpeedButton15);
    return f().ui().errors().size() > errors;
}

bool FaultsTest::selectWorkingGroup(int row) {
    const qsizetype errors = f().ui().errors().size();
    f().clickRow(Form1->DBGrid1, row);
    return f().ui().errors().size() > errors;
}

void FaultsTest::everyOperationFails(const QString& errorPattern, bool listsFailToo) {
    f().ui().clearRecords();
    QCOMPARE(selectWorkingGroup(1), listsFailToo);
    QVERIFY(renameWorkingGroup(u"Бухгалтерия"_s));
    QVERIFY(removeHub());
    const QRegularExpression expected(errorPattern, QRegularExpression::CaseInsensitiveOption);
    for (const QString& error : f().ui().errors())
        QVERIFY2(expected.match(error).hasMatch(), qPrintable(error));
    QVERIFY(Form1->isVisible());
    QVERIFY(!DM->Database1->inTransaction());
    QVERIFY(f().ui().messages().isEmpty());
}

void FaultsTest::everyOperationWorks() {
    f().ui().clearRecords();
    QVERIFY(!selectWorkingGroup(0));
    QVERIFY(!selectWorkingGroup(1));
    QCOMPARE(Form1->Label3->text(), u"Склад"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), QStringList{u"srv"_s});
    QVERIFY(!selectWorkingGroup(0));
    QVERIFY(!renameWorkingGroup(u"Бухгалтерия"_s));
    QVERIFY(!removeHub());
    QVERIFY(!removeUser());
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(f().db().rows(u"SELECT working_group_name FROM db_working_group WHERE id_working_group=:k"_s,
                           {m_office.office}),
             QList<QStringList>{{u"Бухгалтерия"_s}});
    // The hub went, and its machines were detached from it.
    QCOMPARE(f().db().rows(u"SELECT * FROM db_net_hub"_s), QList<QStringList>());
    QCOMPARE(f().db().rows(u"SELECT machine_name, net_hub, id_utp_cable FROM db_machine ORDER BY id_machine"_s),
             (QList<QStringList>{{u"pc-01"_s, {}, {}}, {u"pc-02"_s, {}, {}}, {u"srv"_s, {}, {}}}));
    // The user went with every entry of the access lists and the membership.
    for (const QString& table : {u"db_users"_s, u"db_local_users_allow"_s, u"db_local_users_deny"_s,
                                 u"db_net_users_allow"_s, u"db_net_users_deny"_s, u"db_group_and_users"_s})
        QCOMPARE(f().db().rows(u"SELECT * FROM %1 WHERE id_user=:u"_s.arg(table), {m_office.petrov}),
                 QList<QStringList>());
}

// SQLite

void FaultsTest::sqliteLockedByAnotherWriter_data() {
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<bool>("listsFailToo");
    // A writer between its first change and its commit: others may still read.
    QTest::newRow("writing") << u"BEGIN IMMEDIATE; INSERT INTO db_working_group (working_group_name) VALUES ('x')"_s
                             << false;
    // A writer that locked the file whole: nobody else reads either.
    QTest::newRow("exclusive") << u"BEGIN EXCLUSIVE"_s << true;
    // A reader inside its transaction: others read and start writing, but commit nothing.
    QTest::newRow("reading") << u"BEGIN; SELECT COUNT(*) FROM db_machine"_s << false;
}

void FaultsTest::sqliteLockedByAnotherWriter() {
    if (test::testEngine() != test::Engine::SQLite)
        QSKIP("a lock on the database file is SQLite's");
    QFETCH(QString, transaction);
    QFETCH(bool, listsFailToo);
    startOnTheOffice();
    const auto before = snapshot(f().db());

    OtherWriter other(f().db().databaseName(), transaction);
    // The driver waits as long as the data source's Timeout says, then gives up.
    everyOperationFails(u"database is locked"_s, listsFailToo);
    other.release();
    QCOMPARE(snapshot(f().db()), before);
    everyOperationWorks();
}

void FaultsTest::sqliteFileMadeReadOnly_data() {
    QTest::addColumn<bool>("beforeTheStart");
    QTest::newRow("read-only when the program starts") << true;
    QTest::newRow("made read-only while the program runs") << false;
}

void FaultsTest::sqliteFileMadeReadOnly() {
    if (test::testEngine() != test::Engine::SQLite)
        QSKIP("a read-only database file is SQLite's");
    QFETCH(bool, beforeTheStart);
    startAfresh();
    m_office = reliability::seedOffice(f());
    std::optional<ReadOnlyFile> readOnly;
    if (beforeTheStart)
        readOnly.emplace(f().db().databaseName());
    QVERIFY(f().start());
    const auto before = snapshot(f().db());
    if (!beforeTheStart) {
        readOnly.emplace(f().db().databaseName());
        if (!readOnly->stopsOpenFiles())
            QSKIP("without root the file cannot be made read-only for a process that opened it already");
    }

    // A write refused on a file opened read-only makes the next statement connect anew, so the
    // first operation after the file may be written again goes through.
    everyOperationFails(u"attempt to write a readonly database|disk I/O error"_s, false);
    readOnly->undo();
    QCOMPARE(snapshot(f().db()), before);
    everyOperationWorks();
}

// Both engines

void FaultsTest::statementRefusedUnderTheProgram_data() {
    QTest::addColumn<QString>("change"); // what happens under the program, "%1" standing for "" or "_gone"
    QTest::addColumn<int>("operation");  // 0 list move, 1 editor save, 2 and 3 removals of several steps
    QTest::addColumn<QString>("errorPart");

    const QString renameGroupName =
        u"ALTER TABLE db_working_group RENAME COLUMN working_group_name%1 TO working_group_name%2"_s;
    QTest::newRow("a column of the saved table renamed") << renameGroupName << 1 << u"working_group_name"_s;
    QTest::newRow("a table of the list move gone")
        << u"ALTER TABLE db_shares%1 RENAME TO db_shares%2"_s << 0 << u"db_shares"_s;
    QTest::newRow("a table of a removal's last step gone")
        << u"ALTER TABLE db_group_and_users%1 RENAME TO db_group_and_users%2"_s << 3 << u"db_group_and_users"_s;
    QTest::newRow("a column of a removal's second step renamed")
        << u"ALTER TABLE db_net_hub RENAME COLUMN id_net_hub%1 TO id_net_hub%2"_s << 2 << u"id_net_hub"_s;
}

void FaultsTest::statementRefusedUnderTheProgram() {
    QFETCH(QString, change);
    QFETCH(int, operation);
    QFETCH(QString, errorPart);
    startOnTheOffice();
    const auto before = snapshot(f().db());

    f().db().exec(change.arg(QString(), u"_gone"_s));
    f().ui().clearRecords();
    switch (operation) {
    case 0:
        QVERIFY(selectWorkingGroup(1));
        break;
    case 1:
        QVERIFY(renameWorkingGroup(u"Бухгалтерия"_s));
        break;
    case 2:
        QVERIFY(removeHub());
        break;
    default:
        QVERIFY(removeUser());
    }
    QCOMPARE(f().ui().errors().size(), 1);
    QVERIFY2(f().ui().errors().first().contains(errorPart), qPrintable(f().ui().errors().first()));
    QVERIFY(Form1->isVisible());
    QVERIFY(!DM->Database1->inTransaction());
    f().db().exec(change.arg(u"_gone"_s, QString()));
    QCOMPARE(snapshot(f().db()), before);
    everyOperationWorks();
}

// MariaDB

void FaultsTest::serverKilledWhileTheProgramWaits() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("only a server can go away");
    PrivateServer server;
    startOnTheOffice();
    // Every grid made while the server is up: a tab first shown after the kill would ask the
    // server about its list's table as well, and connect anew for that.
    makeEveryGrid();
    const auto before = snapshot(f().db());

    server.kill();
    // The first statement finds the connection gone; each later one tries to connect again,
    // asking for the password, and is refused while the server is down.
    everyOperationFails(u"server"_s, true);
    QCOMPARE(f().ui().passwordRequests().size(), 2);

    server.restart();
    QVERIFY_THROWS_EXCEPTION(platform::Error, f().db().rows(u"SELECT 1"_s)); // the fixture's own went too
    QCOMPARE(snapshot(f().db()), before);
    everyOperationWorks();
    QCOMPARE(f().ui().passwordRequests().size(), 1); // asked once more, then connected for good
}

void FaultsTest::serverKilledInTheMiddleOfARemoval() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("only a server can go away");
    PrivateServer server;
    startOnTheOffice();
    const auto before = snapshot(f().db());

    // Another connection holds the user's entry of the second step, so the removal waits there
    // with its first step done; the server is killed while it waits.
    f().db().connection().beginTransaction();
    f().db().exec(u"SELECT * FROM db_local_users_deny WHERE id_user=:u FOR UPDATE"_s, {m_office.petrov});
    std::atomic<bool> seenWaiting = false;
    std::thread killer = server.killWhenWaiting(u"DELETE FROM db_local_users_deny"_s, seenWaiting);
    const bool failed = removeUser();
    killer.join();
    QVERIFY(seenWaiting);
    QVERIFY(failed);
    QCOMPARE(f().ui().errors().size(), 1);
    QVERIFY2(f().ui().errors().first().contains(u"server"_s, Qt::CaseInsensitive),
             qPrintable(f().ui().errors().first()));
    QVERIFY(Form1->isVisible());
    QVERIFY(!DM->Database1->inTransaction());

    server.restart();
    QVERIFY_THROWS_EXCEPTION(platform::Error, f().db().rows(u"SELECT 1"_s));
    // The removal's first step was never committed: the server undid it when it came back.
    QCOMPARE(snapshot(f().db()), before);
    everyOperationWorks();
}

ORVELLA_TEST_MAIN(FaultsTest)
#include "faults_test.moc"
