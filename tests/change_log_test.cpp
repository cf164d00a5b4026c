// The change log through the real program: what one change leaves in db_change_log and
// db_change_row, who it names, and an inventory without the log, which keeps none.

#include "ChangeLog.h"
#include "OtherCopy.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "Query.h"
#include "Unit2.h"
#include "dat.h"
#include "db_group_.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "db_users_.h"
#include "pk.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A row's JSON text read back as an object, so that tests compare values, not spellings.
QJsonObject objectOf(const QString& text) {
    // Text that is empty or not JSON gives an empty object, so reading a value from a side that
    // was not logged yields an empty text, not a crash.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// One record of every kind, all on one machine pc-1 of working group "Офис", cabled to port 1
// of hubA: ivanov (on an access list and in the group admins) and petrov, admins and users,
// the share docs with admins' right on it.
struct Office {
    // Each member is the key of a seeded row. hub is the key in db_net_hub, whereas a machine
    // refers to its hub by name, which is why renaming a hub touches machines.
    QString group, machine, hub, ivanov, petrov, admins, users, member, share, right, allowed;
};

// The order follows the references: a record is made after those whose keys it takes, so the
// machine comes after its working group, the membership after user and group, and the right after
// share and group.
Office seedOffice(test::ProgramFixture& f) {
    test::OfficeBuilder b(f);
    Office o;
    o.group = b.workingGroup(u"Офис"_s, u"этаж 2"_s);
    o.hub = b.hub(u"hubA"_s, u"8"_s);
    o.machine = b.machine({.name = u"pc-1"_s, .workingGroup = o.group, .port = u"1"_s, .hub = u"hubA"_s});
    o.ivanov = b.user(u"ivanov"_s, u"secret"_s, o.machine);
    o.petrov = b.user(u"petrov"_s, {}, o.machine);
    o.admins = b.group(o.machine, u"admins"_s);
    o.users = b.group(o.machine, u"users"_s);
    o.member = b.member(o.ivanov, o.admins);
    o.share = b.share(u"docs"_s, o.machine, u"\\\\pc-1\\docs"_s);
    o.right = b.right(o.share, o.admins, u"1"_s, u"0"_s, u"1"_s);
    o.allowed = b.listEntry(u"db_local_users_allow"_s, o.ivanov, o.machine);
    return o;
}

// Every row of a table by its key, each as its columns by name (a null as an empty text, as
// the fixture reads it).
using TableRows = QHash<QString, QHash<QString, QString>>;

// A table name cannot be bound as a parameter, so it is put into the SQL text. The result is a
// hash, so the order in which the server returns the rows does not matter, but keyColumn has to be
// unique: of two rows with one key only the later would stay.
TableRows rowsByKey(platform::Database& database, const QString& table, const QString& keyColumn) {
    platform::Query query(database, u"rows"_s);
    query.setSql(u"SELECT * FROM %1"_s.arg(table));
    query.open();
    TableRows rows;
    for (query.first(); !query.eof(); query.next()) {
        QHash<QString, QString> row;
        // Columns are taken by the names the query reports, so a column added to the table joins
        // the comparison with no change here.
        for (int column = 0; column < query.columnCount(); ++column)
            row.insert(query.columnName(column), query.fieldByName(query.columnName(column)));
        rows.insert(query.fieldByName(keyColumn), row);
    }
    query.close();
    return rows;
}

// A logged row's values as the fixture reads them.
QHash<QString, QString> asRead(const QString& json) {
    // toString gives an empty text for any JSON value that is not a string. A null therefore
    // equals the empty text the fixture reads, while a value logged as a JSON number would come
    // out empty and fail the comparison.
    QHash<QString, QString> row;
    const QJsonObject object = objectOf(json);
    for (auto it = object.begin(); it != object.end(); ++it)
        row.insert(it.key(), it.value().toString());
    return row;
}

} // namespace

// The tests share one pattern: add the log tables (all but the last test), seed records, start the
// program, make a change, then read the log tables with plain SQL. The seeding is done past the
// program, so the entries found come from the change under test alone.
class ChangeLogTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void oneChangeWithItsRows();
    void everyWritePath_data();
    void everyWritePath();
    void aHubWithManyMachines();
    void staleSaveNamesWhoChangedTheRecord_data();
    void staleSaveNamesWhoChangedTheRecord();
    void twoCopiesWriteOneLog();
    void aChangeOnlyBytesTellIsRecorded_data();
    void aChangeOnlyBytesTellIsRecorded();
    void nothingChangedLeavesNoEntry();
    void withoutTheLogNothingIsRecorded();
};

