#include "ResultReader.h"

#include "Odbc.h"
#include "Statement.h"

namespace platform {

namespace {

// Values are read in pieces of this size: drivers report text columns as 64 KiB or 1 GiB
// long, and a buffer of that size for every cell would cost far more than the data.
constexpr SQLLEN kPieceSize = 4096;

} // namespace

int indexOfColumn(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

ResultReader::ResultReader(Statement& statement)
    : m_statement(statement) {}

QStringList ResultReader::columnNames() const {
    SQLHSTMT handle = m_statement.handle().get();
    SQLSMALLINT count = 0;
    m_statement.check(SQLNumResultCols(handle, &count));
    QStringList names;
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        m_statement.check(
            SQLDescribeColA(handle, column, name, sizeof name, &nameLength, &type, &size, &digits, &nullable));
        names.append(QString::fromUtf8(reinterpret_cast<const char*>(name)));
    }
    return names;
}

std::optional<QStringList> ResultReader::nextRow(int columns, QList<bool>* nulls) const {
    SQLHSTMT handle = m_statement.handle().get();
    const SQLRETURN rc = SQLFetch(handle);
    if (rc == SQL_NO_DATA) {
        m_statement.m_reading = Statement::Reading::ToTheEnd;
        return std::nullopt;
    }
    m_statement.check(rc);
    m_statement.m_reading = Statement::Reading::Cut;
    QStringList row;
    row.reserve(columns);
    if (nulls)
        nulls->clear();
    char piece[kPieceSize];
    QByteArray bytes;
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column) {
        bytes.clear();
        bool null = false;
        char* buffer = piece;
        SQLLEN bufferSize = kPieceSize;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN got = SQLGetData(handle, column, SQL_C_CHAR, buffer, bufferSize, &indicator);
            if (got == SQL_NO_DATA)
                break;
            m_statement.check(got);
            if (indicator == SQL_NULL_DATA) {
                null = true;
                break;
            }
            // A piece that did not hold the rest fills the buffer but for its terminating NUL.
            const bool whole = got == SQL_SUCCESS && indicator != SQL_NO_TOTAL && indicator < bufferSize;
            const qsizetype length = whole ? qsizetype(indicator) : qsizetype(bufferSize - 1);
            if (buffer == piece)
                bytes.append(piece, length);
            else
                bytes.resize(bytes.size() - (bufferSize - length));
            if (got == SQL_SUCCESS)
                break;
            // A long value whose length the driver told: the rest in one more piece, straight
            // into its place. A driver may look for the end of the whole value at each piece,
            // so that small pieces of a value of megabytes cost the square of its length.
            if (indicator != SQL_NO_TOTAL && indicator >= bufferSize) {
                const qsizetype rest = qsizetype(indicator) - length;
                const qsizetype at = bytes.size();
                bytes.resize(at + rest + 1);
                buffer = bytes.data() + at;
                bufferSize = SQLLEN(rest + 1);
            } else {
                buffer = piece;
                bufferSize = kPieceSize;
            }
        }
        row.append(QString::fromUtf8(bytes));
        if (nulls)
            nulls->append(null);
    }
    return row;
}

ReadResult readAll(Statement& statement) {
    ReadResult result;
    {
        const ResultReader reader(statement);
        result.columns = reader.columnNames();
        QList<bool> nulls;
        while (std::optional<QStringList> row = reader.nextRow(int(result.columns.size()), &nulls)) {
            result.rows.append(*row);
            result.nulls.append(nulls);
        }
    }
    statement.closeResult();
    return result;
}

} // namespace platform
