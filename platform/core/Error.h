#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// The one exception type of the layer: database refusals, lost connections, conversion
// failures and misuse of a query all travel as an Error carrying the text the user sees, what
// kind of failure it is and, from the driver, the SQLSTATE and the engine's own error code.
class Error : public std::runtime_error {
public:
    enum class Kind {
        // The connection is gone or could not be made: only a new connection goes on.
        Connection,
        // One statement was refused (or a query was misused); the connection stays usable.
        Statement,
        // A transaction could not begin or end.
        Transaction,
        // A text is not the value it should stand for.
        Conversion,
    };

    explicit Error(const QString& text, Kind kind = Kind::Statement, QString sqlState = {}, int nativeCode = 0);

    const QString& text() const noexcept { return m_text; }
    Kind kind() const noexcept { return m_kind; }
    // The driver's five-character SQLSTATE of the first diagnostic record; empty when the error
    // did not come from the driver.
    const QString& sqlState() const noexcept { return m_sqlState; }
    // The engine's error number of that record (MariaDB's 1146, SQLite's 1, …); 0 when none.
    int nativeCode() const noexcept { return m_nativeCode; }

private:
    QString m_text;
    Kind m_kind;
    QString m_sqlState;
    int m_nativeCode;
};

} // namespace platform
