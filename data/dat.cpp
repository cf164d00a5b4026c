/*
 * Joins the inventory's queries to the window and carries its writes. The current row of one list
 * drives the next: a working group or a hub selects the machines in Query2, a machine its
 * permissions, groups and shares, and a group or a share its members or rights, each step made by
 * a data change handler that binds the next query. Where the database reads ahead, the reads for a
 * machine are sent before its handler asks for them, and after a write firstMachineAfter() works
 * out which machine that will be. Writes of cells, inserts and removals pass through
 * recordChange(), so that the change log sees the rows concerned. Q and R are shared scratch
 * queries, each holding one statement at a time.
 */
#include "dat.h"

#include "Lookup.h"
#include "ResultReader.h"
#include "RowCheck.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

TDM* DM = nullptr;

// The statements shared with the machine report.
using namespace dat;

namespace {

// selectedBy() recognises the machine list by comparing Query2's statement with this text and the
// next, so the handlers must bind these very constants.
const QString kMachinesByWorkingGroup = u"select * from db_machine WHERE id_working_group=:id_working_group"_s;
// A machine refers to its hub by name, not by key, which is why renaming a hub has to rewrite the
// machines too.
const QString kMachinesByHub = u"select * from db_machine WHERE net_hub=:net_hub_name"_s;
const QString kGroupsOfMachine = u"SELECT * FROM db_group WHERE  id_machine=:id_machine"_s;
const QString kSharesOfMachine = u"SELECT * FROM db_shares WHERE  id_machine=:id_machine"_s;
const QString kCablingInTheEditor =
    u"Хаб и порт машины меняются в её окне (кнопка «Edit»): там проверяется, свободен ли порт."_s;
// Rows that follow an in-place edit of a column, as keepReferencesWhole() writes them: those of
// `follower` whose column held the cell's old value.
struct Following {
    QString table;
    QString column;
    QString followerTable;
    QString followerKey;
    QString followerColumn;
};
// Tells the change log which other rows an edit touches; the write to them is set up apart, in
// keepReferencesWhole(). An entry belongs with a setWrittenWith() there: without this one, the
// machines changed by a hub's new name would not be watched.
const Following kFollowing[] = {
    {u"db_net_hub"_s, u"net_hub_name"_s, u"db_machine"_s, u"id_machine"_s, u"net_hub"_s},
};
// The three tables are joined by equality, so a user whose machine or working group does not exist
// gives no row at all.
const QString kUserCard =
    u"SELECT w.working_group_name, m.machine_name, m.ip_address, u.user_name, u.user_password, u.description FROM db_users u, db_machine m, db_working_group w WHERE  u.id_user=:id_user AND m.id_machine=u.id_machine AND w.id_working_group=m.id_working_group"_s;

} // namespace

