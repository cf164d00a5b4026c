/*
 * Stores the message twice: as UTF-8 for what(), as QString for text().
 */
#include "Error.h"

namespace platform {

Error::Error(const QString& text)
    : std::runtime_error(text.toStdString())
    , m_text(text) {}

} // namespace platform
