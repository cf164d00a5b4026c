// The editors through the keyboard, as a person works them: Tab and Shift+Tab walk every box in
// its editor's order (the multi-line boxes let the focus go on), Escape ends an editor without
// writing, and the hub box keeps exactly what was typed into it for the port check and the save.

#include "ProgramTest.h"
#include "Query.h"
#include "db_machine_.h"
#include "db_users_.h"
#include "pk.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The box of the editor that holds the keyboard focus (a combo box for its inner line edit).
QString focusedBox(const QWidget& editor) {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w->parentWidget() == &editor)
            return w->objectName();
    }
    return u"(none)"_s;
}

// Brings the editor to the front, as the window manager does when it opens, so that keys reach it.
bool activate(QWidget& editor) {
    editor.activateWindow();
    // The keyboard's window itself: a dialog counts as active already while its main window is.
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == editor.windowHandle(); });
}

// A key pressed on the keyboard, delivered to the window like one coming from the screen.
void press(QWidget& editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(editor.windowHandle(), key, modifiers);
}

// Letters typed on the keyboard into the window's focused box.
void typeKeys(QWidget& editor, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(editor.windowHandle(), char(c.toLatin1()));
}

} // namespace

class EditorKeyboardTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void init();

    void tabWalksTheEditorsOrder_data();
    void tabWalksTheEditorsOrder();
    void escapeWritesNothing_data() { tabWalksTheEditorsOrder_data(); }
    void escapeWritesNothing();
    void hubBoxKeepsWhatIsTyped_data();
    void hubBoxKeepsWhatIsTyped();
    void ctrlEnterSaves_data();
    void ctrlEnterSaves();
    void machineBoxReachesAnyMachine_data();
    void machineBoxReachesAnyMachine();

private:
    // Every row of every table an editor writes.
    QList<QList<QStringList>> everything();
};

// Two working groups, the second with a machine (port 3, no hub), three hubs, and on the machine a user, a
// group and a share on which the group holds a right.
void EditorKeyboardTest::init() {
    ProgramTest::init();
    test::OfficeBuilder b = seed();
    b.workingGroup(u"Склад"_s);
    const QString group = b.workingGroup(u"Офис"_s);
    const QString machine = b.machine({.name = u"buh-1"_s, .workingGroup = group, .port = u"3"_s});
    for (const auto& [name, ports] : {std::pair{u"hub-10"_s, u"10"_s}, {u"hub-1"_s, u"8"_s}, {u"Core"_s, u"24"_s}})
        b.hub(name, ports);
    b.user(u"ivanov"_s, {}, machine);
    const QString userGroup = b.group(machine, u"Бухгалтерия"_s);
    const QString share = b.share(u"docs"_s, machine);
    b.right(share, userGroup, u"1"_s, u"0"_s, u"1"_s);
    QVERIFY(f().start());
    // The machine list shows the working group's machine (it showed the first hub's), the way a
    // person picks it.
    f().clickRow(Form1->DBGrid1, 1);
    f().clickRow(Form1->DBGrid2, 0);
}

QList<QList<QStringList>> EditorKeyboardTest::everything() {
    QList<QList<QStringList>> rows;
    for (const QString& table : {u"db_working_group"_s, u"db_machine"_s, u"db_net_hub"_s, u"db_users"_s, u"db_group"_s,
                                 u"db_shares"_s, u"db_share_permit"_s})
        rows.append(f().db().rows(u"SELECT * FROM %1"_s.arg(table)));
    return rows;
}

void EditorKeyboardTest::tabWalksTheEditorsOrder_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("working group") << u"SpeedButton3"_s
                                   << QStringList{u"working_group_name"_s, u"description"_s, u"id_working_group"_s};
    QTest::newRow("machine") << u"SpeedButton6"_s
                             << QStringList{u"id_machine"_s, u"machine_name"_s,     u"ip_address"_s,
                                            u"net_mask"_s,   u"inventory_number"_s, u"model_name"_s,
                                            u"model"_s,      u"owner_"_s,           u"division"_s,
                                            u"room"_s,       u"id_utp_cable"_s,     u"description"_s,
                                            u"net_hub"_s};
    QTest::newRow("hub") << u"SpeedButton11"_s
                         << QStringList{u"id_net_hub"_s, u"net_hub_name"_s, u"description"_s, u"number_ports"_s};
    QTest::newRow("user") << u"SpeedButton16"_s
                          << QStringList{u"user_name"_s,     u"description"_s,    u"id_user"_s,
                                         u"user_password"_s, u"user_password2"_s, u"machine_name"_s};
    QTest::newRow("group") << u"SpeedButton24"_s << QStringList{u"group_name"_s, u"description"_s, u"id_group"_s};
    QTest::newRow("share") << u"SpeedButton28"_s
                           << QStringList{u"share_name"_s, u"description"_s, u"id_share"_s, u"share_address"_s};
    QTest::newRow("right") << u"SpeedButton32"_s
                           << QStringList{u"group_name"_s, u"id_share_permit"_s, u"CheckBox1"_s, u"CheckBox2"_s,
                                          u"CheckBox3"_s};
}

