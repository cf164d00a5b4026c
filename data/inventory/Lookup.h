#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Query;
}

namespace inventory {

// Closes the query, replaces its statement by the one statement and binds the values by position
// as text (value i fills placeholder i).
void setStatement(platform::Query& query, const QString& statement, const QStringList& values);

// A lookup on a scratch query: its statement set as above, then opened.
void lookup(platform::Query& scratch, const QString& statement, const QStringList& values);

// The number of rows of an open query; when it is not known yet (-1), the query moves to its
// last row and back to its first so that it is.
int rowCount(platform::Query& query);

} // namespace inventory
