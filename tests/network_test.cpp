// The tab "Группа/Машина" through the real main window and its editors: working groups,
// machines, hubs with their machines, the Info texts, what needs no selection, and ping.

#include "Error.h"
#include "NetworkSteps.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "Unit2.h"
#include "dat.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "pk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The Info texts put LF CR LF CR between their parts and are compared whole, so these four
// characters must match in this order. The same sequence stands inside some seeded descriptions,
// which shows that a description's own breaks come through unchanged.
const QString kSeparator = u"\n\r\n\r"_s;

// Thirteen columns in the order in which addMachine() both selects them and lists the expected
// values. Moving one means moving its value there too, and its box in machineBoxes().
const QStringList kMachineColumns{u"machine_name"_s,     u"ip_address"_s, u"net_mask"_s,     u"id_working_group"_s,
                                  u"inventory_number"_s, u"model_name"_s, u"model"_s,        u"owner"_s,
                                  u"division"_s,         u"room"_s,       u"id_utp_cable"_s, u"net_hub"_s,
                                  u"description"_s};

// The boxes of the machine editor in the order of kMachineColumns, the working group left out.
QList<QWidget*> machineBoxes(TForm3& e) {
    // Eleven boxes: the description is left out as well, and addMachine() types it on its own. The
    // hub is a combo box, so its line edit is handed out as the widget that takes typing.
    return {e.machine_name, e.ip_address, e.net_mask, e.inventory_number, e.model_name,         e.model,
            e.owner_,       e.division,   e.room,     e.id_utp_cable,     e.net_hub->lineEdit()};
}

// Thirteen texts, the record's number first. The expected lists in addMachine() and
// editMachineUnderTheSelectedWorkingGroup() are positional and follow this order, which is not
// quite that of kMachineColumns: the number comes in and the working group is missing.
QStringList machineBoxTexts(TForm3& e) {
    return {e.id_machine->text(),       e.machine_name->text(), e.ip_address->text(),   e.net_mask->text(),
            e.inventory_number->text(), e.model_name->text(),   e.model->text(),        e.owner_->text(),
            e.division->text(),         e.room->text(),         e.id_utp_cable->text(), e.net_hub->currentText(),
            e.description->text()};
}

// Reads the dialog through its global pointer, so the tests call it from inside an onModal()
// handler, while the dialog is open and before anything is typed.
QStringList workingGroupBoxTexts() {
    return {Form2->id_working_group->text(), Form2->working_group_name->text(), Form2->description->text()};
}

QStringList hubBoxTexts() {
    return {Form4->id_net_hub->text(), Form4->net_hub_name->text(), Form4->number_ports->text(),
            Form4->description->text()};
}

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// Makes PATH name only a folder holding (empty) programs of the given names while it lives.
class FakePath {
public:
    // PATH is replaced only after all files are made. If one cannot be made the constructor
    // throws, the destructor does not run, and PATH still has its old value because nothing has
    // touched it yet.
    explicit FakePath(const QStringList& programs)
        : m_saved(qgetenv("PATH")) {
        for (const QString& name : programs) {
            QFile file(path(name));
            // The execute permission matters although the files are empty: a search of PATH passes
            // over a file that cannot be executed.
            if (!file.open(QIODevice::WriteOnly) ||
                !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                throw platform::Error(u"cannot make %1"_s.arg(file.fileName()));
        }
        qputenv("PATH", m_folder.path().toLocal8Bit());
    }
    // The body of a destructor runs before the members go, so PATH is put back while the folder
    // still exists, and the folder is removed after that.
    ~FakePath() { qputenv("PATH", m_saved); }
    // The full path a program of this name has in the folder, whether or not such a file was made.
    // It is only meaningful to a launcher while the object lives.
    QString path(const QString& program) const { return m_folder.filePath(program); }

private:
    QByteArray m_saved;
    QTemporaryDir m_folder;
};

} // namespace

// Each test seeds the database, starts the program, sets an onModal() handler where a dialog needs
// filling in, and only then presses the button that opens it. Handlers mostly copy what they see
// into locals that are compared after the press: a failed QCOMPARE leaves only the function it
// stands in, so inside a handler it would end the lambda and let the test run on.
class NetworkTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void editAndAddNeedNoSelectionOnAnEmptyInventory();
    void machineAddNeedsOnlyAWorkingGroup();
    void infoTexts_data();
    void infoTexts();

    void addWorkingGroup();
    void editWorkingGroup();
    void deleteWorkingGroupKeepsItsMachines();

    void addMachine();
    void editMachineUnderTheSelectedWorkingGroup();
    void deleteMachineKeepsWhatIsRegisteredForIt();

    void addHub();
    void hubOfAnExistingNameIsNotAdded();
    void editHub_data();
    void editHub();
    void deleteHub_data();
    void deleteHub();
    void failedSecondStepLeavesTheHubOperationUndone_data();
    void failedSecondStepLeavesTheHubOperationUndone();

    void ping_data();
    void ping();

