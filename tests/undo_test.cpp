// The menu "Журнал" through the real program: the log window and the undo of changes made in the
// main window and its editors, with a second copy of the program on the same inventory.

#include "ChangeHistory.h"
#include "DBGrid.h"
#include "Error.h"
#include "HistoryWindow.h"
#include "InventoryKeys.h"
#include "OtherCopy.h"
#include "ProgramTest.h"
#include "dat.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "pk.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// An office with something in every table: two machines cabled to hubA in the working group
// "Офис", the first with a user, a group with the user in it, a share with the group's right and
// an entry in each access list.
struct Office {
    QString group, pc1, pc2, hub, user;
};

// The action of the main window's menu "Журнал" with the object name.
QAction* historyAction(TForm1& window, const QString& name) {
    if (!window.historyMenu())
        throw platform::Error(u"the main window has no menu Журнал"_s);
    for (QAction* action : window.historyMenu()->actions()) {
        if (action->objectName() == name)
            return action;
    }
    throw platform::Error(u"the menu Журнал has no action "_s + name);
}

QStringList cellsOf(const QTreeWidget* list, int column) {
    QStringList cells;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        cells.append(list->topLevelItem(i)->text(column));
    return cells;
}

} // namespace

class UndoTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void cleanup();

    void menuNextToSearch();
    void undoPutsBackWhatTheChangeReplaced_data();
    void undoPutsBackWhatTheChangeReplaced();
    void answeredNoLeavesEverything();
    void undoOfAnUndo();
    void undoLastGoesBackChangeByChange();
    void refusedAfterTheRecordChanged_data();
    void refusedAfterTheRecordChanged();
    void windowShowsTheOtherCopysChanges();
    void filter_data();
    void filter();
    void filterIsNoTimeSearch_data();
    void filterIsNoTimeSearch();
    void longLogIsReadAPageAtATime();
    void withoutTheLog();

private:
    Office seedOffice();
    // Every row of the twelve tables, each table in the order of its key.
    QList<QStringList> snapshot();
    // The action of the case, done as a person does it in the main window.
    void act(const QString& what);
    HistoryWindow* openLog();
    void undoLast() { historyAction(*Form1, u"UndoLastAction"_s)->trigger(); }
    // The entries of the log, newest first: action and undoes.
    QList<QStringList> entries();
    QStringList said() { return f().ui().messages() + f().ui().errors(); }

    Office m_office;
};

void UndoTest::cleanup() {
    f().ui().onModal({});
    ProgramTest::cleanup();
}

Office UndoTest::seedOffice() {
    f().db().addChangeLog();
    test::OfficeBuilder b = seed();
    Office o;
    o.group = b.workingGroup(u"Офис"_s, u"этаж 2"_s);
    b.workingGroup(u"Склад"_s);
    o.hub = b.hub(u"hubA"_s, u"8"_s, u"в серверной"_s);
    o.pc1 = b.machine({.name = u"pc-1"_s,
                       .ip = u"10.0.0.11"_s,
                       .workingGroup = o.group,
                       .room = u"101"_s,
                       .port = u"1"_s,
                       .hub = u"hubA"_s});
    o.pc2 = b.machine({.name = u"pc-2"_s, .workingGroup = o.group, .room = u"102"_s, .port = u"2"_s, .hub = u"hubA"_s});
    o.user = b.user(u"ivanov"_s, u"secret"_s, o.pc1, u"бухгалтер"_s);
    const QString userGroup = b.group(o.pc1, u"admins"_s);
    b.member(o.user, userGroup);
    const QString share = b.share(u"docs"_s, o.pc1, u"\\\\pc-1\\docs"_s);
    b.right(share, userGroup, u"1"_s, u"0"_s, u"1"_s);
    for (const QString& list : test::OfficeBuilder::kAccessLists)
        b.listEntry(list, o.user, o.pc1);
    return o;
}

QList<QStringList> UndoTest::snapshot() {
    QList<QStringList> rows;
    for (const test::TableKey& table : test::inventoryKeys()) {
        for (const QStringList& row : f().db().rows(u"SELECT * FROM %1 ORDER BY %2"_s.arg(table.table, table.key)))
            rows.append(QStringList{table.table} + row);
    }
    return rows;
}

QList<QStringList> UndoTest::entries() {
    return f().db().rows(u"SELECT action, undoes FROM db_change_log ORDER BY id_change DESC"_s);
}

