// orvella-setup copy, backup and restore, run as an administrator runs them, between throwaway
// inventories on SQLite and on the test's MariaDB server: every row and column byte for byte, the
// keys kept and continued, one transaction on the target, refusals that change nothing, a server
// killed in the middle, a disk that fills up, and a backup while the program has its lists open.

#include "PrivateServer.h"
#include "ProgramFixture.h"
#include "ReliabilitySupport.h"
#include "SetupSupport.h"
#include "TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using test::Run;
using test::runSetup;

namespace {

struct Table {
    QString name;
    // The key first.
    QStringList columns;
};

const QList<Table> kInventory = {
    {u"db_working_group"_s, {u"id_working_group"_s, u"working_group_name"_s, u"description"_s}},
    {u"db_machine"_s,
     {u"id_machine"_s, u"machine_name"_s, u"ip_address"_s, u"net_mask"_s, u"id_working_group"_s, u"inventory_number"_s,
      u"model_name"_s, u"model"_s, u"owner"_s, u"division"_s, u"room"_s, u"id_utp_cable"_s, u"net_hub"_s,
      u"description"_s}},
    {u"db_net_hub"_s, {u"id_net_hub"_s, u"net_hub_name"_s, u"number_ports"_s, u"description"_s}},
    {u"db_users"_s, {u"id_user"_s, u"user_name"_s, u"user_password"_s, u"id_machine"_s, u"description"_s}},
    {u"db_local_users_allow"_s, {u"id_users"_s, u"id_user"_s, u"id_machine"_s}},
    {u"db_local_users_deny"_s, {u"id_users"_s, u"id_user"_s, u"id_machine"_s}},
    {u"db_net_users_allow"_s, {u"id_users"_s, u"id_user"_s, u"id_machine"_s}},
    {u"db_net_users_deny"_s, {u"id_users"_s, u"id_user"_s, u"id_machine"_s}},
    {u"db_group"_s, {u"id_group"_s, u"id_machine"_s, u"group_name"_s, u"description"_s}},
    {u"db_group_and_users"_s, {u"id_group_and_users"_s, u"id_user"_s, u"id_group"_s}},
    {u"db_shares"_s, {u"id_share"_s, u"share_name"_s, u"id_machine"_s, u"share_address"_s, u"description"_s}},
    {u"db_share_permit"_s,
     {u"id_share_permit"_s, u"id_share"_s, u"id_group"_s, u"full_access"_s, u"changes"_s, u"reading"_s}},
};

QString markers(qsizetype count) {
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(u":p%1"_s.arg(i));
    return list.join(u", "_s);
}

// Every row of every table in the order of its keys, each column's value followed by whether it
// is a null, so that a null and the empty text count as different.
QList<QList<QStringList>> contents(test::TestDatabase& db) {
    QList<QList<QStringList>> tables;
    for (const Table& table : kInventory) {
        QStringList nulls;
        for (const QString& column : table.columns)
            nulls.append(u"(%1 IS NULL)"_s.arg(column));
        tables.append(db.rows(u"SELECT %1, %2 FROM %3 ORDER BY %4"_s.arg(
            table.columns.join(u", "_s), nulls.join(u", "_s), table.name, table.columns.first())));
    }
    return tables;
}

QString highestKey(test::TestDatabase& db, const Table& table) {
    return db.rows(u"SELECT MAX(%1) FROM %2"_s.arg(table.columns.first(), table.name)).value(0).value(0);
}

// A whole inventory of hostile texts: in every table one row per text, the texts shifted from
// column to column; a row of nulls; in every description a row of a mebibyte. The last row of each
// table is removed again, so that each table has handed out a key above its largest one. Returns
// those removed keys, table by table.
QStringList seedHostileInventory(test::TestDatabase& db) {
    const auto texts = reliability::hostileTexts();
    const QString mebibyte = reliability::mebibyteDescription();
    QStringList removed;
    for (const Table& table : kInventory) {
        const QStringList columns = table.columns.mid(1);
        const QString insert =
            u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table.name, columns.join(u", "_s), markers(columns.size()));
        for (qsizetype row = 0; row < texts.size(); ++row) {
            QStringList values;
            for (qsizetype column = 0; column < columns.size(); ++column)
                values.append(texts.at((row + column) % texts.size()).second);
            db.exec(insert, values);
        }
        db.exec(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table.name, columns.join(u", "_s),
                                                         QStringList(columns.size(), u"NULL"_s).join(u", "_s)));
        if (columns.contains(u"description"_s)) {
            QStringList values(columns.size(), u"x"_s);
            values[columns.indexOf(u"description"_s)] = mebibyte;
            db.exec(insert, values);
        }
        db.exec(insert, QStringList(columns.size(), u"removed"_s));
        removed.append(highestKey(db, table));
        db.exec(u"DELETE FROM %1 WHERE %2 = :key"_s.arg(table.name, table.columns.first()), {removed.last()});
    }
    return removed;
}

