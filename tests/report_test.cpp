// The machine summary of the tab "Сводка по машине", through the real window: "GO !" pressed
// on the selected machine, the text compared byte for byte with what the view was given.

#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "SetupSupport.h"
#include "dat.h"
#include "pk.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A statement run on the seeded inventory before the program starts.
struct Change {
    // The text may hold named placeholders such as :d; params then gives their values in the order
    // they stand in the statement.
    QString sql;
    // The empty default lets a table row write a bare {u"DELETE FROM db_net_hub"_s} when the
    // statement has nothing to bind.
    QStringList params = {};
};

// The report's text: every line followed by a carriage return and a line feed.
QString report(std::initializer_list<QStringList> sections) {
    // The sections are joined without any separator between them: underscore, dash and blank lines
    // are part of the sections themselves. A section left out of the list therefore leaves no
    // trace, which is how the edge cases describe a missing hub or group.
    QString text;
    for (const QStringList& lines : sections) {
        for (const QString& line : lines)
            text += line + u"\r\n"_s;
    }
    return text;
}

// The space and the exclamation mark have to come through unchanged when the password is shown,
// since the line is compared whole.
const QString kPassword = u"Kr3d!t 2024"_s;
// The keys of the worked example's rows, given on insert so that every table's keys differ.
const QString kMachine = u"12"_s;
const QString kBuh = u"3"_s;
const QString kPetrov = u"7"_s;
const QString kAccountants = u"5"_s;
const QString kDocs = u"9"_s;

// The worked example, section by section: a machine BUH1 (number 12) on port 5 of HUB1 in the
// working group BUH, one user petrov, who is allowed local logon and is the only member of the
// group Бухгалтеры, and one share DOCS on which that group may change and read.
const QStringList kCard{
    u"Номер    : 12"_s,
    u"Имя      : BUH1"_s,
    u"__________________________________________"_s,
    u"Инвентарный № : 117"_s,
    u"Модель        : Pentium - III-800"_s,
    u"Владелец      : Петров"_s,
    u"Отдел         : Бухгалтерия"_s,
    u"Кабинет          : 12"_s,
    u"__________________________________________"_s,
    u"IP адрес : 192.168.0.21"_s,
    u"Маска    : 255.255.255.0"_s,
    u"Номер UTP кабеля : 5"_s,
};
const QStringList kHub{
    u"Хаб                : HUB1"_s,
    u"Колличество портов : 16"_s,
    u"Описание хаба"_s,
    u"---------------------------------------------"_s,
    u"коридор, 2 этаж"_s,
};
// Both underscore lines, the one above and the one below, belong to this section. When the
// machine's working group is not found they go with it, and the hub's description is followed
// directly by "Описание машины".
const QStringList kWorkingGroup{
    u"__________________________________________"_s,
    u"Рабочая группа  : BUH"_s,
    u"Описание группы"_s,
    u"---------------------------------------------"_s,
    u"бухгалтерия"_s,
    u"__________________________________________"_s,
};
const QStringList kMachineDescription{
    u"Описание машины"_s,
    u"---------------------------------------------"_s,
    u"рабочее место бухгалтера"_s,
    u"__________________________________________"_s,
};
// A function because the password line is the one part that differs between the runs. The line of
// 37 spaces opens a user's entry, so it comes again before a second user, while the underscore
// line closes the whole list once.
QStringList users(const QString& passwordShown) {
    return {
        u"Зарегистрированы пользователи:"_s,
        QString(37, u' '),
        u"1. Пользователь : petrov"_s,
        u"Пароль       : "_s + passwordShown,
        u"Описание"_s,
        u"---------------------------------------------"_s,
        u"главный бухгалтер"_s,
        u"---------------------------------------------"_s,
        u"__________________________________________"_s,
    };
}
// Eight asterisks stand here for a password of eleven characters, so the mask does not follow the
// password's length.
const QString kHidden = u"********"_s;
// The example has entries in this access list alone. The other three are empty and leave no
// heading in the report, so they have no section here.
const QStringList kLocalAllowed{
    u"Пользователи группы db_local_users_allow (разрешен локальный вход):"_s,
    QString(16, u' '),
    u"1.petrov"_s,
    u"__________________________________________"_s,
};
// Kept apart from kMembers because a group without members still prints this heading, but neither
// "Пользователи : " nor the underscore line after it.
const QStringList kGroupHeading{
    u"Группы пользователей:"_s,
    QString(26, u' '),
    u"1.Группа :  Бухгалтеры"_s,
};
// Here a space follows the number ("1. petrov"), while the access lists write "1.petrov". The
// comparison is byte for byte, so the two forms must not be unified.
const QStringList kMembers{
    u"Пользователи : "_s,
    u"1. petrov"_s,
    u"__________________________________________"_s,
};
// Ends with dashes and no underscore line: that line belongs to kRights and is missing when nobody
// holds a right on the share.
const QStringList kShare{
    u"Общие ресурсы : "_s, QString(28, u' '),
    u"1.Имя     : DOCS"_s, u"Адрес   : D:\\DOCS"_s,
    u"Описание"_s,         u"---------------------------------------------"_s,
    u"документы отдела"_s, u"---------------------------------------------"_s,
};
// The flags 0, 1, 1 of the seeded right give " Изменение ," and " Чтение.". Each right brings its
// own leading space, which after the two spaces behind the colon makes three.
const QStringList kRights{
    u"Разрешения (доступ) :"_s,
    u"1.Группа  Бухгалтеры :   Изменение , Чтение."_s,
    u"__________________________________________"_s,
};

