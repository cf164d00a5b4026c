#pragma once

#include "EditorForm.h"

// The share editor: a shared resource of the machine named by machine_id.
class TForm7 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    platform::Edit* share_name;
    platform::RichEdit* description;
    platform::Edit* id_share;
    QLabel* Label4;
    platform::Edit* share_address;

    // The machine the share belongs to.
    QString machine_id;

    // Inserts ("add") or updates ("edit") the share, the address trimmed of blanks and control
    // characters at both ends, then shows the machine's shares again and closes.
    void SpeedButton1Click() override;
};

extern TForm7* Form7;
