// Operations of the tab "Ресурсы": shares and the rights of groups on them.

#include "EditorRecord.h"
#include "Interaction.h"
#include "Rights.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "pk.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDeleteShare = u"DELETE FROM db_shares WHERE id_share=:id_share"_s;
const QString kDeleteRightsOnShare = u"DELETE FROM db_share_permit WHERE id_share=:id_share"_s;
const QString kDeleteRight = u"DELETE FROM db_share_permit WHERE id_share_permit=:id_share_permit"_s;

// Fills every box of the share editor anew, so nothing of an earlier showing stays, and shows it.
void showShareEditor(const QString& mode, const EditorRecord& share) {
    Form7->mode = mode;
    Form7->id_share->setText(share(u"id_share"_s));
    Form7->share_name->setText(share(u"share_name"_s));
    Form7->machine_id = share(u"id_machine"_s);
    Form7->share_address->setText(share(u"share_address"_s));
    Form7->description->setText(share(u"description"_s));
    platform::showModal(*Form7);
}

// The rights editor likewise, its check boxes from the flags as stored.
void showRightEditor(const QString& mode, const EditorRecord& right) {
    Form8->mode = mode;
    Form8->id_share_permit->setText(right(u"id_share_permit"_s));
    Form8->share_id = right(u"id_share"_s);
    Form8->group_id = right(u"id_group"_s);
    Form8->group_name->setText(right(u"group_name"_s));
    Form8->CheckBox1->setChecked(inventory::granted(right(u"full_access"_s)));
    Form8->CheckBox2->setChecked(inventory::granted(right(u"changes"_s)));
    Form8->CheckBox3->setChecked(inventory::granted(right(u"reading"_s)));
    platform::showModal(*Form8);
}

// The rights granted by the current right of the rights list, as its Info names them.
QString grantedRights() {
    const platform::Query* right = DM->Query12;
    QString text;
    if (inventory::granted(right->fieldByName(u"full_access"_s)))
        text += u"Полный доступ  , "_s;
    if (inventory::granted(right->fieldByName(u"changes"_s)))
        text += u"Изменение  , "_s;
    if (inventory::granted(right->fieldByName(u"reading"_s)))
        text += u"Чтение"_s;
    return text;
}

} // namespace

// Add share. A share must belong to a machine: without a selected one the editor does not open.
void TForm1::SpeedButton26Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query2))
        return;
    showShareEditor(u"add"_s,
                    newRecord({{u"id_share"_s, u"0"_s}, {u"id_machine"_s, DM->Query2->fieldByName(u"id_machine"_s)}}));
}

// Del share: the share and every right granted on it go together or not at all.
void TForm1::SpeedButton27Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query11))
        return;
    const QString share = DM->Query11->fieldByName(u"id_share"_s);
    DM->removeRecorded(u"db_shares"_s, DM->Query11->fieldByName(u"share_name"_s), share,
                       {{u"db_share_permit"_s, u"id_share_permit"_s, u"id_share"_s, share}},
                       {{kDeleteShare, {share}}, {kDeleteRightsOnShare, {share}}});
    TDM::reopen(DM->Query11);
    TDM::reopen(DM->Query12);
}

// Edit share: it stays on its own machine, whichever machine is selected meanwhile.
void TForm1::SpeedButton28Click() {
    showShareEditor(u"edit"_s, currentRowOf(DM->Query11));
}

void TForm1::SpeedButton29Click() {
    const platform::Query* share = DM->Query11;
    platform::showMessage(u"название:     "_s + share->fieldByName(u"share_name"_s) + InfoSeparator + u"адрес:    "_s +
                          share->fieldByName(u"share_address"_s) + InfoSeparator +
                          u"------------------описание------------------- "_s + InfoSeparator +
                          share->fieldByName(u"description"_s));
}

// Add right: the current group on the current share, unless it holds one there already.
void TForm1::SpeedButton30Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query2) || !TDM::hasRows(DM->Query9) || !TDM::hasRows(DM->Query11))
        return;
    const QString share = DM->Query11->fieldByName(u"id_share"_s);
    const QString group = DM->Query9->fieldByName(u"id_group"_s);
    if (TForm8::rightExists(share, group))
        return;
    showRightEditor(u"add"_s, newRecord({{u"id_share_permit"_s, u"0"_s},
                                         {u"id_share"_s, share},
                                         {u"id_group"_s, group},
                                         {u"group_name"_s, DM->Query9->fieldByName(u"group_name"_s)}}));
}

void TForm1::SpeedButton31Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query12))
        return;
    const QString right = DM->Query12->fieldByName(u"id_share_permit"_s);
    DM->removeRecorded(u"db_share_permit"_s, u"группы "_s + DM->Query12->fieldByName(u"group_name"_s), right, {},
                       {{kDeleteRight, {right}}});
    TDM::reopen(DM->Query12);
}

void TForm1::SpeedButton32Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query2) || !TDM::hasRows(DM->Query9) || !TDM::hasRows(DM->Query11) ||
        !TDM::hasRows(DM->Query12))
        return;
    showRightEditor(u"edit"_s, currentRowOf(DM->Query12));
}

void TForm1::SpeedButton33Click() {
    platform::showMessage(u"Ресурс:     "_s + DM->Query11->fieldByName(u"share_name"_s) + InfoSeparator +
                          u"группа:    "_s + DM->Query12->fieldByName(u"group_name"_s) + InfoSeparator +
                          u"------------------Доступ - разрешено:------------------- "_s + InfoSeparator +
                          grantedRights());
}
