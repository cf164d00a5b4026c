// Two copies of the program on one inventory: this test's program, driven as a person drives it,
// and a second main window with a data module of its own on a connection of its own, as a second
// copy started on the same data source has. Nothing one copy stores is undone unseen by a save
// of the other, and a lock that the other holds on an SQLite file is said plainly.

#include "DBGrid.h"
#include "Error.h"
#include "OtherCopy.h"
#include "ProgramTest.h"
#include "Unit2.h"
#include "dat.h"
#include "db_group_.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "db_users_.h"
#include "pk.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kChanged =
    u"Эту запись уже изменил другой пользователь, пока она была открыта здесь. Ничего не сохранено.\n\n"
    u"Закройте это окно и откройте запись снова: будут показаны сохранённые значения."_s;
const QString kRemoved =
    u"Эту запись уже удалил другой пользователь, пока она была открыта здесь. Ничего не сохранено."_s;
const QString kCellChanged =
    u"Эту запись уже изменил другой пользователь, пока она была открыта здесь. Ничего не сохранено.\n\n"
    u"Теперь в таблице показаны сохранённые значения."_s;

// One record of every editor, all on one machine: the working group (and a second one), the
// machine on port 1 of hubA, the hub, a user, a group, a share and the group's right on it.
struct Office {
    QString group, machine, hub, user, userGroup, share, right;
};

Office seedOffice(test::ProgramFixture& f) {
    test::OfficeBuilder b(f);
    Office o;
    o.group = b.workingGroup(u"Офис"_s, u"этаж 2"_s);
    b.workingGroup(u"Склад"_s);
    o.hub = b.hub(u"hubA"_s, u"8"_s, u"в серверной"_s);
    o.machine = b.machine(
        {.name = u"pc-1"_s, .workingGroup = o.group, .port = u"1"_s, .hub = u"hubA"_s, .description = u"у окна"_s});
    o.user = b.user(u"ivanov"_s, u"secret"_s, o.machine, u"бухгалтер"_s);
    o.userGroup = b.group(o.machine, u"admins"_s, u"все права"_s);
    o.share = b.share(u"docs"_s, o.machine, u"\\\\pc-1\\docs"_s, u"документы"_s);
    o.right = b.right(o.share, o.userGroup, u"1"_s, u"0"_s, u"1"_s);
    return o;
}

// Replaces what a box holds as a person would: types over a text, clicks a check box.
void changeBox(QWidget* box, const QString& text) {
    if (auto* check = qobject_cast<QCheckBox*>(box))
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    else if (auto* combo = qobject_cast<QComboBox*>(box))
        test::ProgramFixture::retype(combo, text);
    else
        test::ProgramFixture::retype(box, text);
}

// What a box shows: its text, or "1" / "0" for a check box.
QString shown(QWidget* box) {
    if (auto* check = qobject_cast<QCheckBox*>(box))
        return check->isChecked() ? u"1"_s : u"0"_s;
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        return edit->text();
    if (auto* memo = qobject_cast<platform::RichEdit*>(box))
        return memo->text();
    throw platform::Error(u"%1 is no box this test reads"_s.arg(box->objectName()));
}

} // namespace

class TwoCopiesTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void staleSaveIsRefused_data();
    void staleSaveIsRefused();
    void unchangedSaveIsQuiet_data();
    void unchangedSaveIsQuiet();
    void sqliteLockedByTheOtherCopy();
    void hubRenamedInPlaceTakesItsMachines();
    void cablingIsChangedInTheMachineEditor();
    void staleCellEditIsRefused_data();
    void staleCellEditIsRefused();
    void typedNumberOfNoRecord_data();
    void typedNumberOfNoRecord();
    void integerReferences_data();
    void integerReferences();
    void integerReferencesInPlace();

private:
    // The editor shown by pressing the button; the hook acts on it while it is shown.
    void withEditor(platform::SpeedButton* edit, const std::function<void(EditorForm&)>& act);
    // The editor's Save after the text typed into the box: the dialog closes without a word
    // (platform::Error otherwise). What the box held when saved.
    QString saveTyped(platform::SpeedButton* edit, const QString& box, const QString& text);
    QStringList stored(const QString& table, const QString& key, const QString& id, const QStringList& columns);
    // Every row of the records the editors write.
    QList<QStringList> everything();
    // The key of the office's record in the table.
    QString idIn(const QString& table) const;
    // The office again, with the rows `more` seeds, on an inventory whose reference columns are
    // whole numbers.
    void startOnIntegerReferences(const std::function<void()>& more = {});

    Office m_office;
};

