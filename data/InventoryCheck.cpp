#include "InventoryCheck.h"

#include "Database.h"
#include "KeySet.h"
#include "Lookup.h"
#include "Query.h"
#include "ResultReader.h"
#include "Statement.h"
#include "TableChunks.h"
#include "Text.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Values of the machines read in one piece of the work, and rows of the other tables.
constexpr qint64 kValuesAtOnce = 100000;
constexpr qint64 kRowsAtOnce = 100000;

struct Machine {
    QString key;
    QString name;
    QString ipAddress;
    QString workingGroup;
    QString hub;
    QString port;
};

QString machineRecord(const Machine& machine) {
    return u"машина «%1» (№ %2)"_s.arg(machine.name, machine.key);
}

const QStringList& machineColumns() {
    static const QStringList columns = {u"machine_name"_s, u"ip_address"_s, u"id_working_group"_s, u"net_hub"_s,
                                        u"id_utp_cable"_s};
    return columns;
}

// The machines in pieces of their keys, each a piece of work (Database::readAtOnce) that fills
// its own list; the lists in the order of the keys make the whole.
struct MachinePart {
    KeyRange range;
    QList<Machine> machines;
};

platform::ConnectionWork readMachines(MachinePart& part) {
    return [&part](platform::Database& connection) {
        part.machines.clear();
        TableChunks(connection)
            .read(u"db_machine"_s, u"id_machine"_s, machineColumns(), part.range, [&](const QString& chunk) {
                for (QStringView record :
                     QStringView(chunk).split(QChar(TableChunks::kRecordEnd), Qt::SkipEmptyParts)) {
                    const QList<QStringView> values = record.split(QChar(TableChunks::kValueEnd));
                    const auto value = [&](int i) {
                        return values.value(i).toString();
                    };
                    part.machines.append({value(0), value(1), value(2), value(3), value(4), value(5)});
                }
            });
    };
}

// Statements of one column each over the small tables, read to the end.
QStringList column(platform::Query& scratch, const QString& statement, const QString& name) {
    QStringList values;
    inventory::lookup(scratch, statement, {});
    for (; !scratch.eof(); scratch.next())
        values.append(scratch.fieldByName(name));
    scratch.close();
    return values;
}

std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Each value that several machines have, with those machines in their order, in the order of the
// values; `valueOf` gives a machine's value, or nothing when it has none to compare.
template <typename Value>
std::map<Value, QList<qsizetype>> sharedValues(const QList<Machine>& machines,
                                               const std::function<std::optional<Value>(qsizetype)>& valueOf) {
    // Only the first machine of each value is kept until a second one comes: lists for all of
    // them would be most of the check's own time.
    QHash<Value, qsizetype> first;
    first.reserve(machines.size());
    std::map<Value, QList<qsizetype>> shared;
    for (qsizetype i = 0; i < machines.size(); ++i) {
        const std::optional<Value> value = valueOf(i);
        if (!value)
            continue;
        const auto seen = first.constFind(*value);
        if (seen == first.constEnd()) {
            first.insert(*value, i);
            continue;
        }
        QList<qsizetype>& sharing = shared[*value];
        if (sharing.isEmpty())
            sharing.append(*seen);
        sharing.append(i);
    }
    return shared;
}

class Checker {
public:
    explicit Checker(platform::Database& database)
        : m_database(database)
        , m_scratch(database, u"InventoryCheck"_s) {}

    CheckResult run() {
        m_kinds = orphanKinds();
        // Every large read at once, each piece on a connection of its own; what they found is
        // then looked through in its order.
        std::vector<MachinePart> machineParts;
        for (const KeyRange& range :
             TableChunks::ranges(m_database, u"db_machine"_s, u"id_machine"_s, machineColumns().size(), kValuesAtOnce))
            machineParts.push_back({range, {}});
        std::vector<ReferenceTable> tables = referenceTables();
        std::vector<ReferencePart> referenceParts;
        std::vector<OrphanPart> orphanParts;
        if (lookUpHere())
            referenceParts = referencePieces(tables);
        else
            orphanParts = orphanPieces(tables, {});
        std::vector<platform::ConnectionWork> work;
        work.reserve(machineParts.size() + referenceParts.size() + orphanParts.size());
        for (MachinePart& part : machineParts)
            work.push_back(readMachines(part));
        for (ReferencePart& part : referenceParts)
            work.push_back(readReferences(tables.at(size_t(part.table)), part));
        for (OrphanPart& part : orphanParts)
            work.push_back(readOrphans(part));
        m_database.readAtOnce(work);

        QList<Machine> machines;
        for (MachinePart& part : machineParts)
            machines += std::move(part.machines);
        if (lookUpHere()) {
            // Only the ranges where a reference names no key, or where the engine's own comparison
            // decides, are asked of the engine.
            orphanParts = orphanPieces(tables, unmatchedRanges(tables, referenceParts, machines));
            referenceParts.clear();
            work.clear();
            for (OrphanPart& part : orphanParts)
                work.push_back(readOrphans(part));
            m_database.readAtOnce(work);
        }
        checkMachines(machines);
        for (qsizetype first = 0; first < qsizetype(orphanParts.size());) {
            qsizetype end = first;
            while (end < qsizetype(orphanParts.size()) &&
                   orphanParts[size_t(end)].kind == orphanParts[size_t(first)].kind)
                ++end;
            addOrphans(orphanParts, first, end);
            first = end;
        }
        return m_result;
    }

private:
    void add(const QString& what, const QString& record, RecordRef goesTo) {
        m_result.violations.append({what, record, std::move(goesTo)});
    }

