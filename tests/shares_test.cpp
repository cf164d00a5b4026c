// The shares of the tab "Ресурсы" through the real window and the share editor: Add, Edit, Del
// and Info, the address stored trimmed, and a share removed together with its rights or not at all.

#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "SharesOffice.h"
#include "dat.h"
#include "db_shares_.h"
#include "pk.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Puts a text into a box the way a paste does: how blanks, tabs and line breaks at its ends get
// into a one-line box.
void paste(QLineEdit* box, const QString& text) {
    // The text travels through the clipboard so that tabs, line breaks and control characters
    // reach the box together, as one insertion; typed one by one they would be key presses.
    QGuiApplication::clipboard()->setText(text);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // Proves that the box took the text unchanged, so any trimming a test sees afterwards was done
    // by the save and not by the box.
    QCOMPARE(box->text(), text);
}

} // namespace

// Each test seeds the tables first, then starts the program, presses buttons of the main window
// and compares both the stored rows and the grids. Whatever has to happen inside the share editor
// is handed to onModal before the press that opens it, because the editor is finished with by the
// time that press returns.
class SharesTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void addStoresTheAddressTrimmed_data();
    void addStoresTheAddressTrimmed();
    void editRewritesTheShareOnItsOwnMachine();
    void editKeepsTheShareOnItsMachineWithNoMachineSelected();
    void cancelWritesNothingAndTheNextAddStartsEmpty();
    void deleteRemovesTheShareWithItsRights();
    void deleteIsUndoneWhenRemovingTheRightsFails();
    void infoByteForByte_data();
    void infoByteForByte();

private:
    // Every share as name, machine, address and description, in the order of their keys.
    QList<QStringList> shares() {
        // The order by key is what the tests index by: at(0) is "docs", seeded first, and last()
        // is the share just added.
        return f().db().rows(
            u"SELECT share_name, id_machine, share_address, description FROM db_shares ORDER BY id_share"_s);
    }
    // Every right as share and group.
    QList<QStringList> rights() {
        return f().db().rows(u"SELECT id_share, id_group FROM db_share_permit ORDER BY id_share_permit"_s);
    }
};

void SharesTest::addStoresTheAddressTrimmed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The doubled backslashes are C++ escapes: the value itself begins with two backslashes and
    // has one before the share's name.
    const QString address = u"\\\\pc-01\\общие"_s;
    QTest::newRow("blanks") << u"   "_s + address + u"  "_s << address;
    QTest::newRow("tabs") << u"\t\t"_s + address + u"\t"_s << address;
    QTest::newRow("line breaks") << u"\r\n"_s + address + u"\n\r\n"_s << address;
    QTest::newRow("other control characters") << u"\x01\x1b"_s + address + u"\x1f\x07"_s << address;
    QTest::newRow("all of them") << u" \t\r\n\x01 "_s + address + u"\x1f \n\t"_s << address;
    // Typed and expected texts are equal here: only the ends may be trimmed, so the double blank
    // and the tab inside must survive.
    QTest::newRow("inner blanks and tabs kept")
        << u"\\\\pc-01\\мои  документы\tархив"_s << u"\\\\pc-01\\мои  документы\tархив"_s;
    // A no-break space (160) and DEL (127) are not among the characters 0 to 32.
    QTest::newRow("characters above 32 kept") << u"\u00a0"_s + address + u"\x7f"_s << u"\u00a0"_s + address + u"\x7f"_s;
    // Trimming leaves nothing, and the share is still saved, with an empty address. QCOMPARE
    // treats a null QString and an empty one as equal.
    QTest::newRow("nothing but blanks") << u" \t\r\n "_s << QString();
}

void SharesTest::addStoresTheAddressTrimmed() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const test::SharesOffice o = test::seedSharesOffice(f());
    QVERIFY(f().start());

    // Carries the outcome out of the handler. It stays false if the editor never opens, or if a
    // failed comparison leaves the handler early, so the check after the press catches both.
    bool saved = false;
    f().ui().onModal([&](platform::Form& form) {
        QCOMPARE(&form, static_cast<platform::Form*>(Form7));
        QCOMPARE(Form7->mode, u"add"_s);
        // No machine was clicked: the start itself leaves pc-01 current, and the new share goes to
        // it.
        QCOMPARE(Form7->machine_id, o.pc1);
        // A share that is not stored yet carries the key 0.
        QCOMPARE(Form7->id_share->text(), u"0"_s);
        QCOMPARE(Form7->share_name->text(), QString());
        QCOMPARE(Form7->share_address->text(), QString());
        QCOMPARE(Form7->description->text(), QString());
        // The name repeats an existing one, blanks around it: both are kept, as is the description.
        f().type(Form7->share_name, u" docs "_s);
        paste(Form7->share_address, typed);
        f().type(Form7->description, u" первая строка \nвторая "_s);
        f().press(Form7->SpeedButton1);
        saved = !Form7->isVisible();
    });
    f().press(Form1->SpeedButton26);

    QVERIFY(saved);
    // Three seeded shares and the new one.
    QCOMPARE(shares().size(), 4);
    QCOMPARE(shares().last(), (QStringList{u" docs "_s, o.pc1, stored, u" первая строка \nвторая "_s}));
    // The grid lists the shares of pc-01 alone, so "backup" of pc-02 is absent, and the new share
    // shows up without a click to reload.
    QCOMPARE(f().column(Form1->DBGrid13, u"share_name"_s), (QStringList{u"docs"_s, u"print"_s, u" docs "_s}));
    QCOMPARE(f().column(Form1->DBGrid13, u"share_address"_s).last(), stored);
    QVERIFY(f().ui().errors().isEmpty());
}

