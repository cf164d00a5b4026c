#include "Query.h"

#include "DataSource.h"
#include "Database.h"
#include "Error.h"
#include "Odbc.h"
#include "Placeholders.h"
#include "Text.h"

#include <QRegularExpression>
#include <algorithm>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

// Values are read in pieces of this size: drivers report text columns as 64 KiB or 1 GiB
// long, and a buffer of that size for every cell would cost far more than the data.
constexpr SQLLEN kPieceSize = 4096;

// The window of a result's first execution: the first row and a grid's first batch fit, so that
// a list that is opened and shown runs once. Each further run widens it this many times.
constexpr SQLULEN kFirstWindow = 48;
static_assert(kFirstWindow > SQLULEN(Query::kFetchBatch));
constexpr SQLULEN kWindowGrowth = 8;

// Prepared statements a query keeps besides its current one: more than the statements a query
// goes through in one operation (the machine report runs nine on one query).
constexpr size_t kKeptStatements = 16;

QueryObserver* g_observer = nullptr;

} // namespace

void Query::setObserver(QueryObserver* observer) {
    g_observer = observer;
}

BoundText::BoundText(const QString& text)
    : bytes(text.toUtf8())
    , length(SQLLEN(bytes.size())) {}

// Binds a text by its exact length, so that it goes out without a terminating NUL. The value
// must stay where it is until the statement has run.
void Query::bindText(Database& database, const odbc::Handle& statement, int position, BoundText& value) {
    const SQLULEN columnSize = value.bytes.isEmpty() ? 1 : SQLULEN(value.bytes.size());
    const SQLSMALLINT sqlType = value.bytes.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
    database.check(SQLBindParameter(statement.get(), SQLUSMALLINT(position + 1), SQL_PARAM_INPUT, SQL_C_CHAR, sqlType,
                                    columnSize, 0, value.bytes.data(), value.length, &value.length),
                   statement);
}

// Runs one of the layer's own statements ("?" markers, texts bound in order) on a handle of its
// own and returns the driver's answer.
odbc::SmallInt Query::runOwnStatement(Database& database, const odbc::Handle& statement, const QString& text,
                                      std::vector<BoundText>& values) {
    QByteArray sqlBytes = text.toUtf8();
    database.check(
        SQLPrepareA(statement.get(), reinterpret_cast<SQLCHAR*>(sqlBytes.data()), SQLINTEGER(sqlBytes.size())),
        statement);
    for (size_t i = 0; i < values.size(); ++i)
        bindText(database, statement, int(i), values[i]);
    return SQLExecute(statement.get());
}

Query::Query(Database& database, const QString& name, QObject* parent)
    : QObject(parent)
    , m_database(&database) {
    setObjectName(name);
    m_database->attach(this);
}

Query::~Query() {
    if (m_database)
        m_database->detach(this);
    for (DataSource* source : std::as_const(m_sources))
        source->queryDestroyed();
}

void Query::clearSql() {
    setSql(QString());
    m_lines.clear();
}

void Query::addSql(const QString& line) {
    QStringList lines = m_lines;
    lines.append(line);
    setSql(lines.join(u'\n'));
    m_lines = lines;
}

void Query::setSql(const QString& statement) {
    close();
    m_updateTable.reset();
    m_editableColumns.clear();
    m_lines = statement.isEmpty() ? QStringList() : QStringList{statement};
    // A list rebound again and again goes back to the same few texts.
    auto parsed = m_parsedTexts.constFind(statement);
    if (parsed == m_parsedTexts.constEnd()) {
        if (m_parsedTexts.size() >= qsizetype(kKeptStatements))
            m_parsedTexts.clear();
        parsed = m_parsedTexts.insert(statement, parsePlaceholders(statement));
    }
    m_driverText = parsed->text;
    m_paramNames = parsed->names;
    m_paramValues = QStringList();
    for (qsizetype i = 0; i < m_paramNames.size(); ++i)
        m_paramValues.append(QString());
}

QString Query::sql() const {
    return m_lines.join(u'\n');
}

QString Query::paramName(int index) const {
    if (index < 0 || index >= paramCount())
        fail(u"parameter index %1 out of range"_s.arg(index));
    return m_paramNames.at(index);
}

QString Query::param(int index) const {
    if (index < 0 || index >= paramCount())
        fail(u"parameter index %1 out of range"_s.arg(index));
    return m_paramValues.at(index);
}