// A change recorded the way an undo records itself: rows watched by key and by a filter, an
// insert, the change's statements, then the entry.
void ChangeLogTest::oneChangeWithItsRows() {
    // Added before start(), and the program then reports the log as present.
    // withoutTheLogNothingIsRecorded leaves this call out and expects the opposite.
    f().db().addChangeLog();
    test::OfficeBuilder b = seed();
    const QString group = b.workingGroup(u"Бухгалтерия"_s);
    // Both machines are on hub-1, so one filter has to find two rows. The second gets no port,
    // which leaves its cable column null for a check further down.
    const QString pc1 = b.machine({.name = u"pc-01"_s, .workingGroup = group, .port = u"1"_s, .hub = u"hub-1"_s});
    const QString pc2 = b.machine({.name = u"pc-02"_s, .workingGroup = group, .hub = u"hub-1"_s});
    QVERIFY(f().start());
    QVERIFY(DM->changeLog().present());

    DM->recordChange(u"Проба"_s, u"Хаб hub-1"_s, [&](changelog::Change& change) {
        // Has to come before the update: the filter looks for net_hub = hub-1, and once the
        // statement below has run no machine matches it any more.
        change.watchWhere(u"db_machine"_s, u"id_machine"_s, u"net_hub"_s, u"hub-1"_s);
        DM->execute(u"UPDATE db_machine SET net_hub=:a WHERE net_hub=:b"_s, {u"core"_s, u"hub-1"_s});
        DM->execute(u"INSERT INTO db_net_hub (net_hub_name, number_ports) VALUES (:a, :b)"_s, {u"core"_s, u"8"_s});
        // Has to follow the insert, as the key of the new row does not exist earlier. The checks
        // below expect the logged key to be that of the hub "core".
        change.watchInserted(u"db_net_hub"_s, u"id_net_hub"_s);
    });

    // The positions matter below: 0 is the key, 1 the time, 2 to 4 the identity, 5 and 6 the two
    // texts given to recordChange, 7 the entry being undone.
    const QList<QStringList> entries = f().db().rows(
        u"SELECT id_change, changed_at, os_user, os_host, session_id, action, record, undoes FROM db_change_log"_s);
    QCOMPARE(entries.size(), 1);
    const QStringList& entry = entries.first();
    QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s).match(entry.at(1)).hasMatch(),
             qPrintable(entry.at(1)));
    const changelog::Identity& who = changelog::Identity::ofThisRun();
    // mid(2, 5) takes columns 2 to 6 in one comparison: user, host, session, action and record.
    QCOMPARE(entry.mid(2, 5), (QStringList{who.osUser, who.osHost, who.sessionId, u"Проба"_s, u"Хаб hub-1"_s}));
    QVERIFY(!who.sessionId.isEmpty());
    // This change undoes no other entry, so the reference stays empty.
    QCOMPARE(entry.at(7), QString());

    const QList<QStringList> rows = f().db().rows(
        u"SELECT row_order, table_name, key_column, key_value, before_values, after_values FROM db_change_row "
        "WHERE id_change=:id ORDER BY row_order"_s,
        {entry.first()});
    // Two machines updated by one statement and one hub inserted. The machines come first, in the
    // order of their keys, because they were watched first.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).mid(0, 4), (QStringList{u"0"_s, u"db_machine"_s, u"id_machine"_s, pc1}));
    QCOMPARE(rows.at(1).mid(0, 4), (QStringList{u"1"_s, u"db_machine"_s, u"id_machine"_s, pc2}));
    // The new hub's key is not known to the test. It is checked further down, where the logged key
    // has to equal the id_net_hub inside the row's own values.
    QCOMPARE(rows.at(2).mid(1, 2), (QStringList{u"db_net_hub"_s, u"id_net_hub"_s}));
    // The whole row, key included; a column never written is a null, not an empty text.
    const QJsonObject before = objectOf(rows.at(0).at(4));
    const QJsonObject after = objectOf(rows.at(0).at(5));
    QCOMPARE(before.value(u"id_machine"_s).toString(), pc1);
    QCOMPARE(before.value(u"net_hub"_s).toString(), u"hub-1"_s);
    QCOMPARE(after.value(u"net_hub"_s).toString(), u"core"_s);
    // The update set a single column, yet all 14 of the machine's row are logged.
    QCOMPARE(before.size(), 14);
    QVERIFY(before.value(u"ip_address"_s).isNull());
    QCOMPARE(objectOf(rows.at(1).at(4)).value(u"id_utp_cable"_s).isNull(), true);
    // An inserted row has no before.
    QCOMPARE(rows.at(2).at(4), QString());
    // The fixture reads a null as an empty text, so the check above cannot tell the two apart.
    // Only IS NULL in the query shows that before_values was really left null, and for the hub's
    // row alone.
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_change_row WHERE before_values IS NULL"_s),
             (QList<QStringList>{{u"1"_s}}));
    const QJsonObject hub = objectOf(rows.at(2).at(5));
    QCOMPARE(hub.value(u"net_hub_name"_s).toString(), u"core"_s);
    QCOMPARE(hub.value(u"id_net_hub"_s).toString(), rows.at(2).at(3));

    // Asked for pc-02, the second row of the entry, so the lookup has to go through the rows of a
    // change and not just its record text, which names the hub.
    const std::optional<changelog::ChangeLog::Author> author = DM->changeLog().lastChangeOf(u"db_machine"_s, pc2);
    QVERIFY(author);
    QCOMPARE(author->action, u"Проба"_s);
    QCOMPARE(author->osUser, who.osUser);
}

