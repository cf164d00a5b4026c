// The menu "Поиск": the search window, a hub's ports and the inventory check, each taking the
// main window to a record as clicks there would.

#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "ToolWindows.h"
#include "dat.h"
#include "pk.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Finds an entry by object name rather than by its visible Russian caption, so rewording a caption
// breaks only menu(). Gives null when no entry has the name, and the callers use the result
// unchecked: the name passed must exist in the menu.
QAction* menuItem(const QString& name) {
    for (QAction* action : Form1->searchMenu()->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Flattens the top-level rows into one string each, so a whole list can be compared at once. An
// empty cell keeps its place: a machine row with nothing in the third column reads "Машина |
// pc-target |  | Имя: pc-target", with two blanks between the bars.
QStringList rowTexts(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells.append(list->topLevelItem(i)->text(column));
        rows.append(cells.join(u" | "_s));
    }
    return rows;
}

// A null row is recorded as a failure, but QVERIFY returns from this helper only; the calling test
// goes on to its next check. Scrolling comes before the position is taken, because
// visualItemRect() is measured in the viewport as it is scrolled now, and a row out of view would
// give a point outside it.
void doubleClick(QTreeWidget* list, QTreeWidgetItem* row) {
    QVERIFY(row);
    list->scrollToItem(row);
    // A double-click is the second click on a row, as a person makes it.
    const QPoint at = list->visualItemRect(row).center();
    // Mouse events go to the viewport, not to the list itself: it is the widget that receives them
    // in a scroll area, and the one whose coordinates the point is in.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Returns the topmost row with the text in one of its columns, case-sensitively, or null, which
// doubleClick() reports. The text has to single out the wanted row: pc-lost has two rows in the
// inventory check, and only "№ 999" picks the one about its working group.
QTreeWidgetItem* rowWith(QTreeWidget* list, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        for (int column = 0; column < list->columnCount(); ++column) {
            if (list->topLevelItem(i)->text(column).contains(text))
                return list->topLevelItem(i);
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, except init(), which it calls
// before each test and each data row, and the _data slots, which supply the rows of the test they
// are named after. A helper such as search() must therefore stay out of the slots section.
class FindTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();
    void menu();
    void machineFound_data();
    void machineFound();
    void userFoundOpensUsers();
    void hostileTextMatchesLiterally_data();
    void hostileTextMatchesLiterally();
    void markInValueReadsAsBlank();
    void machineWithoutWorkingGroup();
    void hubPorts();
    void inventoryCheck();
    void firstOfHubsOfOneNameCounts();
    void cleanInventory();
    void referenceComparedAsTheEngineDoes_data();
    void referenceComparedAsTheEngineDoes();
    void keysFarApartKeepTheirOrder();

private:
    // Opens "Найти…", types the text and waits for its result.
    SearchWindow* search(const QString& text);
    // Machines: pc-first (the first working group), pc-target and pc-other (the second), on
    // hub-4 (4 ports); a user on pc-target; pc-lost of a removed working group on hub-4.
    QString m_first, m_target, m_other, m_user, m_lost;
};

// Fills the key members anew for each test and data row. The records are chosen to contradict each
// other in known ways, and several tests compare complete lists or counts, so a record added here
// can change what inventoryCheck(), hubPorts() and cleanInventory() must expect.
void FindTest::init() {
    ProgramTest::init();
    test::OfficeBuilder b = seed();
    m_first = b.workingGroup(u"Бухгалтерия"_s);
    const QString second = b.workingGroup(u"Склад"_s);
    b.hub(u"hub-4"_s, u"4"_s);
    b.machine({.name = u"pc-first"_s, .ip = u"10.0.0.1"_s, .workingGroup = m_first, .port = u"1"_s, .hub = u"hub-4"_s});
    // The only machine with every searched field filled. Port "03" is written with a zero on
    // purpose: hubPorts() expects it at port 3, and inventoryCheck() expects no complaint about
    // it.
    m_target = b.machine({.name = u"pc-target"_s,
                          .ip = u"10.0.0.42"_s,
                          .workingGroup = second,
                          .inventoryNumber = u"INV-77"_s,
                          .owner = u"Иванов Пётр"_s,
                          .room = u"к. 305"_s,
                          .port = u"03"_s,
                          .hub = u"hub-4"_s});
    m_other = b.machine(
        {.name = u"pc-other"_s, .ip = u"10.0.0.4"_s, .workingGroup = second, .port = u"6"_s, .hub = u"hub-4"_s});
    // Two contradictions in one machine: no working group has the key 999, and "x" is not a port
    // number. The hub does exist, which leaves one way to reach the machine.
    m_lost = b.machine(
        {.name = u"pc-lost"_s, .ip = u"10.0.0.9"_s, .workingGroup = u"999"_s, .port = u"x"_s, .hub = u"hub-4"_s});
    m_user = b.user(u"Ёлкина"_s, u"secret-Ёлкина"_s, m_target);
    // A second user on the same machine, so that finding Ёлкина has to pick one row out of two.
    // The count of 2 in hostileTextMatchesLiterally() rests on these two users.
    b.user(u"admin"_s, u"pw"_s, m_target);
    // The program starts with the records above already present. What a test seeds afterwards is
    // seen only because the search and the check read the database again when used.
    QVERIFY(f().start());
}

// Returns null if the window does not show or no result comes in time, so each caller checks the
// pointer before using it.
SearchWindow* FindTest::search(const QString& text) {
    menuItem(u"FindAction"_s)->trigger();
    SearchWindow* window = Form1->searchWindow();
    if (!window || !window->isVisible())
        return nullptr;
    // The window is kept between searches, so text left from the last one would stand before the
    // new text.
    window->line()->clear();
    test::ProgramFixture::type(window->line(), text);
    // Text in the status is the sign that the search has finished. A status left over from an
    // earlier search would end the wait at once, with the old rows still in the list; a test that
    // searches twice must have it empty in between.
    if (!QTest::qWaitFor([window] { return !window->status()->text().isEmpty(); }, 10000))
        return nullptr;
    return window;
}

void FindTest::menu() {
    // "Журнал" follows "Поиск".
    QCOMPARE(Form1->MainMenu1->actions().size(), 3);
    QCOMPARE(Form1->MainMenu1->actions().at(0)->text(), u"Программа"_s);
    QCOMPARE(Form1->MainMenu1->actions().at(1)->text(), u"Поиск"_s);
    // Compared as one list, so order and number count too: a new entry in the menu fails here
    // until it is added. The captions end in the single character "…", not in three dots.
    QStringList items;
    for (QAction* action : Form1->searchMenu()->actions())
        items.append(action->text());
    QCOMPARE(items, (QStringList{u"Найти…"_s, u"Порты хаба…"_s, u"Проверка инвентаря…"_s}));
    QCOMPARE(menuItem(u"FindAction"_s)->shortcut(), QKeySequence(u"Ctrl+F"_s));
}

// Each row looks for pc-target through a different field. The second column is the expected last
// cell: the field's caption and its whole value, even where only a part was typed, as "К. 30" for
// "к. 305".
void FindTest::machineFound_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("foundIn");
    QTest::newRow("IP address") << u"10.0.0.42"_s << u"IP-адрес: 10.0.0.42"_s;
    QTest::newRow("Latin in other case") << u"PC-TAR"_s << u"Имя: pc-target"_s;
    // Case is ignored for Cyrillic as well, Ё included, and the typed text may run across the
    // blank between two words.
    QTest::newRow("Cyrillic in other case") << u"ИВАНОВ пЁ"_s << u"Владелец: Иванов Пётр"_s;
    QTest::newRow("inventory number") << u"inv-77"_s << u"Инвентарный №: INV-77"_s;
    QTest::newRow("room") << u"К. 30"_s << u"Кабинет: к. 305"_s;
}

void FindTest::machineFound() {
    QFETCH(QString, text);
    QFETCH(QString, foundIn);
    SearchWindow* window = search(text);
    QVERIFY(window);
    QCOMPARE(rowTexts(window->list()), QStringList{u"Машина | pc-target |  | "_s + foundIn});
    // Enter is pressed in the search line with no row chosen, and still goes to the one record
    // found.
    QTest::keyClick(window->line(), Qt::Key_Return);
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet1);
    // pc-target is in the second working group, so a main window that stayed on the first one
    // cannot pass: the group has to change before the machine can.
    QCOMPARE(Form1->Label3->text(), u"Склад"_s);
    QCOMPARE(Form1->Label4->text(), u"pc-target"_s);
    QCOMPARE(Form1->Label24->text(), u"pc-target"_s);
    QCOMPARE(DM->Query2->fieldByName(u"id_machine"_s), m_target);
    // The machine's own dependent lists.
    QCOMPARE(DM->Query5->param(0), m_target);
    QCOMPARE(DM->Query9->param(0), m_target);
    QCOMPARE(DM->Query11->param(0), m_target);
}

void FindTest::userFoundOpensUsers() {
    SearchWindow* window = search(u"ёЛКИН"_s);
    QVERIFY(window);
    // The password holds the text too, and is never searched.
    QCOMPARE(rowTexts(window->list()), QStringList{u"Пользователь | Ёлкина | pc-target | Имя пользователя: Ёлкина"_s});
    // Down moves into the list, Enter goes to the row.
    QTest::keyClick(window->line(), Qt::Key_Down);
    QCOMPARE(window->list()->currentItem(), window->list()->topLevelItem(0));
    QTest::keyClick(window->list(), Qt::Key_Return);
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet2);
    QCOMPARE(Form1->Label8->text(), u"pc-target"_s);
    QCOMPARE(DM->Query4->fieldByName(u"id_user"_s), m_user);
    // The grid holds all users of the machine, not just the one found; the check before this one
    // shows that the current row is the right one of the two.
    QCOMPARE(test::ProgramFixture::column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"Ёлкина"_s, u"admin"_s}));
    QVERIFY(Form1->RichEdit1->toPlainText().contains(u"Ёлкина"_s));
}

