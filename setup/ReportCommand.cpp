/*
 * Prints one machine's report to standard output. runReport sets up the password source, opens the
 * data source, lets findMachine settle on exactly one row, and passes that row with two further
 * queries to the report builder. The text leaves as raw UTF-8 bytes through writeOut, past the
 * text stream, so its line ends stay as chosen.
 */
#include "DataSources.h"
#include "Database.h"
#include "Error.h"
#include "InventoryCommands.h"
#include "Lookup.h"
#include "MachineReport.h"
#include "Query.h"
#include "TerminalLogin.h"

#include <QTextStream>
#include <cstdio>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

const QString kMachineByName = u"SELECT * FROM db_machine WHERE machine_name=:machine_name"_s;
const QString kMachineById = u"SELECT * FROM db_machine WHERE id_machine=:id_machine"_s;

// Finds the one machine the options name; its row is the query's current row. Throws with what
// was found otherwise.
void findMachine(platform::Query& machine, const ReportOptions& options) {
    // The number wins when both a number and a name are given.
    const bool byId = !options.machineId.isEmpty();
    inventory::lookup(machine, byId ? kMachineById : kMachineByName, {byId ? options.machineId : options.machineName});
    const int count = inventory::rowCount(machine);
    if (count == 1)
        return;
    if (count == 0)
        throw platform::Error(byId ? u"No machine has the number %1."_s.arg(options.machineId)
                                   : u"No machine is named '%1'."_s.arg(options.machineName));
    QStringList numbers;
    for (machine.first(); !machine.eof(); machine.next())
        numbers.append(machine.fieldByName(u"id_machine"_s));
    // The count is filled in first, then name and numbers in a single pass, so a machine name that
    // itself contains %3 is not taken for a placeholder.
    throw platform::Error(u"%1 machines are named '%2' (numbers %3): name one with --id."_s.arg(count).arg(
        options.machineName, numbers.join(u", "_s)));
}

void writeOut(const QByteArray& bytes) {
    // Output is buffered, so a full disk may show only at the flush; both results are checked.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        throw platform::Error(u"Cannot write the report to standard output."_s);
}

} // namespace

int runReport(const ReportOptions& options, QTextStream& out) {
    // The login must exist before openDataSource, since opening may ask it for the password.
    // Declared before the database, it is also destroyed after it.
    TerminalLogin login(passwordSource(options));
    platform::Database database;
    openDataSource(database, kProgramDataSource);
    platform::Query machine(database, u"machine"_s);
    findMachine(machine, options);
    platform::Query own(database, u"Q_"_s);
    platform::Query nested(database, u"R"_s);
    QString text = inventory::machineReport(
        machine, {own, nested}, options.showPasswords ? inventory::Passwords::Shown : inventory::Passwords::Masked);
    if (options.unixNewlines)
        text.replace(u"\r\n"_s, u"\n"_s);
    // Text still buffered in the stream goes out ahead of the report, which bypasses it.
    out.flush();
    writeOut(text.toUtf8());
    return Success;
}

} // namespace setup
