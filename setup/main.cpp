// orvella-setup: sets up the ODBC data source pk that Orvella opens.
//
//   orvella-setup init [--database FILE] [--replace]
//   orvella-setup mariadb --server HOST [--port N] [--socket PATH] [--database NAME] [--replace]
//   orvella-setup check
//   orvella-setup upgrade
//   orvella-setup log --prune-before DATE
//   orvella-setup copy --from DSN | --from-file FILE [--to DSN] [--append]
//   orvella-setup backup FILE
//   orvella-setup restore FILE [--append]
//   orvella-setup report MACHINE | --id N [--unix-newlines] [--show-passwords]
//
// See orvella-setup(1).

#include "Commands.h"
#include "Error.h"
#include "Interruption.h"
#include "InventoryCommands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Turns the command line of orvella-setup into one filled options structure, hands it to the
// setup:: function that does the work, and settles the exit status. main parses, answers help and
// version, refuses empty values and calls run, which picks the command's branch. That branch
// checks options and operands first and reads values afterwards. The helpers share one const
// CommandLine, which pairs the parser with the option objects used to query it. Wrong usage leaves
// through usageError, which does not return, while a platform::Error thrown by a command is caught
// in main and ends as a failure status.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption database{u"database"_s, u"init: the inventory file; mariadb: the database's name."_s,
                                u"file|name"_s};
    QCommandLineOption replace{u"replace"_s, u"Replace a data source pk that exists already."_s};
    QCommandLineOption passwordStdin{
        u"password-stdin"_s, u"Read the password of root from standard input, a line per data source that asks."_s};
    QCommandLineOption driver{u"driver"_s, u"The ODBC driver library, when not the one Debian installs."_s, u"path"_s};
    QCommandLineOption server{u"server"_s, u"mariadb: the server's host name or address."_s, u"host"_s};
    QCommandLineOption port{u"port"_s, u"mariadb: the server's TCP port (3306)."_s, u"number"_s};
    QCommandLineOption socket{u"socket"_s, u"mariadb: the server's unix socket, for a server on this machine."_s,
                              u"path"_s};
    QCommandLineOption from{u"from"_s, u"copy: the data source to copy from."_s, u"dsn"_s};
    QCommandLineOption fromFile{u"from-file"_s, u"copy: the SQLite inventory file to copy from."_s, u"file"_s};
    QCommandLineOption to{u"to"_s, u"copy: the data source to copy into (pk)."_s, u"dsn"_s};
    QCommandLineOption append{u"append"_s, u"copy, restore: add to the rows the target holds instead of refusing."_s};
    QCommandLineOption id{u"id"_s, u"report: the machine by its number instead of its name."_s, u"number"_s};
    QCommandLineOption unixNewlines{u"unix-newlines"_s, u"report: end lines with \\n instead of \\r\\n."_s};
    QCommandLineOption showPasswords{u"show-passwords"_s,
                                     u"report: print the accounts' passwords instead of ********."_s};
    QCommandLineOption pruneBefore{
        u"prune-before"_s, u"log: remove the change log's entries made before the day (UTC)."_s, u"YYYY-MM-DD"_s};

    // Members are initialised in the order they are declared, so this list has to stay below the
    // options it copies. The constructor registers the options from here and parseFailure takes
    // the known names from here: an option left out would be refused as unknown.
    const QList<QCommandLineOption> all{database, replace, passwordStdin, driver,        server,
                                        port,     socket,  from,          fromFile,      to,
                                        append,   id,      unixNewlines,  showPasswords, pruneBefore};

    CommandLine() {
        parser.setApplicationDescription(
            u"Sets up the ODBC data source pk that Orvella opens, copies, backs up and restores the inventory behind "
            u"it and prints a machine's summary."_s);
        parser.addPositionalArgument(u"command"_s,
                                     u"init, mariadb, check, upgrade, copy, backup, restore, report or log"_s);
        // The square brackets only shape the help text. QCommandLineParser does not count
        // positional arguments, so operand and refuseMoreThan do that for each command.
        parser.addPositionalArgument(u"argument"_s, u"backup, restore: the file; report: the machine's name"_s,
                                     u"[argument]"_s);
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions(all);
    }
};

