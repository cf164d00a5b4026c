#pragma once

#include "Query.h"

#include <QHash>
#include <QString>
#include <functional>

// The record an editor is filled from: a value by column name. Every editor is filled one way,
// from such a record: the current row of its list for "Edit", a new record for "Add".
using EditorRecord = std::function<QString(const QString& column)>;

// The current row of a list, read when the editor asks.
inline EditorRecord currentRowOf(const platform::Query* list) {
    return [list](const QString& column) {
        return list->fieldByName(column);
    };
}

// A new record: the given columns hold their values, every other one is empty.
inline EditorRecord newRecord(QHash<QString, QString> values) {
    return [values = std::move(values)](const QString& column) {
        return values.value(column);
    };
}
