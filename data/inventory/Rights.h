#pragma once

#include <QString>

namespace inventory {

// A stored flag of a right on a share grants it only when it is exactly "1".
inline bool granted(const QString& flag) {
    return flag == QStringLiteral("1");
}

} // namespace inventory