void TwoCopiesTest::init() {
    ProgramTest::init();
    m_office = seedOffice(f());
    QVERIFY(f().start());
}

void TwoCopiesTest::cleanup() {
    f().ui().onModal({});
    ProgramTest::cleanup();
}

void TwoCopiesTest::withEditor(platform::SpeedButton* edit, const std::function<void(EditorForm&)>& act) {
    bool shownOnce = false;
    f().ui().onModal([&](platform::Form& form) {
        shownOnce = true;
        act(static_cast<EditorForm&>(form));
    });
    f().press(edit);
    f().ui().onModal({});
    if (!shownOnce)
        throw platform::Error(u"%1 showed no editor"_s.arg(edit->objectName()));
}

QString TwoCopiesTest::saveTyped(platform::SpeedButton* edit, const QString& box, const QString& text) {
    QString typed;
    bool closed = false;
    withEditor(edit, [&](EditorForm& editor) {
        auto* target = editor.findChild<QWidget*>(box);
        if (!target)
            return;
        changeBox(target, text);
        typed = shown(target);
        f().press(editor.SpeedButton1);
        closed = !editor.isVisible();
    });
    const QStringList said = f().ui().messages() + f().ui().errors();
    if (!said.isEmpty())
        throw platform::Error(u"Save said: "_s + said.join(u'\n'));
    if (!closed)
        throw platform::Error(u"Save left the editor open (or it has no box %1)"_s.arg(box));
    return typed;
}

QStringList TwoCopiesTest::stored(const QString& table, const QString& key, const QString& id,
                                  const QStringList& columns) {
    const QList<QStringList> rows =
        f().db().rows(u"SELECT %1 FROM %2 WHERE %3=:id"_s.arg(columns.join(u", "_s), table, key), {id});
    return rows.isEmpty() ? QStringList() : rows.first();
}

QString TwoCopiesTest::idIn(const QString& table) const {
    const QHash<QString, QString> ids = {
        {u"db_working_group"_s, m_office.group}, {u"db_machine"_s, m_office.machine}, {u"db_net_hub"_s, m_office.hub},
        {u"db_users"_s, m_office.user},          {u"db_group"_s, m_office.userGroup}, {u"db_shares"_s, m_office.share},
        {u"db_share_permit"_s, m_office.right},
    };
    return ids.value(table);
}

void TwoCopiesTest::startOnIntegerReferences(const std::function<void()>& more) {
    startAfresh(test::Schema::IntegerReferences);
    m_office = seedOffice(f());
    if (more)
        more();
    if (!f().start())
        throw platform::Error(u"the program did not start: "_s + f().ui().errors().join(u'\n'));
}

QList<QStringList> TwoCopiesTest::everything() {
    QList<QStringList> rows;
    for (const QString& table : {u"db_working_group"_s, u"db_machine"_s, u"db_net_hub"_s, u"db_users"_s, u"db_group"_s,
                                 u"db_shares"_s, u"db_share_permit"_s})
        rows += f().db().rows(u"SELECT * FROM %1"_s.arg(table));
    return rows;
}

