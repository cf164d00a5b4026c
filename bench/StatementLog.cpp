#include "StatementLog.h"

namespace bench {

StatementLog::StatementLog() {
    platform::Query::setObserver(this);
}

StatementLog::~StatementLog() {
    platform::Query::setObserver(nullptr);
}

void StatementLog::executed(const platform::Query& query) {
    LoggedStatement statement;
    // The text as it went to the driver, with the window of rows it asked for (LIMIT, OFFSET).
    statement.text = query.executedText();
    for (int i = 0; i < query.paramCount(); ++i)
        statement.params.append(query.param(i));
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
