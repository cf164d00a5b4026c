#pragma once

// How a connection reaches a configured data source. Private to the layer: include it from
// sources only.

#include "Odbc.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>
#include <utility>

namespace platform::odbc {

// The settings of a data source, each key with its value, in the order of its section.
using Settings = QList<std::pair<QByteArray, QByteArray>>;

// The section of the data source as the drivers read it: through the ODBC installer library, in
// the user's odbc.ini before the system's. Keys whose value is empty are left out (a driver reads
// them as not set), and so is every key after the first of its name (a driver reads the first).
// Nothing when there is no such section or something in it may not have been read whole.
std::optional<Settings> readDataSource(const QByteArray& name);

// The library that the driver manager loads for the data source: its entry Driver, a path or the
// name of a driver whose path odbcinst.ini gives. Empty when there is no such data source.
QByteArray driverLibrary(const QByteArray& dataSource);

// The connection string that opens the data source with those settings, as the user with the
// password: the settings as they stand, then UID and PWD. Nothing when one of them cannot be
// written so that every driver reads it as it stands: the drivers do not share one way of
// quoting (the SQLite driver takes no braces, the MariaDB driver drops blanks at the ends even
// within them), so only values without ";", "{", "}" and blanks at their ends go into a
// connection string. Nothing, too, when the settings name no driver or carry what the driver
// manager or the driver would read instead of the settings given (another data source, a file
// data source, a user or password of their own under another name than UID and PWD).
// The text is sized before it is filled, so the password is copied into it once and into no
// other buffer: wipe it after use.
std::optional<QByteArray> connectionString(const Settings& settings, const QByteArray& user,
                                           const QByteArray& password);

// The engine whose driver the library is, told by its file name (Debian's libsqlite3odbc.so and
// libmaodbc.so); Other for any other.
Engine driverEngine(const QByteArray& library);

// The settings with what a session of the engine needs and the data source does not set itself:
// for MariaDB the driver's timeouts (ServerSession.h) and, when the data source names no initial
// statement, the lock wait as the initial statement. `lockWaitSet` tells whether the settings
// now carry the lock wait (the program's or one of the data source's own).
Settings withSessionDefaults(Settings settings, Engine engine, bool& lockWaitSet);

// The outcome of a connect: the driver's return code, the engine of the driver and whether the
// connection's lock wait is set already; when not, a MariaDB connection sets it by a statement.
struct Connected {
    SQLRETURN rc = SQL_ERROR;
    Engine engine = Engine::Other;
    bool lockWaitSet = false;
};

// The connection string connectDataSource() would give the driver for the data source and the
// user, with an empty password: for more connections to a file, whose driver asks for none.
// Nothing where the data source's settings cannot be written out.
std::optional<QByteArray> connectTextWithoutPassword(const QByteArray& dataSource, const QByteArray& user);

// Connects to the data source as the user with the password. The driver manager is given the
// settings of the data source, with the session's defaults, in a connection string where they
// can be written as they stand (then the driver does not read them again from the files, which it
// does key by key, tens of keys, each read going through both files); otherwise the data source's
// name, the user and the password apart, and the driver reads the settings itself.
//
// `alongside`, when given, is called with the engine and that connection string right before the
// driver is given it, so that more connections of the same kind can connect at the same time (the
// password is in it: whatever copies it wipes its copies). A connect by the data source's name
// calls nothing.
using AlongsideConnect = std::function<void(Engine engine, const QByteArray& text)>;
Connected connectDataSource(SQLHDBC connection, const QByteArray& dataSource, const QByteArray& user,
                            const QByteArray& password, const AlongsideConnect& alongside = {});

} // namespace platform::odbc