// The update runs but writes the name the row already has. The watched row is the same before and
// after, so neither the row nor the entry above it may be stored.
void ChangeLogTest::nothingChangedLeavesNoEntry() {
    f().db().addChangeLog();
    const QString group = seed().workingGroup(u"Склад"_s);
    QVERIFY(f().start());
    DM->recordChange(u"Проба"_s, u"Рабочая группа Склад"_s, [&](changelog::Change& change) {
        change.watchKey(u"db_working_group"_s, u"id_working_group"_s, group);
        DM->execute(u"UPDATE db_working_group SET working_group_name=:a WHERE id_working_group=:b"_s,
                    {u"Склад"_s, group});
    });
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_change_log"_s), (QList<QStringList>{{u"0"_s}}));
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_change_row"_s), (QList<QStringList>{{u"0"_s}}));
}

// recordChange still has to run the function it is given, so the program can save as usual in a
// database that has no log tables.
void ChangeLogTest::withoutTheLogNothingIsRecorded() {
    const QString group = seed().workingGroup(u"Склад"_s);
    QVERIFY(f().start());
    QVERIFY(!DM->changeLog().present());
    // Set inside the function and checked afterwards. Without it, a recordChange that skipped the
    // function would also skip the checks in it and go unnoticed until the row is read.
    bool ran = false;
    DM->recordChange(u"Проба"_s, u"Рабочая группа Склад"_s, [&](changelog::Change& change) {
        ran = true;
        // A failed QVERIFY in a lambda leaves only the lambda, not the test. The test goes on
        // below and is still marked as failed.
        QVERIFY(!change.recording());
        // Code that makes a change need not ask whether a log exists: the watch call is allowed on
        // a change that records nothing.
        change.watchKey(u"db_working_group"_s, u"id_working_group"_s, group);
        // No transaction of the log's own: the write runs as it would without it.
        QVERIFY(!DM->Database1->inTransaction());
        DM->execute(u"UPDATE db_working_group SET working_group_name=:a WHERE id_working_group=:b"_s,
                    {u"Касса"_s, group});
    });
    QVERIFY(ran);
    QCOMPARE(f().db().rows(u"SELECT working_group_name FROM db_working_group"_s), (QList<QStringList>{{u"Касса"_s}}));
    // With no log there is no author to name, and the lookup gives an empty optional.
    QVERIFY(!DM->changeLog().lastChangeOf(u"db_working_group"_s, group));
}

