#include "db_machine_.h"

#include "Interaction.h"
#include "ListStatements.h"
#include "Text.h"
#include "dat.h"

using namespace Qt::StringLiterals;

TForm3* Form3 = nullptr;

namespace {

const QString kMachineOnPort = u"SELECT * FROM db_machine WHERE net_hub=:net_hub_name AND id_utp_cable=:id_utp_cable"_s;
const QString kPortsOnHub = u"SELECT id_utp_cable FROM db_machine WHERE net_hub=:net_hub_name AND id_utp_cable<>''"_s;
const QString kInsertMachine =
    u"INSERT INTO db_machine (machine_name, ip_address, net_mask, id_working_group, inventory_number, model_name, model, owner, division, room, id_utp_cable, net_hub, description) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, :p12, :p13)"_s;
const QString kUpdateMachine =
    u"UPDATE db_machine SET machine_name=:p1, ip_address=:p2, net_mask=:p3, id_working_group=:p4, inventory_number=:p5, model_name=:p6, model=:p7, owner=:p8, division=:p9, room=:p10, id_utp_cable=:p11, net_hub=:p12, description=:p13 WHERE id_machine=:p14"_s;

} // namespace

TForm3::TForm3(QWidget* parent)
    : EditorForm(u"Добавить / изменить рабочую станцию"_s, 662, 471, 144, parent) {
    setRecord(&TDM::Query2, {u"db_machine"_s,
                             u"id_machine"_s,
                             {u"machine_name"_s, u"ip_address"_s, u"net_mask"_s, u"id_working_group"_s,
                              u"inventory_number"_s, u"model_name"_s, u"model"_s, u"owner"_s, u"division"_s, u"room"_s,
                              u"id_utp_cable"_s, u"net_hub"_s, u"description"_s}});
}

void TForm3::makeOwnControls() {
    Label1 = newLabel(u"Label1"_s, u" Номер "_s);
    id_machine = newEdit(u"id_machine"_s);
    Label2 = newLabel(u"Label2"_s, u" Имя "_s);
    machine_name = newEdit(u"machine_name"_s);
    ip_address = newEdit(u"ip_address"_s);
    Label3 = newLabel(u"Label3"_s, u" IP адрес "_s);
    Label4 = newLabel(u"Label4"_s, u" Сетевая маска "_s);
    net_mask = newEdit(u"net_mask"_s);
    inventory_number = newEdit(u"inventory_number"_s);
    Label5 = newLabel(u"Label5"_s, u"Инвентарный № "_s);
    model_name = newEdit(u"model_name"_s);
    Label6 = newLabel(u"Label6"_s, u"Призводитель / название"_s);
    Label7 = newLabel(u"Label7"_s, u" Модель "_s);
    Label8 = newLabel(u"Label8"_s, u" Владелец "_s);
    model = newEdit(u"model"_s);
    owner_ = newEdit(u"owner_"_s);
    division = newEdit(u"division"_s);
    room = newEdit(u"room"_s);
    id_utp_cable = newEdit(u"id_utp_cable"_s);
    description = newMemo(u"description"_s);
    Label9 = newLabel(u"Label9"_s, u" Отдел "_s);
    Label10 = newLabel(u"Label10"_s, u" Кабинет "_s);
    Label11 = newLabel(u"Label11"_s, u" Номер UTP кабеля "_s);
    Label12 = newLabel(u"Label12"_s, u" Описание "_s);
    Label13 = newLabel(u"Label13"_s, u" Хаб / Концентратор "_s);
    net_hub = newComboBox(u"net_hub"_s);
    SpeedButton3 = newButton(u"SpeedButton3"_s, u" Проветить порт "_s);

    constexpr int boxWidth = 321;
    addRow(Label1, {id_machine}, boxWidth);
    addRow(Label2, {machine_name}, boxWidth);
    addRow(Label3, {ip_address}, boxWidth);
    addRow(Label4, {net_mask}, boxWidth);
    addRow(Label5, {inventory_number}, boxWidth);
    addRow(Label6, {model_name}, boxWidth);
    addRow(Label7, {model}, boxWidth);
    addRow(Label8, {owner_}, boxWidth);
    addRow(Label9, {division}, boxWidth);
    addRow(Label10, {room}, boxWidth);
    // The port check stands beside the two rows it reads, halfway between them.
    constexpr int checkHeight = 25;
    platform::place(SpeedButton3.get(), boxLeft() + boxWidth + 12,
                    rowTop() + (kRowPitch + kBoxHeight - checkHeight) / 2, 113, checkHeight);
    addRow(Label11, {id_utp_cable}, boxWidth);
    addRow(Label13, {net_hub}, boxWidth);
    addBlockToBottom(Label12, description);

    setTabChain({id_machine, machine_name, ip_address, net_mask, inventory_number, model_name, model, owner_, division,
                 room, id_utp_cable, description, net_hub});
    SpeedButton3->onClick([this] { SpeedButton3Click(); });
}