    void checkMachines(const QList<Machine>& machines) {
        const QSet<QString> workingGroups =
            toSet(column(m_scratch, u"SELECT id_working_group FROM db_working_group"_s, u"id_working_group"_s));
        // Of several hubs of one name the first counts, as in the port check.
        QHash<QString, QString> hubPorts;
        inventory::lookup(m_scratch, u"SELECT net_hub_name, number_ports FROM db_net_hub"_s, {});
        for (; !m_scratch.eof(); m_scratch.next()) {
            const QString name = m_scratch.fieldByName(u"net_hub_name"_s);
            if (!hubPorts.contains(name))
                hubPorts.insert(name, m_scratch.fieldByName(u"number_ports"_s));
        }
        m_scratch.close();

        // A machine's port, read once for both checks.
        std::vector<std::optional<int>> ports;
        ports.reserve(size_t(machines.size()));
        for (const Machine& machine : machines)
            ports.push_back(platform::wholeNumber(machine.port));
        const auto shared = [&](const auto& sharing, const auto& what) {
            for (const auto& [value, indexes] : sharing) {
                for (qsizetype i : indexes)
                    add(what(value), machineRecord(machines.at(i)), {RecordKind::Machine, machines.at(i).key});
            }
        };
        shared(sharedValues<QString>(
                   machines, [&](qsizetype i) -> std::optional<QString> { return nonEmpty(machines.at(i).ipAddress); }),
               [](const QString& address) { return u"один IP-адрес у нескольких машин: %1"_s.arg(address); });
        shared(sharedValues<QString>(
                   machines, [&](qsizetype i) -> std::optional<QString> { return nonEmpty(machines.at(i).name); }),
               [](const QString& name) { return u"одно имя у нескольких машин: %1"_s.arg(name); });
        shared(sharedValues<std::pair<QString, int>>(machines,
                                                     [&](qsizetype i) -> std::optional<std::pair<QString, int>> {
                                                         const Machine& machine = machines.at(i);
                                                         if (machine.hub.isEmpty() || !ports[size_t(i)])
                                                             return std::nullopt;
                                                         return std::pair(machine.hub, *ports[size_t(i)]);
                                                     }),
               [](const std::pair<QString, int>& port) {
                   return u"один порт хаба у нескольких машин: хаб «%1», порт %2"_s.arg(port.first).arg(port.second);
               });
        // A hub's count, read once for its machines.
        QHash<QString, std::optional<int>> hubCounts;
        hubCounts.reserve(hubPorts.size());
        for (auto it = hubPorts.cbegin(); it != hubPorts.cend(); ++it)
            hubCounts.insert(it.key(), platform::wholeNumber(it.value()));

        for (qsizetype i = 0; i < machines.size(); ++i) {
            const Machine& machine = machines.at(i);
            const RecordRef record{RecordKind::Machine, machine.key};
            if (!workingGroups.contains(machine.workingGroup))
                add(u"рабочей группы машины больше нет (№ %1)"_s.arg(machine.workingGroup), machineRecord(machine),
                    record);
            if (machine.hub.isEmpty())
                continue;
            const auto hub = hubCounts.constFind(machine.hub);
            if (hub == hubCounts.constEnd()) {
                add(u"машина на хабе, которого нет: «%1»"_s.arg(machine.hub), machineRecord(machine), record);
                continue;
            }
            const std::optional<int>& port = ports[size_t(i)];
            const std::optional<int>& count = *hub;
            if (!port)
                add(u"порт машины не число: «%1» (хаб «%2»)"_s.arg(machine.port, machine.hub), machineRecord(machine),
                    record);
            else if (count && (*port < 1 || *port > *count))
                add(u"порта %1 у хаба «%2» нет (портов: %3)"_s.arg(*port).arg(machine.hub).arg(*count),
                    machineRecord(machine), record);
        }
    }

