#pragma once

#include "Records.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}

// One contradiction of the inventory: what is wrong, the record it is found in, and where the
// main window shows that record (or the one nearest to it).
struct Violation {
    QString what;
    QString record;
    RecordRef goesTo;
};

struct CheckResult {
    QList<Violation> violations;
    // Some kind had more than kMostOfAKind; only that many of it are listed.
    bool cut = false;
};

inline constexpr int kMostOfAKind = 10000;

// Every contradiction that other programs and earlier versions can leave: machines sharing an
// IP address, a name or a hub port; machines on a hub that does not exist, or on a port beyond
// the hub's count or no number; machines whose working group was removed; users, groups and
// shares of machines that no longer exist; access-list entries, memberships and rights naming
// removed users, groups or shares. Each kind is found by one statement for each range of the keys
// of the rows it reads, the ranges read at once on connections of their own (the machines are
// read whole and compared here, ports by number as the machine editor does). On a server, whose
// index lookups one by one are slow, the references are first read and looked up here, and only
// the ranges where one may name no row run their statement.
CheckResult checkInventory(platform::Database& database);
