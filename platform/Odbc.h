#pragma once

// The few pieces of the unixODBC C API that Database and Query share. Private to the layer.

#include <QString>
#include <sql.h>
#include <sqlext.h>

namespace platform::odbc {

// Owns one ODBC handle and frees it.
class Handle {
public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE input);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;

    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }
    explicit operator bool() const { return m_handle != SQL_NULL_HANDLE; }
    void reset();

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

bool succeeded(SQLRETURN rc);

// The diagnostic records of a handle as one text ("[driver]message" lines).
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle);
// True when one of the handle's diagnostic records carries the given SQLSTATE class ("08").
bool hasStateClass(SQLSMALLINT type, SQLHANDLE handle, const char* stateClass);
// True when the diagnostics say the connection itself is gone (a communication failure, the
// server closed it or went away) or can never write again (an SQLite file it opened read-only),
// rather than that one statement was refused: only a new connection goes on.
bool reportsLostConnection(SQLSMALLINT type, SQLHANDLE handle);

// Throws Error(context + diagnostics) unless rc is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
void check(SQLRETURN rc, const Handle& handle, const QString& context);

} // namespace platform::odbc