TDM::TDM(const TDMWindowControls& window, QObject* parent)
    : QObject(parent)
    , m_database(std::make_unique<platform::Database>())
    , m_changeLog(std::make_unique<changelog::ChangeLog>(*m_database))
    , m_window(window) {
    Database1 = m_database.get();
    // The queries are children of the module. One made with an empty statement gets its text
    // later, from the handler or the helper that uses it.
    const auto makeQuery = [this](const QString& name, const QString& statement, bool live) {
        auto* query = new platform::Query(*Database1, name, this);
        query->setLive(live);
        if (!statement.isEmpty())
            query->setSql(statement);
        return query;
    };
    Query1 = makeQuery(u"Query1"_s, u"SELECT * FROM db_working_group"_s, true);
    Query2 = makeQuery(u"Query2"_s, u"SELECT * FROM db_machine"_s, true);
    Query3 = makeQuery(u"Query3"_s, u"SELECT * FROM db_net_hub"_s, true);
    Query4 = makeQuery(u"Query4"_s, u"SELECT * FROM db_users"_s, true);
    Query5 = makeQuery(u"Query5"_s, kLocalAllowed, false);
    Query6 = makeQuery(u"Query6"_s, kLocalDenied, false);
    Query7 = makeQuery(u"Query7"_s, QString(), false);
    Query8 = makeQuery(u"Query8"_s, QString(), false);
    Query9 = makeQuery(u"Query9"_s, u"SELECT * FROM db_group"_s, true);
    Query10 = makeQuery(u"Query10"_s, kMembersOfGroup + u' ', false);
    Query11 = makeQuery(u"Query11"_s, u"SELECT * FROM db_shares  WHERE id_machine=:id_machine"_s, true);
    Query12 = makeQuery(u"Query12"_s, kRightsOnShare, false);
    // These statements take a parameter, and Query5 and Query6 are opened below whether or not a
    // machine has been bound; the value stands in until a handler binds a real key.
    for (platform::Query* designed : {Query5, Query6, Query10, Query11, Query12})
        designed->setParam(0, u"1"_s);

    const auto makeSource = [this](const QString& name, platform::Query* query) {
        auto* source = new platform::DataSource(name, this);
        source->setQuery(query);
        return source;
    };
    DataSource1 = makeSource(u"DataSource1"_s, Query1);
    DataSource2 = makeSource(u"DataSource2"_s, Query2);
    DataSource3 = makeSource(u"DataSource3"_s, Query3);
    DataSource4 = makeSource(u"DataSource4"_s, Query4);
    DataSource5 = makeSource(u"DataSource5"_s, Query5);
    DataSource6 = makeSource(u"DataSource6"_s, Query6);
    DataSource7 = makeSource(u"DataSource7"_s, Query7);
    DataSource8 = makeSource(u"DataSource8"_s, Query8);
    DataSource9 = makeSource(u"DataSource9"_s, Query9);
    DataSource10 = makeSource(u"DataSource10"_s, Query10);
    DataSource11 = makeSource(u"DataSource11"_s, Query11);
    DataSource12 = makeSource(u"DataSource12"_s, Query12);
    // Q carries the statements of execute() and updateAsFound(), R the read behind the user card.
    // Each new statement replaces the one before, so nothing may count on their earlier rows.
    Q = makeQuery(u"Q"_s, QString(), true);
    R = makeQuery(u"R"_s, QString(), false);
    DataSource14 = makeSource(u"DataSource14"_s, R);
    Q_ = makeQuery(u"Q_"_s, QString(), false);

    using Handler = void (TDM::*)(platform::DataSource&, const QString&);
    // Sources not listed here drive no other list.
    const std::pair<platform::DataSource*, Handler> handlers[] = {
        {DataSource1, &TDM::DataSource1DataChange}, {DataSource2, &TDM::DataSource2DataChange},
        {DataSource3, &TDM::DataSource3DataChange}, {DataSource4, &TDM::DataSource4DataChange},
        {DataSource9, &TDM::DataSource9DataChange}, {DataSource11, &TDM::DataSource11DataChange},
    };
    for (const auto& [source, handler] : handlers) {
        // The handler is copied into the lambda, as the array it comes from ends with the
        // constructor while the callback lives on.
        source->setOnDataChange([this, handler = handler](platform::DataSource& sender, const QString& field) {
            (this->*handler)(sender, field);
        });
    }

    // Set before the lists open, so that the first rows already come under these rules and
    // callbacks.
    keepReferencesWhole();
    DataSource2->setOnCurrentRowRead([this] { machineRowRead(); });

    // The lists open from the start, in declaration order; the first open connects.
    Database1->open(QString::fromLatin1(DataSourceName), u"root"_s);
    // Query7 and Query8 have no statement yet, and Query9 to Query12 wait for a machine, group or
    // share: their handlers bind them.
    for (platform::Query* query : {Query1, Query2, Query3, Query4, Query5, Query6})
        query->open();
}

// Clears the global pointer only if it points to this module, so that destroying another one
// leaves it alone.
TDM::~TDM() {
    if (DM == this)
        DM = nullptr;
}