private:
    // Two working groups, two hubs, pc-01 and pc-02 on hub-1 (of the first group), pc-03 on
    // hub-2 (of the second); a user and a share on pc-02.
    void seedOffice();
    QList<QStringList> rowsOf(const QString& table, const QString& columns);

    // Keys of the seeded rows as text, set anew each time seedOffice() runs. A test that seeds in
    // another way must not count on them.
    QString m_accounts, m_store, m_hub1, m_hub2, m_pc1, m_pc2, m_pc3;
};

// Must run before f().start() for the lists to show these rows at once. Machines refer to their
// working group by key but to their hub by name, which is why the hub tests look for renamed or
// emptied names in the machine rows.
void NetworkTest::seedOffice() {
    test::OfficeBuilder b = seed();
    m_accounts = b.workingGroup(u"Бухгалтерия"_s, u"Первый этаж\n\r\n\rкаб. 1-5"_s);
    m_store = b.workingGroup(u"Склад"_s);
    m_hub1 = b.hub(u"hub-1"_s, u"8"_s, u"у входа"_s);
    m_hub2 = b.hub(u"hub-2"_s, u"16"_s);
    // The one machine with every field filled, so that its Info text has a value behind each
    // label. What is called port here is stored in id_utp_cable.
    m_pc1 = b.machine({.name = u"pc-01"_s,
                       .ip = u"10.0.0.1"_s,
                       .mask = u"255.255.255.0"_s,
                       .workingGroup = m_accounts,
                       .inventoryNumber = u"INV-1"_s,
                       .modelName = u"HP"_s,
                       .model = u"ProDesk 400"_s,
                       .owner = u"Иванов"_s,
                       .division = u"Бухгалтерия"_s,
                       .room = u"5"_s,
                       .port = u"1"_s,
                       .hub = u"hub-1"_s,
                       .description = u"Стол у окна\n\r\n\rВторой монитор"_s});
    // pc-02 carries the user and the share, so deleting it shows what becomes of rows that refer
    // to a machine.
    m_pc2 = b.machine(
        {.name = u"pc-02"_s, .ip = u"10.0.0.2"_s, .workingGroup = m_accounts, .port = u"2"_s, .hub = u"hub-1"_s});
    m_pc3 = b.machine(
        {.name = u"pc-03"_s, .ip = u"10.0.0.3"_s, .workingGroup = m_store, .port = u"1"_s, .hub = u"hub-2"_s});
    b.user(u"petrov"_s, {}, m_pc2);
    b.share(u"docs"_s, m_pc2);
}

// The text before the first comma becomes the sort column: "id_net_hub, net_hub_name" is ordered
// by id_net_hub. A caller that wants rows in the order they were inserted must therefore name the
// key first, and those that take last() as the new record depend on it.
QList<QStringList> NetworkTest::rowsOf(const QString& table, const QString& columns) {
    // Keys of the tables read here are the first column named.
    return f().db().rows(u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(columns, table, columns.section(u',', 0, 0)));
}

// Guards: what the operations on a selected record do without one is in selection_guards_test.

void NetworkTest::editAndAddNeedNoSelectionOnAnEmptyInventory() {
    // Nothing is seeded, so no list has a current record when the buttons are pressed.
    QVERIFY(f().start());
    // The working group's Edit has no guard: an update of no record, and the dialog closes.
    bool shownAfterSave = true;
    QString mode;
    QStringList boxes;
    f().ui().onModal([&](platform::Form&) {
        mode = Form2->mode;
        boxes = workingGroupBoxTexts();
        f().press(Form2->SpeedButton1);
        shownAfterSave = Form2->isVisible();
    });
    f().press(Form1->SpeedButton3);
    QCOMPARE(mode, u"edit"_s);
    // QStringList(3) is three null strings. QString compares null and empty as equal, so this
    // holds for empty boxes, the number box included.
    QCOMPARE(boxes, QStringList(3));
    QVERIFY(!shownAfterSave);
    QVERIFY(f().ui().errors().isEmpty());
    QCOMPARE(rowsOf(u"db_working_group"_s, u"id_working_group"_s), QList<QStringList>());

    // A hub can be added without anything else.
    f().ui().onModal([&](platform::Form&) {
        // The port count is left alone. The box opens with "0" in an Add, and that is the value
        // expected in the stored row.
        f().type(Form4->net_hub_name, u"hub-1"_s);
        f().press(Form4->SpeedButton1);
    });
    f().press(Form1->SpeedButton9);
    QCOMPARE(rowsOf(u"db_net_hub"_s, u"net_hub_name, number_ports"_s), (QList<QStringList>{{u"hub-1"_s, u"0"_s}}));
}

void NetworkTest::machineAddNeedsOnlyAWorkingGroup() {
    seed().workingGroup(u"Офис"_s);
    QVERIFY(f().start());
    f().press(Form1->SpeedButton4);
    // No handler was set, so the dialog is cancelled by itself. The list of modal forms still
    // records that it was opened, which is all this test asks.
    QCOMPARE(f().ui().modalForms().size(), 1);
    QVERIFY(f().ui().errors().isEmpty());
}

// Info