HistoryWindow* UndoTest::openLog() {
    historyAction(*Form1, u"HistoryAction"_s)->trigger();
    HistoryWindow* window = Form1->historyWindow();
    if (!window || !window->isVisible())
        throw platform::Error(u"Журнал изменений did not open"_s);
    return window;
}

void UndoTest::act(const QString& what) {
    if (what == u"machine edit"_s) {
        f().clickRow(Form1->DBGrid2, 0);
        f().ui().onModal([&](platform::Form&) {
            f().retype(Form3->room, u"305"_s);
            f().press(Form3->SpeedButton1);
        });
        f().press(Form1->SpeedButton6);
    } else if (what == u"machine add"_s) {
        f().ui().onModal([&](platform::Form&) {
            f().type(Form3->machine_name, u"pc-new"_s);
            f().type(Form3->ip_address, u"10.0.0.99"_s);
            f().press(Form3->SpeedButton1);
        });
        f().press(Form1->SpeedButton4);
    } else if (what == u"in-place edit"_s) {
        if (!f().editCell(Form1->DBGrid2, 0, u"room"_s, u"305"_s))
            throw platform::Error(u"the room's cell took no edit"_s);
    } else if (what == u"machine removal"_s) {
        f().clickRow(Form1->DBGrid2, 0);
        f().press(Form1->SpeedButton5);
    } else if (what == u"hub rename"_s) {
        f().clickRow(Form1->DBGrid3, 0);
        f().ui().onModal([&](platform::Form&) {
            f().retype(Form4->net_hub_name, u"hubZ"_s);
            f().press(Form4->SpeedButton1);
        });
        f().press(Form1->SpeedButton11);
    } else if (what == u"hub removal"_s) {
        f().clickRow(Form1->DBGrid3, 0);
        f().press(Form1->SpeedButton10);
    } else if (what == u"working group removal"_s) {
        f().clickRow(Form1->DBGrid1, 0);
        f().press(Form1->SpeedButton2);
    } else {
        throw platform::Error(u"no such action: "_s + what);
    }
    f().ui().onModal({});
}

void UndoTest::menuNextToSearch() {
    seedOffice();
    QVERIFY(f().start());
    QStringList menus;
    for (QAction* menu : Form1->MainMenu1->actions())
        menus.append(menu->text());
    QCOMPARE(menus, (QStringList{u"Программа"_s, u"Поиск"_s, u"Журнал"_s}));
    QStringList items;
    for (QAction* item : Form1->historyMenu()->actions())
        items.append(item->text());
    QCOMPARE(items, (QStringList{u"Журнал изменений…"_s, u"Отменить последнее изменение"_s}));
    QCOMPARE(historyAction(*Form1, u"HistoryAction"_s)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));

    // Ctrl+H in the main window opens the log as a window of its own, the main window usable.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(Form1->historyWindow() && Form1->historyWindow()->isVisible());
    QCOMPARE(Form1->historyWindow()->windowTitle(), u"Журнал изменений"_s);
    QVERIFY(!Form1->historyWindow()->isModal());
    QCOMPARE(cellsOf(Form1->historyWindow()->list(), 0), QStringList());
    const QTreeWidgetItem* header = Form1->historyWindow()->list()->headerItem();
    QCOMPARE((QStringList{header->text(0), header->text(1), header->text(2), header->text(3)}),
             (QStringList{u"Когда"_s, u"Кто"_s, u"Действие"_s, u"Запись"_s}));
}

void UndoTest::undoPutsBackWhatTheChangeReplaced_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("grid"); // a list of the main window that shows the change, and its column
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("inWindow"); // undone with the log window's button, or with "Отменить последнее"

    const struct {
        const char* what;
        const char* grid;
        const char* field;
    } cases[] = {
        {"machine edit", "DBGrid2", "room"},
        {"machine add", "DBGrid2", "machine_name"},
        {"in-place edit", "DBGrid2", "room"},
        {"machine removal", "DBGrid2", "machine_name"},
        {"hub rename", "DBGrid3", "net_hub_name"},
        {"hub removal", "DBGrid3", "net_hub_name"},
        {"working group removal", "DBGrid1", "working_group_name"},
    };
    for (const auto& c : cases) {
        for (const bool inWindow : {false, true}) {
            QTest::addRow("%s, %s", c.what, inWindow ? "log window" : "undo last")
                << QString::fromUtf8(c.what) << QString::fromUtf8(c.grid) << QString::fromUtf8(c.field) << inWindow;
        }
    }
}

