#pragma once

// The few pieces of the unixODBC C API that the layer's sources share. Private to the layer:
// include it from sources only.

#include "OdbcHandle.h"

#include <QString>
#include <sql.h>
#include <sqlext.h>
#include <type_traits>

namespace platform::odbc {

static_assert(std::is_same_v<RawHandle, SQLHANDLE> && std::is_same_v<SmallInt, SQLSMALLINT> &&
                  std::is_same_v<SmallInt, SQLRETURN> && std::is_same_v<Length, SQLLEN> &&
                  std::is_same_v<ULength, SQLULEN>,
              "OdbcHandle.h spells the ODBC widths of this platform");

bool succeeded(SQLRETURN rc);

// The diagnostic records of a handle as one text ("[driver]message" lines).
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle);
// True when one of the handle's diagnostic records carries the given SQLSTATE class ("08").
bool hasStateClass(SQLSMALLINT type, SQLHANDLE handle, const char* stateClass);
// True when the diagnostics say the connection itself is gone (a communication failure, the
// server closed it or went away) or can never write again (an SQLite file it opened read-only),
// rather than that one statement was refused: only a new connection goes on.
bool reportsLostConnection(SQLSMALLINT type, SQLHANDLE handle);

// The diagnostics as the person reads them: when they say that another connection holds an
// SQLite file locked, a sentence that says so in the program's language comes first.
QString errorText(SQLSMALLINT type, SQLHANDLE handle);

// Throws Error(context + errorText) unless rc is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
void check(SQLRETURN rc, const Handle& handle, const QString& context);

} // namespace platform::odbc
