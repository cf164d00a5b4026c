/*
 * Keeps the searched text of the inventory in memory and finds records by scanning it. build()
 * splits each table into key ranges, reads them at once into parts of their own, then joins the
 * parts in key order; addChunk() cuts the text of a chunk into records. find() looks for the
 * folded needle in one long folded text per table, turns the byte position of a hit into a record
 * and a field number, and foundAt() reads the values to show with that pair. The vectors of a
 * Table run in parallel, one element per record, so the record number indexes them alike; owners
 * is filled only for owned tables. A field number means the same place in the folded text, the
 * stored text and the labels.
 */
#include "SearchIndex.h"

#include "Database.h"
#include "TableChunks.h"

#include <algorithm>
#include <charconv>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// What is searched, kind by kind, in the order results are listed. The labels name the fields
// in the column "Найдено в"; the first field is the record's name.
struct SearchedTable {
    RecordKind kind;
    QString kindName;
    QString table;
    QString key;
    // True when the records belong to a machine: build() then reads id_machine as the first
    // column, and addChunk() takes it out as the owner, so that it is not searched.
    bool owned;
    // Parallel to labels: find() gives a field number counted over these columns, and foundAt()
    // takes the label at that number.
    QStringList columns;
    QStringList labels;
};

// The machines must stay the first entry, as machineName() looks them up in m_tables.front(). The
// list is static, so the pointers to its entries that build() keeps in its parts stay valid.
const QList<SearchedTable>& searchedTables() {
    static const QList<SearchedTable> tables = {
        {RecordKind::Machine,
         u"Машина"_s,
         u"db_machine"_s,
         u"id_machine"_s,
         false,
         {u"machine_name"_s, u"ip_address"_s, u"net_mask"_s, u"inventory_number"_s, u"model_name"_s, u"model"_s,
          u"owner"_s, u"division"_s, u"room"_s, u"description"_s},
         {u"Имя"_s, u"IP-адрес"_s, u"Маска сети"_s, u"Инвентарный №"_s, u"Производитель"_s, u"Модель"_s, u"Владелец"_s,
          u"Отдел"_s, u"Кабинет"_s, u"Описание"_s}},
        {RecordKind::Hub, u"Хаб"_s, u"db_net_hub"_s, u"id_net_hub"_s, false, {u"net_hub_name"_s}, {u"Название"_s}},
        {RecordKind::User,
         u"Пользователь"_s,
         u"db_users"_s,
         u"id_user"_s,
         true,
         {u"user_name"_s},
         {u"Имя пользователя"_s}},
        {RecordKind::Group, u"Группа"_s, u"db_group"_s, u"id_group"_s, true, {u"group_name"_s}, {u"Название группы"_s}},
        {RecordKind::Share,
         u"Ресурс"_s,
         u"db_shares"_s,
         u"id_share"_s,
         true,
         {u"share_name"_s, u"share_address"_s},
         {u"Название ресурса"_s, u"Адрес ресурса"_s}},
        {RecordKind::WorkingGroup,
         u"Рабочая группа"_s,
         u"db_working_group"_s,
         u"id_working_group"_s,
         false,
         {u"working_group_name"_s},
         {u"Название"_s}},
    };
    return tables;
}

// Values read and folded in one piece of the work: pieces of a few megabytes, enough of them
// for every reader to have one while the last ones are read.
constexpr qint64 kValuesAtOnce = 100000;

// Both marks are below 0x80, so in UTF-8 each is one byte and never part of a longer character:
// the texts can be cut byte by byte.
constexpr char kRecordEnd = char(TableChunks::kRecordEnd);
constexpr char kValueEnd = char(TableChunks::kValueEnd);

// A key as the engine gave it; -1 for a reference that holds no number (it names no record).
qint64 keyOf(const char* begin, const char* end) {
    qint64 key = -1;
    const auto [at, error] = std::from_chars(begin, end, key);
    // The number must fill the whole text: "12" gives 12, while "12x" and the empty text give -1.
    return error == std::errc() && at == end ? key : -1;
}

// Gives `end` when the byte is absent, so the result serves as the end of a value either way.
// `from` must not lie beyond `end`, as the length is taken unsigned.
const char* findByte(const char* from, const char* end, char c) {
    const void* at = std::memchr(from, c, std::size_t(end - from));
    return at ? static_cast<const char*>(at) : end;
}

} // namespace

QString SearchIndex::fold(const QString& text) {
    QString folded = text.toCaseFolded();
    // The marks between values never match: a value holding one reads with a blank there.
    folded.replace(QChar(TableChunks::kRecordEnd), u' ').replace(QChar(TableChunks::kValueEnd), u' ');
    return folded;
}

