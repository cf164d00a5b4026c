#include "OdbcProfile.h"

#include <odbcinst.h>

namespace platform {

namespace {

// Far more than an odbc.ini line holds: a whole answer never fills it.
constexpr int kProfileCapacity = 32768;

} // namespace

std::optional<QByteArray> odbcProfile(const char* section, const char* key, const char* file) {
    QByteArray buffer(kProfileCapacity, '\0');
    const int length = SQLGetPrivateProfileString(section, key, "", buffer.data(), int(buffer.size()), file);
    if (length < 0 || length >= kProfileCapacity - 2)
        return std::nullopt;
    buffer.truncate(length);
    return buffer;
}

} // namespace platform
