#include "TestDatabase.h"

#include "Error.h"
#include "PasswordProvider.h"
#include "Query.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtGlobal>
#include <odbcinst.h>
#include <utility>

namespace test {

using namespace Qt::StringLiterals;

namespace {

const char* const kEngineVariable = "ORVELLA_TEST_ENGINE";
const char* const kSocketVariable = "ORVELLA_TEST_MARIADB_SOCKET";
const char* const kPortVariable = "ORVELLA_TEST_MARIADB_PORT";
const char* const kPasswordVariable = "ORVELLA_TEST_MARIADB_PASSWORD";

// The fixture's own connection and the administrative one use data sources of these names, next
// to "pk" in the same odbc.ini. The fixture's own is named after its engine: unixODBC keeps the
// driver it first loaded for a data source's name for the life of the process, so fixtures of
// both engines in one test need two names.
QString fixtureSource(Engine engine) {
    return u"orvella_fixture_"_s + engineName(engine);
}
const QString kAdminSource = u"orvella_admin"_s;

QString environment(const char* name) {
    return qEnvironmentVariable(name);
}

QString passwordFor(Engine engine) {
    // The SQLite driver ignores the password; any text does.
    return engine == Engine::MariaDB ? environment(kPasswordVariable) : u"test"_s;
}

// Answers the login prompt of the fixture's own connects, so that they stay out of what a
// TestInteraction records.
class FixtureLogin : public platform::PasswordProvider {
public:
    explicit FixtureLogin(QString password)
        : m_previous(platform::PasswordProvider::current())
        , m_password(std::move(password)) {
        platform::PasswordProvider::install(this);
    }
    ~FixtureLogin() override { platform::PasswordProvider::install(m_previous); }
    FixtureLogin(const FixtureLogin&) = delete;
    FixtureLogin& operator=(const FixtureLogin&) = delete;

