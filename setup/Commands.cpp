#include "Commands.h"

#include "ChangeLog.h"
#include "DataSources.h"
#include "Database.h"
#include "Error.h"
#include "InventoryFiles.h"
#include "InventoryTables.h"
#include "Query.h"
#include "ServerSession.h"
#include "TerminalLogin.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>
#include <functional>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

// The data source and the user that the program opens, fixed in its data module.
const QString kDataSource = u"pk"_s;
const QString kUserName = u"root"_s;

QString whereItIs(const DataSourceEntry& entry) {
    return (entry.user ? u"a user data source in %1"_s : u"a system data source in %1"_s).arg(entry.file);
}

void printAttributes(QTextStream& out, const Attributes& attributes) {
    static const QRegularExpression secret(u"^(pwd|password)$"_s, QRegularExpression::CaseInsensitiveOption);
    for (const auto& [key, value] : attributes)
        out << "  " << key << '=' << (secret.match(key).hasMatch() ? u"(not shown)"_s : value) << '\n';
}

// What a data source reaches, for messages: the database on its server, or the SQLite file.
QString targetOf(const Attributes& attributes) {
    const QString server = attribute(attributes, u"SERVER"_s);
    if (!server.isEmpty())
        return u"the database %1 on the server %2"_s.arg(attribute(attributes, u"DATABASE"_s), server);
    return u"the file %1"_s.arg(attribute(attributes, u"Database"_s));
}

// The engine's own verdict on an SQLite file: empty when it reads as a sound database, else what
// is wrong with it. A file that is no database at all, or whose pages are damaged, would only
// show as tables that cannot be read.
QString sqliteDamage(platform::Database& database) {
    platform::Query query(database, u"setup"_s);
    query.setSql(u"PRAGMA quick_check"_s);
    try {
        query.open();
    } catch (const platform::Error& e) {
        return e.text().trimmed();
    }
    QStringList problems;
    for (; !query.eof(); query.next())
        problems.append(query.value(query.currentRow(), 0));
    return problems == QStringList{u"ok"_s} ? QString() : problems.join(u'\n');
}

// Connects through the data source as the program does and reports its tables; true when all
// of them are there with all their columns.
bool reportTables(const QString& dataSource, const Attributes& attributes, const QList<TableDefinition>& schema,
                  QTextStream& out) {
    const bool sqlite = usesSqliteDriver(attributes);
    platform::Database database;
    try {
        database.open(dataSource, kUserName);
    } catch (const platform::Error& e) {
        out << "The data source " << dataSource << " (" << targetOf(attributes)
            << ") does not connect: " << e.text().trimmed() << '\n';
        return false;
    }
    out << "The data source " << dataSource << " connects (" << database.engineName() << ").\n";
    if (const QString damage = sqlite ? sqliteDamage(database) : QString(); !damage.isEmpty()) {
        out << "The inventory file " << attribute(attributes, u"Database"_s)
            << " is damaged: SQLite cannot read it as a sound database. Restore it from a backup copy.\n"
            << damage << '\n';
        return false;
    }
    const QList<TableState> tables = inspectTables(database, schema);
    for (const QString& line : describeTables(tables))
        out << line << '\n';
    out << (allComplete(inspectTables(database, readSchemaScript(logScriptPath(sqlite ? u"sqlite"_s : u"mariadb"_s))))
                ? "The inventory keeps a change log (db_change_log, db_change_row).\n"
                : "The inventory keeps no change log; orvella-setup upgrade adds one.\n");
    return allComplete(tables);
}

void reportCreated(const QStringList& tables, QTextStream& out) {
    if (!tables.isEmpty())
        out << "Created the tables " << tables.join(u", "_s) << ".\n";
}

void reportLogCreated(const QStringList& tables, QTextStream& out) {
    if (!tables.isEmpty())
        out << "Created the change log's tables " << tables.join(u", "_s) << ".\n";
}

// What completing an inventory made: tables of the inventory and of its change log.
struct MadeTables {
    QStringList inventory;
    QStringList log;
};

void reportCreated(const MadeTables& made, QTextStream& out) {
    reportCreated(made.inventory, out);
    reportLogCreated(made.log, out);
}