// The order of the sections is the order in which the report prints them; edge cases that drop a
// section repeat this list without it.
QString exampleReport(const QString& passwordShown) {
    return report({kCard, kHub, kWorkingGroup, kMachineDescription, users(passwordShown), kLocalAllowed, kGroupHeading,
                   kMembers, kShare, kRights});
}

// The worked example as the program shows it at start, passwords hidden, with some of its lines
// replaced: each pair is a whole line of the example and the text that stands there instead.
QString exampleWith(const QList<std::pair<QString, QString>>& lines) {
    // The line break put in front gives the first line a break before it like any other, so that
    // it can be matched too. The last statement cuts these two characters off again.
    QString text = u"\r\n"_s + exampleReport(kHidden);
    for (const auto& [line, replacement] : lines) {
        // The breaks on both sides make the match a whole line, so that a text which also occurs
        // inside a longer line is not touched there.
        const QString whole = u"\r\n"_s + line + u"\r\n"_s;
        // A line that is missing or stands there twice, such as the row of dashes, would make the
        // expected text wrong without notice, so the run is aborted. The count is taken on the
        // text as the earlier pairs left it.
        if (text.count(whole) != 1)
            qFatal("not a line of the example: %s", qPrintable(line));
        // An empty replacement leaves two breaks in a row, that is, an empty line in place of the
        // old one; the line itself does not disappear.
        text.replace(whole, u"\r\n"_s + replacement + u"\r\n"_s);
    }
    return text.mid(2);
}

} // namespace

// Lets the test table hold a list of changes as a column that QFETCH can read back. It has to
// stand outside any namespace and after Change is complete.
Q_DECLARE_METATYPE(QList<Change>)

class ReportTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void workedExample_data();
    void workedExample();
    void edgeCases_data();
    void edgeCases();
    void severalOfEachNumberedFromOne();
    void viewChangesOnlyOnPress();
    void noMachineEmptiesTheView();
    void anErrorLeavesThePreviousReport();
    void viewIsReadOnlyFixedPitchAndCopyable();
    void terminalPrintsTheWindowsText_data();
    void terminalPrintsTheWindowsText();
    void terminalRefusesAnUnclearMachine_data();
    void terminalRefusesAnUnclearMachine();

private:
    void seedWorkedExample();
    void apply(const QList<Change>& changes);
    // Presses "GO !" and returns what the view then holds.
    QString pressGo();
    void showPasswords();
};

// Qt Test calls this before each test function and again before each row of its data, so a row's
// changes start from the seeded example. The program is not started here: a test first makes its
// own changes and then calls start().
void ReportTest::init() {
    ProgramTest::init();
    seedWorkedExample();
}