void EditorKeyboardTest::tabWalksTheEditorsOrder() {
    QFETCH(QString, button);
    QFETCH(QStringList, order);

    QStringList forward;
    QStringList backward;
    f().ui().onModal([&](platform::Form& editor) {
        if (!activate(editor))
            return;
        forward.append(focusedBox(editor));
        for (qsizetype i = 0; i < order.size(); ++i) {
            press(editor, Qt::Key_Tab);
            forward.append(focusedBox(editor));
        }
        for (qsizetype i = 0; i < order.size(); ++i) {
            press(editor, Qt::Key_Backtab, Qt::ShiftModifier);
            backward.append(focusedBox(editor));
        }
    });
    const QList<QList<QStringList>> before = everything();
    f().press(Form1->findChild<platform::SpeedButton*>(button));

    // Round once from the first box back to it, then the other way round.
    QStringList reversed(order.rbegin(), order.rend());
    QCOMPARE(forward, order + QStringList{order.first()});
    QCOMPARE(backward, reversed);
    // The keys typed nothing into a box on their way.
    QCOMPARE(everything(), before);
}

void EditorKeyboardTest::escapeWritesNothing() {
    QFETCH(QString, button);

    bool closedByEscape = false;
    f().ui().onModal([&](platform::Form& editor) {
        if (!activate(editor))
            return;
        typeKeys(editor, u"abc"_s);
        press(editor, Qt::Key_Escape);
        closedByEscape = !editor.isVisible();
        // Had it stayed open, Save would show whether anything was kept.
        if (auto* save = editor.findChild<platform::SpeedButton*>(u"SpeedButton1"_s); save && editor.isVisible())
            QTest::mouseClick(save, Qt::LeftButton);
    });
    const QList<QList<QStringList>> before = everything();
    f().press(Form1->findChild<platform::SpeedButton*>(button));

    QVERIFY(closedByEscape);
    QCOMPARE(everything(), before);
}

void EditorKeyboardTest::hubBoxKeepsWhatIsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: saved without a message
    QTest::addColumn<QString>("stored");
    const QString noHub = u"Хаба с таким именем НЕТ !"_s;
    // The hubs are "hub-10", "hub-1" and "Core", listed in this order.
    QTest::newRow("the start of a name") << u"hub"_s << noHub << QString();
    QTest::newRow("a name that starts another") << u"hub-1"_s << QString() << u"hub-1"_s;
    QTest::newRow("the longer name") << u"hub-10"_s << QString() << u"hub-10"_s;
    QTest::newRow("a letter of another case") << u"c"_s << noHub << QString();
    QTest::newRow("capitals") << u"COR"_s << noHub << QString();
    QTest::newRow("a whole name") << u"Core"_s << QString() << u"Core"_s;
}

void EditorKeyboardTest::hubBoxKeepsWhatIsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);

    QString shown;
    f().ui().onModal([&](platform::Form&) {
        if (!activate(*Form3))
            return;
        QWidget* box = Form3->net_hub->lineEdit();
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        typeKeys(*Form3, typed);
        shown = Form3->net_hub->currentText();
        QTest::mouseClick(Form3->SpeedButton1, Qt::LeftButton);
    });
    f().press(Form1->SpeedButton6);

    QCOMPARE(shown, typed);
    QCOMPARE(f().ui().messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(f().db().rows(u"SELECT net_hub, id_utp_cable FROM db_machine"_s), (QList<QStringList>{{stored, u"3"_s}}));
}

void EditorKeyboardTest::ctrlEnterSaves_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box"); // clicked (a check box is so toggled), then typed into
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    // In a multi-line box Enter alone is a line break; with Ctrl it saves all the same.
    QTest::newRow("working group, in the description")
        << u"SpeedButton3"_s << u"description"_s << u"x"_s << Qt::Key_Return;
    QTest::newRow("machine, the keypad's Enter") << u"SpeedButton6"_s << u"description"_s << u"x"_s << Qt::Key_Enter;
    QTest::newRow("machine, in the hub box") << u"SpeedButton6"_s << u"net_hub"_s << u"Core"_s << Qt::Key_Return;
    QTest::newRow("hub") << u"SpeedButton11"_s << u"net_hub_name"_s << u"x"_s << Qt::Key_Return;
    QTest::newRow("user") << u"SpeedButton16"_s << u"description"_s << u"x"_s << Qt::Key_Return;
    QTest::newRow("group") << u"SpeedButton24"_s << u"description"_s << u"x"_s << Qt::Key_Return;
    QTest::newRow("share") << u"SpeedButton28"_s << u"share_address"_s << u"x"_s << Qt::Key_Return;
    QTest::newRow("right, on a check box") << u"SpeedButton32"_s << u"CheckBox2"_s << QString() << Qt::Key_Return;
}

