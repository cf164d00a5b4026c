// The controls of the main window, declared page by page as rows that the window reads once:
// what each control is, its name, caption, place and size, and the handler it runs.

#include "Guard.h"
#include "Look.h"
#include "pk.h"

#include <QHash>
#include <algorithm>
#include <type_traits>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

using platform::GridColumn;
using Handler = void (TForm1::*)();
template <class W> using Member = W* TForm1::*;

// The right edge of the tab pages' client area, for the value labels that run up to it.
constexpr int kPageRight = 684;

// Plain caption text in its natural size.
struct Caption {
    Member<QLabel> member;
    QString name;
    QString text;
    QPoint at;
};

// A label whose text the data module or a handler writes as the selection moves. It keeps the
// room up to `right`, so that a longer name is never cut to the width of the one it replaced.
struct Value {
    Member<QLabel> member;
    QString name;
    QPoint at;
    int right = kPageRight;
    // The caption groups of the tabs "Группы" and "Ресурсы" are plain and start with a text.
    bool bold = true;
    QString text = {};
};

// An item of a grid's context menu.
struct MenuItem {
    QString caption;
    Handler handler;
};

// Made when its tab is first shown or the grid first asked for (PageGrid). Its context menu
// lists the buttons that follow it in its page's table, up to the next grid, with their captions
// and handlers in their order, then the items of alsoInMenu.
struct Grid {
    PageGrid TForm1::*member;
    QString name;
    QRect rect;
    platform::DataSource* TDM::*source;
    // Empty: every column of the query under its name.
    QList<GridColumn> columns = {};
    QList<MenuItem> alsoInMenu = {};
};

struct Button {
    Member<platform::SpeedButton> member;
    QString name;
    QString caption;
    QRect rect;
    Handler handler;
};

// "Add", "Del", "Edit" and "Info" of one list, side by side below it; a list that lacks one of
// them leaves its member empty.
struct RecordButtons {
    struct Slot {
        Member<platform::SpeedButton> member = nullptr;
        QString name = {};
        Handler handler = nullptr;
        int left = 0;
    };
    int top;
    int width;
    Slot add, del, edit, info;

    // The slots that hold a button, left to right, each with its caption.
    QList<std::pair<const Slot*, QString>> buttons() const {
        QList<std::pair<const Slot*, QString>> made;
        for (const auto& [slot, caption] : {std::pair{&add, u"Add"_s}, std::pair{&del, u"Del"_s},
                                            std::pair{&edit, u"Edit"_s}, std::pair{&info, u"Info"_s}}) {
            if (slot->member)
                made.append({slot, caption});
        }
        return made;
    }
};

template <class Box> struct Choice {
    Member<Box> member;
    QString name;
    QString caption;
    QRect rect;
    bool checked = false;
    bool enabled = true;
};

// The user card, and the report of "GO !".
struct Text {
    enum Kind { Card, Report };
    Member<platform::RichEdit> member;
    QString name;
    QRect rect;
    Kind kind;
};

using Control =
    std::variant<Caption, Value, Grid, Button, RecordButtons, Choice<QCheckBox>, Choice<QRadioButton>, Text>;

struct Page {
    Member<QWidget> member;
    QString name;
    QString caption;
    Handler onShow;
    // In the order they are made, which is also the order the keyboard focus takes among them.
    QList<Control> controls;
};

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

const QString kMachine = u" Машина : "_s;