// One row for each way the program writes a record. The path is both the row's name and the key
// under which everyWritePath finds the steps to carry out, so a new row needs an entry there as
// well.
void ChangeLogTest::everyWritePath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("record");
    // The rows the entry holds, in their order: "table record how", the record by its name in
    // the office ("new" for the one the change inserted), how as inserted, updated or deleted.
    QTest::addColumn<QStringList>("rows");

    const auto row = [](const QString& name, const QString& action, const QString& record, const QStringList& rows) {
        QTest::newRow(qPrintable(name)) << name << action << record << rows;
    };
    row(u"working group added"_s, u"Добавление рабочей группы Склад"_s, u"Рабочая группа Склад"_s,
        {u"db_working_group new inserted"_s});
    // An edited record is named as it is called after the change: "Офис" becomes "Офис 2", and
    // both texts say "Офис 2". A removed one keeps its last name.
    row(u"working group edited"_s, u"Изменение рабочей группы Офис 2"_s, u"Рабочая группа Офис 2"_s,
        {u"db_working_group group updated"_s});
    // Only the working group's own row is expected, although pc-1 belongs to it.
    row(u"working group removed"_s, u"Удаление рабочей группы Офис"_s, u"Рабочая группа Офис"_s,
        {u"db_working_group group deleted"_s});
    row(u"working group edited in place"_s, u"Изменение рабочей группы Офис 3"_s, u"Рабочая группа Офис 3"_s,
        {u"db_working_group group updated"_s});
    row(u"machine added"_s, u"Добавление машины pc-2"_s, u"Машина pc-2"_s, {u"db_machine new inserted"_s});
    row(u"machine edited"_s, u"Изменение машины pc-1"_s, u"Машина pc-1"_s, {u"db_machine machine updated"_s});
    row(u"machine removed"_s, u"Удаление машины pc-1"_s, u"Машина pc-1"_s, {u"db_machine machine deleted"_s});
    row(u"machine edited in place"_s, u"Изменение машины pc-1"_s, u"Машина pc-1"_s, {u"db_machine machine updated"_s});
    row(u"hub added"_s, u"Добавление хаба hubB"_s, u"Хаб hubB"_s, {u"db_net_hub new inserted"_s});
    // A machine stores its hub's name, so a rename has to be carried into the machines on it. Both
    // rows belong to one entry, the hub's first.
    row(u"hub renamed"_s, u"Изменение хаба hubZ"_s, u"Хаб hubZ"_s,
        {u"db_net_hub hub updated"_s, u"db_machine machine updated"_s});
    row(u"hub renamed in place"_s, u"Изменение хаба hubZ"_s, u"Хаб hubZ"_s,
        {u"db_net_hub hub updated"_s, u"db_machine machine updated"_s});
    // The machine on a removed hub stays and is logged as updated, while the hub's own row is
    // deleted.
    row(u"hub removed"_s, u"Удаление хаба hubA"_s, u"Хаб hubA"_s,
        {u"db_net_hub hub deleted"_s, u"db_machine machine updated"_s});
    row(u"user added"_s, u"Добавление пользователя sidorov"_s, u"Пользователь sidorov"_s, {u"db_users new inserted"_s});
    row(u"user edited"_s, u"Изменение пользователя ivanov2"_s, u"Пользователь ivanov2"_s,
        {u"db_users ivanov updated"_s});
    row(u"user edited in place"_s, u"Изменение пользователя ivanov2"_s, u"Пользователь ivanov2"_s,
        {u"db_users ivanov updated"_s});
    // The rows that refer to the user go with it, in this order: the access list entry, then the
    // group membership. petrov has neither and must not turn up.
    row(u"user removed"_s, u"Удаление пользователя ivanov"_s, u"Пользователь ivanov"_s,
        {u"db_users ivanov deleted"_s, u"db_local_users_allow allowed deleted"_s,
         u"db_group_and_users member deleted"_s});
    // The action names the entry as a prohibition, and the row has to be in the deny table. The
    // removal below uses the seeded entry of the allow table.
    row(u"access list entry added"_s, u"Добавление запрета локального входа ivanov"_s,
        u"Запрещён локальный вход ivanov"_s, {u"db_local_users_deny new inserted"_s});
    row(u"access list entry removed"_s, u"Удаление разрешения локального входа ivanov"_s,
        u"Разрешён локальный вход ivanov"_s, {u"db_local_users_allow allowed deleted"_s});
    row(u"group added"_s, u"Добавление группы guests"_s, u"Группа guests"_s, {u"db_group new inserted"_s});
    row(u"group edited"_s, u"Изменение группы admins2"_s, u"Группа admins2"_s, {u"db_group admins updated"_s});
    row(u"group edited in place"_s, u"Изменение группы admins2"_s, u"Группа admins2"_s, {u"db_group admins updated"_s});
    // Takes along the memberships of the group and its rights on shares. The user who was a member
    // and the share itself stay.
    row(u"group removed"_s, u"Удаление группы admins"_s, u"Группа admins"_s,
        {u"db_group admins deleted"_s, u"db_group_and_users member deleted"_s, u"db_share_permit right deleted"_s});
    // A membership has no name of its own, so it is called by its user with the group in brackets.
    row(u"member added"_s, u"Добавление участника группы petrov (admins)"_s, u"Участник группы petrov (admins)"_s,
        {u"db_group_and_users new inserted"_s});
    row(u"member removed"_s, u"Удаление участника группы ivanov (admins)"_s, u"Участник группы ivanov (admins)"_s,
        {u"db_group_and_users member deleted"_s});
    row(u"share added"_s, u"Добавление ресурса pub"_s, u"Ресурс pub"_s, {u"db_shares new inserted"_s});
    row(u"share edited"_s, u"Изменение ресурса docs2"_s, u"Ресурс docs2"_s, {u"db_shares share updated"_s});
    row(u"share edited in place"_s, u"Изменение ресурса docs2"_s, u"Ресурс docs2"_s, {u"db_shares share updated"_s});
    row(u"share removed"_s, u"Удаление ресурса docs"_s, u"Ресурс docs"_s,
        {u"db_shares share deleted"_s, u"db_share_permit right deleted"_s});
    // A right is named after the group it is given to, not after the share.
    row(u"right added"_s, u"Добавление разрешения группы users"_s, u"Разрешение группы users"_s,
        {u"db_share_permit new inserted"_s});
    row(u"right edited"_s, u"Изменение разрешения группы admins"_s, u"Разрешение группы admins"_s,
        {u"db_share_permit right updated"_s});
    row(u"right removed"_s, u"Удаление разрешения группы admins"_s, u"Разрешение группы admins"_s,
        {u"db_share_permit right deleted"_s});
}

