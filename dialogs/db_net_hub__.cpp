#include "db_net_hub__.h"

using namespace Qt::StringLiterals;

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent)
    : EditorForm(u"Добавить / изменить Хаб / концентратор"_s, 461, 390, 128, parent) {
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

void TForm4::SpeedButton1Click() {}
