#pragma once

#include "TerminalLogin.h"

#include <QString>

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

struct MariaDbOptions : CommonOptions {
    QString server = QStringLiteral("localhost");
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
// whether the inventory keeps a change log.
int runCheck(const CommonOptions& options, QTextStream& out);
// upgrade: adds the change log's tables to the inventory pk names, and changes nothing else.
int runUpgrade(const CommonOptions& options, QTextStream& out);
// log --prune-before DATE: removes the change log's entries made before the day, with their rows.
int runLog(const LogOptions& options, QTextStream& out);

} // namespace setup