void TDM::keepReferencesWhole() {
    // Runs with an edit of a hub's name. The values go in the order of the statement: the new name
    // first, then the old one by which the machines are still found; left out, they would drop off
    // the hub's list.
    Query3->setWrittenWith(u"net_hub_name"_s, [this](const QString& before, const QString& after) {
        execute(kRenameHubInMachines, {after, before});
    });
    for (const QString& cabling : {u"net_hub"_s, u"id_utp_cable"_s})
        Query2->setColumnReadOnly(cabling, kCablingInTheEditor);
    // An in-place edit in any of these six lists goes through writeCellRecorded(). Query5 to
    // Query8, Query10 and Query12 are not among them.
    for (platform::Query* list : {Query1, Query2, Query3, Query4, Query9, Query11}) {
        list->setCellWrites(
            [this](const platform::Query::CellEdit& edit, const std::function<platform::RowWrite()>& write) {
                return writeCellRecorded(edit, write);
            });
    }
}

platform::RowWrite TDM::writeCellRecorded(const platform::Query::CellEdit& edit,
                                          const std::function<platform::RowWrite()>& write) {
    const changelog::RecordKind kind = changelog::kindOf(edit.table);
    const bool renamed = edit.column.compare(kind.nameColumn, Qt::CaseInsensitive) == 0;
    // An edit of the name itself is recorded under the new name: PC-1 changed to PC-2 appears as
    // PC-2. Any other edit takes the name from the row as it was read.
    const QString name = renamed ? edit.text : edit.row.value(platform::indexOfColumn(edit.columns, kind.nameColumn));
    const QString before = edit.row.value(platform::indexOfColumn(edit.columns, edit.column));
    platform::RowWrite outcome = platform::RowWrite::Written;
    recordChange(changelog::Verb::Edit, edit.table, name, edit.key, [&](changelog::Change& change) {
        // The rows are watched before write() runs. Those that follow are looked up by the cell's
        // old value, which they no longer hold once the write is done.
        change.watchKey(edit.table, edit.keyColumn, edit.key);
        for (const Following& following : kFollowing) {
            if (following.table == edit.table && following.column.compare(edit.column, Qt::CaseInsensitive) == 0)
                change.watchWhere(following.followerTable, following.followerKey, following.followerColumn, before);
        }
        // The lambda returns nothing, so the result leaves through `outcome`; the list learns from
        // it whether the row was written, changed meanwhile or removed.
        outcome = write();
    });
    return outcome;
}

void TDM::sendMachineReadsAhead() {
    // As DataSource2DataChange decides whether it reads.
    if (!Database1->readsAhead() || !connected() || !hasRows(Query1) || !hasRows(Query2))
        return;
    const QString machine = Query2->fieldByName(u"id_machine"_s);
    // Sent before the list was read again, for this very machine: they are on their way.
    if (std::exchange(m_machineReadsSent, QString()) == machine)
        return;
    Database1->sendAhead(machineReads(machine));
}

// The same statements in the same order as DataSource2DataChange() binds them. The two are to be
// changed together, as a read sent ahead serves only a statement that is then asked for.
QList<platform::AheadRead> TDM::machineReads(const QString& machine) const {
    const auto read = [&machine](const QString& statement) {
        return platform::Query::firstWindowRead(statement, {machine});
    };
    // The handlers of the lists that open with them read on from their first row.
    const auto readThen = [&read](const QString& statement, const QString& then, const QString& column) {
        platform::AheadRead first = read(statement);
        // Only the text of the second statement is taken: its parameter comes from `column` in the
        // first row of the first read, as DataSource9DataChange() and DataSource11DataChange()
        // take it from the current row.
        first.thenText = platform::Query::firstWindowRead(then, {}).text;
        first.thenColumn = column;
        return first;
    };
    return {read(kLocalAllowed),
            read(kLocalDenied),
            read(kNetAllowed),
            read(kNetDenied),
            readThen(kGroupsOfMachine, kMembersOfGroup, u"id_group"_s),
            readThen(kSharesOfMachine, kRightsOnShare, u"id_share"_s)};
}

void TDM::machineRowRead() {
    // Only reads that travel ahead make use of it.
    if (Query2->currentRow() <= 0)
        m_listTop = Database1->readsAhead() ? listTop() : ListTop();
    sendMachineReadsAhead();
}

