// The rights of groups on shares, on the tab "Ресурсы", through the real window and the rights
// editor: Add with its two duplicate tests, Edit rewriting the flags, Del, Info, and what counts
// as a granted flag.

#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "SharesOffice.h"
#include "dat.h"
#include "db_share_permit.h"
#include "pk.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Space on a check box, as a person at the keyboard toggles it.
void toggle(QCheckBox* box) {
    // The key goes through the box's own event handling, unlike a call of setChecked.
    QTest::keyClick(box, Qt::Key_Space);
}

// The part of the Info text that does not depend on the flags; the granted ones follow it
// directly. The line ends are a line feed and then a carriage return, in that order, and the tests
// compare them as they are.
const QString kInfoOfAdminsOnDocs = u"Ресурс:     docs\n\r\n\rгруппа:    Админы\n\r\n\r"
                                    u"------------------Доступ - разрешено:------------------- \n\r\n\r"_s;

} // namespace

// The cases seed the office before they start the program, so the window opens on the finished
// data. What is to happen inside the rights editor is handed to onModal before the button that
// opens it is pressed. Afterwards the table itself is compared through rights(), and in several
// cases the grids too, so a change that reached only one of them is noticed.
class ShareRightsTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void addGrantsTheGroupSelectedOnTheGroupsTab();
    void addOpensNoEditorForASecondRight();
    void saveRefusesARightGrantedMeanwhile();
    void editShowsExactOneAsGrantedAndRewritesEveryFlag_data();
    void editShowsExactOneAsGrantedAndRewritesEveryFlag();
    void deleteRevokesTheCurrentRight();
    void infoByteForByte_data();
    void infoByteForByte();
    void infoWithNoRight();
    void rightOfAGroupThatIsGoneIsNotListed();
    void deletingAGroupOnTheGroupsTabRemovesItsRights();

private:
    // Every right as share, group and the three flags, in the order of their keys.
    QList<QStringList> rights() {
        // Ordered by key, so a right added later comes after the seeded one and the lists can be
        // compared row by row.
        return f().db().rows(
            u"SELECT id_share, id_group, full_access, changes, reading FROM db_share_permit ORDER BY id_share_permit"_s);
    }
    // Writes past the program, which lets a case store texts that the editor itself never writes.
    // m_office has to be filled first, as the row is found by its key.
    void setFlagsOfAdminsOnDocs(const QString& fullAccess, const QString& changes, const QString& reading) {
        f().db().exec(u"UPDATE db_share_permit SET full_access=:f, changes=:c, reading=:r WHERE id_share_permit=:id"_s,
                      {fullAccess, changes, reading, m_office.adminsOnDocs});
    }

    // Filled by the two cases that change the stored flags; the others keep the office in a local
    // variable.
    test::SharesOffice m_office;
};

void ShareRightsTest::addGrantsTheGroupSelectedOnTheGroupsTab() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    QVERIFY(f().start());
    // The group list of "Группы" is the one of "Ресурсы", with the same current row.
    f().clickRow(Form1->DBGrid10, 1);

    // Starts as false and is set at the end of the handler, so the case also fails when no editor
    // opened or a check inside the handler ended it early.
    bool closed = false;
    f().ui().onModal([&](platform::Form& form) {
        QCOMPARE(&form, static_cast<platform::Form*>(Form8));
        QCOMPARE(Form8->mode, u"add"_s);
        // "0" stands for a right that has no row yet.
        QCOMPARE(Form8->id_share_permit->text(), u"0"_s);
        QCOMPARE(Form8->share_id, o.docs);
        QCOMPARE(Form8->group_id, o.accountants);
        QCOMPARE(Form8->group_name->text(), u"Бухгалтеры"_s);
        for (QCheckBox* box : {Form8->CheckBox1, Form8->CheckBox2, Form8->CheckBox3})
            QVERIFY(!box->isChecked());
        // The second box only, so a mix-up of the three columns would show: the new row has to
        // read 0, 1, 0.
        toggle(Form8->CheckBox2);
        f().press(Form8->SpeedButton1);
        closed = !Form8->isVisible();
    });
    f().press(Form1->SpeedButton30);

    QVERIFY(closed);
    QCOMPARE(rights(), (QList<QStringList>{{o.docs, o.admins, u"1"_s, u"0"_s, u"1"_s},
                                           {o.docs, o.accountants, u"0"_s, u"1"_s, u"0"_s}}));
    // The grid has to show the new right without a restart.
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), (QStringList{u"Админы"_s, u"Бухгалтеры"_s}));
    QCOMPARE(f().column(Form1->DBGrid15, u"changes"_s), (QStringList{u"0"_s, u"1"_s}));
    QCOMPARE(Form1->Label22->text(), u"Разрешения для (docs)"_s);
}

