// orvella-setup run as an administrator runs it: on accounts with ODBC files of their own (a
// temporary folder each), against the SQLite driver and the throwaway MariaDB server, and the
// real program started on the data source it registered.

#include "Program.h"
#include "SetupSupport.h"
#include "TestDatabase.h"
#include "TestInteraction.h"
#include "TestMain.h"
#include "pk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <odbcinst.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using test::Account;
using test::readFile;
using test::Run;
using test::runSetup;
using test::writeFile;

// The order counts: mariadbMakesTheDatabaseAndRegistersPk joins the list with ", " and looks for
// the result in the program's output. The 12 names here are the 12 of "All 12 tables are there";
// the change log's two tables are reported on lines of their own and must stay out of this list.
const QStringList kTables = {
    u"db_working_group"_s,    u"db_machine"_s,         u"db_net_hub"_s,        u"db_users"_s, u"db_local_users_allow"_s,
    u"db_local_users_deny"_s, u"db_net_users_allow"_s, u"db_net_users_deny"_s, u"db_group"_s, u"db_group_and_users"_s,
    u"db_shares"_s,           u"db_share_permit"_s,
};

// Makes this process read the ODBC files anew (unixODBC keeps what it read for some seconds and
// forgets it on a write through its installer API).
void forgetOdbcCache() {
    // The write itself is of no use to anyone, only its effect on the cache. It goes to a folder
    // that vanishes with this function, so no account's ODBC file is changed.
    QTemporaryDir folder;
    SQLWritePrivateProfileString("flush", "flush", "1", folder.filePath(u"flush.ini"_s).toLocal8Bit().constData());
}

// While it lives, this process reads the account's ODBC files, as a program run by the account.
class AsAccount {
public:
    explicit AsAccount(const Account& account) {
        // An unset variable is kept as nullopt, apart from one that is set but empty, so that the
        // destructor can unset the first and restore the second.
        for (const char* name : {"ODBCINI", "ODBCSYSINI"})
            m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        // Both variables are needed: ODBCINI names the user's file and ODBCSYSINI the folder of
        // the system's files. With only the first, the machine's own system data sources would
        // still be seen.
        qputenv("ODBCINI", account.odbcIni().toLocal8Bit());
        qputenv("ODBCSYSINI", account.systemFolder().toLocal8Bit());
        // Comes after the variables are set, so that the next read finds the account's files and
        // not what was kept from the previous ones.
        forgetOdbcCache();
    }
    ~AsAccount() {
        for (const auto& [name, value] : std::as_const(m_saved)) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        // Needed on the way out as well, or the next lookup in this process could still be
        // answered from the account's files.
        forgetOdbcCache();
    }
    // A copy would put the old values back a second time, perhaps while another account is in
    // force.
    AsAccount(const AsAccount&) = delete;
    AsAccount& operator=(const AsAccount&) = delete;

private:
    // The names are string literals, so the bare pointers stay valid for as long as the object
    // lives.
    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// The command line that names the test server, the way the fixture's own data source reaches it.
QStringList serverArguments() {
    // The socket wins when both variables are set. In both forms the host stands at index 1, which
    // mariadbChangesNothingWhenTheServerRefuses relies on.
    const QString socket = qEnvironmentVariable("ORVELLA_TEST_MARIADB_SOCKET");
    if (!socket.isEmpty())
        return {u"--server"_s, u"localhost"_s, u"--socket"_s, socket};
    // The address and not "localhost", because MariaDB's client library takes that name to mean
    // the Unix socket and would pass over the port.
    return {u"--server"_s, u"127.0.0.1"_s, u"--port"_s, qEnvironmentVariable("ORVELLA_TEST_MARIADB_PORT")};
}

// What is fed to standard input for --password-stdin: the password ended by a line feed.
QString passwordLine() {
    return test::testPassword() + u'\n';
}

// A name that no database on the test server has: the fixture's own with a suffix. (Not the
// fixture's database dropped: the MariaDB driver reads past a buffer when a connection drops
// its own current database.)
QString freshDatabaseName(test::TestDatabase& fixture) {
    // Built from the fixture's name so that the two stay distinct: a fixture database named x
    // gives x_setup. A case that lets the set-up create it has to drop it itself.
    return fixture.databaseName() + u"_setup"_s;
}

// The environment of this process (the TestDatabase's pk included), for a run that checks it.
QProcessEnvironment currentEnvironment() {
    // A copy taken at the moment of the call. The TestDatabase has to be constructed first, or its
    // variables are missing from the child's environment.
    return QProcessEnvironment::systemEnvironment();
}

// A case about one engine; the suite's run for the other engine skips it.
#define REQUIRE_ENGINE(engine)                                                                                         \
    if (test::testEngine() != (engine))                                                                                \
    QSKIP("This case is about the other engine; its run covers it.")

} // namespace

