#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class Database;
class Query;
} // namespace platform

// Reads whole tables fast: the engine joins the rows of a chunk of keys into one text, so that
// a hundred thousand rows cost a few dozen fetches rather than a fetch for every value. Used by
// the search and the inventory check, which read every row of the large tables.
class TableChunks {
public:
    // Between the records of a chunk and between the values of a record. A value that holds one
    // of the two reads with a blank in its place.
    static constexpr char16_t kRecordEnd = 0x1e;
    static constexpr char16_t kValueEnd = 0x1f;

    explicit TableChunks(platform::Database& database);
    ~TableChunks();

    // Reads the rows of a table in the order of its key: `chunk` gets the text of each chunk,
    // its records separated by kRecordEnd, in each the key and then the columns separated by
    // kValueEnd (a null as the empty text).
    void read(const QString& table, const QString& key, const QStringList& columns,
              const std::function<void(const QString& chunk)>& chunk);

private:
    // Whether the statement replaces the marks inside the values.
    enum class Marks { AsStored, Replaced };

    // One chunk from the key after `after` on, of at most `rows` rows; false when it came
    // cut short (a text longer than the engine joins) or, as stored, a value holds a mark, so
    // that it is read again with the marks replaced or in smaller ones.
    bool readChunk(const QString& table, const QString& key, const QStringList& columns, QString& after, int rows,
                   Marks marks, const std::function<void(const QString& chunk)>& chunk, bool& more);
    QString statement(const QString& table, const QString& key, const QStringList& columns, int rows,
                      Marks marks) const;

    platform::Database& m_database;
    std::unique_ptr<platform::Query> m_query;
    bool m_sessionReady = false;
};