void ReportTest::seedWorkedExample() {
    f().insert(u"db_working_group"_s, {u"id_working_group"_s, u"working_group_name"_s, u"description"_s},
               {kBuh, u"BUH"_s, u"бухгалтерия"_s});
    // The hub gets no key of ours because the machine refers to it by name, "HUB1" in net_hub.
    // That is also why two hubs of one name are a case worth testing.
    f().insert(u"db_net_hub"_s, {u"net_hub_name"_s, u"number_ports"_s, u"description"_s},
               {u"HUB1"_s, u"16"_s, u"коридор, 2 этаж"_s});
    // The number, the room and their lines in the card are both 12 here, but they come from
    // separate columns. model_name and model are printed on one line as "Pentium - III-800".
    f().insert(u"db_machine"_s,
               {u"id_machine"_s, u"machine_name"_s, u"ip_address"_s, u"net_mask"_s, u"id_working_group"_s,
                u"inventory_number"_s, u"model_name"_s, u"model"_s, u"owner"_s, u"division"_s, u"room"_s,
                u"id_utp_cable"_s, u"net_hub"_s, u"description"_s},
               {kMachine, u"BUH1"_s, u"192.168.0.21"_s, u"255.255.255.0"_s, kBuh, u"117"_s, u"Pentium"_s, u"III-800"_s,
                u"Петров"_s, u"Бухгалтерия"_s, u"12"_s, u"5"_s, u"HUB1"_s, u"рабочее место бухгалтера"_s});
    f().insert(u"db_users"_s, {u"id_user"_s, u"user_name"_s, u"user_password"_s, u"id_machine"_s, u"description"_s},
               {kPetrov, u"petrov"_s, kPassword, kMachine, u"главный бухгалтер"_s});
    f().insert(u"db_local_users_allow"_s, {u"id_user"_s, u"id_machine"_s}, {kPetrov, kMachine});
    // The group's description is seeded although the expected report has no line for it, so
    // printing it would fail the comparison.
    f().insert(u"db_group"_s, {u"id_group"_s, u"id_machine"_s, u"group_name"_s, u"description"_s},
               {kAccountants, kMachine, u"Бухгалтеры"_s, u"группа отдела"_s});
    f().insert(u"db_group_and_users"_s, {u"id_user"_s, u"id_group"_s}, {kPetrov, kAccountants});
    f().insert(u"db_shares"_s, {u"id_share"_s, u"share_name"_s, u"id_machine"_s, u"share_address"_s, u"description"_s},
               {kDocs, u"DOCS"_s, kMachine, u"D:\\DOCS"_s, u"документы отдела"_s});
    f().insert(u"db_share_permit"_s, {u"id_share"_s, u"id_group"_s, u"full_access"_s, u"changes"_s, u"reading"_s},
               {kDocs, kAccountants, u"0"_s, u"1"_s, u"1"_s});
}

// Statements run in the order given, and the later ones rely on it: the rights case first empties
// db_share_permit and then fills it. Call this before start(), so that the program reads the
// inventory as changed.
void ReportTest::apply(const QList<Change>& changes) {
    for (const Change& change : changes)
        f().db().exec(change.sql, change.params);
}

// Errors are not checked here, because one test expects the press to fail; callers look at
// f().ui().errors() themselves.
QString ReportTest::pressGo() {
    f().press(Form1->SpeedButton34);
    return Form1->RichEdit2->text();
}

// Unchecks "Не показывать пароль" on the tab "Пользователи" with a click on its box.
void ReportTest::showPasswords() {
    // The check box has to be on the visible tab to take a mouse click.
    f().showTab(Form1->TabSheet2);
    // Six pixels from the left edge at half the height lands on the box itself, whatever the width
    // of the widget or its label.
    QTest::mouseClick(Form1->CheckBox2, Qt::LeftButton, {}, QPoint(6, Form1->CheckBox2->height() / 2));
    // A failed QVERIFY leaves only this helper, not the test that called it; the failure is
    // recorded all the same, and the caller goes on.
    QVERIFY(!Form1->CheckBox2->isChecked());
}

void ReportTest::workedExample_data() {
    QTest::addColumn<bool>("hidePasswords");
    QTest::addColumn<QString>("passwordShown");
    QTest::newRow("passwords shown") << false << kPassword;
    QTest::newRow("passwords hidden, as at start") << true << kHidden;
}

void ReportTest::workedExample() {
    QFETCH(bool, hidePasswords);
    QFETCH(QString, passwordShown);
    QVERIFY(f().start());
    if (!hidePasswords)
        showPasswords();
    // For the hidden row nothing has been clicked, so this also shows that the program starts with
    // the box checked.
    QCOMPARE(Form1->CheckBox2->isChecked(), hidePasswords);
    // No row was clicked either: the example's machine is the selected one right after the start.
    QCOMPARE(Form1->Label24->text(), u"BUH1"_s);
    QCOMPARE(pressGo(), exampleReport(passwordShown));
    QVERIFY(f().ui().errors().isEmpty());
}

