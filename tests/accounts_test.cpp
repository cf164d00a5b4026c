// The tab "Пользователи" through the real window and the user editor: Add, Edit, Del and Info,
// the two password entries, the machine chosen by name, and the removal of a user with every
// entry that refers to it.

#include "AccountsSupport.h"
#include "ProgramTest.h"
#include "dat.h"
#include "db_users_.h"
#include "pk.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

// Works the user list and the user editor Form5 through the real window and compares the outcome
// with the rows in the database. init seeds the office for each test, and startOnUsers adds three
// users, starts the program and shows the tab. A test hands its steps inside the editor to onModal
// before it presses the button that opens it, because that press does not come back until the
// editor is closed. Rows that the lists have to show from the start are therefore seeded before
// startOnUsers, and users() reads the table past the program's own lists.
class AccountsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void addOpensAnEmptyEditorOnTheSelectedMachine();
    void saveNewUser_data();
    void saveNewUser();
    void editFillsTheEditorAndSavesBack();
    void userSavedOntoAnotherMachineLeavesTheList();
    void twoMachinesOfOneNameTakeTheFirst();
    void machineBoxOffersEveryMachineAsItIsScrolled();
    void machineBoxLeavesTheInventoryFreeForOthers();
    void editOfAUserWhoseMachineIsGone();
    void addWithNoMachineSelected();
    void cancelWritesNothing();
    void passwordBoxesMaskAndHint();
    void deleteRemovesTheUserEverywhere();
    void failedDeleteLeavesEverything();
    void infoShowsTheCard_data();
    void infoShowsTheCard();

private:
    // The order by id gives the positions the tests index by: ivanov 0, petrov 1, sidorov 2, and a
    // newly saved user last. In each row the columns are name, password, machine and description,
    // so at(2) is the machine's id.
    QList<QStringList> users() {
        return f().db().rows(
            u"SELECT user_name, user_password, id_machine, description FROM db_users ORDER BY id_user"_s);
    }
    // The office, ivanov and petrov on pc-01, sidorov on pc-02; started on the tab "Пользователи".
    void startOnUsers();

    accounts::Office m_office;
    QString m_ivanov, m_petrov, m_sidorov;
};

// The line breaks are "\n\r", not the usual "\r\n". The tests expect them back unchanged from the
// editor, the database and the card, so the order of the two characters matters.
const QString kIvanovDescription = u"Главный бухгалтер\n\r\n\rкаб. 5"_s;

void AccountsTest::init() {
    // This slot hides the one of the base class, and Qt Test calls just this one before each test
    // function and data row, so the base has to be called by hand, before f() is used.
    ProgramTest::init();
    m_office = accounts::seedOffice(f());
}

void AccountsTest::startOnUsers() {
    // Seeded before the start, so that the program finds the users when it first reads its lists.
    m_ivanov = seed().user(u"ivanov"_s, u"Secret 1"_s, m_office.pc1, kIvanovDescription);
    m_petrov = seed().user(u"petrov"_s, u"p2"_s, m_office.pc1);
    m_sidorov = seed().user(u"sidorov"_s, u"p3"_s, m_office.pc2);
    QVERIFY(f().start());
    f().showTab(Form1->TabSheet2);
    // sidorov is missing on purpose: the list holds the users of the selected machine, pc-01, and
    // he belongs to pc-02.
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"ivanov"_s, u"petrov"_s}));
}

void AccountsTest::addOpensAnEmptyEditorOnTheSelectedMachine() {
    startOnUsers();
    // An Edit first leaves its values in the editor, which is reused.
    f().press(Form1->SpeedButton16);
    // The checks sit in a handler that would simply not run if no editor opened. The flag turns
    // that case into a failure.
    bool shown = false;
    f().ui().onModal([&](platform::Form& form) {
        shown = true;
        QCOMPARE(&form, static_cast<platform::Form*>(Form5));
        QCOMPARE(Form5->mode, u"add"_s);
        QCOMPARE(Form5->machine_id, m_office.pc1);
        // The Edit before this left ivanov's id in the box; a new user has to start from 0
        // instead.
        QCOMPARE(Form5->id_user->text(), u"0"_s);
        for (QLineEdit* box : {Form5->user_name, Form5->user_password, Form5->user_password2})
            QCOMPARE(box->text(), QString());
        QCOMPARE(Form5->description->text(), QString());
        // The machines of every working group are offered; the selected one is named.
        QStringList offered;
        for (int i = 0; i < Form5->machine_name->count(); ++i)
            offered.append(Form5->machine_name->itemText(i));
        QCOMPARE(offered, (QStringList{u"pc-01"_s, u"pc-02"_s, u"srv"_s}));
        QCOMPARE(Form5->machine_name->currentText(), u"pc-01"_s);
        // A window can hold the focus only while it is active, which the platform a test runs on
        // may not allow. So the focus is required only if the editor is active.
        QCOMPARE(Form5->user_name->hasFocus() || !Form5->isActiveWindow(), true);
    });
    f().press(Form1->SpeedButton14);
    QVERIFY(shown);
    // Opening the editor and leaving it without a save adds no row to the three seeded ones.
    QCOMPARE(users().size(), 3);
}

