#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Database;
class Query;
} // namespace platform

// The change log an inventory may keep beside its twelve tables: db_change_log, one row per
// change the program made (when, who, what), and db_change_row, one row per table row the
// change touched, with the whole row before and after it. A change and its record are written
// in one transaction, so that neither is ever there without the other.
//
// An inventory without the two tables keeps no log: then nothing here reads or writes anything,
// and the program's writes run exactly as they would without it.
namespace changelog {

// Who makes the changes of this program run: the operating-system account, the host the
// program runs on and an id made once per run, so that "this person in this session" is one
// value of db_change_log.session_id.
struct Identity {
    QString osUser;
    QString osHost;
    QString sessionId;

    // The identity of this run, made at the first call.
    static const Identity& ofThisRun();
};

// A table row as the log keeps it: every column by its name, a null as a JSON null, every other
// value as its text.
using RowValues = QJsonObject;
// The compact JSON text of a row, as db_change_row.before_values / after_values hold it.
QString jsonText(const RowValues& row);
// The row of such a text; an empty object for a text that is no JSON object.
RowValues rowOfJson(const QString& text);
// The column names of a table, as the engine gives them.
QStringList columnsOf(platform::Database& database, const QString& table);

// The change log of one connection's inventory.
class ChangeLog {
public:
    explicit ChangeLog(platform::Database& database);
    ~ChangeLog();

    platform::Database& database() const { return m_database; }
    // Whether the inventory has the log's two tables: asked of the engine once, then known
    // until forget().
    bool present();
    // Asks again at the next present(): after the tables were added or the data source changed.
    void forget() {
        m_present.reset();
        m_rowTexts.clear();
        m_watchTexts.clear();
    }

    // An expression that makes a row of the table, named `row` in the statement, into the JSON
    // text that jsonText() would make of it: every column by its name, in the order of the names,
    // as its text or a null. The engine makes it, so that a server records a row without
    // sending it back; two rows of the same values give the same text. The table's columns are
    // asked of the engine once.
    QString rowText(const QString& table, const QString& row);
    // The read of every row of the table whose column holds a value (its marker), each as its
    // key and its rowText(), in the order of the keys; locked on a server. Made once.
    QString watchText(const QString& table, const QString& keyColumn, const QString& column);

    // The newest entry that has a row of the table with the key: who and when, as the log
    // tells it. None without the log or without such an entry.
    struct Author {
        QString changedAt;
        QString osUser;
        QString osHost;
        QString action;
    };
    std::optional<Author> lastChangeOf(const QString& table, const QString& key);

    // Writes the entry of a change, by this run's identity, at the time now; inside the caller's
    // transaction, as part of the change. Returns its id_change. A change of the whole inventory
    // (a restore or a copy into it) is such an entry alone, with no rows.
    QString writeEntry(const QString& action, const QString& record, const QString& undoes = {});
    // Removes the entries made before the day (YYYY-MM-DD, in UTC) with their rows, in one
    // transaction; returns how many entries went. Nothing without the log.
    qint64 pruneBefore(const QString& day);

private:
    platform::Database& m_database;
    // Asks outside any change, as the program's lookups do: a lost connection is made anew.
    std::unique_ptr<platform::Query> m_lookup;
    std::optional<bool> m_present;
    // rowText() of each table and row name, made once.
    QHash<QString, QString> m_rowTexts;
    QHash<QString, QString> m_watchTexts;
};

// One change as it is made: the rows it will touch are watched before it writes them, and
// write() records the change with every watched row that the writes changed.
//
// It must live inside a transaction on the log's connection (see recordInTransaction), the
// one that the change's own statements run in, so that the record and the change commit or
// roll back together. Without the log, watching and writing do nothing.
//
// To record an undo as a change of its own: name it ("Отмена: Удаление машины PC-12"), call
// setUndoes() with the id of the change undone, watch each row the undo writes by its key
// (watchKey() before a row is put back with its old key finds no row, so the row reads as
// inserted), run the undo's statements, then write().
class Change {
public:
    // `action` as the program names it ("Изменение хаба HUB1"), `record` the record the change
    // is about ("Хаб HUB1").
    Change(ChangeLog& log, QString action, QString record);

    // Whether anything is recorded: the inventory keeps a log.
    bool recording() const { return m_recording; }

    // Before the writes: the row of the table whose key column holds the key (none: a row the
    // change will insert with that key).
    void watchKey(const QString& table, const QString& keyColumn, const QString& key);
    // Before the writes: every row of the table whose column holds the value (compared as the
    // program's statements compare it: a text parameter against the column).
    void watchWhere(const QString& table, const QString& keyColumn, const QString& column, const QString& value);
    // After an INSERT on the log's connection that made its key: the row it inserted, which
    // was not there before.
    void watchInserted(const QString& table, const QString& keyColumn);

    // The change undoes the change with this id (db_change_log.undoes).
    void setUndoes(const QString& changeId) { m_undoes = changeId; }

    // After the writes: records the change with the watched rows that differ from what was
    // watched, each with its place among them (row_order). On a server, the engine takes each
    // row as it is now straight into the record, so that no row is read back. Nothing is
    // recorded when no row changed. Returns the new entry's id_change, or none.
    std::optional<QString> write();

    // The rows watched so far, each with its values before (none: not there).
    struct WatchedRow {
        QString table;
        QString keyColumn;
        QString key;
        std::optional<RowValues> before;
        // The text of `before` as the engine made it (ChangeLog::rowText), which the row's text
        // now is compared with; empty when the row was not there.
        QString beforeText;
    };
    const QList<WatchedRow>& watched() const { return m_watched; }

private:
    void watch(const QString& table, const QString& keyColumn, const QString& column, const QString& value);
    // The indexes of the watched rows, a table's together, in the order each table was first
    // watched, a batch of a few dozen at a time.
    QList<QList<qsizetype>> batchesByTable() const;
    // A read of the rows of a batch as they are now, each as its key and its text (see
    // ChangeLog::rowText), by the batch's keys (keysOf) in place of its markers.
    QString rowsNowText(const QList<qsizetype>& batch) const;
    QStringList keysOf(const QList<qsizetype>& batch) const;
    // Records those rows of the batch that changed as rows of the entry, the engine taking each
    // as it is now; returns how many it recorded.
    qint64 recordChangedRows(const QString& entry, const QList<qsizetype>& batch);
    // write() on a server: the engine takes the rows now into the record, a round trip less
    // than reading them.
    std::optional<QString> writeTakingRowsNow(const QList<QList<qsizetype>>& batches);
    // write() on SQLite, where no round trip is saved: the driver parses most statements again
    // at every run, and INSERT ... SELECT with the rows' JSON and a table of the watched rows is
    // a long one to parse. Reading the rows now, comparing them here and inserting the changed
    // ones with their texts costs less.
    std::optional<QString> writeReadingRowsNow(const QList<QList<qsizetype>>& batches);

    ChangeLog& m_log;
    QString m_action;
    QString m_record;
    bool m_recording;
    QString m_undoes;
    QList<WatchedRow> m_watched;
};

// Runs `writes` with a Change of the action and record. With the log, the writes and their
// record run in one transaction (or in the caller's, when one is open); without it, the writes
// run exactly as they are, in no transaction of their own. `writes` watches the rows before it
// writes them. A transaction of its own that the engine undid for a simultaneous change runs
// once more, `writes` called again.
void recordInTransaction(ChangeLog& log, const QString& action, const QString& record,
                         const std::function<void(Change&)>& writes);

} // namespace changelog
