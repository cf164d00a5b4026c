// Operations of the tab "Ресурсы": shares and the rights of groups on them.

#include "Interaction.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "pk.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDeleteShare = u"DELETE FROM db_shares WHERE id_share=:id_share"_s;
const QString kDeleteRightsOnShare = u"DELETE FROM db_share_permit WHERE id_share=:id_share"_s;
const QString kDeleteRight = u"DELETE FROM db_share_permit WHERE id_share_permit=:id_share_permit"_s;

// What the share editor shows of one share.
struct Share {
    QString id;
    QString name;
    QString machine;
    QString address;
    QString description;
};

// The current share of the machine's share list.
Share currentShare() {
    const platform::Query* shares = DM->Query11;
    return {shares->fieldByName(u"id_share"_s), shares->fieldByName(u"share_name"_s),
            shares->fieldByName(u"id_machine"_s), shares->fieldByName(u"share_address"_s),
            shares->fieldByName(u"description"_s)};
}

// Fills every box of the share editor anew, so nothing of an earlier showing stays, and shows it.
void showShareEditor(const QString& mode, const Share& share) {
    Form7->mode = mode;
    Form7->id_share->setText(share.id);
    Form7->share_name->setText(share.name);
    Form7->machine_id = share.machine;
    Form7->share_address->setText(share.address);
    Form7->description->setText(share.description);
    platform::showModal(*Form7);
}

// What the rights editor shows of one right; flags as stored.
struct Right {
    QString id;
    QString share;
    QString group;
    QString groupName;
    QString fullAccess;
    QString changes;
    QString reading;
};

void showRightEditor(const QString& mode, const Right& right) {
    Form8->mode = mode;
    Form8->id_share_permit->setText(right.id);
    Form8->share_id = right.share;
    Form8->group_id = right.group;
    Form8->group_name->setText(right.groupName);
    Form8->CheckBox1->setChecked(TForm8::granted(right.fullAccess));
    Form8->CheckBox2->setChecked(TForm8::granted(right.changes));
    Form8->CheckBox3->setChecked(TForm8::granted(right.reading));
    platform::showModal(*Form8);
}

// The rights granted by the current right of the rights list, as its Info names them.
QString grantedRights() {
    const platform::Query* right = DM->Query12;
    QString text;
    if (TForm8::granted(right->fieldByName(u"full_access"_s)))
        text += u"Полный доступ  , "_s;
    if (TForm8::granted(right->fieldByName(u"changes"_s)))
        text += u"Изменение  , "_s;
    if (TForm8::granted(right->fieldByName(u"reading"_s)))
        text += u"Чтение"_s;
    return text;
}

} // namespace

// Add share. A share must belong to a machine: without a selected one the editor does not open.
void TForm1::SpeedButton26Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query2))
        return;
    showShareEditor(u"add"_s, {u"0"_s, QString(), DM->Query2->fieldByName(u"id_machine"_s), QString(), QString()});
}

// Del share: the share and every right granted on it go together or not at all.
void TForm1::SpeedButton27Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query11))
        return;
    const QString share = DM->Query11->fieldByName(u"id_share"_s);
    DM->executeTogether({{kDeleteShare, {share}}, {kDeleteRightsOnShare, {share}}});
    TDM::reopen(DM->Query11);
    TDM::reopen(DM->Query12);
}

// Edit share: it stays on its own machine, whichever machine is selected meanwhile.
void TForm1::SpeedButton28Click() {
    showShareEditor(u"edit"_s, currentShare());
}

void TForm1::SpeedButton29Click() {
    const Share share = currentShare();
    platform::showMessage(u"название:     "_s + share.name + InfoSeparator + u"адрес:    "_s + share.address +
                          InfoSeparator + u"------------------описание------------------- "_s + InfoSeparator +
                          share.description);
}

// Add right: the current group on the current share, unless it holds one there already.
void TForm1::SpeedButton30Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query2) || !TDM::hasRows(DM->Query9) || !TDM::hasRows(DM->Query11))
        return;
    const QString share = DM->Query11->fieldByName(u"id_share"_s);
    const QString group = DM->Query9->fieldByName(u"id_group"_s);
    if (TForm8::rightExists(share, group))
        return;
    showRightEditor(u"add"_s, {u"0"_s, share, group, DM->Query9->fieldByName(u"group_name"_s), {}, {}, {}});
}

void TForm1::SpeedButton31Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query12))
        return;
    DM->execute(kDeleteRight, {DM->Query12->fieldByName(u"id_share_permit"_s)});
    TDM::reopen(DM->Query12);
}

void TForm1::SpeedButton32Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query2) || !TDM::hasRows(DM->Query9) || !TDM::hasRows(DM->Query11) ||
        !TDM::hasRows(DM->Query12))
        return;
    const platform::Query* right = DM->Query12;
    showRightEditor(u"edit"_s, {right->fieldByName(u"id_share_permit"_s), right->fieldByName(u"id_share"_s),
                                right->fieldByName(u"id_group"_s), right->fieldByName(u"group_name"_s),
                                right->fieldByName(u"full_access"_s), right->fieldByName(u"changes"_s),
                                right->fieldByName(u"reading"_s)});
}

void TForm1::SpeedButton33Click() {
    platform::showMessage(u"Ресурс:     "_s + DM->Query11->fieldByName(u"share_name"_s) + InfoSeparator +
                          u"группа:    "_s + DM->Query12->fieldByName(u"group_name"_s) + InfoSeparator +
                          u"------------------Доступ - разрешено:------------------- "_s + InfoSeparator +
                          grantedRights());
}