namespace {

// The columns that decide which machines a machine list holds and where; none when the list is
// not one the data module knows.
std::optional<QStringList> selectedBy(const QString& list) {
    if (list == kMachinesByWorkingGroup)
        return QStringList{u"id_working_group"_s};
    // The hub decides which machines the list holds, the port only where they stand in it.
    if (list == kMachinesByHub)
        return QStringList{u"net_hub"_s, u"id_utp_cable"_s};
    // The statement Query2 starts with. The empty list says that no column matters, unlike the
    // missing value below, which makes firstMachineAfter() give no answer.
    if (list == u"SELECT * FROM db_machine"_s)
        return QStringList{};
    return std::nullopt;
}

// The rows of the list's first window kept: enough to tell by key from by port.
constexpr int kListTopRows = 32;

// The engine gives a hub's machines in the order of the index it looks them up by (by port, then
// by key) or, reading the whole table, by key, as its plan goes. Ports are compared only when
// they are digits, whose order is the same on every engine and in every collation.
constexpr auto portsComparable = [](const auto& a, const auto& b) {
    const auto digits = [](const QString& text) {
        return !text.isEmpty() &&
               std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
    };
    return digits(a.port) && digits(b.port);
};
constexpr auto beforeByKey = [](const auto& a, const auto& b) {
    // Keys compare as numbers, so 9 comes before 10.
    return a.key.toLongLong() < b.key.toLongLong();
};
constexpr auto beforeByPort = [](const auto& a, const auto& b) {
    // Ports compare as text, so "10" comes before "9"; machines on the same port go by key.
    return a.port != b.port ? a.port < b.port : beforeByKey(a, b);
};

} // namespace

TDM::ListTop TDM::listTop() const {
    ListTop top;
    // The rows held are the top of the list only if they begin with row 0 and the list stands
    // there; otherwise the result stays empty and nothing is foretold from it.
    if (Query2->currentRow() != 0 || Query2->firstRowHeld() != 0)
        return top;
    const int key = Query2->columnIndex(u"id_machine"_s);
    const int port = Query2->columnIndex(u"id_utp_cable"_s);
    for (int row = 0; row < std::min(kListTopRows, Query2->rowsHeld()); ++row)
        top.rows.append({Query2->value(row, key), Query2->value(row, port)});
    // True when the rows copied are all there are: a list of 20 machines is whole, one of 500
    // gives its first 32 and is not.
    top.whole = Query2->recordCount() == int(top.rows.size());
    return top;
}

