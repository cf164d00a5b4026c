/*
 * Reads the change log back and reverses single changes. entries() turns rows of db_change_log
 * into Entry values, so page, entry, lastOfSession and changedSince differ in their condition and
 * tail. undo() loads a change's rows with rowsOf, then works inside one recordInTransaction
 * callback: it watches the rows, compares what they hold now with what the change left, and calls
 * putBack only after the whole list has matched. A mismatch ends the callback before the first
 * write, with the refusal in the result.
 */
#include "ChangeHistory.h"

#include "ChangeNames.h"
#include "Database.h"
#include "Error.h"
#include "Lookup.h"
#include "Query.h"
#include "ResultReader.h"
#include "Statement.h"
#include "Text.h"

#include <QDateTime>
#include <QJsonValue>
#include <QTimeZone>
#include <algorithm>

namespace changelog {

using namespace Qt::StringLiterals;

namespace {

// The rows a statement gives, each value as its text; with `nulls`, which of them were nulls.
QList<QStringList> textRows(platform::Database& database, const QString& sql, const QStringList& values,
                            QList<QList<bool>>* nulls = nullptr) {
    platform::Statement statement(database, sql);
    statement.execute(values);
    platform::ReadResult result = platform::readAll(statement);
    if (nulls)
        *nulls = std::move(result.nulls);
    return std::move(result.rows);
}

// A LIKE pattern that finds the text anywhere, its own wildcards taken as they are.
QString containing(const QString& text) {
    // The escape character has to be the '!' that page() names in its ESCAPE clause.
    return u'%' + platform::likeEscaped(text) + u'%';
}

// entries() reads these columns by position into Entry, so their order must follow the order of
// its fields.
const QString kEntryColumns = u"SELECT id_change, changed_at, os_user, os_host, action, record, undoes FROM "
                              "db_change_log"_s;

// A row of the log put back as it was before the change: deleted when the change inserted it,
// inserted with its old key when the change deleted it, its old values written otherwise.
void putBack(platform::Database& database, platform::Query& scratch, const EntryRow& row) {
    const QString table = database.quoteIdentifier(row.table);
    const QString key = database.quoteIdentifier(row.keyColumn);
    if (!row.before) {
        inventory::setStatement(scratch, u"DELETE FROM %1 WHERE %2=:key"_s.arg(table, key), {row.key});
        scratch.execSql();
        return;
    }
    // Only the table's own columns go into the statement: the log's texts name them.
    const QStringList columns = columnsOf(database, row.table);
    QStringList names, markers, assignments, values;
    for (auto it = row.before->begin(); it != row.before->end(); ++it) {
        if (platform::indexOfColumn(columns, it.key()) < 0)
            throw platform::Error(u"В таблице %1 нет столбца %2."_s.arg(row.table, it.key()));
        const QString column = database.quoteIdentifier(it.key());
        const bool null = it.value().isNull();
        if (!row.after) {
            // A null is left out: the inserted row's column is a null then.
            if (null)
                continue;
            names.append(column);
            // The number comes from the values kept so far, so a skipped null leaves no gap: a=1,
            // b=null, c=3 gives :v0 and :v1.
            markers.append(u":v"_s + QString::number(values.size()));
            values.append(it.value().toString());
        } else if (it.key().compare(row.keyColumn, Qt::CaseInsensitive) != 0) {
            // The key column is not assigned, it only selects the row. A null goes into the text
            // as NULL and takes no value, so the numbered markers and the values stay in step.
            assignments.append(column + (null ? u"=NULL"_s : u"=:v"_s + QString::number(values.size())));
            if (!null)
                values.append(it.value().toString());
        }
    }
    if (!row.after) {
        inventory::setStatement(
            scratch, u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, names.join(u", "_s), markers.join(u", "_s)),
            values);
    } else {
        // The values are passed without names, so the key stands last, as :key does in the text.
        inventory::setStatement(scratch, u"UPDATE %1 SET %2 WHERE %3=:key"_s.arg(table, assignments.join(u", "_s), key),
                                values + QStringList{row.key});
    }
    scratch.execSql();
}

} // namespace