// The six tabs in their order, each with its controls.
const QList<Page>& pages() {
    using T = TForm1;
    using Check = Choice<QCheckBox>;
    using Radio = Choice<QRadioButton>;
    static const QList<Page> pages = {
        // Working groups top left, hubs bottom left, machines on the right.
        {&T::TabSheet1,
         u"TabSheet1"_s,
         u"Группа/Машина"_s,
         nullptr,
         {
             Caption{&T::Label1, u"Label1"_s, u" Рабочая группа : "_s, {0, 8}},
             Value{&T::Label3, u"Label3"_s, {104, 8}, 336},
             Grid{&T::DBGrid1,
                  u"DBGrid1"_s,
                  {0, 24, 337, 137},
                  &TDM::DataSource1,
                  {{u"id_working_group"_s, u"№"_s}, {u"working_group_name"_s, u"Название рабочей группы"_s}}},
             RecordButtons{160,
                           23,
                           {&T::SpeedButton1, u"SpeedButton1"_s, &T::SpeedButton1Click, 0},
                           {&T::SpeedButton2, u"SpeedButton2"_s, &T::SpeedButton2Click, 24},
                           {&T::SpeedButton3, u"SpeedButton3"_s, &T::SpeedButton3Click, 48},
                           {&T::SpeedButton7, u"SpeedButton7"_s, &T::SpeedButton7Click, 72}},
             Caption{&T::Label5, u"Label5"_s, u" Хаб : "_s, {0, 200}},
             Value{&T::Label6, u"Label6"_s, {40, 200}, 336},
             Grid{&T::DBGrid3,
                  u"DBGrid3"_s,
                  {0, 216, 337, 136},
                  &TDM::DataSource3,
                  {{u"id_net_hub"_s, u"№"_s},
                   {u"net_hub_name"_s, u"Название"_s},
                   {u"number_ports"_s, u" Количество портов "_s}},
                  {{u"Порты хаба…"_s, &T::hubPortsClick}}},
             RecordButtons{352,
                           23,
                           {&T::SpeedButton9, u"SpeedButton9"_s, &T::SpeedButton9Click, 0},
                           {&T::SpeedButton10, u"SpeedButton10"_s, &T::SpeedButton10Click, 24},
                           {&T::SpeedButton11, u"SpeedButton11"_s, &T::SpeedButton11Click, 48},
                           {&T::SpeedButton12, u"SpeedButton12"_s, &T::SpeedButton12Click, 72}},
             Caption{&T::Label2, u"Label2"_s, u" Машина:  "_s, {336, 8}},
             Value{&T::Label4, u"Label4"_s, {392, 8}},
             Grid{&T::DBGrid2, u"DBGrid2"_s, {336, 24, 345, 329}, &TDM::DataSource2, kMachineColumns},
             RecordButtons{352,
                           23,
                           {&T::SpeedButton4, u"SpeedButton4"_s, &T::SpeedButton4Click, 336},
                           {&T::SpeedButton5, u"SpeedButton5"_s, &T::SpeedButton5Click, 360},
                           {&T::SpeedButton6, u"SpeedButton6"_s, &T::SpeedButton6Click, 384},
                           {&T::SpeedButton8, u"SpeedButton8"_s, &T::SpeedButton8Click, 408}},
             Button{&T::SpeedButton13, u"SpeedButton13"_s, u"Ping"_s, {432, 352, 25, 22}, &T::SpeedButton13Click},
         }},
        // The users of the selected machine and the card of the current one.
        {&T::TabSheet2,
         u"TabSheet2"_s,
         u"Пользователи"_s,
         &T::TabSheet2Show,
         {
             Caption{&T::Label7, u"Label7"_s, kMachine, {0, 8}},
             Value{&T::Label8, u"Label8"_s, {56, 8}, 344},
             Caption{&T::Label9, u"Label9"_s, u"Зарегистрированы следующие пользователи  : "_s, {3, 32}},
             Grid{&T::DBGrid4, u"DBGrid4"_s, {0, 48, 337, 303}, &TDM::DataSource4, kUserColumns},
             RecordButtons{352,
                           22,
                           {&T::SpeedButton14, u"SpeedButton14"_s, &T::SpeedButton14Click, 0},
                           {&T::SpeedButton15, u"SpeedButton15"_s, &T::SpeedButton15Click, 24},
                           {&T::SpeedButton16, u"SpeedButton16"_s, &T::SpeedButton16Click, 48},
                           {&T::SpeedButton17, u"SpeedButton17"_s, &T::SpeedButton17Click, 73}},
             Check{&T::CheckBox1,
                   u"CheckBox1"_s,
                   u"Показывать пользователей только для выбранной машины"_s,
                   {344, 0, 337, 17},
                   true,
                   // It shows that the list always holds the selected machine's users: nothing
                   // changes it.
                   false},
             Check{&T::CheckBox2, u"CheckBox2"_s, u"Не показывать пароль"_s, {344, 16, 177, 17}, true},
             Text{&T::RichEdit1, u"RichEdit1"_s, {344, 48, 337, 305}, Text::Card},
         }},
        // The four access lists, the radio buttons choosing the one the buttons act on, and the
        // machine's users. The four radio buttons share their page and so exclude each other.
        {&T::TabSheet3,
         u"TabSheet3"_s,
         u"Доступ"_s,
         &T::TabSheet3Show,
         {
             Caption{&T::Label10, u"Label10"_s, kMachine, {0, 8}},
             Value{&T::Label11, u"Label11"_s, {56, 8}},
             Radio{&T::RadioButton1, u"RadioButton1"_s, u"Разрешить локальный вход"_s, {8, 32, 217, 17}, true},
             Grid{&T::DBGrid5,
                  u"DBGrid5"_s,
                  {8, 48, 217, 153},
                  &TDM::DataSource5,
                  {{u"id_users"_s, u"№"_s}, {u"user_name"_s, u"Имя пользователя"_s}}},
             Radio{&T::RadioButton2, u"RadioButton2"_s, u"Запретить локальный вход "_s, {8, 208, 209, 17}},
             Grid{&T::DBGrid6, u"DBGrid6"_s, {8, 232, 217, 144}, &TDM::DataSource6},
             Radio{&T::RadioButton3, u"RadioButton3"_s, u"Разрешить сетевой доступ"_s, {240, 32, 209, 17}},
             Grid{&T::DBGrid7, u"DBGrid7"_s, {240, 48, 209, 153}, &TDM::DataSource7},
             Radio{&T::RadioButton4, u"RadioButton4"_s, u"Запретить сетевой доступ "_s, {240, 208, 209, 17}},
             Grid{&T::DBGrid8, u"DBGrid8"_s, {240, 232, 209, 144}, &TDM::DataSource8},
             Caption{&T::Label12, u"Label12"_s, u"Пользователи"_s, {472, 48}},
             Grid{&T::DBGrid9, u"DBGrid9"_s, {472, 64, 208, 289}, &TDM::DataSource4, kUserColumns},
             Button{&T::SpeedButton18, u"SpeedButton18"_s, u"Добавить "_s, {472, 352, 65, 22}, &T::SpeedButton18Click},
             Button{&T::SpeedButton19, u"SpeedButton19"_s, u"Удалить"_s, {544, 352, 81, 22}, &T::SpeedButton19Click},
         }},
        // The machine's groups, the members of the current group, the machine's users.
        {&T::TabSheet4,
         u"TabSheet4"_s,
         u"Группы"_s,
         &T::TabSheet4Show,
         {
             Caption{&T::Label13, u"Label13"_s, kMachine, {0, 8}},
             Value{&T::Label14, u"Label14"_s, {56, 8}},
             Caption{&T::Label15, u"Label15"_s, u"Зарегистрированы следующие группы "_s, {3, 32}},
             Grid{&T::DBGrid10, u"DBGrid10"_s, {8, 48, 201, 297}, &TDM::DataSource9, kGroupColumns},
             RecordButtons{344,
                           23,
                           {&T::SpeedButton22, u"SpeedButton22"_s, &T::SpeedButton22Click, 8},
                           {&T::SpeedButton23, u"SpeedButton23"_s, &T::SpeedButton23Click, 32},
                           {&T::SpeedButton24, u"SpeedButton24"_s, &T::SpeedButton24Click, 56},
                           {&T::SpeedButton25, u"SpeedButton25"_s, &T::SpeedButton25Click, 80}},
             Value{&T::Label16, u"Label16"_s, {232, 32}, kPageRight, false, u"Состав группы (пользователи)"_s},
             Grid{&T::DBGrid11,
                  u"DBGrid11"_s,
                  {216, 48, 249, 297},
                  &TDM::DataSource10,
                  {{u"id_group_and_users"_s, u"№"_s}, {u"user_name"_s, u"Имя пользователя"_s}}},
             Button{&T::SpeedButton21,
                    u"SpeedButton21"_s,
                    u"Удалить из группы"_s,
                    {232, 344, 105, 22},
                    &T::SpeedButton21Click},
             Caption{&T::Label17, u"Label17"_s, u"Пользователи машины "_s, {472, 48}},
             Grid{&T::DBGrid12, u"DBGrid12"_s, {472, 64, 208, 281}, &TDM::DataSource4, kUserColumns},
             Button{&T::SpeedButton20,
                    u"SpeedButton20"_s,
                    u"Добавить в группу"_s,
                    {472, 344, 105, 22},
                    &T::SpeedButton20Click},
         }},
        // The machine's shares, the rights on the current share, the machine's groups.
        {&T::TabSheet5,
         u"TabSheet5"_s,
         u"Ресурсы"_s,
         &T::TabSheet5Show,
         {
             Caption{&T::Label18, u"Label18"_s, kMachine, {0, 8}},
             Value{&T::Label19, u"Label19"_s, {56, 8}},
             Caption{&T::Label20, u"Label20"_s, u"Зарегистрированы следующие ресурсы"_s, {3, 32}},
             Grid{&T::DBGrid13,
                  u"DBGrid13"_s,
                  {8, 48, 201, 297},
                  &TDM::DataSource11,
                  {{u"id_share"_s, u"№"_s},
                   {u"share_name"_s, u"Название ресурса"_s},
                   {u"share_address"_s, u"Адрес ресурса"_s}}},
             RecordButtons{344,
                           23,
                           {&T::SpeedButton26, u"SpeedButton26"_s, &T::SpeedButton26Click, 8},
                           {&T::SpeedButton27, u"SpeedButton27"_s, &T::SpeedButton27Click, 32},
                           {&T::SpeedButton28, u"SpeedButton28"_s, &T::SpeedButton28Click, 56},
                           {&T::SpeedButton29, u"SpeedButton29"_s, &T::SpeedButton29Click, 80}},
             Value{&T::Label22, u"Label22"_s, {216, 32}, kPageRight, false, u"Разрешения для ресурса"_s},
             Grid{&T::DBGrid15,
                  u"DBGrid15"_s,
                  {216, 48, 249, 297},
                  &TDM::DataSource12,
                  {{u"id_share_permit"_s, u"№"_s},
                   {u"group_name"_s, u"Название группы"_s},
                   {u"full_access"_s, u"Полный доступ"_s},
                   {u"changes"_s, u"Изменение"_s},
                   {u"reading"_s, u"Чтение"_s}}},
             RecordButtons{344,
                           23,
                           {},
                           {&T::SpeedButton31, u"SpeedButton31"_s, &T::SpeedButton31Click, 216},
                           {&T::SpeedButton32, u"SpeedButton32"_s, &T::SpeedButton32Click, 240},
                           {&T::SpeedButton33, u"SpeedButton33"_s, &T::SpeedButton33Click, 264}},
             Caption{&T::Label21, u"Label21"_s, u"Группы "_s, {484, 48}},
             Grid{&T::DBGrid14, u"DBGrid14"_s, {472, 64, 209, 281}, &TDM::DataSource9, kGroupColumns},
             Button{&T::SpeedButton30, u"SpeedButton30"_s, u"Add"_s, {472, 344, 23, 22}, &T::SpeedButton30Click},
         }},
        // The machine list and the report on the selected machine.
        {&T::TabSheet6,
         u"TabSheet6"_s,
         u"Сводка по машине"_s,
         nullptr,
         {
             Caption{&T::Label23, u"Label23"_s, kMachine, {0, 8}},
             Value{&T::Label24, u"Label24"_s, {56, 8}},
             Grid{&T::DBGrid16, u"DBGrid16"_s, {0, 32, 209, 329}, &TDM::DataSource2, kMachineColumns},
             Text{&T::RichEdit2, u"RichEdit2"_s, {216, 32, 465, 313}, Text::Report},
             Button{&T::SpeedButton34, u"SpeedButton34"_s, u"GO !"_s, {216, 344, 41, 22}, &T::SpeedButton34Click},
         }},
    };
    return pages;
}

