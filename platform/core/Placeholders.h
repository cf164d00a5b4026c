#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// A statement with its ":name" placeholders replaced by ODBC's "?" markers.
struct ParsedStatement {
    QString text;      // what goes to the driver
    QStringList names; // placeholder names in order of appearance; position i binds marker i
};

// Finds the placeholders of a statement: a colon followed by a name (letters, digits, '_').
// Colons inside quoted literals ('…', "…", `…`), inside comments, and a "::" are left alone.
ParsedStatement parsePlaceholders(const QString& statement);

} // namespace platform