void noteShadowedSystemSource(const std::optional<DataSourceEntry>& replaced, QTextStream& out) {
    if (replaced && !replaced->user)
        out << "For this account the new pk takes the place of the system one in " << replaced->file << ".\n";
}

// init --database FILE found a pk already: the person asked for FILE and should learn that pk
// still points elsewhere, rather than find the program opening another inventory.
void noteFileNotTaken(const DataSourceEntry& existing, const QString& file, QTextStream& out) {
    const QString target = attribute(existing.attributes, u"Database"_s);
    if (attribute(existing.attributes, u"SERVER"_s).isEmpty() && QFileInfo(target).absoluteFilePath() == file)
        return;
    out << "The existing pk was left alone: it still points at " << targetOf(existing.attributes) << ", and " << file
        << " was not made. Pass --replace to point pk at " << file << ".\n";
}

QString defaultInventoryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/orvella/inventory.sqlite"_s;
}

// The tables the inventory file lacks, its change log's included, made through the SQLite driver.
MadeTables completeInventory(const QString& driver, const QString& file, const QList<TableDefinition>& schema) {
    platform::Database database;
    openSqliteFile(database, driver, file);
    MadeTables made{createMissingTables(database, schema), {}};
    made.log = createMissingTables(database, readSchemaScript(logScriptPath(u"sqlite"_s)));
    return made;
}

// A new inventory, built aside in the same folder and moved in whole, so an interrupted run
// leaves no half-made inventory. False when a file of that name appeared meanwhile; it is then
// left as it is.
bool createInventory(const QString& driver, const QString& file, const QList<TableDefinition>& schema) {
    FileAside partial(file);
    completeInventory(driver, partial.path(), schema);
    return partial.moveIn();
}

void requirePlainName(const QString& name) {
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!plain.match(name).hasMatch())
        throw platform::Error(u"The database name '%1' is not a plain name: it may hold only the Latin letters A-Z "
                              u"and a-z, the digits 0-9 and _, and must not start with a digit (Cyrillic and other "
                              u"letters are not allowed)."_s.arg(name));
}

// On a connection to the server: the database, made when missing with the text rules the
// schema relies on.
void ensureServerDatabase(platform::Database& server, const QString& name, QTextStream& out) {
    platform::Query query(server, u"setup"_s);
    query.setSql(u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :name"_s);
    query.setParam(0, name);
    query.open();
    if (!query.isEmpty())
        return;
    query.close();
    query.setSql(
        u"CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin"_s.arg(server.quoteIdentifier(name)));
    query.execSql();
    out << "Created the database " << name << ".\n";
}

// A new Debian server lets its root in only through the unix socket, as the system's root, so
// no password typed here can be right: the person needs the step that gives root one.
QString refusedAccountHint(const platform::Error& e) {
    constexpr int kAccessDenied = 1045;
    constexpr int kHostNotAllowed = 1130;
    constexpr int kAccessDeniedNoPassword = 1698;
    const int code = e.nativeCode();
    if (e.sqlState() != u"28000"_s && code != kAccessDenied && code != kHostNotAllowed &&
        code != kAccessDeniedNoPassword)
        return {};
    return u"\nThe server did not let root in. A new Debian server has no password for root that can "
           u"be typed: on the server, give it one through sudo mariadb with\n"
           u"  ALTER USER root@localhost IDENTIFIED VIA unix_socket OR mysql_native_password USING PASSWORD('...');\n"
           u"or, for a server on another machine, make an account root@'this machine'; orvella-setup(1), ACCESS "
           u"DENIED, shows both. Then run this again."_s;
}

// Connects through a scratch data source; a refusal names the server and the database it was
// for, says that nothing changed and keeps the driver's own words, without the scratch source's
// name, which means nothing to the person.
void connectScratch(platform::Database& database, const QString& serverName, const QString& databaseName) {
    try {
        database.open(ScratchDataSource::name, kUserName);
    } catch (const platform::Error& e) {
        QStringList detail = e.text().trimmed().split(u'\n');
        detail.removeIf([](const QString& line) { return line.contains(ScratchDataSource::name); });
        throw platform::Error(
            u"Cannot connect to the MariaDB server %1 as %2 for the database %3; nothing changed.\n%4%5"_s.arg(
                serverName, kUserName, databaseName, detail.join(u'\n'), refusedAccountHint(e)));
    }
}

// The driver's timeouts, written into the data source so that they show there and can be changed
// there: a server that stops answering is reported within seconds instead of freezing the window.
Attributes serverTimeouts() {
    Attributes timeouts;
    for (const auto& [key, value] : platform::serverSession::kMariaDbTimeouts)
        timeouts.append({QString::fromLatin1(key), QString::fromLatin1(value)});
    return timeouts;
}

} // namespace

