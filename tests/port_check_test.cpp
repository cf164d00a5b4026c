// The hub port check of the machine editor, through its two users: " Проветить порт " and the
// gate of "Сохранить", with the editor opened by the main window's Add and Edit.

#include "Error.h"
#include "NetworkSteps.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "dat.h"
#include "db_machine_.h"
#include "pk.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kTaken = u"ОШИБКА ! Данный порт занят. Выберите другой."_s;
const QString kNoHub = u"Хаба с таким именем НЕТ !"_s;
const QString kTooFew = u"У этого хаба НЕТ такого колличества портов !"_s;
const QString kFree = u"Данный порт не занят"_s;

QString notAnInteger(const QString& text) {
    return u"'%1' is not a valid integer value"_s.arg(text);
}

// What the editor showed and did after one press of a button.
struct Outcome {
    QStringList messages;
    QStringList errors;
    bool dialogShown = false;
    bool wroteNothing = false;
};

} // namespace

class PortCheckTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void checkAndSave_data();
    void checkAndSave();
    void portsAreNumbers_data();
    void portsAreNumbers();

private:
    QList<QStringList> machines() { return f().db().rows(u"SELECT * FROM db_machine ORDER BY id_machine"_s); }
    // Presses a button of the open editor and reads what came of it.
    Outcome pressInEditor(TForm3& editor, platform::SpeedButton* button);
};

Outcome PortCheckTest::pressInEditor(TForm3& editor, platform::SpeedButton* button) {
    const QList<QStringList> before = machines();
    const qsizetype messagesBefore = f().ui().messages().size();
    const qsizetype errorsBefore = f().ui().errors().size();
    f().press(button);
    return {f().ui().messages().mid(messagesBefore), f().ui().errors().mid(errorsBefore), editor.isVisible(),
            machines() == before};
}

void PortCheckTest::checkAndSave_data() {
    QTest::addColumn<QString>("machine"); // empty: a new machine (Add), else the one edited
    QTest::addColumn<QString>("hub");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("looseMachine");   // another machine with neither hub nor port exists
    QTest::addColumn<QStringList>("checked"); // what " Проветить порт " shows, messages then errors
    QTest::addColumn<QStringList>("refused"); // what Save shows; empty when it saves

    // hub-8 has 8 ports, pc-3 on its port 3 and pc-20 on port 20 (beyond them); "twin" twice,
    // with 4 and then 12 ports; "bad" has a number of ports that is no number.
    const QStringList none;
    QTest::newRow("free") << QString() << u"hub-8"_s << u"5"_s << false << QStringList{kFree} << none;
    QTest::newRow("taken") << QString() << u"hub-8"_s << u"3"_s << false << QStringList{kTaken} << QStringList{kTaken};
    QTest::newRow("taken, out of range too")
        << QString() << u"hub-8"_s << u"20"_s << false << QStringList{kTaken} << QStringList{kTaken};
    QTest::newRow("unknown hub") << QString() << u"hub-x"_s << u"1"_s << false << QStringList{kNoHub}
                                 << QStringList{kNoHub};
    QTest::newRow("last port") << QString() << u"hub-8"_s << u"8"_s << false << QStringList{kFree} << none;
    QTest::newRow("one beyond the last") << QString() << u"hub-8"_s << u"9"_s << false << QStringList{kTooFew}
                                         << QStringList{kTooFew};
    QTest::newRow("port 0") << QString() << u"hub-8"_s << u"0"_s << false << QStringList{kFree} << none;
    QTest::newRow("negative port") << QString() << u"hub-8"_s << u"-2"_s << false << QStringList{kFree} << none;
    QTest::newRow("empty port") << QString() << u"hub-8"_s << QString() << false << QStringList{notAnInteger({})}
                                << QStringList{notAnInteger({})};
    QTest::newRow("port not a number") << QString() << u"hub-8"_s << u"5a"_s << false
                                       << QStringList{notAnInteger(u"5a"_s)} << QStringList{notAnInteger(u"5a"_s)};
    QTest::newRow("number of ports not a number")
        << QString() << u"bad"_s << u"1"_s << false << QStringList{notAnInteger(u"many"_s)}
        << QStringList{notAnInteger(u"many"_s)};
    QTest::newRow("two hubs of one name: the first counts")
        << QString() << u"twin"_s << u"5"_s << false << QStringList{kTooFew} << QStringList{kTooFew};
    QTest::newRow("two hubs of one name: within the first")
        << QString() << u"twin"_s << u"4"_s << false << QStringList{kFree} << none;
    // The gate passes what the dialog was opened with; the button checks regardless.
    QTest::newRow("new machine, no hub, no port")
        << QString() << QString() << QString() << false << QStringList{kNoHub} << none;
    QTest::newRow("unchanged, though now beyond the ports")
        << u"pc-20"_s << u"hub-8"_s << u"20"_s << false << QStringList{kTaken} << none;
    QTest::newRow("hub and port emptied")
        << u"pc-3"_s << QString() << QString() << false << QStringList{kNoHub} << QStringList{kNoHub};
    QTest::newRow("hub and port emptied, another machine uncabled")
        << u"pc-3"_s << QString() << QString() << true << QStringList{kTaken} << QStringList{kTaken};
    QTest::newRow("other hub, same port") << u"pc-3"_s << u"twin"_s << u"3"_s << false << QStringList{kFree} << none;
}