// Foretells the key of the first machine once the list is read again after a write. An empty
// result means it can't be told; the caller then sends nothing early and the reads go out in their
// usual turn.
QString TDM::firstMachineAfter(const RecordShape& shape, const FoundRecord& written) const {
    using Row = ListTop::Row;
    const std::optional<QStringList> selecting = selectedBy(Query2->sql().trimmed());
    // The machine written as it was is the current row, which the editor was filled from.
    if (m_listTop.rows.isEmpty() || !selecting || !Query2->active() || Query2->currentRow() < 0 ||
        Query2->fieldByName(u"id_machine"_s) != written.key)
        return {};
    QStringList changed;
    // Compares the written values with the row the list still shows. A column outside the shape
    // counts as unchanged.
    for (const QString& column : *selecting) {
        const qsizetype at = shape.columns.indexOf(column);
        if (at >= 0 && written.values.value(at) != Query2->fieldByName(column))
            changed.append(column);
    }
    const Row& first = m_listTop.rows.first();
    if (changed.isEmpty())
        return first.key;
    // Another hub or working group may take the machine out of the list, so only a change of port
    // alone is worked out further.
    if (changed != QStringList{u"id_utp_cable"_s})
        return {};
    // Moved to another port of its hub. Whichever order the engine gives the list in, of those
    // the rows read agree with, the machine first after the write must be the same one.
    const Row before{written.key, Query2->fieldByName(u"id_utp_cable"_s)};
    const Row after{written.key, written.values.value(shape.columns.indexOf(u"id_utp_cable"_s))};
    const QList<Row>& rows = m_listTop.rows;
    const auto inOrder = [&rows](const auto& comesBefore) {
        return std::is_sorted(rows.begin(), rows.end(), comesBefore);
    };
    // Ports of other texts leave the order by port unknown, and the list's with it.
    if (!std::all_of(rows.begin(), rows.end(),
                     [&](const Row& row) { return portsComparable(row, after) && portsComparable(row, before); }))
        return {};
    const bool second = rows.size() > 1;
    const Row& next = second ? rows.at(1) : first;
    // Each order counts as possible only if the rows read follow it and the machine, with its old
    // port, does not belong before the first row.
    const bool byKey = inOrder(beforeByKey) && (first.key == before.key || beforeByKey(first, before));
    const bool byPort = inOrder(beforeByPort) && (first.key == before.key || beforeByPort(first, before));
    if (!byKey && !byPort)
        return {};
    // By key, the machine written keeps its place.
    const QString firstByKey = first.key;
    QString firstByPort;
    // Three cases: another machine is first, and the one written passes it or not; the one written
    // is first and is set against the second row; or it is the only machine of the list. A single
    // row of a longer list leaves the result empty.
    if (first.key != written.key)
        firstByPort = beforeByPort(after, first) ? written.key : first.key;
    else if (second)
        firstByPort = beforeByPort(after, next) ? written.key : next.key;
    else if (m_listTop.whole)
        firstByPort = written.key;
    // If both orders are possible, they must agree. With machine 5 on port 1 and 8 on port 2,
    // moving 8 to port 3 leaves 5 first either way; moving it to port 0 puts 8 first by port but 5
    // by key, so no answer is given.
    if (byPort && (firstByPort.isEmpty() || (byKey && firstByPort != firstByKey)))
        return {};
    return byPort ? firstByPort : firstByKey;
}

void TDM::reopenWritten(platform::Query* list, const RecordShape& shape, const FoundRecord& written) {
    // Empties the note on every way out, an exception included, so that it can't hold back the
    // reads of a later visit to the same machine.
    const auto forgotten = qScopeGuard([this] { m_machineReadsSent.clear(); });
    // Sent now, after the write: they see it, as when the list's handler sends them.
    if (list == Query2 && Database1->readsAhead() && connected() && hasRows(Query1)) {
        // Noted before the list is reopened: when its first row is read, sendMachineReadsAhead()
        // sees the note and does not send the same reads twice.
        m_machineReadsSent = firstMachineAfter(shape, written);
        if (!m_machineReadsSent.isEmpty())
            Database1->sendAhead(machineReads(m_machineReadsSent));
    }
    reopen(list);
}

void TDM::sendLookupsAhead(const QList<Read>& lookups) {
    if (!Database1->readsAhead())
        return;
    QList<platform::AheadRead> reads;
    for (const Read& lookup : lookups)
        reads.append(platform::Query::firstWindowRead(lookup.statement, lookup.values));
    Database1->sendAhead(reads);
}

bool TDM::connected() const {
    return Database1->connected();
}

bool TDM::hasRows(platform::Query* query) {
    return query->active() && !query->isEmpty();
}

void TDM::execute(const QString& statement, const QStringList& values) {
    platform::onceMoreOnConflict(*Database1, [&] {
        // Set inside the repeated part, so that each attempt starts with the statement and its
        // values afresh.
        inventory::setStatement(*Q, statement, values);
        Q->execSql();
    });
}

void TDM::executeTogether(const QList<Write>& writes) {
    platform::onceMoreOnConflict(*Database1, [&] {
        std::optional<platform::Transaction> transaction;
        // Within a transaction already open, as under recordChange(), the writes join it and its
        // opener commits. Otherwise this attempt has its own, and commit() is reached only when
        // all the writes went through.
        if (!Database1->inTransaction())
            transaction.emplace(*Database1);
        for (const Write& write : writes)
            execute(write.statement, write.values);
        if (transaction)
            transaction->commit();
    });
}

void TDM::recordChange(const QString& action, const QString& record,
                       const std::function<void(changelog::Change&)>& writes) {
    changelog::recordInTransaction(*m_changeLog, action, record, writes);
}

