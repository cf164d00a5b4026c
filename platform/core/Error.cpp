/*
 * Builds the exception: what() carries the text as UTF-8, while text() keeps the QString.
 */
#include "Error.h"

#include <utility>

namespace platform {

Error::Error(const QString& text, Kind kind, QString sqlState, int nativeCode)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_kind(kind)
    , m_sqlState(std::move(sqlState))
    , m_nativeCode(nativeCode) {}

} // namespace platform