void ReportTest::edgeCases_data() {
    QTest::addColumn<QList<Change>>("changes");
    QTest::addColumn<QString>("expected");

    // The machine still names HUB1, but no such row exists. The hub's section is left out whole,
    // while the card keeps its cable number 5.
    QTest::newRow("no hub of that name") << QList<Change>{{u"DELETE FROM db_net_hub"_s}}
                                         << report({kCard, kWorkingGroup, kMachineDescription, users(kHidden),
                                                    kLocalAllowed, kGroupHeading, kMembers, kShare, kRights});
    // The working group BUH itself stays in the inventory; it is the machine that now points to
    // the number 999, which no group has.
    QTest::newRow("no such working group, no underscore lines for it")
        << QList<Change>{{u"UPDATE db_machine SET id_working_group = :none"_s, {u"999"_s}}}
        << report({kCard, kHub, kMachineDescription, users(kHidden), kLocalAllowed, kGroupHeading, kMembers, kShare,
                   kRights});
    QTest::newRow("neither hub nor working group")
        << QList<Change>{{u"DELETE FROM db_net_hub"_s}, {u"DELETE FROM db_working_group"_s}}
        << report(
               {kCard, kMachineDescription, users(kHidden), kLocalAllowed, kGroupHeading, kMembers, kShare, kRights});

    // The five values are NULL, an empty text, blanks, and a mix of breaks and a tab. Each ends as
    // one empty line, with the headings and dashes around it kept.
    QTest::newRow("empty, null and blank descriptions write empty lines")
        << QList<Change>{{u"UPDATE db_net_hub SET description = NULL"_s},
                         {u"UPDATE db_working_group SET description = :d"_s, {u""_s}},
                         {u"UPDATE db_machine SET description = :d"_s, {u"   "_s}},
                         {u"UPDATE db_users SET description = :d"_s, {u"\r\n\t \r\n"_s}},
                         {u"UPDATE db_shares SET description = NULL"_s}}
        << exampleWith({{u"коридор, 2 этаж"_s, u""_s},
                        {u"бухгалтерия"_s, u""_s},
                        {u"рабочее место бухгалтера"_s, u""_s},
                        {u"главный бухгалтер"_s, u""_s},
                        {u"документы отдела"_s, u""_s}});
    // Blanks, tabs, breaks and the control characters 0x01 and 0x1f go from both ends, while
    // whatever stands between the first and the last visible character stays: a lone carriage
    // return, two line feeds in a row, a double space. So "  документы  отдела  " becomes
    // "документы  отдела".
    QTest::newRow("descriptions lose what surrounds them, keep their inner breaks")
        << QList<Change>{{u"UPDATE db_net_hub SET description = :d"_s, {u" \tкоридор,\r\n 2 этаж \r\n"_s}},
                         {u"UPDATE db_working_group SET description = :d"_s, {u"\r\n\r\nбух\n\nгалтерия\r\n\r\n"_s}},
                         {u"UPDATE db_machine SET description = :d"_s, {u"\x01\x1f место\r\n\tбухгалтера \x1f"_s}},
                         {u"UPDATE db_users SET description = :d"_s, {u"главный\r\r бухгалтер\n"_s}},
                         {u"UPDATE db_shares SET description = :d"_s, {u"  документы  отдела  "_s}}}
        << exampleWith({{u"коридор, 2 этаж"_s, u"коридор,\r\n 2 этаж"_s},
                        {u"бухгалтерия"_s, u"бух\n\nгалтерия"_s},
                        {u"рабочее место бухгалтера"_s, u"место\r\n\tбухгалтера"_s},
                        {u"главный бухгалтер"_s, u"главный\r\r бухгалтер"_s},
                        {u"документы отдела"_s, u"документы  отдела"_s}});

    // The headings of users, access lists, groups and shares vanish with their rows. The machine's
    // description keeps its heading, since it belongs to the machine's own row.
    QTest::newRow("every section empty: the card and the machine's description")
        << QList<Change>{{u"DELETE FROM db_net_hub"_s}, {u"DELETE FROM db_working_group"_s},
                         {u"DELETE FROM db_users"_s},   {u"DELETE FROM db_local_users_allow"_s},
                         {u"DELETE FROM db_group"_s},   {u"DELETE FROM db_group_and_users"_s},
                         {u"DELETE FROM db_shares"_s},  {u"DELETE FROM db_share_permit"_s}}
        << report({kCard, kMachineDescription});
    QTest::newRow("a group without members, a share without rights")
        << QList<Change>{{u"DELETE FROM db_group_and_users"_s}, {u"DELETE FROM db_share_permit"_s}}
        << report(
               {kCard, kHub, kWorkingGroup, kMachineDescription, users(kHidden), kLocalAllowed, kGroupHeading, kShare});

    // Entries of users and groups that no longer exist are not listed, and not counted.
    const QString ghost = u"999"_s;
    // The user 999 is the sole entry of db_net_users_deny, so that list must not even get its
    // heading. In the other three tables the entry stands beside a real one, and no line numbered
    // 2 may appear.
    QTest::newRow("entries whose user or group is gone")
        << QList<Change>{{u"INSERT INTO db_local_users_allow (id_user, id_machine) VALUES (:u, :m)"_s,
                          {ghost, kMachine}},
                         {u"INSERT INTO db_net_users_deny (id_user, id_machine) VALUES (:u, :m)"_s, {ghost, kMachine}},
                         {u"INSERT INTO db_group_and_users (id_user, id_group) VALUES (:u, :g)"_s,
                          {ghost, kAccountants}},
                         {u"INSERT INTO db_share_permit (id_share, id_group, full_access, changes, reading) "
                          u"VALUES (:s, :g, '1', '1', '1')"_s,
                          {kDocs, ghost}}}
        << exampleReport(kHidden);

    // Every combination of the three flags, and texts near "1" that grant nothing.
    QList<Change> rights{{u"DELETE FROM db_share_permit"_s}};
    // Each row holds full access, changes and reading, in that order, and its position is the
    // number the report gives it. The ninth and tenth rows hold near misses such as " 1", "01" and
    // "true".
    const QList<QStringList> flags{{u"0"_s, u"0"_s, u"0"_s},   {u"1"_s, u"0"_s, u"0"_s}, {u"0"_s, u"1"_s, u"0"_s},
                                   {u"0"_s, u"0"_s, u"1"_s},   {u"1"_s, u"1"_s, u"0"_s}, {u"1"_s, u"0"_s, u"1"_s},
                                   {u"0"_s, u"1"_s, u"1"_s},   {u"1"_s, u"1"_s, u"1"_s}, {u" 1"_s, u"01"_s, u"1 "_s},
                                   {u""_s, u"да"_s, u"true"_s}};
    for (const QStringList& granted : flags) {
        // Appending the three flags to the share and the group gives the five values for :s, :g,
        // :f, :c and :r.
        rights.append({u"INSERT INTO db_share_permit (id_share, id_group, full_access, changes, reading) "
                       u"VALUES (:s, :g, :f, :c, :r)"_s,
                       QStringList{kDocs, kAccountants} + granted});
    }
    // The part shared by the ten lines, from the dot after the number to the two spaces after the
    // colon. A right that grants nothing is still listed and ends right there, with both spaces.
    const QString right = u".Группа  Бухгалтеры :  "_s;
    // One line of the example gives way to ten, joined by line breaks. The comma belongs to the
    // right before it and is not dropped at the end: the fifth row, flags 1, 1, 0, gives " Полный
    // доступ , Изменение ,", and a full stop comes only with reading.
    QTest::newRow("rights: every combination of flags, only the exact text 1 grants")
        << rights
        << exampleWith(
               {{u"1.Группа  Бухгалтеры :   Изменение , Чтение."_s,
                 QStringList{u"1"_s + right, u"2"_s + right + u" Полный доступ ,"_s, u"3"_s + right + u" Изменение ,"_s,
                             u"4"_s + right + u" Чтение."_s, u"5"_s + right + u" Полный доступ , Изменение ,"_s,
                             u"6"_s + right + u" Полный доступ , Чтение."_s, u"7"_s + right + u" Изменение , Чтение."_s,
                             u"8"_s + right + u" Полный доступ , Изменение , Чтение."_s, u"9"_s + right,
                             u"10"_s + right}
                     .join(u"\r\n"_s)}});

    // The second HUB1 has 24 ports and another description. The report must neither print it nor
    // mix it with the first: it still says 16 and "коридор, 2 этаж", once.
    QTest::newRow("two hubs of one name: the first one found")
        << QList<Change>{{u"INSERT INTO db_net_hub (net_hub_name, number_ports, description) VALUES (:n, :p, :d)"_s,
                          {u"HUB1"_s, u"24"_s, u"подвал"_s}}}
        << exampleReport(kHidden);
}

