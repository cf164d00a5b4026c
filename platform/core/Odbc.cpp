/*
 * Frees each owned ODBC handle once and turns a failed call's diagnostic records into an Error.
 * check() hands a failing return code to checkFailure(), which reads the handle's records for the
 * text through errorText() and again for the codes through failure(). Reading does not use the
 * records up, but the next other ODBC call on that handle discards them, so the check must come
 * directly after the call.
 */
#include "Odbc.h"

#include "EngineErrors.h"
#include "Error.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace platform::odbc {

using namespace Qt::StringLiterals;

Handle::Handle(SQLSMALLINT type, SQLHANDLE input)
    : m_type(type) {
    const SQLRETURN rc = SQLAllocHandle(type, input, &m_handle);
    if (!succeeded(rc)) {
        // The records of a failed allocation sit on the parent handle: the connection for a
        // statement, otherwise the environment. A null input, as for an environment, gives no
        // detail.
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
        // The old handle is freed under its old type, so this comes before m_type is overwritten.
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
    // Records count from 1, and the first number past the last gives SQL_NO_DATA, which ends the
    // loop. A message longer than the buffer returns SQL_SUCCESS_WITH_INFO and is still visited,
    // cut short.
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

Diagnosis diagnose(SQLSMALLINT type, SQLHANDLE handle, Engine engine) {
    Diagnosis diagnosis;
    forEachRecord(type, handle, [&](const char* state, SQLINTEGER native, const QString&) {
        diagnosis.codes.append({QString::fromLatin1(state), int(native)});
    });
    if (!diagnosis.codes.isEmpty()) {
        diagnosis.sqlState = diagnosis.codes.first().sqlState;
        diagnosis.nativeCode = diagnosis.codes.first().nativeCode;
    }
    // One record that ends the connection is enough, wherever it stands, while sqlState and
    // nativeCode stay those of the first.
    diagnosis.connectionLost =
        std::any_of(diagnosis.codes.cbegin(), diagnosis.codes.cend(),
                    [engine](const DiagnosticCode& code) { return endsConnection(engine, code); });
    return diagnosis;
}

Error failure(const QString& text, SQLSMALLINT type, SQLHANDLE handle, Error::Kind kind, Engine engine) {
    Diagnosis diagnosis = diagnose(type, handle, engine);
    return Error(text, diagnosis.connectionLost ? Error::Kind::Connection : kind, std::move(diagnosis.sqlState),
                 diagnosis.nativeCode);
}

QString errorText(SQLSMALLINT type, SQLHANDLE handle, Engine engine) {
    const QString detail = diagnostics(type, handle);
    const QString sentence = explanation(engine, diagnose(type, handle, engine).codes);
    return sentence.isEmpty() ? detail : sentence + u"\n\n"_s + detail;
}

Error checkFailure(SQLRETURN rc, const Handle& handle, const QString& context, Error::Kind kind, Engine engine) {
    QString detail = errorText(handle.type(), handle.get(), engine);
    // Without records, an rc of -1 gives "ODBC call failed (return code -1)", below the context if
    // there is one.
    if (detail.isEmpty())
        detail = u"ODBC call failed (return code %1)"_s.arg(rc);
    return failure(context.isEmpty() ? detail : context + u'\n' + detail, handle.type(), handle.get(), kind, engine);
}

void check(SQLRETURN rc, const Handle& handle, const QString& context, Error::Kind kind, Engine engine) {
    // SQL_NO_DATA (100) throws here too, so a caller that expects it must test rc first.
    if (!succeeded(rc))
        throw checkFailure(rc, handle, context, kind, engine);
}

} // namespace platform::odbc