void TDM::recordChange(changelog::Verb verb, const QString& table, const QString& name, const QString& key,
                       const std::function<void(changelog::Change&)>& writes) {
    const changelog::ChangeNames names = changelog::namesOf(verb, table, name, key);
    recordChange(names.action, names.record, writes);
}

void TDM::removeRecorded(const QString& table, const QString& name, const QString& key,
                         const QList<RowsWith>& takenWith, const QList<Write>& writes) {
    recordChange(changelog::Verb::Remove, table, name, key, [&](changelog::Change& change) {
        // Watched before the writes, as the record and the rows taken with it are gone afterwards.
        change.watchKey(table, changelog::kindOf(table).keyColumn, key);
        for (const RowsWith& rows : takenWith)
            change.watchWhere(rows.table, rows.keyColumn, rows.column, rows.value);
        if (writes.size() == 1)
            execute(writes.first().statement, writes.first().values);
        else
            executeTogether(writes);
    });
}

void TDM::insertRecorded(const QString& table, const QString& name, const QString& insert, const QStringList& values) {
    recordChange(changelog::Verb::Add, table, name, {}, [&](changelog::Change& change) {
        // The other way round than a removal: there is no row to watch until the insert has run,
        // and the record is named without a key.
        execute(insert, values);
        change.watchInserted(table, changelog::kindOf(table).keyColumn);
    });
}

TDM::FoundRecord TDM::foundIn(const platform::Query* list, const RecordShape& shape) {
    // An empty key stands for no record shown; updateAsFound() reads it that way.
    if (!list->active() || list->currentRow() < 0)
        return {};
    FoundRecord found{list->fieldByName(shape.keyColumn), {}};
    for (const QString& column : shape.columns)
        found.values.append(list->fieldByName(column));
    return found;
}

TDM::Update TDM::updateAsFound(const QString& update, const QStringList& values, const QString& key,
                               const RecordShape& shape, const FoundRecord& found) {
    // Another key typed than the record's found: the record it names was not shown, so there is
    // nothing to compare it with; the update only needs a record with that key.
    const bool asFound = !found.key.isEmpty() && key == found.key;
    platform::RowAsRead row{shape.table, shape.keyColumn, key, {}, {}};
    // With the columns and values filled in, the update also checks that the record still reads as
    // it was found; left empty, they leave only its key to go by.
    if (asFound) {
        row.columns = shape.columns;
        row.values = found.values;
    }
    const auto write = [&] {
        // The key is added after the values, so the update statement must take it as its last
        // parameter.
        return platform::updateAsRead(*Q, update, values + QStringList{key}, row, values);
    };
    switch (platform::onceMoreOnConflict(*Database1, write)) {
    case platform::RowWrite::Written:
        return Update::Written;
    case platform::RowWrite::Changed:
        return Update::Changed;
    case platform::RowWrite::Removed:
        break;
    }
    // The record shown is gone. With another key typed, say 15 over a record found as 12, no
    // record 15 gives NoSuchKey instead.
    if (asFound)
        return Update::Removed;
    // Shown on no record at all (an empty list), the editor's update of no record is no refusal.
    return found.key.isEmpty() ? Update::Written : Update::NoSuchKey;
}

void TDM::lookup(platform::Query* scratch, const QString& statement, const QStringList& values) {
    inventory::lookup(*scratch, statement, values);
}

int TDM::rowCount(platform::Query* query) {
    return inventory::rowCount(*query);
}

void TDM::reopen(platform::Query* list) {
    list->close();
    list->open();
}

void TDM::rebind(platform::Query* query, const QString& statement, const QString& parameter) {
    lookup(query, statement, {parameter});
}

void TDM::DataSource1DataChange(platform::DataSource&, const QString&) {
    // Emptied first, so that no earlier name stays when the handler returns early.
    m_window.Label3->setText(QString());
    if (!connected() || !hasRows(Query1))
        return;
    rebind(Query2, kMachinesByWorkingGroup, Query1->fieldByName(u"id_working_group"_s));
    m_window.Label3->setText(Query1->fieldByName(u"working_group_name"_s));
}