void AccountsTest::saveNewUser_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("password2");
    QTest::addColumn<QString>("machine");
    // Tells whether the save has to succeed. Where it is false, the editor has to stay open and
    // the table has to keep its three rows.
    QTest::addColumn<bool>("stored");
    QTest::newRow("equal entries") << u"Пароль 1"_s << u"Пароль 1"_s << u"pc-01"_s << true;
    // An empty password is accepted as long as both entries are empty.
    QTest::newRow("both empty") << QString() << QString() << u"pc-01"_s << true;
    // This row and the next fix how the two entries are compared: exactly, with letter case and
    // trailing blanks counting.
    QTest::newRow("letter case differs") << u"Secret"_s << u"secret"_s << u"pc-01"_s << false;
    QTest::newRow("trailing blank") << u"Secret"_s << u"Secret "_s << u"pc-01"_s << false;
    QTest::newRow("unknown machine") << u"x"_s << u"x"_s << u"pc-99"_s << false;
    // The name has to match as typed. "pc-01 " with its blank finds no machine, although pc-01
    // exists.
    QTest::newRow("machine name not trimmed") << u"x"_s << u"x"_s << u"pc-01 "_s << false;
}

void AccountsTest::saveNewUser() {
    QFETCH(QString, password);
    QFETCH(QString, password2);
    QFETCH(QString, machine);
    QFETCH(bool, stored);
    startOnUsers();
    bool openAfterSave = false;
    f().ui().onModal([&](platform::Form&) {
        f().type(Form5->user_name, u"kuznetsov"_s);
        f().type(Form5->user_password, password);
        f().type(Form5->user_password2, password2);
        // retype, not type: the box already holds the name of the selected machine, and type would
        // add to it.
        f().retype(Form5->machine_name, machine);
        f().type(Form5->description, u"Кладовщик\nсмена 2"_s);
        f().press(Form5->SpeedButton1);
        // Read inside the handler, right after the save. Once the outer press returns, the editor
        // is closed in either case and the difference is lost.
        openAfterSave = Form5->isVisible();
    });
    f().press(Form1->SpeedButton14);

    QCOMPARE(openAfterSave, !stored);
    // Holds for the refused rows too: the program turns them down without a message, and the open
    // editor is the only sign.
    QVERIFY(f().ui().messages().isEmpty());
    QVERIFY(f().ui().errors().isEmpty());
    const QList<QStringList> rows = users();
    if (!stored) {
        QCOMPARE(rows.size(), 3);
        return;
    }
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.last(), (QStringList{u"kuznetsov"_s, password, m_office.pc1, u"Кладовщик\nсмена 2"_s}));
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"ivanov"_s, u"petrov"_s, u"kuznetsov"_s}));
}