// The cases run the set-up as a child process and check its exit status first, then its words,
// then what it left on disk or on the server. A case on an Account hands over that account's
// environment, so the ODBC files start out as the case wrote them; a case on a TestDatabase alone
// hands over this process's environment, where pk is the fixture's. The slots ending in _data
// supply rows to the slot of the same name.
class SetupTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void wrongCommandLinesAreRefused_data();
    void wrongCommandLinesAreRefused();
    void exitStatusesSayHowItWent_data();
    void exitStatusesSayHowItWent();

    void initMakesTheInventoryAndItsDataSource();
    void initLeavesAnExistingDataSourceAlone();
    void initReplacesOnlyItsOwnSection();
    void initKeepsAnExistingInventoryAndAddsWhatItLacks();

    void checkWithoutDataSource();
    void checkNamesMissingTablesAndColumns();
    void checkReportsAWrongPassword();
    void checkSaysTheInventoryFileIsDamaged_data();
    void checkSaysTheInventoryFileIsDamaged();
    void checkSaysTheDriverLineIsMissing();

    void mariadbMakesTheDatabaseAndRegistersPk();
    void mariadbAddsOnlyTheMissingTables();
    void mariadbRefusesAnExistingDataSource();
    void mariadbChangesNothingWhenTheServerRefuses();
    void mariadbRefusesADatabaseNameOfOtherLetters();

private:
    // The real program, started as the account: it connects through the account's pk.
    void startProgramAs(const Account& account);
};

void SetupTest::init() {
    // Qt Test calls init() before each case and each data row, so a program that was not built
    // shows up as its path in the message and not as a process that fails to start.
    QVERIFY2(QFileInfo(QStringLiteral(ORVELLA_SETUP_PROGRAM)).isExecutable(), ORVELLA_SETUP_PROGRAM);
}

void SetupTest::startProgramAs(const Account& account) {
    // Declared first and therefore destroyed last: the program and its connection are gone before
    // the environment goes back to what it was.
    AsAccount as(account);
    test::TestInteraction ui;
    Program program;
    // A failed check returns from this function only, not from the case that called it. The
    // callers therefore call it as their last step.
    QVERIFY2(program.start(), qPrintable(ui.errors().join(u'\n')));
    // Exactly one question for a password is expected, for the SQLite inventory as well as for the
    // MariaDB one.
    QCOMPARE(ui.passwordRequests().size(), 1);
    QCOMPARE(ui.passwordRequests().first().dataSource, u"pk"_s);
    program.showMainWindow();
    QVERIFY(Form1->isVisible());
    QVERIFY(ui.errors().isEmpty());
}

void SetupTest::wrongCommandLinesAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no command") << QStringList() << u"name one command"_s;
    QTest::newRow("unknown command") << QStringList{u"start"_s} << u"unknown command 'start'"_s;
    QTest::newRow("mariadb without server") << QStringList{u"mariadb"_s} << u"mariadb needs --server"_s;
    // Port numbers end at 65535, so 70000 is a number and still no port.
    QTest::newRow("port out of range") << QStringList{u"mariadb"_s, u"--server"_s, u"db"_s, u"--port"_s, u"70000"_s}
                                       << u"--port needs a port number"_s;
    // The option is a real one, as the mariadb command takes it; it has to be refused because of
    // the command it stands with.
    QTest::newRow("option of another command")
        << QStringList{u"init"_s, u"--server"_s, u"db"_s} << u"--server is no option of init"_s;
    QTest::newRow("copy from two sources")
        << QStringList{u"copy"_s, u"--from"_s, u"pk"_s, u"--from-file"_s, u"x.sqlite"_s}
        << u"copy needs either --from and a data source or --from-file and a file"_s;
    QTest::newRow("backup without a file") << QStringList{u"backup"_s} << u"backup needs the file's name"_s;
    // The first name is accepted and the message names the second, the one that is too many.
    QTest::newRow("report of two machines")
        << QStringList{u"report"_s, u"pc-01"_s, u"pc-02"_s} << u"report takes no argument 'pc-02'"_s;
    // The text begins with digits on purpose: a conversion that stops at the first letter would
    // take it for 12.
    QTest::newRow("report by a number that is none")
        << QStringList{u"report"_s, u"--id"_s, u"12a"_s} << u"--id needs a machine's number"_s;
}

