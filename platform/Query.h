#pragma once

#include "OdbcHandle.h"
#include "Placeholders.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

class Database;
class DataSource;

// A text parameter as the driver reads it: the exact UTF-8 bytes and their length.
struct BoundText {
    explicit BoundText(const QString& text);
    QByteArray bytes;
    odbc::Length length;
};

class Query;

// Sees every statement that a query of this process runs and every fetch from its result. For
// measuring tools (the benchmark records what the program ran); the program installs none.
class QueryObserver {
public:
    virtual ~QueryObserver() = default;
    // The query's statement ran on the engine, with its current text and parameters.
    virtual void executed(const Query& query) = 0;
    // A fetch from the query's result brought a row, or (row false) found its end.
    virtual void fetched(const Query& query, bool row) = 0;
};

// A statement on the connection with positional text parameters made from its ":name"
// placeholders. Opened, it is a result read row by row as it is needed, with one current row
// that every data source and grid on it shares. Every value travels as UTF-8 text.
//
// A result is asked of the driver a window of rows at a time (SQL_ATTR_MAX_ROWS), since drivers
// read all that a statement may return when it runs: a list of any length then costs what its
// first screen costs. Rows past the window are read by running the statement again with a wider
// one and passing over the rows already read; a list that has to show a change is reopened, as
// after every write. The statements prepared for the last few texts are kept, so that a query
// that goes back and forth between statements prepares each once.
class Query : public QObject {
    Q_OBJECT
public:
    // Rows read at a time for a grid that shows more of a list: more than the tallest grid shows.
    static constexpr int kFetchBatch = 32;

    Query(Database& database, const QString& name, QObject* parent = nullptr);
    ~Query() override;

    // The statement text, kept as lines. Changing it closes the query and makes new parameters
    // (all empty) from its placeholders.
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QString& statement);
    QString sql() const;

    int paramCount() const { return int(m_paramNames.size()); }
    QString paramName(int index) const;
    QString param(int index) const;
    void setParam(int index, const QString& value);

    // A live query's grids may edit cells in place; the layer writes them back by the key.
    void setLive(bool live) {
        m_live = live;
        m_editableColumns.clear();
    }
    bool live() const { return m_live; }

    // Runs the statement and makes its first row current (reports a data change). Does
    // nothing when already open.
    void open();
    // Ends the result; reports nothing.
    void close();
    // Runs a statement without a result. A driver warning on such a write is an error.
    void execSql();
    // The rows the last execSql changed as the engine counts them (MariaDB leaves out rows that
    // already held the values written); -1 when the driver does not tell.
    qint64 rowsAffected() const { return m_rowsAffected; }
    // Runs the statement again with the same parameters, keeping the current row where it
    // can (reports a data change).
    void refresh();
    bool active() const { return m_active; }

    // The most rows the current result asks of the driver at a time; 0 for no limit.
    qsizetype fetchWindow() const { return m_windowApplied ? qsizetype(m_preparedWindow) : 0; }

    // The number of rows; -1 while rows remain that have not been read.
    int recordCount() const;
    bool isEmpty();
    void first();
    void next();
    void last();
    bool eof() const { return m_eof; }
    int currentRow() const { return m_current; }
    // Makes the given row current, reading up to it; reports a data change when it moved.
    void moveTo(int row);

    // The current row's value of a column: a null and an empty result read as "".
    QString fieldByName(const QString& column) const;
    // The same converted to a whole number (Error for text that is not one).
    int integerByName(const QString& column) const;

    // For grids: the result's columns and the rows read so far.
    int columnCount() const { return int(m_columns.size()); }
    QString columnName(int column) const { return m_columns.value(column); }
    int columnIndex(const QString& name) const;
    int fetchedCount() const { return int(m_rows.size()); }
    bool allFetched() const { return !m_active || m_atEnd; }
    void fetchMore(int count);
    QString value(int row, int column) const;

    // In-place editing of a live single-table result.
    bool editable(int column);
    // Makes the row current, writes the cell to the row's table by its key with bound
    // parameters and reports a data change of that field.
    void writeCell(int row, int column, const QString& text);

    // The observer of every query; nullptr (the default) for none.
    static void setObserver(QueryObserver* observer);

    void attach(DataSource* source);
    void detach(DataSource* source);
    // Called by the connection before it disconnects: the result and the prepared statement go.
    void connectionClosing();
    // Called by the connection when it connected anew after a loss: the statement is gone, the
    // rows read so far stay, and no more can be read until the query is opened again.
    void connectionReplaced();
    // Called by the connection when it is destroyed before its queries.
    void databaseDestroyed();

