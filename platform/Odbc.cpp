#include "Odbc.h"

#include "Error.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace platform::odbc {

using namespace Qt::StringLiterals;

Handle::Handle(SQLSMALLINT type, SQLHANDLE input)
    : m_type(type) {
    const SQLRETURN rc = SQLAllocHandle(type, input, &m_handle);
    if (!succeeded(rc)) {
        QString detail = input != SQL_NULL_HANDLE
                             ? diagnostics(type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, input)
                             : QString();
        m_handle = SQL_NULL_HANDLE;
        throw Error(u"Cannot allocate an ODBC handle. %1"_s.arg(detail).trimmed());
    }
}

Handle::~Handle() {
    reset();
}

Handle::Handle(Handle&& other) noexcept
    : m_type(other.m_type)
    , m_handle(std::exchange(other.m_handle, SQLHANDLE(SQL_NULL_HANDLE))) {}

Handle& Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        reset();
        m_type = other.m_type;
        m_handle = std::exchange(other.m_handle, SQLHANDLE(SQL_NULL_HANDLE));
    }
    return *this;
}

void Handle::reset() {
    if (m_handle != SQL_NULL_HANDLE)
        SQLFreeHandle(m_type, m_handle);
    m_handle = SQL_NULL_HANDLE;
}

bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

namespace {

template <class Visit> void forEachRecord(SQLSMALLINT type, SQLHANDLE handle, Visit visit) {
    if (handle == SQL_NULL_HANDLE)
        return;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecA(type, handle, record, state, &native, message, sizeof message, &length);
        if (!succeeded(rc))
            break;
        visit(reinterpret_cast<const char*>(state), native, QString::fromUtf8(reinterpret_cast<const char*>(message)));
    }
}

} // namespace

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QStringList lines;
    forEachRecord(type, handle, [&lines](const char*, SQLINTEGER, const QString& message) {
        if (!lines.contains(message))
            lines.append(message);
    });
    return lines.join(u'\n');
}

Diagnosis diagnose(SQLSMALLINT type, SQLHANDLE handle) {
    // MariaDB's client errors: server gone away, connection lost during a query, and the server's
    // own shutdown in progress, which it reports on the statements still running; and the
    // client's read and write errors on the connection (CR_ERR_NET_READ, CR_ERR_NET_WRITE), which
    // a statement sent with its text meets where a prepared one meets "server gone away".
    static constexpr SQLINTEGER kLostConnectionErrors[] = {2006, 2013, 2055, 1053, 5013, 5014};
    // SQLite's "attempt to write a readonly database": the driver opened the file read-only
    // (it was then) and keeps it so; only a new connection writes once the file may be written.
    static constexpr SQLINTEGER kSQLiteReadOnly = 8;
    Diagnosis diagnosis;
    bool first = true;
    forEachRecord(type, handle, [&](const char* state, SQLINTEGER native, const QString& message) {
        if (first) {
            diagnosis.sqlState = QString::fromLatin1(state);
            diagnosis.nativeCode = int(native);
            first = false;
        }
        diagnosis.connectionLost = diagnosis.connectionLost || std::strncmp(state, "08", 2) == 0 ||
                                   std::find(std::begin(kLostConnectionErrors), std::end(kLostConnectionErrors),
                                             native) != std::end(kLostConnectionErrors) ||
                                   (native == kSQLiteReadOnly && message.startsWith(u"[SQLite]"_s));
    });
    return diagnosis;
}

Error failure(const QString& text, SQLSMALLINT type, SQLHANDLE handle, Error::Kind kind) {
    Diagnosis diagnosis = diagnose(type, handle);
    return Error(text, diagnosis.connectionLost ? Error::Kind::Connection : kind, std::move(diagnosis.sqlState),
                 diagnosis.nativeCode);
}

namespace {

// SQLite's SQLITE_BUSY and SQLITE_LOCKED: another connection, most often another copy of the
// program, reads or writes the file, and the wait the data source allows has run out.
bool reportsBusyFile(SQLSMALLINT type, SQLHANDLE handle) {
    static constexpr SQLINTEGER kSQLiteBusy = 5;
    static constexpr SQLINTEGER kSQLiteLocked = 6;
    bool busy = false;
    forEachRecord(type, handle, [&](const char*, SQLINTEGER native, const QString& message) {
        busy = busy || ((native == kSQLiteBusy || native == kSQLiteLocked) && message.startsWith(u"[SQLite]"_s));
    });
    return busy;
}

} // namespace

QString errorText(SQLSMALLINT type, SQLHANDLE handle) {
    const QString detail = diagnostics(type, handle);
    if (!reportsBusyFile(type, handle))
        return detail;
    return u"Базу данных сейчас использует другая программа (может быть, ещё одна копия этой), и она занята: "
           u"повторите действие немного позже.\n\n"_s +
           detail;
}

Error checkFailure(SQLRETURN rc, const Handle& handle, const QString& context, Error::Kind kind) {
    QString detail = errorText(handle.type(), handle.get());
    if (detail.isEmpty())
        detail = u"ODBC call failed (return code %1)"_s.arg(rc);
    return failure(context.isEmpty() ? detail : context + u'\n' + detail, handle.type(), handle.get(), kind);
}

void check(SQLRETURN rc, const Handle& handle, const QString& context, Error::Kind kind) {
    if (!succeeded(rc))
        throw checkFailure(rc, handle, context, kind);
}

} // namespace platform::odbc
