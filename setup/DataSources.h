#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <utility>

namespace platform {
class Database;
}

namespace setup {

// The data source and the user that the program opens, fixed in its data module.
inline const QString kProgramDataSource = QStringLiteral("pk");
inline const QString kProgramUser = QStringLiteral("root");

// The keys and values of one data source, in the order they are written.
using Attributes = QList<std::pair<QString, QString>>;

QString attribute(const Attributes& attributes, const QString& key);

// A data source as unixODBC's driver manager finds it: in the user's odbc.ini first, then in
// the system's.
struct DataSourceEntry {
    bool user = true;
    QString file;
    Attributes attributes;
};

// The files unixODBC reads: the user's is the one ODBCINI names, else .odbc.ini in the home
// folder of the account (not $HOME); the system's is odbc.ini in ODBCSYSINI, else in /etc.
QString userIniPath();
QString systemIniPath();

// The data source of that name (compared without regard to case, as ODBC does), read through
// the ODBC installer library.
std::optional<DataSourceEntry> findDataSource(const QString& name);

// Connects to the data source as the program's user, asking for the password. Throws
// platform::Error saying so when no data source has that name or it does not connect.
void openDataSource(platform::Database& database, const QString& name);

// Writes the section [name] into the user's odbc.ini: in place of a section of that name when
// there is one, appended otherwise. Every other line of the file stays byte for byte as it was
// (the installer library would rewrite the whole file in its own format and drop comments).
// Throws platform::Error when the file cannot be written.
void writeUserDataSource(const QString& name, const Attributes& attributes);

// Makes this process read the configuration files anew. unixODBC keeps what it has read of
// odbc.ini for some seconds and forgets it only on a write through its installer API.
void forgetCachedConfiguration();

// A data source that exists only for this process while the object lives: ODBCINI points at
// an odbc.ini of its own in a temporary folder. The set-up reaches a database through it
// before (or without) registering pk.
class ScratchDataSource {
public:
    explicit ScratchDataSource(const Attributes& attributes);
    ~ScratchDataSource();
    ScratchDataSource(const ScratchDataSource&) = delete;
    ScratchDataSource& operator=(const ScratchDataSource&) = delete;

    static inline const QString name = QStringLiteral("orvella-setup");

private:
    QTemporaryDir m_folder;
    std::optional<QByteArray> m_previousOdbcIni;
};

// The absolute path of an ODBC driver library: the one given, else the first of Debian's ODBC
// library folders that holds it. A bare file name would make unixODBC answer with a
// misleading "Data source name not found". Throws platform::Error naming the Debian package.
QString findDriver(const QString& library, const QString& package, const QString& given);

// True when the data source is served by the SQLite driver, which ignores the password.
bool usesSqliteDriver(const Attributes& attributes);

} // namespace setup
