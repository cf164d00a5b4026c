// The tab "Группы" through the real window and the group editor: Add, Edit, Del and Info of the
// selected machine's groups, and the members of the current group.

#include "AccountsSupport.h"
#include "ProgramTest.h"
#include "dat.h"
#include "db_group_.h"
#include "pk.h"

using namespace Qt::StringLiterals;

// Presses the buttons and clicks the rows of the groups tab, then compares the database, grids,
// captions and recorded messages with what each action should leave. init() seeds the office and
// two users, and startOnGroups() adds two groups, starts the program and opens the tab. What an
// editor should show and receive is handed to onModal() before the press that opens it. Rows
// seeded after the start reach the grids only once the machine is selected again.
class GroupsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void addStoresAGroupOfTheSelectedMachine_data();
    void addStoresAGroupOfTheSelectedMachine();
    void editKeepsTheGroupOnItsMachine();
    void deleteTakesMembershipsAndRights();
    void failedDeleteLeavesEverything();
    void info_data();
    void info();
    void infoBeforeAnyGroupListIsAnError();
    void membersAddOnceAndRemove();
    void removingAMemberNeedsNoUser();

private:
    // Ordered by id, so first() is the group seeded first and last() the one just added; the edit
    // and add tests rely on this.
    QList<QStringList> groups() {
        return f().db().rows(u"SELECT id_machine, group_name, description FROM db_group ORDER BY id_group"_s);
    }
    // Membership rows come in the order they were made, so tests can compare the exact list,
    // duplicates included.
    QList<QStringList> members() {
        return f().db().rows(u"SELECT id_user, id_group FROM db_group_and_users ORDER BY id_group_and_users"_s);
    }
    // Returns the id of the new right, which the delete test looks for among the rows left in
    // db_share_permit.
    QString right(const QString& share, const QString& group) {
        return seed().right(share, group, u"1"_s, u"0"_s, u"1"_s);
    }
    // The groups tab of pc-01: "Админы" with ivanov as its member, and "Прочие".
    void startOnGroups();

    accounts::Office m_office;
    // Ids are kept as text to compare directly with the string rows of the database. The two group
    // ids are set in startOnGroups() only, so a test that skips it must not read them.
    QString m_ivanov, m_petrov, m_admins, m_others;
};

// Mixed line feeds and carriage returns, so the edit and Info tests notice if a line break is
// normalised on the way.
const QString kAdminsDescription = u"Полный доступ\n\r\n\rк серверу"_s;

// Qt Test calls this before each test function and again for each data row, so no row depends on
// what the previous one stored.
void GroupsTest::init() {
    ProgramTest::init();
    m_office = accounts::seedOffice(f());
    m_ivanov = seed().user(u"ivanov"_s, u"1"_s, m_office.pc1);
    m_petrov = seed().user(u"petrov"_s, u"2"_s, m_office.pc1);
}

// A failed check in here returns from this helper only: the test is marked failed, but its caller
// still runs on.
void GroupsTest::startOnGroups() {
    m_admins = seed().group(m_office.pc1, u"Админы"_s, kAdminsDescription);
    m_others = seed().group(m_office.pc1, u"Прочие"_s);
    seed().member(m_ivanov, m_admins);
    QVERIFY(f().start());
    f().showTab(Form1->TabSheet4);
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), (QStringList{u"Админы"_s, u"Прочие"_s}));
}

void GroupsTest::addStoresAGroupOfTheSelectedMachine_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("new name") << u"Бухгалтеры"_s;
    QTest::newRow("empty name") << QString();
    // The name is already taken by a group of pc-01, while the test adds it to pc-02. Like the
    // empty name, it must be stored as typed.
    QTest::newRow("repeated name") << u"Админы"_s;
}

void GroupsTest::addStoresAGroupOfTheSelectedMachine() {
    QFETCH(QString, name);
    startOnGroups();
    f().clickRow(Form1->DBGrid2, 1); // pc-02, which has no groups yet
    f().press(Form1->SpeedButton24); // an Edit first leaves its values in the reused editor
    // Starts false and is set at the very end of the callback, so an editor that never opens, or a
    // check that fails inside and returns early, also fails the test.
    bool closedBySave = false;
    f().ui().onModal([&](platform::Form& form) {
        QCOMPARE(&form, static_cast<platform::Form*>(Form6));
        QCOMPARE(Form6->mode, u"add"_s);
        QCOMPARE(Form6->machine_id, m_office.pc2);
        QCOMPARE(Form6->id_group->text(), u"0"_s);
        QCOMPARE(Form6->group_name->text(), QString());
        QCOMPARE(Form6->description->text(), QString());
        f().type(Form6->group_name, name);
        f().type(Form6->description, u"Первая строка\nвторая"_s);
        f().press(Form6->SpeedButton1);
        closedBySave = !Form6->isVisible();
    });
    f().press(Form1->SpeedButton22);
    QVERIFY(closedBySave);
    QCOMPARE(groups().last(), (QStringList{m_office.pc2, name, u"Первая строка\nвторая"_s}));
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), QStringList{name});
    QCOMPARE(Form1->Label16->text(), u"Состав группы ("_s + name + u')');
    QVERIFY(f().ui().errors().isEmpty());
}

