#pragma once

#include <QStringList>
#include <optional>

namespace platform {

class Statement;

// The index of a result's column by its name in any case; -1 when there is none.
int indexOfColumn(const QStringList& names, const QString& name);

// Reads the result of a statement that ran: its column names and its rows, every value as the
// text the driver gives (a null as an empty text), read in pieces, so that a value of any length
// costs what it holds and not the longest the column could hold.
class ResultReader {
public:
    explicit ResultReader(Statement& statement);

    // The names of the result's columns in their order; none when the statement gave no result.
    QStringList columnNames() const;
    // The values of the next row's first `columns` columns; nullopt past the last row. With
    // `nulls`, it is filled with whether each value was a null, which the text alone can't tell.
    std::optional<QStringList> nextRow(int columns, QList<bool>* nulls = nullptr) const;

private:
    Statement& m_statement;
};

// A whole result as read: its column names, its rows, and for each row which values were nulls.
struct ReadResult {
    QStringList columns;
    QList<QStringList> rows;
    QList<QList<bool>> nulls;
};
// Reads every row of the result of a statement that ran, then closes the result.
ReadResult readAll(Statement& statement);

} // namespace platform