void SetupTest::wrongCommandLinesAreRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    Account account;
    const Run run = runSetup(arguments, account.environment());
    VERIFY_RUN(run, 2);
    VERIFY_SAYS(run, says);
    // The refusal has to come before ODBC is asked for anything, since unixODBC would leave an
    // empty file here merely by looking for the user's data sources.
    QVERIFY(!QFile::exists(account.odbcIni()));
}

void SetupTest::exitStatusesSayHowItWent_data() {
    QTest::addColumn<QStringList>("arguments"); // FOLDER: a new folder of the test's own
    QTest::addColumn<bool>("fullOutput");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    const QStringList backup{u"backup"_s, u"--password-stdin"_s};
    // The dash makes the name read as an option, so this is a wrong command line with status 2,
    // though a file of that name could exist.
    QTest::newRow("a file name that begins with -")
        << (backup + QStringList{u"-dash.sqlite"_s}) << false << 2 << u"unknown option '-dash.sqlite'"_s;
    // The option is present and its value is empty, which is told apart from a copy without any
    // source.
    QTest::newRow("an empty --from-file")
        << QStringList{u"copy"_s, u"--from-file="_s} << false << 2 << u"--from-file was given an empty value."_s;
    QTest::newRow("an empty backup name")
        << (backup + QStringList{u""_s}) << false << 2 << u"backup was given an empty name"_s;
    // The argument holds a real line feed, while the expected text holds a backslash and an n: the
    // message shows the break escaped and stays on one line. The command line itself is well
    // formed, hence status 1 and not 2.
    QTest::newRow("a backup name with a line feed") << (backup + QStringList{u"FOLDER/a\nb.sqlite"_s}) << false << 1
                                                    << u"FOLDER/a\\nb.sqlite' of the backup holds a line break"_s;
    // Nobody can create a file in /proc, not even root, so the row gives the same result whoever
    // runs the tests.
    QTest::newRow("a backup where no file can be made")
        << (backup + QStringList{u"/proc/backup.sqlite"_s}) << false << 1 << u"Cannot write into the folder /proc"_s;
    // The data source gone is added to the ODBC file by the test below; its file is never made.
    QTest::newRow("a data source that names a missing file")
        << QStringList{u"copy"_s, u"--from"_s, u"gone"_s, u"--password-stdin"_s} << false << 1
        << u"The data source gone names the file FOLDER/gone.sqlite, which does not exist; nothing was copied."_s;
    // Nothing is wrong with the data source here. The status is 1 only because the report could
    // not be delivered, so a script does not take a lost report for a good one.
    QTest::newRow("check with its output lost")
        << QStringList{u"check"_s, u"--password-stdin"_s} << true << 1 << u"cannot write to standard output"_s;
    QTest::newRow("backup with its output lost")
        << (backup + QStringList{u"FOLDER/b.sqlite"_s}) << true << 1 << u"cannot write to standard output"_s;
}

