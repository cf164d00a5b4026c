/*
 * Lists records in tool windows whose rows lead the main window to what they name. The base class
 * keeps a record's kind and key in each row and, when a row is activated, hands them to
 * TForm1::goTo(). The derived windows clear the old rows, add new ones through addRow() and sum
 * them up in the status line. The search runs after a short pause in typing or on Enter, over an
 * index kept until the window is hidden; the hub and check windows gather their rows anew at each
 * call.
 */
#include "ToolWindows.h"

#include "Guard.h"
#include "HubPorts.h"
#include "InventoryCheck.h"
#include "Query.h"
#include "pk.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Where a row keeps the record it names.
constexpr int kKindRole = Qt::UserRole;
// Both roles are set on column 0 alone, and goTo() reads them there whichever column was
// activated.
constexpr int kKeyRole = Qt::UserRole + 1;

// A value of several lines reads on one line of a row.
QString oneLine(const QString& text) {
    QString line = text;
    line.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    return line;
}

// The Russian locale parts the digits into groups of three: 12345 reads as 12 345.
QString number(qint64 value) {
    return QLocale(QLocale::Russian).toString(value);
}

} // namespace

// The main window has to be a TForm1 for the rows to lead anywhere, since goTo() casts the parent
// to it. The name also names the children: "SearchWindow" gives "SearchWindowList" and
// "SearchWindowStatus".
RecordListWindow::RecordListWindow(const QString& name, const QStringList& columns, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool) {
    setObjectName(name);
    m_layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(name + u"List"_s);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels(columns);
    m_list->header()->setStretchLastSection(true);
    m_status = new QLabel(this);
    m_status->setObjectName(name + u"Status"_s);
    m_status->setWordWrap(true);
    m_layout->addWidget(m_list, 1);
    m_layout->addWidget(m_status);
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* row) { platform::guarded([this, row] { goTo(row); }); });
}

// The list owns the row, so the returned pointer holds only until clearRows().
QTreeWidgetItem* RecordListWindow::addRow(const QStringList& cells, const RecordRef& record, bool marked) {
    QStringList shown;
    for (const QString& cell : cells)
        shown.append(oneLine(cell));
    auto* row = new QTreeWidgetItem(m_list, shown);
    row->setData(0, kKindRole, int(record.kind));
    row->setData(0, kKeyRole, record.key);
    if (marked) {
        for (int column = 0; column < m_list->columnCount(); ++column) {
            row->setBackground(column, QColor(0xff, 0xe4, 0xc4));
            // The tooltip lets a text cut off by a narrow column be read in full. value() gives an
            // empty text for a column without a cell, so a row may have fewer cells than the list
            // has columns.
            row->setToolTip(column, shown.value(column));
        }
    }
    return row;
}

void RecordListWindow::placeBesideMainWindow() {
    if (isVisible())
        return;
    // Over the main window's right half, below its menu, where the lists it takes the person to
    // stay in view on the left.
    const QRect mainWindow = parentWidget()->frameGeometry();
    // A main window framed at 100, 60 and 700 wide puts this one at 450, 100.
    move(mainWindow.left() + mainWindow.width() / 2, mainWindow.top() + 40);
}

void RecordListWindow::showWithListFocused() {
    // Must come before show(), because a visible window is not moved.
    placeBesideMainWindow();
    show();
    raise();
    activateWindow();
    m_list->setFocus();
    // Gives Enter a row to act on at once; an empty list has none to make current.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void RecordListWindow::clearRows() {
    m_list->clear();
}

void RecordListWindow::goTo(QTreeWidgetItem* row) {
    // Enter in the search box passes the first row even when the search found nothing, and that is
    // null.
    if (!row)
        return;
    const RecordRef record{RecordKind(row->data(0, kKindRole).toInt()), row->data(0, kKeyRole).toString()};
    auto* mainWindow = qobject_cast<TForm1*>(parentWidget());
    if (!mainWindow)
        return;
    const QString why = mainWindow->goTo(record);
    // An empty answer means the record was reached; it wipes the line under the list, and the main
    // window comes forward. Otherwise the reason is shown and this window stays in front.
    m_status->setText(why);
    if (why.isEmpty()) {
        mainWindow->raise();
        mainWindow->activateWindow();
    }
}

// ---- "Поиск" ---------------------------------------------------------------------------------

SearchWindow::SearchWindow(platform::Database& database, QWidget* mainWindow)
    : RecordListWindow(u"SearchWindow"_s, {u"Вид"_s, u"Название"_s, u"Машина"_s, u"Найдено в"_s}, mainWindow)
    , m_database(database) {
    setWindowTitle(u"Поиск"_s);
    resize(720, 440);
    m_line = new QLineEdit(this);
    m_line->setObjectName(u"SearchLine"_s);
    m_line->setPlaceholderText(u"Имя, IP-адрес, инвентарный номер, владелец, кабинет, пользователь…"_s);
    m_line->setMaxLength(1000);
    layout()->insertWidget(0, m_line);
    list()->setColumnWidth(0, 110);
    list()->setColumnWidth(1, 170);
    list()->setColumnWidth(2, 140);
    // The filter sees Enter and Down before the box does, which lets them act on the list while
    // the keyboard stays in the box.
    m_line->installEventFilter(this);
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] { platform::guarded([this] { search(); }); });
    connect(m_line, &QLineEdit::textChanged, this, [this] { m_pause.start(); });
}