template <class W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Makes one control on its page and sets the window's member to it.
class ControlMaker {
public:
    ControlMaker(TForm1& form, QWidget* page)
        : m_form(form)
        , m_page(page) {}

    void operator()(const Caption& row) const {
        m_form.*row.member = platform::placeAt(named(new QLabel(row.text, m_page), row.name), row.at.x(), row.at.y());
    }

    void operator()(const Value& row) const {
        auto* label = named(new QLabel(row.text, m_page), row.name);
        // The text shows as stored: a name that looks like markup is not formatted.
        label->setTextFormat(Qt::PlainText);
        QFont font = label->font();
        font.setBold(row.bold);
        label->setFont(font);
        m_form.*row.member =
            platform::place(label, row.at.x(), row.at.y(), row.right - row.at.x(), label->sizeHint().height());
    }

    // Later, with the other grids of the tab.
    void operator()(const Grid&) const {}

    void operator()(const Button& row) const { button(row.member, row.name, row.caption, row.rect, row.handler); }

    void operator()(const RecordButtons& row) const {
        for (const auto& [slot, caption] : row.buttons())
            button(slot->member, slot->name, caption, {slot->left, row.top, row.width, 22}, slot->handler);
    }

    template <class Box> void operator()(const Choice<Box>& row) const {
        auto* box = named(new Box(row.caption, m_page), row.name);
        box->setGeometry(row.rect);
        box->setChecked(row.checked);
        box->setEnabled(row.enabled);
        m_form.*row.member = box;
    }

