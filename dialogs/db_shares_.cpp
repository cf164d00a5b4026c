/*
 * Edits one row of db_shares: the constructor describes the record, makeOwnControls builds its
 * boxes, and a save hands their texts to saveRecord together with machine_id, which has no box of
 * its own.
 */
#include "db_shares_.h"

#include "Text.h"
#include "dat.h"

using namespace Qt::StringLiterals;

TForm7* Form7 = nullptr;

TForm7::TForm7(QWidget* parent)
    : EditorForm(u"Добавить / изменить   ресурс"_s, 432, 308, 72, parent) {
    // Both statements and the value list of the save name these four fields in this same order, so
    // a change here has to be made there too.
    setRecord(
        &TDM::Query11,
        {u"db_shares"_s, u"id_share"_s, {u"share_name"_s, u"id_machine"_s, u"share_address"_s, u"description"_s}});
}

void TForm7::makeOwnControls() {
    Label1 = newLabel(u"Label1"_s, u" № "_s);
    Label2 = newLabel(u"Label2"_s, u"Название "_s);
    Label3 = newLabel(u"Label3"_s, u"Описание "_s);
    share_name = newEdit(u"share_name"_s);
    description = newMemo(u"description"_s);
    id_share = newReadOnlyEdit(u"id_share"_s);
    Label4 = newLabel(u"Label4"_s, u"Адрес"_s);
    share_address = newEdit(u"share_address"_s);

    addRow(Label1, {id_share}, kNumberWidth);
    addRow(Label2, {share_name});
    addRow(Label4, {share_address});
    addRowToBottom(Label3, description);
    setTabChain({share_name, description, id_share, share_address});
}

namespace {

const QString kInsertShare =
    u"INSERT INTO db_shares (share_name, id_machine, share_address, description) VALUES (:share_name, :id_machine, :share_address, :description)"_s;
// The update writes id_machine along with the rest, so machine_id must hold the share's machine
// before an edit as well as before an add.
const QString kUpdateShare =
    u"UPDATE db_shares SET share_name=:share_name, id_machine=:id_machine, share_address=:share_address, description=:description WHERE id_share=:id_share"_s;

} // namespace

void TForm7::SpeedButton1Click() {
    // Only the address is trimmed: a name or description is kept exactly as typed.
    saveRecord(kInsertShare, kUpdateShare,
               {share_name->text(), machine_id, platform::trimControl(share_address->text()), description->text()},
               id_share->text());
}