// Declared ahead of its definition because refuseEmptyValues calls it first, and [[noreturn]] has
// to stand on the first declaration.
[[noreturn]] void usageError(const QString& text);

// Where a command line went wrong: the first argument before "--" that begins with "-" and names
// no option (a file name that begins with "-" among them), or the parser's own words.
QString parseFailure(const CommandLine& line, const QStringList& arguments) {
    QStringList known;
    for (const QCommandLineOption& option : line.all)
        known += option.names();
    // The parser's own help and version options are not in line.all. Without these names a -h next
    // to some other mistake would be reported as the unknown option.
    known += {u"h"_s, u"help"_s, u"?"_s, u"v"_s, u"version"_s};
    // Element 0 is the program's own name, not an argument to judge.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == u"--"_s)
            break;
        // A lone "-" counts as an operand, not as an option.
        if (!argument.startsWith(u'-') || argument == u"-"_s)
            continue;
        // Strips one or two dashes and whatever follows the first "=": "--colour=red" is looked up
        // as "colour", while the message quotes the argument whole.
        const QString name = argument.mid(argument.startsWith(u"--"_s) ? 2 : 1).section(u'=', 0, 0);
        if (!known.contains(name))
            return u"unknown option '%1' (a file name that begins with - goes after --, as in: -- %1)."_s.arg(argument);
    }
    // Reached when the names that begin with a dash are all known, for example when --port stands
    // last with no number after it.
    return line.parser.errorText() + u'.';
}

// An option given with an empty value ("--from-file=") names nothing.
void refuseEmptyValues(const CommandLine& line) {
    // These are the options that take a value; the flags are left out. isSet is needed because an
    // option that was not given reads as an empty value too, and that is no mistake.
    for (const QCommandLineOption* option : {&line.database, &line.driver, &line.server, &line.port, &line.socket,
                                             &line.from, &line.fromFile, &line.to, &line.id, &line.pruneBefore})
        if (line.parser.isSet(*option) && line.parser.value(*option).isEmpty())
            usageError(u"--%1 was given an empty value."_s.arg(option->names().first()));
}

// std::exit does not unwind the stack, so main's QTextStream is neither destroyed nor flushed on
// this way out. Keep the calls ahead of the setup:: call of a branch, as they are now, so that no
// command output is pending.
[[noreturn]] void usageError(const QString& text) {
    std::fprintf(stderr, "orvella-setup: %s\nTry orvella-setup --help.\n", qPrintable(text));
    std::exit(setup::UsageError);
}

// Looks at the options that were really given and stops at the first one the command does not
// take: "check --replace" ends with "--replace is no option of check." A branch has to call this
// before it reads values, or an option that does not apply would be ignored in silence.
void allowOnly(const CommandLine& line, const QString& command, const QList<const QCommandLineOption*>& allowed) {
    for (const QString& name : line.parser.optionNames()) {
        bool known = false;
        for (const QCommandLineOption* option : allowed)
            known = known || option->names().contains(name);
        if (!known)
            usageError(u"--%1 is no option of %2."_s.arg(name, command));
    }
}

// Fills the part that the options structures of the commands have in common. It reads all three
// options even for commands that refuse some of them; after allowOnly those can only be unset,
// which gives false or an empty string.
void readCommon(const CommandLine& line, setup::CommonOptions& options) {
    options.replace = line.parser.isSet(line.replace);
    options.passwordFromStandardInput = line.parser.isSet(line.passwordStdin);
    options.driver = line.parser.value(line.driver);
}

// Refuses arguments after the command's name beyond the `count` it takes.
void refuseMoreThan(const CommandLine& line, const QString& command, qsizetype count) {
    const QStringList operands = line.parser.positionalArguments().mid(1);
    // Names the first argument too many: for "backup a b" with a count of 1 the operands are a and
    // b, and at(1) is b.
    if (operands.size() > count)
        usageError(u"%1 takes no argument '%2'."_s.arg(command, operands.at(count)));
}

// The one argument after the command's name; `missing` says what it should have been.
QString operand(const CommandLine& line, const QString& command, const QString& missing) {
    refuseMoreThan(line, command, 1);
    // Index 0 holds the command's name, so fewer than two means that the argument is missing.
    if (line.parser.positionalArguments().size() < 2)
        usageError(missing);
    QString given = line.parser.positionalArguments().at(1);
    // A shell passes "" as an argument that is present but empty, so the count above does not
    // catch it.
    if (given.isEmpty())
        usageError(u"%1 was given an empty name; %2"_s.arg(command, missing));
    return given;
}

