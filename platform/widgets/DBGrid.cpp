#include "DBGrid.h"

#include "DataSource.h"
#include "Guard.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "ScrollBar.h"
#include "ShownRows.h"
#include "Widgets.h"

#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace platform {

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

// The row header, as narrow as the grid makes it whatever its rows hold. The view asks for its
// size hint at every layout, each time a list is read anew, and the toolkit's header works it
// out by measuring up to two hundred of its sections.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent) {
        // As the view's own row header has it.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }
};

} // namespace

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , m_rows(new ShownRows(this)) {
    setVerticalHeader(new RowHeader(this));
    setVerticalScrollBar(new ScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new ScrollBar(Qt::Horizontal, this));
    // The view follows the bars it made itself; these it is told of as it was of those.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &DBGrid::verticalScrollbarAction);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DBGrid::verticalScrollbarValueChanged);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &DBGrid::horizontalScrollbarAction);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DBGrid::horizontalScrollbarValueChanged);
    setModel(m_rows);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab at the last cell would go on to the first cell of the next row and so select another
    // record, which the next button then acts on.
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(17);
    verticalHeader()->setFixedWidth(11);
    horizontalHeader()->setDefaultSectionSize(64);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // A column is at least as wide as its title, so that every title reads whole.
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this]() {
        QHeaderView* header = horizontalHeader();
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, std::max(header->defaultSectionSize(), titleWidth(section)));
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                Query* query = this->query();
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
        header->font().key() + u'\n' + m_rows->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    auto width = widths.constFind(key);
    if (width == widths.constEnd())
        width = widths.insert(key, header->sectionSizeHint(section));
    return *width;
}

void DBGrid::addMenuItem(const QString& caption, std::function<void()> handler) {
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(objectName() + QStringLiteral("Menu"));
    }
    onTriggered(m_menu->addAction(caption), std::move(handler));
}

void DBGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_menu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // Not exec(): the item's handler runs from the program's own event loop, as a click's does,
    // and may show an editor modally.
    m_menu->popup(event->globalPos());
    event->accept();
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (m_menu && (menuKey || shiftF10)) {
        // At the current cell, where the keyboard works.
        const QRect cell = visualRect(currentIndex());
        const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at), event->modifiers());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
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

QueryTableModel* DBGrid::tableModel() const {
    return static_cast<QueryTableModel*>(m_rows->source());
}

Query* DBGrid::query() const {
    QueryTableModel* rows = tableModel();
    return rows ? rows->query() : nullptr;
}

void DBGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    m_rows->setShown(true);
    showCurrentRow();
}

void DBGrid::hideEvent(QHideEvent* event) {
    QTableView::hideEvent(event);
    // A minimised window's grids are hidden and still visible: they keep following.
    m_rows->setShown(isVisible());
}

void DBGrid::setDataSource(DataSource* source) {
    m_source = source;
    takeRows();
}

void DBGrid::setColumns(const QList<GridColumn>& columns) {
    m_columns = columns;
    takeRows();
}

void DBGrid::takeRows() {
    disconnect(m_sourceConnection);
    m_rows->setSource(m_source ? QueryTableModel::of(m_source, m_columns) : nullptr);
    // After the rows, which take the source's next query first.
    if (m_source)
        m_sourceConnection = connect(m_source, &DataSource::queryChanged, this, &DBGrid::followQuery);
    followQuery();
}

void DBGrid::followQuery() {
    for (const auto& connection : std::as_const(m_queryConnections))
        disconnect(connection);
    m_queryConnections.clear();
    // Connected after the rows, which follow the query first.
    if (Query* query = this->query()) {
        m_queryConnections = {
            connect(query, &Query::reset, this, &DBGrid::showCurrentRow),
            connect(query, &Query::currentRowChanged, this, &DBGrid::showCurrentRow),
        };
    }
    showCurrentRow();
}

void DBGrid::showCurrentRow() {
    // Emptied while hidden: shown again, it takes the rows and the current row with them.
    if (!m_rows->upToDate())
        return;
    Query* query = this->query();
    const int row = query && query->active() ? query->currentRow() : -1;
    if (currentIndex().row() == row && (row < 0 || selectionModel()->isRowSelected(row, {})))
        return;
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex index = m_rows->index(row, std::min(column, std::max(m_rows->columnCount() - 1, 0)));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_following = false;
}

} // namespace platform