// Each text holds characters with a meaning in SQL or in a LIKE pattern. The hubs seeded by the
// test include near misses: "50%" taken as a pattern would also find "500 off", and "a_b" would
// also find "axb".
void FindTest::hostileTextMatchesLiterally_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("percent") << u"50%"_s << QStringList{u"50% off"_s};
    QTest::newRow("underscore") << u"a_b"_s << QStringList{u"a_b"_s};
    QTest::newRow("backslash and exclamation") << u"\\!"_s << QStringList{u"x\\!y"_s};
    QTest::newRow("quote") << u"o'h"_s << QStringList{u"O'Hara"_s};
    // Nothing is called this, so no row is expected; the test then counts the users to see that
    // the table is still there.
    QTest::newRow("statement") << u"'; DROP TABLE db_users; --"_s << QStringList{};
}

void FindTest::hostileTextMatchesLiterally() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    test::OfficeBuilder b = seed();
    for (const QString& name : {u"50% off"_s, u"500 off"_s, u"a_b"_s, u"axb"_s, u"x\\!y"_s, u"xy"_s, u"O'Hara"_s})
        b.hub(name, u"1"_s);
    SearchWindow* window = search(text);
    QVERIFY(window);
    QStringList found;
    // Column 1 holds the record's name; the other columns do not matter here.
    for (int i = 0; i < window->list()->topLevelItemCount(); ++i)
        found.append(window->list()->topLevelItem(i)->text(1));
    QCOMPARE(found, names);
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_users"_s), (QList<QStringList>{{u"2"_s}}));
}

