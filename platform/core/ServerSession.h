#pragma once

// How long a session on a database server may wait, where its data source does not say: the
// window waits for every statement, so a server that stops answering or a record that another
// user holds must end in a message within seconds rather than freeze it. orvella-setup writes
// the driver's timeouts into the data sources it makes; a connection applies them (and the lock
// wait) to a MariaDB data source that lacks them.

namespace platform::serverSession {

struct DriverSetting {
    const char* key;
    const char* value;
};

// MariaDB Connector/ODBC's timeouts, in seconds. The client library waits once per read or
// write, without retrying, and closes the connection when a read runs out: a stopped server is
// reported after READ_TIMEOUT, a connect to one after CONN_TIMEOUT, each under ten seconds. The
// program's statements take milliseconds even on a large inventory, and a lock wait ends after
// two seconds (below), so eight seconds cut off only a server that does not answer.
inline constexpr DriverSetting kMariaDbTimeouts[] = {
    {"CONN_TIMEOUT", "5"},
    {"READ_TIMEOUT", "8"},
    {"WRITE_TIMEOUT", "8"},
};

// A row that another connection holds locked is waited for two seconds, as a locked SQLite file
// is, not InnoDB's fifty. The driver runs it as the connection's initial statement when the data
// source names none of its own; otherwise it runs after the connect.
inline constexpr char kMariaDbLockWait[] = "SET SESSION innodb_lock_wait_timeout=2";
inline constexpr char kMariaDbLockWaitVariable[] = "innodb_lock_wait_timeout";

} // namespace platform::serverSession