void AccountsTest::editFillsTheEditorAndSavesBack() {
    startOnUsers();
    // Taken before the editor opens, so that a save without changes can be compared column by
    // column, including the "\n\r" breaks of ivanov's description.
    const QList<QStringList> before = users();
    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(Form5->mode, u"edit"_s);
        QCOMPARE(Form5->id_user->text(), m_ivanov);
        QCOMPARE(Form5->user_name->text(), u"ivanov"_s);
        QCOMPARE(Form5->user_password->text(), u"Secret 1"_s);
        QCOMPARE(Form5->user_password2->text(), u"Secret 1"_s);
        QCOMPARE(Form5->machine_id, m_office.pc1);
        QCOMPARE(Form5->machine_name->currentText(), u"pc-01"_s);
        QCOMPARE(Form5->machine_name->count(), 3);
        QCOMPARE(Form5->description->text(), kIvanovDescription);
        f().press(Form5->SpeedButton1);
        QVERIFY(!Form5->isVisible());
    });
    f().press(Form1->SpeedButton16);
    QCOMPARE(users(), before);

    // Moves the current row from ivanov to petrov, so that the second Edit shows whether the
    // editor follows the selection.
    f().clickRow(Form1->DBGrid4, 1);
    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(Form5->id_user->text(), m_petrov);
        f().retype(Form5->user_name, u"petrov-2"_s);
        f().retype(Form5->user_password, u"new"_s);
        f().retype(Form5->user_password2, u"new"_s);
        f().type(Form5->description, u"Снабженец"_s);
        f().press(Form5->SpeedButton1);
    });
    f().press(Form1->SpeedButton16);
    QCOMPARE(users().at(1), (QStringList{u"petrov-2"_s, u"new"_s, m_office.pc1, u"Снабженец"_s}));
    // The first user's row has to be as it was, which shows that the update reached petrov's row
    // alone.
    QCOMPARE(users().at(0), before.at(0));
    // The reopened list puts the first user back as the current one.
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"ivanov"_s, u"petrov-2"_s}));
    QCOMPARE(Form1->DBGrid4->currentIndex().row(), 0);
}

void AccountsTest::userSavedOntoAnotherMachineLeavesTheList() {
    startOnUsers();
    f().clickRow(Form1->DBGrid4, 1);
    f().ui().onModal([&](platform::Form&) {
        f().retype(Form5->machine_name, u"srv"_s);
        f().press(Form5->SpeedButton1);
    });
    f().press(Form1->SpeedButton16);
    // The editor was given a name, yet the table stores the id that belongs to it.
    QCOMPARE(users().at(1).at(2), m_office.srv);
    QCOMPARE(Form5->machine_id, m_office.srv);
    // petrov is now a user of srv while pc-01 is still the selected machine, so only ivanov is
    // left in the list.
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"ivanov"_s}));
    // The selection in the main window does not follow the user to the new machine.
    QCOMPARE(Form1->Label8->text(), u"pc-01"_s);
}

void AccountsTest::twoMachinesOfOneNameTakeTheFirst() {
    // The twin seeded first stands in the group that is not on show, the second in the one that
    // is. Expecting the first shows that the group on show does not decide.
    const QString first = seed().machine({.name = u"twin"_s, .workingGroup = m_office.store});
    seed().machine({.name = u"twin"_s, .workingGroup = m_office.office});
    startOnUsers();
    f().ui().onModal([&](platform::Form&) {
        f().type(Form5->user_name, u"guest"_s);
        f().retype(Form5->machine_name, u"twin"_s);
        f().press(Form5->SpeedButton1);
    });
    f().press(Form1->SpeedButton14);
    // The password and the description were left untouched and are expected as empty strings.
    QCOMPARE(users().last(), (QStringList{u"guest"_s, QString(), first, QString()}));
}

