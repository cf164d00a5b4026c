#pragma once

#include "Native.h"
#include "Query.h"

#include <QHash>
#include <QList>

namespace bench {

// Writes down, while it lives, every statement that a query of this process runs, with its
// parameters, and how many rows of each result the program then read: the sequence that the
// floor runs again.
class StatementLog : public platform::QueryObserver {
public:
    StatementLog();
    ~StatementLog() override;
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // The statements so far, in the order they ran.
    const QList<LoggedStatement>& statements() const { return m_statements; }

    void executed(const platform::Query& query) override;
    void fetched(const platform::Query& query, bool row) override;

private:
    QList<LoggedStatement> m_statements;
    // The entry of each query's latest statement.
    QHash<const platform::Query*, qsizetype> m_latest;
};

} // namespace bench