void TDM::DataSource3DataChange(platform::DataSource&, const QString&) {
    m_window.Label6->setText(QString());
    if (!connected() || !hasRows(Query3))
        return;
    m_window.Label6->setText(Query3->fieldByName(u"net_hub_name"_s) + u"   Портов: "_s +
                             Query3->fieldByName(u"number_ports"_s));
    // Query2 serves the working groups and the hubs alike: whichever list changed last decides
    // which machines it holds.
    rebind(Query2, kMachinesByHub, Query3->fieldByName(u"net_hub_name"_s));
}

void TDM::DataSource2DataChange(platform::DataSource&, const QString&) {
    m_window.Label4->setText(QString());
    // Query1 must have rows even when the machines come from a hub. sendMachineReadsAhead() tests
    // the same conditions, so a change here belongs there too.
    if (!connected() || !hasRows(Query1) || !hasRows(Query2))
        return;
    const QString machineName = Query2->fieldByName(u"machine_name"_s);
    for (QLabel* label : {m_window.Label4, m_window.Label11, m_window.Label14, m_window.Label19, m_window.Label24})
        label->setText(machineName);
    const QString machine = Query2->fieldByName(u"id_machine"_s);
    rebind(Query5, kLocalAllowed, machine);
    rebind(Query6, kLocalDenied, machine);
    rebind(Query7, kNetAllowed, machine);
    rebind(Query8, kNetDenied, machine);
    rebind(Query9, kGroupsOfMachine, machine);
    rebind(Query11, kSharesOfMachine, machine);
}

void TDM::DataSource9DataChange(platform::DataSource&, const QString&) {
    m_window.Label16->setText(u"Состав группы"_s);
    // Query9 need only be open: with no groups on the new machine Query10 is bound again all the
    // same, so that the members of the previous machine's group do not stay.
    if (!connected() || !hasRows(Query2) || !Query9->active())
        return;
    rebind(Query10, kMembersOfGroup, Query9->fieldByName(u"id_group"_s));
    m_window.Label16->setText(u"Состав группы ("_s + Query9->fieldByName(u"group_name"_s) + u')');
}

void TDM::DataSource11DataChange(platform::DataSource&, const QString&) {
    m_window.Label22->setText(u"Разрешения для ресурса"_s);
    // As with the groups, an open list without shares still binds Query12 again.
    if (!connected() || !hasRows(Query2) || !Query11->active())
        return;
    rebind(Query12, kRightsOnShare, Query11->fieldByName(u"id_share"_s));
    m_window.Label22->setText(u"Разрешения для ("_s + Query11->fieldByName(u"share_name"_s) + u')');
}

void TDM::DataSource4DataChange(platform::DataSource&, const QString&) {
    if (!connected() || !hasRows(Query2) || !hasRows(Query4))
        return;
    // The text is made before the box is cleared, so a read that fails leaves the earlier card in
    // place.
    const QString card = UserCardText();
    m_window.RichEdit1->clear();
    m_window.RichEdit1->add(card);
}

QString TDM::UserCardText() {
    rebind(R, kUserCard, Query4->fieldByName(u"id_user"_s));
    // With CheckBox2 checked the password line goes together with its separator, leaving no gap
    // between the user's name and the description.
    const QString password = m_window.CheckBox2->isChecked()
                                 ? QString()
                                 : InfoSeparator + u"Пароль:   "_s + R->fieldByName(u"user_password"_s);
    return u"Рабочая группа :   "_s + R->fieldByName(u"working_group_name"_s) + InfoSeparator + u"Машина:   "_s +
           R->fieldByName(u"machine_name"_s) + InfoSeparator + u"IP адрес:   "_s + R->fieldByName(u"ip_address"_s) +
           InfoSeparator + u"-------------------------------------------------------- "_s + InfoSeparator +
           u"Имя пользователя:   "_s + R->fieldByName(u"user_name"_s) + password + InfoSeparator +
           u"-----------------------Описание------------------------- "_s + InfoSeparator +
           R->fieldByName(u"description"_s);
}
