// The connect at start-up: the password typed at the login prompt reaches the server as typed,
// whatever characters it holds, and every setting of the data source pk reaches the driver, also
// those the program knows nothing of and those no connection string can carry as they stand.

#include "PrivateServer.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "Query.h"
#include "dat.h"
#include "pk.h"

#include <QLabel>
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

ORVELLA_TEST_MAIN(ConnectTest)
#include "connect_test.moc"