void NetworkTest::infoTexts_data() {
    QTest::addColumn<bool>("office"); // seeded with seedOffice(), or with one working group only
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("expected"); // "{id}" stands for pc-01's key

    // The number completes a button's name: 7 becomes "SpeedButton7". Here 7, 8 and 12 are the
    // Info buttons of the working group, the machine and the hub.
    QTest::newRow("working group") << true << 7
                                   << u"название: Бухгалтерия"_s + kSeparator +
                                          u"описание: Первый этаж\n\r\n\rкаб. 1-5"_s;
    // Sixteen parts with fifteen separators between them. The last part holds a separator of its
    // own, from pc-01's description, so splitting the message at separators would not give the
    // fields back.
    QTest::newRow("machine") << true << 8
                             << QStringList{u"Рабочая группа :   Бухгалтерия"_s,
                                            u"Номер:   {id}"_s,
                                            u"Имя:   pc-01"_s,
                                            u"IP адрес:   10.0.0.1"_s,
                                            u"Маска:   255.255.255.0"_s,
                                            u"№ UTP кабеля:   1"_s,
                                            u"Хаб:   hub-1"_s,
                                            u" -------------------------------------------------------- "_s,
                                            u"Инвентарный №:   INV-1"_s,
                                            u"Фирма/название:   HP"_s,
                                            u"Модель:   ProDesk 400"_s,
                                            u"Владелец:   Иванов"_s,
                                            u"Отдел:   Бухгалтерия"_s,
                                            u"Кабинет:   5"_s,
                                            u"-----------------------Описание------------------------- "_s,
                                            u"Стол у окна\n\r\n\rВторой монитор"_s}
                                    .join(kSeparator);
    QTest::newRow("hub") << true << 12
                         << u"название: hub-1"_s + kSeparator + u"колличество портов: 8"_s + kSeparator +
                                u"описание: у входа"_s;
    // The working group is taken from its own list, not from the machine, so it is named even when
    // there is no machine. The empty last part is needed: join() then still puts a separator after
    // the description heading, as the message has it.
    QTest::newRow("no machine: the labels, and still the working group")
        << false << 8
        << QStringList{u"Рабочая группа :   Офис"_s,
                       u"Номер:   "_s,
                       u"Имя:   "_s,
                       u"IP адрес:   "_s,
                       u"Маска:   "_s,
                       u"№ UTP кабеля:   "_s,
                       u"Хаб:   "_s,
                       u" -------------------------------------------------------- "_s,
                       u"Инвентарный №:   "_s,
                       u"Фирма/название:   "_s,
                       u"Модель:   "_s,
                       u"Владелец:   "_s,
                       u"Отдел:   "_s,
                       u"Кабинет:   "_s,
                       u"-----------------------Описание------------------------- "_s,
                       QString()}
               .join(kSeparator);
    QTest::newRow("no hub: the labels alone")
        << false << 12 << u"название: "_s + kSeparator + u"колличество портов: "_s + kSeparator + u"описание: "_s;
}

// The _data function runs before any row is seeded and cannot know pc-01's key, so "{id}" is
// filled in at the comparison. The texts of the rows without the office hold no "{id}", so m_pc1
// plays no part in them. Comparing with a list of one also proves that a single message was shown.
void NetworkTest::infoTexts() {
    QFETCH(bool, office);
    QFETCH(int, button);
    QFETCH(QString, expected);
    if (office)
        seedOffice();
    else
        seed().workingGroup(u"Офис"_s);
    QVERIFY(f().start());
    f().press(Form1->findChild<platform::SpeedButton*>(u"SpeedButton%1"_s.arg(button)));
    QCOMPARE(f().ui().messages(), QStringList{expected.replace(u"{id}"_s, m_pc1)});
}

// Working groups

