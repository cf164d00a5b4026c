// The operations on a selected record, each pressed while one list that it reads holds no row or
// was never opened: the button shows nothing (no editor, no message, no error), runs no
// statement and leaves every table as it was.

#include "ProgramTest.h"
#include "Query.h"
#include "ReliabilitySupport.h"
#include "Widgets.h"
#include "dat.h"
#include "pk.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// How the lists come to be empty, from the rows seeded and the rows clicked.
enum class State {
    // Nothing at all in the inventory.
    EmptyInventory,
    // hub-1 selected, with pc-01 on it, whose working group is gone: machines, no working group.
    MachineOfNoWorkingGroup,
    // One working group and no machine: the lists of a machine were never opened.
    WorkingGroupAlone,
    // The office, then its working group "Пусто" selected: no machine, while the groups, the
    // members, the shares and the rights of pc-01 are still shown.
    EmptyWorkingGroupSelected,
    // The office as it starts, pc-01 selected: it has no hub.
    OfficeWithoutHubs,
    // pc-02: a user and a share, no group.
    MachineWithoutGroups,
    // pc-03: a group, no user, no share.
    MachineWithoutUsersOrShares,
    // srv: a group with ivanov as its member and ivanov's entry on its network allow list, but
    // no user of its own; that list chosen.
    MachineWithAnEntryButNoUsers,
    // pc-01 and its share "print", which grants no right.
    ShareWithoutRights,
};

// Two working groups with machines and one without:
//  - "Офис": pc-01 (ivanov, petrov; the groups "Админы" with ivanov and "Прочие"; the shares
//    "docs", where "Админы" holds a right, and "print"), pc-02 (sidorov; the share "backup") and
//    pc-03 (the group "Гости");
//  - "Склад": srv (the group "Склад" with ivanov; ivanov on its network allow list);
//  - "Пусто".
// No hub. After start-up pc-01 is the selected machine.
void seedOffice(test::OfficeBuilder b) {
    const QString office = b.workingGroup(u"Офис"_s);
    const QString store = b.workingGroup(u"Склад"_s);
    b.workingGroup(u"Пусто"_s);
    const QString pc1 = b.machine({.name = u"pc-01"_s, .workingGroup = office});
    const QString pc2 = b.machine({.name = u"pc-02"_s, .workingGroup = office});
    const QString pc3 = b.machine({.name = u"pc-03"_s, .workingGroup = office});
    const QString srv = b.machine({.name = u"srv"_s, .workingGroup = store});
    const QString ivanov = b.user(u"ivanov"_s, u"1"_s, pc1);
    b.user(u"petrov"_s, u"2"_s, pc1);
    b.user(u"sidorov"_s, u"3"_s, pc2);
    const QString admins = b.group(pc1, u"Админы"_s);
    b.group(pc1, u"Прочие"_s);
    b.group(pc3, u"Гости"_s);
    b.member(ivanov, admins);
    b.member(ivanov, b.group(srv, u"Склад"_s));
    const QString docs = b.share(u"docs"_s, pc1);
    b.share(u"print"_s, pc1);
    b.share(u"backup"_s, pc2);
    b.right(docs, admins, u"1"_s, u"0"_s, u"1"_s);
    b.listEntry(u"db_net_users_allow"_s, ivanov, srv);
}

// Records the statements that the program's queries run while it lives.
class StatementsRun : public platform::QueryObserver {
public:
    StatementsRun() { platform::Query::setObserver(this); }
    ~StatementsRun() override { platform::Query::setObserver(nullptr); }
    StatementsRun(const StatementsRun&) = delete;
    StatementsRun& operator=(const StatementsRun&) = delete;

    void executed(const platform::Query& query) override {
        m_texts.append(query.objectName() + u": "_s + query.executedText());
    }
    void fetched(const platform::Query&, bool) override {}
    const QStringList& texts() const { return m_texts; }

private:
    QStringList m_texts;
};

} // namespace

Q_DECLARE_METATYPE(State)

class SelectionGuardsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void doesNothingWithoutASelection_data();
    void doesNothingWithoutASelection();

private:
    // Seeds the rows of a state, starts the program and clicks what the state needs.
    void arrange(State state);
};

