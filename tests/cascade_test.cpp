// The data module's refresh cascade through the real main window: selections in the grids,
// the lists and captions that follow them, the user card, in-place edits and the tab refresh.

#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "dat.h"
#include "pk.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Line feed comes before carriage return, twice over, the reverse of the usual CR LF. The cards
// are compared as whole strings, so swapping the two characters here would fail every card test.
const QString kSeparator = u"\n\r\n\r"_s;

// Builds the expected text of a user card. passwordPart follows the user name with nothing in
// between, so a caller that expects a password passes kSeparator plus the password line, and an
// empty string stands for a hidden one. With all six arguments empty, the labels and rulers still
// remain.
QString card(const QString& group, const QString& machine, const QString& ip, const QString& user,
             const QString& passwordPart, const QString& description) {
    return u"Рабочая группа :   "_s + group + kSeparator + u"Машина:   "_s + machine + kSeparator + u"IP адрес:   "_s +
           ip + kSeparator + u"-------------------------------------------------------- "_s + kSeparator +
           u"Имя пользователя:   "_s + user + passwordPart + kSeparator +
           u"-----------------------Описание------------------------- "_s + kSeparator + description;
}

} // namespace

// Each test seeds its rows first and then calls f().start(), because the first lists and captions
// are already filled when start returns. After that it clicks grid rows or opens tabs, and
// compares what the dependent grids, labels and the card show. Rows are clicked by position, so
// the expectations depend on which rows were seeded.
class CascadeTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void firstListsAfterStart();
    void machineListFollowsTheLastMasterSelected();
    void workingGroupWithoutMachinesKeepsTheMachinesLists();
    void machineWithoutGroupsOrShares();
    void emptyWorkingGroupListStopsTheMachineHandler();
    void userCardByteForByte();
    void cardOfAUserWhoseMachineIsGone();
    void cardOfAUserWhoseWorkingGroupIsGone();
    void passwordBoxTakesEffectAtTheNextCard();
    void userTabsFollowTheSelectedMachine();
    void inPlaceEditIsWrittenAndRunsTheHandler();

private:
    // Two working groups, two hubs, machines on both, users, a group with a member, a share with
    // rights: the keys of what the tests refer to.
    void seedOffice();

    // Empty until seedOffice() runs. Qt Test uses one object for all the test functions, so a test
    // that seeds its own rows must not rely on these: they could be left from an earlier test.
    QString m_accounts, m_store, m_pc1, m_pc2, m_pc3, m_ivanov, m_admins;
};

void CascadeTest::init() {
    // This slot takes the place of the base class's init, so the base preparation before each test
    // happens only through this call.
    ProgramTest::init();
}

// Rows are added parents first, since each key returned is passed on to the rows that refer to it.
// The tests click by position: "Бухгалтерия" is row 0 and "Склад" row 1 of the working groups,
// hub-1 is row 0 and hub-2 row 1 of the hubs.
void CascadeTest::seedOffice() {
    test::OfficeBuilder b = seed();
    m_accounts = b.workingGroup(u"Бухгалтерия"_s);
    m_store = b.workingGroup(u"Склад"_s);
    b.hub(u"hub-1"_s, u"8"_s);
    b.hub(u"hub-2"_s, u"16"_s);
    // Groups and hubs cut across each other so that a machine list shows which of them chose it:
    // "Бухгалтерия" gives pc-01 and pc-02, "Склад" gives pc-03, hub-1 gives pc-02 and pc-03, hub-2
    // gives pc-01.
    m_pc1 = b.machine(
        {.name = u"pc-01"_s, .ip = u"10.0.0.1"_s, .workingGroup = m_accounts, .port = u"1"_s, .hub = u"hub-2"_s});
    m_pc2 = b.machine(
        {.name = u"pc-02"_s, .ip = u"10.0.0.2"_s, .workingGroup = m_accounts, .port = u"2"_s, .hub = u"hub-1"_s});
    m_pc3 = b.machine(
        {.name = u"pc-03"_s, .ip = u"10.0.0.3"_s, .workingGroup = m_store, .port = u"3"_s, .hub = u"hub-1"_s});
    // The description itself contains the card's separator sequence, so the card tests also show
    // that line breaks inside a description come through unchanged.
    m_ivanov = b.user(u"ivanov"_s, u"Secret 1"_s, m_pc2, u"Главный бухгалтер\n\r\n\rкаб. 5"_s);
    b.user(u"petrov"_s, u"p2"_s, m_pc2);
    b.user(u"sidorov"_s, u"p3"_s, m_pc1);
    m_admins = b.group(m_pc2, u"Админы"_s);
    // petrov is on pc-02 too but joins no group and gets no list entry below. A grid that showed
    // all users of the machine, not just members or listed users, would therefore show one name
    // too many.
    b.member(m_ivanov, m_admins);
    const QString docs = b.share(u"docs"_s, m_pc2, u"\\\\pc-02\\docs"_s);
    b.right(docs, m_admins, u"1"_s, u"0"_s, u"1"_s);
    b.listEntry(u"db_local_users_allow"_s, m_ivanov, m_pc2);
}

