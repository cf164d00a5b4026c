/*
 * Builds the main window and brings its tabs in line with the selected machine. The window is made
 * before the data module, which receives some of its controls through dataModuleControls(), so the
 * constructor must not use DM. Later the tabs' show handlers read the current machine from
 * DM->Query2; three of them simply call TabSheet2Show().
 */
#include "pk.h"

#include "Guard.h"
#include "Interaction.h"
#include "ListStatements.h"
#include "Look.h"

using namespace Qt::StringLiterals;

// Program sets this once the constructor has returned, so it is still null while the window builds
// itself.
TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : platform::Form(parent) {
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Orvella v0.1"_s);
    setClientSize(702, 481);
    move(47, 75);
    look::applyFormLook(*this);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(u"MainMenu1"_s);
    N1 = MainMenu1->addMenu(u"Программа"_s);
    N1->setObjectName(u"N1"_s);
    N2 = N1->addAction(u"Выход"_s);
    N2->setObjectName(u"N2"_s);
    N3 = N1->addAction(u"О программе"_s);
    N3->setObjectName(u"N3"_s);
    platform::place(MainMenu1, 0, 0, width(), MainMenu1->sizeHint().height());
    platform::onTriggered(N2, [this] { N2Click(); });
    platform::onTriggered(N3, [this] { N3Click(); });
    makeSearchMenu();
    makeHistoryMenu();

    PageControl1 = platform::place(new platform::PageControl(this), 0, 29, 692, 406);
    PageControl1->setObjectName(u"PageControl1"_s);
    makePages();
    PageControl1->setCurrentWidget(TabSheet6);
    PageControl1->takeSwitchKeysIn(this);
}

void TForm1::N2Click() {
    close();
}

void TForm1::N3Click() {
    platform::showMessage(
        u"Orvella \r\n\r\nПроектирование и настройка локальных сетей, пользователей, групп, ресурсов, "
        u"разграничение доступа \r\n\r\n"
        u"Orvella developers\r\nРуководство: man orvella, man orvella-setup"_s);
}

void TForm1::TabSheet2Show() {
    RichEdit1->clear();
    // Needs the data module to exist. The current row of Query2 supplies the id by which Query4 is
    // filled.
    TDM::lookup(DM->Query4, dat::kUsersOfMachine, {DM->Query2->fieldByName(u"id_machine"_s)});
    const QString machineName = DM->Query2->fieldByName(u"machine_name"_s);
    // All four labels are set whichever tab is shown, so they agree on the machine.
    for (QLabel* label : {Label8, Label11, Label14, Label19})
        label->setText(machineName);
}

void TForm1::TabSheet3Show() {
    TabSheet2Show();
}

void TForm1::TabSheet4Show() {
    TabSheet2Show();
}

void TForm1::TabSheet5Show() {
    TabSheet2Show();
}

// Hands out pointers only; the window goes on owning the controls.
TDMWindowControls TForm1::dataModuleControls() const {
    TDMWindowControls controls;
    controls.Label3 = Label3;
    controls.Label4 = Label4;
    controls.Label6 = Label6;
    controls.Label11 = Label11;
    controls.Label14 = Label14;
    controls.Label16 = Label16;
    controls.Label19 = Label19;
    controls.Label22 = Label22;
    controls.Label24 = Label24;
    controls.RichEdit1 = RichEdit1;
    controls.CheckBox2 = CheckBox2;
    return controls;
}