// 2 for a wrong command line, 1 for a failure, 0 only when all was done and printed; each
// refusal one sentence about what was given, with no file left and no toolkit warning.
void SetupTest::exitStatusesSayHowItWent() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, fullOutput);
    QFETCH(int, status);
    QFETCH(QString, says);
    test::TestDatabase pk;
    QTemporaryDir folder;
    // The placeholder is replaced in the arguments and in the expected text alike, since the
    // messages quote the path they were given.
    arguments.replaceInStrings(u"FOLDER"_s, folder.path());
    says.replace(u"FOLDER"_s, folder.path());
    QProcessEnvironment environment = currentEnvironment();
    const QString odbcIni = folder.filePath(u"odbc.ini"_s);
    // A copy of the fixture's ODBC file with one section added, so the fixture's own file stays as
    // it is and pk still works. The new section names a real driver, which leaves the absent file
    // as its only fault.
    writeFile(odbcIni, readFile(pk.odbcIniPath()) +
                           u"\n[gone]\nDriver=%1\nDatabase=%2\n"_s.arg(QStringLiteral(ORVELLA_SQLITE_DRIVER),
                                                                       folder.filePath(u"gone.sqlite"_s)));
    environment.insert(u"ODBCINI"_s, odbcIni);
    QProcess process;
    process.setProcessEnvironment(environment);
    // Linux answers every write to this device with "no space left", which stands in for a full
    // disk or a lost output.
    if (fullOutput)
        process.setStandardOutputFile(u"/dev/full"_s);
    // Started by hand because the standard output may have to be redirected, which has to be set
    // before the start.
    process.start(QStringLiteral(ORVELLA_SETUP_PROGRAM), arguments);
    process.write(passwordLine().toUtf8());
    // Ends the input after the one line, so that a program that read on would meet the end of the
    // input and not wait for more.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    // With the output sent to the full device the first part is empty, so in those rows the
    // expected sentence must have come through standard error.
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // The exit code means something only after a normal exit; a crash must not pass for a status
    // of 1.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == status,
             qPrintable(u"exit %1:\n%2"_s.arg(process.exitCode()).arg(output)));
    QVERIFY2(output.contains(says), qPrintable(output));
    QVERIFY2(!output.contains(u"QDir"_s) && !output.contains(u"orvella-part"_s), qPrintable(output));
    // SQLite creates a missing file when it opens it for writing, so a mere attempt to connect to
    // gone could leave an empty database behind.
    QVERIFY(!QFile::exists(folder.filePath(u"gone.sqlite"_s)));
}

