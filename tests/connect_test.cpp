// The connect at start-up: the password typed at the login prompt reaches the server as typed,
// whatever characters it holds, and every setting of the data source pk reaches the driver, also
// those the program knows nothing of and those no connection string can carry as they stand.

#include "PrivateServer.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "Query.h"
#include "dat.h"
#include "pk.h"

#include <QHash>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A text as an SQL literal of MariaDB's default mode.
QString sqlText(QString text) {
    return u'\'' + text.replace(u'\\', u"\\\\"_s).replace(u'\'', u"''"_s) + u'\'';
}

// One value the program's own connection reads.
QString valueOnTheProgramsConnection(const QString& sql) {
    platform::Query query(*DM->Database1, u"probe"_s);
    query.setSql(sql);
    query.open();
    return query.value(query.currentRow(), 0);
}

} // namespace

class ConnectTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void passwordsOfAnyCharacters();
    void everySettingOfTheDataSourceApplies_data();
    void everySettingOfTheDataSourceApplies();
    void sessionIsSetUpInFewExchanges_data();
    void sessionIsSetUpInFewExchanges();
};

void ConnectTest::passwordsOfAnyCharacters() {
    // The characters that quote or end a value in a connection string, blanks within and at the
    // ends, all of them at once, letters beyond ASCII. On MariaDB each becomes the password of
    // root on a server of this test alone; the SQLite driver takes any password, and must still
    // open the file.
    const QStringList passwords = {
        u"Plain123"_s, u"a=b=c"_s,       u"pass word with blanks"_s, u"semi;colon;"_s,
        u"{braced}"_s, u"close}brace"_s, u" blank at the ends "_s,   u"x;y{z}}=w v}{"_s,
        u"пароль"_s,   u"пароль;{}"_s,
    };
    const bool server = f().db().engine() == test::Engine::MariaDB;
    std::optional<test::PrivateServer> own;
    if (server) {
        own.emplace();
        startAfresh();
    }
    for (const QString& password : passwords) {
        if (server) {
            f().db().exec(u"ALTER USER 'root'@'localhost' IDENTIFIED BY %1"_s.arg(sqlText(password)));
            qputenv("ORVELLA_TEST_MARIADB_PASSWORD", password.toUtf8());
        }
        startAfresh();
        seed().workingGroup(u"Офис"_s);
        f().ui().answerPassword(password);
        QVERIFY2(f().start(), qPrintable(password + u": "_s + f().ui().errors().join(u'\n')));
        QCOMPARE(Form1->Label3->text(), u"Офис"_s);
        if (server)
            QCOMPARE(valueOnTheProgramsConnection(u"SELECT CURRENT_USER()"_s), u"root@localhost"_s);
    }
}

void ConnectTest::everySettingOfTheDataSourceApplies_data() {
    QTest::addColumn<QString>("description");
    QTest::newRow("every value written as it stands") << u"Orvella test inventory"_s;
    // No connection string carries such a value for every driver: the driver reads the data
    // source itself.
    QTest::newRow("a value no connection string carries") << u"Orvella; a {test} inventory"_s;
}

void ConnectTest::everySettingOfTheDataSourceApplies() {
    QFETCH(QString, description);
    // A setting of the driver's that the fixture does not write, and that shows in the session.
    const bool server = f().db().engine() == test::Engine::MariaDB;
    if (server)
        f().db().setDataSourceEntry("InitStmt", u"SET @orvella_setting=1234"_s);
    else
        f().db().setDataSourceEntry("FKSupport", u"1"_s);
    f().db().setDataSourceEntry("Description", description);

    QVERIFY(f().start());
    if (server)
        QCOMPARE(valueOnTheProgramsConnection(u"SELECT @orvella_setting"_s), u"1234"_s);
    else
        QCOMPARE(valueOnTheProgramsConnection(u"PRAGMA foreign_keys"_s), u"1"_s);
}

void ConnectTest::sessionIsSetUpInFewExchanges_data() {
    QTest::addColumn<QString>("options"); // the data source's own OPTIONS; empty: none
    QTest::addColumn<int>("exchanges");   // the statements each connection runs before its first read
    // The driver's session statements joined: the initial statements in one, the session
    // tracking in the other.
    QTest::newRow("the program's options") << QString() << 2;
    // A data source that sets the driver's options itself keeps them: one statement each.
    QTest::newRow("the data source's own options") << u"0"_s << 5;
}

void ConnectTest::sessionIsSetUpInFewExchanges() {
    QFETCH(QString, options);
    QFETCH(int, exchanges);
    if (f().db().engine() != test::Engine::MariaDB)
        QSKIP("a server's session; a file has none");
    // Over a link every statement at connect is a round trip before the window can show a row.
    const test::PrivateServer own;
    startAfresh();
    seed().workingGroup(u"Офис"_s);
    if (!options.isEmpty())
        f().db().setDataSourceEntry("OPTIONS", options);
    f().db().exec(u"SET GLOBAL log_output = 'TABLE'"_s);
    f().db().exec(u"SET GLOBAL general_log = 1"_s);
    QVERIFY(f().start());
    f().db().exec(u"SET GLOBAL general_log = 0"_s);

    // Every connection of the program, its readers too.
    const QList<QStringList> log = f().db().rows(
        u"SELECT thread_id, command_type, argument FROM mysql.general_log ORDER BY event_time, thread_id"_s);
    QHash<QString, int> before;
    QSet<QString> connected, reading;
    for (const QStringList& entry : log) {
        const QString& thread = entry.value(0);
        if (entry.value(1) == u"Connect"_s)
            connected.insert(thread);
        else if (entry.value(1) == u"Query"_s && !reading.contains(thread))
            ++before[thread];
        else
            reading.insert(thread);
    }
    QVERIFY(!connected.isEmpty());
    for (const QString& thread : std::as_const(connected))
        QCOMPARE(before.value(thread), exchanges);
    // What those statements set holds on the program's connection all the same.
    QCOMPARE(valueOnTheProgramsConnection(u"SELECT @@innodb_lock_wait_timeout"_s), u"2"_s);
    QCOMPARE(valueOnTheProgramsConnection(u"SELECT @@sql_auto_is_null"_s), u"0"_s);
    QCOMPARE(valueOnTheProgramsConnection(u"SELECT @@autocommit"_s), u"1"_s);
}

ORVELLA_TEST_MAIN(ConnectTest)
#include "connect_test.moc"