// The search reads the tables joined into texts with control characters between the values; a
// value holding one of them is found with a blank in its place, and the records after it keep
// their own values.
void FindTest::markInValueReadsAsBlank() {
    test::OfficeBuilder b = seed();
    // A \x escape takes in every hex digit that follows it. These end where they should because
    // the next letters are Cyrillic; a Latin letter from a to f there would become part of the
    // character code.
    b.machine({.name = u"pc-marks"_s, .workingGroup = m_first, .owner = u"Сидоров\x1eИван\x1fИльич"_s});
    b.user(u"Петров\x1fПётр"_s, u"pw"_s, m_target);
    // Seeded after the two records with marks, so that a mark taken for a separator would shift
    // this machine's values and "к. 404" would no longer stand under "Кабинет".
    b.machine({.name = u"pc-after"_s, .workingGroup = m_first, .room = u"к. 404"_s});
    const QList<std::pair<QString, QString>> searches = {
        {u"сидоров иван ильич"_s, u"Машина | pc-marks |  | Владелец: Сидоров Иван Ильич"_s},
        {u"петров пётр"_s, u"Пользователь | Петров Пётр | pc-target | Имя пользователя: Петров Пётр"_s},
        {u"к. 404"_s, u"Машина | pc-after |  | Кабинет: к. 404"_s},
    };
    for (const auto& [text, row] : searches) {
        SearchWindow* window = search(text);
        QVERIFY(window);
        QCOMPARE(rowTexts(window->list()), QStringList{row});
        // search() waits for a status that is not empty, so without this the next round would
        // compare the rows of the previous one.
        window->status()->clear();
    }
}

