#pragma once

#include "DBGrid.h"
// DBGrid.h holds QPointers to these two and needs their whole types.
#include "ChangeHistory.h"
#include "DataSource.h"
#include "Deferred.h"
#include "Query.h"
#include "TReport_machine.h"
#include "Widgets.h"
#include "dat.h"

// Whoever reads or writes the window's controls needs their whole types.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <memory>

class TForm1;
class SearchWindow;
class HubPortsWindow;
class CheckWindow;
class HistoryWindow;
struct RecordRef;

// A grid of a tab: made with the other grids of its tab when the tab is first shown or one of
// them is first asked for, so that start-up builds only the grids that can be seen.
using PageGrid = platform::Deferred<platform::DBGrid>;

// The main window: a menu and six tabs, one for each area of the inventory. Its lists are the
// data module's, shown through grids that the data module binds; its buttons run the
// operations on the selected records. Every place and size is fixed, nothing stretches.
class TForm1 : public platform::Form {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QMenuBar* MainMenu1;
    QMenu* N1;
    QAction* N2;
    platform::PageControl* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QWidget* TabSheet5;
    QWidget* TabSheet6;
    PageGrid DBGrid1;
    PageGrid DBGrid2;
    QLabel* Label1;
    QLabel* Label2;
    platform::SpeedButton* SpeedButton1;
    platform::SpeedButton* SpeedButton2;
    platform::SpeedButton* SpeedButton3;
    platform::SpeedButton* SpeedButton4;
    platform::SpeedButton* SpeedButton5;
    platform::SpeedButton* SpeedButton6;
    platform::SpeedButton* SpeedButton7;
    platform::SpeedButton* SpeedButton8;
    QLabel* Label3;
    QLabel* Label4;
    PageGrid DBGrid3;
    QLabel* Label5;
    QLabel* Label6;
    platform::SpeedButton* SpeedButton9;
    platform::SpeedButton* SpeedButton10;
    platform::SpeedButton* SpeedButton11;
    platform::SpeedButton* SpeedButton12;
    platform::SpeedButton* SpeedButton13;
    QLabel* Label7;
    QLabel* Label8;
    PageGrid DBGrid4;
    platform::SpeedButton* SpeedButton14;
    platform::SpeedButton* SpeedButton15;
    platform::SpeedButton* SpeedButton16;
    platform::SpeedButton* SpeedButton17;
    QCheckBox* CheckBox1;
    QLabel* Label9;
    QCheckBox* CheckBox2;
    platform::RichEdit* RichEdit1;
    QLabel* Label11;
    QLabel* Label10;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    PageGrid DBGrid5;
    PageGrid DBGrid6;
    PageGrid DBGrid7;
    QRadioButton* RadioButton4;
    PageGrid DBGrid8;
    PageGrid DBGrid9;
    QLabel* Label12;
    platform::SpeedButton* SpeedButton18;
    platform::SpeedButton* SpeedButton19;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label15;
    PageGrid DBGrid10;
    QLabel* Label16;
    PageGrid DBGrid11;
    QLabel* Label17;
    PageGrid DBGrid12;
    platform::SpeedButton* SpeedButton20;
    platform::SpeedButton* SpeedButton21;
    platform::SpeedButton* SpeedButton22;
    platform::SpeedButton* SpeedButton23;
    platform::SpeedButton* SpeedButton24;
    platform::SpeedButton* SpeedButton25;
    QLabel* Label18;
    QLabel* Label19;
    QLabel* Label20;
    PageGrid DBGrid13;
    QLabel* Label21;
    PageGrid DBGrid14;
    QLabel* Label22;
    PageGrid DBGrid15;
    platform::SpeedButton* SpeedButton26;
    platform::SpeedButton* SpeedButton27;
    platform::SpeedButton* SpeedButton28;
    platform::SpeedButton* SpeedButton29;
    platform::SpeedButton* SpeedButton30;
    platform::SpeedButton* SpeedButton31;
    platform::SpeedButton* SpeedButton32;
    platform::SpeedButton* SpeedButton33;
    QLabel* Label23;
    QLabel* Label24;
    platform::RichEdit* RichEdit2;
    PageGrid DBGrid16;
    platform::SpeedButton* SpeedButton34;
    QAction* N3;

