#pragma once

#include <QString>

// How the change log names the program's changes and the records they are about: "Удаление
// машины PC-12" for the action, "Машина PC-12" for the record.
namespace changelog {

// What a change does to its record.
enum class Verb { Add, Edit, Remove };

// The words for a record of a table of the inventory, and the column that names it (none for a
// record that has no name of its own).
struct RecordKind {
    QString table;
    QString keyColumn;
    QString nameColumn;
    // "Машина", as the record column of the log shows it.
    QString nominative;
    // "машины", as in "Удаление машины".
    QString genitive;
};

// The kind of a table's records; a kind of the table's own name for a table the program does not
// know.
RecordKind kindOf(const QString& table);

// The action and the record a change is named by.
struct ChangeNames {
    QString action;
    QString record;
};
// The names of a change of a table's record called `name` (the record's name, or whatever tells
// it when it has none); an empty name is shown as the record's key.
ChangeNames namesOf(Verb verb, const QString& table, const QString& name, const QString& key = {});

} // namespace changelog
