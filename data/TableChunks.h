#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class Database;
class Statement;
} // namespace platform

// The rows of a table whose keys lie after one key and up to another, so that parts of a large
// table can be read at once on several connections (Database::readAtOnce).
struct KeyRange {
    QString after;
    QString upTo;
};

// Reads whole tables fast: the engine joins the rows of a chunk of keys into one text, so that
// a hundred thousand rows cost a few dozen fetches rather than a fetch for every value. Used by
// the search and the inventory check, which read every row of the large tables. Its statements
// run on the connection given, with nothing shared with other connections' readers, so that
// each thread can read a range of its own.
class TableChunks {
public:
    // Between the records of a chunk and between the values of a record. A value that holds one
    // of the two reads with a blank in its place.
    static constexpr char16_t kRecordEnd = 0x1e;
    static constexpr char16_t kValueEnd = 0x1f;

    explicit TableChunks(platform::Database& database);
    ~TableChunks();

    // Every key of a table, in ranges of about `values` values of `columns` columns each, in
    // the order of the keys: split by its lowest and highest key, the first range open below
    // and the last open above, so that a row added meanwhile falls in one of them. Runs on the
    // caller's connection.
    static QList<KeyRange> ranges(platform::Database& database, const QString& table, const QString& key,
                                  qsizetype columns, qint64 values);

    // Reads the rows of a table in the order of its key: `chunk` gets the text of each chunk,
    // its records separated by kRecordEnd, in each the key and then the columns separated by
    // kValueEnd (a null as the empty text).
    void read(const QString& table, const QString& key, const QStringList& columns, const KeyRange& range,
              const std::function<void(const QString& chunk)>& chunk);
    void read(const QString& table, const QString& key, const QStringList& columns,
              const std::function<void(const QString& chunk)>& chunk);

private:
    // Whether the statement replaces the marks inside the values.
    enum class Marks { AsStored, Replaced };

    // One chunk from the key after `after` on, of at most `rows` rows; false when it came
    // cut short (a text longer than the engine joins) or, as stored, a value holds a mark, so
    // that it is read again with the marks replaced or in smaller ones.
    bool readChunk(const QString& table, const QString& key, const QStringList& columns, QString& after,
                   const QString& upTo, int rows, Marks marks, const std::function<void(const QString& chunk)>& chunk,
                   bool& more);
    QString statement(const QString& table, const QString& key, const QStringList& columns, int rows,
                      Marks marks) const;
    platform::Statement& prepared(const QString& text);

    platform::Database& m_database;
    QHash<QString, std::shared_ptr<platform::Statement>> m_statements;
    bool m_sessionReady = false;
};
