#pragma once

#include <QByteArray>
#include <optional>

namespace platform {

// What the ODBC installer library answers from an ini file (odbc.ini by default: the user's and
// the system's, or one of them, as the process's config mode says), as the driver manager and the
// drivers read it. Without a section, the names of the sections; without a key, the keys of the
// section; each of those ended by a NUL. Nothing when the answer may have been cut at the end of
// the reader's buffer, so that no caller takes part of a value for the whole of it.
std::optional<QByteArray> odbcProfile(const char* section, const char* key, const char* file = "odbc.ini");

} // namespace platform