    void operator()(const Text& row) const {
        auto* text = named(new platform::RichEdit(m_page), row.name);
        text->setGeometry(row.rect);
        if (row.kind == Text::Card) {
            QPalette card = text->palette();
            card.setColor(QPalette::Base, look::scrollBarColour());
            text->setPalette(card);
            // The data module writes the card at each change of the current user, whichever
            // tab is open.
            text->showTextOnlyWhenShown();
        } else {
            text->setReadOnly(true);
            // Read-only, yet the report can be selected and copied with the keyboard as with the mouse.
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            text->setFont(look::fixedPitchFont());
        }
        m_form.*row.member = text;
    }

private:
    void button(Member<platform::SpeedButton> member, const QString& name, const QString& caption, const QRect& rect,
                Handler handler) const {
        auto* button = named(new platform::SpeedButton(caption, m_page), name);
        button->setGeometry(rect);
        TForm1* form = &m_form;
        button->onClick([form, handler] { (form->*handler)(); });
        m_form.*member = button;
    }

    TForm1& m_form;
    QWidget* m_page;
};

platform::DBGrid* makeGrid(QWidget* page, const Grid& row) {
    auto* grid = named(new platform::DBGrid(page), row.name);
    grid->setGeometry(row.rect);
    if (!row.columns.isEmpty())
        grid->setColumns(row.columns);
    return grid;
}