void TwoCopiesTest::staleSaveIsRefused_data() {
    QTest::addColumn<QString>("edit");  // the Edit button of the main window
    QTest::addColumn<QString>("table"); // the record's table and key column
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("box"); // the box typed into, and the column it edits
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("other"); // what the other copy runs meanwhile (":id" the record's key)
    QTest::addColumn<QString>("changed");   // the column the other copy changed, and its new value
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("removed"); // the other copy removed the record instead

    QTest::newRow("working group") << u"SpeedButton3"_s << u"db_working_group"_s << u"id_working_group"_s
                                   << u"working_group_name"_s << u"working_group_name"_s
                                   << QStringList{u"UPDATE db_working_group SET description='этаж 3' WHERE "
                                                  u"id_working_group=:id"_s}
                                   << u"description"_s << u"этаж 3"_s << false;
    // The hub renamed by the other copy, which moves its machines: a save of the machine as it
    // was opened would cable it to a hub that no longer exists.
    QTest::newRow("machine, its hub renamed")
        << u"SpeedButton6"_s << u"db_machine"_s << u"id_machine"_s << u"room"_s << u"room"_s
        << QStringList{u"UPDATE db_net_hub SET net_hub_name='hubZ' WHERE net_hub_name='hubA'"_s,
                       u"UPDATE db_machine SET net_hub='hubZ' WHERE net_hub='hubA'"_s}
        << u"net_hub"_s << u"hubZ"_s << false;
    QTest::newRow("machine removed") << u"SpeedButton6"_s << u"db_machine"_s << u"id_machine"_s << u"room"_s
                                     << u"room"_s << QStringList{u"DELETE FROM db_machine WHERE id_machine=:id"_s}
                                     << u"machine_name"_s << QString() << true;
    // Saved, the rename would move the machines of the hub as it was found.
    QTest::newRow("hub") << u"SpeedButton11"_s << u"db_net_hub"_s << u"id_net_hub"_s << u"net_hub_name"_s
                         << u"net_hub_name"_s
                         << QStringList{u"UPDATE db_net_hub SET number_ports='16' WHERE id_net_hub=:id"_s}
                         << u"number_ports"_s << u"16"_s << false;
    QTest::newRow("user") << u"SpeedButton16"_s << u"db_users"_s << u"id_user"_s << u"user_name"_s << u"user_name"_s
                          << QStringList{u"UPDATE db_users SET user_password='new one' WHERE id_user=:id"_s}
                          << u"user_password"_s << u"new one"_s << false;
    QTest::newRow("user group") << u"SpeedButton24"_s << u"db_group"_s << u"id_group"_s << u"group_name"_s
                                << u"group_name"_s
                                << QStringList{u"UPDATE db_group SET description='' WHERE id_group=:id"_s}
                                << u"description"_s << QString() << false;
    QTest::newRow("share") << u"SpeedButton28"_s << u"db_shares"_s << u"id_share"_s << u"share_name"_s
                           << u"share_name"_s
                           << QStringList{u"UPDATE db_shares SET description=NULL WHERE id_share=:id"_s}
                           << u"description"_s << QString() << false;
    QTest::newRow("share removed") << u"SpeedButton28"_s << u"db_shares"_s << u"id_share"_s << u"share_name"_s
                                   << u"share_name"_s << QStringList{u"DELETE FROM db_shares WHERE id_share=:id"_s}
                                   << u"share_name"_s << QString() << true;
    QTest::newRow("right") << u"SpeedButton32"_s << u"db_share_permit"_s << u"id_share_permit"_s << u"CheckBox2"_s
                           << u"changes"_s
                           << QStringList{u"UPDATE db_share_permit SET reading='0' WHERE id_share_permit=:id"_s}
                           << u"reading"_s << u"0"_s << false;
}

void TwoCopiesTest::staleSaveIsRefused() {
    QFETCH(QString, edit);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QStringList, other);
    QFETCH(QString, changed);
    QFETCH(QString, value);
    QFETCH(bool, removed);
    const QString id = idIn(table);
    auto* editButton = Form1->findChild<platform::SpeedButton*>(edit);
    QVERIFY(editButton);
    std::unique_ptr<test::OtherCopy> copy;
    QVERIFY_THROWS_NO_EXCEPTION(copy = std::make_unique<test::OtherCopy>());

    // The first save: the other copy changed (or removed) the record while the editor was open.
    QList<QStringList> afterOther, afterSave;
    QStringList messages;
    QString typed;
    bool stillOpen = false;
    withEditor(editButton, [&](EditorForm& editor) {
        auto* target = editor.findChild<QWidget*>(box);
        QVERIFY(target);
        changeBox(target, u"typed here"_s);
        typed = shown(target);
        for (const QString& statement : other)
            copy->dm().execute(statement, statement.contains(u":id"_s) ? QStringList{id} : QStringList());
        afterOther = everything();
        f().press(editor.SpeedButton1);
        messages = f().ui().messages();
        stillOpen = editor.isVisible() && shown(target) == typed;
        afterSave = everything();
    });
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u"\n"_s)));
    QCOMPARE(messages, QStringList{removed ? kRemoved : kChanged});
    QVERIFY2(stillOpen, "the dialog closed or lost what was typed");
    QCOMPARE(afterSave, afterOther);
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    if (removed) {
        QCOMPARE(stored(table, key, id, {key}), QStringList());
        return;
    }

    // Opened anew, the editor shows what the other copy stored, and its save goes through
    // without undoing it. (The machine list follows a hub or working group that may have been
    // renamed meanwhile: the working group is selected again first.)
    f().ui().clearRecords();
    f().clickRow(Form1->DBGrid1, 1);
    f().clickRow(Form1->DBGrid1, 0);
    const QString shownThen = saveTyped(editButton, box, u"typed again"_s);
    QCOMPARE(stored(table, key, id, {column, changed}), (QStringList{shownThen, value}));
    // Every machine is cabled to a hub that exists, or to none.
    QCOMPARE(f().db().rows(u"SELECT machine_name FROM db_machine WHERE net_hub<>'' AND net_hub NOT IN "
                           u"(SELECT net_hub_name FROM db_net_hub)"_s),
             QList<QStringList>());
}