    // Rows that name a record no longer there: each kind one statement, the reference compared
    // with the keys of its table as the lists compare it.
    // The statement that finds them, over the table whose rows it reads, by that table's key.
    struct OrphanRows {
        QString statement;
        QString table;
        QString key;
        // The column that names a row of another table, and that table.
        QString reference;
        QString keyTable;
    };
    struct Orphans {
        OrphanRows rows;
        QString what;
        QString record;
        RecordKind goesTo;
        // The column of the row that names the record gone to.
        QString goesToKey;
    };

    static QList<Orphans> orphanKinds() {
        // An anti-join rather than NOT IN: both engines then look each reference up in the key's
        // own index once (MariaDB's NOT IN runs a subquery per row, about three times as long),
        // and the comparison is the lists' own `key = reference`, so that a reference matches
        // exactly the row the lists find. A null reference finds no row, as before.
        const auto orphans = [](const QString& columns, const QString& table, const QString& reference,
                                const QString& keyTable, const QString& key) {
            // The row's own key comes first.
            return OrphanRows{u"SELECT %1 FROM %2 r LEFT JOIN %4 k ON k.%5 = r.%3 WHERE k.%5 IS NULL"_s.arg(
                                  columns, table, reference, keyTable, key),
                              table, columns.section(u',', 0, 0).mid(2), reference, keyTable};
        };
        const auto noMachine = [&](const QString& columns, const QString& table) {
            return orphans(columns, table, u"id_machine"_s, u"db_machine"_s, u"id_machine"_s);
        };
        QList<Orphans> kinds = {
            {noMachine(u"r.id_user, r.user_name, r.id_machine"_s, u"db_users"_s),
             u"пользователь машины, которой нет (№ %3)"_s,
             u"пользователь «%2» (№ %1)"_s,
             RecordKind::None,
             {}},
            {noMachine(u"r.id_group, r.group_name, r.id_machine"_s, u"db_group"_s),
             u"группа машины, которой нет (№ %3)"_s,
             u"группа «%2» (№ %1)"_s,
             RecordKind::None,
             {}},
            {noMachine(u"r.id_share, r.share_name, r.id_machine"_s, u"db_shares"_s),
             u"ресурс машины, которой нет (№ %3)"_s,
             u"ресурс «%2» (№ %1)"_s,
             RecordKind::None,
             {}},
        };
        const QList<std::pair<QString, QString>> accessLists = {
            {u"db_local_users_allow"_s, u"Разрешить локальный вход"_s},
            {u"db_local_users_deny"_s, u"Запретить локальный вход"_s},
            {u"db_net_users_allow"_s, u"Разрешить сетевой доступ"_s},
            {u"db_net_users_deny"_s, u"Запретить сетевой доступ"_s},
        };
        for (const auto& [table, caption] : accessLists) {
            kinds.append(
                {orphans(u"r.id_users, r.id_user, r.id_machine"_s, table, u"id_user"_s, u"db_users"_s, u"id_user"_s),
                 u"запись списка «%1» называет удалённого пользователя (№ %2)"_s.arg(caption, u"%2"_s),
                 u"запись № %1 машины № %3"_s, RecordKind::AccessLists, u"id_machine"_s});
        }
        kinds += {
            {orphans(u"r.id_group_and_users, r.id_user, r.id_group"_s, u"db_group_and_users"_s, u"id_user"_s,
                     u"db_users"_s, u"id_user"_s),
             u"членство удалённого пользователя (№ %2)"_s, u"членство № %1 в группе № %3"_s, RecordKind::Group,
             u"id_group"_s},
            {orphans(u"r.id_group_and_users, r.id_group, r.id_user"_s, u"db_group_and_users"_s, u"id_group"_s,
                     u"db_group"_s, u"id_group"_s),
             u"членство в удалённой группе (№ %2)"_s, u"членство № %1 пользователя № %3"_s, RecordKind::User,
             u"id_user"_s},
            {orphans(u"r.id_share_permit, r.id_group, r.id_share"_s, u"db_share_permit"_s, u"id_group"_s, u"db_group"_s,
                     u"id_group"_s),
             u"права удалённой группы (№ %2)"_s, u"права № %1 на ресурс № %3"_s, RecordKind::Share, u"id_share"_s},
            {orphans(u"r.id_share_permit, r.id_share, r.id_group"_s, u"db_share_permit"_s, u"id_share"_s,
                     u"db_shares"_s, u"id_share"_s),
             u"права на удалённый ресурс (№ %2)"_s, u"права № %1 группы № %3"_s, RecordKind::Group, u"id_group"_s},
        };
        return kinds;
    }

