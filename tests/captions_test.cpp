// Every fixed text of the window and the editors exactly as the program shows it, blanks
// included: window titles, tabs, the menu, captions, buttons, check and radio boxes, and the
// column titles of every grid (a column without a title of its own shows its column name).

#include "ProgramTest.h"
#include "Unit2.h"
#include "db_group_.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "db_users_.h"
#include "pk.h"

#include <QAbstractButton>
#include <QTabBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The titles of a grid's columns, joined by "|".
QString titles(const platform::DBGrid& grid) {
    // Counts the model's columns, not the visible ones, so a hidden column's title would be in the
    // text too. The display role gives the title as the header paints it, in model order.
    QStringList shown;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        shown.append(grid.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return shown.join(u'|');
}

// The captions of a window's labels, sorted and joined by "|".
QString captions(const QWidget& window) {
    // findChildren looks through nested containers as well, so a label inside a panel or box
    // counts like one placed on the window itself.
    QStringList shown;
    for (const QLabel* label : window.findChildren<QLabel*>())
        shown.append(label->text());
    // Labels are found in the order they were made. Sorting takes that order out, and the editor
    // rows sort their expected labels the same way before joining.
    std::sort(shown.begin(), shown.end());
    return shown.join(u'|');
}

// The text a control shows: a menu item with the menu it is in, a tab page its tab, a grid its
// column titles, "labels" every caption of the window.
QString shownText(QWidget& window, const QString& control) {
    // An empty name stands for the window itself. This has to come first, because findChild given
    // a null name takes any child of the asked type.
    if (control.isEmpty())
        return window.windowTitle();
    if (control == u"labels"_s)
        return captions(window);
    // A QMenu is also a QWidget, so it is asked for before the general lookup below, where it
    // would end as a control without a caption. N1 is answered here.
    if (auto* menu = window.findChild<QMenu*>(control))
        return menu->title();
    // An action is no widget and would be missed by the lookup below. N2 gives "Программа/Выход":
    // the title of the menu that holds it, a slash, then its own text.
    if (auto* item = window.findChild<QAction*>(control)) {
        for (const QMenu* menu : window.findChildren<QMenu*>()) {
            if (menu->actions().contains(item))
                return menu->title() + u'/' + item->text();
        }
        return item->text();
    }
    // The type decides what is read: a grid its titles, a label or button its text, and what
    // remains is taken for a page of the tab control. A missing control gives a text with its
    // name, so the failed comparison tells which one it was.
    auto* widget = window.findChild<QWidget*>(control);
    if (!widget)
        return u"(no %1)"_s.arg(control);
    if (auto* grid = qobject_cast<platform::DBGrid*>(widget))
        return titles(*grid);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    // indexOf gives -1 for a widget that is not a page. Form1 is used whatever the window is, so
    // only the main window's pages can match.
    const int tab = Form1->PageControl1->indexOf(widget);
    return tab >= 0 ? Form1->PageControl1->tabText(tab) : u"(not a captioned control)"_s;
}

// Expected by several grids, on the pages for users, access and groups. Three grids of the access
// page show the bare column names instead.
const QString kUsers = u"№|Имя пользователя"_s;
const QString kGroups = u"№|Название группы"_s;
const QString kMachines =
    u"№|Название|ip Адрес|net_mask|inventory_number|model_name|model|Владелец|Отдел|Кабинет|id_utp_cable|net_hub|Описание"_s;

} // namespace

// Qt Test runs everyTextAsGiven once for each row of its data function, so a wrong caption fails
// under its own row name and the other rows still run.
class CaptionsTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void everyTextAsGiven_data();
    void everyTextAsGiven();
};