// With nobody else at work, Edit and Save with nothing changed is no conflict: on MariaDB such an
// update counts no row changed.
void TwoCopiesTest::unchangedSaveIsQuiet_data() {
    QTest::addColumn<QString>("edit");
    for (const char* button : {"SpeedButton3", "SpeedButton6", "SpeedButton11", "SpeedButton16", "SpeedButton24",
                               "SpeedButton28", "SpeedButton32"})
        QTest::newRow(button) << QString::fromLatin1(button);
}

void TwoCopiesTest::unchangedSaveIsQuiet() {
    QFETCH(QString, edit);
    auto* editButton = Form1->findChild<platform::SpeedButton*>(edit);
    QVERIFY(editButton);
    const QList<QStringList> before = everything();
    bool closed = false;
    withEditor(editButton, [&](EditorForm& editor) {
        f().press(editor.SpeedButton1);
        closed = !editor.isVisible();
    });
    QVERIFY2(f().ui().messages().isEmpty(), qPrintable(f().ui().messages().join(u'\n')));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QVERIFY(closed);
    QCOMPARE(everything(), before);
}

void TwoCopiesTest::sqliteLockedByTheOtherCopy() {
    if (test::testEngine() != test::Engine::SQLite)
        QSKIP("a lock on the database file is SQLite's");
    std::unique_ptr<test::OtherCopy> copy;
    QVERIFY_THROWS_NO_EXCEPTION(copy = std::make_unique<test::OtherCopy>());
    {
        // The other copy in the middle of a change of several steps.
        platform::Transaction writing(*copy->dm().Database1);
        copy->dm().execute(u"UPDATE db_working_group SET description='busy'"_s, {});
        f().press(Form1->SpeedButton2); // Del of the working group
        QCOMPARE(f().ui().errors().size(), 1);
        const QString error = f().ui().errors().first();
        QVERIFY2(error.startsWith(u"Базу данных сейчас использует другая программа"_s), qPrintable(error));
        QVERIFY2(error.contains(u"повторите"_s), qPrintable(error));
        // The engine's own words stay, for the administrator.
        QVERIFY2(error.contains(u"\n[SQLite]database is locked"_s), qPrintable(error));
    }
    QCOMPARE(f().db().rows(u"SELECT working_group_name, description FROM db_working_group"_s),
             (QList<QStringList>{{u"Офис"_s, u"этаж 2"_s}, {u"Склад"_s, QString()}}));
    f().ui().clearRecords();
    f().press(Form1->SpeedButton2);
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(f().db().rows(u"SELECT working_group_name FROM db_working_group"_s), QList<QStringList>{{u"Склад"_s}});
}

