// The menu "Поиск" and the way from a record found to the main window's lists.

#include "Guard.h"
#include "Lookup.h"
#include "ToolWindows.h"
#include "pk.h"

#include <QKeySequence>

using namespace Qt::StringLiterals;

namespace {

// The row of a list whose column holds the key; -1 when it has none.
int rowOf(platform::Query* list, const QString& column, const QString& key) {
    // A closed list has no rows to scan, so it counts as "not found", the same answer as a missing
    // key.
    if (!list->active())
        return -1;
    // A negative index means the list lacks the column. The loop condition tests it first, so no
    // row is read and the result is -1. When several rows hold the key, the first one wins.
    const int at = list->columnIndex(column);
    const int rows = list->rowCountAskingEngine();
    for (int row = 0; at >= 0 && row < rows; ++row) {
        if (list->value(row, at) == key)
            return row;
    }
    return -1;
}

// A click on a row of a master list: the row becomes current and the cascade runs. A click on
// the row already current would change nothing, while the machine list may show another
// master's machines: the list is read again, which runs the cascade for that row.
void selectMaster(platform::Query* list, int row) {
    // The comparison decides between re-reading and moving. With row 2 current, a request for row
    // 2 refreshes the list, and a request for row 5 moves to it.
    if (list->currentRow() == row)
        list->refresh();
    else
        list->moveTo(row);
}

// A click on a row of a list that masters nothing here, or only lists of its own record.
void selectRow(platform::Query* list, int row) {
    // Staying on the current row is harmless here, so nothing is re-read. A list whose row drives
    // the machine list needs selectMaster instead.
    if (list->currentRow() != row)
        list->moveTo(row);
}

// Fetches what goToMachine needs to find a way to the machine: its group by number and its hub by
// name. net_hub holds the hub's name, so it is matched against net_hub_name and not against
// id_net_hub.
const QString kMachineById =
    u"SELECT machine_name, id_working_group, net_hub FROM db_machine WHERE id_machine=:id_machine"_s;

} // namespace

void TForm1::makeSearchMenu() {
    m_searchMenu = MainMenu1->addMenu(u"Поиск"_s);
    m_searchMenu->setObjectName(u"SearchMenu"_s);
    QAction* find = m_searchMenu->addAction(u"Найти…"_s);
    find->setObjectName(u"FindAction"_s);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    find->setShortcutContext(Qt::WindowShortcut);
    QAction* ports = m_searchMenu->addAction(u"Порты хаба…"_s);
    ports->setObjectName(u"HubPortsAction"_s);
    QAction* check = m_searchMenu->addAction(u"Проверка инвентаря…"_s);
    check->setObjectName(u"CheckAction"_s);
    platform::onTriggered(find, [this] { findClick(); });
    platform::onTriggered(ports, [this] { hubPortsClick(); });
    platform::onTriggered(check, [this] { checkClick(); });
}

// Creates the query on first use and hands out the same object afterwards. It dereferences m_dm,
// so callers must have checked that already. Because the object is shared, each user copies the
// fields it needs and closes it before the next lookup starts.
platform::Query* TForm1::lookupQuery() {
    if (!m_lookup)
        m_lookup = std::make_unique<platform::Query>(*m_dm->Database1, u"GoToLookup"_s);
    return m_lookup.get();
}

// Needs the data module but not a connection; goTo tests the connection itself before it
// navigates. The window is created once and reused by later clicks.
void TForm1::findClick() {
    if (!m_dm)
        return;
    if (!m_searchWindow)
        m_searchWindow = new SearchWindow(*m_dm->Database1, this);
    m_searchWindow->showForTyping();
}

// Works on the current row of the hub list, so it does nothing while that list is empty. Name and
// port count are read anew at each click, which lets one window serve whichever hub is selected.
void TForm1::hubPortsClick() {
    if (!m_dm || !m_dm->connected() || !TDM::hasRows(m_dm->Query3))
        return;
    if (!m_hubPortsWindow)
        m_hubPortsWindow = new HubPortsWindow(this);
    m_hubPortsWindow->showHub(*m_dm->Database1, m_dm->Query3->fieldByName(u"net_hub_name"_s),
                              m_dm->Query3->fieldByName(u"number_ports"_s));
}

void TForm1::checkClick() {
    if (!m_dm || !m_dm->connected())
        return;
    if (!m_checkWindow)
        m_checkWindow = new CheckWindow(this);
    m_checkWindow->check(*m_dm->Database1);
}

void TForm1::showPage(QWidget* page) {
    if (PageControl1->currentWidget() != page)
        PageControl1->setCurrentWidget(page);
}

