#include "OdbcConnect.h"

#include "OdbcProfile.h"
#include "PasswordProvider.h"
#include "ServerSession.h"
#include "SqliteProcess.h"

#include <QSet>
#include <algorithm>
#include <climits>
#include <odbcinst.h>

namespace platform::odbc {

namespace {

// A key or value that every driver's parser reads as it stands in "key=value;".
bool writtenPlainly(const QByteArray& text) {
    if (text.isEmpty() || text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t')
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c != ';' && c != '{' && c != '}' && static_cast<unsigned char>(c) >= 0x20;
    });
}

// Keys that make the driver manager or the driver read something else than the settings given:
// another data source, a file data source, or the MariaDB driver's other names for the user and
// the password (the program's own user and password are given as UID and PWD).
bool redirects(const QByteArray& key) {
    static const QSet<QByteArray> keys = {"DSN", "FILEDSN", "SAVEFILE", "USER", "PASSWORD"};
    return keys.contains(key.toUpper());
}

// UID and PWD of the data source give way to the user and password of the connect, as they do
// for a connect by name.
bool givenByTheConnect(const QByteArray& key) {
    const QByteArray upper = key.toUpper();
    return upper == "UID" || upper == "PWD";
}

} // namespace

std::optional<Settings> readDataSource(const QByteArray& name) {
    const std::optional<QByteArray> keys = odbcProfile(name.constData(), nullptr);
    if (!keys || keys->isEmpty())
        return std::nullopt;
    Settings settings;
    QSet<QByteArray> seen;
    for (const QByteArray& key : keys->split('\0')) {
        if (key.isEmpty() || seen.contains(key.toUpper()))
            continue;
        seen.insert(key.toUpper());
        const std::optional<QByteArray> value = odbcProfile(name.constData(), key.constData());
        if (!value)
            return std::nullopt;
        if (!value->isEmpty())
            settings.append({key, *value});
    }
    return settings;
}

QByteArray driverLibrary(const QByteArray& dataSource) {
    const std::optional<QByteArray> driver = odbcProfile(dataSource.constData(), "Driver");
    if (!driver || driver->isEmpty() || driver->contains('/'))
        return driver.value_or(QByteArray());
    return odbcProfile(driver->constData(), "Driver", "odbcinst.ini").value_or(QByteArray());
}

std::optional<QByteArray> connectionString(const Settings& settings, const QByteArray& user,
                                           const QByteArray& password) {
    static const QByteArray userKey = "UID=";
    static const QByteArray passwordKey = ";PWD=";
    if (!writtenPlainly(user) || (!password.isEmpty() && !writtenPlainly(password)))
        return std::nullopt;
    bool namesDriver = false;
    qsizetype length = userKey.size() + user.size() + passwordKey.size() + password.size() + 1;
    for (const auto& [key, value] : settings) {
        if (redirects(key) || !writtenPlainly(key) || key.contains('=') || !writtenPlainly(value))
            return std::nullopt;
        namesDriver = namesDriver || key.toUpper() == "DRIVER";
        length += key.size() + value.size() + 2;
    }
    if (!namesDriver)
        return std::nullopt;

    QByteArray text;
    text.reserve(length);
    for (const auto& [key, value] : settings) {
        if (!givenByTheConnect(key))
            text.append(key).append('=').append(value).append(';');
    }
    text.append(userKey).append(user).append(passwordKey).append(password);
    return text;
}

Engine driverEngine(const QByteArray& library) {
    const QByteArray file = library.mid(library.lastIndexOf('/') + 1).toLower();
    if (file.contains("sqlite"))
        return Engine::SQLite;
    if (file.contains("maodbc") || file.contains("mariadb"))
        return Engine::MariaDB;
    return Engine::Other;
}

namespace {

const std::pair<QByteArray, QByteArray>* setting(const Settings& settings, const QByteArray& key) {
    for (const auto& entry : settings) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

Settings withSessionDefaults(Settings settings, Engine engine, bool& lockWaitSet) {
    lockWaitSet = false;
    if (engine != Engine::MariaDB)
        return settings;
    for (const auto& [key, value] : serverSession::kMariaDbTimeouts) {
        if (!setting(settings, key))
            settings.append({QByteArray(key), QByteArray(value)});
    }
    if (const auto* own = setting(settings, "INITSTMT")) {
        // The data source's own initial statement stays; it may set the lock wait itself.
        lockWaitSet = own->second.toLower().contains(serverSession::kMariaDbLockWaitVariable);
    } else {
        settings.append({QByteArray("INITSTMT"), QByteArray(serverSession::kMariaDbLockWait)});
        lockWaitSet = true;
    }
    return settings;
}

namespace {

std::optional<QByteArray> connectText(const QByteArray& dataSource, Engine engine, const QByteArray& user,
                                      const QByteArray& password, bool& lockWaitSet) {
    lockWaitSet = false;
    std::optional<Settings> settings = readDataSource(dataSource);
    if (settings)
        settings = withSessionDefaults(std::move(*settings), engine, lockWaitSet);
    std::optional<QByteArray> text = settings ? connectionString(*settings, user, password) : std::nullopt;
    if (text && text->size() > SHRT_MAX) {
        wipe(*text);
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<QByteArray> connectTextWithoutPassword(const QByteArray& dataSource, const QByteArray& user) {
    bool lockWaitSet = false;
    return connectText(dataSource, driverEngine(driverLibrary(dataSource)), user, {}, lockWaitSet);
}

Connected connectDataSource(SQLHDBC connection, const QByteArray& dataSource, const QByteArray& user,
                            const QByteArray& password, const AlongsideConnect& alongside) {
    Connected connected;
    connected.engine = driverEngine(driverLibrary(dataSource));
    if (connected.engine == Engine::SQLite)
        sqliteWithoutMemoryStatistics();
    bool lockWaitSet = false;
    std::optional<QByteArray> text = connectText(dataSource, connected.engine, user, password, lockWaitSet);
    if (text) {
        if (alongside)
            alongside(connected.engine, *text);
        // No buffer for the completed string: the driver would write the password into it.
        connected.rc = SQLDriverConnectA(connection, nullptr, reinterpret_cast<SQLCHAR*>(text->data()),
                                         SQLSMALLINT(text->size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        connected.lockWaitSet = lockWaitSet;
        wipe(*text);
        return connected;
    }
    // SQLConnect takes the three values apart, so no connection-string quoting is involved. It
    // only reads them. The driver reads the data source's settings alone then: the lock wait is
    // left to a statement, the timeouts to the data source.
    connected.rc = SQLConnectA(
        connection, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(dataSource.constData())), SQL_NTS,
        const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(user.constData())), SQL_NTS,
        const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(password.constData())), SQLSMALLINT(password.size()));
    return connected;
}

} // namespace platform::odbc