void SharesTest::editRewritesTheShareOnItsOwnMachine() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid13, 0);

    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(Form7->mode, u"edit"_s);
        QCOMPARE(Form7->id_share->text(), o.docs);
        QCOMPARE(Form7->share_name->text(), u"docs"_s);
        QCOMPARE(Form7->share_address->text(), u"\\\\pc-01\\docs"_s);
        QCOMPARE(Form7->description->text(), u"  Документы\r\nотдела "_s);
        QCOMPARE(Form7->machine_id, o.pc1);
        // Selecting first makes the typed name replace "docs" instead of being added to it.
        Form7->share_name->selectAll();
        f().type(Form7->share_name, u"Документы"_s);
        paste(Form7->share_address, u" \\\\srv\\docs\r\n"_s);
        // Moves the cursor behind the last character, so that the next text is appended to the
        // description.
        QTest::keyClick(Form7->description, Qt::Key_End, Qt::ControlModifier);
        f().type(Form7->description, u"\nархив"_s);
        f().press(Form7->SpeedButton1);
    });
    f().press(Form1->SpeedButton28);

    // The description already breaks its lines with \r\n, and the typed \n is stored as \r\n as
    // well. In the add test, where the description starts empty, the typed \n is stored as it is.
    QCOMPARE(shares().at(0),
             (QStringList{u"Документы"_s, o.pc1, u"\\\\srv\\docs"_s, u"  Документы\r\nотдела \r\nархив"_s}));
    QCOMPARE(shares().at(1), (QStringList{u"print"_s, o.pc1, u"\\\\pc-01\\print"_s, QString()}));
    QCOMPARE(f().column(Form1->DBGrid13, u"share_name"_s), (QStringList{u"Документы"_s, u"print"_s}));
    // The heading and the list of rights still belong to the edited share, now under its new name.
    QCOMPARE(Form1->Label22->text(), u"Разрешения для (Документы)"_s);
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), (QStringList{u"Админы"_s}));
}

void SharesTest::editKeepsTheShareOnItsMachineWithNoMachineSelected() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    seed().workingGroup(u"Склад"_s);
    QVERIFY(f().start());
    // A working group with no machines: no machine is selected, while the shares of pc-01 stay
    // listed.
    f().clickRow(Form1->DBGrid1, 1);
    // Confirms the precondition: the machine list is empty, so the editor cannot get the machine
    // from there.
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), QStringList());
    f().clickRow(Form1->DBGrid13, 0);
    QCOMPARE(f().column(Form1->DBGrid13, u"share_name"_s), (QStringList{u"docs"_s, u"print"_s}));

    f().ui().onModal([&](platform::Form&) {
        // The machine has to come from the share being edited. Taken from the empty machine list,
        // it would be lost on saving, although nothing was changed in the editor.
        QCOMPARE(Form7->machine_id, o.pc1);
        f().press(Form7->SpeedButton1);
    });
    f().press(Form1->SpeedButton28);

    QCOMPARE(shares().at(0), (QStringList{u"docs"_s, o.pc1, u"\\\\pc-01\\docs"_s, u"  Документы\r\nотдела "_s}));
}

void SharesTest::cancelWritesNothingAndTheNextAddStartsEmpty() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    QVERIFY(f().start());
    const QList<QStringList> before = shares();

    f().ui().onModal([&](platform::Form&) {
        f().type(Form7->share_name, u" изменено"_s);
        paste(Form7->share_address, u"\\\\other"_s);
        f().press(Form7->SpeedButton2);
        QVERIFY(!Form7->isVisible());
    });
    f().press(Form1->SpeedButton28);
    QCOMPARE(shares(), before);

    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(Form7->mode, u"add"_s);
        QCOMPARE(Form7->id_share->text(), u"0"_s);
        QCOMPARE(Form7->machine_id, o.pc1);
        QCOMPARE(Form7->share_name->text(), QString());
        QCOMPARE(Form7->share_address->text(), QString());
        QCOMPARE(Form7->description->text(), QString());
    });
    f().press(Form1->SpeedButton26);
    // One editor for the edit and one for the add. Without this count, an editor that never opened
    // would skip the checks in its handler unnoticed.
    QCOMPARE(f().ui().modalForms().size(), 2);
    QCOMPARE(shares(), before);
}