void NetworkTest::addWorkingGroup() {
    seedOffice();
    QVERIFY(f().start());
    f().press(Form1->SpeedButton3); // an Edit, cancelled: nothing of it is left for the Add
    // Leaving the first row matters for the end of the test: only then does finding the list on
    // its first group show that it was reopened there.
    f().clickRow(Form1->DBGrid1, 1);

    QString mode;
    QStringList shown;
    // Starts as true, so that the check for a closed dialog also fails when the handler never ran.
    bool shownAfterSave = true;
    f().ui().onModal([&](platform::Form&) {
        mode = Form2->mode;
        shown = workingGroupBoxTexts();
        f().type(Form2->working_group_name, u"Склад"_s); // a name that exists already is taken as well
        f().type(Form2->description, u"строка 1\nстрока 2"_s);
        f().press(Form2->SpeedButton1);
        shownAfterSave = Form2->isVisible();
    });
    f().press(Form1->SpeedButton1);

    QCOMPARE(mode, u"add"_s);
    // A record not yet saved shows "0" as its number. Empty name and description boxes prove that
    // nothing stayed behind from the cancelled Edit.
    QCOMPARE(shown, (QStringList{u"0"_s, QString(), QString()}));
    QVERIFY(!shownAfterSave);
    // Ordered by key, the new group comes last. mid(1) drops the key, which cannot be known
    // beforehand, and leaves the name and description.
    QCOMPARE(rowsOf(u"db_working_group"_s, u"id_working_group, working_group_name, description"_s).last().mid(1),
             (QStringList{u"Склад"_s, u"строка 1\nстрока 2"_s}));
    QCOMPARE(f().column(Form1->DBGrid1, u"working_group_name"_s),
             (QStringList{u"Бухгалтерия"_s, u"Склад"_s, u"Склад"_s}));
    // The reopened list stands on its first group, and the machine list follows it.
    QCOMPARE(Form1->Label3->text(), u"Бухгалтерия"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-01"_s, u"pc-02"_s}));
}

// No row is clicked: after the start the first working group is the current one, and Edit opens on
// it.
void NetworkTest::editWorkingGroup() {
    seedOffice();
    QVERIFY(f().start());
    QString mode;
    QStringList shown;
    f().ui().onModal([&](platform::Form&) {
        mode = Form2->mode;
        shown = workingGroupBoxTexts();
        f().retype(Form2->working_group_name, u"Бухгалтерия и касса"_s);
        f().press(Form2->SpeedButton1);
    });
    f().press(Form1->SpeedButton3);

    QCOMPARE(mode, u"edit"_s);
    QCOMPARE(shown, (QStringList{m_accounts, u"Бухгалтерия"_s, u"Первый этаж\n\r\n\rкаб. 1-5"_s}));
    // Both rows are compared in full. The second shows that the update reached one group only, and
    // the first that a description with mixed line breaks survives being shown in the box and
    // saved without being touched.
    QCOMPARE(rowsOf(u"db_working_group"_s, u"id_working_group, working_group_name, description"_s),
             (QList<QStringList>{{m_accounts, u"Бухгалтерия и касса"_s, u"Первый этаж\n\r\n\rкаб. 1-5"_s},
                                 {m_store, u"Склад"_s, QString()}}));
    QCOMPARE(Form1->Label3->text(), u"Бухгалтерия и касса"_s);
}

void NetworkTest::deleteWorkingGroupKeepsItsMachines() {
    seedOffice();
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid1, 1); // "Склад", with pc-03
    f().press(Form1->SpeedButton2);

    QCOMPARE(rowsOf(u"db_working_group"_s, u"id_working_group"_s), (QList<QStringList>{{m_accounts}}));
    // pc-03 stays and keeps the key of the group that is gone. The machine is looked up by its own
    // key, because no working group in the list leads to it now.
    QCOMPARE(f().db().rows(u"SELECT id_working_group FROM db_machine WHERE id_machine=:id"_s, {m_pc3}),
             (QList<QStringList>{{m_store}}));
    QCOMPARE(Form1->Label3->text(), u"Бухгалтерия"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-01"_s, u"pc-02"_s}));
    QVERIFY(f().ui().errors().isEmpty());
}

// Machines

void NetworkTest::addMachine() {
    seedOffice();
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid3, 1); // hub-2 ...
    f().clickRow(Form1->DBGrid1, 1); // ... then "Склад", whose machines the list shows
    f().press(Form1->SpeedButton6);  // an Edit of pc-03, cancelled
    // Taken before the dialog opens, to be compared with the caption seen while it is open. After
    // the save the lists are read again, so a later look would not tell whether filling the hub
    // box had moved the hub list.
    const QString hubCaption = Form1->Label6->text();

    QString mode, groupId, oldPort, oldHub;
    QStringList shown, hubNames;
    int currentHub = -1;
    QString hubCaptionWhileShown;
    f().ui().onModal([&](platform::Form& form) {
        // The machine editor is reached through the form handed to the handler, not through a
        // global pointer as Form2 and Form4 are. The cast is unchecked and holds only because this
        // button opens a TForm3.
        auto& editor = static_cast<TForm3&>(form);
        mode = editor.mode;
        groupId = editor.working_group_id;
        oldPort = editor.old_utp_cable;
        oldHub = editor.old_net_hub;
        shown = machineBoxTexts(editor);
        hubNames = itemsOf(editor.net_hub);
        currentHub = DM->Query3->currentRow();
        hubCaptionWhileShown = Form1->Label6->text();

        // Boxes and values are paired by position, eleven of each: position 8 is the room and gets
        // "12", position 9 the cable and gets "7", position 10 the hub and gets "hub-2". A box
        // added to machineBoxes() needs its value at the same place.
        const QList<QWidget*> boxes = machineBoxes(editor);
        const QStringList typed{u"pc-04"_s,  u"10.0.0.4"_s, u"255.255.0.0"_s, u"INV-4"_s, u"Dell"_s, u"Optiplex"_s,
                                u"Петров"_s, u"Склад"_s,    u"12"_s,          u"7"_s,     u"hub-2"_s};
        for (qsizetype i = 0; i < boxes.size(); ++i)
            f().type(boxes.at(i), typed.at(i));
        f().type(editor.description, u"Новый\nв углу"_s);
        f().press(editor.SpeedButton1);
    });
    f().press(Form1->SpeedButton4);

    QCOMPARE(mode, u"add"_s);
    QCOMPARE(groupId, m_store);
    // The number "0" and twelve empty texts make the thirteen that machineBoxTexts() returns.
    QCOMPARE(shown, (QStringList{u"0"_s} + QStringList(12)));
    QCOMPARE(oldPort, QString());
    QCOMPARE(oldHub, QString());
    QCOMPARE(hubNames, (QStringList{u"hub-1"_s, u"hub-2"_s}));
    // Reading the hub names left the main window's hub list where it was.
    QCOMPARE(currentHub, 1);
    QCOMPARE(hubCaptionWhileShown, hubCaption);

    // No complaint about the port: hub-2 has 16 ports and only port 1 is taken, by pc-03, so port
    // 7 is accepted.
    QVERIFY(f().ui().messages().isEmpty());
    QCOMPARE(
        f().db().rows(u"SELECT %1 FROM db_machine WHERE machine_name=:name"_s.arg(kMachineColumns.join(u", "_s)),
                      {u"pc-04"_s}),
        (QList<QStringList>{{u"pc-04"_s, u"10.0.0.4"_s, u"255.255.0.0"_s, m_store, u"INV-4"_s, u"Dell"_s, u"Optiplex"_s,
                             u"Петров"_s, u"Склад"_s, u"12"_s, u"7"_s, u"hub-2"_s, u"Новый\nв углу"_s}}));
    // The list still shows the machines of "Склад", the group the new machine was added under, and
    // stands on its first row again.
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-03"_s, u"pc-04"_s}));
    QCOMPARE(Form1->Label4->text(), u"pc-03"_s);
}

