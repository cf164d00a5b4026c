#pragma once

#include "DataSource.h"
#include "Query.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QTableView>

namespace platform {

class DataSource;
class Query;

struct GridColumn {
    QString field;
    QString title; // empty: the field name is the title
};

// The rows of a data source's query as a table model: every row of the result, its values read
// from the query as the view scrolls to them; columns follow the grid's column list (or every column of the result).
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(QObject* parent = nullptr);

    void setQuery(Query* query);
    Query* query() const { return m_query; }
    void setColumns(const QList<GridColumn>& columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The query column shown in a model column, -1 when the result has no such column.
    int queryColumn(int column) const;

private:
    void resolveColumns();
    int queryRows() const;
    // A result ends: its rows leave the views. A new one begins: when it shows the same
    // columns, its rows are inserted and the views keep their columns; otherwise they reset.
    void dropRows();
    void takeRows();
    // Tells the views of the rows the query holds that they do not know of, or of those gone.
    void followRowCount();

    QPointer<Query> m_query;
    // The rows the views know of; follows the query at each of its signals.
    int m_rowCount = 0;
    QList<GridColumn> m_listed;
    QList<GridColumn> m_shown;
    QList<int> m_queryColumns;
    QList<QMetaObject::Connection> m_connections;
};

// A table view over a data source. Selecting a row makes it the query's current row, and a
// move of the query (by code or by another grid on the same source) moves the selection here.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setColumns(const QList<GridColumn>& columns);
    QueryTableModel* tableModel() const { return m_model; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void followQuery();
    void showCurrentRow();
    // The width of a column's title in the header, measured once for each title and font.
    int titleWidth(int section) const;

    QueryTableModel* m_model;
    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_queryConnections;
    bool m_following = false;
};

} // namespace platform