namespace {

// Ports are numbers: "5", "+5", " 5" and "05" are one port. A text that is no number is a port
// only as that very text.
bool samePort(const QString& a, const QString& b) {
    const std::optional<int> number = platform::wholeNumber(a);
    return number ? number == platform::wholeNumber(b) : a == b;
}

// A port as it is stored: a number in its plain form, any other text as typed.
QString plainPort(const QString& port) {
    const std::optional<int> number = platform::wholeNumber(port);
    return number ? QString::number(*number) : port;
}

// The lookup that tells whether a machine on the hub has the port. A port that is a number is
// looked for among the ports of the hub's machines by number, so that no second spelling of a
// taken port passes.
TDM::Read portLookup(const QString& hub, const QString& port) {
    if (!platform::wholeNumber(port))
        return {kMachineOnPort, {hub, port}};
    return {kPortsOnHub, {hub}};
}

bool portTaken(const QString& hub, const QString& port) {
    const TDM::Read lookup = portLookup(hub, port);
    TDM::lookup(DM->Q, lookup.statement, lookup.values);
    if (!platform::wholeNumber(port))
        return TDM::hasRows(DM->Q);
    for (; !DM->Q->eof(); DM->Q->next()) {
        if (samePort(port, DM->Q->fieldByName(u"id_utp_cable"_s)))
            return true;
    }
    return false;
}

} // namespace

bool TForm3::CheckPort() {
    const QString hub = net_hub->currentText();
    const QString port = id_utp_cable->text();
    // The hub is read together with the ports, in one round trip to a server a network away;
    // what it gives counts only once the port is found free, as when it was read after.
    const platform::ReadsAheadDropped leftOver(DM->Database1);
    DM->sendLookupsAhead({portLookup(hub, port), {dat::kHubByName, {hub}}});

    if (portTaken(hub, port)) {
        platform::showMessage(u"ОШИБКА ! Данный порт занят. Выберите другой."_s);
        return false;
    }

    TDM::lookup(DM->Q, dat::kHubByName, {hub});
    if (TDM::rowCount(DM->Q) == 0) {
        platform::showMessage(u"Хаба с таким именем НЕТ !"_s);
        return false;
    }

    // Of several hubs of one name, the first one found counts. There is no lower bound.
    const int ports = DM->Q->integerByName(u"number_ports"_s);
    if (platform::toInteger(port) <= ports)
        return true;
    platform::showMessage(u"У этого хаба НЕТ такого колличества портов !"_s);
    return false;
}

void TForm3::SpeedButton1Click() {
    // The cabling the dialog was opened with was accepted before; only a change is checked, so
    // that a machine's own port never counts as taken by itself.
    const bool cablingChanged = !samePort(id_utp_cable->text(), old_utp_cable) || net_hub->currentText() != old_net_hub;
    if (cablingChanged && !CheckPort())
        return;

    saveRecord(kInsertMachine, kUpdateMachine,
               {machine_name->text(), ip_address->text(), net_mask->text(), working_group_id, inventory_number->text(),
                model_name->text(), model->text(), owner_->text(), division->text(), room->text(),
                plainPort(id_utp_cable->text()), net_hub->currentText(), description->text()},
               id_machine->text());
}

void TForm3::SpeedButton3Click() {
    if (CheckPort())
        platform::showMessage(u"Данный порт не занят"_s);
}