int runReportCommand(const CommandLine& line, const QString& command, QTextStream& out) {
    allowOnly(line, command, {&line.passwordStdin, &line.id, &line.unixNewlines, &line.showPasswords});
    setup::ReportOptions options;
    readCommon(line, options);
    // The number and the name exclude each other: with --id no operand is accepted, without it
    // exactly one is required.
    if (line.parser.isSet(line.id)) {
        refuseMoreThan(line, command, 0);
        options.machineId = line.parser.value(line.id);
        // At most 18 digits, so the number fits a signed 64-bit integer, whose largest value has
        // 19. Signs and letters are refused: neither "-5" nor "12a" matches. The value is passed
        // on as text.
        static const QRegularExpression number(u"^[0-9]{1,18}$"_s);
        if (!number.match(options.machineId).hasMatch())
            usageError(u"--id needs a machine's number."_s);
    } else {
        options.machineName = operand(line, command, u"report needs a machine's name, or --id and its number."_s);
    }
    options.unixNewlines = line.parser.isSet(line.unixNewlines);
    options.showPasswords = line.parser.isSet(line.showPasswords);
    return setup::runReport(options, out);
}

int runCopyCommand(const CommandLine& line, const QString& command, QTextStream& out) {
    allowOnly(line, command, {&line.passwordStdin, &line.driver, &line.from, &line.fromFile, &line.to, &line.append});
    refuseMoreThan(line, command, 0);
    setup::CopyOptions options;
    readCommon(line, options);
    // The two flags are equal when both options are given and also when neither is, so this one
    // test refuses both cases. Past it, exactly one of from and fromFile is filled.
    if (line.parser.isSet(line.from) == line.parser.isSet(line.fromFile))
        usageError(u"copy needs either --from and a data source or --from-file and a file."_s);
    options.from = line.parser.value(line.from);
    options.fromFile = line.parser.value(line.fromFile);
    // Assigned only when given; otherwise the target that CopyOptions starts with stays in place.
    if (line.parser.isSet(line.to))
        options.to = line.parser.value(line.to);
    options.append = line.parser.isSet(line.append);
    return setup::runCopy(options, out);
}

int runFileCommand(const CommandLine& line, const QString& command, QTextStream& out) {
    const bool restore = command == u"restore"_s;
    QList<const QCommandLineOption*> allowed{&line.passwordStdin, &line.driver};
    // backup and restore share this function but not this option. For backup allowOnly has refused
    // --append, so options.append below is false there.
    if (restore)
        allowed.append(&line.append);
    allowOnly(line, command, allowed);
    setup::BackupOptions options;
    readCommon(line, options);
    options.file = operand(line, command, u"%1 needs the file's name."_s.arg(command));
    options.append = line.parser.isSet(line.append);
    return restore ? setup::runRestore(options, out) : setup::runBackup(options, out);
}

