// Built instead of MariaClient.cpp when MariaDB's client library (libmariadb-dev) is missing:
// the benchmark then measures SQLite only.

#include "Error.h"
#include "Native.h"

namespace bench {

using namespace Qt::StringLiterals;

bool mariaDbClientBuiltIn() {
    return false;
}

std::unique_ptr<NativeClient> openMariaDb(const MariaServer&, const QString&) {
    throw platform::Error(u"the benchmark was built without MariaDB's client library (libmariadb-dev)"_s);
}

} // namespace bench