int runInit(const InitOptions& options, QTextStream& out) {
    TerminalLogin login(passwordSource(options));
    login.setPasswordIgnored(true);
    const std::optional<DataSourceEntry> existing = findDataSource(kDataSource);
    const QString file =
        QFileInfo(options.database.isEmpty() ? defaultInventoryPath() : options.database).absoluteFilePath();
    if (existing && !options.replace) {
        out << "The data source pk already exists, " << whereItIs(*existing) << "; nothing changed.\n";
        if (!options.database.isEmpty())
            noteFileNotTaken(*existing, file, out);
        return Success;
    }
    const QString driver = findDriver(u"libsqlite3odbc.so"_s, u"libsqliteodbc"_s, options.driver);
    const QList<TableDefinition> schema = readSchemaScript(schemaScriptPath(u"sqlite"_s));

    if (!QFileInfo::exists(file) && createInventory(driver, file, schema)) {
        out << "Created the empty inventory " << file << ".\n";
    } else {
        out << "Keeping the existing inventory " << file << ".\n";
        reportCreated(completeInventory(driver, file, schema), out);
    }

    // StepAPI: rows are read as the lists need them. Timeout: a lock that another program holds
    // on the file is waited for a second (the driver waits twice per statement, so an operation
    // stops after about two), then refused with an error; the driver alone waits minutes, and the
    // window would freeze as long.
    const Attributes pk = Attributes{{u"Description"_s, u"Orvella inventory"_s}} + sqliteFileSource(driver, file) +
                          Attributes{{u"StepAPI"_s, u"1"_s}, {u"Timeout"_s, u"1000"_s}};
    writeUserDataSource(kDataSource, pk);
    out << "Registered the data source pk in " << userIniPath() << " for " << file << ".\n";
    noteShadowedSystemSource(existing, out);
    return reportTables(kDataSource, pk, schema, out) ? Success : Failure;
}

int runMariaDb(const MariaDbOptions& options, QTextStream& out) {
    TerminalLogin login(passwordSource(options));
    login.sharePassword(kDataSource, ScratchDataSource::name);
    requirePlainName(options.database);
    const std::optional<DataSourceEntry> existing = findDataSource(kDataSource);
    if (existing && !options.replace) {
        out << "The data source pk already exists, " << whereItIs(*existing)
            << "; nothing changed. Pass --replace to point it at the server.\n";
        return Failure;
    }
    const QString driver = findDriver(u"libmaodbc.so"_s, u"odbc-mariadb"_s, options.driver);
    const QList<TableDefinition> schema = readSchemaScript(schemaScriptPath(u"mariadb"_s));

    Attributes server = {
        {u"Driver"_s, driver}, {u"SERVER"_s, options.server}, {u"PORT"_s, QString::number(options.port)}};
    if (!options.socket.isEmpty())
        server.append({u"SOCKET"_s, options.socket});
    const Attributes charset = {{u"CHARSET"_s, u"utf8mb4"_s}};
    const QString serverName = options.socket.isEmpty() ? u"%1:%2"_s.arg(options.server).arg(options.port)
                                                        : u"%1 (socket %2)"_s.arg(options.server, options.socket);
    // The server is checked before anything is registered: a refused connect changes nothing.
    // The database is then reached by a connection of its own (the driver mishandles a USE).
    {
        ScratchDataSource scratch(server + charset);
        platform::Database database;
        connectScratch(database, serverName, options.database);
        ensureServerDatabase(database, options.database, out);
    }
    {
        ScratchDataSource scratch(server + Attributes{{u"DATABASE"_s, options.database}} + charset);
        platform::Database database;
        connectScratch(database, serverName, options.database);
        reportCreated(createMissingTables(database, schema), out);
        reportLogCreated(createMissingTables(database, readSchemaScript(logScriptPath(u"mariadb"_s))), out);
    }

    const Attributes pk = Attributes{{u"Description"_s, u"Orvella inventory on %1"_s.arg(serverName)}} + server +
                          Attributes{{u"DATABASE"_s, options.database}} + charset + serverTimeouts();
    writeUserDataSource(kDataSource, pk);
    out << "Registered the data source pk in " << userIniPath() << " for the database " << options.database << " on "
        << serverName << ".\n";
    noteShadowedSystemSource(existing, out);
    return reportTables(kDataSource, pk, schema, out) ? Success : Failure;
}

