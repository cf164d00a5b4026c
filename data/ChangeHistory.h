#pragma once

#include "ChangeLog.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace platform {
class Query;
}

// Reading the change log back and undoing its changes: the log window's pages, the rows of one
// change, the newest change of a session that can still be undone, and the undo itself.
namespace changelog {

// One entry of db_change_log as the log window lists it.
struct Entry {
    QString id;
    QString changedAt; // UTC, 'YYYY-MM-DD HH:MM:SS'
    QString osUser;
    QString osHost;
    QString action;
    QString record;
    QString undoes; // empty unless the entry undid another

    // "user@host", or whichever of the two is known.
    QString who() const;
};

// One row of db_change_row: a table row as the change found it and as it left it (none: not
// there).
struct EntryRow {
    QString table;
    QString keyColumn;
    QString key;
    std::optional<RowValues> before;
    std::optional<RowValues> after;

    // The record the row is, as the log names records ("Машина PC-12", "Разрешение №7"), by its
    // name in `now` when given, else as the change left it or found it.
    QString recordName(const std::optional<RowValues>& now = std::nullopt) const;
};

// A UTC time of the log in the local time of this machine, as the window shows it.
QString shownTime(const QString& utc);

// The log of one connection, read back.
class History {
public:
    explicit History(ChangeLog& log)
        : m_log(log) {}

    // At most `count` entries, newest first, older than the entry `olderThan` (empty: from the
    // newest), those only whose action, record, who or rows' values hold `filter` (empty:
    // all). The filter is a bound LIKE pattern with its wildcards escaped, matched without
    // regard to the case of Latin letters.
    QList<Entry> page(const QString& filter, const QString& olderThan, int count);
    std::optional<Entry> entry(const QString& id);
    // The rows of a change in the order they were written.
    QList<EntryRow> rowsOf(const QString& id);
    // Whether what the change did is in effect: no undo of it is, itself, in effect.
    bool inEffect(const QString& id);
    // The newest change of the session that is in effect and is no undo, so that asking again
    // and again goes back change by change, as an editor's undo does (an undo itself is taken
    // back through the log window).
    std::optional<Entry> lastOfSession(const QString& sessionId);
    // The newest entry after the change `since` that has a row of the table with the key.
    std::optional<Entry> changedSince(const QString& since, const QString& table, const QString& key);

private:
    QList<Entry> entries(const QString& where, const QStringList& values, const QString& tail);

    ChangeLog& m_log;
};

// What an undo did.
struct UndoResult {
    // It wrote, and its own entry with it; false when it was refused.
    bool done = false;
    // Why it was refused: which record was changed since, by whom and when.
    QString refusal;
    // The tables whose rows it wrote, so that the lists showing them are read again.
    QSet<QString> tables;
};

// Puts back what the change replaced, in one transaction with the undo's own entry ("Отмена:
// <action>", undoes = the change's id), so that an undo can itself be undone. Every row must
// still hold what the change left (a row it deleted must still be absent); otherwise nothing is
// written and the result says which record was changed since. Rows come back in the reverse of
// the order they were written, each with its old key. The writes run on `scratch`, a query of
// the log's connection.
UndoResult undo(ChangeLog& log, platform::Query& scratch, const Entry& change);

} // namespace changelog
