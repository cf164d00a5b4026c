#include "StatementLog.h"

#include "Placeholders.h"

namespace bench {

StatementLog::StatementLog() {
    platform::Query::setObserver(this);
}

StatementLog::~StatementLog() {
    platform::Query::setObserver(nullptr);
}

void StatementLog::executed(const platform::Query& query) {
    LoggedStatement statement;
    statement.text = platform::parsePlaceholders(query.sql()).text;
    for (int i = 0; i < query.paramCount(); ++i)
        statement.params.append(query.param(i));
    statement.window = int(query.fetchWindow());
    // Nothing read yet (a write stays so: running it is all there is to it).
    statement.readToEnd = false;
    m_latest.insert(&query, m_statements.size());
    m_statements.append(statement);
}

void StatementLog::fetched(const platform::Query& query, bool row) {
    const auto latest = m_latest.constFind(&query);
    if (latest == m_latest.constEnd())
        return;
    LoggedStatement& statement = m_statements[*latest];
    if (row)
        ++statement.rowsRead;
    else
        statement.readToEnd = true;
}

} // namespace bench