void Query::setParam(int index, const QString& value) {
    if (index < 0 || index >= paramCount())
        fail(u"parameter index %1 out of range"_s.arg(index));
    m_paramValues[index] = value;
}

void Query::fail(const QString& what) const {
    throw Error(objectName().isEmpty() ? what : objectName() + u": "_s + what);
}

void Query::prepare(SQLULEN window) {
    if (!m_database || !m_database->connected())
        throw Error(u"Нет подключения к базе данных."_s);
    m_database->ensureLive();
    if (m_driverText.trimmed().isEmpty())
        fail(u"the statement is empty"_s);
    if (m_statement) {
        SQLFreeStmt(m_statement.get(), SQL_CLOSE);
        SQLFreeStmt(m_statement.get(), SQL_RESET_PARAMS);
        if (m_preparedText == m_driverText && m_preparedWindow == window && !m_preparedText.isEmpty())
            return;
    }
    keepCurrentStatement();
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const PreparedStatement& statement) {
        return statement.text == m_driverText && statement.window == window;
    });
    if (kept != m_kept.end()) {
        m_statement = std::move(kept->handle);
        m_preparedText = kept->text;
        m_preparedWindow = kept->window;
        m_windowApplied = kept->windowApplied;
        m_kept.erase(kept);
        return;
    }
    m_statement = odbc::Handle(SQL_HANDLE_STMT, m_database->handle());
    m_preparedWindow = window;
    // The window is part of what the driver prepares (MariaDB's adds it to the statement as a
    // LIMIT), so it is set first. A driver without such a limit reads all rows.
    m_windowApplied = window > 0 && SQLSetStmtAttr(m_statement.get(), SQL_ATTR_MAX_ROWS,
                                                   reinterpret_cast<SQLPOINTER>(window), 0) == SQL_SUCCESS;
    QByteArray text = m_driverText.toUtf8();
    m_database->check(SQLPrepareA(m_statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size())),
                      m_statement, QString());
    m_preparedText = m_driverText;
}

void Query::keepCurrentStatement() {
    if (m_statement && !m_preparedText.isEmpty() && !m_statementCut) {
        if (m_kept.size() >= kKeptStatements)
            m_kept.erase(m_kept.begin());
        m_kept.push_back({std::move(m_statement), m_preparedText, m_preparedWindow, m_windowApplied});
    }
    m_statement.reset();
    m_preparedText.clear();
    m_statementCut = false;
}

bool Query::driverContinuesCutResults() {
    // The SQLite driver leaves a statement that its row limit cut short where it stopped, in
    // the middle of its read (the file stays locked for others); run again, it goes on from
    // there with the rows of the earlier parameters. Such a statement is let go, not kept.
    if (!m_driverContinuesCut)
        m_driverContinuesCut = m_database->engineName() == u"SQLite"_s;
    return *m_driverContinuesCut;
}

void Query::noteWhereTheResultStopped() {
    if (!m_statement || !m_windowApplied || m_resultEnded || !driverContinuesCutResults())
        return;
    // Passes over the rest of the window, which the driver holds already: a result that ends
    // within it has been finished by the driver; one that fills its window has been cut.
    while (SQLULEN(m_executionRows) < m_preparedWindow) {
        const SQLRETURN rc = SQLFetch(m_statement.get());
        if (rc == SQL_NO_DATA)
            return;
        if (!odbc::succeeded(rc))
            break;
        ++m_executionRows;
    }
    m_statementCut = true;
}

void Query::forgetStatements() {
    m_statement.reset();
    m_preparedText.clear();
    m_statementCut = false;
    m_kept.clear();
}

void Query::bindParameters() {
    m_bound.clear();
    m_bound.reserve(size_t(paramCount())); // bound by address: no reallocation after this
    for (int i = 0; i < paramCount(); ++i)
        m_bound.emplace_back(m_paramValues.at(i));
    for (size_t i = 0; i < m_bound.size(); ++i)
        bindText(*m_database, m_statement, int(i), m_bound[i]);
}

void Query::execute(bool expectResult) {
    run(expectResult, expectResult ? kFirstWindow : 0, false);
}

