/*
 * Lists logged changes a page at a time and shows what the current one altered. reload() starts a
 * reading: it empties both lists and the paging state, then calls appendPage(), which continues
 * from m_oldestListed. Scrolling to the end reaches appendPage() again through readMore(). Making
 * an entry current, by hand or from code, fills the lower list through currentItemChanged. An undo
 * goes to the callback given at construction, and the log is read anew only when that reports
 * success.
 */
#include "HistoryWindow.h"

#include "Guard.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Column 0 of an entry's item carries its id under this role. Selecting, showing rows and undoing
// find the entry by it, not by the texts shown.
constexpr int kIdRole = Qt::UserRole;

// The pair is replaced before the single characters, so that a line end of two characters becomes
// one space: "a\r\nb" gives "a b".
QString oneLine(const QString& text) {
    QString line = text;
    line.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    return line;
}

QTreeWidget* makeList(QWidget* parent, const QString& name, const QStringList& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(columns);
    list->header()->setStretchLastSection(true);
    return list;
}

// How a row of a change reads in the lower list: the columns it changed, or every column of a
// row it added or removed. A null that became the empty text (an editor's save writes every box)
// reads the same before and after, and is left out.
QList<QStringList> linesOf(const changelog::EntryRow& row) {
    // At least one of before and after must be set: without before the row was added, without
    // after it was removed, and the column names below come from whichever is there.
    const QString what = !row.before ? u"добавлена"_s : !row.after ? u"удалена"_s : u"изменена"_s;
    const QString record = u"%1 (%2)"_s.arg(row.recordName(), what);
    const QStringList columns = (row.before ? *row.before : *row.after).keys();
    QList<QStringList> lines;
    for (const QString& column : columns) {
        const QString before = row.before ? row.before->value(column).toString() : QString();
        const QString after = row.after ? row.after->value(column).toString() : QString();
        // An added or removed row skips the comparison, so its empty columns are listed too. In a
        // changed row "12" and "12" give no line, "12" and "14" give one.
        const bool changed = !row.before || !row.after || before != after;
        if (changed)
            lines.append({record, column, oneLine(before), oneLine(after)});
    }
    return lines;
}

const QString kHistoryOff =
    u"История изменений выключена: в этом инвентаре нет журнала изменений. Чтобы включить её, выполните "
    "в терминале команду «orvella-setup upgrade» и откройте журнал снова."_s;

} // namespace

QString HistoryWindow::historyOffText() {
    return kHistoryOff;
}

// The log is held by reference and must outlive the window. The main window must not be null,
// since showNewest() reads its frame.
HistoryWindow::HistoryWindow(changelog::ChangeLog& log, Undo undo, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool)
    , m_log(log)
    , m_undoChange(std::move(undo)) {
    setObjectName(u"HistoryWindow"_s);
    setWindowTitle(u"Журнал изменений"_s);
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"HistoryFilter"_s);
    m_filter->setPlaceholderText(u"Действие, запись, кто, имя машины, адрес…"_s);
    m_filter->setToolTip(u"Ищет в действии, записи, имени пользователя и компьютера и в значениях строк. "
                         u"Время не ищется: список идёт по времени, новые изменения сверху."_s);
    m_filter->setMaxLength(1000);
    m_list = makeList(this, u"HistoryList"_s, {u"Когда"_s, u"Кто"_s, u"Действие"_s, u"Запись"_s});
    m_list->setColumnWidth(0, 140);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 280);
    m_rows = makeList(this, u"HistoryRows"_s, {u"Строка"_s, u"Поле"_s, u"До"_s, u"После"_s});
    m_rows->setColumnWidth(0, 230);
    m_rows->setColumnWidth(1, 130);
    m_rows->setColumnWidth(2, 200);
    m_undo = new QPushButton(u"Отменить изменение"_s, this);
    m_undo->setObjectName(u"HistoryUndo"_s);
    m_status = new QLabel(this);
    m_status->setObjectName(u"HistoryStatus"_s);
    m_status->setWordWrap(true);
    layout->addWidget(m_filter);
    layout->addWidget(m_list, 3);
    layout->addWidget(m_rows, 2);
    layout->addWidget(m_undo, 0, Qt::AlignLeft);
    layout->addWidget(m_status);

    // Each start() sets the single shot back to its full length: keys at 0, 100 and 200 ms make
    // one reading, at 350 ms.
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] { platform::guarded([this] { reload(); }); });
    connect(m_filter, &QLineEdit::textChanged, this, [this] { m_pause.start(); });
    connect(m_filter, &QLineEdit::returnPressed, this, [this] { platform::guarded([this] { reload(); }); });
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { platform::guarded([this, current] { showRowsOf(current); }); });
    // A new page raises the maximum while the position stays, so the page after it waits for
    // further scrolling.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_moreToRead && value == m_list->verticalScrollBar()->maximum())
            platform::guarded([this] { readMore(); });
    });
    connect(m_undo, &QPushButton::clicked, this, [this] { platform::guarded([this] { undoSelected(); }); });
}

