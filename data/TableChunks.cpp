#include "TableChunks.h"

#include "Database.h"
#include "Error.h"
#include "Lookup.h"
#include "Query.h"

using namespace Qt::StringLiterals;

namespace {

// Rows joined into one text: a chunk of the largest table stays within a few megabytes.
constexpr int kChunkRows = 50000;
// Below every key the engines give.
const QString kBeforeEveryKey = u"-9223372036854775807"_s;

bool onMariaDb(const platform::Database& database) {
    return database.traits().engine == platform::EngineTraits::Engine::MariaDB;
}

} // namespace

TableChunks::TableChunks(platform::Database& database)
    : m_database(database)
    , m_query(std::make_unique<platform::Query>(database, u"TableChunks"_s)) {}

TableChunks::~TableChunks() = default;

QString TableChunks::statement(const QString& table, const QString& key, const QStringList& columns, int rows,
                               Marks marks) const {
    const bool maria = onMariaDb(m_database);
    const QString recordEnd = maria ? u"CHAR(30 USING utf8mb4)"_s : u"char(30)"_s;
    const QString valueEnd = maria ? u"CHAR(31 USING utf8mb4)"_s : u"char(31)"_s;
    QStringList parts{key};
    for (const QString& column : columns) {
        parts.append(valueEnd);
        parts.append(marks == Marks::Replaced
                         ? u"REPLACE(REPLACE(COALESCE(%1, ''), %2, ' '), %3, ' ')"_s.arg(column, recordEnd, valueEnd)
                         : u"COALESCE(%1, '')"_s.arg(column));
    }
    // Every record ends with its mark, the last one included: a text the engine cut short ends
    // without one.
    parts.append(recordEnd);
    const QString record = maria ? u"CONCAT("_s + parts.join(u", "_s) + u')' : parts.join(u" || "_s);
    const QString joined =
        maria ? u"GROUP_CONCAT(%1 ORDER BY %2 SEPARATOR '')"_s.arg(record, key) : u"group_concat(%1, '')"_s.arg(record);
    return u"SELECT COUNT(*) AS chunk_rows, MAX(%1) AS last_key, %2 AS chunk_text FROM (SELECT %1, %3 FROM %4 WHERE %1 > :after ORDER BY %1 LIMIT %5) chunk"_s
        .arg(key, joined, columns.join(u", "_s), table, QString::number(rows));
}

void TableChunks::read(const QString& table, const QString& key, const QStringList& columns,
                       const std::function<void(const QString& chunk)>& chunk) {
    // MariaDB joins a megabyte by default; the chunks are checked for being whole all the same.
    if (onMariaDb(m_database)) {
        inventory::setStatement(*m_query, u"SET SESSION group_concat_max_len = 4294967295"_s, {});
        m_query->execSql();
    }
    QString after = kBeforeEveryKey;
    int rows = kChunkRows;
    bool more = true;
    while (more) {
        // The values as stored first: replacing the marks in every value is a third of the
        // engine's work, and a value that holds one is rare and shows in the marks' count.
        if (readChunk(table, key, columns, after, rows, Marks::AsStored, chunk, more) ||
            readChunk(table, key, columns, after, rows, Marks::Replaced, chunk, more)) {
            rows = kChunkRows;
            continue;
        }
        if (rows == 1)
            throw platform::Error(u"%1: a row longer than the engine can join"_s.arg(table));
        rows = std::max(1, rows / 16);
    }
}

bool TableChunks::readChunk(const QString& table, const QString& key, const QStringList& columns, QString& after,
                            int rows, Marks marks, const std::function<void(const QString& chunk)>& chunk, bool& more) {
    inventory::lookup(*m_query, statement(table, key, columns, rows, marks), {after});
    const int count = m_query->integerByName(u"chunk_rows"_s);
    const QString last = m_query->fieldByName(u"last_key"_s);
    const QString text = count > 0 ? m_query->fieldByName(u"chunk_text"_s) : QString();
    m_query->close();
    // Whole, and no value holding a mark: each record has its own marks and no more.
    if (count > 0 && (text.count(QChar(kRecordEnd)) != count || !text.endsWith(QChar(kRecordEnd)) ||
                      text.count(QChar(kValueEnd)) != qsizetype(count) * columns.size()))
        return false;
    if (count > 0)
        chunk(text);
    after = last;
    more = count == rows;
    return true;
}
