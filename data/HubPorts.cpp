/*
 * Builds the port list of one hub from the machines that carry its name. hubPorts first copies the
 * machines out of the query, then writes a line for each port from 1 up to a limit, and last goes
 * over the machines again to note ports that are unreadable, out of range or shared. A machine can
 * thus appear both on its port's line and at the end.
 */
#include "HubPorts.h"

#include "Lookup.h"
#include "Query.h"
#include "Text.h"

#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString kMachinesOnHub =
    u"SELECT id_machine, machine_name, ip_address, room, id_utp_cable FROM db_machine WHERE net_hub=:net_hub_name"_s;

struct Cabled {
    PortRow row;
    // Empty when the cable field is not a whole number; row.port keeps the text as it was read.
    std::optional<int> port;
};

} // namespace

QList<PortRow> hubPorts(platform::Query& scratch, const QString& hubName, const QString& numberPorts) {
    QList<Cabled> machines;
    inventory::lookup(scratch, kMachinesOnHub, {hubName});
    for (; !scratch.eof(); scratch.next()) {
        const QString port = scratch.fieldByName(u"id_utp_cable"_s);
        machines.append({{port,
                          scratch.fieldByName(u"machine_name"_s),
                          scratch.fieldByName(u"ip_address"_s),
                          scratch.fieldByName(u"room"_s),
                          QString(),
                          {RecordKind::Machine, scratch.fieldByName(u"id_machine"_s)}},
                         platform::wholeNumber(port)});
    }
    scratch.close();

    std::map<int, QList<qsizetype>> onPort;
    for (qsizetype i = 0; i < machines.size(); ++i) {
        if (machines.at(i).port)
            onPort[*machines.at(i).port].append(i);
    }
    const std::optional<int> count = platform::wholeNumber(numberPorts);
    // A count that is unreadable or negative gives no port lines at all.
    const int shownPorts = std::clamp(count.value_or(0), 0, kMostPorts);

    QList<PortRow> rows;
    for (int port = 1; port <= shownPorts; ++port) {
        const auto taken = onPort.find(port);
        if (taken == onPort.end()) {
            rows.append({QString::number(port), u"свободен"_s, {}, {}, {}, {}});
            continue;
        }
        // When several machines share a port, the first one read takes its line; the last loop
        // notes each of them.
        PortRow row = machines.at(taken->second.first()).row;
        row.port = QString::number(port);
        rows.append(row);
    }
    if (count && *count > kMostPorts)
        rows.append({u"…"_s, u"показаны первые %1 портов из %2"_s.arg(kMostPorts).arg(*count), {}, {}, {}, {}});

    for (const Cabled& machine : std::as_const(machines)) {
        // The checks below run in this order because the later ones read the port and the count.
        // Port 30 on a hub of 24 is noted as not existing.
        PortRow row = machine.row;
        if (!machine.port)
            row.note = row.port.isEmpty() ? u"порт не указан"_s : u"порт не число"_s;
        else if (!count)
            row.note = u"число портов хаба не число"_s;
        else if (*machine.port < 1 || *machine.port > *count)
            row.note = u"порта %1 нет (портов: %2)"_s.arg(*machine.port).arg(*count);
        else if (onPort[*machine.port].size() > 1)
            row.note = u"порт %1 у нескольких машин"_s.arg(*machine.port);
        if (row.marked())
            rows.append(row);
    }
    return rows;
}