void SetupTest::initMakesTheInventoryAndItsDataSource() {
    REQUIRE_ENGINE(test::Engine::SQLite);
    Account account;
    const Run run = runSetup({u"init"_s}, account.environment());
    VERIFY_RUN(run, 0);
    VERIFY_SAYS(run, u"Created the empty inventory "_s + account.inventory());
    VERIFY_SAYS(run, u"All 12 tables are there with all their columns."_s);
    VERIFY_SAYS(run, u"The inventory keeps a change log (db_change_log, db_change_row)."_s);

    const QString ini = readFile(account.odbcIni());
    // The whole file is compared, so an extra key, another order or a second section fails too.
    // Both paths go in by one call of arg(), which does not look for place markers inside a path
    // it has just inserted.
    QCOMPARE(ini,
             u"[pk]\nDescription=Orvella inventory\nDriver=%1\nDatabase=%2\nNoCreat=1\nStepAPI=1\nTimeout=1000\n"_s.arg(
                 QStringLiteral(ORVELLA_SQLITE_DRIVER), account.inventory()));
    // The inventory holds the accounts' passwords: its owner's alone. Nothing half-made is left.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Only the bits of group and others are compared; the owner's may be what they are.
    QCOMPARE(QFile::permissions(account.inventory()) & others, QFileDevice::Permissions());
    // Hidden files are listed too, so a journal or a temporary file left beside the inventory
    // would be noticed.
    QCOMPARE(QDir(QFileInfo(account.inventory()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"inventory.sqlite"_s});

    // A second process has to find the inventory from nothing but the section the first one wrote.
    const Run check = runSetup({u"check"_s}, account.environment());
    VERIFY_RUN(check, 0);
    VERIFY_SAYS(check, u"The data source pk is a user data source in "_s + account.odbcIni());
    VERIFY_SAYS(check, u"All 12 tables are there with all their columns."_s);
    startProgramAs(account);
}

void SetupTest::initLeavesAnExistingDataSourceAlone() {
    REQUIRE_ENGINE(test::Engine::SQLite);
    Account account;
    // ODBC compares data source names without regard to case.
    const QString before = u"; kept as it is\n[PK]\nDriver=/somewhere/else.so\nDatabase=/srv/inventory\n"_s;
    writeFile(account.odbcIni(), before);
    const Run run = runSetup({u"init"_s}, account.environment());
    VERIFY_RUN(run, 0);
    // Status 0 and "nothing changed" belong together: running init a second time is no failure.
    // The match is on "[PK]" although the message says pk.
    VERIFY_SAYS(run, u"The data source pk already exists, a user data source in "_s + account.odbcIni() +
                         u"; nothing changed."_s);
    QCOMPARE(readFile(account.odbcIni()), before);
    QVERIFY(!QFile::exists(account.inventory()));

    // Asked for another file, it says that pk still points elsewhere and the file was not made.
    const QString asked = account.folder() + u"/asked.sqlite"_s;
    const Run other = runSetup({u"init"_s, u"--database"_s, asked}, account.environment());
    VERIFY_RUN(other, 0);
    VERIFY_SAYS(other, u"The existing pk was left alone: it still points at the file /srv/inventory, and "_s + asked +
                           u" was not made. Pass --replace"_s);
    // Naming another file is not enough to move the data source; without --replace neither the
    // section nor the asked file may appear.
    QCOMPARE(readFile(account.odbcIni()), before);
    QVERIFY(!QFile::exists(asked));

    // A system data source counts as well.
    writeFile(account.odbcIni(), {});
    // The user's file has just been emptied, so the pk found now can only be the one in the system
    // folder.
    writeFile(account.systemFolder() + u"/odbc.ini"_s, u"[pk]\nDriver=/somewhere/else.so\n"_s);
    const Run system = runSetup({u"init"_s}, account.environment());
    VERIFY_RUN(system, 0);
    VERIFY_SAYS(system, u"a system data source in "_s + account.systemFolder() + u"/odbc.ini"_s);
    // Still empty: a pk of the user's own would hide the system's one from this account.
    QCOMPARE(readFile(account.odbcIni()), QString());
}

void SetupTest::initReplacesOnlyItsOwnSection() {
    REQUIRE_ENGINE(test::Engine::SQLite);
    Account account;
    // The spaces around the equals sign differ from the style the set-up writes, so a rewrite of
    // the whole file would show in the comparison.
    const QString head = u"# the administrator's notes\n[before]\nDriver = /x.so\n\n"_s;
    // The empty line at the start separates the old section from the notes. It counts as part of
    // the tail and has to survive, as does the comment that follows it.
    const QString tail = u"\n; more notes\n[after]\nDatabase=/y\n"_s;
    // The old section stands in the middle, so text lost or moved on either side of it is caught.
    writeFile(account.odbcIni(), head + u"[pk]\nDriver=/old.so\nDatabase=/old\n"_s + tail);
    const Run run = runSetup({u"init"_s, u"--replace"_s}, account.environment());
    VERIFY_RUN(run, 0);
    const QString section =
        u"[pk]\nDescription=Orvella inventory\nDriver=%1\nDatabase=%2\nNoCreat=1\nStepAPI=1\nTimeout=1000\n"_s.arg(
            QStringLiteral(ORVELLA_SQLITE_DRIVER), account.inventory());
    QCOMPARE(readFile(account.odbcIni()), head + section + tail);
    startProgramAs(account);
}

void SetupTest::initKeepsAnExistingInventoryAndAddsWhatItLacks() {
    REQUIRE_ENGINE(test::Engine::SQLite);
    // For SQLite, databaseName() is the path of the file, which is why it can be passed as
    // --database below.
    test::TestDatabase existing;
    existing.exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES (:n, :d)"_s,
                  {u"Бухгалтерия"_s, u"второй этаж"_s});
    // One table less and one row in another: the run has to add the first without touching the
    // second.
    existing.exec(u"DROP TABLE db_shares"_s);
    Account account;
    const Run run = runSetup({u"init"_s, u"--database"_s, existing.databaseName()}, account.environment());
    VERIFY_RUN(run, 0);
    VERIFY_SAYS(run, u"Keeping the existing inventory "_s + existing.databaseName());
    VERIFY_SAYS(run, u"Created the tables db_shares."_s);
    VERIFY_SAYS(run, u"All 12 tables are there with all their columns."_s);
    // Read through the fixture's connection, not the set-up's, and in Cyrillic, so a change of
    // encoding would show as well.
    QCOMPARE(existing.rows(u"SELECT working_group_name, description FROM db_working_group"_s),
             (QList<QStringList>{{u"Бухгалтерия"_s, u"второй этаж"_s}}));
    QVERIFY(readFile(account.odbcIni()).contains(u"Database="_s + existing.databaseName() + u'\n'));
}