void UndoTest::undoPutsBackWhatTheChangeReplaced() {
    QFETCH(QString, what);
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(bool, inWindow);
    m_office = seedOffice();
    QVERIFY(f().start());
    const QHash<QString, platform::DBGrid*> grids{
        {u"DBGrid1"_s, Form1->DBGrid1}, {u"DBGrid2"_s, Form1->DBGrid2}, {u"DBGrid3"_s, Form1->DBGrid3}};
    platform::DBGrid* shownIn = grids.value(grid);
    QVERIFY(shownIn);

    const QList<QStringList> before = snapshot();
    act(what);
    QVERIFY2(said().isEmpty(), qPrintable(said().join(u'\n')));
    const QList<QStringList> changed = snapshot();
    QVERIFY(changed != before);
    const QList<QStringList> logged = entries();
    QCOMPARE(logged.size(), 1);
    const QStringList listedBefore = [&] {
        // What the list showed before the change, as it shows the rows of the inventory now.
        QStringList shown;
        for (const QStringList& row : before) {
            if (shownIn == Form1->DBGrid1 && row.first() == u"db_working_group"_s)
                shown.append(row.at(2));
            if (shownIn == Form1->DBGrid3 && row.first() == u"db_net_hub"_s)
                shown.append(row.at(2));
        }
        return shown;
    }();
    const QStringList listedChanged = f().column(shownIn, field);

    if (inWindow) {
        HistoryWindow* window = openLog();
        QCOMPARE(cellsOf(window->list(), 2), QStringList{logged.first().first()});
        QVERIFY(window->rows()->topLevelItemCount() > 0);
        window->undoButton()->click();
        QCOMPARE(cellsOf(window->list(), 2).size(), 2);
        QCOMPARE(cellsOf(window->list(), 2).first(), u"Отмена: "_s + logged.first().first());
    } else {
        undoLast();
    }
    QVERIFY2(said().isEmpty(), qPrintable(said().join(u'\n')));
    QCOMPARE(f().ui().questions().size(), 1);
    QVERIFY2(f().ui().questions().first().contains(logged.first().first()), qPrintable(f().ui().questions().first()));

    // Every row as it was, with its old key.
    QCOMPARE(snapshot(), before);
    const QList<QStringList> now = entries();
    QCOMPARE(now.size(), 2);
    QCOMPARE(now.first().first(), u"Отмена: "_s + logged.first().first());
    const QList<QStringList> undone =
        f().db().rows(u"SELECT id_change FROM db_change_log WHERE action=:a"_s, {logged.first().first()});
    QCOMPARE(now.first().at(1), undone.first().first());

    // The main window's list shows the inventory as it is again.
    const QStringList listedNow = f().column(shownIn, field);
    // (The list does not show a machine added until it is read again.)
    QVERIFY(listedNow != listedChanged || what == u"machine add"_s);
    if (!listedBefore.isEmpty())
        QCOMPARE(listedNow, listedBefore);
    if (what == u"in-place edit"_s || what == u"machine edit"_s)
        QCOMPARE(listedNow.first(), u"101"_s);
    if (what == u"hub rename"_s)
        QCOMPARE(listedNow, QStringList{u"hubA"_s});
}

void UndoTest::answeredNoLeavesEverything() {
    m_office = seedOffice();
    QVERIFY(f().start());
    act(u"machine removal"_s);
    const QList<QStringList> removed = snapshot();
    f().ui().answerQuestions(false);
    undoLast();
    HistoryWindow* window = openLog();
    window->undoButton()->click();
    QCOMPARE(f().ui().questions().size(), 2);
    QVERIFY2(said().isEmpty(), qPrintable(said().join(u'\n')));
    QCOMPARE(snapshot(), removed);
    QCOMPARE(entries().size(), 1);
}