void ReportTest::edgeCases() {
    QFETCH(QList<Change>, changes);
    QFETCH(QString, expected);
    apply(changes);
    QVERIFY(f().start());
    // Some changes remove the hub or working group the machine belongs to. This makes sure the
    // machine is still in the list, so that a wrong report is not simply the result of having no
    // machine selected.
    QCOMPARE(f().column(Form1->DBGrid16, u"machine_name"_s), QStringList{u"BUH1"_s});
    QCOMPARE(pressGo(), expected);
    QVERIFY(f().ui().errors().isEmpty());
}

void ReportTest::severalOfEachNumberedFromOne() {
    // Keys in every joined list rise in the same order as the rows they join with, so that the
    // order the engine returns does not depend on which side it reads first.
    test::OfficeBuilder b = seed();
    const QString ivanov = b.user(u"ivanov"_s, u"i-pass"_s, kMachine, u"кассир"_s);
    b.listEntry(u"db_local_users_allow"_s, ivanov, kMachine);
    b.listEntry(u"db_net_users_allow"_s, kPetrov, kMachine);
    b.listEntry(u"db_net_users_allow"_s, ivanov, kMachine);
    // ivanov is the second user elsewhere but alone in this list, so he must be number 1 here: the
    // numbers count the lines of a list, not the users.
    b.listEntry(u"db_net_users_deny"_s, ivanov, kMachine);
    b.member(ivanov, kAccountants);
    const QString cashiers = b.group(kMachine, u"Кассиры"_s);
    // ivanov is in both groups, so he is printed as "2. ivanov" under the first and "1. ivanov"
    // under the second.
    b.member(ivanov, cashiers);
    b.right(kDocs, cashiers, u"0"_s, u"0"_s, u"1"_s);
    const QString cash = b.share(u"CASH"_s, kMachine, u"E:\\CASH"_s, u"касса"_s);
    b.right(cash, cashiers, u"1"_s, u"1"_s, u"1"_s);
    // Another machine's rows stay out of this machine's report.
    b.user(u"stranger"_s, {}, u"13"_s);
    // No machine 13 is inserted; its number serves only to attach a user, a group and a share to
    // something other than machine 12.
    b.group(u"13"_s, u"Чужие"_s);
    b.share(u"OTHER"_s, u"13"_s);

    QVERIFY(f().start());
    // With the passwords shown, each user's line must carry that user's own password; masked, the
    // two lines would look alike and a mix-up would go unseen.
    showPasswords();
    const QString dashes = u"---------------------------------------------"_s;
    const QString underscores = u"__________________________________________"_s;
    // Written out line by line because the separators repeat differently. Users share one closing
    // underscore line, while each group and each share closes with its own; the lines of 37, 26
    // and 28 spaces come before each entry. db_local_users_deny stays empty and has no heading.
    QCOMPARE(pressGo(), report({kCard,
                                kHub,
                                kWorkingGroup,
                                kMachineDescription,
                                {
                                    u"Зарегистрированы пользователи:"_s,
                                    QString(37, u' '),
                                    u"1. Пользователь : petrov"_s,
                                    u"Пароль       : "_s + kPassword,
                                    u"Описание"_s,
                                    dashes,
                                    u"главный бухгалтер"_s,
                                    dashes,
                                    QString(37, u' '),
                                    u"2. Пользователь : ivanov"_s,
                                    u"Пароль       : i-pass"_s,
                                    u"Описание"_s,
                                    dashes,
                                    u"кассир"_s,
                                    dashes,
                                    underscores,
                                    u"Пользователи группы db_local_users_allow (разрешен локальный вход):"_s,
                                    QString(16, u' '),
                                    u"1.petrov"_s,
                                    u"2.ivanov"_s,
                                    underscores,
                                    u"Пользователи группы db_net_users_allow (разрешен сетевой доступ):"_s,
                                    QString(16, u' '),
                                    u"1.petrov"_s,
                                    u"2.ivanov"_s,
                                    underscores,
                                    u"Пользователи группы db_net_users_deny (запрещен сетевой доступ):"_s,
                                    QString(16, u' '),
                                    u"1.ivanov"_s,
                                    underscores,
                                    u"Группы пользователей:"_s,
                                    QString(26, u' '),
                                    u"1.Группа :  Бухгалтеры"_s,
                                    u"Пользователи : "_s,
                                    u"1. petrov"_s,
                                    u"2. ivanov"_s,
                                    underscores,
                                    QString(26, u' '),
                                    u"2.Группа :  Кассиры"_s,
                                    u"Пользователи : "_s,
                                    u"1. ivanov"_s,
                                    underscores,
                                    u"Общие ресурсы : "_s,
                                    QString(28, u' '),
                                    u"1.Имя     : DOCS"_s,
                                    u"Адрес   : D:\\DOCS"_s,
                                    u"Описание"_s,
                                    dashes,
                                    u"документы отдела"_s,
                                    dashes,
                                    u"Разрешения (доступ) :"_s,
                                    u"1.Группа  Бухгалтеры :   Изменение , Чтение."_s,
                                    u"2.Группа  Кассиры :   Чтение."_s,
                                    underscores,
                                    QString(28, u' '),
                                    u"2.Имя     : CASH"_s,
                                    u"Адрес   : E:\\CASH"_s,
                                    u"Описание"_s,
                                    dashes,
                                    u"касса"_s,
                                    dashes,
                                    u"Разрешения (доступ) :"_s,
                                    u"1.Группа  Кассиры :   Полный доступ , Изменение , Чтение."_s,
                                    underscores,
                                }}));
}