void AccountsTest::machineBoxOffersEveryMachineAsItIsScrolled() {
    // Far more machines than the box reads before its list is scrolled.
    constexpr int kMore = 150;
    // Ends up as the id of far-150, which the saved user has to carry.
    QString last;
    for (int i = 1; i <= kMore; ++i)
        last = seed().machine({.name = u"far-%1"_s.arg(i), .workingGroup = m_office.store});
    startOnUsers();
    // Three machines of the office and 150 more: 153 entries, the last at index 152.
    const int offered = 3 + kMore;
    f().ui().onModal([&](platform::Form&) {
        QComboBox* box = Form5->machine_name;
        QCOMPARE(box->currentText(), u"pc-01"_s);
        // Not read whole on opening: what the list has not shown yet stays in the database.
        QVERIFY2(box->count() < offered, qPrintable(QString::number(box->count())));
        box->showPopup();
        // Each scroll to the bottom makes the box read a further portion while events are
        // processed. The number of rounds is bounded, so a box that stops growing ends the loop
        // and fails the count below instead of hanging the test.
        for (int round = 0; round < offered && box->count() < offered; ++round) {
            box->view()->scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCOMPARE(box->count(), offered);
        QCOMPARE(box->itemText(0), u"pc-01"_s);
        QCOMPARE(box->itemText(offered - 1), u"far-%1"_s.arg(kMore));
        // The keys go to the view of the open list: End moves to the last entry and Return picks
        // it, as a person would do it.
        QTest::keyClick(box->view(), Qt::Key_End);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QCOMPARE(box->currentText(), u"far-%1"_s.arg(kMore));
        f().type(Form5->user_name, u"guest"_s);
        f().press(Form5->SpeedButton1);
    });
    f().press(Form1->SpeedButton14);
    // Shows that an entry read late, on scrolling, leads to the right id as well and not just to
    // the right text.
    QCOMPARE(users().last(), (QStringList{u"guest"_s, QString(), last, QString()}));
}

void AccountsTest::machineBoxLeavesTheInventoryFreeForOthers() {
    // More machines than the box reads on opening.
    for (int i = 1; i <= 40; ++i)
        seed().machine({.name = u"far-%1"_s.arg(i), .workingGroup = m_office.store});
    startOnUsers();
    // Opened and closed, the editor leaves no statement of its box unfinished: on SQLite one
    // would hold the file against every other program's writes.
    f().ui().onModal({});
    // Twice, because the same editor is used again: the second opening must leave the database as
    // free as the first.
    for (int opened = 0; opened < 2; ++opened) {
        f().press(Form1->SpeedButton14);
        // The write goes through f().db() and so plays the part of another program. A statement
        // left open in the editor would make it fail with an exception. With 43 machines the box
        // has not read them all when it closes, which is the case that matters here.
        QVERIFY_THROWS_NO_EXCEPTION(
            f().db().exec(u"UPDATE db_machine SET description='checked' WHERE id_machine=:id"_s, {m_office.srv}));
    }
}

void AccountsTest::editOfAUserWhoseMachineIsGone() {
    startOnUsers();
    // pc-01 is removed behind the program's back while its users are listed.
    for (platform::DBGrid* grid :
         {Form1->DBGrid1, Form1->DBGrid2, Form1->DBGrid3, Form1->DBGrid5, Form1->DBGrid6, Form1->DBGrid7,
          Form1->DBGrid8, Form1->DBGrid10, Form1->DBGrid11, Form1->DBGrid13, Form1->DBGrid15})
        f().column(grid, grid->tableModel()->query()->columnName(0));
    // ivanov's row keeps the id of pc-01, which no longer leads to a machine. The list on the tab
    // still shows him, so he can be opened.
    f().db().exec(u"DELETE FROM db_machine WHERE id_machine=:id"_s, {m_office.pc1});

    bool openAfterSave = false;
    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(Form5->machine_name->currentText(), QString());
        // Two of the three machines are left to offer, pc-02 and srv.
        QCOMPARE(Form5->machine_name->count(), 2);
        f().press(Form5->SpeedButton1);
        // Taken between the two saves: the first is refused because the empty name matches no
        // machine, the second goes through with pc-02.
        openAfterSave = Form5->isVisible();
        f().retype(Form5->machine_name, u"pc-02"_s);
        f().press(Form5->SpeedButton1);
    });
    f().press(Form1->SpeedButton16);
    QVERIFY(openAfterSave);
    QCOMPARE(users().at(0).at(2), m_office.pc2);
}

void AccountsTest::addWithNoMachineSelected() {
    seed().workingGroup(u"Пусто"_s);
    startOnUsers();
    // Row 2 is the group seeded last, after the two of the office. It has no machines, so
    // selecting it leaves no machine selected, as the next line confirms.
    f().clickRow(Form1->DBGrid1, 2);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), QStringList());
    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(Form5->machine_id, QString());
        QCOMPARE(Form5->machine_name->currentText(), QString());
        // The choice does not depend on the selected group: all three machines are offered
        // although this group has none.
        QCOMPARE(Form5->machine_name->count(), 3);
        f().type(Form5->user_name, u"guest"_s);
        f().retype(Form5->machine_name, u"srv"_s);
        f().press(Form5->SpeedButton1);
    });
    f().press(Form1->SpeedButton14);
    QCOMPARE(users().last(), (QStringList{u"guest"_s, QString(), m_office.srv, QString()}));
    // The user was saved on srv, but with no machine selected the list stays empty.
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), QStringList());
}

void AccountsTest::cancelWritesNothing() {
    startOnUsers();
    f().ui().onModal([&](platform::Form&) {
        // Something has to be typed first, or the test could not tell a cancelled entry from an
        // empty one.
        f().type(Form5->user_name, u"guest"_s);
        f().press(Form5->SpeedButton2);
        QVERIFY(!Form5->isVisible());
    });
    f().press(Form1->SpeedButton14);
    QCOMPARE(users().size(), 3);
}

