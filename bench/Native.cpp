/*
 * Takes the MariaDB server's socket, port and password from the environment.
 */
#include "Native.h"

namespace bench {

NativeClient::~NativeClient() = default;

std::optional<MariaServer> MariaServer::fromEnvironment() {
    MariaServer server;
    server.socket = qEnvironmentVariable("ORVELLA_TEST_MARIADB_SOCKET");
    server.port = qEnvironmentVariableIntValue("ORVELLA_TEST_MARIADB_PORT");
    server.password = qEnvironmentVariable("ORVELLA_TEST_MARIADB_PASSWORD");
    // A socket or a port other than 0 is enough; the password must be set but may be empty.
    if ((server.socket.isEmpty() && server.port == 0) || !qEnvironmentVariableIsSet("ORVELLA_TEST_MARIADB_PASSWORD"))
        return std::nullopt;
    return server;
}

} // namespace bench