signals:
    void aboutToReset();
    void reset();
    void aboutToAppend(int first, int last);
    void appended();
    void currentRowChanged(int row);
    void cellChanged(int row, int column);

private:
    // A statement prepared on the driver for a text and a window, kept for its next use.
    struct PreparedStatement {
        odbc::Handle handle;
        QString text;
        odbc::ULength window = 0;
        bool windowApplied = false;
    };

    static void bindText(Database& database, const odbc::Handle& statement, int position, BoundText& value);
    static odbc::SmallInt runOwnStatement(Database& database, const odbc::Handle& statement, const QString& text,
                                          std::vector<BoundText>& values);
    void execute(bool expectResult);
    // Runs the statement as prepared for the window, with the parameters bound anew from their
    // values or, for `again`, as they were bound for the current result.
    void run(bool expectResult, odbc::ULength window, bool again);
    void prepare(odbc::ULength window);
    void keepCurrentStatement();
    void forgetStatements();
    bool driverContinuesCutResults();
    // Before a result is let go: whether its window cut it short, where the driver would go
    // on with the statement; such a one is not kept.
    void noteWhereTheResultStopped();
    // The window ran out before the result did: runs the statement again with a wider one and
    // passes over the rows read so far. False when nothing follows them.
    bool readBeyondWindow();
    void bindParameters();
    void readColumns();
    std::optional<QStringList> fetchRow();
    void appendRows(int count);
    void fetchUntil(int row);
    void requireActive() const;
    void endResult();
    void notifyDataChange(const QString& field);
    QString updateTable() const;
    bool rowExists(const QString& table, const QString& key, const QString& keyValue);
    [[noreturn]] void fail(const QString& what) const;

    Database* m_database;
    odbc::Handle m_statement;
    QStringList m_lines;
    QString m_driverText;
    QString m_preparedText;
    odbc::ULength m_preparedWindow = 0;
    bool m_windowApplied = false;
    // The current statement's result was cut short by its window on a driver that goes on
    // with such a statement: it is let go instead of kept.
    bool m_statementCut = false;
    // The current result reached its end within its window.
    bool m_resultEnded = false;
    std::optional<bool> m_driverContinuesCut;
    // Statements prepared before the current one, the most recently used last.
    std::vector<PreparedStatement> m_kept;
    // Rows fetched from the current execution, those passed over included.
    qsizetype m_executionRows = 0;
    // While the whole result is wanted (last()): no window.
    bool m_readingAll = false;
    QStringList m_paramNames;
    QStringList m_paramValues;
    std::vector<BoundText> m_bound;

    qint64 m_rowsAffected = -1;
    bool m_live = false;
    bool m_active = false;
    bool m_atEnd = true;
    bool m_eof = true;
    int m_current = -1;
    QStringList m_columns;
    std::vector<QStringList> m_rows;
    QList<DataSource*> m_sources;
    // Worked out when first needed: the table a live result writes to, and which of the
    // current result's columns may be edited.
    mutable std::optional<QString> m_updateTable;
    std::vector<bool> m_editableColumns;
    QHash<QString, ParsedStatement> m_parsedTexts;
};

} // namespace platform