void NetworkTest::editMachineUnderTheSelectedWorkingGroup() {
    seedOffice();
    QVERIFY(f().start());
    // "Бухгалтерия" is the selected working group while the list shows hub-2: pc-03, of "Склад".
    f().clickRow(Form1->DBGrid3, 1);

    QString mode, groupId, oldPort, oldHub;
    QStringList shown;
    f().ui().onModal([&](platform::Form& form) {
        auto& editor = static_cast<TForm3&>(form);
        mode = editor.mode;
        groupId = editor.working_group_id;
        oldPort = editor.old_utp_cable;
        oldHub = editor.old_net_hub;
        shown = machineBoxTexts(editor);
        f().retype(editor.ip_address, u"10.0.0.33"_s);
        f().press(editor.SpeedButton1);
    });
    f().press(Form1->SpeedButton6);

    QCOMPARE(mode, u"edit"_s);
    // The editor gets the key of the selected working group, not the one stored with pc-03, which
    // is m_store. The save writes it, so the row checked below has moved from m_store to
    // m_accounts.
    QCOMPARE(groupId, m_accounts);
    QCOMPARE(shown,
             (QStringList{m_pc3, u"pc-03"_s, u"10.0.0.3"_s, {}, {}, {}, {}, {}, {}, {}, u"1"_s, u"hub-2"_s, {}}));
    QCOMPARE(oldPort, u"1"_s);
    QCOMPARE(oldHub, u"hub-2"_s);
    // Saved without a port check (hub and port unchanged), under the selected working group.
    QVERIFY(f().ui().messages().isEmpty());
    QCOMPARE(f().db().rows(u"SELECT machine_name, ip_address, id_working_group, id_utp_cable, net_hub FROM db_machine "
                           u"WHERE id_machine=:id"_s,
                           {m_pc3}),
             (QList<QStringList>{{u"pc-03"_s, u"10.0.0.33"_s, m_accounts, u"1"_s, u"hub-2"_s}}));
    // The list is still that of hub-2 after the save. Had it gone back to the selected working
    // group, it would hold pc-01 and pc-02 as well.
    QCOMPARE(f().column(Form1->DBGrid2, u"ip_address"_s), (QStringList{u"10.0.0.33"_s}));
}

void NetworkTest::deleteMachineKeepsWhatIsRegisteredForIt() {
    seedOffice();
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid2, 1); // pc-02
    f().press(Form1->SpeedButton5);

    QCOMPARE(rowsOf(u"db_machine"_s, u"id_machine"_s), (QList<QStringList>{{m_pc1}, {m_pc3}}));
    // The user and the share remain and still hold pc-02's key, although no machine has it any
    // more.
    QCOMPARE(f().db().rows(u"SELECT id_machine FROM db_users"_s), (QList<QStringList>{{m_pc2}}));
    QCOMPARE(f().db().rows(u"SELECT id_machine FROM db_shares"_s), (QList<QStringList>{{m_pc2}}));
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-01"_s}));
    QCOMPARE(Form1->Label4->text(), u"pc-01"_s);
}

// Hubs