void FindTest::machineWithoutWorkingGroup() {
    SearchWindow* window = search(u"pc-lost"_s);
    QVERIFY(window);
    QTest::keyClick(window->line(), Qt::Key_Return);
    // Through its hub.
    QCOMPARE(DM->Query2->fieldByName(u"id_machine"_s), m_lost);
    QCOMPARE(Form1->Label4->text(), u"pc-lost"_s);
    QCOMPARE(Form1->Label6->text(), u"hub-4   Портов: 4"_s);
    // The machine was reached, so there is nothing to report. The empty status also lets the
    // second search below wait for its own result.
    QCOMPARE(window->status()->text(), QString());

    // Neither working group nor hub: the window says where it is missing.
    f().db().exec(u"UPDATE db_machine SET net_hub='' WHERE id_machine=:id"_s, {m_lost});
    f().db().exec(u"INSERT INTO db_group (id_machine, group_name) VALUES (:m, 'g')"_s, {m_target});
    // With the window hidden, the visibility check in search() shows that the menu entry brings it
    // back.
    Form1->searchWindow()->hide();
    window = search(u"pc-lost"_s);
    QVERIFY(window);
    QTest::keyClick(window->line(), Qt::Key_Return);
    QVERIFY2(window->status()->text().contains(u"не подключена к хабу"_s), qPrintable(window->status()->text()));
}

void FindTest::hubPorts() {
    // The menu entry shows the ports of the hub selected in the main window, so a row is clicked
    // first; the window title then confirms that it was hub-4.
    test::ProgramFixture::clickRow(Form1->DBGrid3, 0);
    menuItem(u"HubPortsAction"_s)->trigger();
    HubPortsWindow* window = Form1->hubPortsWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), u"Порты хаба hub-4"_s);
    // Ports 1 to 4 are listed whether taken or not, with "03" read as 3. After them come the
    // machines whose port does not fit, with the reason in the last column. Port 5 is missing
    // because the hub does not have it and no machine names it.
    QCOMPARE(rowTexts(window->list()), (QStringList{
                                           u"1 | pc-first | 10.0.0.1 |  | "_s,
                                           u"2 | свободен |  |  | "_s,
                                           u"3 | pc-target | 10.0.0.42 | к. 305 | "_s,
                                           u"4 | свободен |  |  | "_s,
                                           u"6 | pc-other | 10.0.0.4 |  | порта 6 нет (портов: 4)"_s,
                                           u"x | pc-lost | 10.0.0.9 |  | порт не число"_s,
                                       }));
    doubleClick(window->list(), rowWith(window->list(), u"pc-other"_s));
    QCOMPARE(Form1->Label4->text(), u"pc-other"_s);
    QCOMPARE(DM->Query2->fieldByName(u"machine_name"_s), u"pc-other"_s);
}

void FindTest::inventoryCheck() {
    test::OfficeBuilder b = seed();
    // Shares pc-target's address and is given no hub or port, so it adds the address contradiction
    // and no other.
    const QString twin = b.machine({.name = u"pc-twin"_s, .ip = u"10.0.0.42"_s, .workingGroup = m_first});
    menuItem(u"CheckAction"_s)->trigger();
    CheckWindow* window = Form1->checkWindow();
    QVERIFY(window && window->isVisible());
    const QStringList rows = rowTexts(window->list());
    // Looked up one by one, so the order of the rows is left open; the count below rules out extra
    // ones.
    for (const QString& expected : {
             u"один IP-адрес у нескольких машин: 10.0.0.42 | машина «pc-target» (№ %1)"_s.arg(m_target),
             u"один IP-адрес у нескольких машин: 10.0.0.42 | машина «pc-twin» (№ %1)"_s.arg(twin),
             u"рабочей группы машины больше нет (№ 999) | машина «pc-lost» (№ %1)"_s.arg(m_lost),
             u"порт машины не число: «x» (хаб «hub-4») | машина «pc-lost» (№ %1)"_s.arg(m_lost),
             u"порта 6 у хаба «hub-4» нет (портов: 4) | машина «pc-other» (№ %1)"_s.arg(m_other),
         })
        QVERIFY2(rows.contains(expected), qPrintable(expected + u"\n in \n"_s + rows.join(u'\n')));
    // Two rows for the shared address, one for each machine, two for pc-lost and one for pc-other.
    // pc-first adds none, and neither does pc-target's port "03".
    QCOMPARE(rows.size(), 5);

    doubleClick(window->list(), rowWith(window->list(), u"pc-twin"_s));
    QCOMPARE(Form1->Label4->text(), u"pc-twin"_s);
    QCOMPARE(Form1->Label3->text(), u"Бухгалтерия"_s);
    // The working group named in this row is gone, so the main window has to get to pc-lost
    // through its hub, as in machineWithoutWorkingGroup().
    doubleClick(window->list(), rowWith(window->list(), u"№ 999"_s));
    QCOMPARE(DM->Query2->fieldByName(u"id_machine"_s), m_lost);
    QCOMPARE(Form1->Label4->text(), u"pc-lost"_s);
}