// Takes the first non-empty name in the order now, after, before, so a deleted row is named by
// what it held. The verb affects just the action half, which is dropped here.
QString EntryRow::recordName(const std::optional<RowValues>& now) const {
    const QString nameColumn = kindOf(table).nameColumn;
    QString name;
    for (const std::optional<RowValues>& values : {now, after, before}) {
        if (values && !nameColumn.isEmpty() && name.isEmpty())
            name = values->value(nameColumn).toString();
    }
    return namesOf(Verb::Edit, table, name, key).record;
}

QString Entry::who() const {
    if (osUser.isEmpty() || osHost.isEmpty())
        return osUser + osHost;
    return osUser + u'@' + osHost;
}

QString shownTime(const QString& utc) {
    QDateTime time = QDateTime::fromString(utc, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!time.isValid())
        return utc;
    // The text was parsed as local time; setting the zone keeps the digits and makes them UTC, so
    // 12:00:00 is shown as 15:00:00 on a machine at UTC+3.
    time.setTimeZone(QTimeZone::utc());
    return time.toLocalTime().toString(u"dd.MM.yyyy HH:mm:ss"_s);
}

QList<Entry> History::entries(const QString& where, const QStringList& values, const QString& tail) {
    QList<Entry> found;
    const QString sql = kEntryColumns + (where.isEmpty() ? QString() : u" WHERE "_s + where) + u' ' + tail;
    for (const QStringList& row : textRows(m_log.database(), sql, values))
        found.append(
            {row.value(0), row.value(1), row.value(2), row.value(3), row.value(4), row.value(5), row.value(6)});
    return found;
}

QList<Entry> History::page(const QString& filter, const QString& olderThan, int count) {
    QStringList conditions;
    QStringList values;
    // Paging goes by id and not by offset, so entries added meanwhile do not shift the next page.
    if (!olderThan.isEmpty()) {
        conditions.append(u"id_change < ?"_s);
        values.append(olderThan);
    }
    if (!filter.isEmpty()) {
        const QString like = u"LOWER(%1) LIKE LOWER(?) ESCAPE '!'"_s;
        QStringList any;
        // Not the time: the log keeps it in UTC and in another form than the window shows, so
        // that what a person types of the time shown would match another time or none, and the
        // digits of a value (a port "48") every change made at that minute.
        for (const QString& column : {u"action"_s, u"record"_s, u"os_user"_s, u"os_host"_s})
            any.append(like.arg(column));
        any.append(u"EXISTS (SELECT 1 FROM db_change_row r WHERE r.id_change = db_change_log.id_change AND (%1 OR "
                   "%2))"_s.arg(like.arg(u"r.before_values"_s), like.arg(u"r.after_values"_s)));
        // Without the parentheses AND would bind tighter than OR, and the id condition would limit
        // the first alternative alone.
        conditions.append(u'(' + any.join(u" OR "_s) + u')');
        // The list holds five conditions, the last with two placeholders, hence six copies of the
        // pattern. They follow olderThan, whose placeholder comes first.
        for (int i = 0; i < any.size() + 1; ++i)
            values.append(containing(filter));
    }
    // A count of zero or less still asks for one entry.
    return entries(conditions.join(u" AND "_s), values, u"ORDER BY id_change DESC LIMIT %1"_s.arg(std::max(count, 1)));
}

std::optional<Entry> History::entry(const QString& id) {
    const QList<Entry> found = entries(u"id_change = ?"_s, {id}, {});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<EntryRow> History::rowsOf(const QString& id) {
    QList<QList<bool>> nulls;
    const QList<QStringList> rows = textRows(m_log.database(),
                                             u"SELECT table_name, key_column, key_value, before_values, after_values "
                                             "FROM db_change_row WHERE id_change = ? ORDER BY row_order"_s,
                                             {id}, &nulls);
    QList<EntryRow> found;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        // A null column becomes nullopt, meaning the row was not there; the text alone would not
        // tell it from an empty value. A missing flag counts as null.
        const auto values = [&](int column) -> std::optional<RowValues> {
            if (nulls.at(i).value(column, true))
                return std::nullopt;
            return rowOfJson(row.value(column));
        };
        found.append({row.value(0), row.value(1), row.value(2), values(3), values(4)});
    }
    return found;
}

