#include "db_users_.h"

using namespace Qt::StringLiterals;

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent)
    : EditorForm(u"Добавить пользователя"_s, 430, 341, 72, parent) {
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

    user_password->setEchoMode(QLineEdit::Password);
    user_password2->setEchoMode(QLineEdit::Password);

    addRow(Label1, {id_user}, kNumberWidth);
    addRow(Label3, {user_name});
    addRow(Label4, {user_password, user_password2});
    addRow(Label5, {machine_name});
    addRowToBottom(Label2, description);
    setTabChain({user_name, description, id_user, user_password, user_password2, machine_name});
}

void TForm5::SpeedButton1Click() {}