// m_tables is empty until the last step, so a read that throws leaves an index that says it is
// empty rather than one with some of the tables.
void SearchIndex::build(platform::Database& database) {
    m_tables.clear();
    // Each table in ranges of its keys, read and folded at once on connections of their own.
    struct Part {
        const SearchedTable* searched;
        QStringList columns;
        KeyRange range;
        Table read;
    };
    std::vector<Part> parts;
    for (const SearchedTable& searched : searchedTables()) {
        QStringList columns = searched.columns;
        if (searched.owned)
            columns.prepend(u"id_machine"_s);
        // The more columns, the fewer keys in a range: ten columns of a machine give steps of
        // 10000 keys, a user's name with its owner 50000, unless the keys span so much that
        // ranges() takes longer steps. An empty table still gets one range, so each kind has its
        // Table.
        for (const KeyRange& range :
             TableChunks::ranges(database, searched.table, searched.key, columns.size(), kValuesAtOnce))
            parts.push_back({&searched, columns, range, {}});
    }
    // Made only once all parts are there: each piece of work holds a reference to its part, which
    // a further push_back could leave dangling.
    std::vector<platform::ConnectionWork> work;
    work.reserve(parts.size());
    for (Part& part : parts) {
        // A piece writes to its own part and nothing else, so the pieces need no lock between
        // them.
        work.emplace_back([&part](platform::Database& connection) {
            const SearchedTable& searched = *part.searched;
            part.read =
                Table{searched.kind, searched.kindName, searched.labels, searched.owned, {}, {}, {}, {}, {}, {}};
            TableChunks(connection)
                .read(searched.table, searched.key, part.columns, part.range,
                      [&part](const QString& chunk) { addChunk(part.read, chunk); });
        });
    }
    database.readAtOnce(work);
    std::vector<Table> tables;
    const SearchedTable* last = nullptr;
    // Parts of one table stand next to each other in the order of their ranges. The first becomes
    // the table and the others are added to it, which keeps the keys ascending, as the binary
    // search in machineName() needs.
    for (Part& part : parts) {
        if (part.searched != last)
            tables.push_back(std::move(part.read));
        else
            append(tables.back(), part.read);
        last = part.searched;
    }
    m_tables = std::move(tables);
}

void SearchIndex::append(Table& table, const Table& part) {
    // Both sizes are taken before the texts grow: a part's starts count from its own beginning.
    // With 500 bytes already in the table, a start of 20 becomes 520; kNotKept is no offset and
    // stays as it is.
    const auto folded = quint32(table.folded.size());
    const auto original = quint32(table.original.size());
    for (const quint32 start : part.foldedStart)
        table.foldedStart.push_back(folded + start);
    for (const quint32 start : part.originalStart)
        table.originalStart.push_back(start == kNotKept ? kNotKept : original + start);
    table.folded.append(part.folded);
    table.original.append(part.original);
    table.keys.insert(table.keys.end(), part.keys.begin(), part.keys.end());
    table.owners.insert(table.owners.end(), part.owners.begin(), part.owners.end());
}

void SearchIndex::addChunk(Table& table, const QString& chunk) {
    // Folded as one text: folding keeps the marks, so that both read record by record alike.
    const QByteArray original = chunk.toUtf8();
    // Not fold(), which would blank the marks the records are cut by.
    const QByteArray folded = chunk.toCaseFolded().toUtf8();
    const char* o = original.constData();
    const char* oEnd = o + original.size();
    const char* f = folded.constData();
    const char* fEnd = f + folded.size();
    const int skipped = table.owned ? 2 : 1;
    while (o < oEnd && f < fEnd) {
        const char* oRecordEnd = findByte(o, oEnd, kRecordEnd);
        const char* fRecordEnd = findByte(f, fEnd, kRecordEnd);
        const char* keyEnd = findByte(o, oRecordEnd, kValueEnd);
        table.keys.push_back(keyOf(o, keyEnd));
        if (table.owned) {
            const char* ownerEnd = findByte(keyEnd + 1, oRecordEnd, kValueEnd);
            table.owners.push_back(keyOf(keyEnd + 1, ownerEnd));
        }
        // The searched values begin after the key (and the owner).
        const auto valuesOf = [skipped](const char* at, const char* recordEnd) {
            // Steps over one value and its mark at a time: for a user, past the key and the owner
            // to the name. A record with fewer marks would step one beyond its end, which the
            // std::min below takes back.
            for (int i = 0; i < skipped && at < recordEnd; ++i)
                at = findByte(at, recordEnd, kValueEnd) + 1;
            return std::min(at, recordEnd);
        };
        const char* oValues = valuesOf(o, oRecordEnd);
        const char* fValues = valuesOf(f, fRecordEnd);
        // Starts are 32-bit offsets, so the folded text of one table has to stay below 4 GiB.
        table.foldedStart.push_back(quint32(table.folded.size()));
        table.folded.append(fValues, fRecordEnd - fValues).append(kRecordEnd);
        // A record that folding leaves unchanged, such as one of digits and small letters, is held
        // once; valueOf() then reads it from the folded text.
        const bool same = oRecordEnd - oValues == fRecordEnd - fValues &&
                          std::memcmp(oValues, fValues, std::size_t(oRecordEnd - oValues)) == 0;
        if (same) {
            table.originalStart.push_back(kNotKept);
        } else {
            table.originalStart.push_back(quint32(table.original.size()));
            table.original.append(oValues, oRecordEnd - oValues).append(kRecordEnd);
        }
        o = oRecordEnd + 1;
        f = fRecordEnd + 1;
    }
}