int run(const CommandLine& line, const QString& command, QTextStream& out) {
    if (command == u"report"_s)
        return runReportCommand(line, command, out);
    if (command == u"copy"_s)
        return runCopyCommand(line, command, out);
    if (command == u"backup"_s || command == u"restore"_s)
        return runFileCommand(line, command, out);
    // The commands handled above count their own operands; the ones below take none. As this comes
    // before the name is recognised, "foo bar" is refused for the argument 'bar', and "foo" alone
    // reaches the unknown command at the end.
    refuseMoreThan(line, command, 0);
    const QList<const QCommandLineOption*> common = {&line.replace, &line.passwordStdin, &line.driver};
    if (command == u"init"_s) {
        allowOnly(line, command, common + QList<const QCommandLineOption*>{&line.database});
        setup::InitOptions options;
        readCommon(line, options);
        options.database = line.parser.value(line.database);
        return setup::runInit(options, out);
    }
    if (command == u"mariadb"_s) {
        allowOnly(line, command,
                  common + QList<const QCommandLineOption*>{&line.database, &line.server, &line.port, &line.socket});
        setup::MariaDbOptions options;
        readCommon(line, options);
        if (!line.parser.isSet(line.server))
            usageError(u"mariadb needs --server."_s);
        options.server = line.parser.value(line.server);
        // Without --port the initial value of MariaDbOptions stands. toInt reports text such as
        // "abc" through ok, while "70000" converts and is stopped by the range.
        if (line.parser.isSet(line.port)) {
            bool ok = false;
            options.port = line.parser.value(line.port).toInt(&ok);
            if (!ok || options.port < 1 || options.port > 65535)
                usageError(u"--port needs a port number from 1 to 65535."_s);
        }
        options.socket = line.parser.value(line.socket);
        // Here a name that was not given keeps the structure's own default, whereas init passes on
        // an empty string.
        if (line.parser.isSet(line.database))
            options.database = line.parser.value(line.database);
        return setup::runMariaDb(options, out);
    }
    if (command == u"check"_s || command == u"upgrade"_s) {
        allowOnly(line, command, {&line.passwordStdin});
        setup::CommonOptions options;
        readCommon(line, options);
        return command == u"check"_s ? setup::runCheck(options, out) : setup::runUpgrade(options, out);
    }
    if (command == u"log"_s) {
        allowOnly(line, command, {&line.passwordStdin, &line.pruneBefore});
        setup::LogOptions options;
        readCommon(line, options);
        options.pruneBefore = line.parser.value(line.pruneBefore);
        // One test covers both mistakes: a missing option reads as an empty string, which is no
        // date, and a day such as 2023-02-30 is well written but invalid.
        if (!QDate::fromString(options.pruneBefore, u"yyyy-MM-dd"_s).isValid())
            usageError(u"log needs --prune-before and a day written YYYY-MM-DD."_s);
        return setup::runLog(options, out);
    }
    usageError(u"unknown command '%1'."_s.arg(command));
}

// The status once the output is out: a run that could not write all it printed (a full disk, a
// closed pipe) did not do all it was asked, and a run that a signal interrupted says which.
int finalStatus(int status) {
    // fflush reports what fails now; ferror also remembers a write that failed earlier, while the
    // command was running.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "orvella-setup: cannot write to standard output: %s\n", std::strerror(errno));
        // Only a success is turned into a failure. A status that already tells of another problem
        // is kept.
        status = status == setup::Success ? setup::Failure : status;
    }
    // Comes last so that a signal outweighs the other outcomes. It follows the shell's convention:
    // SIGINT is 2, so the status is 130.
    if (const int signal = setup::interruptingSignal())
        return 128 + signal;
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // A file size limit (ulimit -f) reached while a backup is written ends the write with an error,
    // and the half-made file is removed, instead of the signal ending the program there.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"orvella-setup"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVELLA_VERSION));

    CommandLine line;
    // parse, unlike process, hands a failure back instead of printing it and exiting. That lets
    // parseFailure choose the words, and it is why help and version have to be answered by hand
    // below.
    if (!line.parser.parse(QCoreApplication::arguments()))
        usageError(parseFailure(line, QCoreApplication::arguments()));
    // showHelp and showVersion end the program themselves. They come before the other checks, so
    // help is given even when no command is named.
    if (line.parser.isSet(u"help"_s))
        line.parser.showHelp(setup::Success);
    if (line.parser.isSet(u"version"_s))
        line.parser.showVersion();
    refuseEmptyValues(line);
    const QStringList arguments = line.parser.positionalArguments();
    if (arguments.isEmpty())
        usageError(u"name one command: init, mariadb, check, upgrade, copy, backup, restore, report or log."_s);

    // A command that throws never assigns its status, so this value is what remains after the
    // catch.
    int status = setup::Failure;
    {
        // The inner block destroys the stream before finalStatus runs. Its destructor flushes the
        // remaining text into stdout, and only then can the check there see whether all of it was
        // written.
        QTextStream out(stdout);
        try {
            status = run(line, arguments.first(), out);
        } catch (const platform::Error& e) {
            // Flushed first, so that what the command printed before it failed comes ahead of the
            // error message.
            out.flush();
            std::fprintf(stderr, "orvella-setup: %s\n", qPrintable(e.text().trimmed()));
        }
    }
    return finalStatus(status);
}