void ShareRightsTest::addOpensNoEditorForASecondRight() {
    test::seedSharesOffice(f());
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid14, 0); // "Админы", who hold a right on "docs"
    const QList<QStringList> before = rights();

    f().press(Form1->SpeedButton30);

    // The duplicate is found before the editor opens, and without a word to the user.
    QVERIFY(f().ui().modalForms().isEmpty());
    QVERIFY(f().ui().messages().isEmpty());
    QCOMPARE(rights(), before);
}

void ShareRightsTest::saveRefusesARightGrantedMeanwhile() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid14, 1);

    bool stayedOpen = false;
    // No right exists when the editor opens, so the first duplicate test lets it through. The
    // right is stored behind the open editor, and only the second test, at the moment of saving,
    // can find it.
    f().ui().onModal([&](platform::Form&) {
        // Makes the refused right differ from the one stored meanwhile: 1, 0, 0 against 0, 0, 0.
        // The comparison below can then tell which of them is in the table.
        toggle(Form8->CheckBox1);
        seed().right(o.docs, o.accountants, u"0"_s, u"0"_s, u"0"_s);
        f().press(Form8->SpeedButton1);
        stayedOpen = Form8->isVisible();
    });
    f().press(Form1->SpeedButton30);

    QVERIFY(stayedOpen);
    QCOMPARE(rights(), (QList<QStringList>{{o.docs, o.admins, u"1"_s, u"0"_s, u"1"_s},
                                           {o.docs, o.accountants, u"0"_s, u"0"_s, u"0"_s}}));
    QVERIFY(f().ui().messages().isEmpty());
    QVERIFY(f().ui().errors().isEmpty());
}

void ShareRightsTest::editShowsExactOneAsGrantedAndRewritesEveryFlag_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<bool>>("shown");
    QTest::newRow("full access and read") << QStringList{u"1"_s, u"0"_s, u"1"_s} << QList<bool>{true, false, true};
    QTest::newRow("change only") << QStringList{u"0"_s, u"1"_s, u"0"_s} << QList<bool>{false, true, false};
    QTest::newRow("all") << QStringList{u"1"_s, u"1"_s, u"1"_s} << QList<bool>{true, true, true};
    QTest::newRow("none") << QStringList{u"0"_s, u"0"_s, u"0"_s} << QList<bool>{false, false, false};
    QTest::newRow("empty texts") << QStringList{QString(), QString(), QString()} << QList<bool>{false, false, false};
    // None of the three is exactly "1". The spaces must not be trimmed away, and "yes" is no yes.
    QTest::newRow("other texts") << QStringList{u"yes"_s, u" 1"_s, u"1 "_s} << QList<bool>{false, false, false};
    QTest::newRow("one among others") << QStringList{u"yes"_s, u"1"_s, QString()} << QList<bool>{false, true, false};
}

void ShareRightsTest::editShowsExactOneAsGrantedAndRewritesEveryFlag() {
    QFETCH(QStringList, stored);
    QFETCH(QList<bool>, shown);
    m_office = test::seedSharesOffice(f());
    setFlagsOfAdminsOnDocs(stored.at(0), stored.at(1), stored.at(2));
    QVERIFY(f().start());

    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(Form8->mode, u"edit"_s);
        QCOMPARE(Form8->id_share_permit->text(), m_office.adminsOnDocs);
        QCOMPARE(Form8->share_id, m_office.docs);
        QCOMPARE(Form8->group_id, m_office.admins);
        QCOMPARE(Form8->group_name->text(), u"Админы"_s);
        const QList<QCheckBox*> boxes{Form8->CheckBox1, Form8->CheckBox2, Form8->CheckBox3};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(boxes.at(i)->isChecked(), shown.at(i));
            // Each box is turned after it was checked, so every flag has to be written with the
            // opposite of what was shown.
            toggle(boxes.at(i));
        }
        f().press(Form8->SpeedButton1);
    });
    f().press(Form1->SpeedButton32);

    // Every flag is written again from its box, as "1" or "0"; share and group stay.
    QStringList rewritten{m_office.docs, m_office.admins};
    // For example "yes", "1" and an empty text are shown as off, on, off and have to be stored as
    // 1, 0, 1. The odd texts are gone after one save.
    for (bool wasShown : shown)
        rewritten.append(wasShown ? u"0"_s : u"1"_s);
    // One row in all: the edit changed the right and added none.
    QCOMPARE(rights(), QList<QStringList>{rewritten});
    // Index 2 is full_access, as share and group come first in the list.
    QCOMPARE(f().column(Form1->DBGrid15, u"full_access"_s), QStringList{rewritten.at(2)});
    QVERIFY(!Form8->isVisible());
}

void ShareRightsTest::deleteRevokesTheCurrentRight() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    seed().right(o.docs, o.accountants, u"0"_s, u"0"_s, u"1"_s);
    QVERIFY(f().start());
    // The second row, the accountants' right; the first is the seeded one and has to stay.
    f().clickRow(Form1->DBGrid15, 1);

    f().press(Form1->SpeedButton31);

    QCOMPARE(rights(), (QList<QStringList>{{o.docs, o.admins, u"1"_s, u"0"_s, u"1"_s}}));
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), QStringList{u"Админы"_s});
    QCOMPARE(Form1->Label22->text(), u"Разрешения для (docs)"_s);
    // Revoking a right must leave the group itself, so both groups are still counted.
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_group"_s).value(0).value(0), u"2"_s);
}