void CascadeTest::firstListsAfterStart() {
    seedOffice();
    QVERIFY(f().start());
    QCOMPARE(Form1->Label3->text(), u"Бухгалтерия"_s);
    QCOMPARE(Form1->Label6->text(), u"hub-1   Портов: 8"_s);
    // These are the machines of hub-1, not those of "Бухгалтерия", although both are selected:
    // after start the hub decides the list. Its first row, pc-02, then supplies the captions and
    // lists checked below.
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-02"_s, u"pc-03"_s}));
    for (QLabel* label : {Form1->Label4, Form1->Label11, Form1->Label14, Form1->Label19, Form1->Label24})
        QCOMPARE(label->text(), u"pc-02"_s);
    QCOMPARE(f().column(Form1->DBGrid5, u"user_name"_s), (QStringList{u"ivanov"_s}));
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), (QStringList{u"Админы"_s}));
    QCOMPARE(f().column(Form1->DBGrid11, u"user_name"_s), (QStringList{u"ivanov"_s}));
    QCOMPARE(Form1->Label16->text(), u"Состав группы (Админы)"_s);
    QCOMPARE(f().column(Form1->DBGrid13, u"share_name"_s), (QStringList{u"docs"_s}));
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), (QStringList{u"Админы"_s}));
    QCOMPARE(Form1->Label22->text(), u"Разрешения для (docs)"_s);
    // The user list holds every user until one of the user tabs is shown.
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"ivanov"_s, u"petrov"_s, u"sidorov"_s}));
}

void CascadeTest::machineListFollowsTheLastMasterSelected() {
    seedOffice();
    QVERIFY(f().start());

    f().clickRow(Form1->DBGrid1, 1); // "Склад"
    QCOMPARE(Form1->Label3->text(), u"Склад"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-03"_s}));
    QCOMPARE(Form1->Label24->text(), u"pc-03"_s);

    f().clickRow(Form1->DBGrid3, 1); // "hub-2"
    QCOMPARE(Form1->Label6->text(), u"hub-2   Портов: 16"_s);
    // The hub alone decides. If the list also kept to the selected "Склад", it would be empty,
    // because pc-01 belongs to "Бухгалтерия".
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-01"_s}));
    QCOMPARE(Form1->Label4->text(), u"pc-01"_s);
    QCOMPARE(Form1->Label3->text(), u"Склад"_s); // the working group stays selected

    // And the reverse: the working group selected last decides again.
    f().clickRow(Form1->DBGrid1, 0);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-01"_s, u"pc-02"_s}));
    QCOMPARE(f().column(Form1->DBGrid16, u"machine_name"_s), (QStringList{u"pc-01"_s, u"pc-02"_s}));

    // A machine picked on the summary tab is the same list's current row.
    f().clickRow(Form1->DBGrid16, 1);
    QCOMPARE(Form1->Label24->text(), u"pc-02"_s);
    // The click was made in DBGrid16, yet the current row of DBGrid2 moved from 0 to 1 with it.
    QCOMPARE(Form1->DBGrid2->currentIndex().row(), 1);
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), (QStringList{u"Админы"_s}));
}

void CascadeTest::workingGroupWithoutMachinesKeepsTheMachinesLists() {
    seedOffice();
    seed().workingGroup(u"Пусто"_s);
    QVERIFY(f().start());
    // The group added after seedOffice() is the third one, hence row 2.
    f().clickRow(Form1->DBGrid1, 2);
    QCOMPARE(Form1->Label3->text(), u"Пусто"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), QStringList());
    // Only this caption is emptied along with the machine list. The other four, and the lists
    // below, keep pc-02, the machine that was current after start.
    QCOMPARE(Form1->Label4->text(), QString());
    for (QLabel* label : {Form1->Label11, Form1->Label14, Form1->Label19, Form1->Label24})
        QCOMPARE(label->text(), u"pc-02"_s);
    QCOMPARE(f().column(Form1->DBGrid5, u"user_name"_s), (QStringList{u"ivanov"_s}));
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), (QStringList{u"Админы"_s}));
}