void ReportTest::viewChangesOnlyOnPress() {
    // Gets the number 13, the next after the example's machine, and shares its hub and working
    // group, so both stand in the same list.
    seed().machine({.name = u"BUH2"_s, .workingGroup = kBuh, .port = u"6"_s, .hub = u"HUB1"_s});
    QVERIFY(f().start());
    const QString first = exampleReport(kHidden);
    QCOMPARE(pressGo(), first);
    QCOMPARE(pressGo(), first); // replaced, not appended to

    // Selecting another row moves the label at once, but the view keeps the report of BUH1 until
    // the button is pressed again.
    f().clickRow(Form1->DBGrid16, 1);
    QCOMPARE(Form1->Label24->text(), u"BUH2"_s);
    QCOMPARE(Form1->RichEdit2->text(), first);
    const QString second = pressGo();
    QVERIFY(second.startsWith(u"Номер    : 13\r\nИмя      : BUH2\r\n"_s));
    // petrov belongs to machine 12 alone, so his name in the second report would mean that
    // something of the first was left over.
    QVERIFY(!second.contains(u"petrov"_s));
}

void ReportTest::noMachineEmptiesTheView() {
    // A working group without machines: clicking its row is how the test gets to a state in which
    // no machine is selected.
    seed().workingGroup(u"Пусто"_s);
    QVERIFY(f().start());
    QCOMPARE(pressGo(), exampleReport(kHidden));
    f().clickRow(Form1->DBGrid1, 1);
    QCOMPARE(f().column(Form1->DBGrid16, u"machine_name"_s), QStringList());
    // The view held a full report a moment ago. With no machine the press clears it, and does so
    // without an error, unlike a failed press, which leaves the old text.
    QCOMPARE(pressGo(), QString());
    QVERIFY(f().ui().errors().isEmpty());
}