    // A range of the keys of one kind's rows, the rows in it found, and their columns.
    struct OrphanPart {
        qsizetype kind;
        QString statement;
        KeyRange range;
        platform::ReadResult found;
    };

    // The tables whose rows name others, each with the columns that do and the ranges of its
    // keys it is read in.
    struct ReferenceTable {
        QString table;
        QString key;
        QStringList references;
        QList<KeyRange> ranges;
    };

    std::vector<ReferenceTable> referenceTables() {
        std::vector<ReferenceTable> tables;
        for (const Orphans& kind : std::as_const(m_kinds)) {
            auto table = std::find_if(tables.begin(), tables.end(),
                                      [&](const ReferenceTable& other) { return other.table == kind.rows.table; });
            if (table == tables.end()) {
                tables.push_back({kind.rows.table,
                                  kind.rows.key,
                                  {},
                                  TableChunks::ranges(m_database, kind.rows.table, kind.rows.key, 1, kRowsAtOnce)});
                table = tables.end() - 1;
            }
            if (!table->references.contains(kind.rows.reference))
                table->references.append(kind.rows.reference);
        }
        return tables;
    }

    qsizetype tableOf(const std::vector<ReferenceTable>& tables, const QString& name) const {
        for (size_t i = 0; i < tables.size(); ++i) {
            if (tables[i].table == name)
                return qsizetype(i);
        }
        return -1;
    }

    // The pieces of each kind, in the order of the kinds and of their ranges: every range of
    // every kind, or, `asked` given, those of its ranges (by the index of the range in its table)
    // that it holds for the kind.
    std::vector<OrphanPart> orphanPieces(const std::vector<ReferenceTable>& tables,
                                         const std::optional<std::vector<std::vector<bool>>>& asked) {
        std::vector<OrphanPart> parts;
        for (qsizetype i = 0; i < m_kinds.size(); ++i) {
            const Orphans& kind = m_kinds.at(i);
            // The rows in the order of their key, a range at a time: the first of the whole
            // kind come first, however its ranges are shared out.
            // A limit of its own: the result is read whole when it runs, and a flood is cut.
            const QString statement =
                kind.rows.statement +
                u" AND r.%1 > ? AND r.%1 <= ? ORDER BY r.%1 LIMIT %2"_s.arg(kind.rows.key).arg(kMostOfAKind + 1);
            const QList<KeyRange>& ranges = tables.at(size_t(tableOf(tables, kind.rows.table))).ranges;
            for (qsizetype range = 0; range < ranges.size(); ++range) {
                if (!asked || asked->at(size_t(i)).at(size_t(range)))
                    parts.push_back({i, statement, ranges.at(range), {}});
            }
        }
        return parts;
    }

    // SQLite looks a reference up in its index faster than its rows are read out of it; a
    // server's index lookups are slower than reading the keys and references once.
    bool lookUpHere() const { return m_database.traits().engine == platform::EngineTraits::Engine::MariaDB; }

    // A range of a table's rows read to look their references up here: the rows' own keys,
    // and for each column that names another table the references written as keys, and
    // whether any was not.
    struct ReferencePart {
        qsizetype table;
        qsizetype range;
        std::vector<qint32> keys;
        std::vector<std::vector<qint32>> references;
        std::vector<bool> unwritten;
    };

    std::vector<ReferencePart> referencePieces(const std::vector<ReferenceTable>& tables) {
        std::vector<ReferencePart> parts;
        for (size_t table = 0; table < tables.size(); ++table) {
            for (qsizetype range = 0; range < tables[table].ranges.size(); ++range)
                parts.push_back({qsizetype(table), range, {}, {}, {}});
        }
        return parts;
    }