void NetworkTest::addHub() {
    seedOffice();
    QVERIFY(f().start());
    f().press(Form1->SpeedButton11); // an Edit of hub-1, cancelled
    // The second hub is made current so that the check for hub-1 at the end can tell a reopened
    // list from one that never moved.
    f().clickRow(Form1->DBGrid3, 1);

    QString mode;
    QStringList shown;
    f().ui().onModal([&](platform::Form&) {
        mode = Form4->mode;
        shown = hubBoxTexts();
        f().type(Form4->net_hub_name, u"hub-3"_s);
        // The port box opens with "0" in it, so its text has to be replaced, while the name and
        // description boxes open empty and can simply be typed into.
        f().retype(Form4->number_ports, u"24"_s);
        f().type(Form4->description, u"в серверной"_s);
        f().press(Form4->SpeedButton1);
    });
    f().press(Form1->SpeedButton9);

    QCOMPARE(mode, u"add"_s);
    QCOMPARE(shown, (QStringList{u"0"_s, QString(), u"0"_s, QString()}));
    QCOMPARE(rowsOf(u"db_net_hub"_s, u"id_net_hub, net_hub_name, number_ports, description"_s).last().mid(1),
             (QStringList{u"hub-3"_s, u"24"_s, u"в серверной"_s}));
    // The reopened hub list stands on its first hub, and so does the machine list.
    QCOMPARE(Form1->Label6->text(), u"hub-1   Портов: 8"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-01"_s, u"pc-02"_s}));
}

// Adding a hub under a taken name ends quietly: the dialog closes as after a successful save, with
// no message and no error. The unchanged table is the only sign that nothing was added, so the
// rows are read before and after.
void NetworkTest::hubOfAnExistingNameIsNotAdded() {
    seedOffice();
    QVERIFY(f().start());
    const QList<QStringList> before = rowsOf(u"db_net_hub"_s, u"id_net_hub, net_hub_name, number_ports"_s);
    bool shownAfterSave = true;
    f().ui().onModal([&](platform::Form&) {
        f().type(Form4->net_hub_name, u"hub-2"_s);
        f().retype(Form4->number_ports, u"4"_s);
        f().press(Form4->SpeedButton1);
        shownAfterSave = Form4->isVisible();
    });
    f().press(Form1->SpeedButton9);
    QVERIFY(!shownAfterSave);
    QCOMPARE(rowsOf(u"db_net_hub"_s, u"id_net_hub, net_hub_name, number_ports"_s), before);
    QVERIFY(f().ui().messages().isEmpty());
    QVERIFY(f().ui().errors().isEmpty());
}

void NetworkTest::editHub_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("otherKey");        // hub-2's number typed into the number box
    QTest::addColumn<QStringList>("hubs");     // name:ports, by key
    QTest::addColumn<QStringList>("machines"); // hub:port of pc-01, pc-02, pc-03

    // Each case also types 24 as the port count. Here hub-1:8 becomes core:24, and pc-01 and pc-02
    // follow to the new name with their ports 1 and 2 kept.
    QTest::newRow("renamed") << u"core"_s << false << QStringList{u"core:24"_s, u"hub-2:16"_s}
                             << QStringList{u"core:1"_s, u"core:2"_s, u"hub-2:1"_s};
    // Unlike an Add, an Edit accepts a name that another hub has. Machines know their hub by name
    // alone, so pc-01 and pc-03 both read hub-2:1 afterwards.
    QTest::newRow("renamed as another hub") << u"hub-2"_s << false << QStringList{u"hub-2:24"_s, u"hub-2:16"_s}
                                            << QStringList{u"hub-2:1"_s, u"hub-2:2"_s, u"hub-2:1"_s};
    QTest::newRow("name unchanged") << u"hub-1"_s << false << QStringList{u"hub-1:24"_s, u"hub-2:16"_s}
                                    << QStringList{u"hub-1:1"_s, u"hub-1:2"_s, u"hub-2:1"_s};
    // The typed number picks the hub updated; the machines renamed are those of the hub the
    // dialog was opened on.
    QTest::newRow("number of another hub typed") << u"core"_s << true << QStringList{u"hub-1:8"_s, u"core:24"_s}
                                                 << QStringList{u"core:1"_s, u"core:2"_s, u"hub-2:1"_s};
}

void NetworkTest::editHub() {
    QFETCH(QString, name);
    QFETCH(bool, otherKey);
    QFETCH(QStringList, hubs);
    QFETCH(QStringList, machines);
    seedOffice();
    QVERIFY(f().start());

    QString mode;
    QStringList shown;
    bool shownAfterSave = true;
    f().ui().onModal([&](platform::Form&) {
        mode = Form4->mode;
        shown = hubBoxTexts();
        // The number box can be typed into, and what it holds at the save decides which hub row is
        // written. With m_hub2 in it, hub-1 keeps its 8 ports and the row of hub-2 becomes
        // core:24.
        if (otherKey)
            f().retype(Form4->id_net_hub, m_hub2);
        f().retype(Form4->net_hub_name, name);
        f().retype(Form4->number_ports, u"24"_s);
        f().press(Form4->SpeedButton1);
        shownAfterSave = Form4->isVisible();
    });
    f().press(Form1->SpeedButton11);

    QCOMPARE(mode, u"edit"_s);
    QCOMPARE(shown, (QStringList{m_hub1, u"hub-1"_s, u"8"_s, u"у входа"_s}));
    QVERIFY(!shownAfterSave);
    QVERIFY(f().ui().errors().isEmpty());
    QStringList hubsNow, machinesNow;
    // The key is read only for the order of the rows. Name and ports are joined to match the table
    // of cases, "core" and "24" giving "core:24".
    for (const QStringList& row : rowsOf(u"db_net_hub"_s, u"id_net_hub, net_hub_name, number_ports"_s))
        hubsNow.append(row.at(1) + u':' + row.at(2));
    for (const QStringList& row : rowsOf(u"db_machine"_s, u"id_machine, net_hub, id_utp_cable"_s))
        machinesNow.append(row.at(1) + u':' + row.at(2));
    QCOMPARE(hubsNow, hubs);
    QCOMPARE(machinesNow, machines);
    QCOMPARE(DM->Query3->currentRow(), 0);
}