void UndoTest::undoOfAnUndo() {
    m_office = seedOffice();
    QVERIFY(f().start());
    act(u"machine removal"_s);
    const QList<QStringList> removed = snapshot();
    undoLast();
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_machine WHERE id_machine=:id"_s, {m_office.pc1}),
             (QList<QStringList>{{u"1"_s}}));

    // The undo is a change of its own, on top of the log: undone, the machine is gone again.
    HistoryWindow* window = openLog();
    QCOMPARE(window->list()->currentItem(), window->list()->topLevelItem(0));
    QVERIFY(window->list()->topLevelItem(0)->text(2).startsWith(u"Отмена: "_s));
    window->undoButton()->click();
    QVERIFY2(said().isEmpty(), qPrintable(said().join(u'\n')));
    QCOMPARE(snapshot(), removed);
    const QList<QStringList> logged = entries();
    QCOMPARE(logged.size(), 3);
    QVERIFY(logged.first().first().startsWith(u"Отмена: Отмена: "_s));
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), QStringList{u"pc-2"_s});

    // The removal itself is in effect again: the undo last takes it back once more.
    undoLast();
    QVERIFY2(said().isEmpty(), qPrintable(said().join(u'\n')));
    QCOMPARE(f().db().rows(u"SELECT machine_name FROM db_machine ORDER BY id_machine"_s),
             (QList<QStringList>{{u"pc-1"_s}, {u"pc-2"_s}}));
}

void UndoTest::undoLastGoesBackChangeByChange() {
    m_office = seedOffice();
    QVERIFY(f().start());
    const QList<QStringList> first = snapshot();
    act(u"in-place edit"_s);
    const QList<QStringList> second = snapshot();
    act(u"hub rename"_s);
    undoLast();
    QCOMPARE(snapshot(), second);
    undoLast();
    QCOMPARE(snapshot(), first);
    QVERIFY2(said().isEmpty(), qPrintable(said().join(u'\n')));
    // Nothing of this session is left to undo.
    undoLast();
    QCOMPARE(f().ui().messages(), QStringList{u"В этом сеансе нет изменений, которые можно отменить."_s});
    QCOMPARE(snapshot(), first);
    QCOMPARE(f().ui().questions().size(), 2);
}

void UndoTest::refusedAfterTheRecordChanged_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("since"); // what happened to the record since
    QTest::addColumn<QString>("said");  // what the refusal names

    QTest::newRow("edited in the other copy")
        << u"in-place edit"_s << u"other copy"_s << u"запись «Машина pc-1» изменена после него — "_s;
    QTest::newRow("edited outside the program")
        << u"machine edit"_s << u"outside"_s << u"запись «Машина pc-1» изменена после него не этой программой."_s;
    // A row that the removal took must still be absent: its key taken again by another client.
    QTest::newRow("removed key taken again") << u"machine removal"_s << u"key taken"_s
                                             << u"запись «Машина intruder» изменена после него не этой программой."_s;
}

void UndoTest::refusedAfterTheRecordChanged() {
    QFETCH(QString, what);
    QFETCH(QString, since);
    QFETCH(QString, said);
    m_office = seedOffice();
    QVERIFY(f().start());
    act(what);
    if (since == u"other copy"_s) {
        std::unique_ptr<test::OtherCopy> copy;
        QVERIFY_THROWS_NO_EXCEPTION(copy = std::make_unique<test::OtherCopy>());
        QVERIFY(f().editCell(copy->window().DBGrid2, 0, u"room"_s, u"707"_s));
    } else if (since == u"outside"_s) {
        f().db().exec(u"UPDATE db_machine SET room='707' WHERE id_machine=:id"_s, {m_office.pc1});
    } else {
        f().db().exec(u"INSERT INTO db_machine (id_machine, machine_name) VALUES (:id, 'intruder')"_s, {m_office.pc1});
    }
    const QList<QStringList> changed = snapshot();
    const qsizetype logged = entries().size();

    HistoryWindow* window = openLog();
    // The change of this window's program, below what the other copy logged.
    window->list()->setCurrentItem(window->list()->topLevelItem(int(logged) - 1));
    window->undoButton()->click();
    QCOMPARE(f().ui().questions().size(), 1);
    QCOMPARE(f().ui().messages().size(), 1);
    QVERIFY2(f().ui().messages().first().contains(said), qPrintable(f().ui().messages().first()));
    if (since == u"other copy"_s) {
        const changelog::Identity& who = changelog::Identity::ofThisRun();
        QVERIFY2(f().ui().messages().first().contains(who.osUser), qPrintable(f().ui().messages().first()));
    }
    QVERIFY(f().ui().errors().isEmpty());
    QCOMPARE(snapshot(), changed);
    QCOMPARE(entries().size(), logged);
}