// Machines know their hub by its name: renamed in its cell, the hub takes them along, as its
// editor's Save does, and every machine stays listed under it.
void TwoCopiesTest::hubRenamedInPlaceTakesItsMachines() {
    const QStringList cabling = {u"machine_name"_s, u"id_working_group"_s, u"id_utp_cable"_s, u"net_hub"_s};
    f().insert(u"db_machine"_s, cabling, {u"pc-2"_s, m_office.group, u"2"_s, u"hubA"_s});
    f().insert(u"db_machine"_s, cabling, {u"pc-3"_s, m_office.group, u"1"_s, u"hubB"_s});
    f().clickRow(Form1->DBGrid1, 1);
    f().clickRow(Form1->DBGrid1, 0);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-1"_s, u"pc-2"_s, u"pc-3"_s}));

    QVERIFY(f().editCell(Form1->DBGrid3, 0, u"net_hub_name"_s, u"hubZ"_s));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(f().db().rows(u"SELECT net_hub_name FROM db_net_hub"_s), QList<QStringList>{{u"hubZ"_s}});
    QCOMPARE(f().db().rows(u"SELECT machine_name, net_hub FROM db_machine ORDER BY machine_name"_s),
             (QList<QStringList>{{u"pc-1"_s, u"hubZ"_s}, {u"pc-2"_s, u"hubZ"_s}, {u"pc-3"_s, u"hubB"_s}}));
    // The hub's handler ran: the machine list is that of the renamed hub.
    QCOMPARE(Form1->Label6->text(), u"hubZ   Портов: 8"_s);
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-1"_s, u"pc-2"_s}));
    QCOMPARE(f().column(Form1->DBGrid2, u"net_hub"_s), (QStringList{u"hubZ"_s, u"hubZ"_s}));
}

// A machine's hub and port pass the port check of its editor: in the machine lists they are not
// edited in place, and the cells say where they are changed.
void TwoCopiesTest::cablingIsChangedInTheMachineEditor() {
    const QString inTheEditor =
        u"Хаб и порт машины меняются в её окне (кнопка «Edit»): там проверяется, свободен ли порт."_s;
    for (platform::DBGrid* grid : {Form1->DBGrid2, Form1->DBGrid16}) {
        f().clickRow(grid, 0);
        for (const QString& field : {u"net_hub"_s, u"id_utp_cable"_s}) {
            const QModelIndex cell = f().cell(grid, 0, field);
            QVERIFY(!(grid->model()->flags(cell) & Qt::ItemIsEditable));
            QCOMPARE(grid->model()->data(cell, Qt::ToolTipRole).toString(), inTheEditor);
        }
        QVERIFY(grid->model()->flags(f().cell(grid, 0, u"room"_s)) & Qt::ItemIsEditable);
        QVERIFY(!grid->model()->data(f().cell(grid, 0, u"room"_s), Qt::ToolTipRole).isValid());
    }
    QVERIFY(!f().editCell(Form1->DBGrid2, 0, u"id_utp_cable"_s, u"2"_s));
    QCOMPARE(stored(u"db_machine"_s, u"id_machine"_s, m_office.machine, {u"id_utp_cable"_s, u"net_hub"_s}),
             (QStringList{u"1"_s, u"hubA"_s}));
}

// A cell typed into a grid while the other copy changed or removed its row: nothing is written,
// the grid shows what is stored and says so; typed again, the cell is written.
void TwoCopiesTest::staleCellEditIsRefused_data() {
    QTest::addColumn<QString>("grid"); // the grid, and the field of the cell typed into (row 0)
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("table"); // the row's table and key column
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("other");   // what the other copy runs meanwhile (":id" the row's key)
    QTest::addColumn<QString>("changed"); // the column it changed, and its new value
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("removed");

    QTest::newRow("the same cell") << u"DBGrid16"_s << u"machine_name"_s << u"db_machine"_s << u"id_machine"_s
                                   << u"UPDATE db_machine SET machine_name='pc-1-by-other' WHERE id_machine=:id"_s
                                   << u"machine_name"_s << u"pc-1-by-other"_s << false;
    QTest::newRow("another column") << u"DBGrid1"_s << u"working_group_name"_s << u"db_working_group"_s
                                    << u"id_working_group"_s
                                    << u"UPDATE db_working_group SET description='этаж 3' WHERE id_working_group=:id"_s
                                    << u"description"_s << u"этаж 3"_s << false;
    // A null reads as the empty text: the column held none of it when read.
    QTest::newRow("a column read null") << u"DBGrid2"_s << u"ip_address"_s << u"db_machine"_s << u"id_machine"_s
                                        << u"UPDATE db_machine SET model='M-1' WHERE id_machine=:id"_s << u"model"_s
                                        << u"M-1"_s << false;
    QTest::newRow("removed") << u"DBGrid3"_s << u"number_ports"_s << u"db_net_hub"_s << u"id_net_hub"_s
                             << u"DELETE FROM db_net_hub WHERE id_net_hub=:id"_s << QString() << QString() << true;
}