void SetupTest::checkWithoutDataSource() {
    // A new account has no pk, neither its own nor a system one.
    Account account;
    const Run run = runSetup({u"check"_s}, account.environment());
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, u"There is no data source pk"_s);
}

void SetupTest::checkNamesMissingTablesAndColumns() {
    test::TestDatabase database;
    database.exec(u"DROP TABLE db_shares"_s);
    database.exec(u"ALTER TABLE db_machine DROP COLUMN room"_s);
    database.exec(u"ALTER TABLE db_users DROP COLUMN description"_s);
    // The fixture is built before this call, so the copied environment leads to its pk. The case
    // runs for both engines, and the password is passed for both.
    const Run run = runSetup({u"check"_s, u"--password-stdin"_s}, currentEnvironment(), passwordLine());
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, u"The data source pk connects"_s);
    VERIFY_SAYS(run, u"Missing table db_shares ("_s);
    // The line feed after the column's name closes the list: a second column reported by mistake
    // would break the match.
    VERIFY_SAYS(run, u"Table db_machine lacks the columns room\n"_s);
    VERIFY_SAYS(run, u"Table db_users lacks the columns description\n"_s);
    // The nine tables left intact must not be mentioned at all. The search is for a part of the
    // text, so db_group would also be found inside db_group_and_users.
    for (const QString& table : kTables)
        if (table != u"db_shares"_s && table != u"db_machine"_s && table != u"db_users"_s)
            QVERIFY2(!run.output.contains(table), qPrintable(run.output));
}

void SetupTest::checkReportsAWrongPassword() {
    // For MariaDB only, since a plain SQLite file has no password that could be wrong.
    REQUIRE_ENGINE(test::Engine::MariaDB);
    test::TestDatabase database;
    const Run run = runSetup({u"check"_s, u"--password-stdin"_s}, currentEnvironment(), u"not the password\n"_s);
    VERIFY_RUN(run, 1);
    // The text stops before the server's name, which depends on whether the tests reach it by
    // socket or by port.
    VERIFY_SAYS(run, u"The data source pk (the database %1 on the server "_s.arg(database.databaseName()));
    VERIFY_SAYS(run, u") does not connect: "_s);
    // The server's own words have to come through, as they tell a wrong password from a server
    // that is down.
    VERIFY_SAYS(run, u"Access denied"_s);
}

void SetupTest::checkSaysTheInventoryFileIsDamaged_data() {
    QTest::addColumn<qint64>("from"); // where the damage begins: 0 is the file's header
    QTest::newRow("not a database at all") << qint64(0);
    // The first 4096 bytes stay, the header among them, so the file still looks like a SQLite
    // database and the damage is met only when its contents are read.
    QTest::newRow("pages overwritten") << qint64(4096);
}

void SetupTest::checkSaysTheInventoryFileIsDamaged() {
    QFETCH(qint64, from);
    REQUIRE_ENGINE(test::Engine::SQLite);
    test::TestDatabase database;
    {
        // The inner block closes the file, and so writes the damage out, before the child process
        // opens it.
        QFile file(database.databaseName());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Without bytes after the offset nothing would be damaged and the case would test an
        // intact file.
        QVERIFY2(file.size() > from, qPrintable(QString::number(file.size())));
        file.seek(from);
        // Overwrites from the offset to the end and keeps the length: in a file of 49152 bytes and
        // from 4096, that is 45056 bytes.
        file.write(QByteArray(file.size() - from, '\x5a'));
    }
    const Run run = runSetup({u"check"_s, u"--password-stdin"_s}, currentEnvironment(), passwordLine());
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, u"The inventory file %1 is damaged"_s.arg(database.databaseName()));
    // Tables that cannot be read are not missing tables; that message would send the administrator
    // to init instead of to a backup.
    QVERIFY2(!run.output.contains(u"Missing table"_s), qPrintable(run.output));
}