// orvella-setup run as an account whose data sources are those of a fixture (pk among them) and
// the extra sections given.
class Account {
public:
    explicit Account(test::TestDatabase& pk, const QString& extraSections = {}) {
        test::writeFile(odbcIni(), test::readFile(pk.odbcIniPath()) + u'\n' + extraSections);
        m_system = QFileInfo(pk.odbcIniPath()).path();
    }
    QString odbcIni() const { return m_folder.filePath(u"odbc.ini"_s); }

    // Runs it to its end, the password given for each of `passwords` data sources.
    Run run(const QStringList& arguments, int passwords = 1) const {
        return runSetup(arguments + QStringList{u"--password-stdin"_s}, environment(),
                        QString(test::testPassword() + u'\n').repeated(passwords));
    }
    // Starts it, for a test that acts while it runs.
    void start(QProcess& process, const QStringList& arguments) const {
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(ORVELLA_SETUP_PROGRAM), arguments + QStringList{u"--password-stdin"_s});
        process.write((test::testPassword() + u'\n').toUtf8());
        process.closeWriteChannel();
    }

private:
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ODBCINI"_s, odbcIni());
        environment.insert(u"ODBCSYSINI"_s, m_system);
        environment.remove(u"ODBCINSTINI"_s);
        return environment;
    }

    QTemporaryDir m_folder;
    QString m_system;
};

// A data source section for an SQLite inventory file.
QString sqliteSection(const QString& name, const QString& file) {
    return u"[%1]\nDriver=%2\nDatabase=%3\n"_s.arg(name, QStringLiteral(ORVELLA_SQLITE_DRIVER), file);
}

// The same MariaDB database as the fixture's pk, reached by the loopback port instead of the
// socket; for SQLite, the same file by a path through its folder's parent.
QString sameInventorySection(const QString& name, test::TestDatabase& db) {
    if (db.engine() == test::Engine::SQLite) {
        const QFileInfo file(db.databaseName());
        return sqliteSection(name, file.path() + u"/../"_s + file.dir().dirName() + u'/' + file.fileName());
    }
    return u"[%1]\nDriver=%2\nSERVER=127.0.0.1\nPORT=%3\nDATABASE=%4\nCHARSET=utf8mb4\n"_s.arg(
        name, QStringLiteral(ORVELLA_MARIADB_DRIVER), qEnvironmentVariable("ORVELLA_TEST_MARIADB_PORT"),
        db.databaseName());
}

// An entry of the change log with one row, made at the time given; its id.
QString addLogEntry(test::TestDatabase& db, const QString& changedAt, const QString& action) {
    db.exec(u"INSERT INTO db_change_log (changed_at, os_user, os_host, session_id, action, record) VALUES (:t, 'u', "
            u"'h', 's', :a, 'Машина pc-1')"_s,
            {changedAt, action});
    const QString id = db.rows(u"SELECT MAX(id_change) FROM db_change_log"_s).value(0).value(0);
    db.exec(u"INSERT INTO db_change_row (id_change, row_order, table_name, key_column, key_value, after_values) "
            u"VALUES (:id, 0, 'db_machine', 'id_machine', '1', '{}')"_s,
            {id});
    return id;
}

// The change log's entries, oldest first: action and record, and how many rows each holds.
QList<QStringList> logEntries(test::TestDatabase& db) {
    return db.rows(u"SELECT l.action, l.record, (SELECT COUNT(*) FROM db_change_row r WHERE r.id_change = "
                   u"l.id_change) FROM db_change_log l ORDER BY l.id_change"_s);
}

#define VERIFY_SAYS_NOT(run, text)                                                                                     \
    QVERIFY2(!(run).output.contains(text), qPrintable(u"'%1' in:\n%2"_s.arg(text, (run).output)))

