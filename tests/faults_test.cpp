// Faults of the database under the running program, each on the engine where it happens: the
// SQLite file locked by another writer or made read-only, a table or a column gone, the MariaDB
// server killed in the middle of a session. Each ends in the standard error box with the program
// still running and nothing half written, and once the fault is gone the same operations work.

#include "Error.h"
#include "PrivateServer.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "ReliabilitySupport.h"
#include "Unit2.h"
#include "dat.h"
#include "db_net_hub__.h"
#include "pk.h"

#include <QDir>
#include <QElapsedTimer>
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

// The first words of the sentence that comes before the engine's own text, kind by kind.
const QString kServerGone = u"Сервер базы данных не отвечает или связь с ним прервалась"_s;
const QString kRecordLocked = u"Эту запись сейчас изменяет другой пользователь: ничего не сохранено"_s;
const QString kFileNotWritable = u"Файл базы данных нельзя записать"_s;

// The pattern of an error box that gives the sentence, then the engine's text matching `engine`.
QString sentenceThen(const QString& sentence, const QString& engine) {
    return QRegularExpression::escape(sentence) + u"[\\s\\S]*(%1)"_s.arg(engine);
}

// Runs the operation and tells how long it kept the window waiting; a wait beyond the bound the
// program promises fails the test (the bound only: how fast is no test's business).
template <class Operation> bool withinTenSeconds(Operation operation, bool& outcome) {
    QElapsedTimer timer;
    timer.start();
    outcome = operation();
    return timer.elapsed() < 10000;
}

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
    void sqliteFileMovedAway();
    void serverKilledWhileTheProgramWaits();
    void serverKilledThenSave();
    void serverKilledInTheMiddleOfARemoval();
    void serverKilledBetweenRecordedChanges();
    void serverStoppedWhileTheProgramWaits_data();
    void serverStoppedWhileTheProgramWaits();
    void recordLockedByAnotherClient_data();
    void recordLockedByAnotherClient();
    void simultaneousChangeIsRunAgain();

private:
    // A fixture over the seeded office, the program started on it.
    void startOnTheOffice();
    // Every grid made, as when the person has looked at each tab.
    void makeEveryGrid();

    // The kinds of operation a fault meets, the first three on the tab "Группа/Машина". Each
    // returns whether its error box was shown.
    // Types the text into the editor's box and saves; the editor is shown by the button.
    bool saveInEditor(platform::SpeedButton* edit, EditorForm& editor, QWidget* box, const QString& text);
    bool renameWorkingGroup(const QString& name);
    bool removeHub();
    bool renameHub(const QString& name);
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

bool FaultsTest::saveInEditor(platform::SpeedButton* edit, EditorForm& editor, QWidget* box, const QString& text) {
    const qsizetype errors = f().ui().errors().size();
    bool shownAfterSave = false;
    f().ui().onModal([&](platform::Form&) {
        f().retype(box, text);
        f().press(editor.SpeedButton1);
        shownAfterSave = editor.isVisible();
    });
    f().press(edit);
    f().ui().onModal({});
    const bool failed = f().ui().errors().size() > errors;
    // A failed save keeps the dialog open with what was typed; a save that went through closes it.
    if (shownAfterSave != failed)
        throw platform::Error(u"after a save that %1 the editor %2 was %3"_s.arg(
            failed ? u"failed"_s : u"went through"_s, editor.objectName(),
            shownAfterSave ? u"still open"_s : u"closed"_s));
    return failed;
}

bool FaultsTest::renameWorkingGroup(const QString& name) {
    return saveInEditor(Form1->SpeedButton3, *Form2, Form2->working_group_name, name);
}

bool FaultsTest::renameHub(const QString& name) {
    return saveInEditor(Form1->SpeedButton11, *Form4, Form4->net_hub_name, name);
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
    everyOperationFails(sentenceThen(kFileNotWritable, u"attempt to write a readonly database|disk I/O error"_s),
                        false);
    readOnly->undo();
    QCOMPARE(snapshot(f().db()), before);
    everyOperationWorks();
}