void Query::run(bool expectResult, SQLULEN window, bool again) {
    prepare(window);
    if (again) {
        for (size_t i = 0; i < m_bound.size(); ++i)
            bindText(*m_database, m_statement, int(i), m_bound[i]);
    } else {
        bindParameters();
    }
    m_executionRows = 0;
    m_resultEnded = false;
    const SQLRETURN rc = SQLExecute(m_statement.get());
    if (g_observer && (rc == SQL_NO_DATA || odbc::succeeded(rc)))
        g_observer->executed(*this);
    if (rc == SQL_NO_DATA && !expectResult)
        return; // an UPDATE or DELETE that matched no row
    m_database->check(rc, m_statement, QString());
    if (rc == SQL_SUCCESS_WITH_INFO && !expectResult) {
        // A warning on a write means the engine stored something other than what was sent
        // (a value cut short, a conversion); it is never taken for success.
        const QString detail = odbc::diagnostics(SQL_HANDLE_STMT, m_statement.get());
        SQLFreeStmt(m_statement.get(), SQL_CLOSE);
        throw Error(detail.isEmpty() ? u"The database reported a warning on this change."_s : detail);
    }
}

bool Query::readBeyondWindow() {
    const qsizetype passed = m_executionRows;
    m_statementCut = driverContinuesCutResults();
    const SQLULEN window = m_readingAll ? 0 : m_preparedWindow * kWindowGrowth;
    run(true, window, true);
    for (qsizetype row = 0; row < passed; ++row) {
        const SQLRETURN rc = SQLFetch(m_statement.get());
        if (rc == SQL_NO_DATA)
            return false;
        m_database->check(rc, m_statement, QString());
        ++m_executionRows;
        if (g_observer)
            g_observer->fetched(*this, true);
    }
    return true;
}

void Query::readColumns() {
    SQLSMALLINT count = 0;
    m_database->check(SQLNumResultCols(m_statement.get(), &count), m_statement, QString());
    if (count <= 0) {
        SQLFreeStmt(m_statement.get(), SQL_CLOSE);
        fail(u"the statement returns no result set"_s);
    }
    m_columns.clear();
    m_editableColumns.clear();
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        m_database->check(SQLDescribeColA(m_statement.get(), column, name, sizeof name, &nameLength, &type, &size,
                                          &digits, &nullable),
                          m_statement, QString());
        m_columns.append(QString::fromUtf8(reinterpret_cast<const char*>(name)));
    }
}

std::optional<QStringList> Query::fetchRow() {
    if (m_atEnd)
        return std::nullopt;
    SQLRETURN rc = SQL_NO_DATA;
    try {
        rc = SQLFetch(m_statement.get());
        // The end of a full window is the end of what was asked for, not of the result.
        if (rc == SQL_NO_DATA && m_windowApplied && SQLULEN(m_executionRows) >= m_preparedWindow && readBeyondWindow())
            rc = SQLFetch(m_statement.get());
        if (rc != SQL_NO_DATA)
            m_database->check(rc, m_statement, QString());
    } catch (const Error&) {
        m_atEnd = true;
        throw;
    }
    if (rc == SQL_NO_DATA) {
        m_atEnd = true;
        m_resultEnded = true;
        if (g_observer)
            g_observer->fetched(*this, false);
        return std::nullopt;
    }
    ++m_executionRows;
    QStringList row;
    row.reserve(m_columns.size());
    char piece[kPieceSize];
    QByteArray bytes;
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(m_columns.size()); ++column) {
        bytes.clear();
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN got = SQLGetData(m_statement.get(), column, SQL_C_CHAR, piece, kPieceSize, &indicator);
            if (got == SQL_NO_DATA)
                break;
            if (!odbc::succeeded(got)) {
                m_atEnd = true;
                m_database->check(got, m_statement, QString());
            }
            if (indicator == SQL_NULL_DATA)
                break;
            // A piece that did not hold the rest fills the buffer but for its terminating NUL.
            const bool whole = got == SQL_SUCCESS && indicator != SQL_NO_TOTAL && indicator < kPieceSize;
            bytes.append(piece, whole ? qsizetype(indicator) : qsizetype(kPieceSize - 1));
            if (got == SQL_SUCCESS)
                break;
        }
        row.append(QString::fromUtf8(bytes));
    }
    if (g_observer)
        g_observer->fetched(*this, true);
    return row;
}

void Query::appendRows(int count) {
    std::vector<QStringList> batch;
    while (int(batch.size()) < count) {
        std::optional<QStringList> row = fetchRow();
        if (!row)
            break;
        batch.push_back(std::move(*row));
    }
    if (batch.empty())
        return;
    const int firstNew = fetchedCount();
    emit aboutToAppend(firstNew, firstNew + int(batch.size()) - 1);
    for (QStringList& row : batch)
        m_rows.push_back(std::move(row));
    emit appended();
}

