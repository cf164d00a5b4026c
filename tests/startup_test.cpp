// Start-up of the real program: the order of creation, the login prompt, the first lists, the
// window it shows, and its end.

#include "ProgramFixture.h"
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

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

struct CloseCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            ++count;
        return false;
    }
};

} // namespace

class StartupTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void startsOnAnEmptyInventory();
    void startsOnTheFirstHubsMachines();
    void cancelledLoginEndsBeforeTheWindow();
    void exitAndCloseBoxEndWithoutAQuestion();
    void aboutTellsWhatTheProgramIs();
    void aMenuWithoutRoomShowsTheStylesArrow();

private:
};

void StartupTest::startsOnAnEmptyInventory() {
    QVERIFY(f().start());
    auto& ui = f().ui();
    QCOMPARE(ui.passwordRequests().size(), 1);
    QCOMPARE(ui.passwordRequests().first().dataSource, u"pk"_s);
    QCOMPARE(ui.passwordRequests().first().userName, u"root"_s);
    QVERIFY(ui.errors().isEmpty());

    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->windowTitle(), u"Orvella v0.1"_s);
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet6);

    // Lists open from the start, and those that stay closed until a machine is selected.
    for (platform::Query* open : {DM->Query1, DM->Query2, DM->Query3, DM->Query4, DM->Query5, DM->Query6})
        QVERIFY2(open->active(), qPrintable(open->objectName()));
    for (platform::Query* closed : {DM->Query7, DM->Query8, DM->Query9, DM->Query10, DM->Query11, DM->Query12})
        QVERIFY2(!closed->active(), qPrintable(closed->objectName()));
    QCOMPARE(DM->Query2->sql(), u"SELECT * FROM db_machine"_s);
    QCOMPARE(DM->Query5->param(0), u"1"_s);
    for (QLabel* label : {Form1->Label3, Form1->Label4, Form1->Label6, Form1->Label24})
        QCOMPARE(label->text(), QString());
    QCOMPARE(Form1->Label16->text(), u"Состав группы (пользователи)"_s);
    QCOMPARE(Form1->RichEdit1->text(), QString());

    // The editors exist, hidden, with their captions.
    const std::pair<QWidget*, QString> editors[] = {
        {Form2, u"Добавить / изменить раб гуппу"_s},
        {Form3, u"Добавить / изменить рабочую станцию"_s},
        {Form4, u"Добавить / изменить Хаб / концентратор"_s},
        {Form5, u"Добавить пользователя"_s},
        {Form6, u"Добавить / Изменить   группу пользователей"_s},
        {Form7, u"Добавить / изменить   ресурс"_s},
        {Form8, u"Добавит / изменить   разрешения для группы"_s},
    };
    for (const auto& [editor, caption] : editors) {
        QVERIFY(editor);
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->windowTitle(), caption);
    }
}

void StartupTest::startsOnTheFirstHubsMachines() {
    test::OfficeBuilder b = seed();
    const QString office = b.workingGroup(u"Офис"_s);
    b.hub(u"hub-1"_s, u"8"_s);
    b.hub(u"hub-2"_s, u"16"_s);
    b.machine({.name = u"pc-on-hub-2"_s, .workingGroup = office, .port = u"1"_s, .hub = u"hub-2"_s});
    b.machine({.name = u"pc-on-hub-1"_s, .workingGroup = u"999"_s, .port = u"2"_s, .hub = u"hub-1"_s});
    b.machine({.name = u"pc-also-on-hub-1"_s, .workingGroup = office, .port = u"3"_s, .hub = u"hub-1"_s});

    QVERIFY(f().start());
    // The working group bound the list first; the first hub, opened after it, had the last word.
    QCOMPARE(DM->Query2->sql(), u"select * from db_machine WHERE net_hub=:net_hub_name"_s);
    QCOMPARE(f().column(Form1->DBGrid16, u"machine_name"_s), (QStringList{u"pc-on-hub-1"_s, u"pc-also-on-hub-1"_s}));
    QCOMPARE(f().column(Form1->DBGrid2, u"machine_name"_s), (QStringList{u"pc-on-hub-1"_s, u"pc-also-on-hub-1"_s}));
    QCOMPARE(Form1->Label3->text(), u"Офис"_s);
    QCOMPARE(Form1->Label6->text(), u"hub-1   Портов: 8"_s);
    QCOMPARE(Form1->Label24->text(), u"pc-on-hub-1"_s);
    QCOMPARE(Form1->Label4->text(), u"pc-on-hub-1"_s);
    QCOMPARE(Form1->DBGrid16->currentIndex().row(), 0);
    QVERIFY(DM->Query9->active());
    QVERIFY(DM->Query11->active());
}