void SearchWindow::showForTyping() {
    placeBesideMainWindow();
    show();
    raise();
    activateWindow();
    m_line->setFocus();
    // The earlier text stays but is selected, so the first key typed replaces it.
    m_line->selectAll();
}

void SearchWindow::ensureIndex() {
    // An index with nothing in it is built again at each search. One with content is kept while
    // the count of changes stands still.
    if (!m_index.empty() && m_indexedAt == m_database.changeCount())
        return;
    // The count is taken before the reading: a write that comes during the build leaves the two
    // counts unequal, and the next search builds again.
    m_indexedAt = m_database.changeCount();
    m_index.build(m_database);
}

void SearchWindow::search() {
    m_pause.stop();
    clearRows();
    // An empty box lists nothing and does not cause the inventory to be read.
    if (m_line->text().isEmpty()) {
        status()->clear();
        return;
    }
    ensureIndex();
    const SearchResult result = m_index.find(m_line->text(), kMostRows);
    for (const FoundRecord& found : result.shown)
        addRow({found.kindName, found.name, found.machineName, found.field + u": "_s + found.value}, found.record);
    // The total counts all matches, the rows at most kMostRows: 1234 found with 500 shown reports
    // 734 more.
    if (result.total == 0)
        status()->setText(u"Ничего не найдено."_s);
    else if (result.total > result.shown.size())
        status()->setText(u"Найдено: %1. Показаны первые %2, ещё %3 — уточните запрос."_s.arg(number(result.total))
                              .arg(result.shown.size())
                              .arg(number(result.total - result.shown.size())));
    else
        status()->setText(u"Найдено: %1."_s.arg(number(result.total)));
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_line && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            platform::guarded([this] {
                // While the pause runs the rows still belong to the earlier text, so the search is
                // made first and Enter goes to a match for what is in the box now.
                if (m_pause.isActive() || list()->topLevelItemCount() == 0)
                    search();
                goTo(list()->topLevelItem(0));
            });
            return true;
        }
        // With no rows Down is left to the base class, so the keyboard does not move into an empty
        // list.
        if (key == Qt::Key_Down && list()->topLevelItemCount() > 0) {
            list()->setFocus();
            list()->setCurrentItem(list()->topLevelItem(0));
            return true;
        }
    }
    return RecordListWindow::eventFilter(watched, event);
}

void SearchWindow::hideEvent(QHideEvent* event) {
    // What the search holds is given back; the next showing reads the inventory anew.
    m_index.clear();
    RecordListWindow::hideEvent(event);
}

// ---- "Порты хаба" ----------------------------------------------------------------------------

HubPortsWindow::HubPortsWindow(QWidget* mainWindow)
    : RecordListWindow(u"HubPortsWindow"_s, {u"Порт"_s, u"Машина"_s, u"IP-адрес"_s, u"Кабинет"_s, u"Замечание"_s},
                       mainWindow) {
    resize(640, 460);
    list()->setColumnWidth(0, 60);
    list()->setColumnWidth(1, 170);
    list()->setColumnWidth(2, 120);
    list()->setColumnWidth(3, 90);
}

void HubPortsWindow::showHub(platform::Database& database, const QString& hubName, const QString& numberPorts) {
    setWindowTitle(u"Порты хаба "_s + hubName);
    clearRows();
    platform::Query scratch(database, u"HubPorts"_s);
    const QList<PortRow> rows = hubPorts(scratch, hubName, numberPorts);
    int free = 0, marked = 0;
    for (const PortRow& row : rows) {
        addRow({row.port, row.machine, row.ipAddress, row.room, row.note}, row.record, row.marked());
        // Having no record is not enough to count as free: the text must also equal this word, so
        // it has to stay the same as the one hubPorts() writes. Each comparison adds 0 or 1.
        free += row.record.kind == RecordKind::None && row.machine == u"свободен"_s;
        marked += row.marked();
    }
    // The number of ports is the text passed in, not the count of rows listed.
    status()->setText(u"Портов: %1, свободно: %2, замечаний: %3."_s.arg(numberPorts).arg(free).arg(marked));
    showWithListFocused();
}

// ---- "Проверка инвентаря" --------------------------------------------------------------------

CheckWindow::CheckWindow(QWidget* mainWindow)
    : RecordListWindow(u"CheckWindow"_s, {u"Нарушение"_s, u"Запись"_s}, mainWindow) {
    setWindowTitle(u"Проверка инвентаря"_s);
    resize(760, 440);
    list()->setColumnWidth(0, 430);
}

void CheckWindow::check(platform::Database& database) {
    clearRows();
    const CheckResult result = checkInventory(database);
    for (const Violation& violation : result.violations)
        addRow({violation.what, violation.record}, violation.goesTo);
    // When the result was cut, the number counts the rows listed, not all contradictions, and the
    // text adds the limit for each kind.
    if (result.violations.isEmpty())
        status()->setText(u"Нарушений не найдено"_s);
    else
        status()->setText(
            u"Нарушений: %1%2."_s.arg(number(result.violations.size()))
                .arg(result.cut ? u" (каждого вида показаны не больше %1)"_s.arg(number(kMostOfAKind)) : QString()));
    // Comes after the rows are added, so that there is a first row to make current.
    showWithListFocused();
}
