#include "db_share_permit.h"

using namespace Qt::StringLiterals;

TForm8* Form8 = nullptr;

TForm8::TForm8(QWidget* parent)
    : EditorForm(u"Добавит / изменить   разрешения для группы"_s, 429, 315, 72, parent) {
    Label1 = newLabel(u"Label1"_s, u" № "_s);
    Label3 = newLabel(u"Label3"_s, u"Группа"_s);
    group_name = newReadOnlyEdit(u"group_name"_s);
    id_share_permit = newReadOnlyEdit(u"id_share_permit"_s);
    CheckBox1 = newCheckBox(u"CheckBox1"_s, u"Разрешить полный доступ"_s);
    CheckBox2 = newCheckBox(u"CheckBox2"_s, u"Разрешить изменение"_s);
    CheckBox3 = newCheckBox(u"CheckBox3"_s, u"Разрешить чтение"_s);

    addRow(Label1, {id_share_permit}, kNumberWidth);
    addRow(Label3, {group_name});
    addRow(nullptr, {CheckBox1});
    addRow(nullptr, {CheckBox2});
    addRow(nullptr, {CheckBox3});
    setTabChain({group_name, id_share_permit, CheckBox1, CheckBox2, CheckBox3});
}

void TForm8::SpeedButton1Click() {}