// Reads the touched tables before the change, carries out the path through the window's own
// controls, then checks the entry's texts, the values of each logged row on both sides, and last
// the list of rows with their order.
void ChangeLogTest::everyWritePath() {
    QFETCH(QString, path);
    QFETCH(QString, action);
    QFETCH(QString, record);
    QFETCH(QStringList, rows);
    f().db().addChangeLog();
    const Office o = seedOffice(f());
    QVERIFY(f().start());

    // An editor opened by a button, a box typed into (none: as filled), then Save.
    const auto save = [this](platform::SpeedButton* button, const std::function<void()>& type) {
        // The handler is set before the button is pressed, because the editor runs as a modal
        // window inside that press and nothing after it would run until the editor closes.
        f().ui().onModal([&](platform::Form& form) {
            if (type)
                type();
            // The cast is unchecked: each button handed to save has to open an EditorForm, whose
            // SpeedButton1 is the one that saves.
            f().press(static_cast<EditorForm&>(form).SpeedButton1);
        });
        f().press(button);
        // The handler refers to the parameter type, which is gone once save returns, so it is
        // cleared before that.
        f().ui().onModal({});
    };
    using F = test::ProgramFixture;
    // Each path works on the selection the program has right after start() unless it clicks a row
    // first. The seed order therefore matters: ivanov, admins and docs are the records the edits
    // and removals are expected to hit.
    const QHash<QString, std::function<void()>> paths = {
        {u"working group added"_s,
         [&] {
             save(Form1->SpeedButton1, [] { F::type(Form2->working_group_name, u"Склад"_s); });
         }},
        {u"working group edited"_s,
         [&] {
             // The box of an edited record already holds the stored name, so the text is replaced
             // with retype. New records use type.
             save(Form1->SpeedButton3, [] { F::retype(Form2->working_group_name, u"Офис 2"_s); });
         }},
        {u"working group removed"_s,
         [] {
             F::press(Form1->SpeedButton2);
         }},
        {u"working group edited in place"_s,
         [] {
             QVERIFY(F::editCell(Form1->DBGrid1, 0, u"working_group_name"_s, u"Офис 3"_s));
         }},
        {u"machine added"_s,
         [&] {
             save(Form1->SpeedButton4, [] { F::type(Form3->machine_name, u"pc-2"_s); });
         }},
        {u"machine edited"_s,
         [&] {
             // Changes the room and not the name, so the entry still speaks of pc-1.
             save(Form1->SpeedButton6, [] { F::retype(Form3->room, u"101"_s); });
         }},
        {u"machine removed"_s,
         [] {
             F::press(Form1->SpeedButton5);
         }},
        {u"machine edited in place"_s,
         [] {
             QVERIFY(F::editCell(Form1->DBGrid2, 0, u"room"_s, u"102"_s));
         }},
        {u"hub added"_s,
         [&] {
             save(Form1->SpeedButton9, [] { F::type(Form4->net_hub_name, u"hubB"_s); });
         }},
        {u"hub renamed"_s,
         [&] {
             save(Form1->SpeedButton11, [] { F::retype(Form4->net_hub_name, u"hubZ"_s); });
         }},
        {u"hub renamed in place"_s,
         [] {
             QVERIFY(F::editCell(Form1->DBGrid3, 0, u"net_hub_name"_s, u"hubZ"_s));
         }},
        {u"hub removed"_s,
         [] {
             F::press(Form1->SpeedButton10);
         }},
        {u"user added"_s,
         [&] {
             save(Form1->SpeedButton14, [] { F::type(Form5->user_name, u"sidorov"_s); });
         }},
        {u"user edited"_s,
         [&] {
             save(Form1->SpeedButton16, [] { F::retype(Form5->user_name, u"ivanov2"_s); });
         }},
        {u"user edited in place"_s,
         [] {
             QVERIFY(F::editCell(Form1->DBGrid4, 0, u"user_name"_s, u"ivanov2"_s));
         }},
        {u"user removed"_s,
         [] {
             F::press(Form1->SpeedButton15);
         }},
        {u"access list entry added"_s,
         [] {
             // The radio button decides which access list the add button writes to. It is on
             // another page, so that page is shown before the click.
             F::showTabOf(Form1->RadioButton2);
             Form1->RadioButton2->click();
             F::press(Form1->SpeedButton18);
         }},
        {u"access list entry removed"_s,
         [] {
             // No radio button is clicked here: the row expected for this path is in the allow
             // table, so that list has to be the chosen one after the start.
             F::press(Form1->SpeedButton19);
         }},
        {u"group added"_s,
         [&] {
             save(Form1->SpeedButton22, [] { F::type(Form6->group_name, u"guests"_s); });
         }},
        {u"group edited"_s,
         [&] {
             save(Form1->SpeedButton24, [] { F::retype(Form6->group_name, u"admins2"_s); });
         }},
        {u"group edited in place"_s,
         [] {
             QVERIFY(F::editCell(Form1->DBGrid10, 0, u"group_name"_s, u"admins2"_s));
         }},
        {u"group removed"_s,
         [] {
             F::press(Form1->SpeedButton23);
         }},
        {u"member added"_s,
         [] {
             // Rows count from 0, so this picks petrov. ivanov, in row 0, is already a member of
             // admins.
             F::clickRow(Form1->DBGrid12, 1);
             F::press(Form1->SpeedButton20);
         }},
        {u"member removed"_s,
         [] {
             F::press(Form1->SpeedButton21);
         }},
        {u"share added"_s,
         [&] {
             save(Form1->SpeedButton26, [] { F::type(Form7->share_name, u"pub"_s); });
         }},
        {u"share edited"_s,
         [&] {
             save(Form1->SpeedButton28, [] { F::retype(Form7->share_name, u"docs2"_s); });
         }},
        {u"share edited in place"_s,
         [] {
             QVERIFY(F::editCell(Form1->DBGrid13, 0, u"share_name"_s, u"docs2"_s));
         }},
        {u"share removed"_s,
         [] {
             F::press(Form1->SpeedButton27);
         }},
        {u"right added"_s,
         [&] {
             // Picks users in row 1, since admins already has a right on docs. The empty function
             // leaves the editor as it was filled.
             F::clickRow(Form1->DBGrid14, 1);
             save(Form1->SpeedButton30, {});
         }},
        {u"right edited"_s,
         [&] {
             // One box clicked is enough to make the stored right differ, so that the save has
             // something to record.
             save(Form1->SpeedButton32, [] { Form8->CheckBox2->click(); });
         }},
        {u"right removed"_s,
         [] {
             F::press(Form1->SpeedButton31);
         }},
    };
    // A name missing from the hash would give an empty std::function, and calling it throws. This
    // check names the path instead.
    QVERIFY2(paths.contains(path), qPrintable(path));

    // The office's records by table and key.
    const QHash<QString, QString> names = {
        {u"db_working_group/"_s + o.group, u"group"_s},
        {u"db_machine/"_s + o.machine, u"machine"_s},
        {u"db_net_hub/"_s + o.hub, u"hub"_s},
        {u"db_users/"_s + o.ivanov, u"ivanov"_s},
        {u"db_group/"_s + o.admins, u"admins"_s},
        {u"db_group_and_users/"_s + o.member, u"member"_s},
        {u"db_shares/"_s + o.share, u"share"_s},
        {u"db_share_permit/"_s + o.right, u"right"_s},
        {u"db_local_users_allow/"_s + o.allowed, u"allowed"_s},
    };
    // Every table's rows before, by the table's name.
    QHash<QString, TableRows> before;
    // Reads the tables named in the expected rows, the first word of each: "db_machine machine
    // updated" gives db_machine. It has to happen before the path runs, since afterwards the old
    // values can no longer be compared.
    for (const QString& expected : rows) {
        const QString table = expected.section(u' ', 0, 0);
        before.insert(table, rowsByKey(f().db().connection(), table, changelog::kindOf(table).keyColumn));
    }
    paths.value(path)();
    // Checked before the log, so that a refused or failed write shows the program's own text and
    // not just a missing entry.
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QVERIFY2(f().ui().messages().isEmpty(), qPrintable(f().ui().messages().join(u'\n')));

    const QList<QStringList> entries = f().db().rows(u"SELECT id_change, action, record FROM db_change_log"_s);
    // A path that touches several tables still has to leave a single entry. Two would mean the
    // change was split.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().mid(1), (QStringList{action, record}));
    const QList<QStringList> logged =
        f().db().rows(u"SELECT table_name, key_column, key_value, before_values, after_values FROM db_change_row WHERE "
                      "id_change=:id ORDER BY row_order"_s,
                      {entries.first().first()});
    QStringList found;
    for (const QStringList& r : logged) {
        const QString& table = r.at(0);
        QCOMPARE(r.at(1), changelog::kindOf(table).keyColumn);
        // How a row changed follows from which side is empty: no before means inserted, no after
        // means deleted, both mean updated. For the removed hub, the hub's row has no after and
        // the machine's row has both, which gives "deleted" and "updated".
        const QString how = r.at(3).isEmpty() ? u"inserted"_s : r.at(4).isEmpty() ? u"deleted"_s : u"updated"_s;
        // A record outside the table of names, such as petrov, comes out as "?" with its key, so
        // an unexpected row shows up in the comparison at the end.
        const QString name = r.at(3).isEmpty() ? u"new"_s : names.value(table + u'/' + r.at(2), u"?"_s + r.at(2));
        found.append(table + u' ' + name + u' ' + how);
        // Before: the row as it was; after: the row as it is now.
        if (!r.at(3).isEmpty())
            QCOMPARE(asRead(r.at(3)), before.value(table).value(r.at(2)));
        else
            QVERIFY(!before.value(table).contains(r.at(2)));
        // Read after the path has run, so a logged "after" has to match what is really stored and
        // a deleted row has to be gone.
        const TableRows now = rowsByKey(f().db().connection(), table, r.at(1));
        if (!r.at(4).isEmpty())
            QCOMPARE(asRead(r.at(4)), now.value(r.at(2)));
        else
            QVERIFY(!now.contains(r.at(2)));
    }
    // Compares the order as well as the content, and catches a row that is missing or too many,
    // which the loop cannot see.
    QCOMPARE(found, rows);
}

