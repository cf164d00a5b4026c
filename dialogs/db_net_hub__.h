#pragma once

#include "EditorForm.h"

// The hub editor.
class TForm4 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QLabel* Label1;
    platform::Edit* id_net_hub;
    QLabel* Label2;
    platform::Edit* net_hub_name;
    QLabel* Label3;
    platform::RichEdit* description;
    QLabel* Label4;
    platform::Edit* number_ports;

    // Save. Add refuses, silently, a name another hub has. Edit updates the hub in the number
    // box and renames the hub the dialog was opened on in its machines, both in one
    // transaction. Then the hub list is reopened and the dialog closes.
    void SpeedButton1Click() override;

private:
    // The edit's update and the rename in its machines, both or neither; the transaction ends
    // before anything is shown, so no other program waits on a message box.
    TDM::Update renameTogether();
};

extern TForm4* Form4;