// The widgets of a row of the table, made.
QList<QWidget*> widgetsOf(const TForm1& form, const Control& control) {
    return std::visit(
        [&form](const auto& row) -> QList<QWidget*> {
            using Row = std::decay_t<decltype(row)>;
            if constexpr (std::is_same_v<Row, RecordButtons>) {
                QList<QWidget*> buttons;
                for (const auto& slot : row.buttons())
                    buttons.append(form.*slot.first->member);
                return buttons;
            } else if constexpr (std::is_same_v<Row, Grid>) {
                return {(form.*row.member).get()};
            } else {
                return {form.*row.member};
            }
        },
        control);
}

// The context menu of the grid at `at` among a page's controls: the buttons placed with its list,
// which follow it up to the next grid, then its own further items.
QList<MenuItem> menuOf(const Page& page, qsizetype at) {
    QList<MenuItem> items;
    for (qsizetype i = at + 1; i < page.controls.size(); ++i) {
        const Control& control = page.controls.at(i);
        if (std::holds_alternative<Grid>(control))
            break;
        if (const auto* button = std::get_if<Button>(&control))
            items.append({button->caption, button->handler});
        if (const auto* group = std::get_if<RecordButtons>(&control)) {
            for (const auto& [slot, caption] : group->buttons())
                items.append({caption, slot->handler});
        }
    }
    return items + std::get<Grid>(page.controls.at(at)).alsoInMenu;
}