void CascadeTest::machineWithoutGroupsOrShares() {
    seedOffice();
    QVERIFY(f().start());
    // The list is still that of hub-1, so row 0 is pc-02 and row 1 is pc-03.
    f().clickRow(Form1->DBGrid2, 1); // pc-03: no groups, no shares
    QCOMPARE(Form1->Label24->text(), u"pc-03"_s);
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), QStringList());
    // The member query is open with an empty key, not closed or left on the previous group.
    // Otherwise ivanov, the member shown for pc-02, could still be listed under pc-03.
    QVERIFY(DM->Query10->active());
    QCOMPARE(DM->Query10->param(0), QString());
    QCOMPARE(f().column(Form1->DBGrid11, u"user_name"_s), QStringList());
    QCOMPARE(Form1->Label16->text(), u"Состав группы ()"_s);
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), QStringList());
    QCOMPARE(Form1->Label22->text(), u"Разрешения для ()"_s);
    QCOMPARE(f().column(Form1->DBGrid5, u"user_name"_s), QStringList());
}

void CascadeTest::emptyWorkingGroupListStopsTheMachineHandler() {
    seed().hub(u"hub-1"_s, u"8"_s);
    // No working group is seeded, so key 5 matches no row. The machine can be listed only through
    // its hub.
    seed().machine({.name = u"pc"_s, .workingGroup = u"5"_s, .hub = u"hub-1"_s});
    QVERIFY(f().start());
    QCOMPARE(Form1->Label3->text(), QString());
    QCOMPARE(Form1->Label6->text(), u"hub-1   Портов: 8"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc"_s}));
    // The machine handler wants a working group: no captions, no machine lists.
    QCOMPARE(Form1->Label4->text(), QString());
    QCOMPARE(Form1->Label24->text(), QString());
    QVERIFY(!DM->Query9->active());
    QCOMPARE(DM->Query5->param(0), u"1"_s);
}

void CascadeTest::userCardByteForByte() {
    seedOffice();
    QVERIFY(f().start());
    // The first user of all users at start: the password hidden, as the box starts checked.
    QVERIFY(Form1->CheckBox2->isChecked());
    QCOMPARE(Form1->RichEdit1->text(), card(u"Бухгалтерия"_s, u"pc-02"_s, u"10.0.0.2"_s, u"ivanov"_s, QString(),
                                            u"Главный бухгалтер\n\r\n\rкаб. 5"_s));
    // The string composed by the data module and the one read back from the box are equal, so the
    // box keeps the unusual line breaks.
    QCOMPARE(DM->UserCardText(), Form1->RichEdit1->text());
}

void CascadeTest::cardOfAUserWhoseMachineIsGone() {
    seed().workingGroup(u"Офис"_s);
    seed().machine({.name = u"pc"_s, .workingGroup = u"1"_s});
    seed().user(u"orphan"_s, u"x"_s, u"999"_s, u"text"_s);
    QVERIFY(f().start());
    // The user row exists with a name and a description, but without machine 999 even these stay
    // out of the card and only the fixed labels are left.
    QCOMPARE(Form1->RichEdit1->text(), card({}, {}, {}, {}, {}, {}));
}

void CascadeTest::cardOfAUserWhoseWorkingGroupIsGone() {
    seedOffice();
    seed().hub(u"hub-3"_s, u"4"_s);
    const QString lost = seed().machine({.name = u"pc-lost"_s, .workingGroup = u"777"_s, .hub = u"hub-3"_s});
    seed().user(u"nobody"_s, u"x"_s, lost, u"text"_s);
    QVERIFY(f().start());
    // Row 2 is hub-3. Its machine names a working group that does not exist, so no click on a
    // working group could bring it up.
    f().clickRow(Form1->DBGrid3, 2);
    QCOMPARE(Form1->Label24->text(), u"pc-lost"_s);
    // Until a user tab is shown the user list holds everyone. Opening the tab narrows it to
    // pc-lost, which makes "nobody" the current user and the subject of the card.
    f().showTab(Form1->TabSheet2);
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"nobody"_s}));
    QCOMPARE(Form1->RichEdit1->text(), card({}, {}, {}, {}, {}, {}));
}