void ShareRightsTest::infoByteForByte_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("granted");
    // The separator belongs to the first two texts and stays when nothing follows: full access
    // alone ends in "  , ". Two spaces stand before the comma.
    const QString full = u"Полный доступ  , "_s;
    const QString change = u"Изменение  , "_s;
    const QString read = u"Чтение"_s;
    QTest::newRow("none") << QStringList{u"0"_s, u"0"_s, u"0"_s} << QString();
    QTest::newRow("full access") << QStringList{u"1"_s, u"0"_s, u"0"_s} << full;
    QTest::newRow("change") << QStringList{u"0"_s, u"1"_s, u"0"_s} << change;
    QTest::newRow("read") << QStringList{u"0"_s, u"0"_s, u"1"_s} << read;
    QTest::newRow("full access, change") << QStringList{u"1"_s, u"1"_s, u"0"_s} << full + change;
    QTest::newRow("full access, read") << QStringList{u"1"_s, u"0"_s, u"1"_s} << full + read;
    QTest::newRow("change, read") << QStringList{u"0"_s, u"1"_s, u"1"_s} << change + read;
    QTest::newRow("all") << QStringList{u"1"_s, u"1"_s, u"1"_s} << full + change + read;
    QTest::newRow("empty texts") << QStringList{QString(), QString(), QString()} << QString();
    QTest::newRow("other texts") << QStringList{u"yes"_s, u" 1"_s, u"1 "_s} << QString();
    // "01" equals 1 as a number but not as a text, so it does not count as granted; only the
    // middle flag does.
    QTest::newRow("one among others") << QStringList{u"01"_s, u"1"_s, u"да"_s} << change;
}

void ShareRightsTest::infoByteForByte() {
    QFETCH(QStringList, stored);
    QFETCH(QString, granted);
    m_office = test::seedSharesOffice(f());
    setFlagsOfAdminsOnDocs(stored.at(0), stored.at(1), stored.at(2));
    QVERIFY(f().start());

    f().press(Form1->SpeedButton33);

    // The list of messages is compared as a whole, so a second message would fail as well.
    QCOMPARE(f().ui().messages(), QStringList{kInfoOfAdminsOnDocs + granted});
}

void ShareRightsTest::infoWithNoRight() {
    test::seedSharesOffice(f());
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid13, 1); // "print": no rights

    f().press(Form1->SpeedButton33);

    // Without a current right the group stays empty and no flag follows, but the frame of the text
    // is the same and the share is named.
    QCOMPARE(f().ui().messages(), QStringList{u"Ресурс:     print\n\r\n\rгруппа:    \n\r\n\r"
                                              u"------------------Доступ - разрешено:------------------- \n\r\n\r"_s});
    QVERIFY(f().ui().errors().isEmpty());
}

void ShareRightsTest::rightOfAGroupThatIsGoneIsNotListed() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    // No seeded group has this key. The row lies between two good ones, so the list has to leave
    // out one in the middle and still go on to the next.
    seed().right(o.docs, u"999"_s, u"1"_s, u"1"_s, u"1"_s);
    const QString accountantsOnDocs = seed().right(o.docs, o.accountants, u"0"_s, u"0"_s, u"1"_s);
    QVERIFY(f().start());

    // Three rights are stored on docs and two are listed.
    QCOMPARE(f().column(Form1->DBGrid15, u"id_share_permit"_s), (QStringList{o.adminsOnDocs, accountantsOnDocs}));
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), (QStringList{u"Админы"_s, u"Бухгалтеры"_s}));
}

void ShareRightsTest::deletingAGroupOnTheGroupsTabRemovesItsRights() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    seed().right(o.docs, o.accountants, u"0"_s, u"0"_s, u"1"_s);
    // A right on the second share too, so that removing the group's rights on the current share
    // alone would leave one behind.
    seed().right(o.print, o.admins, u"1"_s, u"1"_s, u"1"_s);
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid10, 0); // "Админы"

    f().press(Form1->SpeedButton23);

    // Of three rights, the two of the deleted group are gone, on docs and on print.
    QCOMPARE(rights(), (QList<QStringList>{{o.docs, o.accountants, u"0"_s, u"0"_s, u"1"_s}}));
    f().showTab(Form1->TabSheet5);
    QCOMPARE(f().column(Form1->DBGrid14, u"group_name"_s), QStringList{u"Бухгалтеры"_s});
    // The shares themselves outlive the group, including print, which now has no right at all.
    QCOMPARE(f().column(Form1->DBGrid13, u"share_name"_s), (QStringList{u"docs"_s, u"print"_s}));
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), QStringList{u"Бухгалтеры"_s});
}

ORVELLA_TEST_MAIN(ShareRightsTest)
#include "share_rights_test.moc"