namespace {

std::optional<DataSourceEntry> programDataSource(QTextStream& out) {
    std::optional<DataSourceEntry> entry = findDataSource(kDataSource);
    if (!entry) {
        out << "There is no data source pk (looked in " << userIniPath() << " and " << systemIniPath()
            << "). Make one with orvella-setup init or orvella-setup mariadb.\n";
    }
    return entry;
}

// Runs a command's work on the inventory pk names, connected as the program connects; Failure
// when there is no pk.
int onInventory(const CommonOptions& options, QTextStream& out,
                const std::function<int(platform::Database&, const DataSourceEntry&)>& work) {
    TerminalLogin login(passwordSource(options));
    const std::optional<DataSourceEntry> entry = programDataSource(out);
    if (!entry)
        return Failure;
    login.setPasswordIgnored(usesSqliteDriver(entry->attributes));
    platform::Database database;
    database.open(kDataSource, kUserName);
    return work(database, *entry);
}

QString engineScriptName(const DataSourceEntry& entry) {
    return usesSqliteDriver(entry.attributes) ? u"sqlite"_s : u"mariadb"_s;
}

} // namespace

int runUpgrade(const CommonOptions& options, QTextStream& out) {
    return onInventory(options, out, [&out](platform::Database& database, const DataSourceEntry& entry) {
        // Only an inventory gets a log: a data source that reaches something else is left alone.
        const QList<TableState> tables =
            inspectTables(database, readSchemaScript(schemaScriptPath(engineScriptName(entry))));
        if (!allComplete(tables)) {
            for (const QString& line : describeTables(tables))
                out << line << '\n';
            out << "The data source pk reaches no complete inventory; nothing changed.\n";
            return Failure;
        }
        const QStringList made =
            createMissingTables(database, readSchemaScript(logScriptPath(engineScriptName(entry))));
        if (made.isEmpty())
            out << "The inventory keeps a change log already; nothing changed.\n";
        else
            reportLogCreated(made, out);
        return Success;
    });
}

int runLog(const LogOptions& options, QTextStream& out) {
    return onInventory(options, out, [&](platform::Database& database, const DataSourceEntry&) {
        changelog::ChangeLog log(database);
        if (!log.present()) {
            out << "The inventory keeps no change log; orvella-setup upgrade adds one. Nothing changed.\n";
            return Failure;
        }
        const qint64 removed = log.pruneBefore(options.pruneBefore);
        out << "Removed " << removed << (removed == 1 ? " entry" : " entries") << " made before " << options.pruneBefore
            << " (UTC) from the change log, with their rows.\n";
        return Success;
    });
}

int runCheck(const CommonOptions& options, QTextStream& out) {
    TerminalLogin login(passwordSource(options));
    const std::optional<DataSourceEntry> entry = programDataSource(out);
    if (!entry)
        return Failure;
    out << "The data source pk is " << whereItIs(*entry) << ":\n";
    printAttributes(out, entry->attributes);
    // Without it unixODBC answers "Data source name not found", which sends the person looking
    // for a pk that is right there.
    if (attribute(entry->attributes, u"Driver"_s).isEmpty()) {
        out << "The data source pk has no Driver= line, so ODBC cannot open it. Add one that names the driver "
               "library by its absolute path, or make pk anew with orvella-setup init --replace or orvella-setup "
               "mariadb --replace.\n";
        return Failure;
    }
    const bool sqlite = usesSqliteDriver(entry->attributes);
    login.setPasswordIgnored(sqlite);
    const QList<TableDefinition> schema = readSchemaScript(schemaScriptPath(sqlite ? u"sqlite"_s : u"mariadb"_s));
    return reportTables(kDataSource, entry->attributes, schema, out) ? Success : Failure;
}

} // namespace setup
