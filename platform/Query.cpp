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

// The rows a result reads when it opens: more than the tallest grid shows, so that a list that
// is opened and shown runs once.
constexpr int kFirstWindow = 32;
// A read past the window asks for this many times the rows of the one before, up to the longest.
constexpr int kWindowGrowth = 8;
constexpr int kLongestWindow = RowWindow::kMostRows / 2;
// A row this near the rows held is read with those next to them; one farther off with the rows
// around it, kJumpWindow of them.
constexpr int kReach = 128;
constexpr int kJumpWindow = 128;

// Prepared statements a query keeps besides its current one: more than the statements a query
// goes through in one operation (the machine report runs nine on one query).
constexpr size_t kKeptStatements = 16;

// Whether a statement may be run for a window of its rows by appending a LIMIT and an OFFSET:
// a SELECT without a limit of its own and without anything (a comment, a second statement)
// that the appended text would fall into.
bool windowable(const QString& text) {
    static const QRegularExpression select(u"^\\s*select\\b"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unsafe(u"\\blimit\\b|;|--|/\\*|#"_s, QRegularExpression::CaseInsensitiveOption);
    return select.match(text).hasMatch() && !unsafe.match(text).hasMatch();
}

// Shared by all queries and not owned; with nullptr nothing is reported.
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

// A query that outlives its database finds m_database null here, since databaseDestroyed cleared
// it.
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
    // Built in a copy because setSql replaces m_lines with the whole text as a single entry; the
    // separate lines are put back afterwards.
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
    m_windowed = windowable(m_driverText);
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

void Query::prepare(const QString& text, bool kept) {
    if (!m_database || !m_database->connected())
        throw Error(u"Нет подключения к базе данных."_s, Error::Kind::Connection);
    m_database->ensureLive();
    if (m_driverText.trimmed().isEmpty())
        fail(u"the statement is empty"_s);
    if (m_statement) {
        SQLFreeStmt(m_statement.get(), SQL_CLOSE);
        SQLFreeStmt(m_statement.get(), SQL_RESET_PARAMS);
        if (m_preparedText == text && !m_preparedText.isEmpty()) {
            m_preparedKept = m_preparedKept || kept;
            return;
        }
    }
    keepCurrentStatement();
    m_preparedKept = kept;
    const auto found = std::find_if(m_kept.begin(), m_kept.end(),
                                    [&](const PreparedStatement& statement) { return statement.text == text; });
    if (found != m_kept.end()) {
        m_statement = std::move(found->handle);
        m_preparedText = found->text;
        m_kept.erase(found);
        return;
    }
    m_statement = odbc::Handle(SQL_HANDLE_STMT, m_database->handle());
    QByteArray bytes = text.toUtf8();
    m_database->check(
        SQLPrepareA(m_statement.get(), reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size())), m_statement,
        QString());
    m_preparedText = text;
}

void Query::keepCurrentStatement() {
    if (m_statement && !m_preparedText.isEmpty() && m_preparedKept) {
        if (m_kept.size() >= kKeptStatements)
            m_kept.erase(m_kept.begin());
        m_kept.push_back({std::move(m_statement), m_preparedText});
    }
    m_statement.reset();
    m_preparedText.clear();
}

