/*
 * Builds the login form and leaves its outcome to QDialog's accept and reject. After an accepted
 * exec() the caller takes password() and then calls forgetPassword(), in that order, because the
 * second call leaves the field empty.
 */
#include "LoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace platform {

using namespace Qt::StringLiterals;

LoginDialog::LoginDialog(const QString& dataSource, const QString& userName, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(u"Вход в базу данных"_s);
    auto* layout = new QFormLayout(this);
    layout->addRow(u"База данных:"_s, new QLabel(dataSource, this));
    auto* user = new QLineEdit(userName, this);
    user->setReadOnly(true);
    layout->addRow(u"Пользователь:"_s, user);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setObjectName(u"password"_s);
    layout->addRow(u"Пароль:"_s, m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    // The read-only user name comes earlier in the tab order, so focus is placed here for typing
    // to start at once.
    m_password->setFocus();
}

QString LoginDialog::password() const {
    return m_password->text();
}

void LoginDialog::forgetPassword() {
    // Five typed characters become five asterisks, then nothing; strings already returned by
    // password() keep their value.
    m_password->setText(QString(m_password->text().size(), u'*'));
    m_password->clear();
}

} // namespace platform