SearchResult SearchIndex::find(const QString& text, int limit) const {
    SearchResult result;
    // A valid UTF-8 needle matches only at the start of a character, so a search of bytes finds
    // what a search of characters would.
    const QByteArray needle = fold(text).toUtf8();
    if (needle.isEmpty())
        return result;
    for (const Table& table : m_tables) {
        const char* begin = table.folded.constData();
        const auto size = std::size_t(table.folded.size());
        const std::size_t records = table.foldedStart.size();
        std::size_t at = 0;
        std::size_t record = 0;
        while (at < size) {
            const void* hit = memmem(begin + at, size - at, needle.constData(), std::size_t(needle.size()));
            if (!hit)
                break;
            const auto position = std::size_t(static_cast<const char*>(hit) - begin);
            // Hits come in ascending order, so the record number only moves forward over the whole
            // scan. With starts 0, 40 and 90, a hit at 57 moves it to record 1.
            while (record + 1 < records && table.foldedStart[record + 1] <= position)
                ++record;
            ++result.total;
            // Past the limit the scan goes on for the total alone, without building rows.
            if (result.shown.size() < limit) {
                // The marks between the record's start and the hit number the field: two of them
                // before a hit in a machine mean field 2, its net mask.
                const int field = int(std::count(begin + table.foldedStart[record], begin + position, kValueEnd));
                result.shown.append(foundAt(table, record, field));
            }
            // One row for a record, however many of its fields hold the text.
            at = record + 1 < records ? table.foldedStart[record + 1] : size;
        }
    }
    return result;
}

QString SearchIndex::valueOf(const Table& table, std::size_t record, int field) {
    const bool kept = table.originalStart[record] != kNotKept;
    const QByteArray& bytes = kept ? table.original : table.folded;
    // Folding may change the length of a text, so each text has its own starts, and the value is
    // found by counting marks rather than by the position of the hit.
    const char* at = bytes.constData() + (kept ? table.originalStart[record] : table.foldedStart[record]);
    const char* end = bytes.constData() + bytes.size();
    const char* recordEnd = findByte(at, end, kRecordEnd);
    for (int i = 0; i < field && at < recordEnd; ++i)
        at = findByte(at, recordEnd, kValueEnd) + 1;
    const char* valueEnd = findByte(std::min(at, recordEnd), recordEnd, kValueEnd);
    return QString::fromUtf8(at, valueEnd - at);
}

QString SearchIndex::machineName(qint64 machine) const {
    if (m_tables.empty() || machine < 0)
        return {};
    // The machines come first, in the order of their keys.
    const Table& machines = m_tables.front();
    // A machine that is no longer there gives an empty name, not an error; the -1 of an unreadable
    // reference was turned away above.
    const auto found = std::lower_bound(machines.keys.begin(), machines.keys.end(), machine);
    if (found == machines.keys.end() || *found != machine)
        return {};
    return valueOf(machines, std::size_t(found - machines.keys.begin()), 0);
}

FoundRecord SearchIndex::foundAt(const Table& table, std::size_t record, int field) const {
    FoundRecord found;
    found.record = {table.kind, QString::number(table.keys[record])};
    found.kindName = table.kindName;
    found.name = valueOf(table, record, 0);
    if (table.owned)
        found.machineName = machineName(table.owners[record]);
    found.field = table.labels.value(field);
    found.value = valueOf(table, record, field);
    return found;
}