void SetupTest::checkSaysTheDriverLineIsMissing() {
    Account account;
    // The section exists and lacks only its driver, so the answer has to differ from the one in
    // checkWithoutDataSource.
    writeFile(account.odbcIni(), u"[pk]\nDatabase=/srv/orvella/inventory.sqlite\n"_s);
    const Run run = runSetup({u"check"_s}, account.environment());
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, u"The data source pk has no Driver= line"_s);
    QVERIFY2(!run.output.contains(u"not found"_s), qPrintable(run.output));
}

void SetupTest::mariadbMakesTheDatabaseAndRegistersPk() {
    REQUIRE_ENGINE(test::Engine::MariaDB);
    test::TestDatabase fixture;
    const QString name = freshDatabaseName(fixture);
    // Set up before the run, so the database goes even when a check below ends the case early, and
    // after the fixture, so the fixture's connection still exists when it fires. IF EXISTS covers
    // a run that failed before it created anything.
    const auto dropIt = qScopeGuard([&] { fixture.exec(u"DROP DATABASE IF EXISTS %1"_s.arg(name)); });
    Account account;
    const Run run = runSetup(QStringList{u"mariadb"_s} + serverArguments() +
                                 QStringList{u"--database"_s, name, u"--password-stdin"_s},
                             account.environment(), passwordLine());
    VERIFY_RUN(run, 0);
    VERIFY_SAYS(run, u"Created the database "_s + name);
    // The full stop and line feed end the list, so a table too many at its end fails as well.
    VERIFY_SAYS(run, u"Created the tables "_s + kTables.join(u", "_s) + u".\n"_s);
    VERIFY_SAYS(run, u"Created the change log's tables db_change_log, db_change_row.\n"_s);
    VERIFY_SAYS(run, u"The data source pk connects (MariaDB)."_s);
    VERIFY_SAYS(run, u"All 12 tables are there with all their columns."_s);
    VERIFY_SAYS(run, u"The inventory keeps a change log (db_change_log, db_change_row)."_s);

    // Asked of the server and not read from the output. Under this collation texts are compared
    // byte by byte and spaces at the end count, so "a" and "a " are two values.
    QCOMPARE(fixture.rows(u"SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                          u"WHERE SCHEMA_NAME = :name"_s,
                          {name}),
             (QList<QStringList>{{u"utf8mb4"_s, u"utf8mb4_nopad_bin"_s}}));
    const QString ini = readFile(account.odbcIni());
    QVERIFY2(ini.startsWith(u"[pk]\n"_s), qPrintable(ini));
    QVERIFY2(ini.contains(u"\nDATABASE=%1\n"_s.arg(name)), qPrintable(ini));
    QVERIFY2(ini.contains(u"\nDriver=%1\n"_s.arg(QStringLiteral(ORVELLA_MARIADB_DRIVER))), qPrintable(ini));

    // The password is in no file the set-up wrote.
    QDirIterator files(account.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden files and subfolders are included. filePath() in the message names the file that
    // next() has just returned.
    while (files.hasNext())
        QVERIFY2(!readFile(files.next()).contains(test::testPassword()), qPrintable(files.filePath()));
    startProgramAs(account);
}

void SetupTest::mariadbAddsOnlyTheMissingTables() {
    REQUIRE_ENGINE(test::Engine::MariaDB);
    test::TestDatabase database;
    database.exec(u"INSERT INTO db_net_hub (net_hub_name, number_ports, description) VALUES (:n, :p, :d)"_s,
                  {u"hub-1"_s, u"8"_s, u""_s});
    database.exec(u"DROP TABLE db_share_permit"_s);
    database.exec(u"ALTER TABLE db_machine DROP COLUMN room"_s);
    // The account's pk points at the fixture's database already; --replace points it there anew.
    Account account;
    // The copy gives the account a pk, without which --replace would have nothing to replace, and
    // the fixture's other sections, which are looked for at the end.
    writeFile(account.odbcIni(), readFile(database.odbcIniPath()));
    const Run run =
        runSetup(QStringList{u"mariadb"_s} + serverArguments() +
                     QStringList{u"--database"_s, database.databaseName(), u"--replace"_s, u"--password-stdin"_s},
                 account.environment(), passwordLine());
    // The missing table was created and the run still fails, because db_machine lacks a column
    // that the set-up does not add.
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, u"Created the tables db_share_permit.\n"_s);
    QVERIFY2(!run.output.contains(u"Created the database"_s), qPrintable(run.output));
    // An incomplete table is reported, never altered.
    VERIFY_SAYS(run, u"Table db_machine lacks the columns room\n"_s);
    QCOMPARE(database.rows(u"SELECT net_hub_name, number_ports FROM db_net_hub"_s),
             (QList<QStringList>{{u"hub-1"_s, u"8"_s}}));
    // The query would fail if the table were absent; a count of 0 shows it is there and new.
    QCOMPARE(database.rows(u"SELECT COUNT(*) FROM db_share_permit"_s), (QList<QStringList>{{u"0"_s}}));
    // The fixture's other data sources in the same file stay as they were.
    QVERIFY(readFile(account.odbcIni()).contains(u"[orvella_fixture_mariadb]\n"_s));
}