void SelectionGuardsTest::arrange(State state) {
    switch (state) {
    case State::EmptyInventory:
        break;
    case State::MachineOfNoWorkingGroup:
        seed().hub(u"hub-1"_s, u"8"_s);
        seed().machine({.name = u"pc-01"_s, .workingGroup = u"7"_s, .port = u"1"_s, .hub = u"hub-1"_s});
        break;
    case State::WorkingGroupAlone:
        seed().workingGroup(u"Офис"_s);
        break;
    default:
        seedOffice(seed());
    }
    QVERIFY(f().start());
    switch (state) {
    case State::MachineOfNoWorkingGroup:
        f().clickRow(Form1->DBGrid3, 0);
        QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), QStringList{u"pc-01"_s});
        break;
    case State::EmptyWorkingGroupSelected:
        f().clickRow(Form1->DBGrid1, 2);
        QCOMPARE(f().column(Form1->DBGrid13, u"share_name"_s), (QStringList{u"docs"_s, u"print"_s}));
        break;
    case State::MachineWithoutGroups:
        f().clickRow(Form1->DBGrid2, 1);
        break;
    case State::MachineWithoutUsersOrShares:
        f().clickRow(Form1->DBGrid2, 2);
        break;
    case State::MachineWithAnEntryButNoUsers:
        f().clickRow(Form1->DBGrid1, 1);
        f().showTab(Form1->TabSheet3);
        QTest::mouseClick(Form1->RadioButton3, Qt::LeftButton, {}, QPoint(6, Form1->RadioButton3->height() / 2));
        QVERIFY(Form1->RadioButton3->isChecked());
        QCOMPARE(f().column(Form1->DBGrid7, u"user_name"_s), QStringList{u"ivanov"_s});
        break;
    case State::ShareWithoutRights:
        f().clickRow(Form1->DBGrid13, 1);
        break;
    default:
        break; // as the program starts
    }
}

