#include "pk.h"

#include "Guard.h"
#include "Interaction.h"
#include "Look.h"

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;

namespace {

using platform::GridColumn;

// The right edge of the tab pages' client area, for the value labels that run up to it.
constexpr int kPageRight = 684;

// A caption label at its place, in its natural size.
QLabel* label(QWidget* page, const QString& name, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(name);
    return platform::placeAt(label, left, top);
}

// A label whose text the data module writes as the selection moves. It keeps the room up to
// `right` for it, so that a longer name is never cut to the width of the one it replaced. The
// text shows as stored: a name that looks like markup is not formatted.
QLabel* valueLabel(QWidget* page, const QString& name, int left, int top, int right, bool bold = true) {
    auto* label = new QLabel(page);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    return platform::place(label, left, top, right - left, label->sizeHint().height());
}

platform::DBGrid* grid(QWidget* page, const QString& name, const QRect& rect, const QList<GridColumn>& columns = {}) {
    auto* grid = new platform::DBGrid(page);
    grid->setObjectName(name);
    grid->setGeometry(rect);
    if (!columns.isEmpty())
        grid->setColumns(columns);
    return grid;
}

platform::SpeedButton* button(QWidget* page, const QString& name, const QString& caption, const QRect& rect,
                              TForm1* form, void (TForm1::*handler)()) {
    auto* button = new platform::SpeedButton(caption, page);
    button->setObjectName(name);
    button->setGeometry(rect);
    button->onClick([form, handler] { (form->*handler)(); });
    return button;
}

template <class Button>
Button* choice(QWidget* page, const QString& name, const QString& caption, const QRect& rect, bool checked) {
    auto* box = new Button(caption, page);
    box->setObjectName(name);
    box->setGeometry(rect);
    box->setChecked(checked);
    return box;
}

QWidget* tab(platform::PageControl* pages, const QString& name, const QString& caption) {
    QWidget* page = pages->addPage(caption);
    page->setObjectName(name);
    return page;
}

const QList<GridColumn> kMachineColumns = {
    {u"id_machine"_s, u"№"_s},
    {u"machine_name"_s, u"Название"_s},
    {u"ip_address"_s, u"ip Адрес"_s},
    {u"net_mask"_s, {}},
    {u"inventory_number"_s, {}},
    {u"model_name"_s, {}},
    {u"model"_s, {}},
    {u"owner"_s, u"Владелец"_s},
    {u"division"_s, u"Отдел"_s},
    {u"room"_s, u"Кабинет"_s},
    {u"id_utp_cable"_s, {}},
    {u"net_hub"_s, {}},
    {u"description"_s, u"Описание"_s},
};
const QList<GridColumn> kUserColumns = {{u"id_user"_s, u"№"_s}, {u"user_name"_s, u"Имя пользователя"_s}};
const QList<GridColumn> kGroupColumns = {{u"id_group"_s, u"№"_s}, {u"group_name"_s, u"Название группы"_s}};

} // namespace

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
    N3 = MainMenu1->addAction(u"О программе"_s);
    N3->setObjectName(u"N3"_s);
    platform::place(MainMenu1, 0, 0, width(), MainMenu1->sizeHint().height());
    platform::onTriggered(N2, [this] { N2Click(); });
    platform::onTriggered(N3, [this] { N3Click(); });

    PageControl1 = platform::place(new platform::PageControl(this), 0, 29, 692, 406);
    PageControl1->setObjectName(u"PageControl1"_s);
    TabSheet1 = tab(PageControl1, u"TabSheet1"_s, u"Группа/Машина"_s);
    TabSheet2 = tab(PageControl1, u"TabSheet2"_s, u"Пользователи"_s);
    TabSheet3 = tab(PageControl1, u"TabSheet3"_s, u"Доступ"_s);
    TabSheet4 = tab(PageControl1, u"TabSheet4"_s, u"Группы"_s);
    TabSheet5 = tab(PageControl1, u"TabSheet5"_s, u"Ресурсы"_s);
    TabSheet6 = tab(PageControl1, u"TabSheet6"_s, u"Сводка по машине"_s);

    // "Группа/Машина": working groups top left, hubs bottom left, machines on the right.
    Label1 = label(TabSheet1, u"Label1"_s, u" Рабочая группа : "_s, 0, 8);
    Label3 = valueLabel(TabSheet1, u"Label3"_s, 104, 8, 336);
    DBGrid1 = grid(TabSheet1, u"DBGrid1"_s, {0, 24, 337, 137},
                   {{u"id_working_group"_s, u"№"_s}, {u"working_group_name"_s, u"Название рабочей группы"_s}});
    SpeedButton1 = button(TabSheet1, u"SpeedButton1"_s, u"Add"_s, {0, 160, 23, 22}, this, &TForm1::SpeedButton1Click);
    SpeedButton2 = button(TabSheet1, u"SpeedButton2"_s, u"Del"_s, {24, 160, 23, 22}, this, &TForm1::SpeedButton2Click);
    SpeedButton3 = button(TabSheet1, u"SpeedButton3"_s, u"Edit"_s, {48, 160, 23, 22}, this, &TForm1::SpeedButton3Click);
    SpeedButton7 = button(TabSheet1, u"SpeedButton7"_s, u"Info"_s, {72, 160, 23, 22}, this, &TForm1::SpeedButton7Click);
    Label5 = label(TabSheet1, u"Label5"_s, u" Хаб : "_s, 0, 200);
    Label6 = valueLabel(TabSheet1, u"Label6"_s, 40, 200, 336);
    DBGrid3 = grid(
        TabSheet1, u"DBGrid3"_s, {0, 216, 337, 136},
        {{u"id_net_hub"_s, u"№"_s}, {u"net_hub_name"_s, u"Название"_s}, {u"number_ports"_s, u" Количество портов "_s}});
    SpeedButton9 = button(TabSheet1, u"SpeedButton9"_s, u"Add"_s, {0, 352, 23, 22}, this, &TForm1::SpeedButton9Click);
    SpeedButton10 =
        button(TabSheet1, u"SpeedButton10"_s, u"Del"_s, {24, 352, 23, 22}, this, &TForm1::SpeedButton10Click);
    SpeedButton11 =
        button(TabSheet1, u"SpeedButton11"_s, u"Edit"_s, {48, 352, 23, 22}, this, &TForm1::SpeedButton11Click);
    SpeedButton12 =
        button(TabSheet1, u"SpeedButton12"_s, u"Info"_s, {72, 352, 23, 22}, this, &TForm1::SpeedButton12Click);
    Label2 = label(TabSheet1, u"Label2"_s, u" Машина:  "_s, 336, 8);
    Label4 = valueLabel(TabSheet1, u"Label4"_s, 392, 8, kPageRight);
    DBGrid2 = grid(TabSheet1, u"DBGrid2"_s, {336, 24, 345, 329}, kMachineColumns);
    SpeedButton4 = button(TabSheet1, u"SpeedButton4"_s, u"Add"_s, {336, 352, 23, 22}, this, &TForm1::SpeedButton4Click);
    SpeedButton5 = button(TabSheet1, u"SpeedButton5"_s, u"Del"_s, {360, 352, 23, 22}, this, &TForm1::SpeedButton5Click);
    SpeedButton6 =
        button(TabSheet1, u"SpeedButton6"_s, u"Edit"_s, {384, 352, 23, 22}, this, &TForm1::SpeedButton6Click);
    SpeedButton8 =
        button(TabSheet1, u"SpeedButton8"_s, u"Info"_s, {408, 352, 23, 22}, this, &TForm1::SpeedButton8Click);
    SpeedButton13 =
        button(TabSheet1, u"SpeedButton13"_s, u"Ping"_s, {432, 352, 25, 22}, this, &TForm1::SpeedButton13Click);

    // "Пользователи": the users of the selected machine and the card of the current one.
    Label7 = label(TabSheet2, u"Label7"_s, u" Машина : "_s, 0, 8);
    Label8 = valueLabel(TabSheet2, u"Label8"_s, 56, 8, 344);
    Label9 = label(TabSheet2, u"Label9"_s, u"Зарегистрированы следующие пользователи  : "_s, 3, 32);
    DBGrid4 = grid(TabSheet2, u"DBGrid4"_s, {0, 48, 337, 303}, kUserColumns);
    SpeedButton14 =
        button(TabSheet2, u"SpeedButton14"_s, u"Add"_s, {0, 352, 22, 22}, this, &TForm1::SpeedButton14Click);
    SpeedButton15 =
        button(TabSheet2, u"SpeedButton15"_s, u"Del"_s, {24, 352, 22, 22}, this, &TForm1::SpeedButton15Click);
    SpeedButton16 =
        button(TabSheet2, u"SpeedButton16"_s, u"Edit"_s, {48, 352, 22, 22}, this, &TForm1::SpeedButton16Click);
    SpeedButton17 =
        button(TabSheet2, u"SpeedButton17"_s, u"Info"_s, {73, 352, 22, 22}, this, &TForm1::SpeedButton17Click);
    CheckBox1 = choice<QCheckBox>(TabSheet2, u"CheckBox1"_s, u"Показывать пользователей только для выбранной машины"_s,
                                  {344, 0, 337, 17}, true);
    CheckBox1->setEnabled(false);
    CheckBox2 = choice<QCheckBox>(TabSheet2, u"CheckBox2"_s, u"Не показывать пароль"_s, {344, 16, 177, 17}, true);
    RichEdit1 = platform::place(new platform::RichEdit(TabSheet2), 344, 48, 337, 305);
    RichEdit1->setObjectName(u"RichEdit1"_s);
    QPalette card = RichEdit1->palette();
    card.setColor(QPalette::Base, look::scrollBarColour());
    RichEdit1->setPalette(card);

    // "Доступ": the four access lists, the radio buttons choosing the one the buttons act on,
    // and the machine's users. The four radio buttons share their page and so exclude each other.
    Label10 = label(TabSheet3, u"Label10"_s, u" Машина : "_s, 0, 8);
    Label11 = valueLabel(TabSheet3, u"Label11"_s, 56, 8, kPageRight);
    RadioButton1 =
        choice<QRadioButton>(TabSheet3, u"RadioButton1"_s, u"Разрешить локальный вход"_s, {8, 32, 217, 17}, true);
    DBGrid5 = grid(TabSheet3, u"DBGrid5"_s, {8, 48, 217, 153},
                   {{u"id_users"_s, u"№"_s}, {u"user_name"_s, u"Имя пользователя"_s}});
    RadioButton2 =
        choice<QRadioButton>(TabSheet3, u"RadioButton2"_s, u"Запретить локальный вход "_s, {8, 208, 209, 17}, false);
    DBGrid6 = grid(TabSheet3, u"DBGrid6"_s, {8, 232, 217, 144});
    RadioButton3 =
        choice<QRadioButton>(TabSheet3, u"RadioButton3"_s, u"Разрешить сетевой доступ"_s, {240, 32, 209, 17}, false);
    DBGrid7 = grid(TabSheet3, u"DBGrid7"_s, {240, 48, 209, 153});
    RadioButton4 =
        choice<QRadioButton>(TabSheet3, u"RadioButton4"_s, u"Запретить сетевой доступ "_s, {240, 208, 209, 17}, false);
    DBGrid8 = grid(TabSheet3, u"DBGrid8"_s, {240, 232, 209, 144});
    Label12 = label(TabSheet3, u"Label12"_s, u"Пользователи"_s, 472, 48);
    DBGrid9 = grid(TabSheet3, u"DBGrid9"_s, {472, 64, 208, 289}, kUserColumns);
    SpeedButton18 =
        button(TabSheet3, u"SpeedButton18"_s, u"Добавить "_s, {472, 352, 65, 22}, this, &TForm1::SpeedButton18Click);
    SpeedButton19 =
        button(TabSheet3, u"SpeedButton19"_s, u"Удалить"_s, {544, 352, 81, 22}, this, &TForm1::SpeedButton19Click);

    // "Группы": the machine's groups, the members of the current group, the machine's users.
    Label13 = label(TabSheet4, u"Label13"_s, u" Машина : "_s, 0, 8);
    Label14 = valueLabel(TabSheet4, u"Label14"_s, 56, 8, kPageRight);
    Label15 = label(TabSheet4, u"Label15"_s, u"Зарегистрированы следующие группы "_s, 3, 32);
    DBGrid10 = grid(TabSheet4, u"DBGrid10"_s, {8, 48, 201, 297}, kGroupColumns);
    SpeedButton22 =
        button(TabSheet4, u"SpeedButton22"_s, u"Add"_s, {8, 344, 23, 22}, this, &TForm1::SpeedButton22Click);
    SpeedButton23 =
        button(TabSheet4, u"SpeedButton23"_s, u"Del"_s, {32, 344, 23, 22}, this, &TForm1::SpeedButton23Click);
    SpeedButton24 =
        button(TabSheet4, u"SpeedButton24"_s, u"Edit"_s, {56, 344, 23, 22}, this, &TForm1::SpeedButton24Click);
    SpeedButton25 =
        button(TabSheet4, u"SpeedButton25"_s, u"Info"_s, {80, 344, 23, 22}, this, &TForm1::SpeedButton25Click);
    Label16 = valueLabel(TabSheet4, u"Label16"_s, 232, 32, kPageRight, false);
    Label16->setText(u"Состав группы (пользователи)"_s);
    DBGrid11 = grid(TabSheet4, u"DBGrid11"_s, {216, 48, 249, 297},
                    {{u"id_group_and_users"_s, u"№"_s}, {u"user_name"_s, u"Имя пользователя"_s}});
    SpeedButton21 = button(TabSheet4, u"SpeedButton21"_s, u"Удалить из группы"_s, {232, 344, 105, 22}, this,
                           &TForm1::SpeedButton21Click);
    Label17 = label(TabSheet4, u"Label17"_s, u"Пользователи машины "_s, 472, 48);
    DBGrid12 = grid(TabSheet4, u"DBGrid12"_s, {472, 64, 208, 281}, kUserColumns);
    SpeedButton20 = button(TabSheet4, u"SpeedButton20"_s, u"Добавить в группу"_s, {472, 344, 105, 22}, this,
                           &TForm1::SpeedButton20Click);

    // "Ресурсы": the machine's shares, the rights on the current share, the machine's groups.
    Label18 = label(TabSheet5, u"Label18"_s, u" Машина : "_s, 0, 8);
    Label19 = valueLabel(TabSheet5, u"Label19"_s, 56, 8, kPageRight);
    Label20 = label(TabSheet5, u"Label20"_s, u"Зарегистрированы следующие ресурсы"_s, 3, 32);
    DBGrid13 = grid(
        TabSheet5, u"DBGrid13"_s, {8, 48, 201, 297},
        {{u"id_share"_s, u"№"_s}, {u"share_name"_s, u"Название ресурса"_s}, {u"share_address"_s, u"Адрес ресурса"_s}});
    SpeedButton26 =
        button(TabSheet5, u"SpeedButton26"_s, u"Add"_s, {8, 344, 23, 22}, this, &TForm1::SpeedButton26Click);
    SpeedButton27 =
        button(TabSheet5, u"SpeedButton27"_s, u"Del"_s, {32, 344, 23, 22}, this, &TForm1::SpeedButton27Click);
    SpeedButton28 =
        button(TabSheet5, u"SpeedButton28"_s, u"Edit"_s, {56, 344, 23, 22}, this, &TForm1::SpeedButton28Click);
    SpeedButton29 =
        button(TabSheet5, u"SpeedButton29"_s, u"Info"_s, {80, 344, 23, 22}, this, &TForm1::SpeedButton29Click);
    Label22 = valueLabel(TabSheet5, u"Label22"_s, 216, 32, kPageRight, false);
    Label22->setText(u"Разрешения для ресурса"_s);
    DBGrid15 = grid(TabSheet5, u"DBGrid15"_s, {216, 48, 249, 297},
                    {{u"id_share_permit"_s, u"№"_s},
                     {u"group_name"_s, u"Название группы"_s},
                     {u"full_access"_s, u"Полный доступ"_s},
                     {u"changes"_s, u"Изменение"_s},
                     {u"reading"_s, u"Чтение"_s}});
    SpeedButton31 =
        button(TabSheet5, u"SpeedButton31"_s, u"Del"_s, {216, 344, 23, 22}, this, &TForm1::SpeedButton31Click);
    SpeedButton32 =
        button(TabSheet5, u"SpeedButton32"_s, u"Edit"_s, {240, 344, 23, 22}, this, &TForm1::SpeedButton32Click);
    SpeedButton33 =
        button(TabSheet5, u"SpeedButton33"_s, u"Info"_s, {264, 344, 23, 22}, this, &TForm1::SpeedButton33Click);
    Label21 = label(TabSheet5, u"Label21"_s, u"Группы "_s, 484, 48);
    DBGrid14 = grid(TabSheet5, u"DBGrid14"_s, {472, 64, 209, 281}, kGroupColumns);
    SpeedButton30 =
        button(TabSheet5, u"SpeedButton30"_s, u"Add"_s, {472, 344, 23, 22}, this, &TForm1::SpeedButton30Click);

    // "Сводка по машине": the machine list and the report on the selected machine.
    Label23 = label(TabSheet6, u"Label23"_s, u" Машина : "_s, 0, 8);
    Label24 = valueLabel(TabSheet6, u"Label24"_s, 56, 8, kPageRight);
    DBGrid16 = grid(TabSheet6, u"DBGrid16"_s, {0, 32, 209, 329}, kMachineColumns);
    RichEdit2 = platform::place(new platform::RichEdit(TabSheet6), 216, 32, 465, 313);
    RichEdit2->setObjectName(u"RichEdit2"_s);
    RichEdit2->setReadOnly(true);
    // Read-only, yet the report can be selected and copied with the keyboard as with the mouse.
    RichEdit2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit2->setFont(look::fixedPitchFont());
    SpeedButton34 =
        button(TabSheet6, u"SpeedButton34"_s, u"GO !"_s, {216, 344, 41, 22}, this, &TForm1::SpeedButton34Click);

    PageControl1->onShow(TabSheet2, [this] { TabSheet2Show(); });
    PageControl1->onShow(TabSheet3, [this] { TabSheet3Show(); });
    PageControl1->onShow(TabSheet4, [this] { TabSheet4Show(); });
    PageControl1->onShow(TabSheet5, [this] { TabSheet5Show(); });
    PageControl1->setCurrentWidget(TabSheet6);
}

