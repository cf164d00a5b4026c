#pragma once

#include "Database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace test {

// The engines a database suite runs against; each suite is registered once per engine and
// learns its engine from ORVELLA_TEST_ENGINE ("sqlite", the default, or "mariadb").
enum class Engine { SQLite, MariaDB };

// The engine of this test process. Throws platform::Error for an unknown name.
Engine testEngine();
QString engineName(Engine engine);

// The password of "root" that the data source pk of a TestDatabase accepts: for MariaDB the one
// in ORVELLA_TEST_MARIADB_PASSWORD, for SQLite (whose driver ignores it) a fixed text.
QString testPassword();

// How the tables' columns are typed: as the schema scripts type them, or with every reference
// to another table's key (id_machine, id_user, …, not the hub port id_utp_cable) a whole number
// (SQLite INTEGER, MariaDB INT), as an inventory made by other means may have them.
enum class Schema { AsShipped, IntegerReferences };

// A throwaway inventory for one test, reached the way the program reaches its own: through the
// ODBC data source "pk" as user "root".
//
// While it lives, ODBCINI and ODBCSYSINI point at an odbc.ini and odbcinst.ini of its own in a
// temporary folder, so nothing of the machine's ODBC configuration takes part, and "pk" names:
//  - for SQLite, a new database file in that folder;
//  - for MariaDB, a new database of its own on the server that ORVELLA_TEST_MARIADB_SOCKET
//    (or ORVELLA_TEST_MARIADB_PORT on 127.0.0.1) and ORVELLA_TEST_MARIADB_PASSWORD name; it is
//    created through an administrative data source and dropped again by the destructor. Its
//    name is unique to the process and the fixture, so suites may run side by side.
// Either way the twelve tables of the engine's schema script are there, empty.
//
// exec() and rows() seed and read back rows through a connection of the fixture's own, apart
// from any connection the code under test opens. The program reads each window of a list to its
// end, so a list it holds open does not keep the SQLite file locked against exec().
//
// A suite built with ORVELLA_TEST_MAIN turns an exception that escapes a test function into a
// failure of that function, with the exception's text.
//
// Every failure throws platform::Error with a text that says what went wrong; in a test,
// create the fixture inside QVERIFY_THROWS_NO_EXCEPTION to see it as a test failure.
class TestDatabase {
public:
    static inline const QString dataSourceName = QStringLiteral("pk");
    static inline const QString userName = QStringLiteral("root");

    explicit TestDatabase(Schema schema = Schema::AsShipped);
    explicit TestDatabase(Engine engine, Schema schema = Schema::AsShipped);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return m_engine; }
    // For MariaDB the database's name, for SQLite the path of the file.
    const QString& databaseName() const { return m_databaseName; }
    // The odbc.ini that ODBCINI names while the fixture lives.
    QString odbcIniPath() const;
    // Sets one entry of the data source "pk" there, through the installer API, which also drops
    // what unixODBC kept of the file. A null value removes the entry.
    void setDataSourceEntry(const char* key, const QString& value);

    // Adds the change log's two tables, as the engine's log script makes them, so that the
    // program records its changes in this inventory.
    void addChangeLog();

    // Runs one statement; params fill its ":name" placeholders in their order of appearance.
    void exec(const QString& sql, const QStringList& params = {});
    // Runs one query and returns all its rows, each as its values in column order (a null as "").
    QList<QStringList> rows(const QString& sql, const QStringList& params = {});

    // The fixture's own connection.
    platform::Database& connection() { return *m_connection; }

private:
    struct SavedVariable {
        const char* name;
        std::optional<QByteArray> value;
    };

    void setUp();
    void tearDown() noexcept;
    void loadSchema(const QString& path);
    // The script's statements with the columns typed as m_schema says.
    QString typed(const QString& script) const;

    Engine m_engine;
    Schema m_schema;
    QTemporaryDir m_folder;
    QList<SavedVariable> m_savedVariables;
    QString m_databaseName;
    bool m_databaseCreated = false;
    std::unique_ptr<platform::Database> m_admin;
    std::unique_ptr<platform::Database> m_connection;
};

} // namespace test