// Of two hubs of one name the first counts, as in the port check: the port beyond its count is
// a contradiction whatever the second hub's count.
void FindTest::firstOfHubsOfOneNameCounts() {
    // pc-other's port 6 would fit the 8 ports of this second hub, so the expected row disappears
    // if the later hub is the one used.
    seed().hub(u"hub-4"_s, u"8"_s);
    menuItem(u"CheckAction"_s)->trigger();
    const QStringList rows = rowTexts(Form1->checkWindow()->list());
    const QString beyond = u"порта 6 у хаба «hub-4» нет (портов: 4) | машина «pc-other» (№ %1)"_s.arg(m_other);
    QVERIFY2(rows.contains(beyond), qPrintable(rows.join(u'\n')));
}

void FindTest::cleanInventory() {
    // Takes away the contradictions that init() seeds, so that the list below can be compared
    // whole, order included.
    f().db().exec(u"DELETE FROM db_machine WHERE machine_name IN ('pc-lost', 'pc-other')"_s);
    test::OfficeBuilder b = seed();
    // Removed records the rows name.
    const QString gone = b.user(u"gone"_s, u"pw"_s, m_target);
    const QString group = b.group(m_target, u"Операторы"_s);
    const QString membership = b.member(gone, group);
    const QString entry = b.listEntry(u"db_net_users_deny"_s, gone, m_target);
    const QString orphan = b.user(u"orphan"_s, u"pw"_s, u"12345"_s);
    // Deleted only now, because the membership and the list entry need the user's key when they
    // are made. Both stay behind and name a user who no longer exists.
    f().db().exec(u"DELETE FROM db_users WHERE id_user=:id"_s, {gone});
    menuItem(u"CheckAction"_s)->trigger();
    CheckWindow* window = Form1->checkWindow();
    QCOMPARE(
        rowTexts(window->list()),
        (QStringList{
            u"пользователь машины, которой нет (№ 12345) | пользователь «orphan» (№ %1)"_s.arg(orphan),
            u"запись списка «Запретить сетевой доступ» называет удалённого пользователя (№ %1) | запись № %2 машины № %3"_s
                .arg(gone, entry, m_target),
            u"членство удалённого пользователя (№ %1) | членство № %2 в группе № %3"_s.arg(gone, membership, group)}));
    // The user of this membership is gone, so the row leads to the group instead.
    doubleClick(window->list(), rowWith(window->list(), u"членство"_s));
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet4);
    QCOMPARE(DM->Query9->fieldByName(u"id_group"_s), group);

    // Removes what the three rows complained of. The check is then run again with its window still
    // open, which must drop the old rows and say that nothing was found.
    f().db().exec(u"DELETE FROM db_users WHERE user_name='orphan'"_s);
    f().db().exec(u"DELETE FROM db_net_users_deny"_s);
    f().db().exec(u"DELETE FROM db_group_and_users"_s);
    menuItem(u"CheckAction"_s)->trigger();
    QCOMPARE(window->list()->topLevelItemCount(), 0);
    QCOMPARE(window->status()->text(), u"Нарушений не найдено"_s);
}

// A reference is a text: one that is not written as the engine writes the key it names (a zero
// before it, blank, not a number, beyond every key) still names the row the engine's own
// comparison finds, if any, as the lists find it.
void FindTest::referenceComparedAsTheEngineDoes_data() {
    // %1: the key of pc-target.
    QTest::addColumn<QString>("reference");
    // Whether the check is to report the user as belonging to a machine that does not exist.
    QTest::addColumn<bool>("listed");
    // The key is left as a placeholder because Qt Test calls the _data slot before init(), when
    // m_target is not yet set for the rows; the test puts it in.
    QTest::newRow("the key") << u"%1"_s << false;
    QTest::newRow("a zero before the key") << u"0%1"_s << false;
    QTest::newRow("no machine of that key") << u"777777"_s << true;
    // Too large for 32 bits, so a conversion that cuts it down could land on some other key.
    QTest::newRow("beyond every key") << u"99999999999"_s << true;
    QTest::newRow("not a number") << u"pc-target"_s << true;
    // Empty but not null, which isNull() in the test tells apart from the row after it. Both are
    // reported with nothing after the number sign: "(№ )".
    QTest::newRow("empty") << QString(u""_s) << true;
    QTest::newRow("null") << QString() << true;
}