void SelectionGuardsTest::doesNothingWithoutASelection_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("lists"); // lists that the operation reads, holding no row
    QTest::addColumn<bool>("listsOpen");    // false: the lists were never opened
    struct Operation {
        const char* name;
        QString button;
    };
    struct EmptyList {
        const char* name;
        State state;
        QStringList lists;
        bool open = true;
    };
    const EmptyList emptyInventory{"empty inventory", State::EmptyInventory, {u"Query1"_s}};
    const EmptyList noHubAtAll{"empty inventory", State::EmptyInventory, {u"Query3"_s}};
    const EmptyList noWorkingGroup{"machines but no working group", State::MachineOfNoWorkingGroup, {u"Query1"_s}};
    const EmptyList noMachineAtAll{"no machine at all", State::WorkingGroupAlone, {u"Query2"_s}};
    const EmptyList noMachineSelected{"no machine selected", State::EmptyWorkingGroupSelected, {u"Query2"_s}};
    // The user list follows the selected machine when its tab is shown.
    const EmptyList noMachineNorUserSelected{
        "no machine selected", State::EmptyWorkingGroupSelected, {u"Query2"_s, u"Query4"_s}};
    const EmptyList noHubs{"office without hubs", State::OfficeWithoutHubs, {u"Query3"_s}};
    const EmptyList noUsers{"machine without users", State::MachineWithoutUsersOrShares, {u"Query4"_s}};
    const EmptyList noOwnUsers{
        "machine with a group and an entry but no users", State::MachineWithAnEntryButNoUsers, {u"Query4"_s}};
    const EmptyList noGroups{"machine without groups", State::MachineWithoutGroups, {u"Query9"_s}};
    const EmptyList groupsNeverRead{"groups never read", State::WorkingGroupAlone, {u"Query9"_s, u"Query10"_s}, false};
    const EmptyList noShares{"machine without shares", State::MachineWithoutUsersOrShares, {u"Query11"_s}};
    const EmptyList sharesNeverRead{"shares never read", State::WorkingGroupAlone, {u"Query11"_s}, false};
    const EmptyList noRights{"share without rights", State::ShareWithoutRights, {u"Query12"_s}};
    const EmptyList rightsNeverRead{"rights never read", State::WorkingGroupAlone, {u"Query12"_s}, false};

    const QList<std::pair<Operation, QList<EmptyList>>> cases = {
        // "Группа/Машина"
        {{"Del working group", u"SpeedButton2"_s}, {emptyInventory, noWorkingGroup}},
        {{"Add machine", u"SpeedButton4"_s}, {emptyInventory, noWorkingGroup}},
        {{"Del machine", u"SpeedButton5"_s}, {emptyInventory, noWorkingGroup, noMachineAtAll, noMachineSelected}},
        {{"Edit machine", u"SpeedButton6"_s}, {emptyInventory, noWorkingGroup, noMachineAtAll, noMachineSelected}},
        {{"Del hub", u"SpeedButton10"_s}, {noHubAtAll, noHubs}},
        {{"Edit hub", u"SpeedButton11"_s}, {noHubAtAll, noHubs}},
        // "Пользователи"
        {{"Del user", u"SpeedButton15"_s}, {noMachineNorUserSelected, noUsers}},
        {{"Info on the user", u"SpeedButton17"_s}, {noMachineNorUserSelected, noUsers}},
        // "Доступ"
        {{"Add to the access list", u"SpeedButton18"_s}, {noMachineNorUserSelected, noOwnUsers}},
        {{"Remove from the access list", u"SpeedButton19"_s}, {noMachineNorUserSelected, noOwnUsers}},
        // "Группы"
        {{"Add group", u"SpeedButton22"_s}, {noMachineSelected}},
        {{"Del group", u"SpeedButton23"_s}, {noGroups, groupsNeverRead}},
        {{"Add to the group", u"SpeedButton20"_s}, {noMachineNorUserSelected, noGroups, noOwnUsers}},
        {{"Remove from the group", u"SpeedButton21"_s}, {noMachineSelected, noGroups, groupsNeverRead}},
        // "Ресурсы"
        {{"Add share", u"SpeedButton26"_s}, {noMachineAtAll, noMachineSelected}},
        {{"Del share", u"SpeedButton27"_s}, {noShares, sharesNeverRead}},
        {{"Add right", u"SpeedButton30"_s}, {noMachineSelected, noGroups, noShares}},
        {{"Edit right", u"SpeedButton32"_s}, {noMachineSelected, noGroups, noShares, noRights}},
        {{"Del right", u"SpeedButton31"_s}, {noRights, rightsNeverRead}},
    };
    for (const auto& [operation, emptyLists] : cases) {
        for (const EmptyList& empty : emptyLists) {
            QTest::addRow("%s: %s", operation.name, empty.name)
                << operation.button << empty.state << empty.lists << empty.open;
        }
    }
}

void SelectionGuardsTest::doesNothingWithoutASelection() {
    QFETCH(QString, button);
    QFETCH(State, state);
    QFETCH(QStringList, lists);
    QFETCH(bool, listsOpen);
    arrange(state);
    if (QTest::currentTestFailed())
        return;
    auto* pressed = Form1->findChild<platform::SpeedButton*>(button);
    QVERIFY2(pressed, qPrintable(button));
    // The tab's own refresh runs when it is shown: the press is what must run nothing.
    f().showTabOf(pressed);
    for (const QString& list : lists) {
        auto* read = DM->findChild<platform::Query*>(list);
        QVERIFY2(read, qPrintable(list));
        QCOMPARE(read->active(), listsOpen);
        QVERIFY2(!TDM::hasRows(read), qPrintable(list));
    }
    const QList<QList<QStringList>> before = reliability::snapshot(f().db());

    QStringList statements;
    {
        const StatementsRun run;
        f().press(pressed);
        statements = run.texts();
    }

    QCOMPARE(statements, QStringList());
    QCOMPARE(f().ui().modalForms(), QStringList());
    QCOMPARE(f().ui().messages(), QStringList());
    QCOMPARE(f().ui().errors(), QStringList());
    QCOMPARE(reliability::snapshot(f().db()), before);
}

ORVELLA_TEST_MAIN(SelectionGuardsTest)
#include "selection_guards_test.moc"
