/*
 * Edits a user group of one machine: the controls are made at first use, and Save passes
 * machine_id with the typed texts to saveRecord(), which inserts or updates by mode.
 */
#include "db_group_.h"

#include "dat.h"

using namespace Qt::StringLiterals;

TForm6* Form6 = nullptr;

namespace {

const QString kInsertGroup =
    u"INSERT INTO db_group (id_machine, group_name, description) VALUES (:id_machine, :group_name, :description)"_s;
// Writes id_machine too, so machine_id must be set before an edit as well as an add: a value left
// from another machine would move the group there.
const QString kUpdateGroup =
    u"UPDATE db_group SET id_machine=:id_machine, group_name=:group_name, description=:description WHERE id_group=:id_group"_s;

} // namespace

TForm6::TForm6(QWidget* parent)
    : EditorForm(u"Добавить / Изменить   группу пользователей"_s, 426, 263, 72, parent) {
    setRecord(&TDM::Query9, {u"db_group"_s, u"id_group"_s, {u"id_machine"_s, u"group_name"_s, u"description"_s}});
}

void TForm6::makeOwnControls() {
    Label1 = newLabel(u"Label1"_s, u" № "_s);
    Label2 = newLabel(u"Label2"_s, u"Название "_s);
    Label3 = newLabel(u"Label3"_s, u"Описание "_s);
    group_name = newEdit(u"group_name"_s);
    description = newMemo(u"description"_s);
    id_group = newReadOnlyEdit(u"id_group"_s);
    // Shown even while the text fits, so the text keeps its width as lines are added.
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    addRow(Label1, {id_group}, kNumberWidth);
    addRow(Label2, {group_name});
    addRowToBottom(Label3, description);
    setTabChain({group_name, description, id_group});
}

void TForm6::SpeedButton1Click() {
    // Nothing is checked: an empty or repeated name is a name like any other. The group stays on
    // the machine it was opened for.
    saveRecord(kInsertGroup, kUpdateGroup, {machine_id, group_name->text(), description->text()}, id_group->text());
}
