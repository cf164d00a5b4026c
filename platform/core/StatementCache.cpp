/*
 * Hands a query one current statement and sets aside earlier ones worth running again. prepare
 * first ends the current result, then reuses that statement, takes a kept one or prepares anew.
 * The reference it returns is to the single current slot, so the next prepare or clear may replace
 * what it refers to.
 */
#include "StatementCache.h"

#include "Database.h"

#include <algorithm>

namespace platform {

namespace {

bool mustPrepareAgain(const Database& database, const Statement& statement) {
    return statement.resultCut() && database.traits().cutResultsGoOn;
}

} // namespace

Statement& StatementCache::prepare(Database& database, const QString& text, bool kept) {
    if (m_current) {
        m_current->closeResult();
        m_current->unbind();
        if (m_current->text() == text) {
            m_currentKept = m_currentKept || kept;
            if (mustPrepareAgain(database, *m_current))
                m_current.emplace(database, text);
            return *m_current;
        }
    }
    // This precedes the search because it can move or drop elements of m_kept, which would
    // invalidate found, and it needs m_currentKept before the next line overwrites it.
    keepCurrent();
    m_currentKept = kept;
    const auto found = std::find_if(m_kept.begin(), m_kept.end(),
                                    [&](const Statement& statement) { return statement.text() == text; });
    if (found != m_kept.end() && !mustPrepareAgain(database, *found)) {
        m_current.emplace(std::move(*found));
        m_kept.erase(found);
    } else {
        // Dropped, so that the text is not held twice once the new statement is kept in its turn.
        if (found != m_kept.end())
            m_kept.erase(found);
        m_current.emplace(database, text);
    }
    return *m_current;
}

void StatementCache::keepCurrent() {
    if (m_current && m_currentKept) {
        if (m_kept.size() >= kKept)
            m_kept.erase(m_kept.begin());
        m_kept.push_back(std::move(*m_current));
    }
    m_current.reset();
}

bool StatementCache::holds(const QString& text) const {
    return (m_current && m_current->text() == text) ||
           std::any_of(m_kept.begin(), m_kept.end(),
                       [&](const Statement& statement) { return statement.text() == text; });
}

void StatementCache::clear() {
    m_current.reset();
    m_kept.clear();
}

} // namespace platform