void PortCheckTest::checkAndSave() {
    QFETCH(QString, machine);
    QFETCH(QString, hub);
    QFETCH(QString, port);
    QFETCH(bool, looseMachine);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, refused);

    test::OfficeBuilder b = seed();
    const QString office = b.workingGroup(u"Офис"_s);
    for (const auto& [name, ports] :
         {std::pair{u"hub-8"_s, u"8"_s}, {u"bad"_s, u"many"_s}, {u"twin"_s, u"4"_s}, {u"twin"_s, u"12"_s}})
        b.hub(name, ports);
    b.machine({.name = u"pc-3"_s, .workingGroup = office, .port = u"3"_s, .hub = u"hub-8"_s});
    b.machine({.name = u"pc-20"_s, .workingGroup = office, .port = u"20"_s, .hub = u"hub-8"_s});
    // Uncabled as the editor stores it: an empty hub and port, which the check finds as taken.
    if (looseMachine)
        b.machine({.name = u"loose"_s, .workingGroup = office, .port = u""_s, .hub = u""_s});
    QVERIFY(f().start());

    const bool adding = machine.isEmpty();
    Outcome check, save;
    QString shownHub, shownPort;
    f().ui().onModal([&](platform::Form& form) {
        auto& editor = static_cast<TForm3&>(form);
        if (adding)
            f().retype(editor.machine_name, u"new"_s);
        f().retype(editor.id_utp_cable, port);
        f().retype(editor.net_hub->lineEdit(), hub);
        check = pressInEditor(editor, editor.SpeedButton3);
        save = pressInEditor(editor, editor.SpeedButton1);
        shownHub = editor.net_hub->currentText();
        shownPort = editor.id_utp_cable->text();
    });
    if (adding) {
        f().press(Form1->SpeedButton4);
    } else {
        network_steps::clickRowShowing(Form1->DBGrid2, u"machine_name"_s, machine);
        f().press(Form1->SpeedButton6);
    }
    QCOMPARE(f().ui().modalForms().size(), 1);

    // The button: its verdict, never a write, the dialog left open.
    QCOMPARE(check.messages + check.errors, checked);
    QVERIFY(check.wroteNothing);
    QVERIFY(check.dialogShown);

    QCOMPARE(save.messages + save.errors, refused);
    if (!refused.isEmpty()) {
        // Refused: nothing written, the dialog still open with what was typed.
        QVERIFY(save.wroteNothing);
        QVERIFY(save.dialogShown);
        QCOMPARE(shownHub, hub);
        QCOMPARE(shownPort, port);
        return;
    }
    QVERIFY(!save.dialogShown);
    const QString saved = adding ? u"new"_s : machine;
    const QList<QStringList> row = f().db().rows(
        u"SELECT net_hub, id_utp_cable, id_working_group FROM db_machine WHERE machine_name=:name"_s, {saved});
    QCOMPARE(row, (QList<QStringList>{{hub, port, office}}));
}