enum class Prepare { Nothing, TargetRow, TargetRowUnderKeyOne, DropTable, DropColumn, ExistingFile };

} // namespace

Q_DECLARE_METATYPE(Prepare)

class TransferTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryByteAndContinuesTheKeys();
    void appendAddsUnderKeysTheTargetLacks();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void serverKilledInTheMiddleLeavesTheTargetEmpty();
    void fullDiskLeavesNoHalfBackup();
    void backupWhileTheProgramHasItsListsOpen();
    void hostileValuesKeepTheirStorageClass_data();
    void hostileValuesKeepTheirStorageClass();
    void signalInTheMiddleOfABackupLeavesNoFile_data();
    void signalInTheMiddleOfABackupLeavesNoFile();
    void nextBackupRemovesWhatAKilledOneLeft();
    void upgradeAddsTheLogAndNothingElse();
    void pruneRemovesOnlyOlderEntries();
    void copiesIntoAnInventoryLeaveOneEntry_data();
    void copiesIntoAnInventoryLeaveOneEntry();
    void backupCarriesTheLog();
};

// SQLite → the run's engine → an SQLite backup → SQLite again.
void TransferTest::roundTripKeepsEveryByteAndContinuesTheKeys() {
    test::TestDatabase office(test::Engine::SQLite);
    const QStringList removed = seedHostileInventory(office);
    const auto original = contents(office);
    test::TestDatabase server;
    QTemporaryDir folder;
    const QString backup = folder.filePath(u"inventory-backup.sqlite"_s);
    {
        const Account account(server, sqliteSection(u"office"_s, office.databaseName()));
        const Run copy = account.run({u"copy"_s, u"--from"_s, u"office"_s});
        VERIFY_RUN(copy, 0);
        VERIFY_SAYS(copy, u"Copied the data source office into the data source pk"_s);
        VERIFY_SAYS(copy, u"  db_machine                    11 rows\n"_s);
        VERIFY_SAYS(copy, u"12 tables, 126 rows.\n"_s);
        QVERIFY(contents(server) == original);

        const Run saved = account.run({u"backup"_s, backup});
        VERIFY_RUN(saved, 0);
        VERIFY_SAYS(saved, u"into the new file "_s + backup);
    }
    // An inventory holds the accounts' passwords: the backup is its owner's alone.
    QCOMPARE(QFile::permissions(backup) &
                 ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::Permissions());

    test::TestDatabase restored(test::Engine::SQLite);
    const Run restore = Account(restored).run({u"restore"_s, backup});
    VERIFY_RUN(restore, 0);
    QVERIFY(contents(restored) == original);

    // On both engines a new row takes the key after the highest the office ever handed out.
    for (test::TestDatabase* db : {&server, &restored}) {
        for (qsizetype i = 0; i < kInventory.size(); ++i) {
            const Table& table = kInventory.at(i);
            db->exec(u"INSERT INTO %1 (%2) VALUES (:v)"_s.arg(table.name, table.columns.at(1)), {u"new"_s});
            QCOMPARE(highestKey(*db, table), QString::number(removed.at(i).toLongLong() + 1));
        }
    }
}

void TransferTest::appendAddsUnderKeysTheTargetLacks() {
    test::TestDatabase office(test::Engine::SQLite);
    office.exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES ('Офис', NULL)"_s);
    test::TestDatabase target;
    target.exec(u"INSERT INTO db_working_group (id_working_group, working_group_name, description) "
                u"VALUES (7, 'Склад', '')"_s);
    const Run run = Account(target).run({u"restore"_s, office.databaseName(), u"--append"_s});
    VERIFY_RUN(run, 0);
    QCOMPARE(target.rows(u"SELECT id_working_group, working_group_name, description IS NULL FROM db_working_group "
                         u"ORDER BY 1"_s),
             (QList<QStringList>{{u"1"_s, u"Офис"_s, u"1"_s}, {u"7"_s, u"Склад"_s, u"0"_s}}));
}

