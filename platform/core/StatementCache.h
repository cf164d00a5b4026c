#pragma once

#include "Statement.h"

#include <QString>
#include <optional>
#include <vector>

namespace platform {

class Database;

// The statements one query has prepared: the current one, and those of the last few texts it ran
// that are worth keeping, so that a query going back and forth between statements prepares each
// once.
class StatementCache {
public:
    // Kept besides the current one: more than the statements a query goes through in one
    // operation (the machine report runs nine on one query).
    static constexpr size_t kKept = 16;

    // The statement for the text, ready to run: the current one or a kept one when it is of that
    // text (its last result ended, its parameters let go), else one prepared anew (also in place
    // of one whose result was cut short on an engine where such a statement goes on with it). The current
    // one, when it is of another text, is kept if it was asked for as `kept`, else let go.
    Statement& prepare(Database& database, const QString& text, bool kept);
    // Whether a statement for the text is prepared (current or kept).
    bool holds(const QString& text) const;
    // Lets every statement go, as before the connection they were prepared on goes.
    void clear();

private:
    void keepCurrent();

    std::optional<Statement> m_current;
    bool m_currentKept = false;
    // Statements prepared before the current one, the most recently used last.
    std::vector<Statement> m_kept;
};

} // namespace platform