// More rows than are read or recorded at a time: each is there once, in its order.
void ChangeLogTest::aHubWithManyMachines() {
    // Removing a hub with 120 machines has to log 121 rows: the hub and an update for each
    // machine.
    f().db().addChangeLog();
    test::OfficeBuilder b = seed();
    const QString group = b.workingGroup(u"Офис"_s);
    const QString hub = b.hub(u"hubA"_s, u"200"_s);
    QStringList machines;
    for (int i = 1; i <= 120; ++i) {
        // The keys are kept in the order the machines are made, which is the order expected in the
        // log.
        machines.append(b.machine(
            {.name = u"pc-%1"_s.arg(i), .workingGroup = group, .port = QString::number(i), .hub = u"hubA"_s}));
    }
    QVERIFY(f().start());
    // The same button as in the "hub removed" path, pressed here with far more machines on the
    // hub.
    test::ProgramFixture::press(Form1->SpeedButton10);

    const QList<QStringList> rows =
        f().db().rows(u"SELECT row_order, table_name, key_value, after_values FROM db_change_row ORDER BY row_order"_s);
    QCOMPARE(rows.size(), 121);
    QCOMPARE(rows.first().mid(1, 2), (QStringList{u"db_net_hub"_s, hub}));
    // row_order has to run from 0 to 120 with no gap and no number twice, also where one batch of
    // rows ends and the next begins.
    for (int i = 0; i < 121; ++i)
        QCOMPARE(rows.at(i).first(), QString::number(i));
    // The hub takes row 0, so machine i of the seed is in row i and at i - 1 in the list: pc-1 is
    // in row 1, pc-120 in row 120.
    for (int i = 1; i <= 120; ++i) {
        QCOMPARE(rows.at(i).at(2), machines.at(i - 1));
        // The hub's name is gone from each machine. toString gives an empty text for a null as
        // well, so this holds for either way of clearing the column.
        QCOMPARE(objectOf(rows.at(i).at(3)).value(u"net_hub"_s).toString(), QString());
    }
}