void ReportTest::anErrorLeavesThePreviousReport() {
    QVERIFY(f().start());
    const QString shown = pressGo();
    QCOMPARE(shown, exampleReport(kHidden));

    // The rights lookup, the report's last, now fails: the text built so far is not shown.
    f().column(Form1->DBGrid15, u"group_name"_s); // read to its end, so the table can go
    // Dropping a table waits for other connections to release their locks on it, and the server's
    // default limit is very long. Ten seconds make a leftover lock fail the test instead of
    // hanging it; the setting holds for this connection only.
    if (f().db().engine() == test::Engine::MariaDB)
        f().db().exec(u"SET SESSION lock_wait_timeout = 10"_s);
    f().db().exec(u"DROP TABLE db_share_permit"_s);
    // Forgets what was recorded so far, so that the single error counted below comes from this
    // press.
    f().ui().clearRecords();
    QCOMPARE(pressGo(), shown);
    QCOMPARE(f().ui().errors().size(), 1);
    QVERIFY(f().ui().errors().first().contains(u"db_share_permit"_s));
}

void ReportTest::viewIsReadOnlyFixedPitchAndCopyable() {
    QVERIFY(f().start());
    pressGo();
    QVERIFY(Form1->RichEdit2->isReadOnly());
    // QFontInfo tells which font is really in use after matching, not which one was asked for. The
    // report aligns its colons with spaces, so a proportional font would break its columns.
    QVERIFY(QFontInfo(Form1->RichEdit2->font()).fixedPitch());
    // A person selects the text with the keyboard and copies it.
    Form1->RichEdit2->setFocus();
    QTest::keyClick(Form1->RichEdit2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Form1->RichEdit2, Qt::Key_C, Qt::ControlModifier);
    // Looks for one line within the text instead of comparing the whole, so the check does not
    // depend on how the clipboard keeps line breaks.
    QVERIFY(QApplication::clipboard()->text().contains(u"Имя      : BUH1"_s));
}