void TransferTest::refusalsChangeNothing_data() {
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    const QString office = u"office"_s;
    const QStringList copy{u"copy"_s, u"--from"_s, office};
    QTest::newRow("a target that holds rows")
        << Prepare::TargetRow << copy
        << u"Nothing was copied into the data source pk: it holds rows already (db_working_group 1); pass --append"_s;
    QTest::newRow("a key the target uses, with --append")
        << Prepare::TargetRowUnderKeyOne << copy + QStringList{u"--append"_s}
        << u"Nothing was copied into the data source pk: its table db_working_group uses the key 1 already"_s;
    QTest::newRow("an unknown data source") << Prepare::Nothing << QStringList{u"copy"_s, u"--from"_s, u"nowhere"_s}
                                            << u"There is no data source nowhere (looked in "_s;
    QTest::newRow("a file that is no inventory")
        << Prepare::ExistingFile << QStringList{u"restore"_s, u"FILE"_s}
        << u"The file FILE is not an Orvella inventory ([SQLite]file is not a database"_s;
    QTest::newRow("a source without a table")
        << Prepare::DropTable << copy
        << u"is not a complete Orvella inventory; nothing was copied.\nMissing table "
           u"db_shares ("_s;
    QTest::newRow("a source without a column")
        << Prepare::DropColumn << copy << u"\nTable db_machine lacks the columns room"_s;
    QTest::newRow("the target as the source")
        << Prepare::TargetRow << QStringList{u"copy"_s, u"--from"_s, u"again"_s, u"--append"_s}
        << u"The data source again and the data source pk are the same inventory; nothing was copied."_s;
    QTest::newRow("a backup onto an existing file")
        << Prepare::ExistingFile << QStringList{u"backup"_s, u"FILE"_s}
        << u"FILE exists already; a backup goes into a new file. Nothing was written."_s;
}

void TransferTest::refusalsChangeNothing() {
    QFETCH(Prepare, prepare);
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    test::TestDatabase source(test::Engine::SQLite);
    source.exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES ('Офис', '')"_s);
    source.exec(u"INSERT INTO db_machine (machine_name) VALUES ('pc-01')"_s);
    test::TestDatabase target;
    QTemporaryDir folder;
    const QString file = folder.filePath(u"notes.txt"_s);
    switch (prepare) {
    case Prepare::Nothing:
        break;
    case Prepare::TargetRow:
        target.exec(u"INSERT INTO db_working_group (working_group_name, description) VALUES ('Склад', '')"_s);
        break;
    case Prepare::TargetRowUnderKeyOne:
        target.exec(u"INSERT INTO db_working_group (id_working_group, working_group_name) VALUES (1, 'Склад')"_s);
        break;
    case Prepare::DropTable:
        source.exec(u"DROP TABLE db_shares"_s);
        break;
    case Prepare::DropColumn:
        source.exec(u"ALTER TABLE db_machine DROP COLUMN room"_s);
        break;
    case Prepare::ExistingFile:
        test::writeFile(file, u"not an inventory\n"_s);
        break;
    }
    arguments.replaceInStrings(u"FILE"_s, file);
    says.replace(u"FILE"_s, file);
    const auto before = contents(target);

    const Account account(target,
                          sqliteSection(u"office"_s, source.databaseName()) + sameInventorySection(u"again"_s, target));
    const Run run = account.run(arguments, 2);
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, says);
    QVERIFY(contents(target) == before);
    QCOMPARE(test::readFile(file), prepare == Prepare::ExistingFile ? u"not an inventory\n"_s : QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(),
             prepare == Prepare::ExistingFile ? 1 : 0);
}

// The target's server is killed while the copy waits in the middle, rows of the first table
// written: after the restart the target holds nothing of it.
void TransferTest::serverKilledInTheMiddleLeavesTheTargetEmpty() {
    if (test::testEngine() != test::Engine::MariaDB)
        QSKIP("only a server can go away");
    test::PrivateServer server;
    // Answers the fixtures' login prompts when they connect again after the restart.
    test::TestInteraction ui;
    test::TestDatabase office(test::Engine::SQLite);
    seedHostileInventory(office);
    test::TestDatabase target;
    const auto empty = contents(target);

    // Another connection holds the gap of the empty db_machine, so the copy's first insert into it
    // waits, with the working groups written.
    target.connection().beginTransaction();
    target.exec(u"SELECT * FROM db_machine WHERE id_machine = 1 FOR UPDATE"_s);
    const Account account(target);
    QProcess copy;
    account.start(copy, {u"restore"_s, office.databaseName()});
    std::atomic<bool> seenWaiting = false;
    std::thread killer = server.killWhenWaiting(u"INSERT INTO `db_machine`"_s, seenWaiting);
    const bool finished = copy.waitForFinished(test::kProcessWait);
    killer.join();
    QVERIFY(seenWaiting);
    QVERIFY(finished);
    const QString output = QString::fromUtf8(copy.readAllStandardOutput() + copy.readAllStandardError());
    QVERIFY2(copy.exitCode() == 1, qPrintable(output));
    QVERIFY2(output.contains(u"Nothing was copied into the data source pk: "_s), qPrintable(output));

    server.restart();
    QVERIFY_THROWS_EXCEPTION(platform::Error, target.rows(u"SELECT 1"_s)); // the fixture's own went too
    QVERIFY(contents(target) == empty);
}