void PortCheckTest::portsAreNumbers_data() {
    QTest::addColumn<QString>("stored"); // the port of pc-1 on hub-8, which has 8 ports
    QTest::addColumn<bool>("editing");   // pc-1 itself edited, else a new machine added
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("checked"); // what " Проветить порт " shows
    QTest::addColumn<QString>("saved");   // the port Save stores; empty when it refuses

    const QString refused;
    QTest::newRow("same text") << u"5"_s << false << u"5"_s << kTaken << refused;
    QTest::newRow("with a plus") << u"5"_s << false << u"+5"_s << kTaken << refused;
    QTest::newRow("leading blank") << u"5"_s << false << u" 5"_s << kTaken << refused;
    QTest::newRow("leading zero") << u"5"_s << false << u"05"_s << kTaken << refused;
    QTest::newRow("stored with a plus") << u"+5"_s << false << u"5"_s << kTaken << refused;
    QTest::newRow("stored with a blank") << u" 5"_s << false << u"005"_s << kTaken << refused;
    QTest::newRow("zero") << u"0"_s << false << u"00"_s << kTaken << refused;
    QTest::newRow("negative") << u"-1"_s << false << u"-01"_s << kTaken << refused;
    // Not a number for the conversion either: free as a text, then refused as no number.
    QTest::newRow("trailing blank") << u"5"_s << false << u"5 "_s << notAnInteger(u"5 "_s) << refused;
    QTest::newRow("one above the ports") << u"5"_s << false << u"9"_s << kTooFew << refused;
    QTest::newRow("free, plain") << u"5"_s << false << u"6"_s << kFree << u"6"_s;
    QTest::newRow("free, stored plain") << u"5"_s << false << u"+06"_s << kFree << u"6"_s;
    QTest::newRow("free zero") << u"5"_s << false << u" -0"_s << kFree << u"0"_s;
    // Ports that are no number are texts: the same text is taken, a number is not.
    QTest::newRow("text port") << u"A1"_s << false << u"A1"_s << kTaken << refused;
    QTest::newRow("number beside a text port") << u"A1"_s << false << u"1"_s << kFree << u"1"_s;
    // The machine's own port in another spelling is no change of its cabling.
    QTest::newRow("own port respelt") << u"3"_s << true << u"03"_s << kTaken << u"3"_s;
    QTest::newRow("own port moved") << u"3"_s << true << u"4"_s << kFree << u"4"_s;
}

void PortCheckTest::portsAreNumbers() {
    QFETCH(QString, stored);
    QFETCH(bool, editing);
    QFETCH(QString, typed);
    QFETCH(QString, checked);
    QFETCH(QString, saved);

    const QString office = seed().workingGroup(u"Офис"_s);
    seed().hub(u"hub-8"_s, u"8"_s);
    seed().machine({.name = u"pc-1"_s, .workingGroup = office, .port = stored, .hub = u"hub-8"_s});
    QVERIFY(f().start());

    Outcome check, save;
    f().ui().onModal([&](platform::Form& form) {
        auto& editor = static_cast<TForm3&>(form);
        if (!editing) {
            f().retype(editor.machine_name, u"new"_s);
            f().retype(editor.net_hub->lineEdit(), u"hub-8"_s);
        }
        f().retype(editor.id_utp_cable, typed);
        check = pressInEditor(editor, editor.SpeedButton3);
        save = pressInEditor(editor, editor.SpeedButton1);
    });
    if (editing) {
        network_steps::clickRowShowing(Form1->DBGrid2, u"machine_name"_s, u"pc-1"_s);
        f().press(Form1->SpeedButton6);
    } else {
        f().press(Form1->SpeedButton4);
    }
    QCOMPARE(check.messages + check.errors, QStringList{checked});
    if (saved.isEmpty()) {
        QCOMPARE(save.messages + save.errors, QStringList{checked});
        QVERIFY(save.wroteNothing);
        QVERIFY(save.dialogShown);
        return;
    }
    QCOMPARE(save.messages + save.errors, QStringList());
    QVERIFY(!save.dialogShown);
    const QList<QStringList> expected =
        editing ? QList<QStringList>{{u"pc-1"_s, saved}} : QList<QStringList>{{u"pc-1"_s, stored}, {u"new"_s, saved}};
    QCOMPARE(f().db().rows(u"SELECT machine_name, id_utp_cable FROM db_machine ORDER BY id_machine"_s), expected);
}

ORVELLA_TEST_MAIN(PortCheckTest)
#include "port_check_test.moc"
