#pragma once

// The few pieces of the unixODBC C API that the layer's sources share. Private to the layer:
// include it from sources only.

#include "Error.h"
#include "OdbcHandle.h"

#include <QList>
#include <QString>
#include <sql.h>
#include <sqlext.h>
#include <type_traits>

namespace platform::odbc {

// SQLRETURN is SQLSMALLINT here, but ODBC names them apart and the layer relies on both.
// NOLINTBEGIN(misc-redundant-expression)
static_assert(std::is_same_v<RawHandle, SQLHANDLE> && std::is_same_v<SmallInt, SQLSMALLINT> &&
                  std::is_same_v<SmallInt, SQLRETURN> && std::is_same_v<Length, SQLLEN> &&
                  std::is_same_v<ULength, SQLULEN>,
              "OdbcHandle.h spells the ODBC widths of this platform");
// NOLINTEND(misc-redundant-expression)

bool succeeded(SQLRETURN rc);

// The diagnostic records of a handle as one text ("[driver]message" lines).
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle);

// The SQLSTATE and the engine's native code of one diagnostic record.
struct DiagnosticCode {
    QString sqlState;
    int nativeCode = 0;
};

// What the diagnostic records of a handle say beyond their text: every record's codes, the first
// one's apart, and whether the connection itself is gone (a communication failure, the server
// closed it or went away) or can never write again (an SQLite file it opened read-only), rather
// than that one statement was refused: then only a new connection goes on. The engine tells what
// the native codes mean.
struct Diagnosis {
    QString sqlState;
    int nativeCode = 0;
    bool connectionLost = false;
    QList<DiagnosticCode> codes;
};
Diagnosis diagnose(SQLSMALLINT type, SQLHANDLE handle, Engine engine);

// The Error of a failed call with the given text: of kind Connection when the diagnostics say
// the connection is gone, else of `kind`, with the first record's SQLSTATE and native code.
Error failure(const QString& text, SQLSMALLINT type, SQLHANDLE handle, Error::Kind kind, Engine engine);

// The diagnostics as the person reads them: a sentence in the program's language that says what
// happened and what to do (see EngineErrors.h) comes first, where the codes call for one.
QString errorText(SQLSMALLINT type, SQLHANDLE handle, Engine engine);

// Unless rc is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO, throws the failure() of the call with the
// text context + errorText.
void check(SQLRETURN rc, const Handle& handle, const QString& context, Error::Kind kind, Engine engine);
// That check's Error without throwing it (rc a failure).
Error checkFailure(SQLRETURN rc, const Handle& handle, const QString& context, Error::Kind kind, Engine engine);

} // namespace platform::odbc