void FindTest::referenceComparedAsTheEngineDoes() {
    QFETCH(QString, reference);
    QFETCH(bool, listed);
    if (reference.contains(u"%1"_s))
        reference = reference.arg(m_target);
    const QString probe = seed().user(u"probe"_s, u"pw"_s, m_target);
    // NULL is written in the statement itself, so this case does not depend on how a null QString
    // would be bound.
    if (reference.isNull())
        f().db().exec(u"UPDATE db_users SET id_machine = NULL WHERE id_user = :id"_s, {probe});
    else
        f().db().exec(u"UPDATE db_users SET id_machine = :m WHERE id_user = :id"_s, {reference, probe});
    menuItem(u"CheckAction"_s)->trigger();
    // The records from init() have contradictions of their own, so only the rows about this user
    // are kept.
    const QStringList rows = rowTexts(Form1->checkWindow()->list()).filter(u"«probe»"_s);
    QCOMPARE(rows, listed ? QStringList{u"пользователь машины, которой нет (№ %1) | пользователь «probe» (№ %2)"_s.arg(
                                reference, probe)}
                          : QStringList());
}

// Keys far apart make the large tables read in ranges of their keys, at once on several
// connections: what each range found is listed in the order of the keys all the same, and a
// user is shown with its machine read in another range.
void FindTest::keysFarApartKeepTheirOrder() {
    // The higher key goes in first and has the lower name, so neither the order of insertion nor
    // that of names gives the expected result.
    const QList<std::pair<QString, QString>> machines = {{u"300001"_s, u"far-pc-1"_s}, {u"150001"_s, u"far-pc-2"_s}};
    for (const auto& [key, name] : machines)
        f().db().exec(u"INSERT INTO db_machine (id_machine, machine_name, id_working_group) VALUES (:k, :n, :g)"_s,
                      {key, name, m_first});
    // In order of keys these are d, b, a, c, unlike their order here or by name. Comparing keys as
    // text would fail too, since "1200001" sorts before "450001". No machine has the key 777777,
    // so c and d show an empty machine cell and are reported by the check.
    const QList<QStringList> users = {
        {u"900001"_s, u"far-user-a"_s, u"150001"_s},
        {u"600001"_s, u"far-user-b"_s, u"300001"_s},
        {u"1200001"_s, u"far-user-c"_s, u"777777"_s},
        {u"450001"_s, u"far-user-d"_s, u"777777"_s},
    };
    for (const QStringList& user : users)
        f().db().exec(u"INSERT INTO db_users (id_user, user_name, id_machine) VALUES (:k, :n, :m)"_s, user);

    SearchWindow* window = search(u"FAR-"_s);
    QVERIFY(window);
    // Machines come before users, and each kind is in the numeric order of its keys.
    QCOMPARE(rowTexts(window->list()), (QStringList{
                                           u"Машина | far-pc-2 |  | Имя: far-pc-2"_s,
                                           u"Машина | far-pc-1 |  | Имя: far-pc-1"_s,
                                           u"Пользователь | far-user-d |  | Имя пользователя: far-user-d"_s,
                                           u"Пользователь | far-user-b | far-pc-1 | Имя пользователя: far-user-b"_s,
                                           u"Пользователь | far-user-a | far-pc-2 | Имя пользователя: far-user-a"_s,
                                           u"Пользователь | far-user-c |  | Имя пользователя: far-user-c"_s,
                                       }));

    menuItem(u"CheckAction"_s)->trigger();
    const QStringList rows = rowTexts(Form1->checkWindow()->list());
    const QStringList orphans = rows.filter(u"far-user"_s);
    // Only the two users without a machine remain, again by key: 450001 before 1200001, though c
    // was inserted before d.
    QCOMPARE(orphans, (QStringList{
                          u"пользователь машины, которой нет (№ 777777) | пользователь «far-user-d» (№ 450001)"_s,
                          u"пользователь машины, которой нет (№ 777777) | пользователь «far-user-c» (№ 1200001)"_s,
                      }));
}

ORVELLA_TEST_MAIN(FindTest)
#include "find_test.moc"