void UndoTest::windowShowsTheOtherCopysChanges() {
    m_office = seedOffice();
    QVERIFY(f().start());
    act(u"machine edit"_s);
    HistoryWindow* window = openLog();
    QCOMPARE(window->list()->topLevelItemCount(), 1);
    const QTreeWidgetItem* mine = window->list()->topLevelItem(0);
    const changelog::Identity& who = changelog::Identity::ofThisRun();
    QVERIFY2(mine->text(1).contains(who.osUser), qPrintable(mine->text(1)));
    QCOMPARE(mine->text(3), u"Машина pc-1"_s);
    // The rows of the selected change, before and after.
    QStringList lines;
    for (int i = 0; i < window->rows()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* line = window->rows()->topLevelItem(i);
        lines.append(line->text(0) + u", "_s + line->text(1) + u": "_s + line->text(2) + u" → "_s + line->text(3));
    }
    QCOMPARE(lines, QStringList{u"Машина pc-1 (изменена), room: 101 → 305"_s});
    window->hide();

    {
        std::unique_ptr<test::OtherCopy> copy;
        QVERIFY_THROWS_NO_EXCEPTION(copy = std::make_unique<test::OtherCopy>());
        QVERIFY(f().editCell(copy->window().DBGrid3, 0, u"number_ports"_s, u"48"_s));
    }
    window = openLog();
    QCOMPARE(window->list()->topLevelItemCount(), 2);
    QCOMPARE(window->list()->topLevelItem(0)->text(3), u"Хаб hubA"_s);
    QCOMPARE(window->list()->topLevelItem(1)->text(3), u"Машина pc-1"_s);
}

void UndoTest::filter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("records"); // the "Запись" of the entries listed, newest first

    QTest::newRow("nothing typed") << QString() << QStringList{u"Машина pc-2"_s, u"Хаб hubA"_s, u"Машина pc-1"_s};
    QTest::newRow("a machine's name") << u"pc-1"_s << QStringList{u"Машина pc-1"_s};
    QTest::newRow("another case") << u"PC-2"_s << QStringList{u"Машина pc-2"_s};
    // Found in the rows' values only: pc-1's address, which no action names.
    QTest::newRow("an address") << u"10.0.0.11"_s << QStringList{u"Машина pc-1"_s};
    // Three digits in a row, which no time the log writes holds (its year aside), so that the
    // entries' own times match it at no hour of the day.
    QTest::newRow("a value written") << u"480"_s << QStringList{u"Хаб hubA"_s};
    QTest::newRow("who") << changelog::Identity::ofThisRun().osUser
                         << QStringList{u"Машина pc-2"_s, u"Хаб hubA"_s, u"Машина pc-1"_s};
    // LIKE's wildcards are the characters themselves.
    QTest::newRow("percent") << u"%"_s << QStringList{u"Машина pc-2"_s};
    QTest::newRow("underscore") << u"pc_1"_s << QStringList();
    QTest::newRow("a quote") << u"' OR 1=1 --"_s << QStringList();
    QTest::newRow("not there") << u"nowhere"_s << QStringList();
}

void UndoTest::filter() {
    QFETCH(QString, typed);
    QFETCH(QStringList, records);
    m_office = seedOffice();
    QVERIFY(f().start());
    QVERIFY(f().editCell(Form1->DBGrid2, 0, u"room"_s, u"305"_s));
    QVERIFY(f().editCell(Form1->DBGrid3, 0, u"number_ports"_s, u"480"_s));
    f().clickRow(Form1->DBGrid1, 0);
    QVERIFY(f().editCell(Form1->DBGrid2, 1, u"room"_s, u"100%"_s));
    HistoryWindow* window = openLog();
    f().type(window->filter(), typed);
    QTest::keyClick(window->filter(), Qt::Key_Return);
    QCOMPARE(cellsOf(window->list(), 3), records);
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
}

void UndoTest::filterIsNoTimeSearch_data() {
    QTest::addColumn<QString>("form"); // which part of the entry's time is typed
    // As the window shows it, in local time, and as the log keeps it, in UTC.
    QTest::newRow("shown, date and time") << u"shown"_s;
    QTest::newRow("shown, hour and minute") << u"shown time"_s;
    QTest::newRow("kept, date") << u"kept date"_s;
    QTest::newRow("kept, hour and minute") << u"kept time"_s;
}