void TwoCopiesTest::staleCellEditIsRefused() {
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, other);
    QFETCH(QString, changed);
    QFETCH(QString, value);
    QFETCH(bool, removed);
    const QHash<QString, platform::DBGrid*> grids = {
        {u"DBGrid1"_s, Form1->DBGrid1},
        {u"DBGrid2"_s, Form1->DBGrid2},
        {u"DBGrid3"_s, Form1->DBGrid3},
        {u"DBGrid16"_s, Form1->DBGrid16},
    };
    platform::DBGrid* shownIn = grids.value(grid);
    QVERIFY(shownIn);
    const QString id = idIn(table);
    std::unique_ptr<test::OtherCopy> copy;
    QVERIFY_THROWS_NO_EXCEPTION(copy = std::make_unique<test::OtherCopy>());
    f().clickRow(shownIn, 0);
    const QString before = f().column(shownIn, field).value(0);

    copy->dm().execute(other, {id});
    const QList<QStringList> afterOther = everything();
    QVERIFY(f().editCell(shownIn, 0, field, u"typed here"_s));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(f().ui().messages(), QStringList{removed ? kRemoved : kCellChanged});
    QCOMPARE(everything(), afterOther);
    if (removed) {
        QCOMPARE(f().column(shownIn, key), QStringList());
        return;
    }
    // The grid shows what is stored, on the same row.
    QCOMPARE(f().column(shownIn, field).value(0), changed == field ? value : before);
    QCOMPARE(shownIn->tableModel()->query()->fieldByName(changed), value);

    f().ui().clearRecords();
    QVERIFY(f().editCell(shownIn, 0, field, u"typed again"_s));
    QVERIFY2(f().ui().messages().isEmpty(), qPrintable(f().ui().messages().join(u'\n')));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(stored(table, key, id, {field}), QStringList{u"typed again"_s});
    if (changed != field)
        QCOMPARE(stored(table, key, id, {changed}), QStringList{value});
}

// The machine and the hub editors take the number typed as the record to save: a number that no
// record has saves nothing, says so, and leaves the dialog open with what was typed.
void TwoCopiesTest::typedNumberOfNoRecord_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("number"); // the number box, and the name box typed into as well
    QTest::addColumn<QString>("name");
    QTest::newRow("machine") << u"SpeedButton6"_s << u"id_machine"_s << u"machine_name"_s;
    // The hub's machines are not renamed either.
    QTest::newRow("hub") << u"SpeedButton11"_s << u"id_net_hub"_s << u"net_hub_name"_s;
}

void TwoCopiesTest::typedNumberOfNoRecord() {
    QFETCH(QString, edit);
    QFETCH(QString, number);
    QFETCH(QString, name);
    auto* editButton = Form1->findChild<platform::SpeedButton*>(edit);
    QVERIFY(editButton);
    const QList<QStringList> before = everything();
    QStringList messages;
    bool stillOpen = false;
    withEditor(editButton, [&](EditorForm& editor) {
        auto* numberBox = editor.findChild<QLineEdit*>(number);
        auto* nameBox = editor.findChild<QLineEdit*>(name);
        QVERIFY(numberBox && nameBox);
        f().retype(numberBox, u"9999"_s);
        f().retype(nameBox, u"typed here"_s);
        f().press(editor.SpeedButton1);
        messages = f().ui().messages();
        stillOpen = editor.isVisible() && numberBox->text() == u"9999"_s && nameBox->text() == u"typed here"_s;
    });
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(messages, QStringList{u"Записи с номером «9999» нет. Ничего не сохранено."_s});
    QVERIFY2(stillOpen, "the dialog closed or lost what was typed");
    QCOMPARE(everything(), before);
}