void Query::fetchUntil(int row) {
    while (m_active && !m_atEnd && fetchedCount() <= row)
        appendRows(std::max(kFetchBatch, row + 1 - fetchedCount()));
}

void Query::fetchMore(int count) {
    if (m_active && !m_atEnd)
        appendRows(std::max(count, 1));
}

void Query::open() {
    if (m_active)
        return;
    execute(true);
    readColumns();
    emit aboutToReset();
    m_rows.clear();
    m_active = true;
    m_atEnd = false;
    m_current = -1;
    m_eof = true;
    std::optional<QStringList> firstRow;
    try {
        firstRow = fetchRow();
    } catch (const Error&) {
        endResult();
        emit reset();
        throw;
    }
    if (firstRow) {
        m_rows.push_back(std::move(*firstRow));
        m_current = 0;
        m_eof = false;
    }
    emit reset();
    notifyDataChange(QString());
}

void Query::endResult() {
    noteWhereTheResultStopped();
    if (m_statementCut)
        keepCurrentStatement(); // lets it go
    else if (m_statement)
        SQLFreeStmt(m_statement.get(), SQL_CLOSE);
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_active = false;
    m_atEnd = true;
    m_current = -1;
    m_eof = true;
}

void Query::close() {
    if (!m_active)
        return;
    emit aboutToReset();
    endResult();
    emit reset();
}

void Query::connectionClosing() {
    close();
    forgetStatements();
}

void Query::connectionReplaced() {
    forgetStatements();
    m_atEnd = true;
}

void Query::databaseDestroyed() {
    connectionClosing();
    m_database = nullptr;
}

void Query::execSql() {
    close();
    m_rowsAffected = -1;
    execute(false);
    SQLLEN changed = 0;
    if (odbc::succeeded(SQLRowCount(m_statement.get(), &changed)))
        m_rowsAffected = changed;
    SQLFreeStmt(m_statement.get(), SQL_CLOSE);
}

void Query::refresh() {
    if (!m_active) {
        open();
        return;
    }
    const int keep = m_current;
    close();
    // A window that holds the rows up to the current one.
    SQLULEN window = kFirstWindow;
    while (window <= SQLULEN(std::max(keep, 0)))
        window *= kWindowGrowth;
    run(true, window, false);
    readColumns();
    emit aboutToReset();
    m_active = true;
    m_atEnd = false;
    try {
        while (!m_atEnd && fetchedCount() <= keep) {
            std::optional<QStringList> row = fetchRow();
            if (row)
                m_rows.push_back(std::move(*row));
        }
    } catch (const Error&) {
        endResult();
        emit reset();
        throw;
    }
    m_current = m_rows.empty() ? -1 : std::min(keep, fetchedCount() - 1);
    m_eof = m_rows.empty();
    emit reset();
    notifyDataChange(QString());
}

void Query::requireActive() const {
    if (!m_active)
        fail(u"Cannot perform this operation on a closed dataset"_s);
}

int Query::recordCount() const {
    if (!m_active)
        return 0;
    return m_atEnd ? fetchedCount() : -1;
}

bool Query::isEmpty() {
    if (!m_active)
        return true;
    if (m_rows.empty())
        fetchUntil(0);
    return m_rows.empty();
}

void Query::moveTo(int row) {
    requireActive();
    if (row < 0)
        return;
    fetchUntil(row);
    if (m_rows.empty())
        return;
    row = std::min(row, fetchedCount() - 1);
    m_eof = false;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
    notifyDataChange(QString());
}

void Query::first() {
    requireActive();
    if (isEmpty()) {
        m_eof = true;
        return;
    }
    moveTo(0);
}