void CascadeTest::passwordBoxTakesEffectAtTheNextCard() {
    seedOffice();
    QVERIFY(f().start());
    f().showTab(Form1->TabSheet2);
    const QString hidden =
        card(u"Бухгалтерия"_s, u"pc-02"_s, u"10.0.0.2"_s, u"ivanov"_s, QString(), u"Главный бухгалтер\n\r\n\rкаб. 5"_s);
    QCOMPARE(Form1->RichEdit1->text(), hidden);

    // A check box reacts only to clicks on its indicator or text, so the click goes near the left
    // edge; the centre of a wide box could miss both.
    QTest::mouseClick(Form1->CheckBox2, Qt::LeftButton, {}, QPoint(6, Form1->CheckBox2->height() / 2));
    QVERIFY(!Form1->CheckBox2->isChecked());
    QCOMPARE(Form1->RichEdit1->text(), hidden); // nothing redrawn yet

    f().clickRow(Form1->DBGrid4, 1);
    QCOMPARE(Form1->RichEdit1->text(),
             card(u"Бухгалтерия"_s, u"pc-02"_s, u"10.0.0.2"_s, u"petrov"_s, kSeparator + u"Пароль:   p2"_s, QString()));
    // Returning to ivanov composes his card anew, now with the password that was absent while the
    // box was checked.
    f().clickRow(Form1->DBGrid4, 0);
    QCOMPARE(Form1->RichEdit1->text(),
             card(u"Бухгалтерия"_s, u"pc-02"_s, u"10.0.0.2"_s, u"ivanov"_s, kSeparator + u"Пароль:   Secret 1"_s,
                  u"Главный бухгалтер\n\r\n\rкаб. 5"_s));
}

void CascadeTest::userTabsFollowTheSelectedMachine() {
    seedOffice();
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid3, 1); // hub-2: pc-01
    QCOMPARE(Form1->Label24->text(), u"pc-01"_s);

    for (QWidget* tab : {Form1->TabSheet2, Form1->TabSheet3, Form1->TabSheet4, Form1->TabSheet5}) {
        // Marker texts show that opening the tab rewrites the card and the caption; without them,
        // correct values left from an earlier pass would pass the checks too.
        Form1->RichEdit1->setText(u"stale"_s);
        Form1->Label8->setText(u"stale"_s);
        // Every tab is entered from the same one, so no pass depends on which tab the previous
        // pass left open.
        f().showTab(Form1->TabSheet1);
        f().showTab(tab);
        QCOMPARE(DM->Query4->sql(), u"SELECT * FROM db_users WHERE id_machine=:id_machine"_s);
        QCOMPARE(f().column(Form1->DBGrid9, u"user_name"_s), (QStringList{u"sidorov"_s}));
        for (QLabel* label : {Form1->Label8, Form1->Label11, Form1->Label14, Form1->Label19})
            QCOMPARE(label->text(), u"pc-01"_s);
        QVERIFY(Form1->RichEdit1->text().contains(u"sidorov"_s));
        if (tab == Form1->TabSheet2) {
            // The card written while its tab was hidden shows when the tab opens.
            QVERIFY(Form1->RichEdit1->toPlainText().contains(u"sidorov"_s));
            QVERIFY(!Form1->RichEdit1->toPlainText().contains(u"stale"_s));
        }
    }

    // A machine with no users: the card is cleared and stays empty.
    f().clickRow(Form1->DBGrid1, 1); // "Склад": pc-03
    f().showTab(Form1->TabSheet3);
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), QStringList());
    // Truly empty, unlike the card of a user whose machine is missing, which keeps its labels.
    QCOMPARE(Form1->RichEdit1->text(), QString());
    QCOMPARE(Form1->Label11->text(), u"pc-03"_s);
}

void CascadeTest::inPlaceEditIsWrittenAndRunsTheHandler() {
    seedOffice();
    QVERIFY(f().start());
    f().showTab(Form1->TabSheet1);
    platform::DBGrid* grid = Form1->DBGrid1;
    const QModelIndex name = grid->model()->index(0, 1);
    QVERIFY(grid->model()->flags(name) & Qt::ItemIsEditable);
    // Column 0 of the same row refuses editing, while column 1, the name, accepts it.
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));

    // Typed into the cell as a person does: a click on the cell, F2, the text, Enter.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
    QTest::keyClick(grid, Qt::Key_F2);
    // The line edit exists only while the cell is being edited, so it can be looked up only after
    // F2.
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // Selecting everything first makes the typed text replace the old name, not add to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    f().type(editor, u"Бухгалтерия-2"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's delegates may commit on Enter only once the event loop runs, so the caption is polled
    // and not compared at once.
    QTRY_COMPARE(Form1->Label3->text(), u"Бухгалтерия-2"_s); // the working group's handler ran again

    QCOMPARE(
        f().db().rows(u"SELECT working_group_name FROM db_working_group WHERE id_working_group=:id"_s, {m_accounts}),
        (QList<QStringList>{{u"Бухгалтерия-2"_s}}));
    // The list held hub-1's pc-02 and pc-03 after start. It now holds the working group's
    // machines, a second sign that the group's handler ran.
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-01"_s, u"pc-02"_s}));

    // The joined lists are read-only.
    QVERIFY(!(Form1->DBGrid5->tableModel()->flags(Form1->DBGrid5->tableModel()->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(f().ui().errors().isEmpty());
}

ORVELLA_TEST_MAIN(CascadeTest)
#include "cascade_test.moc"