    std::optional<QString> askPassword(const QString&, const QString&) override { return m_password; }

private:
    platform::PasswordProvider* m_previous;
    QString m_password;
};

std::unique_ptr<platform::Database> connect(const QString& dataSource, Engine engine) {
    auto database = std::make_unique<platform::Database>();
    FixtureLogin login(passwordFor(engine));
    database->open(dataSource, TestDatabase::userName);
    return database;
}

// Gives the query its statement and fills its placeholders, one value each.
void setStatement(platform::Query& query, const QString& sql, const QStringList& params) {
    query.setSql(sql);
    if (query.paramCount() != params.size())
        throw platform::Error(u"The statement has %1 parameters, %2 values were given: %3"_s.arg(query.paramCount())
                                  .arg(params.size())
                                  .arg(sql));
    for (int i = 0; i < params.size(); ++i)
        query.setParam(i, params.at(i));
}

void execute(platform::Database& database, const QString& sql, const QStringList& params = {}) {
    platform::Query query(database, u"fixture"_s);
    setStatement(query, sql, params);
    query.execSql();
}

QString section(const QString& name, const QList<std::pair<QString, QString>>& entries) {
    QString text = u"[%1]\n"_s.arg(name);
    for (const auto& [key, value] : entries)
        text += key + u'=' + value + u'\n';
    return text + u'\n';
}

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw platform::Error(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
}

// A new name for each fixture: the process id keeps parallel suites apart, the counter the
// fixtures of one process, the random part leftovers of an earlier process with the same id.
QString newDatabaseName() {
    static int created = 0;
    return u"orvella_t%1_%2_%3"_s.arg(QCoreApplication::applicationPid())
        .arg(++created)
        .arg(QRandomGenerator::global()->bounded(1 << 24), 6, 16, QChar(u'0'));
}

} // namespace

Engine testEngine() {
    const QString name = environment(kEngineVariable);
    if (name.isEmpty() || name == u"sqlite"_s)
        return Engine::SQLite;
    if (name == u"mariadb"_s)
        return Engine::MariaDB;
    throw platform::Error(
        u"%1=%2 names no engine the tests know (sqlite, mariadb)."_s.arg(QString::fromLatin1(kEngineVariable), name));
}

QString engineName(Engine engine) {
    return engine == Engine::MariaDB ? u"mariadb"_s : u"sqlite"_s;
}

QString testPassword() {
    return passwordFor(testEngine());
}

TestDatabase::TestDatabase(Schema schema)
    : TestDatabase(testEngine(), schema) {}

TestDatabase::TestDatabase(Engine engine, Schema schema)
    : m_engine(engine)
    , m_schema(schema) {
    try {
        setUp();
    } catch (...) {
        tearDown();
        throw;
    }
}

TestDatabase::~TestDatabase() {
    tearDown();
}

QString TestDatabase::odbcIniPath() const {
    return m_folder.filePath(u"odbc.ini"_s);
}

void TestDatabase::setDataSourceEntry(const char* key, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    SQLSetConfigMode(ODBC_USER_DSN);
    const bool written = SQLWritePrivateProfileString(dataSourceName.toUtf8().constData(), key,
                                                      value.isNull() ? nullptr : bytes.constData(), "odbc.ini");
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (!written)
        throw platform::Error(u"Cannot change the data source %1 in %2."_s.arg(dataSourceName, odbcIniPath()));
}

void TestDatabase::setUp() {
    if (!m_folder.isValid())
        throw platform::Error(
            u"Cannot make a temporary folder for the test's data sources: %1"_s.arg(m_folder.errorString()));

    const QList<std::pair<QString, QString>> drivers = {
        {u"SQLite3"_s, QStringLiteral(ORVELLA_SQLITE_ODBC_DRIVER)},
        {u"MariaDB"_s, QStringLiteral(ORVELLA_MARIADB_ODBC_DRIVER)},
    };
    QString dataSources;

    if (m_engine == Engine::SQLite) {
        m_databaseName = m_folder.filePath(u"inventory.sqlite"_s);
        // "pk" as the first-run set-up registers it: rows read one by one as they are fetched
        // (StepAPI), not all at once when a query opens; a lock held by another program waited
        // for a second (Timeout), not the driver's own minutes.
        const QList<std::pair<QString, QString>> file = {
            {u"Driver"_s, QStringLiteral(ORVELLA_SQLITE_ODBC_DRIVER)},
            {u"Database"_s, m_databaseName},
        };
        dataSources += section(dataSourceName, file + QList<std::pair<QString, QString>>{{u"NoCreat"_s, u"1"_s},
                                                                                         {u"StepAPI"_s, u"1"_s},
                                                                                         {u"Timeout"_s, u"1000"_s}});
        // The fixture's own creates the file. It never waits long for a lock: the one who holds
        // it is this same thread (a list the code under test has open and not read to its end),
        // so waiting would only delay the error.
        dataSources +=
            section(fixtureSource(m_engine), file + QList<std::pair<QString, QString>>{{u"Timeout"_s, u"1000"_s}});
    } else {
        const QString socket = environment(kSocketVariable);
        const QString port = environment(kPortVariable);
        if ((socket.isEmpty() && port.isEmpty()) || !qEnvironmentVariableIsSet(kPasswordVariable))
            throw platform::Error(
                u"The MariaDB suites need the throwaway server that scripts/test starts: set %1 (or %2) and %3."_s.arg(
                    QString::fromLatin1(kSocketVariable), QString::fromLatin1(kPortVariable),
                    QString::fromLatin1(kPasswordVariable)));
        m_databaseName = newDatabaseName();
        QList<std::pair<QString, QString>> server = {{u"Driver"_s, QStringLiteral(ORVELLA_MARIADB_ODBC_DRIVER)}};
        if (!socket.isEmpty())
            server += {{u"SERVER"_s, u"localhost"_s}, {u"SOCKET"_s, socket}};
        else
            server += {{u"SERVER"_s, u"127.0.0.1"_s}, {u"PORT"_s, port}};
        server += {u"CHARSET"_s, u"utf8mb4"_s};
        const QList<std::pair<QString, QString>> database = {{u"DATABASE"_s, m_databaseName}};
        dataSources += section(dataSourceName, server + database);
        dataSources += section(fixtureSource(m_engine), server + database);
        dataSources += section(kAdminSource, server);
    }

    QString driverSections;
    for (const auto& [name, path] : drivers)
        driverSections += section(name, {{u"Driver"_s, path}});
    writeFile(m_folder.filePath(u"odbcinst.ini"_s), driverSections);
    writeFile(odbcIniPath(), dataSources);

    // From here on every connect of this process reads the fixture's files only.
    for (const char* name : {"ODBCINI", "ODBCSYSINI", "ODBCINSTINI"}) {
        m_savedVariables.append(
            {name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt});
    }
    qputenv("ODBCINI", odbcIniPath().toLocal8Bit());
    qputenv("ODBCSYSINI", m_folder.path().toLocal8Bit());
    qunsetenv("ODBCINSTINI");
    // unixODBC keeps what it has read of "odbc.ini" for some seconds under that name alone,
    // whichever file ODBCINI names; a write through the installer API drops what it kept, so
    // that the next connect reads this fixture's files.
    SQLSetConfigMode(ODBC_USER_DSN);
    const bool written = SQLWritePrivateProfileString("pk", "Description", "Orvella test inventory", "odbc.ini");
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (!written)
        throw platform::Error(u"Cannot register the test data source in %1."_s.arg(odbcIniPath()));

    if (m_engine == Engine::MariaDB) {
        m_admin = connect(kAdminSource, m_engine);
        execute(*m_admin, u"CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin"_s.arg(m_databaseName));
        m_databaseCreated = true;
    }
    m_connection = connect(fixtureSource(m_engine), m_engine);
    loadSchema(QStringLiteral(ORVELLA_SCHEMA_DIR) + u'/' + engineName(m_engine) + u".sql"_s);
}

void TestDatabase::addChangeLog() {
    loadSchema(QStringLiteral(ORVELLA_SCHEMA_DIR) + u'/' + engineName(m_engine) + u"-log.sql"_s);
}

void TestDatabase::loadSchema(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(u"Cannot read the schema %1: %2"_s.arg(path, file.errorString()));
    // The scripts hold one statement per semicolon and comments on lines of their own.
    static const QRegularExpression commentLine(u"^\\s*--.*$"_s, QRegularExpression::MultilineOption);
    const QString script = typed(QString::fromUtf8(file.readAll()).remove(commentLine));
    for (const QString& statement : script.split(u';')) {
        if (statement.trimmed().isEmpty())
            continue;
        try {
            execute(*m_connection, statement.trimmed());
        } catch (const platform::Error& e) {
            throw platform::Error(u"%1 failed at\n%2\n%3"_s.arg(path, statement.trimmed(), e.text()));
        }
    }
}

QString TestDatabase::typed(const QString& script) const {
    if (m_schema == Schema::AsShipped)
        return script;
    // A reference column: an id_ column of text, other than the hub port.
    static const QRegularExpression reference(u"\\b(id_(?!utp_cable\\b)\\w+) (LONGTEXT|TEXT)\\b"_s);
    // MariaDB indexes a text column by a prefix, a number by itself.
    static const QRegularExpression prefix(u"\\b(id_(?!utp_cable\\b)\\w+)\\(255\\)"_s);
    const QString number = m_engine == Engine::MariaDB ? u"INT"_s : u"INTEGER"_s;
    QString result = script;
    result.replace(reference, u"\\1 "_s + number);
    result.replace(prefix, u"\\1"_s);
    return result;
}

void TestDatabase::tearDown() noexcept {
    m_connection.reset();
    if (m_databaseCreated && m_admin) {
        try {
            execute(*m_admin, u"DROP DATABASE IF EXISTS %1"_s.arg(m_databaseName));
        } catch (const platform::Error& e) {
            qWarning("Cannot drop the test database %s: %s", qPrintable(m_databaseName), qPrintable(e.text()));
        }
        m_databaseCreated = false;
    }
    m_admin.reset();
    for (const SavedVariable& variable : std::as_const(m_savedVariables)) {
        if (variable.value)
            qputenv(variable.name, *variable.value);
        else
            qunsetenv(variable.name);
    }
    m_savedVariables.clear();
}

void TestDatabase::exec(const QString& sql, const QStringList& params) {
    execute(*m_connection, sql, params);
}

QList<QStringList> TestDatabase::rows(const QString& sql, const QStringList& params) {
    platform::Query query(*m_connection, u"fixture"_s);
    setStatement(query, sql, params);
    query.open();
    QList<QStringList> result;
    for (int row = 0; row < query.rowCountAskingEngine(); ++row) {
        QStringList values;
        for (int column = 0; column < query.columnCount(); ++column)
            values.append(query.value(row, column));
        result.append(values);
    }
    return result;
}

} // namespace test