void EditorKeyboardTest::ctrlEnterSaves() {
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);

    bool closed = false;
    f().ui().onModal([&](platform::Form& editor) {
        if (!activate(editor))
            return;
        auto* target = editor.findChild<QWidget*>(box);
        QVERIFY(target);
        if (auto* combo = qobject_cast<QComboBox*>(target))
            target = combo->lineEdit();
        else if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(target))
            target = scrolled->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, 4));
        typeKeys(editor, typed);
        press(editor, key, Qt::ControlModifier | (key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier));
        closed = !editor.isVisible();
        if (editor.isVisible())
            editor.close();
    });
    const QList<QList<QStringList>> before = everything();
    f().press(Form1->findChild<platform::SpeedButton*>(button));

    QVERIFY2(closed, "the editor stayed open");
    QCOMPARE(f().ui().messages(), QStringList());
    QCOMPARE(f().ui().errors(), QStringList());
    // Written as "Сохранить" writes it: the record changed, and no line break was typed.
    const QList<QList<QStringList>> after = everything();
    QVERIFY(after != before);
    for (const QList<QStringList>& table : after) {
        for (const QStringList& row : table) {
            for (const QString& value : row)
                QVERIFY2(!value.contains(u'\n') && !value.contains(u'\r'), qPrintable(value));
        }
    }
}

namespace {

// Counts the rows that the program's queries read.
class RowsRead : public platform::QueryObserver {
public:
    RowsRead() { platform::Query::setObserver(this); }
    ~RowsRead() override { platform::Query::setObserver(nullptr); }
    void executed(const platform::Query&) override {}
    void fetched(const platform::Query&, bool row) override { m_rows += row ? 1 : 0; }
    int rows() const { return m_rows; }

private:
    int m_rows = 0;
};

} // namespace

void EditorKeyboardTest::machineBoxReachesAnyMachine_data() {
    QTest::addColumn<QString>("keys"); // typed into the dropped-down list; empty: End
    QTest::addColumn<QString>("chosen");
    QTest::newRow("End") << QString() << u"pc-999"_s;
    QTest::newRow("first letters, in another case") << u"ze"_s << u"Zeta-7"_s;
    QTest::newRow("letters that begin many names") << u"pc-4"_s << u"pc-400"_s;
}

// Many more machines than the box reads at a time: End and typed letters reach any of them at
// once, as in the hub box. The rows read are a few windows of the list (its first rows, the last
// one that the list measures, those it goes to), however long the list.
void EditorKeyboardTest::machineBoxReachesAnyMachine() {
    QFETCH(QString, keys);
    QFETCH(QString, chosen);

    startAfresh();
    const QString group = seed().workingGroup(u"Офис"_s);
    constexpr int kMachines = 1000;
    for (int i = 0; i < kMachines; ++i)
        seed().machine({.name = i == 750 ? u"Zeta-7"_s : u"pc-%1"_s.arg(i, 3, 10, QChar(u'0')), .workingGroup = group});
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid1, 0);

    QString shown;
    int read = 0;
    f().ui().onModal([&](platform::Form& editor) {
        if (!activate(editor))
            return;
        QComboBox* box = Form5->machine_name;
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {}, QPoint(4, 4));
        const RowsRead rows;
        press(editor, Qt::Key_F4);
        QWidget* list = box->view();
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, 5000))
            return;
        QWindow* popup = list->window()->windowHandle();
        if (keys.isEmpty()) {
            QTest::keyClick(popup, Qt::Key_End);
        } else {
            for (const QChar c : keys)
                QTest::keyClick(popup, char(c.toLatin1()));
        }
        QTest::keyClick(popup, Qt::Key_Return);
        read = rows.rows();
        shown = box->currentText();
        press(editor, Qt::Key_Escape);
    });
    f().press(Form1->SpeedButton14);

    QCOMPARE(shown, chosen);
    QVERIFY2(read < kMachines / 2, qPrintable(u"%1 rows read"_s.arg(read)));
}

ORVELLA_TEST_MAIN(EditorKeyboardTest)
#include "editor_keyboard_test.moc"