// A file size limit stands for the full disk: the write fails when the backup has grown to it.
void TransferTest::fullDiskLeavesNoHalfBackup() {
    test::TestDatabase db;
    seedHostileInventory(db);
    QTemporaryDir folder;
    const QString backup = folder.filePath(u"backup.sqlite"_s);
    QProcess shell;
    // 400 blocks of 512 bytes: room for the empty tables, not for a mebibyte of description.
    shell.start(u"bash"_s, {u"-c"_s, u"ulimit -f 400 && exec \"$0\" backup \"$1\" --password-stdin"_s,
                            QStringLiteral(ORVELLA_SETUP_PROGRAM), backup});
    shell.write((test::testPassword() + u'\n').toUtf8());
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(test::kProcessWait));
    const QString output = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 1, qPrintable(output));
    QVERIFY2(output.contains(u"Nothing was copied into the backup "_s + backup + u": "_s), qPrintable(output));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TransferTest::backupWhileTheProgramHasItsListsOpen() {
    test::ProgramFixture f;
    reliability::seedOffice(f);
    QVERIFY(f.start());
    f.showTab(Form1->TabSheet2); // the users' list open too
    const auto shown = contents(f.db());
    QTemporaryDir folder;
    const QString backup = folder.filePath(u"backup.sqlite"_s);
    const Run run = Account(f.db()).run({u"backup"_s, backup});
    VERIFY_RUN(run, 0);
    VERIFY_SAYS(run, u"  db_machine                     3 rows\n"_s);

    test::TestDatabase restored(test::Engine::SQLite);
    const Run restore = Account(restored).run({u"restore"_s, backup});
    VERIFY_RUN(restore, 0);
    QVERIFY(contents(restored) == shown);
    QVERIFY(f.ui().errors().isEmpty());
}

// The value as SQLite keeps it: its storage class and its bytes.
const QString kStoredPassword = u"SELECT typeof(user_password), hex(user_password) FROM db_users ORDER BY id_user"_s;

void TransferTest::hostileValuesKeepTheirStorageClass_data() {
    QTest::addColumn<QString>("value"); // an SQLite expression
    QTest::addColumn<bool>("fitsMariaDb");
    QTest::newRow("a NUL inside a text") << u"'NUL>' || char(0) || '<NUL'"_s << true;
    QTest::newRow("bytes that are not UTF-8") << u"CAST(x'41ff42c3' AS TEXT)"_s << false;
    QTest::newRow("a blob") << u"x'00ff'"_s << false;
    QTest::newRow("a blob of UTF-8 bytes") << u"x'616263'"_s << false;
    QTest::newRow("4-byte UTF-8") << u"'пароль 😀'"_s << true;
    QTest::newRow("a mebibyte of text") << u"hex(zeroblob(524288))"_s << true;
    QTest::newRow("the empty text") << u"''"_s << true;
    QTest::newRow("a null") << u"NULL"_s << true;
}

