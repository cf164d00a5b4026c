#include "db_net_hub__.h"

#include "ListStatements.h"
#include "dat.h"

using namespace Qt::StringLiterals;

TForm4* Form4 = nullptr;

namespace {

const QString kInsertHub =
    u"INSERT INTO db_net_hub (net_hub_name, number_ports, description) VALUES (:net_hub_name, :number_ports, :description)"_s;
const QString kUpdateHub =
    u"UPDATE db_net_hub SET net_hub_name=:net_hub_name, number_ports=:number_ports,  description=:description WHERE id_net_hub=:id_net_hub"_s;

} // namespace

TForm4::TForm4(QWidget* parent)
    : EditorForm(u"Добавить / изменить Хаб / концентратор"_s, 461, 390, 128, parent) {
    setRecord(&TDM::Query3,
              {u"db_net_hub"_s, u"id_net_hub"_s, {u"net_hub_name"_s, u"number_ports"_s, u"description"_s}});
}

void TForm4::makeOwnControls() {
    Label1 = newLabel(u"Label1"_s, u" Номер : "_s);
    id_net_hub = newEdit(u"id_net_hub"_s);
    Label2 = newLabel(u"Label2"_s, u" Название : "_s);
    net_hub_name = newEdit(u"net_hub_name"_s);
    Label3 = newLabel(u"Label3"_s, u" Описание : "_s);
    description = newMemo(u"description"_s);
    Label4 = newLabel(u"Label4"_s, u" Количество  портов : "_s);
    number_ports = newEdit(u"number_ports"_s);

    addRow(Label1, {id_net_hub}, kNumberWidth);
    addRow(Label2, {net_hub_name});
    addRow(Label4, {number_ports}, kNumberWidth);
    addBlockToBottom(Label3, description);
    setTabChain({id_net_hub, net_hub_name, description, number_ports});
}

void TForm4::SpeedButton1Click() {
    if (mode == u"add"_s) {
        // A second hub of a name is refused without a word.
        TDM::lookup(DM->Q, dat::kHubByName, {net_hub_name->text()});
        if (TDM::hasRows(DM->Q)) {
            close();
            return;
        }
        DM->insertRecorded(u"db_net_hub"_s, net_hub_name->text(), kInsertHub,
                           {net_hub_name->text(), number_ports->text(), description->text()});
    } else if (mode == u"edit"_s && !written(renameTogether())) {
        return;
    }
    TDM::reopen(DM->Query3);
    close();
}

TDM::Update TForm4::renameTogether() {
    // Machines know their hub by name: the hub and its machines change together, or a failure
    // would leave machines cabled to a name no hub carries. The old name is the hub's as the
    // dialog found it; an update refused because another program changed the hub meanwhile
    // renames nothing either.
    const QString oldName = DM->Query3->fieldByName(u"net_hub_name"_s);
    platform::Transaction together(*DM->Database1);
    TDM::Update outcome = TDM::Update::Written;
    recordEdit(net_hub_name->text(), id_net_hub->text(), [&](changelog::Change& change) {
        change.watchWhere(u"db_machine"_s, u"id_machine"_s, u"net_hub"_s, oldName);
        outcome = updateRecord(kUpdateHub, {net_hub_name->text(), number_ports->text(), description->text()},
                               id_net_hub->text());
        if (outcome == TDM::Update::Written)
            DM->execute(dat::kRenameHubInMachines, {net_hub_name->text(), oldName});
    });
    if (outcome == TDM::Update::Written)
        together.commit();
    return outcome;
}