// The controls and texts are given as flat lists, name and text in turn. One helper makes the rows
// of Form1, the other those of the editors, which have no page.
void CaptionsTest::everyTextAsGiven_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("page"); // the tab shown first, for a control on it
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // Steps by two and stops before an unpaired last entry, so a list of odd length loses that
    // entry without a word. The row's name is page and control, as in "TabSheet1 Label1".
    const auto main = [](const char* page, const QStringList& controlsAndTexts) {
        for (qsizetype i = 0; i + 1 < controlsAndTexts.size(); i += 2)
            QTest::addRow("%s %s", page, qPrintable(controlsAndTexts[i]))
                << u"Form1"_s << QString::fromLatin1(page) << controlsAndTexts[i] << controlsAndTexts[i + 1];
    };
    const QStringList buttons{u"Add"_s, u"Del"_s, u"Edit"_s, u"Info"_s};
    // Captions go by position, not by button number: {1, 2, 3, 7} makes SpeedButton1 "Add", 2
    // "Del", 3 "Edit" and 7 "Info". More than four numbers would run past the end of the captions.
    const auto fourButtons = [&](std::initializer_list<int> numbers) {
        QStringList pairs;
        int i = 0;
        for (int n : numbers)
            pairs << u"SpeedButton%1"_s.arg(n) << buttons[i++];
        return pairs;
    };

    // Texts that belong to no single page: the null name asks for the window title, and a tab's
    // caption can be read whichever page is in front.
    main("TabSheet6", {QString(),      u"Orvella v0.1"_s,    u"N1"_s,        u"Программа"_s,
                       u"N2"_s,        u"Программа/Выход"_s, u"N3"_s,        u"Программа/О программе"_s,
                       u"TabSheet1"_s, u"Группа/Машина"_s,   u"TabSheet2"_s, u"Пользователи"_s,
                       u"TabSheet3"_s, u"Доступ"_s,          u"TabSheet4"_s, u"Группы"_s,
                       u"TabSheet5"_s, u"Ресурсы"_s,         u"TabSheet6"_s, u"Сводка по машине"_s});
    // The first list is spelled out as a QStringList because a bare braced list cannot stand on
    // the left of a plus.
    main("TabSheet1",
         QStringList{u"Label1"_s, u" Рабочая группа : "_s, u"Label5"_s, u" Хаб : "_s, u"Label2"_s, u" Машина:  "_s,
                     u"DBGrid1"_s, u"№|Название рабочей группы"_s, u"DBGrid3"_s, u"№|Название| Количество портов "_s,
                     u"DBGrid2"_s, kMachines, u"SpeedButton13"_s, u"Ping"_s} +
             fourButtons({1, 2, 3, 7}) + fourButtons({9, 10, 11, 12}) + fourButtons({4, 5, 6, 8}));
    main("TabSheet2",
         QStringList{u"Label7"_s, u" Машина : "_s, u"Label9"_s, u"Зарегистрированы следующие пользователи  : "_s,
                     u"DBGrid4"_s, kUsers, u"CheckBox1"_s, u"Показывать пользователей только для выбранной машины"_s,
                     u"CheckBox2"_s, u"Не показывать пароль"_s} +
             fourButtons({14, 15, 16, 17}));
    // Blanks at the end of a caption count: two of the four radio buttons have one and two do not.
    main("TabSheet3", {u"Label10"_s,       u" Машина : "_s,
                       u"RadioButton1"_s,  u"Разрешить локальный вход"_s,
                       u"DBGrid5"_s,       kUsers,
                       u"RadioButton2"_s,  u"Запретить локальный вход "_s,
                       u"DBGrid6"_s,       u"id_users|user_name"_s,
                       u"RadioButton3"_s,  u"Разрешить сетевой доступ"_s,
                       u"DBGrid7"_s,       u"id_users|user_name"_s,
                       u"RadioButton4"_s,  u"Запретить сетевой доступ "_s,
                       u"DBGrid8"_s,       u"id_users|user_name"_s,
                       u"Label12"_s,       u"Пользователи"_s,
                       u"DBGrid9"_s,       kUsers,
                       u"SpeedButton18"_s, u"Добавить "_s,
                       u"SpeedButton19"_s, u"Удалить"_s});
    main("TabSheet4", QStringList{u"Label13"_s, u" Машина : "_s, u"Label15"_s, u"Зарегистрированы следующие группы "_s,
                                  u"DBGrid10"_s, kGroups, u"DBGrid11"_s, kUsers, u"SpeedButton21"_s,
                                  u"Удалить из группы"_s, u"Label17"_s, u"Пользователи машины "_s, u"DBGrid12"_s,
                                  kUsers, u"SpeedButton20"_s, u"Добавить в группу"_s} +
                          fourButtons({22, 23, 24, 25}));
    // This page has two sets of the same four buttons: 30 to 33 are given one by one, 26 to 29 by
    // the helper.
    main("TabSheet5", QStringList{u"Label18"_s,       u" Машина : "_s,
                                  u"Label20"_s,       u"Зарегистрированы следующие ресурсы"_s,
                                  u"DBGrid13"_s,      u"№|Название ресурса|Адрес ресурса"_s,
                                  u"DBGrid15"_s,      u"№|Название группы|Полный доступ|Изменение|Чтение"_s,
                                  u"SpeedButton31"_s, u"Del"_s,
                                  u"SpeedButton32"_s, u"Edit"_s,
                                  u"SpeedButton33"_s, u"Info"_s,
                                  u"Label21"_s,       u"Группы "_s,
                                  u"DBGrid14"_s,      kGroups,
                                  u"SpeedButton30"_s, u"Add"_s} +
                          fourButtons({26, 27, 28, 29}));
    main("TabSheet6", {u"Label23"_s, u" Машина : "_s, u"DBGrid16"_s, kMachines, u"SpeedButton34"_s, u"GO !"_s});

    // Adds the four pairs every editor row set begins with: window title, all labels in one text,
    // and the two buttons. The labels are compared as a whole, so one added to or missing from an
    // editor fails the "labels" row.
    const auto editor = [](const char* form, const QString& title, const QStringList& labels,
                           const QStringList& controlsAndTexts = {}) {
        QStringList sorted = labels;
        std::sort(sorted.begin(), sorted.end());
        const QStringList all = QStringList{QString(),         title,          u"labels"_s,       sorted.join(u'|'),
                                            u"SpeedButton1"_s, u"Сохранить"_s, u"SpeedButton2"_s, u"Отмена"_s} +
                                controlsAndTexts;
        for (qsizetype i = 0; i + 1 < all.size(); i += 2)
            QTest::addRow("%s %s", form, qPrintable(all[i]))
                << QString::fromLatin1(form) << QString() << all[i] << all[i + 1];
    };
    editor("Form2", u"Добавить / изменить раб гуппу"_s, {u" № "_s, u"Название "_s, u"Описание "_s});
    // A button beyond the common two is passed as an extra pair.
    editor("Form3", u"Добавить / изменить рабочую станцию"_s,
           {u" Номер "_s, u" Имя "_s, u" IP адрес "_s, u" Сетевая маска "_s, u"Инвентарный № "_s,
            u"Призводитель / название"_s, u" Модель "_s, u" Владелец "_s, u" Отдел "_s, u" Кабинет "_s,
            u" Номер UTP кабеля "_s, u" Описание "_s, u" Хаб / Концентратор "_s},
           {u"SpeedButton3"_s, u" Проветить порт "_s});
    editor("Form4", u"Добавить / изменить Хаб / концентратор"_s,
           {u" Номер : "_s, u" Название : "_s, u" Количество  портов : "_s, u" Описание : "_s});
    editor("Form5", u"Добавить пользователя"_s, {u" № "_s, u" Имя "_s, u"Пароль"_s, u" Машина "_s, u"Описание "_s});
    editor("Form6", u"Добавить / Изменить   группу пользователей"_s, {u" № "_s, u"Название "_s, u"Описание "_s});
    editor("Form7", u"Добавить / изменить   ресурс"_s, {u" № "_s, u"Название "_s, u"Адрес"_s, u"Описание "_s});
    editor("Form8", u"Добавит / изменить   разрешения для группы"_s, {u" № "_s, u"Группа"_s},
           {u"CheckBox1"_s, u"Разрешить полный доступ"_s, u"CheckBox2"_s, u"Разрешить изменение"_s, u"CheckBox3"_s,
            u"Разрешить чтение"_s});
}