bool History::inEffect(const QString& id) {
    const QList<QStringList> undos =
        textRows(m_log.database(), u"SELECT id_change FROM db_change_log WHERE undoes = ?"_s, {id});
    // An undo that was itself undone no longer counts. If 6 undid 5 and 7 undid 6, then 7 is in
    // effect, 6 is not and 5 is again. The recursion ends at an entry nothing undoes.
    return std::ranges::none_of(undos, [this](const QStringList& undo) { return inEffect(undo.value(0)); });
}

std::optional<Entry> History::lastOfSession(const QString& sessionId) {
    // Undo entries are filtered out in SQL, undone changes by inEffect. After changes 1, 2, 3 and
    // entry 4 undoing 3, the answer is 2.
    for (const Entry& candidate :
         entries(u"session_id = ? AND undoes IS NULL"_s, {sessionId}, u"ORDER BY id_change DESC"_s)) {
        if (inEffect(candidate.id))
            return candidate;
    }
    return std::nullopt;
}

std::optional<Entry> History::changedSince(const QString& since, const QString& table, const QString& key) {
    // MAX over no rows is NULL, which equals no id, so a row without later entries gives an empty
    // list.
    const QList<Entry> found = entries(u"id_change = (SELECT MAX(r.id_change) FROM db_change_row r WHERE r.id_change > "
                                       "? AND r.table_name = ? AND r.key_value = ?)"_s,
                                       {since, table, key}, {});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

UndoResult undo(ChangeLog& log, platform::Query& scratch, const Entry& change) {
    platform::Database& database = log.database();
    History history(log);
    // Each table row once, as the change first found it and finally left it, newest first.
    QList<EntryRow> rows;
    // kindOf gives an empty key column for a table it does not know, so an unknown table and a
    // differing key column both throw here, before the transaction begins.
    for (const EntryRow& row : history.rowsOf(change.id)) {
        // Only the inventory's tables, by their own keys, are written back.
        if (kindOf(row.table).keyColumn.isEmpty() || kindOf(row.table).keyColumn != row.keyColumn)
            throw platform::Error(
                u"Журнал называет строку %1.%2, которой нет в инвентаре."_s.arg(row.table, row.keyColumn));
        const auto same = [&row](const EntryRow& kept) {
            return kept.table == row.table && kept.key == row.key;
        };
        if (std::none_of(rows.begin(), rows.end(), same))
            rows.append(row);
    }
    // Rows written as A, B, C go back as C, B, A, so a row inserted after the one it refers to is
    // deleted before it.
    std::reverse(rows.begin(), rows.end());

    UndoResult result;
    recordInTransaction(log, u"Отмена: "_s + change.action, change.record, [&](Change& undoing) {
        // Watched in the order of the list, because the comparison below pairs the two lists by
        // index.
        for (const EntryRow& row : std::as_const(rows))
            undoing.watchKey(row.table, row.keyColumn, row.key);
        const QList<Change::WatchedRow>& now = undoing.watched();
        // The whole list is checked before the first write. Two absent states compare equal, so a
        // row the change deleted passes only while it is still missing.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (now.at(i).before == rows.at(i).after)
                continue;
            const EntryRow& row = rows.at(i);
            QString refusal = u"Изменение «%1» не отменено: запись «%2» изменена после него"_s.arg(
                change.action, row.recordName(now.at(i).before));
            // Without a later log entry for the row, the difference did not come through the log,
            // and the refusal says so.
            if (const std::optional<Entry> since = history.changedSince(change.id, row.table, row.key))
                refusal += u" — %1, %2 («%3»)."_s.arg(since->who(), shownTime(since->changedAt), since->action);
            else
                refusal += u" не этой программой."_s;
            result.refusal = refusal;
            return;
        }
        for (const EntryRow& row : std::as_const(rows)) {
            putBack(database, scratch, row);
            result.tables.insert(row.table);
        }
        // The undo's entry is written as the writes end, in their transaction.
        undoing.setUndoes(change.id);
        result.done = true;
    });
    return result;
}

} // namespace changelog
