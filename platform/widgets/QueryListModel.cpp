/*
 * Feeds a choice box from a query, reporting only the rows offered so far. offerFirstRows() and
 * the drop-down event raise that count through offerUpTo(), and a query reset returns it to 0.
 * Values are not stored here: data() reads them from the query on each call.
 */
#include "QueryListModel.h"

#include "Guard.h"
#include "Query.h"
#include "QueryTableModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QListView>

namespace platform {

QueryListModel::QueryListModel(QComboBox* choice, Query* query, QString column)
    : QAbstractListModel(choice)
    , m_query(query)
    , m_column(std::move(column)) {
    connect(query, &Query::aboutToReset, this, [this] { beginResetModel(); });
    connect(query, &Query::reset, this, [this] {
        // Zeroed before the reset ends, because views ask for the row count again at that point.
        m_offered = 0;
        endResetModel();
    });
    if (auto* list = qobject_cast<QListView*>(choice->view()))
        list->setUniformItemSizes(true);
    choice->view()->installEventFilter(this);
}

int QueryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_offered;
}

QVariant QueryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return valueAt(index.row(), m_column);
}

void QueryListModel::offerFirstRows() {
    if (!m_query)
        return;
    // When recordCount() is negative, the rows already held are offered instead.
    const int rows = m_query->recordCount() >= 0 ? m_query->recordCount() : m_query->rowsHeld();
    offerUpTo(rows);
}

bool QueryListModel::eventFilter(QObject* watched, QEvent* event) {
    // If counting throws, the error box shows and the offered rows stay as they were.
    if (event->type() == QEvent::Show)
        guarded([this] { offerUpTo(m_query && m_query->active() ? m_query->rowCountAskingEngine() : 0); });
    return QAbstractListModel::eventFilter(watched, event);
}

QString QueryListModel::valueAt(int row, const QString& column) const {
    if (!m_query)
        return QString();
    return shownValue(*m_query, row, m_query->columnIndex(column));
}

void QueryListModel::offerUpTo(int rows) {
    if (rows <= m_offered)
        return;
    // Both ends are inclusive: going from 20 offered to 50 inserts rows 20 to 49.
    beginInsertRows({}, m_offered, rows - 1);
    m_offered = rows;
    endInsertRows();
}

} // namespace platform
