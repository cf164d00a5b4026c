#include "db_share_permit.h"

#include "dat.h"

using namespace Qt::StringLiterals;

TForm8* Form8 = nullptr;

TForm8::TForm8(QWidget* parent)
    : EditorForm(u"Добавит / изменить   разрешения для группы"_s, 429, 315, 72, parent) {
    setRecord(&TDM::Query12, {u"db_share_permit"_s,
                              u"id_share_permit"_s,
                              {u"id_share"_s, u"id_group"_s, u"full_access"_s, u"changes"_s, u"reading"_s}});
}

void TForm8::makeOwnControls() {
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

namespace {

const QString kRightOfGroupOnShare = u"SELECT * FROM db_share_permit WHERE id_share=:id_share AND id_group=:id_group"_s;
const QString kInsertRight =
    u"INSERT INTO db_share_permit (id_share, id_group, full_access, changes, reading) VALUES (:id_share, :id_group, :full_access, :changes, :reading)"_s;
const QString kUpdateRight =
    u"UPDATE db_share_permit SET id_share=:id_share, id_group=:id_group, full_access=:full_access, changes=:changes, reading=:reading WHERE id_share_permit=:id_share_permit"_s;

// A cleared box is written as 0 rather than left out, so an edit can also take a flag away.
QString flagOf(const QCheckBox* box) {
    return box->isChecked() ? u"1"_s : u"0"_s;
}

} // namespace

QString TForm8::recordName(const QStringList&) const {
    return u"группы "_s + group_name->text();
}

bool TForm8::rightExists(const QString& shareId, const QString& groupId) {
    TDM::lookup(DM->Q, kRightOfGroupOnShare, {shareId, groupId});
    return !DM->Q->isEmpty();
}

// Just an add is checked: in an edit the lookup would find the very row being edited and block the
// save.
void TForm8::SpeedButton1Click() {
    // The right may have been granted since the dialog opened: refused without a word.
    if (mode == u"add"_s && rightExists(share_id, group_id))
        return;
    // The values stand in the order of the placeholders in both statements; the row's number goes
    // separately, for the WHERE of the update.
    saveRecord(kInsertRight, kUpdateRight,
               {share_id, group_id, flagOf(CheckBox1), flagOf(CheckBox2), flagOf(CheckBox3)}, id_share_permit->text());
}