void GroupsTest::editKeepsTheGroupOnItsMachine() {
    // A working group without machines, seeded before the start so that it is listed as row 2.
    // Selecting it leaves no current machine, so the editor has to take machine_id from the group
    // itself.
    seed().workingGroup(u"Пусто"_s);
    startOnGroups();
    // No machine selected now; the group list still shows the groups of pc-01.
    f().clickRow(Form1->DBGrid1, 2);
    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(Form6->mode, u"edit"_s);
        QCOMPARE(Form6->id_group->text(), m_admins);
        QCOMPARE(Form6->group_name->text(), u"Админы"_s);
        QCOMPARE(Form6->description->text(), kAdminsDescription);
        QCOMPARE(Form6->machine_id, m_office.pc1);
        f().retype(Form6->group_name, u"Администраторы"_s);
        f().press(Form6->SpeedButton1);
    });
    f().press(Form1->SpeedButton24);
    // The update keeps the row's id, so the renamed group still sorts first, with its machine and
    // description unchanged.
    QCOMPARE(groups().first(), (QStringList{m_office.pc1, u"Администраторы"_s, kAdminsDescription}));
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), (QStringList{u"Администраторы"_s, u"Прочие"_s}));
}

void GroupsTest::deleteTakesMembershipsAndRights() {
    const QString docs = seed().share(u"docs"_s, m_office.pc1, u"\\\\pc-01\\docs"_s);
    // A share of another machine: rights of the deleted group must go there too, not just on the
    // shares of its own machine.
    const QString backup = seed().share(u"backup"_s, m_office.pc2, u"\\\\pc-02\\backup"_s);
    startOnGroups();
    seed().member(m_petrov, m_admins);
    seed().member(m_petrov, m_others);
    right(docs, m_admins);
    right(backup, m_admins);
    const QString kept = right(docs, m_others);
    // The extra memberships and rights were written behind the running program; leaving pc-01 and
    // coming back reloads its lists.
    f().clickRow(Form1->DBGrid2, 1);
    f().clickRow(Form1->DBGrid2, 0);
    QCOMPARE(accounts::sorted(f().column(Form1->DBGrid15, u"group_name"_s)), (QStringList{u"Админы"_s, u"Прочие"_s}));

    f().press(Form1->SpeedButton23); // "Админы", the current group
    QVERIFY(f().ui().errors().isEmpty());
    QCOMPARE(groups(), (QList<QStringList>{{m_office.pc1, u"Прочие"_s, QString()}}));
    // Of three memberships, the two in "Админы" go and petrov's in "Прочие" stays. Likewise, of
    // three rights only the kept one is left.
    QCOMPARE(members(), (QList<QStringList>{{m_petrov, m_others}}));
    QCOMPARE(f().db().rows(u"SELECT id_share_permit FROM db_share_permit"_s), QList<QStringList>{{kept}});
    QCOMPARE(f().db().rows(u"SELECT share_name FROM db_shares ORDER BY id_share"_s),
             (QList<QStringList>{{u"docs"_s}, {u"backup"_s}}));
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_users"_s), QList<QStringList>{{u"2"_s}});
    // The group list, the member list of the new current group, the shares and their rights.
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), QStringList{u"Прочие"_s});
    QCOMPARE(f().column(Form1->DBGrid11, u"user_name"_s), QStringList{u"petrov"_s});
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), QStringList{u"Прочие"_s});
    QCOMPARE(f().column(Form1->DBGrid14, u"group_name"_s), QStringList{u"Прочие"_s});
}

void GroupsTest::failedDeleteLeavesEverything() {
    startOnGroups();
    // The last step of the removal is made to fail: its table is gone.
    f().db().exec(u"ALTER TABLE db_share_permit RENAME TO db_share_permit_gone"_s);
    f().press(Form1->SpeedButton23);
    QCOMPARE(f().ui().errors().size(), 1);
    QVERIFY(f().ui().errors().first().contains(u"db_share_permit"_s));
    QCOMPARE(groups().size(), 2);
    // The removal is all or nothing: ivanov's membership and both groups survive the failing
    // statement.
    QCOMPARE(members(), (QList<QStringList>{{m_ivanov, m_admins}}));
    // The error path must also end the transaction, or later statements would run inside it.
    QVERIFY(!DM->Database1->inTransaction());
}