// The file renamed (or removed) while the program has it open: SQLite refuses to write a file
// that is no longer at its path. Once it is back, the next statement connects anew and writes.
void FaultsTest::sqliteFileMovedAway() {
    if (test::testEngine() != test::Engine::SQLite)
        QSKIP("a database file is SQLite's");
    startOnTheOffice();
    const auto before = snapshot(f().db());
    const QString file = f().db().databaseName();
    QVERIFY(QFile::rename(file, file + u".moved"_s));
    // After the first refusal the program connects anew, which finds no file at all.
    everyOperationFails(sentenceThen(kFileNotWritable, u"readonly database"_s) + u"|connect failed"_s, false);
    QVERIFY2(f().ui().errors().first().startsWith(kFileNotWritable), qPrintable(f().ui().errors().first()));
    QVERIFY(QFile::rename(file + u".moved"_s, file));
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
    everyOperationFails(sentenceThen(kServerGone, u"server"_s), true);
    QCOMPARE(f().ui().passwordRequests().size(), 2);

    server.restart();
    QVERIFY_THROWS_EXCEPTION(platform::Error, f().db().rows(u"SELECT 1"_s)); // the fixture's own went too
    QCOMPARE(snapshot(f().db()), before);
    everyOperationWorks();
    QCOMPARE(f().ui().passwordRequests().size(), 1); // asked once more, then connected for good
}

// The server killed, then a save as the first thing: the driver meets the closed connection on
// writing the statement ("Write error: Broken pipe") rather than on reading its answer.
void FaultsTest::serverKilledThenSave() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("only a server can go away");
    PrivateServer server;
    startOnTheOffice();
    const auto before = snapshot(f().db());

    server.kill();
    f().ui().clearRecords();
    QVERIFY(renameWorkingGroup(u"Бухгалтерия"_s));
    QCOMPARE(f().ui().errors().size(), 1);
    const QRegularExpression expected(sentenceThen(kServerGone, u"\\[ma-"_s));
    QVERIFY2(expected.match(f().ui().errors().first()).hasMatch(), qPrintable(f().ui().errors().first()));

    server.restart();
    QVERIFY_THROWS_EXCEPTION(platform::Error, f().db().rows(u"SELECT 1"_s));
    QCOMPARE(snapshot(f().db()), before);
    everyOperationWorks();
}

// The change log's statements stay prepared on the connection between changes: once the server
// went away and the program connected anew, they are prepared on the new connection, and every
// change that went through is in the log.
void FaultsTest::serverKilledBetweenRecordedChanges() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("only a server can go away");
    PrivateServer server;
    startAfresh();
    f().db().addChangeLog();
    m_office = reliability::seedOffice(f());
    QVERIFY(f().start());
    // Twice: the second runs the log's statements prepared, not by their text.
    QVERIFY(!renameWorkingGroup(u"Бухгалтерия"_s));
    QVERIFY(!renameWorkingGroup(u"Склад"_s));

    server.kill();
    server.restart();
    QVERIFY_THROWS_EXCEPTION(platform::Error, f().db().rows(u"SELECT 1"_s));
    // The first statement finds the connection gone; the next change connects anew.
    QVERIFY(renameWorkingGroup(u"Касса"_s));
    f().ui().clearRecords();
    QVERIFY(!renameWorkingGroup(u"Касса"_s));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(f().db().rows(u"SELECT action FROM db_change_log ORDER BY id_change"_s),
             (QList<QStringList>{{u"Изменение рабочей группы Бухгалтерия"_s},
                                 {u"Изменение рабочей группы Склад"_s},
                                 {u"Изменение рабочей группы Касса"_s}}));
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

// The server stops answering (its process stopped, as a link that drops every packet looks to
// the program): the wait ends with the message within ten seconds, and once the server answers
// again the next operation connects anew.
void FaultsTest::serverStoppedWhileTheProgramWaits_data() {
    QTest::addColumn<int>("operation"); // 0 a list read, 1 the hub editor's save
    QTest::newRow("a list read") << 0;
    QTest::newRow("a save") << 1;
}

void FaultsTest::serverStoppedWhileTheProgramWaits() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("only a server can stop answering");
    QFETCH(int, operation);
    PrivateServer server;
    startOnTheOffice();
    makeEveryGrid();
    const auto before = snapshot(f().db());
    f().ui().clearRecords();

    server.stop();
    bool failed = false;
    const bool inTime =
        withinTenSeconds([&] { return operation == 0 ? selectWorkingGroup(1) : renameHub(u"hub-2"_s); }, failed);
    server.resume();
    QVERIFY2(inTime, "the window waited for the stopped server ten seconds or more");
    QVERIFY(failed);
    QCOMPARE(f().ui().errors().size(), 1);
    const QRegularExpression expected(sentenceThen(kServerGone, u"Lost connection|gone away"_s));
    QVERIFY2(expected.match(f().ui().errors().first()).hasMatch(), qPrintable(f().ui().errors().first()));
    QVERIFY(Form1->isVisible());
    QVERIFY(!DM->Database1->inTransaction());

    // The save ran in a transaction that never came to its commit: nothing of it stays.
    QCOMPARE(snapshot(f().db()), before);
    f().ui().clearRecords();
    everyOperationWorks();
    QCOMPARE(f().ui().passwordRequests().size(), 1); // the next statement connected anew
}