// An inventory whose reference columns are whole numbers: every editor's save goes through.
void TwoCopiesTest::integerReferences_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::newRow("working group") << u"SpeedButton3"_s << u"db_working_group"_s << u"id_working_group"_s
                                   << u"working_group_name"_s << u"working_group_name"_s;
    QTest::newRow("machine") << u"SpeedButton6"_s << u"db_machine"_s << u"id_machine"_s << u"room"_s << u"room"_s;
    QTest::newRow("hub") << u"SpeedButton11"_s << u"db_net_hub"_s << u"id_net_hub"_s << u"description"_s
                         << u"description"_s;
    QTest::newRow("user") << u"SpeedButton16"_s << u"db_users"_s << u"id_user"_s << u"user_name"_s << u"user_name"_s;
    QTest::newRow("user group") << u"SpeedButton24"_s << u"db_group"_s << u"id_group"_s << u"group_name"_s
                                << u"group_name"_s;
    QTest::newRow("share") << u"SpeedButton28"_s << u"db_shares"_s << u"id_share"_s << u"share_name"_s
                           << u"share_name"_s;
    QTest::newRow("right") << u"SpeedButton32"_s << u"db_share_permit"_s << u"id_share_permit"_s << u"CheckBox2"_s
                           << u"changes"_s;
}

void TwoCopiesTest::integerReferences() {
    QFETCH(QString, edit);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QVERIFY_THROWS_NO_EXCEPTION(startOnIntegerReferences());
    auto* editButton = Form1->findChild<platform::SpeedButton*>(edit);
    QVERIFY(editButton);
    const QString typed = saveTyped(editButton, box, u"typed here"_s);
    QCOMPARE(stored(table, key, idIn(table), {column}), QStringList{typed});
}

// The same inventory in place: a cell of a row with a reference that is a number and one that is
// null is written, and refused once the other copy has changed the null one to 0.
void TwoCopiesTest::integerReferencesInPlace() {
    QString unassigned;
    QVERIFY_THROWS_NO_EXCEPTION(startOnIntegerReferences(
        [&] { unassigned = seed().machine({.name = u"pc-2"_s, .port = u"2"_s, .hub = u"hubA"_s}); }));
    const QString typeOfReference = test::testEngine() == test::Engine::SQLite
                                        ? u"SELECT typeof(id_working_group) FROM db_machine WHERE id_machine=:id"_s
                                        : u"SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE "
                                          u"TABLE_SCHEMA=DATABASE() AND TABLE_NAME='db_machine' AND "
                                          u"COLUMN_NAME='id_working_group' AND :id<>''"_s;
    QCOMPARE(f().db().rows(typeOfReference, {m_office.machine}).value(0).value(0),
             test::testEngine() == test::Engine::SQLite ? u"integer"_s : u"int"_s);
    QCOMPARE(f().column(Form1->DBGrid16, u"machine_name"_s), (QStringList{u"pc-1"_s, u"pc-2"_s}));

    QVERIFY(f().editCell(Form1->DBGrid16, 0, u"machine_name"_s, u"pc-1-renamed"_s));
    QVERIFY(f().editCell(Form1->DBGrid16, 1, u"machine_name"_s, u"pc-2-renamed"_s));
    QVERIFY2(f().ui().messages().isEmpty(), qPrintable(f().ui().messages().join(u'\n')));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(f().db().rows(u"SELECT machine_name FROM db_machine ORDER BY id_machine"_s),
             (QList<QStringList>{{u"pc-1-renamed"_s}, {u"pc-2-renamed"_s}}));

    std::unique_ptr<test::OtherCopy> copy;
    QVERIFY_THROWS_NO_EXCEPTION(copy = std::make_unique<test::OtherCopy>());
    copy->dm().execute(u"UPDATE db_machine SET id_working_group=0 WHERE id_machine=:id"_s, {unassigned});
    QVERIFY(f().editCell(Form1->DBGrid16, 1, u"machine_name"_s, u"pc-2-mine"_s));
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QCOMPARE(f().ui().messages(), QStringList{kCellChanged});
    QCOMPARE(stored(u"db_machine"_s, u"id_machine"_s, unassigned, {u"machine_name"_s, u"id_working_group"_s}),
             (QStringList{u"pc-2-renamed"_s, u"0"_s}));
}

ORVELLA_TEST_MAIN(TwoCopiesTest)
#include "two_copies_test.moc"
