#pragma once

#include "OdbcHandle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

class Database;

// A value with the kind it is stored as, for statements that must carry every byte: a text
// with a NUL or with bytes that are not UTF-8, a blob, a whole number beyond what a double holds.
struct Cell {
    // A Real travels as the decimal text that gives its double back exactly (17 significant
    // digits): a statement that takes one converts it itself (CAST(? AS REAL)), since the drivers
    // pass doubles through 15 digits.
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    // The text's or the blob's bytes.
    QByteArray bytes;
    qint64 integer = 0;

    static Cell null() { return {}; }
    static Cell ofInteger(qint64 value) { return {Kind::Integer, {}, value}; }
    static Cell ofReal(const QByteArray& decimal) { return {Kind::Real, decimal, 0}; }
    static Cell ofText(const QByteArray& bytes) { return {Kind::Text, bytes, 0}; }
    static Cell ofBlob(const QByteArray& bytes) { return {Kind::Blob, bytes, 0}; }
    bool operator==(const Cell& other) const = default;
};

// How a result column is read: its bytes exactly as the driver holds them (a Blob cell), or as a
// whole number (an Integer cell); a null either way as a Null cell.
enum class CellRead { Bytes, Integer };

// One statement with "?" markers whose values are bound by their kind (a whole number as a
// 64-bit integer, a text by its exact bytes and length, a blob as binary, a null as a null) and
// whose result columns are read by their bytes or as whole numbers, never converted to text on
// the way. Unlike Query, it keeps no rows and knows no placeholders' names: it is for copying
// values as stored. It must go before its connection closes.
class CellStatement {
public:
    // Prepares the text; throws Error when the engine refuses it.
    CellStatement(Database& database, const QString& text);
    ~CellStatement();
    CellStatement(const CellStatement&) = delete;
    CellStatement& operator=(const CellStatement&) = delete;

    // Runs the statement with the values bound to its markers in order; throws Error.
    void execute(const std::vector<Cell>& values);
    // The next row of the result, each column read as `columns` says; nullopt after the last.
    std::optional<std::vector<Cell>> fetch(const QList<CellRead>& columns);
    // Ends the result, so that the statement may run again.
    void closeResult();

    // From any thread, a signal's watcher among them: asks the driver to stop the statement that
    // one of these runs or fetches now, which then fails with the driver's error. Nothing when
    // none runs.
    static void cancelRunning();

private:
    class Running;
    QByteArray readBytes(int column, bool& isNull);

    Database* m_database;
    odbc::Handle m_handle;
    std::vector<Cell> m_bound;
    std::vector<odbc::Length> m_indicators;
};

} // namespace platform