// orvella-setup report on the same inventory while the program runs on it.

void ReportTest::terminalPrintsTheWindowsText_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hidePasswords");
    QTest::addColumn<bool>("unixNewlines");
    // The second column must agree with the arguments: it sets the check box in the window, while
    // --show-passwords does the same for the terminal, and both texts have to match.
    QTest::newRow("by name, passwords masked") << QStringList{u"BUH1"_s} << true << false;
    QTest::newRow("by number, passwords shown")
        << QStringList{u"--id"_s, kMachine, u"--show-passwords"_s} << false << false;
    QTest::newRow("unix line ends") << QStringList{u"BUH1"_s, u"--unix-newlines"_s} << true << true;
}

void ReportTest::terminalPrintsTheWindowsText() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, hidePasswords);
    QFETCH(bool, unixNewlines);
    QVERIFY(f().start());
    if (!hidePasswords)
        showPasswords();
    QString shown = pressGo();
    // The window's text is checked against the example first, because it then serves as the
    // measure for the terminal's output.
    QCOMPARE(shown, exampleReport(hidePasswords ? kHidden : kPassword));
    if (unixNewlines)
        shown.replace(u"\r\n"_s, u"\n"_s);

    // The password goes in through standard input, ended by a line feed, and the program started
    // above is still running on the same inventory.
    const test::Run run = test::runSetup(QStringList{u"report"_s, u"--password-stdin"_s} + arguments,
                                         QProcessEnvironment::systemEnvironment(), test::testPassword() + u'\n');
    VERIFY_RUN(run, 0);
    // Compared as UTF-8 bytes, so an extra line at the end or a converted line break would fail.
    QCOMPARE(run.standardOutput, shown.toUtf8());
}

void ReportTest::terminalRefusesAnUnclearMachine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no machine of that name") << QStringList{u"ГЛАВБУХ"_s} << u"No machine is named 'ГЛАВБУХ'."_s;
    QTest::newRow("no machine of that number") << QStringList{u"--id"_s, u"99"_s} << u"No machine has the number 99."_s;
    // The numbers in the message are those of the example's machine and of the one the test
    // inserts. The user needs them to choose with --id.
    QTest::newRow("two machines of that name")
        << QStringList{u"BUH1"_s} << u"2 machines are named 'BUH1' (numbers 12, 13): name one with --id."_s;
}

void ReportTest::terminalRefusesAnUnclearMachine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    // Inserted for each row of the table, though just the last one needs it: the other two ask for
    // a name and a number that neither machine has.
    f().insert(u"db_machine"_s, {u"id_machine"_s, u"machine_name"_s}, {u"13"_s, u"BUH1"_s});
    const test::Run run = test::runSetup(QStringList{u"report"_s, u"--password-stdin"_s} + arguments,
                                         QProcessEnvironment::systemEnvironment(), test::testPassword() + u'\n');
    VERIFY_RUN(run, 1);
    VERIFY_SAYS(run, says);
    // A refusal leaves standard output empty, so a caller who redirects the report to a file does
    // not get the message in it.
    QCOMPARE(run.standardOutput, QByteArray());
}

ORVELLA_TEST_MAIN(ReportTest)
#include "report_test.moc"