void SetupTest::mariadbRefusesAnExistingDataSource() {
    REQUIRE_ENGINE(test::Engine::MariaDB);
    Account account;
    const QString before = u"[pk]\nDriver=/somewhere/else.so\n"_s;
    writeFile(account.odbcIni(), before);
    // The server and the password are the right ones, so the existing pk is the only reason left
    // to refuse.
    const Run run = runSetup(QStringList{u"mariadb"_s} + serverArguments() + QStringList{u"--password-stdin"_s},
                             account.environment(), passwordLine());
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, u"Pass --replace to point it at the server."_s);
    QCOMPARE(readFile(account.odbcIni()), before);
}

void SetupTest::mariadbChangesNothingWhenTheServerRefuses() {
    REQUIRE_ENGINE(test::Engine::MariaDB);
    test::TestDatabase fixture;
    const QString name = freshDatabaseName(fixture);
    Account account;
    const Run run = runSetup(QStringList{u"mariadb"_s} + serverArguments() +
                                 QStringList{u"--database"_s, name, u"--password-stdin"_s},
                             account.environment(), u"not the password\n"_s);
    VERIFY_RUN(run, 1);
    // Index 1 is the host in both forms of serverArguments().
    VERIFY_SAYS(run, u"Cannot connect to the MariaDB server "_s + serverArguments().at(1));
    VERIFY_SAYS(run, u" for the database "_s + name + u"; nothing changed"_s);
    VERIFY_SAYS(run, u"Access denied"_s);
    // What to do about it: a new Debian server's root has no password that can be typed.
    VERIFY_SAYS(run, u"ALTER USER root@localhost IDENTIFIED VIA unix_socket OR mysql_native_password"_s);
    QVERIFY2(!run.output.contains(u"«orvella-setup»"_s), qPrintable(run.output));
    // Empty, if there at all: unixODBC makes an empty one where it looks for the user's file.
    QCOMPARE(readFile(account.odbcIni()), QString());
    // The fixture's own connection has the right password, so an empty result means that the
    // database is not there and not that the question failed.
    QCOMPARE(fixture.rows(u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :name"_s, {name}),
             QList<QStringList>());
}

void SetupTest::mariadbRefusesADatabaseNameOfOtherLetters() {
    // Runs for both engines: the refusal is about the name alone, and no server called db has to
    // exist for it.
    Account account;
    const Run run =
        runSetup({u"mariadb"_s, u"--server"_s, u"db"_s, u"--database"_s, u"инвентарь"_s, u"--password-stdin"_s},
                 account.environment(), passwordLine());
    // The command line is complete and in order, so a name that cannot be used is a failure with
    // status 1, not a wrong command line with status 2.
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, u"The database name 'инвентарь' is not a plain name"_s);
    VERIFY_SAYS(run, u"Latin letters A-Z and a-z, the digits 0-9 and _"_s);
    QCOMPARE(readFile(account.odbcIni()), QString());
}

ORVELLA_TEST_MAIN(SetupTest)
#include "setup_test.moc"
