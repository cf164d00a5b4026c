#pragma once

#include "Records.h"

#include <QList>
#include <QString>

namespace platform {
class Query;
}

// A row of a hub's port list: a port and the machine on it, or, marked, a machine of the hub
// whose port is beyond the hub's count, no number, or shared with another machine.
struct PortRow {
    QString port;
    QString machine;
    QString ipAddress;
    QString room;
    // Why a marked row is listed; empty for a port of the hub.
    QString note;
    RecordRef record;
    bool marked() const { return !note.isEmpty(); }
};

// Ports are compared as the machine editor compares them: by number when the port is a number
// ("05" and "+5" are port 5), as text otherwise.
//
// The ports 1 to the hub's number of ports (at most kMostPorts), a free one reading "свободен",
// then the marked machines. The machines are read on `scratch`, to the end.
QList<PortRow> hubPorts(platform::Query& scratch, const QString& hubName, const QString& numberPorts);

inline constexpr int kMostPorts = 10000;
