#pragma once

#include "RowCheck.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace platform {

class DataSource;
class Query;

struct GridColumn {
    QString field;
    QString title; // empty: the field name is the title

    bool operator==(const GridColumn&) const = default;
};

// A cell of a query as a view shows it: its value, or an empty text for a column the result
// lacks or a row that cannot be read. A view asks while it paints, where no error may be shown;
// the next operation on the query meets the failure again and reports it.
QString shownValue(Query& query, int row, int column);

// The rows of a query as a table model: every row of the result, its values read from the query
// as the views scroll to them; columns follow a column list (or every column of the result).
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(QObject* parent = nullptr);

    // The model of a data source's query in these columns, shared by every grid that shows the
    // source so: made when first asked for, owned by the source, following the query it shows.
    static QueryTableModel* of(DataSource* source, const QList<GridColumn>& columns);

    void setQuery(Query* query);
    Query* query() const { return m_query; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the cell back (Query::writeCell); refused because another program changed or
    // removed the row meanwhile, nothing is written, the list is read again and a message says so.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The query column shown in a model column, -1 when the result has no such column.
    int queryColumn(int column) const;

private:
    void resolveColumns();
    int queryRows() const;
    // A result ends: its rows leave the views. A new one begins: when it shows the same
    // columns, its rows are inserted and the views keep their columns; otherwise they reset.
    void dropRows();
    // After a cell write that another program's change or removal of the row refused: the list
    // shows what is stored, and the person is told that nothing was saved.
    void showStored(RowWrite refused);
    void takeRows();
    // Tells the views of the rows the query holds that they do not know of, or of those gone.
    void followRowCount();

    QPointer<Query> m_query;
    // Set for the model of a data source, which it follows.
    const DataSource* m_source = nullptr;
    // The rows the views know of; follows the query at each of its signals.
    int m_rowCount = 0;
    QList<GridColumn> m_listed;
    QList<GridColumn> m_shown;
    QList<int> m_queryColumns;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace platform
