/*
 * Edits one row of db_users, with the password typed twice and the machine chosen by name. A save
 * first compares the two password boxes, then looks the machine up on DM->Q to turn its name into
 * the id that the row stores, and then calls saveRecord. Apart from that, the dialog filters the
 * mouse events of both password boxes to set and clear their hints.
 */
#include "db_users_.h"

#include "dat.h"

#include <QEvent>

using namespace Qt::StringLiterals;

TForm5* Form5 = nullptr;

namespace {

const QString kMachineByName = u"SELECT * FROM db_machine WHERE machine_name=:machine_name"_s;
const QString kInsertUser =
    u"INSERT INTO db_users (user_name, user_password, id_machine, description) VALUES (:user_name, :user_password, :id_machine, :description)"_s;
const QString kUpdateUser =
    u"UPDATE db_users SET user_name=:user_name, user_password=:user_password, id_machine=:id_machine, description=:description WHERE id_user=:id_user"_s;

// Masks with "*" whatever the style would draw instead; hints show while the pointer rests, so
// the box follows the pointer even with no button held.
void makePasswordBox(platform::Edit* box, QObject* filter) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(u"lineedit-password-character: 42"_s);
    box->setMouseTracking(true);
    // The filter sees the box's events before the box does, which lets the form react to the
    // pointer without a subclass of the edit.
    box->installEventFilter(filter);
}

} // namespace

TForm5::TForm5(QWidget* parent)
    : EditorForm(u"Добавить пользователя"_s, 430, 341, 72, parent) {
    setRecord(&TDM::Query4,
              {u"db_users"_s, u"id_user"_s, {u"user_name"_s, u"user_password"_s, u"id_machine"_s, u"description"_s}});
}

void TForm5::makeOwnControls() {
    Label1 = newLabel(u"Label1"_s, u" № "_s);
    Label2 = newLabel(u"Label2"_s, u"Описание "_s);
    Label3 = newLabel(u"Label3"_s, u" Имя "_s);
    user_name = newEdit(u"user_name"_s);
    description = newMemo(u"description"_s);
    id_user = newReadOnlyEdit(u"id_user"_s);
    Label4 = newLabel(u"Label4"_s, u"Пароль"_s);
    user_password = newEdit(u"user_password"_s);
    user_password2 = newEdit(u"user_password2"_s);
    Label5 = newLabel(u"Label5"_s, u" Машина "_s);
    machine_name = newComboBox(u"machine_name"_s);

    makePasswordBox(user_password, this);
    makePasswordBox(user_password2, this);
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    addRow(Label1, {id_user}, kNumberWidth);
    addRow(Label3, {user_name});
    addRow(Label4, {user_password, user_password2});
    addRow(Label5, {machine_name});
    addRowToBottom(Label2, description);
    setTabChain({user_name, description, id_user, user_password, user_password2, machine_name});
}

// Used by the save and by the hint of the second box, so the two cannot disagree. Two empty boxes
// count as a match.
bool TForm5::passwordsMatch() const {
    return user_password->text() == user_password2->text();
}

void TForm5::SpeedButton1Click() {
    if (!passwordsMatch())
        return;
    // The name exactly as typed; of several machines of one name the first found is taken.
    TDM::lookup(DM->Q, kMachineByName, {machine_name->currentText()});
    // Leaving here keeps machine_id as it was, since it is set once a row has been found.
    if (DM->Q->isEmpty())
        return;
    // The id found by name replaces whatever machine_id held before, so in an edit too the machine
    // box decides where the account goes.
    machine_id = DM->Q->fieldByName(u"id_machine"_s);

    saveRecord(kInsertUser, kUpdateUser, {user_name->text(), user_password->text(), machine_id, description->text()},
               id_user->text());
}

void TForm5::user_passwordMouseMove() {
    user_password->setToolTip(user_password->text());
}

// Compared afresh at each move, so the hint reflects what both boxes hold now, not what they held
// when the dialog opened.
void TForm5::user_password2MouseMove() {
    user_password2->setToolTip(passwordsMatch() ? u"Пароли совпадают"_s : u"Ошибка! Пароли не совпадают."_s);
}

void TForm5::user_passwordMouseUp() {
    user_password->setToolTip(QString());
}

void TForm5::user_password2MouseUp() {
    user_password2->setToolTip(QString());
}

// An event has one type and one receiver, so at most one of the four handlers runs.
bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    const bool moved = event->type() == QEvent::MouseMove;
    const bool released = event->type() == QEvent::MouseButtonRelease;
    if (watched == user_password && moved)
        user_passwordMouseMove();
    else if (watched == user_password && released)
        user_passwordMouseUp();
    else if (watched == user_password2 && moved)
        user_password2MouseMove();
    else if (watched == user_password2 && released)
        user_password2MouseUp();
    // The handlers just set hints and do not consume the event: the base class decides, so clicks
    // and text selection in the boxes are not stopped here.
    return EditorForm::eventFilter(watched, event);
}