// An SQLite inventory written by another tool goes through backup and restore with every value's
// bytes and storage class; a copy to MariaDB stores it exactly or refuses it, writing nothing.
void TransferTest::hostileValuesKeepTheirStorageClass() {
    QFETCH(QString, value);
    QFETCH(bool, fitsMariaDb);
    test::TestDatabase office(test::Engine::SQLite);
    office.exec(
        u"INSERT INTO db_users (id_user, user_name, user_password) VALUES (4611686018427387904, 'u', %1)"_s.arg(value));
    const auto stored = office.rows(kStoredPassword);
    QTemporaryDir folder;
    const QString backup = folder.filePath(u"office.sqlite"_s);
    VERIFY_RUN(Account(office).run({u"backup"_s, backup}), 0);
    test::TestDatabase restored(test::Engine::SQLite);
    VERIFY_RUN(Account(restored).run({u"restore"_s, backup}), 0);
    QCOMPARE(restored.rows(kStoredPassword), stored);
    QCOMPARE(restored.rows(u"SELECT typeof(id_user), id_user FROM db_users"_s),
             (QList<QStringList>{{u"integer"_s, u"4611686018427387904"_s}}));

    if (test::testEngine() != test::Engine::MariaDB)
        return;
    // MariaDB's keys here are INT: the row goes under a key the column holds.
    office.exec(u"UPDATE db_users SET id_user = 7"_s);
    office.exec(u"UPDATE sqlite_sequence SET seq = 7 WHERE name = 'db_users'"_s);
    test::TestDatabase server;
    const Run copy = Account(server).run({u"restore"_s, office.databaseName()});
    if (!fitsMariaDb) {
        VERIFY_RUN(copy, 1);
        VERIFY_SAYS(copy,
                    u"Nothing was copied into the data source pk: in the table db_users the row with the key 7 "_s);
        VERIFY_SAYS(copy, u" in its column user_password."_s);
        QCOMPARE(server.rows(u"SELECT COUNT(*) FROM db_users"_s), (QList<QStringList>{{u"0"_s}}));
        return;
    }
    VERIFY_RUN(copy, 0);
    const QStringList bytes = stored.value(0);
    QCOMPARE(server.rows(u"SELECT user_password IS NULL, HEX(user_password) FROM db_users"_s),
             (QList<QStringList>{{bytes.at(0) == u"null"_s ? u"1"_s : u"0"_s, bytes.at(1)}}));
}

namespace {

// Enough rows for the progress line, and for a backup that is still going when it shows.
void seedManyMachines(test::TestDatabase& db) {
    const QString name = db.engine() == test::Engine::SQLite ? u"'pc-' || i"_s : u"CONCAT('pc-', i)"_s;
    if (db.engine() == test::Engine::MariaDB)
        db.exec(u"SET SESSION max_recursive_iterations = 100000"_s);
    db.exec(u"INSERT INTO db_machine (machine_name, description) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
            u"i + 1 FROM n WHERE i < 60000) SELECT %1, 'a machine of the office' FROM n"_s.arg(name));
}

// orvella-setup backup started with its standard error on a terminal, as a person runs it; returns
// once its progress line shows, the backup under way.
class BackupOnATerminal {
public:
    BackupOnATerminal(const Account& account, const QString& file) {
        int terminal = -1;
        if (openpty(&m_terminal, &terminal, nullptr, nullptr, nullptr) != 0)
            return;
        m_process.setChildProcessModifier([terminal] { dup2(terminal, STDERR_FILENO); });
        account.start(m_process, {u"backup"_s, file});
        close(terminal);
        // The password goes out now: the terminal is read without the event loop.
        m_process.waitForStarted(test::kProcessWait);
        m_process.waitForBytesWritten(test::kProcessWait);
    }
    ~BackupOnATerminal() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        close(m_terminal);
    }

    // Reads the terminal until the progress line shows; false when it did not within a minute.
    bool waitForProgress() {
        for (int i = 0; i < 600 && m_shown.indexOf("rows in all") < 0; ++i) {
            pollfd waiting{m_terminal, POLLIN, 0};
            if (poll(&waiting, 1, 100) > 0) {
                char bytes[4096];
                const ssize_t got = read(m_terminal, bytes, sizeof bytes);
                if (got <= 0)
                    return false;
                m_shown.append(bytes, got);
            }
        }
        return m_shown.indexOf("rows in all") >= 0;
    }
    QProcess& process() { return m_process; }
    QByteArray shown() const { return m_shown; }

private:
    int m_terminal = -1;
    QProcess m_process;
    QByteArray m_shown;
};

} // namespace

