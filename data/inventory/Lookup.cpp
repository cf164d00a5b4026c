/*
 * Points one reusable query at statement after statement, so each lookup ends the reading of the
 * one before.
 */
#include "Lookup.h"

#include "Query.h"

namespace inventory {

void setStatement(platform::Query& query, const QString& statement, const QStringList& values) {
    query.close();
    query.clearSql();
    query.addSql(statement);
    query.setParams(values);
}

void lookup(platform::Query& scratch, const QString& statement, const QStringList& values) {
    setStatement(scratch, statement, values);
    scratch.open();
}

int rowCount(platform::Query& query) {
    if (query.recordCount() == -1) {
        // A caller already partway through the rows loses its place here, so count before reading.
        query.last();
        query.first();
    }
    return query.recordCount();
}

} // namespace inventory