namespace {

// Sends the move straight to the box, with no button held. The test thus depends neither on where
// the real pointer is nor on whether the box tracks the mouse.
void moveOver(QWidget* box) {
    const QPoint at = box->rect().center();
    QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
}

} // namespace

void AccountsTest::passwordBoxesMaskAndHint() {
    startOnUsers();
    f().ui().onModal([&](platform::Form&) {
        QLineEdit* first = Form5->user_password;
        QLineEdit* second = Form5->user_password2;
        // The two entries differ only in the case of the first letter and are six characters long,
        // so both show six asterisks while their hints differ.
        f().type(first, u"Ключ 7"_s);
        f().type(second, u"ключ 7"_s);
        QCOMPARE(first->displayText(), u"******"_s);
        QCOMPARE(second->displayText(), u"******"_s);

        moveOver(first);
        // The boxes give different hints: the first shows its own text in clear, the second tells
        // whether the two entries agree.
        QCOMPARE(first->toolTip(), u"Ключ 7"_s);
        moveOver(second);
        QCOMPARE(second->toolTip(), u"Ошибка! Пароли не совпадают."_s);

        // A click takes the hint away, and it stays empty until the mouse moves over the box
        // again.
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(first->toolTip(), QString());
        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(second->toolTip(), QString());

        // The next move sets the hint again, from the texts as they are now.
        f().retype(second, u"Ключ 7"_s);
        moveOver(second);
        QCOMPARE(second->toolTip(), u"Пароли совпадают"_s);
        // type adds to the end of what the box holds, so the hint has to become "Ключ 7!" on the
        // next move.
        f().type(first, u"!"_s);
        moveOver(first);
        QCOMPARE(first->toolTip(), u"Ключ 7!"_s);
    });
    f().press(Form1->SpeedButton14);
    // One form in all: the editor did open, so the checks above ran, and neither the hints nor the
    // clicks brought up another.
    QCOMPARE(f().ui().modalForms().size(), 1);
}

void AccountsTest::deleteRemovesTheUserEverywhere() {
    startOnUsers();
    // Entries of ivanov and petrov on both machines, memberships in groups of both machines.
    const QString pc1 = m_office.pc1, pc2 = m_office.pc2;
    const QStringList& lists = test::OfficeBuilder::kAccessLists;
    // Two users on two machines make four rows in each access list. Once ivanov is removed, two
    // are left, both petrov's, on pc-01 and on pc-02.
    for (const QString& table : lists) {
        for (const QString& user : {m_ivanov, m_petrov}) {
            seed().listEntry(table, user, pc1);
            seed().listEntry(table, user, pc2);
        }
    }
    const QString admins = seed().group(pc1, u"Админы"_s);
    const QString others = seed().group(pc2, u"Прочие"_s);
    // Four memberships, two for each user, and one of the groups belongs to pc-02. The removal has
    // to reach beyond the selected machine.
    for (const QString& group : {admins, others}) {
        seed().member(m_ivanov, group);
        seed().member(m_petrov, group);
    }
    // The machine selected again, so that the lists show the seeded rows.
    f().clickRow(Form1->DBGrid2, 1);
    f().clickRow(Form1->DBGrid2, 0);
    // Makes sure that ivanov was on show before the removal; otherwise his absence afterwards
    // would prove nothing. The names are sorted because the order of the joined list is the
    // engine's.
    QCOMPARE(accounts::sorted(f().column(Form1->DBGrid5, u"user_name"_s)), (QStringList{u"ivanov"_s, u"petrov"_s}));
    f().showTab(Form1->TabSheet2);

    f().press(Form1->SpeedButton15); // ivanov, the current user
    QVERIFY(f().ui().errors().isEmpty());
    QVERIFY(f().ui().messages().isEmpty());
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"petrov"_s}));
    for (const QString& table : lists) {
        QCOMPARE(f().db().rows(u"SELECT id_user FROM "_s + table + u" ORDER BY id_users"_s),
                 (QList<QStringList>{{m_petrov}, {m_petrov}}));
    }
    QCOMPARE(f().db().rows(u"SELECT id_user FROM db_group_and_users ORDER BY id_group_and_users"_s),
             (QList<QStringList>{{m_petrov}, {m_petrov}}));
    QCOMPARE(f().db().rows(u"SELECT user_name FROM db_users ORDER BY id_user"_s),
             (QList<QStringList>{{u"petrov"_s}, {u"sidorov"_s}}));
    // Every list that showed the user is read again.
    for (platform::DBGrid* grid : {Form1->DBGrid5, Form1->DBGrid6, Form1->DBGrid7, Form1->DBGrid8, Form1->DBGrid11})
        QCOMPARE(f().column(grid, u"user_name"_s), (QStringList{u"petrov"_s}));
    // The group itself stays; only ivanov's membership in it is gone.
    QCOMPARE(f().column(Form1->DBGrid10, u"group_name"_s), (QStringList{u"Админы"_s}));
}