void TransferTest::signalInTheMiddleOfABackupLeavesNoFile_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TransferTest::signalInTheMiddleOfABackupLeavesNoFile() {
    QFETCH(int, signal);
    test::TestDatabase db;
    seedManyMachines(db);
    QTemporaryDir folder;
    const QString file = folder.filePath(u"backup.sqlite"_s);
    const Account account(db);
    BackupOnATerminal backup(account, file);
    QVERIFY2(backup.waitForProgress(), backup.shown().constData());
    ::kill(pid_t(backup.process().processId()), signal);
    QVERIFY(backup.process().waitForFinished(test::kProcessWait));
    const QString output = QString::fromUtf8(backup.process().readAll());
    QCOMPARE(backup.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(backup.process().exitCode(), 128 + signal);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

void TransferTest::nextBackupRemovesWhatAKilledOneLeft() {
    test::TestDatabase db;
    seedManyMachines(db);
    QTemporaryDir folder;
    const Account account(db);
    {
        BackupOnATerminal backup(account, folder.filePath(u"first.sqlite"_s));
        QVERIFY2(backup.waitForProgress(), backup.shown().constData());
        ::kill(pid_t(backup.process().processId()), SIGKILL);
        QVERIFY(backup.process().waitForFinished(test::kProcessWait));
    }
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 2);
    QVERIFY2(left.at(0).startsWith(u".first.sqlite.orvella-part-"_s), qPrintable(left.join(u' ')));
    // Left an hour ago; a look-alike of this minute may be another run's, and stays.
    for (const QString& name : left) {
        QFile leftover(folder.filePath(name));
        QVERIFY(leftover.open(QIODevice::ReadWrite));
        QVERIFY(leftover.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const QString young = u".other.sqlite.orvella-part-Ab12Cd"_s;
    test::writeFile(folder.filePath(young), {});

    const Run second = account.run({u"backup"_s, folder.filePath(u"second.sqlite"_s)});
    VERIFY_RUN(second, 0);
    for (const QString& name : left)
        VERIFY_SAYS(second, u"Removed %1, left by an earlier run that was stopped at once.\n"_s.arg(name));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{young, u"second.sqlite"_s}));
}

void TransferTest::upgradeAddsTheLogAndNothingElse() {
    test::TestDatabase db;
    seedHostileInventory(db);
    const auto before = contents(db);
    const Account account(db);
    VERIFY_SAYS(account.run({u"check"_s}), u"The inventory keeps no change log; orvella-setup upgrade adds one."_s);

    const Run upgrade = account.run({u"upgrade"_s});
    VERIFY_RUN(upgrade, 0);
    VERIFY_SAYS(upgrade, u"Created the change log's tables db_change_log, db_change_row.\n"_s);
    QVERIFY(contents(db) == before);
    QCOMPARE(logEntries(db), QList<QStringList>());
    const Run check = account.run({u"check"_s});
    VERIFY_RUN(check, 0);
    VERIFY_SAYS(check, u"All 12 tables are there with all their columns.\nThe inventory keeps a change log"_s);

    const Run again = account.run({u"upgrade"_s});
    VERIFY_RUN(again, 0);
    VERIFY_SAYS(again, u"The inventory keeps a change log already; nothing changed."_s);

    // A data source that reaches no inventory gets no log either.
    test::TestDatabase partial;
    partial.exec(u"DROP TABLE db_shares"_s);
    const Run refused = Account(partial).run({u"upgrade"_s});
    VERIFY_RUN(refused, 1);
    VERIFY_SAYS(refused, u"The data source pk reaches no complete inventory; nothing changed."_s);
    QCOMPARE(partial.rows(u"SELECT COUNT(*) FROM db_machine"_s), (QList<QStringList>{{u"0"_s}}));
    VERIFY_RUN(Account(partial).run({u"log"_s, u"--prune-before"_s, u"2027-01-01"_s}), 1);
}

void TransferTest::pruneRemovesOnlyOlderEntries() {
    test::TestDatabase db;
    db.addChangeLog();
    addLogEntry(db, u"2026-12-31 23:59:59"_s, u"старое"_s);
    addLogEntry(db, u"2027-01-01 00:00:00"_s, u"в тот день"_s);
    addLogEntry(db, u"2027-01-02 10:00:00"_s, u"новое"_s);
    const Account account(db);
    VERIFY_RUN(account.run({u"log"_s, u"--prune-before"_s, u"1.1.2027"_s}), 2);
    VERIFY_RUN(account.run({u"log"_s}), 2);

    const Run prune = account.run({u"log"_s, u"--prune-before"_s, u"2027-01-01"_s});
    VERIFY_RUN(prune, 0);
    VERIFY_SAYS(prune, u"Removed 1 entry made before 2027-01-01"_s);
    QCOMPARE(logEntries(db),
             (QList<QStringList>{{u"в тот день"_s, u"Машина pc-1"_s, u"1"_s}, {u"новое"_s, u"Машина pc-1"_s, u"1"_s}}));
    QCOMPARE(db.rows(u"SELECT COUNT(*) FROM db_change_row"_s), (QList<QStringList>{{u"2"_s}}));
}

void TransferTest::copiesIntoAnInventoryLeaveOneEntry_data() {
    QTest::addColumn<QString>("command");    // restore, copy --from-file, copy --from
    QTest::addColumn<bool>("targetHistory"); // the target's log holds an entry already
    QTest::newRow("restore") << u"restore"_s << true;
    QTest::newRow("restore into an empty log") << u"restore"_s << false;
    QTest::newRow("copy from a file") << u"--from-file"_s << true;
    QTest::newRow("copy from a data source") << u"--from"_s << false;
}

void TransferTest::copiesIntoAnInventoryLeaveOneEntry() {
    QFETCH(QString, command);
    QFETCH(bool, targetHistory);
    test::TestDatabase office(test::Engine::SQLite);
    office.addChangeLog();
    office.exec(u"INSERT INTO db_working_group (working_group_name) VALUES ('Офис')"_s);
    addLogEntry(office, u"2026-01-01 00:00:00"_s, u"в копии"_s);
    test::TestDatabase target;
    target.addChangeLog();
    if (targetHistory)
        addLogEntry(target, u"2026-06-01 00:00:00"_s, u"своё"_s);

    const Account account(target, sqliteSection(u"office"_s, office.databaseName()));
    QStringList arguments{u"restore"_s, office.databaseName()};
    QString action = u"Восстановление из резервной копии "_s + office.databaseName();
    if (command == u"--from-file"_s) {
        arguments = {u"copy"_s, u"--from-file"_s, office.databaseName()};
        action = u"Копирование из файла "_s + office.databaseName();
    } else if (command == u"--from"_s) {
        arguments = {u"copy"_s, u"--from"_s, u"office"_s};
        action = u"Копирование из источника данных office"_s;
    }
    VERIFY_RUN(account.run(arguments, command == u"--from"_s ? 2 : 1), 0);

    QCOMPARE(target.rows(u"SELECT working_group_name FROM db_working_group"_s), (QList<QStringList>{{u"Офис"_s}}));
    // The target's own history stays as it was; a log without one takes the copy's.
    const QStringList earlier = targetHistory ? QStringList{u"своё"_s, u"Машина pc-1"_s, u"1"_s}
                                              : QStringList{u"в копии"_s, u"Машина pc-1"_s, u"1"_s};
    QCOMPARE(logEntries(target), (QList<QStringList>{earlier, {action, u"Инвентарь"_s, u"0"_s}}));
    const QList<QStringList> who = target.rows(
        u"SELECT os_user, session_id FROM db_change_log WHERE action = :a AND changed_at > '2027-01-01'"_s, {action});
    QCOMPARE(who.size(), 1);
    QVERIFY(!who.first().at(1).isEmpty());
}

void TransferTest::backupCarriesTheLog() {
    test::TestDatabase db;
    db.addChangeLog();
    db.exec(u"INSERT INTO db_working_group (working_group_name) VALUES ('Офис')"_s);
    addLogEntry(db, u"2026-01-01 00:00:00"_s, u"первое"_s);
    addLogEntry(db, u"2026-01-02 00:00:00"_s, u"второе"_s);
    QTemporaryDir folder;
    const QString backup = folder.filePath(u"backup.sqlite"_s);
    VERIFY_RUN(Account(db).run({u"backup"_s, backup}), 0);

    test::TestDatabase restored(test::Engine::SQLite);
    restored.addChangeLog();
    VERIFY_RUN(Account(restored).run({u"restore"_s, backup}), 0);
    QCOMPARE(logEntries(restored),
             (QList<QStringList>{{u"первое"_s, u"Машина pc-1"_s, u"1"_s},
                                 {u"второе"_s, u"Машина pc-1"_s, u"1"_s},
                                 {u"Восстановление из резервной копии "_s + backup, u"Инвентарь"_s, u"0"_s}}));
    QCOMPARE(restored.rows(u"SELECT before_values IS NULL, after_values FROM db_change_row"_s),
             (QList<QStringList>{{u"1"_s, u"{}"_s}, {u"1"_s, u"{}"_s}}));
}

ORVELLA_TEST_MAIN(TransferTest)
#include "transfer_test.moc"
