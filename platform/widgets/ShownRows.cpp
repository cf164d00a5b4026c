/*
 * Mirrors a source model for one grid, holding no cells itself: reads and writes go to the source
 * at the same row and column. setSource subscribes to the source's signals and turns each pair of
 * before and after signals into this model's own begin and end calls. While m_emptied is set, the
 * row count is zero whatever the source holds; empty and bringUpToDate flip it between a begin and
 * an end call, so that views are told of the change.
 */
#include "ShownRows.h"

#include <utility>

namespace platform {

ShownRows::ShownRows(QObject* parent)
    : QAbstractTableModel(parent) {}

void ShownRows::setSource(QAbstractItemModel* source) {
    beginResetModel();
    // Without this, a former source would still drive this model, and setting the same source
    // twice would pass each change on twice.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    // Hidden, the grid takes the rows when it is shown.
    m_emptied = !m_shown;
    m_passing = false;
    if (m_source) {
        const auto beginRowChange = [this](auto begin) {
            return [this, begin](const QModelIndex&, int first, int last) {
                if (!m_shown) {
                    // The source has not changed yet, so empty still counts the old rows;
                    // m_passing stays false and the matching end signal does nothing.
                    empty();
                    return;
                }
                (this->*begin)({}, first, last);
                m_passing = true;
            };
        };
        const auto endRowChange = [this](auto end) {
            return [this, end]() {
                // Ends only what was begun, even if the grid was hidden or shown between the two
                // signals.
                if (std::exchange(m_passing, false))
                    (this->*end)();
            };
        };
        m_connections = {
            connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    beginRowChange(&ShownRows::beginInsertRows)),
            connect(m_source, &QAbstractItemModel::rowsInserted, this, endRowChange(&ShownRows::endInsertRows)),
            connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    beginRowChange(&ShownRows::beginRemoveRows)),
            connect(m_source, &QAbstractItemModel::rowsRemoved, this, endRowChange(&ShownRows::endRemoveRows)),
            // Columns change only with a reset, which every grid takes, hidden or not; a hidden
            // one with no rows.
            connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this,
                    [this]() {
                        beginResetModel();
                        m_passing = true;
                    }),
            connect(m_source, &QAbstractItemModel::modelReset, this,
                    [this]() {
                        // Set before endResetModel, so that views asking for the row count after
                        // the reset get zero.
                        if (!m_shown)
                            m_emptied = true;
                        if (std::exchange(m_passing, false))
                            endResetModel();
                    }),
            connect(m_source, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                        // An emptied model has no rows to repaint; otherwise the source's indexes
                        // are rebuilt as this model's own.
                        if (!m_emptied)
                            emit dataChanged(index(topLeft.row(), topLeft.column()),
                                             index(bottomRight.row(), bottomRight.column()), roles);
                    }),
            connect(m_source, &QObject::destroyed, this,
                    [this]() {
                        beginResetModel();
                        m_source = nullptr;
                        m_connections.clear();
                        endResetModel();
                    }),
        };
    }
    endResetModel();
}

void ShownRows::setShown(bool shown) {
    m_shown = shown;
    // Hiding alone drops nothing: if the source stays unchanged meanwhile, showing the grid again
    // costs no row signals.
    if (m_shown && m_emptied)
        bringUpToDate();
}

void ShownRows::empty() {
    if (m_emptied)
        return;
    const int rows = rowCount();
    // With no rows the range would be 0 to -1, so only the flag changes.
    if (rows == 0) {
        m_emptied = true;
        return;
    }
    beginRemoveRows({}, 0, rows - 1);
    m_emptied = true;
    endRemoveRows();
}

void ShownRows::bringUpToDate() {
    const int rows = m_source ? m_source->rowCount() : 0;
    if (rows == 0) {
        m_emptied = false;
        return;
    }
    // Announced while rowCount still gives 0: with 500 source rows, views see rows 0 to 499
    // inserted.
    beginInsertRows({}, 0, rows - 1);
    m_emptied = false;
    endInsertRows();
}

QModelIndex ShownRows::sourceIndex(const QModelIndex& index) const {
    return m_source && index.isValid() ? m_source->index(index.row(), index.column()) : QModelIndex();
}

int ShownRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || m_emptied || !m_source ? 0 : m_source->rowCount();
}

int ShownRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QVariant ShownRows::data(const QModelIndex& index, int role) const {
    return m_emptied || !m_source ? QVariant() : m_source->data(sourceIndex(index), role);
}

QVariant ShownRows::headerData(int section, Qt::Orientation orientation, int role) const {
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags ShownRows::flags(const QModelIndex& index) const {
    return m_emptied || !m_source ? QAbstractTableModel::flags(index) : m_source->flags(sourceIndex(index));
}

// Gives false without a source or while emptied; emits nothing itself, as dataChanged is passed on
// from the source.
bool ShownRows::setData(const QModelIndex& index, const QVariant& value, int role) {
    return !m_emptied && m_source && m_source->setData(sourceIndex(index), value, role);
}

} // namespace platform