void HistoryWindow::showNewest() {
    // A window already open keeps the place it was moved to.
    if (!isVisible()) {
        // Over the main window's right half, below its menu, as the other tool windows open.
        const QRect mainWindow = parentWidget()->frameGeometry();
        move(mainWindow.left() + mainWindow.width() / 2, mainWindow.top() + 40);
    }
    // The log may have been added since the program started (orvella-setup upgrade).
    m_log.forget();
    // Text left in the filter box still applies: the newest changes listed are those that match
    // it.
    reload();
    show();
    raise();
    activateWindow();
    m_filter->setFocus();
}

void HistoryWindow::reload() {
    // Enter, an undo or a new showing may come while the pause runs; without the stop the log
    // would be read a second time.
    m_pause.stop();
    m_list->clear();
    m_rows->clear();
    // An empty id asks for the newest page. An id left from the last reading would start this one
    // partway down the log.
    m_oldestListed.clear();
    m_moreToRead = false;
    const bool present = m_log.present();
    // Set both ways on each reading, so that controls disabled for want of a log work again once
    // one is found.
    for (QWidget* control : {static_cast<QWidget*>(m_filter), static_cast<QWidget*>(m_list),
                             static_cast<QWidget*>(m_rows), static_cast<QWidget*>(m_undo)})
        control->setEnabled(present);
    if (!present) {
        m_status->setText(kHistoryOff);
        return;
    }
    appendPage();
    // This fires currentItemChanged, which fills the lower list. It is done here and not in
    // appendPage(), so that further pages leave the selection alone.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void HistoryWindow::readMore() {
    if (m_moreToRead)
        appendPage();
}

// Expects the log to be present: reload() checks that first, and readMore() comes here only after
// a page that had more behind it.
void HistoryWindow::appendPage() {
    changelog::History history(m_log);
    // One more than a page tells whether another page follows.
    QList<changelog::Entry> page = history.page(m_filter->text(), m_oldestListed, kPageSize + 1);
    // With pages of 200, 201 entries are asked for. Getting 201 means more follow, and the extra
    // one is left for the next page; 200 or fewer is the end.
    m_moreToRead = page.size() > kPageSize;
    if (m_moreToRead)
        page.removeLast();
    for (const changelog::Entry& entry : std::as_const(page)) {
        auto* item = new QTreeWidgetItem(
            m_list, {changelog::shownTime(entry.changedAt), entry.who(), oneLine(entry.action), oneLine(entry.record)});
        item->setData(0, kIdRole, entry.id);
    }
    // Taken after the extra entry is dropped, so that the next page does not skip it.
    if (!page.isEmpty())
        m_oldestListed = page.last().id;
    // Counts all pages read so far, so a second full page makes it 400.
    const int listed = m_list->topLevelItemCount();
    if (listed == 0)
        m_status->setText(m_filter->text().isEmpty() ? u"Изменений пока нет."_s : u"Ничего не найдено."_s);
    else
        m_status->setText(u"Показано изменений: %1%2."_s.arg(listed).arg(
            m_moreToRead ? u" (прокрутите список вниз, чтобы увидеть более ранние)"_s : QString()));
}

QString HistoryWindow::selectedId() const {
    const QTreeWidgetItem* current = m_list->currentItem();
    return current ? current->data(0, kIdRole).toString() : QString();
}

// Looks only through the pages already read and reads no further to find the id.
bool HistoryWindow::select(const QString& id) {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->data(0, kIdRole).toString() == id) {
            m_list->setCurrentItem(m_list->topLevelItem(i));
            return true;
        }
    }
    return false;
}

// The entry is null when nothing is current, as after the list is cleared; the lower list then
// stays empty.
void HistoryWindow::showRowsOf(QTreeWidgetItem* entry) {
    m_rows->clear();
    if (!entry)
        return;
    changelog::History history(m_log);
    for (const changelog::EntryRow& row : history.rowsOf(entry->data(0, kIdRole).toString())) {
        for (const QStringList& line : linesOf(row))
            new QTreeWidgetItem(m_rows, line);
    }
}

void HistoryWindow::undoSelected() {
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    // The items hold just an id and texts, so the whole entry is read again. If the log no longer
    // has it, nothing happens.
    const std::optional<changelog::Entry> entry = changelog::History(m_log).entry(id);
    if (!entry)
        return;
    if (m_undoChange(*entry))
        reload();
}