void GroupsTest::info_data() {
    QTest::addColumn<bool>("withGroups");
    QTest::addColumn<QString>("text");
    QTest::newRow("current group") << true
                                   << u"название:     Админы\n\r\n\r------------------описание------------------- "
                                      u"\n\r\n\rПолный доступ\n\r\n\rк серверу"_s;
    // A list that is open but empty still gives a message, with both values blank. That differs
    // from a list never opened, which is an error.
    QTest::newRow("empty group list") << false
                                      << u"название:     \n\r\n\r------------------описание------------------- "
                                         u"\n\r\n\r"_s;
}

void GroupsTest::info() {
    QFETCH(bool, withGroups);
    QFETCH(QString, text);
    if (withGroups) {
        startOnGroups();
    } else {
        QVERIFY(f().start());
    }
    f().press(Form1->SpeedButton25);
    QCOMPARE(f().ui().messages(), QStringList{text});
    QVERIFY(f().ui().errors().isEmpty());
}

void GroupsTest::infoBeforeAnyGroupListIsAnError() {
    // Without a working group the machine handler never ran: the group list was never opened.
    startAfresh();
    // No working group with the id 7 is seeded, so the machine exists but cannot be reached
    // through one.
    seed().machine({.name = u"pc"_s, .workingGroup = u"7"_s});
    QVERIFY(f().start());
    QVERIFY(!DM->Query9->active());
    f().press(Form1->SpeedButton25);
    QCOMPARE(f().ui().messages(), QStringList());
    QCOMPARE(f().ui().errors().size(), 1);
}

void GroupsTest::membersAddOnceAndRemove() {
    startOnGroups();
    f().clickRow(Form1->DBGrid10, 1); // "Прочие", no members
    QCOMPARE(Form1->Label16->text(), u"Состав группы (Прочие)"_s);
    f().press(Form1->SpeedButton21); // nobody to take out
    QCOMPARE(members(), (QList<QStringList>{{m_ivanov, m_admins}}));

    f().clickRow(Form1->DBGrid12, 1); // petrov
    f().press(Form1->SpeedButton20);
    f().press(Form1->SpeedButton20);  // a second time: refused, silently
    f().clickRow(Form1->DBGrid12, 0); // ivanov
    // Refusal goes by the pair of user and group: ivanov is already in "Админы" and can still join
    // "Прочие".
    f().press(Form1->SpeedButton20);
    QCOMPARE(members(), (QList<QStringList>{{m_ivanov, m_admins}, {m_petrov, m_others}, {m_ivanov, m_others}}));
    QCOMPARE(accounts::sorted(f().column(Form1->DBGrid11, u"user_name"_s)), (QStringList{u"ivanov"_s, u"petrov"_s}));

    // The row is looked up by name, because the order of the member grid is not something this
    // test fixes.
    f().clickRow(Form1->DBGrid11, accounts::rowOf(Form1->DBGrid11, u"user_name"_s, u"ivanov"_s));
    f().press(Form1->SpeedButton21);
    // Only the pair with the current group is deleted; ivanov stays in "Админы".
    QCOMPARE(members(), (QList<QStringList>{{m_ivanov, m_admins}, {m_petrov, m_others}}));
    QCOMPARE(f().column(Form1->DBGrid11, u"user_name"_s), QStringList{u"petrov"_s});
    QVERIFY(f().ui().messages().isEmpty());
    QVERIFY(f().ui().errors().isEmpty());
}

// The user to take out comes from the member list, not from the machine's user list, which is
// empty here.
void GroupsTest::removingAMemberNeedsNoUser() {
    const QString store = seed().group(m_office.srv, u"Склад"_s);
    // Its one member is a user of another machine: srv's user list stays empty.
    seed().member(m_ivanov, store);
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid1, 1);
    f().showTab(Form1->TabSheet4);
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), QStringList{u"Склад"_s});
    QCOMPARE(f().column(Form1->DBGrid12, u"user_name"_s), QStringList());
    QCOMPARE(members(), (QList<QStringList>{{m_ivanov, store}}));
    f().clickRow(Form1->DBGrid11, 0);
    f().press(Form1->SpeedButton21);
    QCOMPARE(members(), QList<QStringList>());
    QVERIFY(f().ui().errors().isEmpty());
}

ORVELLA_TEST_MAIN(GroupsTest)
#include "groups_test.moc"