void NetworkTest::deleteHub_data() {
    QTest::addColumn<bool>("twin"); // a second hub named hub-1 exists
    QTest::addColumn<QStringList>("hubsLeft");
    QTest::newRow("with its machines") << false << QStringList{u"hub-2"_s};
    // Names are listed by key, and the twin is seeded after the office, so the hub-1 that is left
    // comes after hub-2.
    QTest::newRow("one of two of a name") << true << QStringList{u"hub-2"_s, u"hub-1"_s};
}

void NetworkTest::deleteHub() {
    QFETCH(bool, twin);
    QFETCH(QStringList, hubsLeft);
    seedOffice();
    if (twin)
        seed().hub(u"hub-1"_s, u"4"_s);
    QVERIFY(f().start());
    f().press(Form1->SpeedButton10); // hub-1, the first

    QStringList names;
    for (const QStringList& row : rowsOf(u"db_net_hub"_s, u"id_net_hub, net_hub_name"_s))
        names.append(row.at(1));
    QCOMPARE(names, hubsLeft);
    // Machines are matched by the hub's name: those of either hub-1 lose their cabling, and
    // stay in their working group.
    QCOMPARE(rowsOf(u"db_machine"_s, u"id_machine, net_hub, id_utp_cable, id_working_group"_s),
             (QList<QStringList>{
                 {m_pc1, {}, {}, m_accounts}, {m_pc2, {}, {}, m_accounts}, {m_pc3, u"hub-2"_s, u"1"_s, m_store}}));
    // With the first hub gone the list stands on hub-2, and the machine list follows it to pc-03.
    // The twin, when there is one, comes later and changes neither.
    QCOMPARE(Form1->Label6->text(), u"hub-2   Портов: 16"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-03"_s}));
    QVERIFY(f().ui().errors().isEmpty());
}

void NetworkTest::failedSecondStepLeavesTheHubOperationUndone_data() {
    QTest::addColumn<bool>("edit"); // the edit's rename in the machines, or the removal's delete
    QTest::addColumn<QString>("tableAway");
    // The table taken away is that of the second step. An edit writes the hub first and then the
    // machines, while a removal clears the machines first and then deletes the hub.
    QTest::newRow("edit: rename in the machines fails") << true << u"db_machine"_s;
    QTest::newRow("removal: the delete fails") << false << u"db_net_hub"_s;
}

void NetworkTest::failedSecondStepLeavesTheHubOperationUndone() {
    QFETCH(bool, edit);
    QFETCH(QString, tableAway);
    seedOffice();
    QVERIFY(f().start());
    const QString hubColumns = u"id_net_hub, net_hub_name, number_ports, description"_s;
    const QString machineColumns = u"id_machine, net_hub, id_utp_cable"_s;
    // Read while both tables still have their names. These rows are the measure for the undoing at
    // the end.
    const QList<QStringList> hubsBefore = rowsOf(u"db_net_hub"_s, hubColumns);
    const QList<QStringList> machinesBefore = rowsOf(u"db_machine"_s, machineColumns);

    // The first step of the operation still finds its table; the second one does not.
    f().db().exec(u"ALTER TABLE %1 RENAME TO %1_away"_s.arg(tableAway));
    // Starts as false, the opposite of what an edit should give, so an edit whose handler never
    // ran fails. A removal opens no dialog and leaves it false.
    bool shownAfterSave = false;
    if (edit) {
        f().ui().onModal([&](platform::Form&) {
            f().retype(Form4->net_hub_name, u"core"_s);
            f().press(Form4->SpeedButton1);
            shownAfterSave = Form4->isVisible();
        });
        f().press(Form1->SpeedButton11);
    } else {
        f().press(Form1->SpeedButton10);
    }
    // The name is given back before anything is compared, because rowsOf() asks for the tables by
    // their usual names.
    f().db().exec(u"ALTER TABLE %1_away RENAME TO %1"_s.arg(tableAway));

    QCOMPARE(f().ui().errors().size(), 1);
    QVERIFY2(f().ui().errors().first().contains(tableAway), qPrintable(f().ui().errors().first()));
    // A failed save keeps the dialog open with what was typed, so an edit expects true here. A
    // removal expects false.
    QCOMPARE(shownAfterSave, edit);
    // The step that succeeded must be undone too: for an edit hub-1 has its old name again, for a
    // removal pc-01 and pc-02 have their hub and ports back.
    QCOMPARE(rowsOf(u"db_net_hub"_s, hubColumns), hubsBefore);
    QCOMPARE(rowsOf(u"db_machine"_s, machineColumns), machinesBefore);
    // An operation that failed must also have ended its transaction, or later statements on this
    // connection would become part of it.
    QVERIFY(!DM->Database1->inTransaction());
}

// Ping

void NetworkTest::ping_data() {
    QTest::addColumn<QString>("name"); // empty: no machine in the list
    QTest::addColumn<QStringList>("terminals");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("terminal"); // the one started, empty for none
    QTest::addColumn<QStringList>("arguments");

    const QStringList xterm{u"xterm"_s, u"konsole"_s};
    // With xterm and konsole both on PATH, xterm is the one started.
    QTest::newRow("ordinary name") << u"pc-01"_s << xterm << true << u"xterm"_s
                                   << QStringList{u"-e"_s, u"ping"_s, u"--"_s, u"pc-01"_s};
    // x-terminal-emulator goes before xterm although it is named second here, so the order of the
    // files does not decide. The name stays one argument: its "-c 1" is not split off as an option
    // of ping.
    QTest::newRow("name with blanks, one argument")
        << u"pc 01 -c 1"_s << QStringList{u"xterm"_s, u"x-terminal-emulator"_s} << true << u"x-terminal-emulator"_s
        << QStringList{u"-e"_s, u"ping"_s, u"--"_s, u"pc 01 -c 1"_s};
    // There are two "--" here: the first ends gnome-terminal's own options and starts the command,
    // the second ends those of ping, so that "-f host" is read as a host name. The other terminals
    // take the command after "-e" or "-x".
    QTest::newRow("name like an option, after the options")
        << u"-f host"_s << QStringList{u"gnome-terminal"_s} << true << u"gnome-terminal"_s
        << QStringList{u"--"_s, u"ping"_s, u"--"_s, u"-f host"_s};
    QTest::newRow("no machine: ping without a target")
        << QString() << xterm << true << u"xterm"_s << QStringList{u"-e"_s, u"ping"_s, u"--"_s};
    // Without a terminal no launch is attempted, so the value of "starts" has no effect in this
    // case.
    QTest::newRow("no terminal: nothing") << u"pc-01"_s << QStringList() << true << QString() << QStringList();
    // The attempt is still recorded with its program and arguments. What the case adds is that a
    // refused launch brings up no message and no error.
    QTest::newRow("the terminal does not start: nothing shown")
        << u"pc-01"_s << QStringList{u"xfce4-terminal"_s} << false << u"xfce4-terminal"_s
        << QStringList{u"-x"_s, u"ping"_s, u"--"_s, u"pc-01"_s};
}

void NetworkTest::ping() {
    QFETCH(QString, name);
    QFETCH(QStringList, terminals);
    QFETCH(bool, starts);
    QFETCH(QString, terminal);
    QFETCH(QStringList, arguments);

    const QString office = seed().workingGroup(u"Офис"_s);
    // An empty name leaves the machine list empty. Otherwise pc-other is seeded first, which puts
    // the machine under test in row 1: pinging it shows that the selected machine is used and not
    // the first one.
    if (!name.isEmpty()) {
        for (const QString& machine : {u"pc-other"_s, name})
            seed().machine({.name = machine, .workingGroup = office});
    }
    QVERIFY(f().start());
    if (!name.isEmpty())
        f().clickRow(Form1->DBGrid2, 1);
    // Kept for the end of the test: Ping reads the current machine and must not move the list or
    // change the caption.
    const int selected = DM->Query2->currentRow();
    const QString caption = Form1->Label4->text();
    f().ui().setLaunchResult(starts);
    {
        // The block limits the changed PATH to the press of the button. The full path of the
        // expected terminal is worked out inside it, since it needs the folder's name, and as
        // plain text it can be compared after the folder is gone.
        const FakePath path(terminals);
        f().press(Form1->SpeedButton13);
        // An empty name has to stay empty, because it means that no launch is expected. Passed
        // through path() it would turn into the folder itself and the test would look for a
        // launch.
        if (!terminal.isEmpty())
            terminal = path.path(terminal);
    }

    if (terminal.isEmpty()) {
        QVERIFY(f().ui().launches().isEmpty());
    } else {
        QCOMPARE(f().ui().launches().size(), 1);
        // The full path shows that the program was found through PATH, in the folder made for this
        // test, and not in a place known beforehand.
        QCOMPARE(f().ui().launches().first().program, terminal);
        QCOMPARE(f().ui().launches().first().arguments, arguments);
    }
    QVERIFY(f().ui().messages().isEmpty());
    QVERIFY(f().ui().errors().isEmpty());
    QCOMPARE(DM->Query2->currentRow(), selected);
    QCOMPARE(Form1->Label4->text(), caption);
}

// The test class is declared with Q_OBJECT in a .cpp file, so the code moc generates for it has to
// be included at the end, after the class is complete.
ORVELLA_TEST_MAIN(NetworkTest)
#include "network_test.moc"
