#pragma once

#include <QString>
#include <QStringList>

namespace bench {

// One size of synthetic inventory: the number of machines. Everything else follows from it:
// each machine has 10 users, 5 groups of 3 members, 3 shares with 3 rights each and 4 entries
// in each of its four access lists; there are always 10 working groups and 500 hubs.
struct InventorySize {
    QString name;
    int machines;
};

inline constexpr int kWorkingGroups = 10;
inline constexpr int kHubs = 500;
inline constexpr int kUsersPerMachine = 10;
inline constexpr int kGroupsPerMachine = 5;
inline constexpr int kMembersPerGroup = 3;
inline constexpr int kSharesPerMachine = 3;
inline constexpr int kRightsPerShare = 3;
inline constexpr int kEntriesPerAccessList = 4;
// Every hub has this many ports: more than the machines cabled to one hub at any size, so that
// the last one is always free for the benchmark's edited machine.
inline constexpr int kPortsPerHub = 1000;

// S, M and L.
const QList<InventorySize>& inventorySizes();
// The size of that name; throws platform::Error for another name.
InventorySize inventorySize(const QString& name);

// The engine's SQL for what the generation statements need beyond the common ground.
enum class Dialect { SQLite, MariaDB };

// The statements that fill the twelve empty tables with the inventory of the given size, each
// table with one set-based INSERT … SELECT over a generated row sequence, keys given
// explicitly so that they are known: machine m (1…) has the users (m-1)*10+1 … m*10, the
// groups (m-1)*5+1 … m*5 and the shares (m-1)*3+1 … m*3.
QStringList inventoryStatements(Dialect dialect, int machines);

// The statements that fill the change log's two empty tables with `changes` entries, logged
// earlier by another person: entry c changed the room of machine c, with one row before and
// after.
QStringList changeLogStatements(Dialect dialect, int changes);

} // namespace bench
