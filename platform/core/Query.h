#pragma once

#include "KeyedWindows.h"
#include "Placeholders.h"
#include "ReadAhead.h"
#include "RowWindow.h"
#include "StatementCache.h"
#include "WindowPlan.h"
#include "WriteBack.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class Database;
class DataSource;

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
// placeholders. Opened, it is a result with one current row that every data source and grid on
// it shares. Every value travels as UTF-8 text.
//
// A result is read a window of rows at a time: a plain SELECT runs with a LIMIT for the rows
// wanted (the first screen when it opens, the rows a grid scrolls to, the next ones of a walk),
// each run read to its end, so that the database is never left in the middle of a statement. A
// window next to the rows held goes on from their key where the list comes in key order (see
// KeyedWindows), so that rows others insert or remove meanwhile make it repeat or skip none;
// other windows start at an OFFSET. The number of rows is the engine's COUNT when the first window does not hold them
// all. A list of any length then costs what a few screens cost, and any of its rows is one
// statement away. Other statements are read whole when they run. The statements prepared for
// the last few texts are kept, so that a query that goes back and forth between statements
// prepares each once.
class Query : public QObject {
    Q_OBJECT
public:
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
    // Value i fills parameter i, by position.
    void setParams(const QStringList& values);

    // A live query's grids may edit cells in place; the layer writes them back by the key.
    void setLive(bool live) {
        m_live = live;
        m_writeBack.forgetColumns();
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
    // The same, and then the row whose column holds the value is made current when it is among
    // the rows read with it (reporting a data change when that moves the current row).
    void refreshOn(const QString& column, const QString& value);
    bool active() const { return m_state != State::Closed; }

    // The text that went to the driver last, window included.
    const QString& executedText() const { return m_executedText; }

    // The number of rows, as far as it is known: costs nothing, and gives -1 while it is not
    // known without asking the engine (the first window did not hold every row); 0 when closed.
    int recordCount() const;
    // The number of rows, asking the engine when it is not known yet: one COUNT over the
    // statement (a statement that cannot be windowed was read whole as it ran), which connects
    // again when the connection was lost; 0 when closed. The current row stays.
    int rowCountAskingEngine();
    // The same for a view, which never connects again (that asks for the password): while the
    // connection is lost and the number is not known, the rows up to the last one held.
    int rowCountWithoutConnecting();
    bool isEmpty();
    void first();
    void next();
    void last();
    bool eof() const { return m_state != State::OnRow; }
    int currentRow() const { return m_current; }
    // Makes the given row current (the last one for a row past the end); reports a data change
    // when it moved.
    void moveTo(int row);

    // The current row's value of a column: a null and an empty result read as "".
    QString fieldByName(const QString& column) const;
    // The same converted to a whole number (Error for text that is not one).
    int integerByName(const QString& column) const;

    // For grids: the result's columns and the values of any row, read with the rows around it
    // when it is not held. A row that cannot be read (no such row, the connection lost) reads
    // as empty texts.
    int columnCount() const { return int(m_columns.size()); }
    QString columnName(int column) const { return m_columns.value(column); }
    int columnIndex(const QString& name) const;
    QString value(int row, int column);
    // The rows held in memory now: rowsHeld() of them from firstRowHeld() on.
    int firstRowHeld() const { return m_window.first(); }
    int rowsHeld() const { return m_window.size(); }

    // In-place editing of a live single-table result.
    bool editable(int column);
    // A column whose cells are changed elsewhere (an editor that checks them), never in place:
    // none of its cells is editable, and `why` is what a grid tells of them.
    void setColumnReadOnly(const QString& column, const QString& why);
    // Why the cells of a column are not edited in place; empty for a column that may be.
    QString readOnlyReason(int column) const;
    // Writes that belong with an in-place edit of a column, so that other rows that name the
    // row by that value follow it: run right after the cell is written, with the value it held
    // and the one written, in one transaction with it. A failure of either writes neither.
    using WrittenWith = std::function<void(const QString& before, const QString& after)>;
    void setWrittenWith(const QString& column, const WrittenWith& writes);
    // An in-place edit about to be written: the row's table and key, the row as the query read
    // it (its columns and values), the column and the text it gets.
    struct CellEdit {
        QString table;
        QString keyColumn;
        QString key;
        QStringList columns;
        QStringList row;
        QString column;
        QString text;
    };
    // Runs the write of every in-place edit of this query, so that it can be kept with a record
    // of it: the wrapper calls `write` (the cell and what is written with it) once, within what
    // it adds, and returns what it returned. None (the default): the write runs by itself.
    using CellWrites = std::function<RowWrite(const CellEdit& edit, const std::function<RowWrite()>& write)>;
    void setCellWrites(const CellWrites& wrapper) { m_cellWrites = wrapper; }
    // Makes the row current and writes the cell to the row's table by its key with bound
    // parameters, while the row still holds every value the query read of it; then reports a data
    // change of that field. Changed or Removed when another program changed or removed the row
    // meanwhile: nothing is written and the query still shows what it read (refreshOn() shows
    // what is stored). Runs inside the caller's transaction, if any.
    RowWrite writeCell(int row, int column, const QString& text);
    // The key column of a live single-table result; empty when it has none.
    QString keyColumn();

    // The read of a statement's first window with those values (the rest of its parameters
    // empty), exactly as a query runs it when it opens with that statement: for sending it
    // ahead (Database::sendAhead).
    static AheadRead firstWindowRead(const QString& statement, const QStringList& values);

    // The observer of every query; nullptr (the default) for none.
    static void setObserver(QueryObserver* observer);

signals:
    void aboutToReset();
    void reset();
    void currentRowChanged(int row);
    void cellChanged(int row, int column);
    // The list ends elsewhere than it was counted to: a read found its end. Sent while rows are
    // read, a view may be painting: follow it later.
    void rowCountChanged();

private:
    // The protocol between the layer's own classes: the connection tells its queries of its
    // changes, a data source links itself to its query.
    friend class Database;
    friend class DataSource;
    void attach(DataSource* source);
    void detach(DataSource* source);
    // Called by the connection before it disconnects: the result and the prepared statement go.
    void connectionClosing();
    // Called by the connection when it connected anew after a loss: the statement is gone, the
    // rows held stay, and no more can be read until the query is opened again.
    void connectionReplaced();
    // Called by the connection when it is destroyed before its queries.
    void databaseDestroyed();

    // Where the query stands.
    enum class State {
        // No result.
        Closed,
        // A result, on its current row.
        OnRow,
        // A result walked to its end: a move past its last row, last(), or no rows at all.
        AtEnd,
    };
    // What changes it; take() is the one place that changes it.
    enum class Step {
        // A result was read; at its end when it has no row to be on.
        Started,
        // A move to a row of the result.
        Moved,
        // A walk that went past the end, or last().
        WalkedOff,
        // The result ended.
        Ended,
    };
    void take(Step step);

    // Rows read by one run of the statement; `ended` when the result ended within them.
    struct ReadRows {
        std::vector<QStringList> rows;
        bool ended = false;
    };

    // Runs a text with the parameters bound from their values; a text that is `kept` stays
    // prepared for its next run.
    void run(const QString& text, bool expectResult, bool kept, const QStringList& keyValue = {});
    void forgetStatements();
    void readColumns();
    std::optional<QStringList> fetchRow();
    // Runs the statement for `limit` rows from `offset` on (a statement that cannot be windowed:
    // all of them) and reads them.
    ReadRows readRows(int offset, int limit, bool withColumns);
    // Runs a window's text, `keyValue` bound after the statement's parameters, and reads up to
    // `limit` rows of it.
    ReadRows readWindow(const QString& text, const QStringList& keyValue, int limit, bool withColumns, bool kept);
    // The rows of a window's text as a read sent ahead of it gave them; nothing when it was not
    // sent, or is to be run here.
    std::optional<ReadRows> takeReadAhead(const QString& text, int limit, bool withColumns);
    // Tells the data sources that the new current row has been read, before anything else is
    // told of it; true when one of them listens.
    bool currentRowRead();
    // Reads the rows the plan asks for by the key of the rows held next to them; `offset` is
    // where they go.
    ReadRows readByKey(const QString& key, const WindowPlan::Read& plan, int& offset);
    // Makes the row held, reading the rows around it; false when the result has no such row.
    bool readRow(int row);
    void countRows();
    // More rows of the result may be read: the connection it was read on is still the one there is.
    bool readable() const;
    // Rows may be read without connecting again.
    bool readableWithoutConnecting() const;
    // Opens a result with `keep` as its current row, or its last one when it is shorter.
    void startResult(int keep);
    void setCurrent(int row);
    void requireActive() const;
    void endResult();
    void notifyDataChange(const QString& field);
    [[noreturn]] void fail(const QString& what) const;

    Database* m_database;
    StatementCache m_statements;
    // The statement that ran last, in m_statements.
    Statement* m_statement = nullptr;
    QStringList m_lines;
    QString m_driverText;
    // The statement may be run for a window of its rows (a plain SELECT).
    bool m_windowed = false;
    KeyedWindows m_keyed;
    // The rows above this one are gone (see readByKey): the first row there is, where first()
    // goes; 0 while every row may be read.
    int m_firstRowThere = 0;
    QString m_executedText;
    QStringList m_paramNames;
    QStringList m_paramValues;

    qint64 m_rowsAffected = -1;
    bool m_live = false;
    State m_state = State::Closed;
    // The connection the result was read on (Database::connectionNumber).
    quint64 m_resultConnection = 0;
    int m_current = -1;
    QStringList m_currentValues;
    QStringList m_columns;
    RowWindow m_window;
    std::optional<int> m_count;
    WindowPlan m_plan;
    QList<DataSource*> m_sources;
    WriteBack m_writeBack;
    // What the program set for a column's in-place edits, by its name in any case, as the
    // engines name columns without regard to case.
    struct ColumnRule {
        QString column;
        QString readOnlyReason;
        WrittenWith writtenWith;
    };
    qsizetype ruleIndex(const QString& column) const;
    CellEdit cellEdit(int column, const QString& text);
    // The rule of a column, if one was set; the rule to set, made when there is none.
    const ColumnRule* ruleOf(const QString& column) const;
    ColumnRule& ruleFor(const QString& column);
    QList<ColumnRule> m_columnRules;
    CellWrites m_cellWrites;
    QHash<QString, ParsedStatement> m_parsedTexts;
};

} // namespace platform
