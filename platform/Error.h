#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// The one exception type of the layer: database refusals, lost connections, conversion
// failures and misuse of a query all travel as an Error carrying the text the user sees.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text);

    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};

} // namespace platform
