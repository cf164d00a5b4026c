// The connect at start-up: the password typed at the login prompt reaches the server as typed,
// whatever characters it holds, and every setting of the data source pk reaches the driver, also
// those the program knows nothing of and those no connection string can carry as they stand.

#include "PrivateServer.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "Query.h"
#include "dat.h"
#include "pk.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <vector>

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

// Connections of another program that take every place the server has, but for the number
// left free: plain ODBC connections to pk, without readers.
class ServerFilled {
public:
    explicit ServerFilled(int leftFree) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        QByteArray password = test::testPassword().toUtf8();
        for (;;) {
            SQLHDBC connection = SQL_NULL_HDBC;
            SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection);
            const SQLRETURN rc = SQLConnectA(connection, reinterpret_cast<SQLCHAR*>(const_cast<char*>("pk")), SQL_NTS,
                                             reinterpret_cast<SQLCHAR*>(const_cast<char*>("root")), SQL_NTS,
                                             reinterpret_cast<SQLCHAR*>(password.data()), SQLSMALLINT(password.size()));
            if (!SQL_SUCCEEDED(rc) || m_connections.size() > kAtMost) {
                SQLFreeHandle(SQL_HANDLE_DBC, connection);
                break;
            }
            m_connections.push_back(connection);
        }
        const int before = connectionsOfTheServer();
        for (int i = 0; i < leftFree && m_connections.size() > 1; ++i) {
            SQLDisconnect(m_connections.back());
            SQLFreeHandle(SQL_HANDLE_DBC, m_connections.back());
            m_connections.pop_back();
        }
        // The server frees a place once it has seen the connection go.
        const QDeadlineTimer deadline(10000);
        while (connectionsOfTheServer() > before - leftFree && !deadline.hasExpired())
            QTest::qWait(10);
    }
    ~ServerFilled() {
        for (SQLHDBC connection : m_connections) {
            SQLDisconnect(connection);
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }
    ServerFilled(const ServerFilled&) = delete;
    ServerFilled& operator=(const ServerFilled&) = delete;

private:
    int connectionsOfTheServer() {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_connections.front(), &statement);
        SQLCHAR sql[] = "SELECT COUNT(*) FROM information_schema.PROCESSLIST";
        SQLINTEGER count = -1;
        SQLLEN length = 0;
        if (SQL_SUCCEEDED(SQLExecDirectA(statement, sql, SQL_NTS)) && SQL_SUCCEEDED(SQLFetch(statement)))
            SQLGetData(statement, 1, SQL_C_SLONG, &count, 0, &length);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return count;
    }

    // A server that never refuses is not filled.
    static constexpr size_t kAtMost = 100;
    SQLHENV m_environment = SQL_NULL_HENV;
    std::vector<SQLHDBC> m_connections;
};

} // namespace

class ConnectTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void passwordsOfAnyCharacters();
    void everySettingOfTheDataSourceApplies_data();
    void everySettingOfTheDataSourceApplies();
    void startsOnAServerWithRoomForOneConnection();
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

void ConnectTest::startsOnAServerWithRoomForOneConnection() {
    if (f().db().engine() != test::Engine::MariaDB)
        QSKIP("a server's connections; a file has none");
    // The readers connect at the same time as the program's own connection and may take the
    // server's last place before it: the program's connection comes first all the same, and the
    // program works on it alone.
    const test::PrivateServer own;
    startAfresh();
    seed().workingGroup(u"Офис"_s);
    f().db().exec(u"SET GLOBAL max_connections = 40"_s); // few for the filling to take
    for (int start = 0; start < 3; ++start) {
        const ServerFilled filled(1);
        QVERIFY2(f().start(), qPrintable(f().ui().errors().join(u'\n')));
        QCOMPARE(Form1->Label3->text(), u"Офис"_s);
        QCOMPARE(valueOnTheProgramsConnection(u"SELECT working_group_name FROM db_working_group"_s), u"Офис"_s);
    }
}

ORVELLA_TEST_MAIN(ConnectTest)
#include "connect_test.moc"
