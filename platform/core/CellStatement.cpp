#include "CellStatement.h"

#include "Database.h"
#include "Odbc.h"

#include <mutex>

namespace platform {

namespace {

// Values are read in pieces of this size: drivers report text columns as 64 KiB or 1 GiB long.
constexpr SQLLEN kPieceSize = 65536;
// Longer values go as long types: some drivers refuse a plain VARCHAR of that size.
constexpr qsizetype kLongValue = 4000;

// The statement handle a CellStatement has in a driver call now, for cancelRunning. The mutex
// keeps the handle from being freed while another thread cancels it.
std::mutex g_runningLock;
SQLHSTMT g_running = nullptr;

} // namespace

// Marks the statement as the one running for as long as a driver call on it lasts.
class CellStatement::Running {
public:
    explicit Running(SQLHSTMT handle) {
        std::lock_guard lock(g_runningLock);
        g_running = handle;
    }
    ~Running() {
        std::lock_guard lock(g_runningLock);
        g_running = nullptr;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

CellStatement::CellStatement(Database& database, const QString& text)
    : m_database(&database) {
    database.ensureLive();
    m_handle = odbc::Handle(SQL_HANDLE_STMT, database.handle());
    QByteArray bytes = text.toUtf8();
    database.check(SQLPrepareA(m_handle.get(), reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size())),
                   m_handle);
}

CellStatement::~CellStatement() {
    std::lock_guard lock(g_runningLock);
    m_handle.reset();
}

void CellStatement::execute(const std::vector<Cell>& values) {
    SQLFreeStmt(m_handle.get(), SQL_CLOSE);
    SQLFreeStmt(m_handle.get(), SQL_RESET_PARAMS);
    m_bound = values; // bound by address: no reallocation after this
    m_indicators.assign(m_bound.size(), 0);
    for (size_t i = 0; i < m_bound.size(); ++i) {
        Cell& value = m_bound[i];
        SQLLEN& indicator = m_indicators[i];
        const auto marker = SQLUSMALLINT(i + 1);
        const bool isLong = value.bytes.size() > kLongValue;
        const SQLULEN size = value.bytes.isEmpty() ? 1 : SQLULEN(value.bytes.size());
        SQLRETURN rc = SQL_SUCCESS;
        switch (value.kind) {
        case Cell::Kind::Null:
            indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(m_handle.get(), marker, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                  &indicator);
            break;
        case Cell::Kind::Integer:
            rc = SQLBindParameter(m_handle.get(), marker, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  &value.integer, 0, &indicator);
            break;
        case Cell::Kind::Real:
        case Cell::Kind::Text:
            // By its exact length: the bytes go as they are, a NUL among them.
            indicator = SQLLEN(value.bytes.size());
            rc = SQLBindParameter(m_handle.get(), marker, SQL_PARAM_INPUT, SQL_C_CHAR,
                                  isLong ? SQL_LONGVARCHAR : SQL_VARCHAR, size, 0, value.bytes.data(), indicator,
                                  &indicator);
            break;
        case Cell::Kind::Blob:
            indicator = SQLLEN(value.bytes.size());
            rc = SQLBindParameter(m_handle.get(), marker, SQL_PARAM_INPUT, SQL_C_BINARY,
                                  isLong ? SQL_LONGVARBINARY : SQL_VARBINARY, size, 0, value.bytes.data(), indicator,
                                  &indicator);
            break;
        }
        m_database->check(rc, m_handle);
    }
    SQLRETURN rc = SQL_SUCCESS;
    {
        Running running(m_handle.get());
        rc = SQLExecute(m_handle.get());
    }
    if (rc != SQL_NO_DATA)
        m_database->check(rc, m_handle);
}

std::optional<std::vector<Cell>> CellStatement::fetch(const QList<CellRead>& columns) {
    SQLRETURN rc = SQL_SUCCESS;
    {
        Running running(m_handle.get());
        rc = SQLFetch(m_handle.get());
    }
    if (rc == SQL_NO_DATA)
        return std::nullopt;
    m_database->check(rc, m_handle);
    std::vector<Cell> row;
    row.reserve(size_t(columns.size()));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int column = int(i + 1);
        if (columns.at(i) == CellRead::Integer) {
            SQLBIGINT value = 0;
            SQLLEN indicator = 0;
            m_database->check(SQLGetData(m_handle.get(), SQLUSMALLINT(column), SQL_C_SBIGINT, &value, 0, &indicator),
                              m_handle);
            row.push_back(indicator == SQL_NULL_DATA ? Cell::null() : Cell::ofInteger(value));
            continue;
        }
        bool isNull = false;
        const QByteArray bytes = readBytes(column, isNull);
        row.push_back(isNull ? Cell::null() : Cell::ofBlob(bytes));
    }
    return row;
}

QByteArray CellStatement::readBytes(int column, bool& isNull) {
    QByteArray bytes;
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    isNull = false;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN got =
            SQLGetData(m_handle.get(), SQLUSMALLINT(column), SQL_C_BINARY, piece.data(), kPieceSize, &indicator);
        if (got == SQL_NO_DATA)
            break;
        m_database->check(got, m_handle);
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            break;
        }
        // A binary piece that did not hold the rest fills the whole buffer (no terminating NUL).
        const bool whole = got == SQL_SUCCESS && indicator != SQL_NO_TOTAL && indicator <= kPieceSize;
        bytes.append(piece.constData(), whole ? qsizetype(indicator) : qsizetype(kPieceSize));
        if (got == SQL_SUCCESS)
            break;
    }
    return bytes;
}

void CellStatement::closeResult() {
    SQLFreeStmt(m_handle.get(), SQL_CLOSE);
}

void CellStatement::cancelRunning() {
    std::lock_guard lock(g_runningLock);
    if (g_running)
        SQLCancel(g_running);
}

} // namespace platform