// Starts the program, brings up the page or makes the editor's controls, and only then looks the
// control up by its object name.
void CaptionsTest::everyTextAsGiven() {
    QFETCH(QString, window);
    QFETCH(QString, page);
    QFETCH(QString, control);
    QFETCH(QString, text);

    // A machine selected, so that every list is open and shows its columns.
    seed().machine({.name = u"buh-1"_s, .workingGroup = seed().workingGroup(u"Офис"_s)});
    QVERIFY(f().start());
    // Holds the form pointers as they stand after start(). Every window name used in the data
    // needs an entry here, since the value found is dereferenced below without a check.
    const QHash<QString, QWidget*> windows{{u"Form1"_s, Form1}, {u"Form2"_s, Form2}, {u"Form3"_s, Form3},
                                           {u"Form4"_s, Form4}, {u"Form5"_s, Form5}, {u"Form6"_s, Form6},
                                           {u"Form7"_s, Form7}, {u"Form8"_s, Form8}};
    // Editor rows leave the page empty and skip this step.
    if (!page.isEmpty())
        f().showTab(Form1->findChild<QWidget*>(page));
    // An editor makes its controls when it is first shown.
    if (auto* editor = qobject_cast<EditorForm*>(windows.value(window)))
        editor->makeControls();

    QCOMPARE(shownText(*windows.value(window), control), text);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc code has to be included here, below
// the class.
ORVELLA_TEST_MAIN(CaptionsTest)
#include "captions_test.moc"