void Query::next() {
    requireActive();
    fetchUntil(m_current + 1);
    if (m_current + 1 >= fetchedCount()) {
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
}

void Query::last() {
    requireActive();
    m_readingAll = true;
    try {
        while (!m_atEnd)
            appendRows(1024);
    } catch (const Error&) {
        m_readingAll = false;
        throw;
    }
    m_readingAll = false;
    if (!m_rows.empty())
        moveTo(fetchedCount() - 1);
    // As after a move past the last row: a walk from here ends at once.
    m_eof = true;
}

int Query::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString Query::fieldByName(const QString& column) const {
    requireActive();
    const int index = columnIndex(column);
    if (index < 0)
        fail(u"Field '%1' not found"_s.arg(column));
    if (m_current < 0)
        return QString();
    return m_rows[size_t(m_current)].at(index);
}

int Query::integerByName(const QString& column) const {
    return toInteger(fieldByName(column));
}

QString Query::value(int row, int column) const {
    if (row < 0 || row >= fetchedCount())
        return QString();
    return m_rows[size_t(row)].value(column);
}

QString Query::updateTable() const {
    // Only a plain "SELECT * FROM table [WHERE …]" names the one table its rows come from.
    static const QRegularExpression singleTable(
        u"^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(where\\b.*)?$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (!m_updateTable) {
        const QRegularExpressionMatch match = singleTable.match(sql());
        m_updateTable = match.hasMatch() ? match.captured(1) : QString();
    }
    return *m_updateTable;
}

bool Query::editable(int column) {
    if (!m_live || !m_active || !m_database || column < 0 || column >= columnCount())
        return false;
    // Asked for every cell a grid paints: worked out once for each result.
    if (m_editableColumns.empty()) {
        const QString table = updateTable();
        QString key;
        try {
            key = table.isEmpty() ? QString() : m_database->primaryKey(table);
        } catch (const Error&) {
            return false; // asked while painting; the write itself reports the failure
        }
        const bool hasKey = !key.isEmpty() && columnIndex(key) >= 0;
        m_editableColumns.assign(size_t(columnCount()), false);
        for (int i = 0; i < columnCount(); ++i)
            m_editableColumns[size_t(i)] = hasKey && columnName(i).compare(key, Qt::CaseInsensitive) != 0;
    }
    return m_editableColumns[size_t(column)];
}

void Query::writeCell(int row, int column, const QString& text) {
    requireActive();
    if (!editable(column))
        fail(u"Field '%1' cannot be modified"_s.arg(columnName(column)));
    moveTo(row);
    if (value(m_current, column) == text)
        return;

    m_database->ensureLive();
    const QString table = updateTable();
    const QString key = m_database->primaryKey(table);
    const QString keyValue = value(m_current, columnIndex(key));
    const QString statementText = u"UPDATE %1 SET %2=? WHERE %3=?"_s.arg(
        m_database->quoteIdentifier(table), m_database->quoteIdentifier(columnName(column)),
        m_database->quoteIdentifier(key));

    odbc::Handle statement(SQL_HANDLE_STMT, m_database->handle());
    std::vector<BoundText> values{BoundText(text), BoundText(keyValue)};
    const SQLRETURN rc = runOwnStatement(*m_database, statement, statementText, values);
    if (rc == SQL_NO_DATA)
        throw Error(u"Запись не найдена: возможно, она уже удалена."_s);
    m_database->check(rc, statement);
    if (rc == SQL_SUCCESS_WITH_INFO)
        throw Error(odbc::diagnostics(SQL_HANDLE_STMT, statement.get()));
    SQLLEN changed = 0;
    SQLRowCount(statement.get(), &changed);
    // MariaDB counts the rows it changed, not those it found: a row that already held the text
    // reads as 0. Only a row that is really gone is an error.
    if (changed == 0 && !rowExists(table, key, keyValue))
        throw Error(u"Запись не найдена: возможно, она уже удалена."_s);

    m_rows[size_t(m_current)][column] = text;
    emit cellChanged(m_current, column);
    notifyDataChange(columnName(column));
}

bool Query::rowExists(const QString& table, const QString& key, const QString& keyValue) {
    odbc::Handle statement(SQL_HANDLE_STMT, m_database->handle());
    std::vector<BoundText> values{BoundText(keyValue)};
    const QString text =
        u"SELECT 1 FROM %1 WHERE %2=?"_s.arg(m_database->quoteIdentifier(table), m_database->quoteIdentifier(key));
    m_database->check(runOwnStatement(*m_database, statement, text, values), statement);
    return odbc::succeeded(SQLFetch(statement.get()));
}

void Query::attach(DataSource* source) {
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void Query::detach(DataSource* source) {
    m_sources.removeAll(source);
}

void Query::notifyDataChange(const QString& field) {
    const QList<DataSource*> sources = m_sources;
    for (DataSource* source : sources)
        source->dataChanged(field);
}

} // namespace platform