// Another client holds a lock on a row the operation writes: the program waits about two
// seconds, not the server's fifty, says so, and leaves nothing of the operation written.
void FaultsTest::recordLockedByAnotherClient_data() {
    QTest::addColumn<QString>("lock");  // ":id" the working group's key, or the hub's for the removal
    QTest::addColumn<int>("operation"); // 0 the working group's save, 1 the hub's removal of two steps
    QTest::newRow("save") << u"SELECT * FROM db_working_group WHERE id_working_group=:id FOR UPDATE"_s << 0;
    // The removal's second step waits, its first is done within the transaction.
    QTest::newRow("removal, second step") << u"SELECT * FROM db_net_hub WHERE id_net_hub=:id FOR UPDATE"_s << 1;
}

void FaultsTest::recordLockedByAnotherClient() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("a lock on one row is the server's (SQLite locks its file: sqliteLockedByAnotherWriter)");
    QFETCH(QString, lock);
    QFETCH(int, operation);
    startOnTheOffice();
    const auto before = snapshot(f().db());
    f().ui().clearRecords();

    f().db().connection().beginTransaction();
    f().db().exec(lock, {operation == 0 ? m_office.office : m_office.hub});
    bool failed = false;
    const bool inTime =
        withinTenSeconds([&] { return operation == 0 ? renameWorkingGroup(u"Бухгалтерия"_s) : removeHub(); }, failed);
    const auto whileLocked = snapshot(f().db());
    f().db().connection().rollback();
    QVERIFY2(inTime, "the window waited for the lock ten seconds or more");
    QVERIFY(failed);
    QCOMPARE(f().ui().errors().size(), 1);
    const QRegularExpression expected(sentenceThen(kRecordLocked, u"Lock wait timeout"_s));
    QVERIFY2(expected.match(f().ui().errors().first()).hasMatch(), qPrintable(f().ui().errors().first()));
    QVERIFY(!DM->Database1->inTransaction());
    QCOMPARE(whileLocked, before);
    QCOMPARE(snapshot(f().db()), before);
    // Once the lock is released, the same operations go through.
    everyOperationWorks();
}

// Two connections that each wait for a row the other holds: the server undoes one of them at
// once (1213, SQLSTATE 40001), as a cluster's nodes do when two administrators change one record
// at the same moment. The other client has changed more rows, so the server undoes the
// program's removal.
void FaultsTest::simultaneousChangeIsRunAgain() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("SQLite locks its file whole: two writers never hold a row each");
    startOnTheOffice();
    f().ui().clearRecords();

    f().db().connection().beginTransaction();
    f().db().exec(u"UPDATE db_net_hub SET description='other' WHERE id_net_hub=:id"_s, {m_office.hub});
    for (int i = 0; i < 10; ++i)
        f().db().exec(u"INSERT INTO db_group (group_name) VALUES ('other')"_s);
    // The removal detaches the hub's machines, then waits at the hub; the other client then
    // asks for a machine the removal holds, which makes the server undo the removal, the smaller
    // of the two. The other client then stores its change, and the removal runs once more.
    std::atomic<bool> seenWaiting = false;
    QString otherError;
    std::thread other([&] {
        try {
            for (int i = 0; i < 600 && !seenWaiting; ++i) {
                seenWaiting = f().db().rows(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                                            u"'DELETE FROM db_net_hub%'"_s) == QList<QStringList>{{u"1"_s}};
                if (!seenWaiting)
                    QThread::msleep(20);
            }
            f().db().exec(u"UPDATE db_machine SET room='other' WHERE id_machine=:id"_s, {m_office.pc1});
            f().db().connection().commit();
        } catch (const platform::Error& e) {
            otherError = e.text();
        }
    });
    const bool failed = removeHub();
    other.join();
    f().db().connection().rollback();
    QVERIFY(seenWaiting);
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QVERIFY2(!failed, qPrintable(f().ui().errors().join(u'\n')));
    QVERIFY(!DM->Database1->inTransaction());
    // Both stored: the other client's change whole, the removal after it.
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_net_hub WHERE id_net_hub=:id"_s, {m_office.hub}),
             (QList<QStringList>{{u"0"_s}}));
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_group WHERE group_name='other'"_s),
             (QList<QStringList>{{u"10"_s}}));
    QCOMPARE(f().db().rows(u"SELECT room, net_hub FROM db_machine WHERE id_machine=:id"_s, {m_office.pc1}),
             (QList<QStringList>{{u"other"_s, QString()}}));
    everyOperationWorks();
}

ORVELLA_TEST_MAIN(FaultsTest)
#include "faults_test.moc"
