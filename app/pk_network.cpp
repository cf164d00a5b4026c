// Operations of the tab "Группа/Машина": working groups, machines, hubs and ping.

#include "EditorRecord.h"
#include "Interaction.h"
#include "Unit2.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "pk.h"

#include <QStandardPaths>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kDeleteWorkingGroup = u"DELETE FROM db_working_group WHERE id_working_group=:id_working_group"_s;
const QString kDeleteMachine = u"DELETE FROM db_machine WHERE id_machine=:id_machine"_s;
const QString kAllHubs = u"SELECT * FROM db_net_hub"_s;
const QString kDetachMachinesFromHub =
    u"UPDATE db_machine SET id_utp_cable=:id_utp_cable, net_hub=:net_hub_name_del WHERE net_hub=:net_hub_name"_s;
const QString kDeleteHub = u"DELETE FROM db_net_hub WHERE id_net_hub=:id_net_hub"_s;

void showWorkingGroupEditor(const QString& mode, const EditorRecord& stored) {
    Form2->mode = mode;
    Form2->id_working_group->setText(stored(u"id_working_group"_s));
    Form2->working_group_name->setText(stored(u"working_group_name"_s));
    Form2->description->clear();
    Form2->description->add(stored(u"description"_s));
    platform::showModal(*Form2);
}

void showHubEditor(const QString& mode, const EditorRecord& stored) {
    Form4->mode = mode;
    Form4->id_net_hub->setText(stored(u"id_net_hub"_s));
    Form4->net_hub_name->setText(stored(u"net_hub_name"_s));
    Form4->number_ports->setText(stored(u"number_ports"_s));
    Form4->description->clear();
    Form4->description->add(stored(u"description"_s));
    platform::showModal(*Form4);
}

// The names of all hubs, in the order the rows come, read on Q so that the main window's hub
// list (and with it the machine list) stays where it is.
void fillHubList(QComboBox* box) {
    box->clear();
    box->clearEditText();
    TDM::lookup(DM->Q, kAllHubs, {});
    const int count = TDM::rowCount(DM->Q);
    DM->Q->first();
    for (int i = 0; i < count; ++i) {
        box->addItem(DM->Q->fieldByName(u"net_hub_name"_s));
        DM->Q->next();
    }
}

// The machine editor for a machine of the selected working group: the boxes, the hub list and
// the cabling the dialog opens with, which the port gate of Save compares against.
void showMachineEditor(const QString& mode, const EditorRecord& stored) {
    TForm3& editor = *Form3;
    editor.mode = mode;
    editor.working_group_id = DM->Query1->fieldByName(u"id_working_group"_s);
    const std::pair<platform::Edit*, QString> boxes[] = {
        {editor.id_machine, u"id_machine"_s},
        {editor.machine_name, u"machine_name"_s},
        {editor.ip_address, u"ip_address"_s},
        {editor.net_mask, u"net_mask"_s},
        {editor.inventory_number, u"inventory_number"_s},
        {editor.model_name, u"model_name"_s},
        {editor.model, u"model"_s},
        {editor.owner_, u"owner"_s},
        {editor.division, u"division"_s},
        {editor.room, u"room"_s},
        {editor.id_utp_cable, u"id_utp_cable"_s},
    };
    for (const auto& [box, column] : boxes)
        box->setText(stored(column));
    editor.old_utp_cable = stored(u"id_utp_cable"_s);
    fillHubList(editor.net_hub);
    editor.net_hub->setEditText(stored(u"net_hub"_s));
    editor.old_net_hub = stored(u"net_hub"_s);
    editor.description->clear();
    editor.description->add(stored(u"description"_s));
    platform::showModal(editor);
}

// Terminals that run a program given after their own option, with its arguments unchanged; the
// first one installed is used.
struct Terminal {
    QString program;
    QStringList runOption;
};

const Terminal kTerminals[] = {
    {u"x-terminal-emulator"_s, {u"-e"_s}}, {u"xterm"_s, {u"-e"_s}},          {u"konsole"_s, {u"-e"_s}},
    {u"gnome-terminal"_s, {u"--"_s}},      {u"xfce4-terminal"_s, {u"-x"_s}},
};

} // namespace

// Working groups.

void TForm1::SpeedButton1Click() {
    // The number box shows "0" for a new record; the insert does not use it.
    showWorkingGroupEditor(u"add"_s, newRecord({{u"id_working_group"_s, u"0"_s}}));
}

void TForm1::SpeedButton2Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query1))
        return;
    const QString id = DM->Query1->fieldByName(u"id_working_group"_s);
    DM->removeRecorded(u"db_working_group"_s, DM->Query1->fieldByName(u"working_group_name"_s), id, {},
                       {{kDeleteWorkingGroup, {id}}});
    TDM::reopen(DM->Query1);
}

