#pragma once

#include "DataSource.h"
#include "Query.h"
#include "QueryTableModel.h"

#include <QList>
#include <QPointer>
#include <QTableView>

namespace platform {

class ShownRows;

// A table view over a data source. Selecting a row makes it the query's current row, and a
// move of the query (by code or by another grid on the same source) moves the selection here.
// The grids of a source in the same columns show one model of its rows; a hidden grid is not
// told of each change of the rows, it takes them all when it is shown again.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setColumns(const QList<GridColumn>& columns);
    // The rows of the source that the grid shows, shared with its other grids (nullptr without
    // a source). Its indexes are not the view's: model() gives those.
    QueryTableModel* tableModel() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Query* query() const;
    void takeRows();
    void followQuery();
    void showCurrentRow();
    // The width of a column's title in the header, measured once for each title and font.
    int titleWidth(int section) const;

    ShownRows* m_rows;
    QPointer<DataSource> m_source;
    QList<GridColumn> m_columns;
    QMetaObject::Connection m_sourceConnection;
    QList<QMetaObject::Connection> m_queryConnections;
    bool m_following = false;
};

} // namespace platform
