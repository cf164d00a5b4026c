#include "TableChunks.h"

#include "Database.h"
#include "Error.h"
#include "Lookup.h"
#include "Query.h"
#include "ResultReader.h"
#include "Statement.h"

#include <charconv>

using namespace Qt::StringLiterals;

namespace {

// Rows joined into one text: a chunk of the largest table stays within a few megabytes.
constexpr int kChunkRows = 50000;
// A chunk of every row of the range, however many.
constexpr int kWholeRange = 0;
// The most ranges a table is split into.
constexpr qint64 kMostRanges = 64;
// Keys beyond it are not counted through.
constexpr qint64 kFarKey = qint64(1) << 62;
// Below and above every key the engines give.
const QString kBeforeEveryKey = u"-9223372036854775807"_s;
const QString kAfterEveryKey = u"9223372036854775807"_s;

bool onMariaDb(const platform::Database& database) {
    return database.traits().engine == platform::EngineTraits::Engine::MariaDB;
}

std::optional<qint64> keyOf(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    qint64 key = 0;
    const auto [at, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), key);
    if (bytes.isEmpty() || error != std::errc() || at != bytes.constData() + bytes.size())
        return std::nullopt;
    return key;
}

} // namespace

TableChunks::TableChunks(platform::Database& database)
    : m_database(database) {}

TableChunks::~TableChunks() = default;

QList<KeyRange> TableChunks::ranges(platform::Database& database, const QString& table, const QString& key,
                                    qsizetype columns, qint64 values) {
    platform::Query bounds(database, u"TableChunks"_s);
    // Apart, so that each is one step down the key's index: SQLite reads the whole table for
    // the two of them in one select.
    inventory::lookup(
        bounds, u"SELECT (SELECT MIN(%1) FROM %2) AS low_key, (SELECT MAX(%1) FROM %2) AS high_key"_s.arg(key, table),
        {});
    const std::optional<qint64> low = keyOf(bounds.fieldByName(u"low_key"_s));
    const std::optional<qint64> high = keyOf(bounds.fieldByName(u"high_key"_s));
    bounds.close();
    QList<KeyRange> ranges;
    QString after = kBeforeEveryKey;
    if (low && high && *high > *low && *low > -kFarKey && *high < kFarKey) {
        // Keys far apart (rows removed, keys given by hand) make ranges of fewer rows; their
        // number is bounded all the same.
        const qint64 span = *high - *low;
        const qint64 step =
            std::max(std::max<qint64>(1, values / std::max<qsizetype>(1, columns)), span / kMostRanges + 1);
        for (qint64 upTo = *low - 1 + step; upTo < *high; upTo += step) {
            ranges.append({after, QString::number(upTo)});
            after = ranges.last().upTo;
        }
    }
    ranges.append({after, kAfterEveryKey});
    return ranges;
}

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
    if (rows == kWholeRange)
        return u"SELECT COUNT(*) AS chunk_rows, MAX(%1) AS last_key, %2 AS chunk_text FROM %3 WHERE %1 > ? AND %1 <= ?"_s
            .arg(key, joined, table);
    return u"SELECT COUNT(*) AS chunk_rows, MAX(%1) AS last_key, %2 AS chunk_text FROM (SELECT %1, %3 FROM %4 WHERE %1 > ? AND %1 <= ? ORDER BY %1 LIMIT %5) chunk"_s
        .arg(key, joined, columns.join(u", "_s), table, QString::number(rows));
}

platform::Statement& TableChunks::prepared(const QString& text) {
    std::shared_ptr<platform::Statement>& statement = m_statements[text];
    if (!statement)
        statement = std::make_shared<platform::Statement>(m_database, text);
    return *statement;
}

void TableChunks::read(const QString& table, const QString& key, const QStringList& columns,
                       const std::function<void(const QString& chunk)>& chunk) {
    read(table, key, columns, {kBeforeEveryKey, kAfterEveryKey}, chunk);
}

void TableChunks::read(const QString& table, const QString& key, const QStringList& columns, const KeyRange& range,
                       const std::function<void(const QString& chunk)>& chunk) {
    // MariaDB joins a megabyte by default; the chunks are checked for being whole all the same.
    if (onMariaDb(m_database) && !m_sessionReady) {
        platform::Statement& session = prepared(u"SET SESSION group_concat_max_len = 4294967295"_s);
        session.execute({});
        session.closeResult();
        m_sessionReady = true;
    }
    QString after = range.after;
    bool more = true;
    // MariaDB copies the rows of a limited range into a temporary table on disk (the columns are
    // texts) before it joins them, most of its work: a range joined straight from the table
    // first, then, when its text came cut short, in chunks.
    if (onMariaDb(m_database) &&
        readChunk(table, key, columns, after, range.upTo, kWholeRange, Marks::AsStored, chunk, more))
        return;
    int rows = kChunkRows;
    while (more) {
        // The values as stored first: replacing the marks in every value is a third of the
        // engine's work, and a value that holds one is rare and shows in the marks' count.
        if (readChunk(table, key, columns, after, range.upTo, rows, Marks::AsStored, chunk, more) ||
            readChunk(table, key, columns, after, range.upTo, rows, Marks::Replaced, chunk, more)) {
            rows = kChunkRows;
            continue;
        }
        if (rows == 1)
            throw platform::Error(u"%1: a row longer than the engine can join"_s.arg(table));
        rows = std::max(1, rows / 16);
    }
}

bool TableChunks::readChunk(const QString& table, const QString& key, const QStringList& columns, QString& after,
                            const QString& upTo, int rows, Marks marks,
                            const std::function<void(const QString& chunk)>& chunk, bool& more) {
    platform::Statement& read = prepared(statement(table, key, columns, rows, marks));
    read.execute({after, upTo});
    const platform::ReadResult result = platform::readAll(read);
    const QStringList row = result.rows.value(0);
    const int count = row.value(0).toInt();
    const QString last = row.value(1);
    const QString text = count > 0 ? row.value(2) : QString();
    // Whole, and no value holding a mark: each record has its own marks and no more.
    if (count > 0 && (text.count(QChar(kRecordEnd)) != count || !text.endsWith(QChar(kRecordEnd)) ||
                      text.count(QChar(kValueEnd)) != qsizetype(count) * columns.size()))
        return false;
    if (count > 0)
        chunk(text);
    after = last;
    more = rows != kWholeRange && count == rows;
    return true;
}