// The tab shown when the window first opens, whose grids are made with the window.
constexpr int kFirstShownPage = 5;

} // namespace

void TForm1::makePages() {
    for (int index = 0; index < pages().size(); ++index) {
        const Page& row = pages().at(index);
        QWidget* page = named(PageControl1->addPage(row.caption), row.name);
        this->*row.member = page;
        const ControlMaker make(*this, page);
        for (const Control& control : row.controls) {
            std::visit(make, control);
            if (const auto* grid = std::get_if<Grid>(&control))
                (this->*grid->member).setMaker([this, index] { makeGrids(index); });
        }
        // The grids of a tab first shown are made after its handler, which rebinds the lists
        // they show: a grid made before would take the list as it was, and counting all users
        // of a large inventory takes the server a good part of a second.
        PageControl1->onShow(page, [this, index, handler = row.onShow] {
            try {
                if (handler)
                    (this->*handler)();
            } catch (...) {
                makeGrids(index);
                throw;
            }
            makeGrids(index);
        });
    }
    m_gridsMade = QList<bool>(pages().size(), false);
    makeGrids(kFirstShownPage);
}

void TForm1::makeGrids(int index) {
    if (m_gridsMade.value(index, true))
        return;
    m_gridsMade[index] = true;
    const Page& row = pages().at(index);
    QWidget* page = this->*row.member;
    for (qsizetype at = 0; at < row.controls.size(); ++at) {
        if (const auto* grid = std::get_if<Grid>(&row.controls.at(at))) {
            platform::DBGrid* made = makeGrid(page, *grid);
            this->*grid->member = made;
            for (const MenuItem& item : menuOf(row, at))
                made->addMenuItem(item.caption, [this, handler = item.handler] { (this->*handler)(); });
            if (m_dm)
                made->setDataSource(m_dm->*grid->source);
            made->show();
        }
    }
    // The grids come last: the controls of the tab stack and take the focus in their order
    // in the table, as if all had been made together.
    QWidget* previous = nullptr;
    for (const Control& control : row.controls) {
        for (QWidget* widget : widgetsOf(*this, control)) {
            widget->raise();
            if (previous)
                setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

void TForm1::bindDataModule(TDM& dm) {
    m_dm = &dm;
    for (const Page& page : pages()) {
        for (const Control& control : page.controls) {
            if (const auto* grid = std::get_if<Grid>(&control)) {
                if (platform::DBGrid* made = (this->*grid->member).ifMade())
                    made->setDataSource(dm.*grid->source);
            }
        }
    }
}