    // "Выход" closes the window, which ends the program; "О программе" tells what it is.
    void N2Click();
    void N3Click();

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton13Click();
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton17Click();
    void SpeedButton18Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    void SpeedButton21Click();
    void SpeedButton22Click();
    void SpeedButton23Click();
    void SpeedButton24Click();
    void SpeedButton25Click();
    void SpeedButton26Click();
    void SpeedButton27Click();
    void SpeedButton28Click();
    void SpeedButton29Click();
    void SpeedButton30Click();
    void SpeedButton31Click();
    void SpeedButton32Click();
    void SpeedButton33Click();
    void SpeedButton34Click();

    // The tab "Пользователи" is shown: the user list follows the selected machine. The tabs
    // "Доступ", "Группы" and "Ресурсы" show the same list and refresh it the same way.
    void TabSheet2Show();
    void TabSheet3Show();
    void TabSheet4Show();
    void TabSheet5Show();

    // The menu "Поиск", after "Программа": "Найти…" (Ctrl+F) opens the search window; "Порты
    // хаба…" the ports of the hub current in DBGrid3; "Проверка инвентаря…" lists the
    // inventory's contradictions.
    void findClick();
    void hubPortsClick();
    void checkClick();
    // The menu "Журнал", after "Поиск": "Журнал изменений…" (Ctrl+H) opens the change log's
    // window; "Отменить последнее изменение" undoes the newest change of this session that is
    // in effect, after asking.
    void historyClick();
    void undoLastClick();
    // Undoes a change of the log after asking once, or says why it cannot be undone; the lists
    // showing what the undo wrote are then opened again. True when it was undone.
    bool undoChange(const changelog::Entry& change);
    HistoryWindow* historyWindow() const { return m_historyWindow; }
    QMenu* historyMenu() const { return m_historyMenu; }

    // Brings the window to a record as clicks here would: the tab that lists it, its working group
    // (or, when that is gone, its hub) and machine current first, then the record. The empty text
    // when it got there; otherwise why the record cannot be shown.
    QString goTo(const RecordRef& record);
    SearchWindow* searchWindow() const { return m_searchWindow; }
    HubPortsWindow* hubPortsWindow() const { return m_hubPortsWindow; }
    CheckWindow* checkWindow() const { return m_checkWindow; }
    QMenu* searchMenu() const { return m_searchMenu; }

    // The controls the data module writes: it is created after this window and keeps them.
    TDMWindowControls dataModuleControls() const;
    // Shows the data module's lists in this window's grids.
    void bindDataModule(TDM& dm);

private:
    // The six tabs and their controls, as declared; the grids only of the tab shown first.
    void makePages();
    // The grids of a tab (by its index), bound to the data module once it is there.
    void makeGrids(int page);

    void makeSearchMenu();
    void makeHistoryMenu();
    // Opens again, as the operations do after their writes, the lists that show the tables.
    void reopenListsOf(const QSet<QString>& tables);
    QString goToMachine(const QString& machine);
    // Makes a tab current as a click on it does, its handler running when it was not.
    void showPage(QWidget* page);
    // A lookup of the window's own for going to records.
    platform::Query* lookupQuery();

    TDM* m_dm = nullptr;
    QList<bool> m_gridsMade;
    QMenu* m_searchMenu = nullptr;
    SearchWindow* m_searchWindow = nullptr;
    HubPortsWindow* m_hubPortsWindow = nullptr;
    CheckWindow* m_checkWindow = nullptr;
    QMenu* m_historyMenu = nullptr;
    HistoryWindow* m_historyWindow = nullptr;
    std::unique_ptr<platform::Query> m_lookup;
};

extern TForm1* Form1;