// Makes the machine current in the main window and returns an empty string, or returns the reason
// why it could not. The working group is tried first and the hub is the fallback: for a machine of
// group 3 on hub "A", row 3's group is selected and the hub list stays where it is; if group 3 is
// gone, hub "A" is selected. The caller must have checked m_dm and the connection.
QString TForm1::goToMachine(const QString& machine) {
    platform::Query* found = lookupQuery();
    inventory::lookup(*found, kMachineById, {machine});
    if (found->isEmpty()) {
        found->close();
        return u"Машины № %1 больше нет."_s.arg(machine);
    }
    const QString name = found->fieldByName(u"machine_name"_s);
    const QString workingGroup = found->fieldByName(u"id_working_group"_s);
    const QString hub = found->fieldByName(u"net_hub"_s);
    found->close();

    showPage(TabSheet1);
    const int groupRow = rowOf(m_dm->Query1, u"id_working_group"_s, workingGroup);
    // An empty name means the machine is not cabled to a hub. Skipping the scan keeps it from
    // matching a hub row whose name is blank.
    const int hubRow = hub.isEmpty() ? -1 : rowOf(m_dm->Query3, u"net_hub_name"_s, hub);
    if (groupRow >= 0)
        selectMaster(m_dm->Query1, groupRow);
    else if (hubRow >= 0)
        selectMaster(m_dm->Query3, hubRow);
    // Must come after the master was selected: the cascade refills the machine list, so a row
    // number taken earlier could belong to another master's machines.
    const int machineRow = rowOf(m_dm->Query2, u"id_machine"_s, machine);
    if (machineRow >= 0 && (groupRow >= 0 || hubRow >= 0)) {
        selectRow(m_dm->Query2, machineRow);
        DBGrid2->setFocus();
        // Without working groups the machine list does not follow the hub, so finding the row is
        // not reported as success and the last message below is returned.
        if (TDM::hasRows(m_dm->Query1))
            return {};
    }
    // Reached through no list: say where it is missing.
    const QString noGroup =
        u"Машину «%1» не показывает ни один список: её рабочей группы (№ %2) нет"_s.arg(name, workingGroup);
    if (hub.isEmpty())
        return noGroup + u", и она не подключена к хабу."_s;
    if (hubRow < 0)
        return noGroup + u", и хаба «%1» нет в списке хабов."_s.arg(hub);
    return noGroup + u", а без рабочих групп список машин не следует за хабом."_s;
}

// Returns an empty string once the record is shown, otherwise a text for the user. User 12 of
// machine 7, for example, leads to goToMachine(7), then TabSheet2, then the row of Query4 whose
// id_user is 12.
QString TForm1::goTo(const RecordRef& record) {
    if (!m_dm || !m_dm->connected())
        return u"Нет подключения к базе данных."_s;
    const auto ownerOf = [this](const QString& statement, const QString& key) {
        platform::Query* found = lookupQuery();
        inventory::lookup(*found, statement, {key});
        // No value means the record itself is gone, which differs from a record whose id_machine
        // is empty. The field is copied before close, since goToMachine reuses the same query.
        std::optional<QString> owner =
            found->isEmpty() ? std::nullopt : std::optional<QString>(found->fieldByName(u"id_machine"_s));
        found->close();
        return owner;
    };
    // A record of a machine: the machine first, then the tab, then the record in its list.
    const auto onMachine = [&](const QString& statement, QWidget* page, platform::Query* list, const QString& column,
                               PageGrid& grid) -> QString {
        const std::optional<QString> machine = ownerOf(statement, record.key);
        if (!machine)
            return u"Записи № %1 больше нет."_s.arg(record.key);
        // The machine must be current before the record's list is searched. On failure its reason
        // is passed on and the tab is not switched to the record's page.
        if (QString why = goToMachine(*machine); !why.isEmpty())
            return why;
        showPage(page);
        const int row = rowOf(list, column, record.key);
        if (row < 0)
            return u"Запись № %1 не найдена в списке машины."_s.arg(record.key);
        selectRow(list, row);
        grid->setFocus();
        return {};
    };
    switch (record.kind) {
    case RecordKind::Machine:
        return goToMachine(record.key);
    case RecordKind::AccessLists:
        // The key here is the machine's own number, so no owner has to be looked up.
        if (QString why = goToMachine(record.key); !why.isEmpty())
            return why;
        showPage(TabSheet3);
        return {};
    case RecordKind::Hub:
    case RecordKind::WorkingGroup: {
        const bool hub = record.kind == RecordKind::Hub;
        platform::Query* list = hub ? m_dm->Query3 : m_dm->Query1;
        showPage(TabSheet1);
        const int row = rowOf(list, hub ? u"id_net_hub"_s : u"id_working_group"_s, record.key);
        if (row < 0)
            return u"Записи № %1 больше нет."_s.arg(record.key);
        // Both lists are masters, so even a row already current is read again to bring the machine
        // list back to it.
        selectMaster(list, row);
        (hub ? DBGrid3 : DBGrid1)->setFocus();
        return {};
    }
    case RecordKind::User:
        return onMachine(u"SELECT id_machine FROM db_users WHERE id_user=:id_user"_s, TabSheet2, m_dm->Query4,
                         u"id_user"_s, DBGrid4);
    case RecordKind::Group:
        return onMachine(u"SELECT id_machine FROM db_group WHERE id_group=:id_group"_s, TabSheet4, m_dm->Query9,
                         u"id_group"_s, DBGrid10);
    case RecordKind::Share:
        return onMachine(u"SELECT id_machine FROM db_shares WHERE id_share=:id_share"_s, TabSheet5, m_dm->Query11,
                         u"id_share"_s, DBGrid13);
    // Leaves the switch for the closing message, as there is no record to look up.
    case RecordKind::None:
        break;
    }
    return u"Эту запись не показывает ни один список: машины, к которой она относится, больше нет."_s;
}