void TForm1::SpeedButton3Click() {
    showWorkingGroupEditor(u"edit"_s, currentRowOf(DM->Query1));
}

void TForm1::SpeedButton7Click() {
    const platform::Query* group = DM->Query1;
    platform::showMessage(QStringList{
        u"название: "_s + group->fieldByName(u"working_group_name"_s),
        u"описание: "_s + group->fieldByName(u"description"_s),
    }
                              .join(InfoSeparator));
}

// Machines.

void TForm1::SpeedButton4Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query1))
        return;
    showMachineEditor(u"add"_s, newRecord({{u"id_machine"_s, u"0"_s}}));
}

void TForm1::SpeedButton5Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query1) || !TDM::hasRows(DM->Query2))
        return;
    const QString id = DM->Query2->fieldByName(u"id_machine"_s);
    DM->removeRecorded(u"db_machine"_s, DM->Query2->fieldByName(u"machine_name"_s), id, {}, {{kDeleteMachine, {id}}});
    TDM::reopen(DM->Query2);
}

void TForm1::SpeedButton6Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query1) || !TDM::hasRows(DM->Query2))
        return;
    showMachineEditor(u"edit"_s, currentRowOf(DM->Query2));
}

void TForm1::SpeedButton8Click() {
    const platform::Query* machine = DM->Query2;
    const auto line = [machine](const QString& caption, const QString& column) {
        return caption + machine->fieldByName(column);
    };
    platform::showMessage(QStringList{
        u"Рабочая группа :   "_s + DM->Query1->fieldByName(u"working_group_name"_s),
        line(u"Номер:   "_s, u"id_machine"_s),
        line(u"Имя:   "_s, u"machine_name"_s),
        line(u"IP адрес:   "_s, u"ip_address"_s),
        line(u"Маска:   "_s, u"net_mask"_s),
        line(u"№ UTP кабеля:   "_s, u"id_utp_cable"_s),
        line(u"Хаб:   "_s, u"net_hub"_s),
        u" -------------------------------------------------------- "_s,
        line(u"Инвентарный №:   "_s, u"inventory_number"_s),
        line(u"Фирма/название:   "_s, u"model_name"_s),
        line(u"Модель:   "_s, u"model"_s),
        line(u"Владелец:   "_s, u"owner"_s),
        line(u"Отдел:   "_s, u"division"_s),
        line(u"Кабинет:   "_s, u"room"_s),
        u"-----------------------Описание------------------------- "_s,
        machine->fieldByName(u"description"_s),
    }
                              .join(InfoSeparator));
}

// Hubs.

void TForm1::SpeedButton9Click() {
    showHubEditor(u"add"_s, newRecord({{u"id_net_hub"_s, u"0"_s}, {u"number_ports"_s, u"0"_s}}));
}

void TForm1::SpeedButton10Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query3))
        return;
    const QString id = DM->Query3->fieldByName(u"id_net_hub"_s);
    const QString name = DM->Query3->fieldByName(u"net_hub_name"_s);
    // Machines cabled to a hub that is not deleted after all must keep their cabling.
    DM->removeRecorded(u"db_net_hub"_s, name, id, {{u"db_machine"_s, u"id_machine"_s, u"net_hub"_s, name}},
                       {{kDetachMachinesFromHub, {QString(), QString(), name}}, {kDeleteHub, {id}}});
    TDM::reopen(DM->Query3);
}

void TForm1::SpeedButton11Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query3))
        return;
    showHubEditor(u"edit"_s, currentRowOf(DM->Query3));
}

void TForm1::SpeedButton12Click() {
    const platform::Query* hub = DM->Query3;
    platform::showMessage(QStringList{
        u"название: "_s + hub->fieldByName(u"net_hub_name"_s),
        u"колличество портов: "_s + hub->fieldByName(u"number_ports"_s),
        u"описание: "_s + hub->fieldByName(u"description"_s),
    }
                              .join(InfoSeparator));
}

// Ping: the system's ping in a terminal of its own, started directly and not waited for. The
// stored name reaches ping as one argument after the end of its options, so no name can turn
// into options of ping or into further arguments. Without a machine ping gets no target.
void TForm1::SpeedButton13Click() {
    const QString name = DM->Query2->fieldByName(u"machine_name"_s);
    QStringList ping{u"ping"_s, u"--"_s};
    if (!name.isEmpty())
        ping.append(name);
    for (const Terminal& terminal : kTerminals) {
        const QString path = QStandardPaths::findExecutable(terminal.program);
        if (path.isEmpty())
            continue;
        // Whether it started is not looked at: nothing is reported either way.
        platform::launchProgram(path, terminal.runOption + ping);
        return;
    }
}