void StartupTest::cancelledLoginEndsBeforeTheWindow() {
    f().ui().cancelLogin();
    QVERIFY(!f().start());
    QCOMPARE(f().ui().errors().size(), 1);
    QVERIFY2(f().ui().errors().first().contains(u"pk"_s), qPrintable(f().ui().errors().first()));
    QVERIFY(!Form1 || !Form1->isVisible());
    QVERIFY(!DM);
}

void StartupTest::exitAndCloseBoxEndWithoutAQuestion() {
    QVERIFY(f().start());
    // The main window is the one window shown, so closing it ends the event loop.
    QVERIFY(QApplication::quitOnLastWindowClosed());
    for (QWidget* window : QApplication::topLevelWidgets())
        QCOMPARE(window->isVisible(), window == Form1);

    CloseCounter closes;
    Form1->installEventFilter(&closes);
    Form1->N2->trigger();
    QVERIFY(!Form1->isVisible());
    QCOMPARE(closes.count, 1); // closed as the close box closes it, not merely hidden

    f().program().showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(Form1->close()); // the close box
    QVERIFY(!Form1->isVisible());
    QCOMPARE(closes.count, 2);
    QVERIFY(f().ui().messages().isEmpty());
    QVERIFY(f().ui().errors().isEmpty());
}

void StartupTest::aboutTellsWhatTheProgramIs() {
    QVERIFY(f().start());
    // "Программа", then "О программе" in the menu it opens.
    QTest::mouseClick(Form1->MainMenu1, Qt::LeftButton, {},
                      Form1->MainMenu1->actionGeometry(Form1->N1->menuAction()).center());
    QTRY_VERIFY(Form1->N1->isVisible());
    QVERIFY2(Form1->N1->actions().contains(Form1->N3), "\"О программе\" is not in the menu \"Программа\"");
    QTest::mouseClick(Form1->N1, Qt::LeftButton, {}, Form1->N1->actionGeometry(Form1->N3).center());

    // The maker's lines name only what is there: the manual pages installed with the program.
    QCOMPARE(f().ui().messages(),
             QStringList{
                 u"Orvella \r\n\r\nПроектирование и настройка локальных сетей, пользователей, групп, ресурсов, "
                 u"разграничение доступа \r\n\r\nOrvella developers\r\nРуководство: man orvella, man orvella-setup"_s});
}

void StartupTest::aMenuWithoutRoomShowsTheStylesArrow() {
    QVERIFY(f().start());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    auto* arrow = Form1->MainMenu1->findChild<QToolButton*>(u"qt_menubar_ext_button"_s);
    QVERIFY(arrow);
    QVERIFY(!arrow->isVisible());

    // Narrower than "Программа": the menu goes behind the arrow button.
    Form1->MainMenu1->resize(30, Form1->MainMenu1->height());
    QTRY_VERIFY(arrow->isVisible());
    const QImage shown = arrow->grab().toImage();

    // Drawn with the very icon of the style the program's draws over, and not without one.
    const auto* programStyle = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(programStyle);
    arrow->setIcon(programStyle->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr,
                                                           Form1->MainMenu1));
    QCOMPARE(arrow->grab().toImage(), shown);
    arrow->setIcon(QIcon());
    QVERIFY(arrow->grab().toImage() != shown);
}

ORVELLA_TEST_MAIN(StartupTest)
#include "startup_test.moc"