void AccountsTest::failedDeleteLeavesEverything() {
    startOnUsers();
    // Entries in two different lists and on two machines, so that the steps before the failing one
    // have something to delete and then to bring back.
    seed().listEntry(u"db_local_users_allow"_s, m_ivanov, m_office.pc1);
    seed().listEntry(u"db_net_users_deny"_s, m_ivanov, m_office.pc2);
    // The last step of the removal is made to fail: its table is gone.
    f().db().exec(u"ALTER TABLE db_group_and_users RENAME TO db_group_and_users_gone"_s);

    f().press(Form1->SpeedButton15);
    QCOMPARE(f().ui().errors().size(), 1);
    // The one error has to name the missing table, which shows that the removal failed at the
    // intended step and not at an earlier one.
    QVERIFY(f().ui().errors().first().contains(u"db_group_and_users"_s));
    QCOMPARE(users().size(), 3);
    // The rows deleted before the failure are back: the steps of the removal take effect together
    // or not at all.
    QCOMPARE(f().db().rows(u"SELECT id_user, id_machine FROM db_local_users_allow"_s),
             (QList<QStringList>{{m_ivanov, m_office.pc1}}));
    QCOMPARE(f().db().rows(u"SELECT id_user, id_machine FROM db_net_users_deny"_s),
             (QList<QStringList>{{m_ivanov, m_office.pc2}}));
    // A transaction left open after the error would carry the user's next changes with it, so it
    // has to be ended by now.
    QVERIFY(!DM->Database1->inTransaction());
    QCOMPARE(f().column(Form1->DBGrid4, u"user_name"_s), (QStringList{u"ivanov"_s, u"petrov"_s}));
}

void AccountsTest::infoShowsTheCard_data() {
    QTest::addColumn<bool>("hidePassword");
    QTest::addColumn<QString>("passwordPart");
    QTest::newRow("password hidden") << true << QString();
    // The part brings its own leading breaks. With the password hidden it is empty, and the card
    // must then show no password line and no gap in its place.
    QTest::newRow("password shown") << false << u"\n\r\n\rПароль:   Secret 1"_s;
}

void AccountsTest::infoShowsTheCard() {
    QFETCH(bool, hidePassword);
    QFETCH(QString, passwordPart);
    startOnUsers();
    const QString cardBefore = Form1->RichEdit1->text();
    // Clicks only when the box is not in the wanted state, so the test does not rely on how it is
    // set at the start. The point near the left edge hits the check mark's square, as the middle
    // of a wide box may lie beyond its text.
    if (Form1->CheckBox2->isChecked() != hidePassword)
        QTest::mouseClick(Form1->CheckBox2, Qt::LeftButton, {}, QPoint(6, Form1->CheckBox2->height() / 2));
    QCOMPARE(Form1->CheckBox2->isChecked(), hidePassword);

    f().press(Form1->SpeedButton17);
    // The whole message is compared, breaks and trailing blanks included, so any change to the
    // wording or spacing of the card has to be made here too.
    QCOMPARE(f().ui().messages(),
             QStringList{u"Рабочая группа :   Офис\n\r\n\rМашина:   pc-01\n\r\n\rIP адрес:   10.0.0.1\n\r\n\r"
                         u"-------------------------------------------------------- \n\r\n\r"
                         u"Имя пользователя:   ivanov"_s +
                         passwordPart +
                         u"\n\r\n\r-----------------------Описание------------------------- \n\r\n\r"
                         u"Главный бухгалтер\n\r\n\rкаб. 5"_s});
    // The user's card appears as a message; the text already standing in the main window must not
    // change.
    QCOMPARE(Form1->RichEdit1->text(), cardBefore);
}

ORVELLA_TEST_MAIN(AccountsTest)
#include "accounts_test.moc"
