/*
 * Edits a working group: the constructor ties the form to its list and table, the controls are
 * made at first use, and Save hands the typed texts to saveRecord(), which inserts or updates by
 * mode.
 */
#include "Unit2.h"

#include "dat.h"

using namespace Qt::StringLiterals;

TForm2* Form2 = nullptr;

namespace {

const QString kInsertWorkingGroup =
    u"INSERT INTO db_working_group (working_group_name, description) VALUES (:working_group_name, :description)"_s;
// The key stands last because saveRecord() puts it after the values, which carry no names and so
// must keep this order.
const QString kUpdateWorkingGroup =
    u"UPDATE db_working_group SET working_group_name=:working_group_name, description=:description WHERE id_working_group=:id_working_group"_s;

} // namespace

TForm2::TForm2(QWidget* parent)
    : EditorForm(u"Добавить / изменить раб гуппу"_s, 424, 263, 72, parent) {
    setRecord(&TDM::Query1,
              {u"db_working_group"_s, u"id_working_group"_s, {u"working_group_name"_s, u"description"_s}});
}

void TForm2::makeOwnControls() {
    Label1 = newLabel(u"Label1"_s, u"Название "_s);
    working_group_name = newEdit(u"working_group_name"_s);
    Label2 = newLabel(u"Label2"_s, u"Описание "_s);
    description = newMemo(u"description"_s);
    Label3 = newLabel(u"Label3"_s, u" № "_s);
    id_working_group = newReadOnlyEdit(u"id_working_group"_s);

    addRow(Label3, {id_working_group}, kNumberWidth);
    addRow(Label1, {working_group_name});
    addRowToBottom(Label2, description);
    // The name has the focus when shown, although the number stands above it; the read-only number
    // comes last.
    setTabChain({working_group_name, description, id_working_group});
}

void TForm2::SpeedButton1Click() {
    saveRecord(kInsertWorkingGroup, kUpdateWorkingGroup, {working_group_name->text(), description->text()},
               id_working_group->text());
}
