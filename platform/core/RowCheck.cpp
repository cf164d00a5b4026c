/*
 * Writes one row only while it still holds the values it was read with. updateAsRead adds the
 * condition from holdsValues to the caller's update and, when no row is counted, looks the row up
 * by key to choose the outcome that refusalText words. These steps share the scratch query,
 * replacing its statement each time.
 */
#include "RowCheck.h"

#include "Query.h"

namespace platform {

using namespace Qt::StringLiterals;

namespace {

void setStatement(Query& query, const QString& statement, const QStringList& values) {
    query.close();
    query.setSql(statement);
    query.setParams(values);
}

// Whether the statement answers with a row; its result is ended at once.
bool anyRow(Query& scratch, const QString& statement, const QStringList& values) {
    setStatement(scratch, statement, values);
    scratch.open();
    const bool any = !scratch.isEmpty();
    scratch.close();
    return any;
}

} // namespace

Condition holdsValues(const QStringList& columns, const QStringList& values, const QString& prefix) {
    Condition condition;
    // Columns a and b with the values 5 and empty and the prefix read_ give " AND a=:read_0 AND (b
    // IS NULL OR LENGTH(b)=0)" and the single value 5. A value missing from a shorter list counts
    // as empty.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString& value = values.value(i);
        if (value.isEmpty()) {
            condition.text += u" AND (%1 IS NULL OR LENGTH(%1)=0)"_s.arg(columns.at(i));
        } else {
            condition.text += u" AND %1=:%2%3"_s.arg(columns.at(i), prefix, QString::number(i));
            condition.values.append(value);
        }
    }
    return condition;
}

RowWrite updateAsRead(Query& scratch, const QString& update, const QStringList& values, const RowAsRead& row,
                      const QStringList& after) {
    const Condition asRead = holdsValues(row.columns, row.values, u"read_"_s);
    setStatement(scratch, update + asRead.text, values + asRead.values);
    scratch.execSql();
    if (scratch.rowsAffected() > 0)
        return RowWrite::Written;
    const QString byKey = u"SELECT %2 FROM %1 WHERE %2=:key"_s.arg(row.table, row.keyColumn);
    const Condition written = holdsValues(row.columns, after, u"now_"_s);
    if (anyRow(scratch, byKey + written.text, QStringList{row.key} + written.values))
        return RowWrite::Written;
    // With no columns, the lookup above already went by the key alone, so finding nothing there
    // means the row is gone. Otherwise a second lookup by key tells changed from gone.
    return row.columns.isEmpty() || !anyRow(scratch, byKey, {row.key}) ? RowWrite::Removed : RowWrite::Changed;
}

QString refusalText(RowWrite outcome) {
    switch (outcome) {
    case RowWrite::Written:
        break;
    case RowWrite::Changed:
        return u"Эту запись уже изменил другой пользователь, пока она была открыта здесь. Ничего не сохранено."_s;
    case RowWrite::Removed:
        return u"Эту запись уже удалил другой пользователь, пока она была открыта здесь. Ничего не сохранено."_s;
    }
    return {};
}

} // namespace platform
