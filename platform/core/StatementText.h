#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace platform {

// What the layer reads from a statement's text without parsing SQL. The rules match words in any
// case as Unicode folds them: "s" also stands for U+017F (long s), and a table name's letters
// also take U+212A (Kelvin sign) for "k"; blanks are space, tab, line feed, vertical tab, form
// feed and carriage return; a word is made of ASCII letters, digits and '_'. A text that is not
// valid UTF-16 matches none of them.

// Whether the statement is a SELECT (its first word after blanks) that may be run for a window of
// its rows by appending a LIMIT and an OFFSET: no word LIMIT of its own, and nothing that the
// appended text would fall into (';', a comment: "--", "/*", '#').
bool windowableSelect(QStringView statement);

// The table of a "SELECT * FROM table" statement with at most a WHERE condition after the table
// name; empty for any other statement.
QString singleTableOf(QStringView statement);

// What a plain single-table list filters on: of "SELECT * FROM table", an empty text; of
// "SELECT * FROM table WHERE column=?" (one "?" placeholder compared with one plain column name),
// that column; no value for any other statement. The rows of such a list come from one index
// lookup or a scan of the table, which tells what order the engine gives them in.
std::optional<QString> equalityFilterOf(QStringView statement);

// Whether the name is a plain identifier: an ASCII letter or '_', then letters, digits and '_'
// (one line feed may follow it).
bool plainIdentifier(QStringView name);

} // namespace platform