void SharesTest::deleteRemovesTheShareWithItsRights() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    // "docs" now has two rights and "print" has one: the removal must take both of the first and
    // leave the other, though it names the same group "Админы".
    seed().right(o.docs, o.accountants, u"0"_s, u"0"_s, u"1"_s);
    seed().right(o.print, o.admins, u"1"_s, u"1"_s, u"1"_s);
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid13, 0);

    f().press(Form1->SpeedButton27);

    QCOMPARE(f().db().rows(u"SELECT share_name FROM db_shares ORDER BY id_share"_s),
             (QList<QStringList>{{u"print"_s}, {u"backup"_s}}));
    QCOMPARE(rights(), (QList<QStringList>{{o.print, o.admins}}));
    // Only the rights go: both user groups they referred to stay.
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_group"_s).value(0).value(0), u"2"_s);
    QCOMPARE(f().column(Form1->DBGrid13, u"share_name"_s), (QStringList{u"print"_s}));
    // The next share becomes current, and the heading and the rights shown follow it.
    QCOMPARE(Form1->Label22->text(), u"Разрешения для (print)"_s);
    QCOMPARE(f().column(Form1->DBGrid15, u"group_name"_s), (QStringList{u"Админы"_s}));
    QVERIFY(f().ui().errors().isEmpty());
}

void SharesTest::deleteIsUndoneWhenRemovingTheRightsFails() {
    const test::SharesOffice o = test::seedSharesOffice(f());
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid13, 0);
    const QList<QStringList> before = shares();
    // The rights cannot be removed while their table is away: the second step fails.
    f().db().exec(u"ALTER TABLE db_share_permit RENAME TO db_share_permit_away"_s);

    f().press(Form1->SpeedButton27);

    QCOMPARE(f().ui().errors().size(), 1);
    // The table must have its name back before rights() can read it.
    f().db().exec(u"ALTER TABLE db_share_permit_away RENAME TO db_share_permit"_s);
    QCOMPARE(shares(), before);
    QCOMPARE(rights(), (QList<QStringList>{{o.docs, o.admins}}));
    QCOMPARE(f().column(Form1->DBGrid13, u"share_name"_s), (QStringList{u"docs"_s, u"print"_s}));

    // The connection is back to statements of their own: the next removal goes through whole.
    f().press(Form1->SpeedButton27);
    // Still the one error from the failed attempt, so the second removal raised none.
    QCOMPARE(f().ui().errors().size(), 1);
    // Of three shares two remain. The only seeded right was on "docs", so an empty list of rights
    // shows that it went along with its share.
    QCOMPARE(shares().size(), 2);
    QVERIFY(rights().isEmpty());
}

void SharesTest::infoByteForByte_data() {
    QTest::addColumn<int>("machineRow");
    QTest::addColumn<int>("shareRow");
    QTest::addColumn<QString>("text");
    // The description as stored, blanks and line breaks included.
    QTest::newRow("docs") << 0 << 0
                          << u"название:     docs\n\r\n\rадрес:    \\\\pc-01\\docs\n\r\n\r"
                             u"------------------описание------------------- \n\r\n\r  Документы\r\nотдела "_s;
    QTest::newRow("empty description") << 0 << 1
                                       << u"название:     print\n\r\n\rадрес:    \\\\pc-01\\print\n\r\n\r"
                                          u"------------------описание------------------- \n\r\n\r"_s;
    // Row 2 is pc-03, which has no shares, and -1 means that no share is clicked. The headings are
    // still shown, with nothing after them.
    QTest::newRow("no share") << 2 << -1
                              << u"название:     \n\r\n\rадрес:    \n\r\n\r"
                                 u"------------------описание------------------- \n\r\n\r"_s;
}

void SharesTest::infoByteForByte() {
    QFETCH(int, machineRow);
    QFETCH(int, shareRow);
    QFETCH(QString, text);
    const test::SharesOffice o = test::seedSharesOffice(f());
    // Added after the two seeded machines, it takes row 2 of the machine list.
    seed().machine({.name = u"pc-03"_s, .workingGroup = o.office});
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid2, machineRow);
    if (shareRow >= 0)
        f().clickRow(Form1->DBGrid13, shareRow);

    f().press(Form1->SpeedButton29);

    // Compares the whole list, so exactly one message may appear, and its \n\r\n\r sequences must
    // match character for character.
    QCOMPARE(f().ui().messages(), QStringList{text});
    QVERIFY(f().ui().errors().isEmpty());
}

ORVELLA_TEST_MAIN(SharesTest)
#include "shares_test.moc"
