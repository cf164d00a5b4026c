#pragma once

#include "TerminalLogin.h"

#include <QList>
#include <QString>
#include <optional>

class QTextStream;

namespace setup {

// What the commands share of the command line.
struct CommonOptions {
    // Replace a data source pk that exists already (never done without it).
    bool replace = false;
    // Read the password from standard input instead of asking on the terminal.
    bool passwordFromStandardInput = false;
    // The ODBC driver library, when not the one Debian installs.
    QString driver;
};

struct InitOptions : CommonOptions {
    // The inventory file; empty for the default in the user's data folder.
    QString database;
};

// One server of a data source, as --server names it (host or host:port).
struct ServerAddress {
    QString host;
    // 0 when the address names none: then --port's, or the driver's default.
    int port = 0;
};

// The servers of a comma-separated list of host[:port]; no value when an item is empty, has more
// than one colon or names no port from 1 to 65535.
std::optional<QList<ServerAddress>> parseServerList(const QString& list);

struct MariaDbOptions : CommonOptions {
    // One server, or the nodes of a cluster: the driver tries them in this order at every
    // connect, and takes the first that answers.
    QList<ServerAddress> servers{{QStringLiteral("localhost"), 0}};
    int port = 3306;
    QString socket;
    QString database = QStringLiteral("orvella");
};

struct LogOptions : CommonOptions {
    // Entries made before this day (YYYY-MM-DD, UTC) are removed with their rows.
    QString pruneBefore;
};

// Where the password is read: standard input with --password-stdin, else the terminal.
inline TerminalLogin::Source passwordSource(const CommonOptions& options) {
    return options.passwordFromStandardInput ? TerminalLogin::Source::StandardInput : TerminalLogin::Source::Terminal;
}

// Exit codes of the commands.
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// init: the embedded SQLite inventory with the schema and the user data source pk for it, when
// no pk exists; an existing pk, inventory file or table is left as it is.
int runInit(const InitOptions& options, QTextStream& out);
// mariadb: connects to the server first (asking the password), creates the database and the
// tables it lacks, then registers pk for it and checks pk.
int runMariaDb(const MariaDbOptions& options, QTextStream& out);
// check: where pk points, whether it connects, whether every table and column is there, and
// whether the inventory keeps a change log; of a server, whether each one it names answers, and
// of a node of a Galera cluster the cluster's size and the node's state.
int runCheck(const CommonOptions& options, QTextStream& out);
// upgrade: adds the change log's tables to the inventory pk names, and changes nothing else.
int runUpgrade(const CommonOptions& options, QTextStream& out);
// log --prune-before DATE: removes the change log's entries made before the day, with their rows.
int runLog(const LogOptions& options, QTextStream& out);

} // namespace setup
