#include "Statement.h"

#include "Database.h"
#include "Odbc.h"

namespace platform {

Statement::BoundText::BoundText(const QString& text)
    : bytes(text.toUtf8())
    , length(SQLLEN(bytes.size())) {}

Statement::Statement(Database& database, QString text)
    : m_database(&database)
    , m_handle(SQL_HANDLE_STMT, database.handle())
    , m_text(std::move(text)) {
    // Where the engine prepares a statement in the round trip that runs it, the first run goes by
    // the text alone; a statement that runs again is prepared then, for the runs after it.
    if (!database.traits().preparesWhenExecuted)
        prepareOnDriver();
}

void Statement::prepareOnDriver() {
    QByteArray bytes = m_text.toUtf8();
    check(SQLPrepareA(m_handle.get(), reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size())));
    m_prepared = true;
}

odbc::SmallInt Statement::runBoundValues() {
    if (m_prepared)
        return SQLExecute(m_handle.get());
    QByteArray bytes = m_text.toUtf8();
    return SQLExecDirectA(m_handle.get(), reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
}

Statement::Outcome Statement::execute(const QStringList& values) {
    if (m_renew) {
        // Prepared apart below, as a statement's second run is: a run by text on the new handle
        // may find the server still holding the failed one's ("Unknown prepared statement").
        // The failed run may have left the server's answer to it unread on the connection (the
        // driver sends the prepare and the run at once): a prepare on the old handle reads it
        // before that handle goes.
        QByteArray bytes = m_text.toUtf8();
        SQLPrepareA(m_handle.get(), reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
        m_handle = odbc::Handle(SQL_HANDLE_STMT, m_database->handle());
        m_renew = false;
    }
    if (!m_prepared && m_ran)
        prepareOnDriver();
    m_ran = true;
    m_bound.clear();
    m_bound.reserve(size_t(values.size())); // bound by address: no reallocation after this
    for (const QString& value : values)
        m_bound.emplace_back(value);
    for (size_t i = 0; i < m_bound.size(); ++i) {
        // By its exact length, so that the text goes out without a terminating NUL.
        BoundText& value = m_bound[i];
        const SQLULEN columnSize = value.bytes.isEmpty() ? 1 : SQLULEN(value.bytes.size());
        const SQLSMALLINT sqlType = value.bytes.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
        check(SQLBindParameter(m_handle.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, columnSize, 0,
                               value.bytes.data(), value.length, &value.length));
    }
    m_reading = Reading::NotRead;
    const SQLRETURN rc = runBoundValues();
    if (rc == SQL_NO_DATA)
        return Outcome::NoRowMatched;
    m_renew = !odbc::succeeded(rc) && !m_prepared;
    check(rc);
    return rc == SQL_SUCCESS_WITH_INFO ? Outcome::Warning : Outcome::Done;
}

bool Statement::prepareForNextRun() {
    if (m_prepared || !m_ran || m_renew)
        return false;
    prepareOnDriver();
    return true;
}

void Statement::check(odbc::SmallInt rc) const {
    m_database->check(rc, m_handle);
}

void Statement::closeResult() {
    SQLFreeStmt(m_handle.get(), SQL_CLOSE);
}

void Statement::unbind() {
    SQLFreeStmt(m_handle.get(), SQL_RESET_PARAMS);
}

qint64 Statement::rowsChanged() const {
    SQLLEN changed = 0;
    return odbc::succeeded(SQLRowCount(m_handle.get(), &changed)) ? qint64(changed) : -1;
}

QString Statement::diagnostics() const {
    return odbc::diagnostics(SQL_HANDLE_STMT, m_handle.get());
}

} // namespace platform
