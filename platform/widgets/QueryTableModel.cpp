#include "QueryTableModel.h"

#include "DataSource.h"
#include "Error.h"
#include "Guard.h"
#include "Interaction.h"
#include "Query.h"

namespace platform {

using namespace Qt::StringLiterals;

namespace {

const QString kStoredShown = u"\n\nТеперь в таблице показаны сохранённые значения."_s;

} // namespace

QueryTableModel::QueryTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

QueryTableModel* QueryTableModel::of(DataSource* source, const QList<GridColumn>& columns) {
    for (QueryTableModel* model : source->findChildren<QueryTableModel*>(Qt::FindDirectChildrenOnly)) {
        if (model->m_source == source && model->m_listed == columns)
            return model;
    }
    auto* model = new QueryTableModel(source);
    model->m_source = source;
    model->m_listed = columns;
    connect(source, &DataSource::queryChanged, model, [model, source]() { model->setQuery(source->query()); });
    model->setQuery(source->query());
    return model;
}

void QueryTableModel::setQuery(Query* query) {
    beginResetModel();
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_query = query;
    if (m_query) {
        m_connections = {
            connect(m_query, &Query::aboutToReset, this, &QueryTableModel::dropRows),
            connect(m_query, &Query::reset, this, &QueryTableModel::takeRows),
            connect(m_query, &Query::cellChanged, this,
                    [this](int row, int column) {
                        for (int shown = 0; shown < m_queryColumns.size(); ++shown) {
                            if (m_queryColumns.at(shown) == column)
                                emit dataChanged(index(row, shown), index(row, shown));
                        }
                    }),
            connect(m_query, &Query::rowCountChanged, this, &QueryTableModel::followRowCount, Qt::QueuedConnection),
            connect(m_query, &QObject::destroyed, this, [this]() { setQuery(nullptr); }),
        };
    }
    resolveColumns();
    m_rowCount = queryRows();
    endResetModel();
}

int QueryTableModel::queryRows() const {
    int rows = 0;
    if (m_query && m_query->active())
        guarded([&]() { rows = m_query->rowCountWithoutConnecting(); });
    return rows;
}

void QueryTableModel::dropRows() {
    // While the query still holds them, so that views may look at what goes.
    if (m_rowCount == 0)
        return;
    beginRemoveRows({}, 0, m_rowCount - 1);
    m_rowCount = 0;
    endRemoveRows();
}

void QueryTableModel::takeRows() {
    const QList<GridColumn> shownBefore = m_shown;
    resolveColumns();
    const int rows = queryRows();
    if (m_shown != shownBefore) {
        beginResetModel();
        m_rowCount = rows;
        endResetModel();
    } else {
        // The same columns with other rows: the views keep their columns as they are.
        followRowCount();
    }
}

void QueryTableModel::followRowCount() {
    // The views are told of the rows they do not know yet, by the count they know, never by the
    // rows a signal names, so that they follow the query however its signals nest.
    const int rows = queryRows();
    if (rows > m_rowCount) {
        beginInsertRows({}, m_rowCount, rows - 1);
        m_rowCount = rows;
        endInsertRows();
    } else if (rows < m_rowCount) {
        beginRemoveRows({}, rows, m_rowCount - 1);
        m_rowCount = rows;
        endRemoveRows();
    }
}

void QueryTableModel::resolveColumns() {
    m_shown.clear();
    m_queryColumns.clear();
    if (!m_listed.isEmpty()) {
        m_shown = m_listed;
    } else if (m_query) {
        for (int i = 0; i < m_query->columnCount(); ++i)
            m_shown.append({m_query->columnName(i), {}});
    }
    for (const GridColumn& column : std::as_const(m_shown))
        m_queryColumns.append(m_query ? m_query->columnIndex(column.field) : -1);
    // Which cells may be edited is worked out with the columns, while the result opens on a
    // connection that works, and not first when a grid paints its cells: a hidden grid paints
    // only when shown, maybe after the connection was lost, and finding it lost would connect
    // anew (asking for the password) from within the painting.
    if (m_query && m_query->active() && m_query->columnCount() > 0)
        m_query->editable(0);
}

QString shownValue(Query& query, int row, int column) {
    if (column < 0)
        return QString();
    try {
        return query.value(row, column);
    } catch (const Error&) {
        return QString();
    }
}

int QueryTableModel::queryColumn(int column) const {
    return m_queryColumns.value(column, -1);
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!m_query || !index.isValid() || index.row() >= m_rowCount)
        return {};
    const int column = queryColumn(index.column());
    if (role == Qt::ToolTipRole) {
        const QString why = column >= 0 ? m_query->readOnlyReason(column) : QString();
        return why.isEmpty() ? QVariant() : QVariant(why);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return shownValue(*m_query, index.row(), column);
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    if (section < 0 || section >= m_shown.size())
        return {};
    const GridColumn& column = m_shown.at(section);
    return column.title.isEmpty() ? column.field : column.title;
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_query && index.isValid() && m_query->editable(queryColumn(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_query || !index.isValid() || role != Qt::EditRole)
        return false;
    const int column = queryColumn(index.column());
    bool written = false;
    guarded([&]() {
        const RowWrite outcome = m_query->writeCell(index.row(), column, value.toString());
        written = outcome == RowWrite::Written;
        if (!written)
            showStored(outcome);
    });
    return written;
}

void QueryTableModel::showStored(RowWrite refused) {
    // The edited row is the current one: it stays current, as stored now, while it exists.
    const QString keyColumn = m_query->keyColumn();
    m_query->refreshOn(keyColumn, m_query->fieldByName(keyColumn));
    showMessage(refused == RowWrite::Changed ? refusalText(refused) + kStoredShown : refusalText(refused));
}

} // namespace platform