void ChangeLogTest::staleSaveNamesWhoChangedTheRecord_data() {
    QTest::addColumn<bool>("logged"); // the other copy's change is in the log
    QTest::newRow("the log knows") << true;
    // Changed by another client, which the log does not see: the message as without the log.
    QTest::newRow("changed outside the program") << false;
}

// Opens a machine in the editor, changes the same machine elsewhere while the editor is open, then
// saves. The save has to be refused, and the message has to name the author when the log knows
// one.
void ChangeLogTest::staleSaveNamesWhoChangedTheRecord() {
    QFETCH(bool, logged);
    f().db().addChangeLog();
    const Office o = seedOffice(f());
    QVERIFY(f().start());
    std::unique_ptr<test::OtherCopy> copy;
    // A second copy of the program on the same data. If it cannot be made, the test ends here and
    // does not go on to a null pointer.
    QVERIFY_THROWS_NO_EXCEPTION(copy = std::make_unique<test::OtherCopy>());

    QString said;
    f().ui().onModal([&](platform::Form&) {
        // The room is typed here and the name is changed elsewhere, so the two edits touch
        // different columns and the save is still expected to be refused.
        test::ProgramFixture::retype(Form3->room, u"101"_s);
        // Meanwhile the other copy renames the machine in its own list.
        if (logged)
            QVERIFY(test::ProgramFixture::editCell(copy->window().DBGrid16, 0, u"machine_name"_s, u"pc-9"_s));
        else
            f().db().exec(u"UPDATE db_machine SET machine_name='pc-9' WHERE id_machine=:id"_s, {o.machine});
        f().press(Form3->SpeedButton1);
        // Taken while the editor is still open. The refused save does not close it, so the test
        // does, or the press that opened it would not return.
        said = f().ui().messages().join(u'\n');
        Form3->close();
    });
    // This press runs the whole handler above and comes back when the editor is closed.
    f().press(Form1->SpeedButton6);
    f().ui().onModal({});

    const QString refused =
        u"Эту запись уже изменил другой пользователь, пока она была открыта здесь. Ничего не сохранено.\n\n"
        u"Закройте это окно и откройте запись снова: будут показаны сохранённые значения."_s;
    const QList<QStringList> entries = f().db().rows(u"SELECT changed_at FROM db_change_log"_s);
    // The single entry is the other copy's rename. The refused save may leave none, so without
    // that rename in the log the count is 0.
    QCOMPARE(entries.size(), logged ? 1 : 0);
    if (!logged) {
        QCOMPARE(said, refused);
        return;
    }
    // Both copies run in this test's process, so the identity of this run is also the one in the
    // other copy's entry.
    const changelog::Identity& who = changelog::Identity::ofThisRun();
    // The record is named pc-9, as it was called after the other copy's change. The three values
    // go in with one arg call, so a percent sign inside one of them is not taken for a place
    // marker.
    QCOMPARE(said, refused + u"\n\nПоследнее изменение записи: «Изменение машины pc-9», %1 UTC, пользователь %2 на "
                             u"компьютере %3."_s.arg(entries.first().first(), who.osUser, who.osHost));
}

