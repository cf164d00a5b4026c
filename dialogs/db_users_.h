#pragma once

#include "EditorForm.h"

// The user editor: an account on a machine, its password typed twice.
class TForm5 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    platform::Edit* user_name;
    platform::RichEdit* description;
    platform::Edit* id_user;
    QLabel* Label4;
    platform::Edit* user_password;
    platform::Edit* user_password2;
    QLabel* Label5;
    QComboBox* machine_name;

    // The machine the account is saved on.
    QString machine_id;

    void SpeedButton1Click() override;
};

extern TForm5* Form5;
