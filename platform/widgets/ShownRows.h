#pragma once

#include <QAbstractTableModel>
#include <QList>

namespace platform {

// What one grid sees of the rows its data source shares among its grids. While the grid is
// shown, every change of the rows passes as it comes. While it is hidden, the first change of
// the rows empties it at once and the later ones go unseen; when it is shown again, it takes all
// the rows in one step. A hidden grid then costs next to nothing however often its list is
// reopened. The columns always follow the shared rows.
class ShownRows : public QAbstractTableModel {
public:
    explicit ShownRows(QObject* parent);

    void setSource(QAbstractItemModel* source);
    QAbstractItemModel* source() const { return m_source; }
    // Tells whether the grid is shown; shown again, it is brought up to date.
    void setShown(bool shown);
    // The rows are the source's (not emptied while the grid was hidden).
    bool upToDate() const { return !m_emptied; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QModelIndex sourceIndex(const QModelIndex& index) const;
    // The source's rows are about to change: passes the change on while shown; hidden, drops
    // every row the first time.
    bool passes();
    void empty();
    void bringUpToDate();

    QAbstractItemModel* m_source = nullptr;
    bool m_shown = false;
    // The rows were dropped while hidden; the source's changes are not followed until shown.
    bool m_emptied = false;
    // A change of the source is being passed on, to be ended when the source ends it.
    bool m_passing = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace platform
