// The main window through the keyboard: Tab leaves a grid without moving its current row, the
// window's keys switch tabs from inside a grid, and a grid's context menu runs the buttons
// placed with its list.

#include "ProgramTest.h"
#include "pk.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Brings the main window to the front, as the window manager does, so that keys reach it.
bool activate() {
    Form1->activateWindow();
    return QTest::qWaitFor([] { return QGuiApplication::focusWindow() == Form1->windowHandle(); });
}

// A key pressed on the keyboard, delivered to the window like one coming from the screen.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Form1->windowHandle(), key, modifiers);
}

// The grid's context menu, opened from the keyboard; nullptr when none opened.
QMenu* openMenu(platform::DBGrid* grid, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    grid->setFocus(Qt::MouseFocusReason);
    press(key, modifiers);
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000))
        return nullptr;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->parentWidget() == grid ? menu : nullptr;
}

QStringList captions(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->text());
    return texts;
}

QAction* item(const QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

} // namespace

class MainKeyboardTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void tabLeavesTheMachineGrid_data();
    void tabLeavesTheMachineGrid();
    void keysSwitchTabsFromAGrid_data();
    void keysSwitchTabsFromAGrid();
    void menuListsTheButtonsOfTheList_data();
    void menuListsTheButtonsOfTheList();
    void menuDelRemovesTheCurrentMachine_data();
    void menuDelRemovesTheCurrentMachine();
};

// One working group with three machines; the second one is selected.
void MainKeyboardTest::init() {
    ProgramTest::init();
    const QString group = seed().workingGroup(u"Офис"_s);
    for (const QString& name : {u"buh-1"_s, u"buh-2"_s, u"buh-3"_s})
        seed().machine({.name = name, .workingGroup = group});
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid1, 0);
    f().clickRow(Form1->DBGrid2, 1);
    QVERIFY(activate());
}

void MainKeyboardTest::tabLeavesTheMachineGrid_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("row"); // where the grid's current row stands when the key comes
    QTest::newRow("Tab at the last cell of the last row") << Qt::Key_Tab << Qt::KeyboardModifiers{} << 2;
    QTest::newRow("Tab in the middle") << Qt::Key_Tab << Qt::KeyboardModifiers{} << 1;
    QTest::newRow("Shift+Tab at the first cell of the first row")
        << Qt::Key_Backtab << Qt::KeyboardModifiers{Qt::ShiftModifier} << 0;
}

void MainKeyboardTest::tabLeavesTheMachineGrid() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, row);

    platform::DBGrid* grid = Form1->DBGrid2;
    f().clickRow(grid, row);
    // The keys inside the grid: to its last or first cell of the row.
    press(key == Qt::Key_Tab ? Qt::Key_End : Qt::Key_Home);
    const QString machine = Form1->Label4->text();
    QCOMPARE(grid->currentIndex().row(), row);

    press(key, modifiers);
    QVERIFY2(QApplication::focusWidget() != grid, "the focus stayed in the grid");
    QCOMPARE(grid->currentIndex().row(), row);
    QCOMPARE(Form1->Label4->text(), machine);
    QCOMPARE(DM->Query2->currentRow(), row);
}

void MainKeyboardTest::keysSwitchTabsFromAGrid_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("shown");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+Tab") << Qt::Key_Tab << ctrl << u"TabSheet2"_s;
    QTest::newRow("Ctrl+PgDn") << Qt::Key_PageDown << ctrl << u"TabSheet2"_s;
    // From the first tab round to the last one.
    QTest::newRow("Ctrl+Shift+Tab") << Qt::Key_Backtab << (ctrl | Qt::ShiftModifier) << u"TabSheet6"_s;
    QTest::newRow("Ctrl+PgUp") << Qt::Key_PageUp << ctrl << u"TabSheet6"_s;
}

void MainKeyboardTest::keysSwitchTabsFromAGrid() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, shown);

    Form1->DBGrid2->setFocus(Qt::MouseFocusReason);
    press(key, modifiers);

    QCOMPARE(Form1->PageControl1->currentWidget()->objectName(), shown);
    // The tab was shown as a click on it shows it: "Пользователи" names the selected machine.
    if (shown == u"TabSheet2"_s)
        QCOMPARE(Form1->Label8->text(), u"buh-2"_s);
    // The key did not page the grid it was pressed in.
    QCOMPARE(DM->Query2->currentRow(), 1);
    // The keyboard works on in the tab shown.
    QVERIFY(QApplication::focusWidget());
    QVERIFY(Form1->PageControl1->currentWidget()->isAncestorOf(QApplication::focusWidget()));
}

void MainKeyboardTest::menuListsTheButtonsOfTheList_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("items");
    const QStringList record = {u"Add"_s, u"Del"_s, u"Edit"_s, u"Info"_s};
    QTest::newRow("working groups") << u"DBGrid1"_s << record;
    QTest::newRow("machines, with Ping") << u"DBGrid2"_s << record + QStringList{u"Ping"_s};
    QTest::newRow("hubs, with their ports") << u"DBGrid3"_s << record + QStringList{u"Порты хаба…"_s};
    QTest::newRow("users of the access tab") << u"DBGrid9"_s << QStringList{u"Добавить "_s, u"Удалить"_s};
    QTest::newRow("members") << u"DBGrid11"_s << QStringList{u"Удалить из группы"_s};
    QTest::newRow("rights, without Add") << u"DBGrid15"_s << QStringList{u"Del"_s, u"Edit"_s, u"Info"_s};
    QTest::newRow("report's machines") << u"DBGrid16"_s << QStringList{u"GO !"_s};
}

void MainKeyboardTest::menuListsTheButtonsOfTheList() {
    QFETCH(QString, grid);
    QFETCH(QStringList, items);

    for (QWidget* page : {Form1->TabSheet1, Form1->TabSheet3, Form1->TabSheet4, Form1->TabSheet5, Form1->TabSheet6})
        f().showTab(page);
    // Every grid is made by now.
    auto* shown = Form1->findChild<platform::DBGrid*>(grid);
    QVERIFY(shown);
    f().showTab(shown->parentWidget());
    QMenu* menu = openMenu(shown, Qt::Key_Menu, Qt::NoModifier);
    QVERIFY2(menu, "no menu opened");
    QCOMPARE(captions(*menu), items);
    menu->close();
}

void MainKeyboardTest::menuDelRemovesTheCurrentMachine_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("the Menu key") << Qt::Key_Menu << Qt::KeyboardModifiers{};
    QTest::newRow("Shift+F10") << Qt::Key_F10 << Qt::KeyboardModifiers{Qt::ShiftModifier};
}

void MainKeyboardTest::menuDelRemovesTheCurrentMachine() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QMenu* menu = openMenu(Form1->DBGrid2, key, modifiers);
    QVERIFY2(menu, "no menu opened");
    QAction* del = item(*menu, u"Del"_s);
    QVERIFY(del);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(del).center());

    // The selected machine went, as "Del" under the grid takes it, and the list was read anew.
    QTRY_COMPARE_WITH_TIMEOUT(f().db().rows(u"SELECT machine_name FROM db_machine ORDER BY machine_name"_s),
                              (QList<QStringList>{{u"buh-1"_s}, {u"buh-3"_s}}), 10000);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"buh-1"_s, u"buh-3"_s}));
    QCOMPARE(Form1->Label4->text(), u"buh-1"_s);
    QVERIFY(f().ui().errors().isEmpty());
}

ORVELLA_TEST_MAIN(MainKeyboardTest)
#include "main_keyboard_test.moc"
