#pragma once

#include <QDialog>

class QLineEdit;

namespace platform {

// The database login prompt: the data source and user name shown, the password masked.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString& dataSource, const QString& userName, QWidget* parent = nullptr);

    QString password() const;
    // Overwrites the typed password in the box so it does not outlive the connect.
    void forgetPassword();

private:
    QLineEdit* m_password;
};

} // namespace platform
