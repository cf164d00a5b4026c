#include "DBGrid.h"

#include "DataSource.h"
#include "Error.h"
#include "Guard.h"
#include "Query.h"
#include "Widgets.h"

#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace platform {

QueryTableModel::QueryTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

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
        guarded([&]() { rows = m_query->rowCountForView(); });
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
    const bool sameColumns =
        std::equal(shownBefore.begin(), shownBefore.end(), m_shown.begin(), m_shown.end(),
                   [](const GridColumn& a, const GridColumn& b) { return a.field == b.field && a.title == b.title; });
    if (!sameColumns) {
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

void QueryTableModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_listed = columns;
    resolveColumns();
    m_rowCount = queryRows();
    endResetModel();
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
    if (!m_query || !index.isValid() || index.row() >= m_rowCount || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int column = queryColumn(index.column());
    if (column < 0)
        return QString();
    try {
        return m_query->value(index.row(), column);
    } catch (const Error&) {
        return QString(); // asked while painting; the next operation reports the failure
    }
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
        m_query->writeCell(index.row(), column, value.toString());
        written = true;
    });
    return written;
}

namespace {

// The editor of a cell edited in place holds a value of any length: the toolkit's line edit
// cuts at 32,767 characters, and an edit left unchanged would write the value back cut.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            holdAnyLength(line);
        return editor;
    }
};

} // namespace

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new QueryTableModel(this)) {
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(17);
    verticalHeader()->setFixedWidth(11);
    horizontalHeader()->setDefaultSectionSize(64);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // A column is at least as wide as its title, so that every title reads whole.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() {
        QHeaderView* header = horizontalHeader();
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, std::max(header->defaultSectionSize(), titleWidth(section)));
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                Query* query = m_model->query();
                if (m_following || !query || !current.isValid() || current.row() == query->currentRow())
                    return;
                guarded([query, row = current.row()]() { query->moveTo(row); });
                // A handler may have failed or moved the query elsewhere: show where it is.
                showCurrentRow();
            });
}

int DBGrid::titleWidth(int section) const {
    // Measuring a title lays its text out; the grids of a window share most of their titles and
    // are reset again and again, so each title is measured once in a font.
    static QHash<QString, int> widths;
    QHeaderView* header = horizontalHeader();
    const QString key =
        header->font().key() + u'\n' + m_model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    auto width = widths.constFind(key);
    if (width == widths.constEnd())
        width = widths.insert(key, header->sectionSizeHint(section));
    return *width;
}

void DBGrid::mousePressEvent(QMouseEvent* event) {
    // Below the last row there is no row to select: the current row stays and stays highlighted.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DBGrid::setDataSource(DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &DataSource::queryChanged, this, &DBGrid::followQuery);
    followQuery();
}

void DBGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    showCurrentRow();
}

void DBGrid::followQuery() {
    for (const auto& connection : std::as_const(m_queryConnections))
        disconnect(connection);
    m_queryConnections.clear();
    Query* query = m_source ? m_source->query() : nullptr;
    m_model->setQuery(query);
    if (query) {
        m_queryConnections = {
            connect(query, &Query::reset, this, &DBGrid::showCurrentRow),
            connect(query, &Query::currentRowChanged, this, &DBGrid::showCurrentRow),
        };
    }
    showCurrentRow();
}

void DBGrid::showCurrentRow() {
    Query* query = m_model->query();
    const int row = query && query->active() ? query->currentRow() : -1;
    if (currentIndex().row() == row && (row < 0 || selectionModel()->isRowSelected(row, {})))
        return;
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex index = m_model->index(row, std::min(column, std::max(m_model->columnCount() - 1, 0)));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_following = false;
}

} // namespace platform