void TForm1::N2Click() {
    close();
}

void TForm1::N3Click() {
    platform::showMessage(
        u"Orvella \r\n\r\nПроектирование и настройка локальных сетей, пользователей, групп, ресурсов, "
        u"разграничение доступа \r\n\r\n"
        u"Orvella developers\r\nhttps://orvella.example/"_s);
}

void TForm1::TabSheet2Show() {
    RichEdit1->clear();
    TDM::lookup(DM->Query4, u"SELECT * FROM db_users WHERE id_machine=:id_machine"_s,
                {DM->Query2->fieldByName(u"id_machine"_s)});
    const QString machineName = DM->Query2->fieldByName(u"machine_name"_s);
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

void TForm1::bindDataModule(TDM& dm) {
    const std::pair<platform::DBGrid*, platform::DataSource*> bindings[] = {
        {DBGrid1, dm.DataSource1},   {DBGrid2, dm.DataSource2},   {DBGrid16, dm.DataSource2},
        {DBGrid3, dm.DataSource3},   {DBGrid4, dm.DataSource4},   {DBGrid9, dm.DataSource4},
        {DBGrid12, dm.DataSource4},  {DBGrid5, dm.DataSource5},   {DBGrid6, dm.DataSource6},
        {DBGrid7, dm.DataSource7},   {DBGrid8, dm.DataSource8},   {DBGrid10, dm.DataSource9},
        {DBGrid14, dm.DataSource9},  {DBGrid11, dm.DataSource10}, {DBGrid13, dm.DataSource11},
        {DBGrid15, dm.DataSource12},
    };
    for (const auto& [grid, source] : bindings)
        grid->setDataSource(source);
}