    static platform::ConnectionWork readReferences(const ReferenceTable& table, ReferencePart& part) {
        return [&table, &part](platform::Database& connection) {
            const auto columns = size_t(table.references.size());
            part.keys.clear();
            part.references.assign(columns, {});
            part.unwritten.assign(columns, false);
            TableChunks(connection)
                .read(table.table, table.key, table.references, table.ranges.at(part.range), [&](const QString& chunk) {
                    // Scanned by hand: a list for each of millions of short records would be most
                    // of the time.
                    const QStringView text(chunk);
                    qsizetype start = 0;
                    size_t value = 0;
                    for (qsizetype at = 0; at < text.size(); ++at) {
                        const char16_t mark = text[at].unicode();
                        if (mark != TableChunks::kValueEnd && mark != TableChunks::kRecordEnd)
                            continue;
                        const std::optional<qint32> key = writtenKey(text.sliced(start, at - start));
                        if (value == 0) {
                            if (key)
                                part.keys.push_back(*key);
                        } else if (value <= columns) {
                            if (key)
                                part.references[value - 1].push_back(*key);
                            else
                                part.unwritten[value - 1] = true;
                        }
                        start = at + 1;
                        value = mark == TableChunks::kRecordEnd ? 0 : value + 1;
                    }
                });
        };
    }

    // For each kind, which ranges of its table hold a reference that names no key, or one the
    // engine compares in its own way.
    std::vector<std::vector<bool>> unmatchedRanges(const std::vector<ReferenceTable>& tables,
                                                   const std::vector<ReferencePart>& parts,
                                                   const QList<Machine>& machines) const {
        std::map<QString, KeySet> keys;
        std::vector<qint32> machineKeys;
        machineKeys.reserve(size_t(machines.size()));
        for (const Machine& machine : machines) {
            if (const std::optional<qint32> key = writtenKey(machine.key))
                machineKeys.push_back(*key);
        }
        keys.emplace(u"db_machine"_s, KeySet(std::move(machineKeys)));
        for (const Orphans& kind : m_kinds) {
            const qsizetype table = tableOf(tables, kind.rows.keyTable);
            if (table < 0 || keys.contains(kind.rows.keyTable))
                continue;
            std::vector<qint32> tableKeys;
            for (const ReferencePart& part : parts) {
                if (part.table == table)
                    tableKeys.insert(tableKeys.end(), part.keys.begin(), part.keys.end());
            }
            keys.emplace(kind.rows.keyTable, KeySet(std::move(tableKeys)));
        }

        std::vector<std::vector<bool>> unmatched;
        for (const Orphans& kind : m_kinds) {
            const qsizetype table = tableOf(tables, kind.rows.table);
            const qsizetype column = tables.at(size_t(table)).references.indexOf(kind.rows.reference);
            const KeySet& known = keys.at(kind.rows.keyTable);
            std::vector<bool>& ranges = unmatched.emplace_back(size_t(tables.at(size_t(table)).ranges.size()), false);
            for (const ReferencePart& part : parts) {
                if (part.table != table)
                    continue;
                const std::vector<qint32>& references = part.references.at(size_t(column));
                ranges[size_t(part.range)] =
                    part.unwritten.at(size_t(column)) ||
                    std::any_of(references.begin(), references.end(), [&](qint32 key) { return !known.contains(key); });
            }
        }
        return unmatched;
    }

    static platform::ConnectionWork readOrphans(OrphanPart& part) {
        return [&part](platform::Database& connection) {
            platform::Statement statement(connection, part.statement);
            statement.execute({part.range.after, part.range.upTo});
            part.found = platform::readAll(statement);
        };
    }

    // The rows of one kind found in its ranges [first, end), in their order.
    void addOrphans(const std::vector<OrphanPart>& parts, qsizetype first, qsizetype end) {
        const Orphans& kind = m_kinds.at(parts[size_t(first)].kind);
        int rows = 0;
        for (qsizetype i = first; i < end; ++i) {
            const platform::ReadResult& found = parts[size_t(i)].found;
            const int goesTo = kind.goesToKey.isEmpty() ? -1 : platform::indexOfColumn(found.columns, kind.goesToKey);
            for (const QStringList& values : found.rows) {
                if (++rows > kMostOfAKind) {
                    m_result.cut = true;
                    return;
                }
                const auto fill = [&](const QString& pattern) {
                    QString text = pattern;
                    for (qsizetype column = 0; column < values.size(); ++column)
                        text.replace(u"%"_s + QString::number(column + 1), values.at(column));
                    return text;
                };
                add(fill(kind.what), fill(kind.record), {kind.goesTo, goesTo < 0 ? QString() : values.value(goesTo)});
            }
        }
    }

    static QSet<QString> toSet(const QStringList& values) { return QSet<QString>(values.begin(), values.end()); }

    platform::Database& m_database;
    platform::Query m_scratch;
    QList<Orphans> m_kinds;
    CheckResult m_result;
};

} // namespace

CheckResult checkInventory(platform::Database& database) {
    return Checker(database).run();
}