// Both copies write into one log, each change its own entry with its own rows, and each copy
// finds the other's changes.
void ChangeLogTest::twoCopiesWriteOneLog() {
    f().db().addChangeLog();
    const Office o = seedOffice(f());
    // A second working group, so that the other copy can choose it and come back, which makes its
    // machine list be read again.
    seed().workingGroup(u"Склад"_s);
    QVERIFY(f().start());
    std::unique_ptr<test::OtherCopy> copy;
    QVERIFY_THROWS_NO_EXCEPTION(copy = std::make_unique<test::OtherCopy>());
    using F = test::ProgramFixture;
    // The other copy's list still shows the machine as it read it: its first write is refused
    // and leaves nothing in the log, the list then shows what is stored, and the second goes in.
    const auto otherCopyEdits = [&](const QString& field, const QString& text) {
        // Cleared first so that the message counts below belong to this edit alone.
        f().ui().clearRecords();
        QVERIFY(F::editCell(copy->window().DBGrid16, 0, field, text));
        // One message after the first try is the refusal. The count is still 1 after the second
        // try, so that one went in without a message.
        QCOMPARE(f().ui().messages().size(), 1);
        QVERIFY(F::editCell(copy->window().DBGrid16, 0, field, text));
        QCOMPARE(f().ui().messages().size(), 1);
    };
    // Puts the stored machine ahead of what the other copy's list shows, which is what makes its
    // next edit stale.
    QVERIFY(F::editCell(Form1->DBGrid2, 0, u"room"_s, u"101"_s));
    otherCopyEdits(u"room"_s, u"102"_s);
    QVERIFY(F::editCell(Form1->DBGrid3, 0, u"net_hub_name"_s, u"hubZ"_s));
    // Its machine list went with the old hub's name; the working group, chosen again, shows
    // the machine again.
    F::clickRow(copy->window().DBGrid1, 1);
    F::clickRow(copy->window().DBGrid1, 0);
    f().ui().clearRecords();
    // Goes in at the first try, since the list was read again after the hub was renamed.
    QVERIFY(F::editCell(copy->window().DBGrid16, 0, u"owner"_s, u"Петров"_s));
    QVERIFY2(f().ui().messages().isEmpty(), qPrintable(f().ui().messages().join(u'\n')));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));

    // Counts the rows of each entry in the same query, so that action and count can be joined to
    // one text such as "Изменение хаба hubZ/2".
    const QList<QStringList> entries =
        f().db().rows(u"SELECT l.id_change, l.action, (SELECT COUNT(*) FROM db_change_row r WHERE r.id_change = "
                      u"l.id_change) FROM db_change_log l ORDER BY l.id_change"_s);
    QStringList actions;
    for (const QStringList& entry : entries)
        actions.append(entry.at(1) + u'/' + entry.at(2));
    // Four entries in the order of the writes. The two refused tries are not among them, and the
    // hub's entry has two rows, the hub and its machine.
    QCOMPARE(actions, (QStringList{u"Изменение машины pc-1/1"_s, u"Изменение машины pc-1/1"_s,
                                   u"Изменение хаба hubZ/2"_s, u"Изменение машины pc-1/1"_s}));
    // What each entry says the machine was is what the other copy left it.
    const QList<QStringList> rows = f().db().rows(
        u"SELECT before_values, after_values FROM db_change_row WHERE table_name='db_machine' ORDER BY id_change"_s);
    // Three edits of the machine and the hub rename, which wrote its net_hub too.
    QCOMPARE(rows.size(), 4);
    // The rows form a chain: room 101, logged as "after" in the first entry, has to be in the
    // "before" of the second, and so on to the last. A copy that logged its own outdated values
    // would break it.
    for (qsizetype i = 1; i < rows.size(); ++i)
        QCOMPARE(objectOf(rows.at(i).at(0)), objectOf(rows.at(i - 1).at(1)));
    QCOMPARE(objectOf(rows.last().at(1)).value(u"owner"_s).toString(), u"Петров"_s);
    // The hub was renamed in this copy and is asked for in the other one. The result is
    // dereferenced directly, so the entry has to exist.
    QCOMPARE(copy->dm().changeLog().lastChangeOf(u"db_net_hub"_s, o.hub)->action, u"Изменение хаба hubZ"_s);
    QCOMPARE(DM->changeLog().lastChangeOf(u"db_machine"_s, o.machine)->action, u"Изменение машины pc-1"_s);
}

// Each row gives a machine column, the text stored before the start and the text typed over it.
void ChangeLogTest::aChangeOnlyBytesTellIsRecorded_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // Values that a server's text collation takes for the same.
    QTest::newRow("letter case") << u"machine_name"_s << u"pc-1"_s << u"PC-1"_s;
    QTest::newRow("a Cyrillic letter's case") << u"owner"_s << u"иванов"_s << u"Иванов"_s;
}

// An in-place edit whose old and new values differ only as bytes differ is a change: the row is
// recorded with both values.
void ChangeLogTest::aChangeOnlyBytesTellIsRecorded() {
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    f().db().addChangeLog();
    const Office o = seedOffice(f());
    // The column name goes into the SQL text because it cannot be bound, while the values are
    // bound. Written before start(), so the program reads this value, and past the program, so it
    // leaves no entry.
    f().db().exec(u"UPDATE db_machine SET %1=:v WHERE id_machine=:id"_s.arg(column), {stored, o.machine});
    QVERIFY(f().start());

    QVERIFY(test::ProgramFixture::editCell(Form1->DBGrid2, 0, column, typed));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    // Makes sure the write itself went through. The office has one machine, so one row is
    // expected.
    QCOMPARE(f().db().rows(u"SELECT %1 FROM db_machine"_s.arg(column)), (QList<QStringList>{{typed}}));
    const QList<QStringList> rows =
        f().db().rows(u"SELECT r.key_value, r.before_values, r.after_values FROM db_change_row r, db_change_log l "
                      "WHERE l.id_change = r.id_change"_s);
    // An edit taken for no change would leave no row here, as in nothingChangedLeavesNoEntry.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().first(), o.machine);
    // Compared as QString, which tells letter case apart whatever the collation of the database
    // does.
    QCOMPARE(objectOf(rows.first().at(1)).value(column).toString(), stored);
    QCOMPARE(objectOf(rows.first().at(2)).value(column).toString(), typed);
}

ORVELLA_TEST_MAIN(ChangeLogTest)
#include "change_log_test.moc"