// The time of a change is no text the filter looks in, whichever way it is typed: the window
// shows local time and the log keeps UTC, and matching either would find changes by the
// digits of their time rather than of their values.
void UndoTest::filterIsNoTimeSearch() {
    QFETCH(QString, form);
    m_office = seedOffice();
    QVERIFY(f().start());
    QVERIFY(f().editCell(Form1->DBGrid2, 0, u"room"_s, u"305"_s));
    HistoryWindow* window = openLog();
    QCOMPARE(window->list()->topLevelItemCount(), 1);
    const QString shown = window->list()->topLevelItem(0)->text(0);
    const QString kept = f().db().rows(u"SELECT changed_at FROM db_change_log"_s).value(0).value(0);
    const QHash<QString, QString> typed{
        {u"shown"_s, shown},
        {u"shown time"_s, shown.mid(11, 5)},
        {u"kept date"_s, kept.left(10)},
        {u"kept time"_s, kept.mid(11, 5)},
    };
    QVERIFY2(typed.value(form).size() >= 5, qPrintable(shown + u" / "_s + kept));
    f().type(window->filter(), typed.value(form));
    QTest::keyClick(window->filter(), Qt::Key_Return);
    QCOMPARE(window->list()->topLevelItemCount(), 0);
    QCOMPARE(window->status()->text(), u"Ничего не найдено."_s);
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
}

void UndoTest::longLogIsReadAPageAtATime() {
    m_office = seedOffice();
    // More entries than a page and a half, logged earlier by someone else.
    const int logged = HistoryWindow::kPageSize * 3 / 2;
    for (int i = 0; i < logged; ++i) {
        f().db().exec(u"INSERT INTO db_change_log (changed_at, os_user, os_host, session_id, action, record) VALUES "
                      "(:t, 'petrov', 'desk-7', 'earlier', :a, :r)"_s,
                      {u"2026-12-01 10:00:00"_s, u"Изменение машины n%1"_s.arg(i), u"Машина n%1"_s.arg(i)});
    }
    QVERIFY(f().start());
    HistoryWindow* window = openLog();
    QCOMPARE(window->list()->topLevelItemCount(), HistoryWindow::kPageSize);
    QCOMPARE(window->list()->topLevelItem(0)->text(3), u"Машина n%1"_s.arg(logged - 1));
    QCOMPARE(window->list()->topLevelItem(0)->text(1), u"petrov@desk-7"_s);
    // Scrolled to its end, the list reads the rest.
    window->list()->scrollToBottom();
    QScrollBar* bar = window->list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCOMPARE(window->list()->topLevelItemCount(), logged);
    QCOMPARE(window->list()->topLevelItem(logged - 1)->text(3), u"Машина n0"_s);
    // Another client's entries are another session's: nothing of this one to undo.
    undoLast();
    QCOMPARE(f().ui().messages(), QStringList{u"В этом сеансе нет изменений, которые можно отменить."_s});
}

void UndoTest::withoutTheLog() {
    test::OfficeBuilder b = seed();
    const QString group = b.workingGroup(u"Офис"_s);
    b.machine({.name = u"pc-1"_s, .workingGroup = group});
    QVERIFY(f().start());
    HistoryWindow* window = openLog();
    QCOMPARE(window->status()->text(), HistoryWindow::historyOffText());
    QVERIFY(window->status()->text().contains(u"orvella-setup upgrade"_s));
    QVERIFY(!window->undoButton()->isEnabled());
    QCOMPARE(window->list()->topLevelItemCount(), 0);
    undoLast();
    QCOMPARE(f().ui().messages(), QStringList{HistoryWindow::historyOffText()});
    QVERIFY(f().ui().questions().isEmpty());

    // The program works as without the menu: the removal goes through, nothing is logged.
    f().ui().clearRecords();
    act(u"machine removal"_s);
    QVERIFY2(said().isEmpty(), qPrintable(said().join(u'\n')));
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_machine"_s), (QList<QStringList>{{u"0"_s}}));

    // Once the log is added, the window shows it on its next opening, with no restart.
    f().db().addChangeLog();
    window->hide();
    window = openLog();
    QVERIFY(window->undoButton()->isEnabled());
    QCOMPARE(window->status()->text(), u"Изменений пока нет."_s);
}

ORVELLA_TEST_MAIN(UndoTest)
#include "undo_test.moc"