void Query::forgetStatements() {
    m_statement.reset();
    m_preparedText.clear();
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

void Query::run(const QString& text, bool expectResult, bool kept) {
    prepare(text, kept);
    bindParameters();
    m_executedText = text;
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
    const SQLRETURN rc = SQLFetch(m_statement.get());
    if (rc == SQL_NO_DATA) {
        if (g_observer)
            g_observer->fetched(*this, false);
        return std::nullopt;
    }
    m_database->check(rc, m_statement, QString());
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
            m_database->check(got, m_statement, QString());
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

Query::ReadRows Query::readRows(int offset, int limit, bool withColumns) {
    const QString text =
        m_windowed ? u"%1 LIMIT %2 OFFSET %3"_s.arg(m_driverText, QString::number(limit), QString::number(offset))
                   : m_driverText;
    // The first window of a statement is run again and again; one far down a list seldom is.
    run(text, true, offset == 0);
    ReadRows read;
    try {
        if (withColumns)
            readColumns();
        while (!m_windowed || int(read.rows.size()) < limit) {
            std::optional<QStringList> row = fetchRow();
            if (!row) {
                read.ended = true;
                break;
            }
            read.rows.push_back(std::move(*row));
        }
        // Past the last row of its window, so that the driver finishes the statement and leaves
        // the database free for other connections.
        if (!read.ended)
            SQLFetch(m_statement.get());
    } catch (const Error&) {
        SQLFreeStmt(m_statement.get(), SQL_CLOSE);
        throw;
    }
    SQLFreeStmt(m_statement.get(), SQL_CLOSE);
    return read;
}

bool Query::readRow(int row) {
    if (row < 0)
        return false;
    if (m_window.holds(row))
        return true;
    if ((m_count && row >= *m_count) || !m_readable || !m_windowed)
        return false;
    int offset = 0;
    int limit = 0;
    if (row >= m_window.end() && row < m_window.end() + kReach) {
        // On down the list, reading more at a time as a walk or a scroll goes on.
        offset = m_window.end();
        limit = std::max(m_nextWindow, row - offset + 1);
        m_nextWindow = std::min(m_nextWindow * kWindowGrowth, kLongestWindow);
    } else if (row < m_window.first() && row >= m_window.first() - kReach) {
        offset = std::max(0, m_window.first() - kJumpWindow);
        limit = m_window.first() - offset;
    } else {
        // Elsewhere in the list: the rows around it, within the rows there are.
        if (!m_count)
            countRows();
        if (row >= *m_count)
            return false;
        offset = std::clamp(row - kJumpWindow / 2, 0, std::max(0, *m_count - kJumpWindow));
        limit = kJumpWindow;
    }
    ReadRows read = readRows(offset, limit, false);
    if (read.ended)
        m_count = offset + int(read.rows.size());
    m_window.put(offset, std::move(read.rows), row, m_windowed);
    return m_window.holds(row);
}

void Query::countRows() {
    if (m_count)
        return;
    if (m_windowed) {
        try {
            run(u"SELECT COUNT(*) FROM (%1) counted_rows"_s.arg(m_driverText), true, true);
            QString count;
            if (SQLFetch(m_statement.get()) == SQL_SUCCESS) {
                char digits[32] = {};
                SQLLEN indicator = 0;
                if (odbc::succeeded(SQLGetData(m_statement.get(), 1, SQL_C_CHAR, digits, sizeof digits, &indicator)))
                    count = QString::fromLatin1(digits);
                if (g_observer)
                    g_observer->fetched(*this, true);
                // On to the end, as after a window: the SQLite driver leaves a statement closed
                // before its end unfinished, holding the file against other programs' writes,
                // and runs it again as a result without rows.
                if (SQLFetch(m_statement.get()) == SQL_NO_DATA && g_observer)
                    g_observer->fetched(*this, false);
            }
            SQLFreeStmt(m_statement.get(), SQL_CLOSE);
            bool isNumber = false;
            const int rows = count.toInt(&isNumber);
            if (isNumber) {
                m_count = rows;
                return;
            }
        } catch (const Error&) {
            // A statement the engine cannot count as a derived table (columns of one name from two
            // tables): it is counted by reading it through, a window at a time, below.
            if (m_database && m_database->lost())
                throw;
        }
    }
    while (!m_count && m_readable && readRow(m_window.end()))
        ;
    if (!m_count)
        m_count = m_window.end();
}

void Query::startResult(int keep) {
    m_count.reset();
    m_window.clear();
    m_nextWindow = kFirstWindow;
    int current = -1;
    try {
        ReadRows read = readRows(0, kFirstWindow, true);
        // On the connection the statement ran on, which may have been made anew for it.
        m_readable = true;
        if (read.ended)
            m_count = int(read.rows.size());
        m_window.put(0, std::move(read.rows), 0, m_windowed);
        if (!m_window.empty()) {
            current = std::max(keep, 0);
            if (!readRow(current)) {
                countRows();
                current = *m_count - 1;
                readRow(current);
            }
        }
    } catch (const Error&) {
        endResult();
        throw;
    }
    emit aboutToReset();
    m_active = true;
    setCurrent(current);
    m_eof = current < 0;
    emit reset();
    notifyDataChange(QString());
}

void Query::open() {
    if (m_active)
        return;
    startResult(0);
}

void Query::setCurrent(int row) {
    m_current = row;
    // A copy, so that the current row's values remain when the window moves on and no longer holds
    // that row.
    m_currentValues = row >= 0 && m_window.holds(row) ? m_window.row(row) : QStringList();
}

void Query::endResult() {
    m_window.clear();
    m_count.reset();
    m_active = false;
    m_current = -1;
    m_currentValues.clear();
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
    m_readable = false;
    if (m_active && !m_count)
        m_count = m_window.end();
}

void Query::databaseDestroyed() {
    connectionClosing();
    m_database = nullptr;
}

void Query::execSql() {
    close();
    m_rowsAffected = -1;
    run(m_driverText, false, true);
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
    startResult(keep);
}

void Query::requireActive() const {
    if (!m_active)
        fail(u"Cannot perform this operation on a closed dataset"_s);
}

int Query::recordCount() const {
    if (!m_active)
        return 0;
    return m_count ? *m_count : -1;
}

int Query::rowCount() {
    if (!m_active)
        return 0;
    countRows();
    return *m_count;
}

bool Query::readableWithoutConnecting() const {
    return m_readable && m_database && !m_database->lost();
}

int Query::rowCountForView() {
    if (m_active && !m_count && !readableWithoutConnecting())
        return m_window.end();
    return rowCount();
}

bool Query::isEmpty() {
    return !m_active || !readRow(0);
}

void Query::moveTo(int row) {
    requireActive();
    if (row < 0)
        return;
    if (!readRow(row)) {
        // Past the end: the last row.
        const int rows = rowCount();
        if (rows == 0)
            return;
        row = rows - 1;
        if (!readRow(row))
            return;
    }
    m_eof = false;
    if (row == m_current)
        return;
    setCurrent(row);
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
    if (!readRow(m_current + 1)) {
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
}

void Query::last() {
    requireActive();
    const int rows = rowCount();
    if (rows > 0)
        moveTo(rows - 1);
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
    // Gives an empty string when there is no current row, as in an empty result.
    return m_currentValues.value(index);
}

int Query::integerByName(const QString& column) const {
    return toInteger(fieldByName(column));
}

QString Query::value(int row, int column) {
    if (row == m_current)
        return m_currentValues.value(column);
    // Asked while a grid paints: a lost connection is taken up again by the next operation,
    // which may ask for the password, never by a paint.
    if (!m_active || !readableWithoutConnecting() || !readRow(row))
        return QString();
    return m_window.row(row).value(column);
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
    if (changed == 0 && (!m_database->traits().countsOnlyChangedRows || !rowExists(table, key, keyValue)))
        throw Error(u"Запись не найдена: возможно, она уже удалена."_s);

    if (m_window.holds(m_current))
        m_window.row(m_current)[column] = text;
    m_currentValues[column] = text;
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
    // The loop runs over a copy, so that a source attaching or detaching during dataChanged does
    // not disturb it. An empty field name stands for the whole row.
    const QList<DataSource*> sources = m_sources;
    for (DataSource* source : sources)
        source->dataChanged(field);
}

} // namespace platform
