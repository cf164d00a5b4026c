#pragma once

#include "DataSource.h"
#include "Query.h"
#include "QueryTableModel.h"

#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>

class QMenu;

namespace platform {

class ShownRows;

// A table view over a data source. Selecting a row makes it the query's current row, and a
// move of the query (by code or by another grid on the same source) moves the selection here.
// The grids of a source in the same columns show one model of its rows; a hidden grid is not
// told of each change of the rows, it takes them all when it is shown again.
//
// The keyboard moves inside the grid with the arrows, Home/End, PgUp/PgDn and Ctrl+Home/End;
// Tab and Shift+Tab leave it for the next or previous control and never move its current row.
// A grid given menu items shows them as its context menu: on the right button, the Menu key or
// Shift+F10.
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

    // One more item at the end of the context menu; its handler runs through the guard, as a
    // click on a button does.
    void addMenuItem(const QString& caption, std::function<void()> handler);
    // The context menu, nullptr while it has no item.
    QMenu* menu() const { return m_menu; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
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
    QMenu* m_menu = nullptr;
    QPointer<DataSource> m_source;
    QList<GridColumn> m_columns;
    QMetaObject::Connection m_sourceConnection;
    QList<QMetaObject::Connection> m_queryConnections;
    bool m_following = false;
};

} // namespace platform
