#pragma once

#include "EditorForm.h"

// The machine editor: a machine of the working group selected in the main window, with the
// hub and port it is cabled to.
class TForm3 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QLabel* Label1;
    platform::Edit* id_machine;
    QLabel* Label2;
    platform::Edit* machine_name;
    platform::Edit* ip_address;
    QLabel* Label3;
    QLabel* Label4;
    platform::Edit* net_mask;
    platform::Edit* inventory_number;
    QLabel* Label5;
    platform::Edit* model_name;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    platform::Edit* model;
    platform::Edit* owner_;
    platform::Edit* division;
    platform::Edit* room;
    platform::Edit* id_utp_cable;
    platform::RichEdit* description;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    QComboBox* net_hub;
    platform::SpeedButton* SpeedButton3;

    // The working group the machine is saved under.
    QString working_group_id;
    // The port and hub the dialog was opened with (empty for a new machine).
    QString old_utp_cable;
    QString old_net_hub;

    // Save: the port gate first (the check runs when the hub or the port differs from what the
    // dialog was opened with, ports compared by number; a refusal writes nothing and keeps the
    // dialog open), then the insert or update with a port that is a number in its plain form
    // ("05" as "5"), the machine list reopened, the dialog closed.
    void SpeedButton1Click() override;
    // " Проветить порт ": the check on demand; a free port is reported as such.
    void SpeedButton3Click();
    // May the machine be cabled to the hub and port in the boxes? No machine has that port on
    // that hub (by number when the port is one, "+5" being port 5; as text otherwise), the hub
    // exists, and the port is not beyond its number of ports — tested in this order. False
    // after a message that says which test failed; a port or number of ports that is not a
    // whole number throws the conversion error.
    bool CheckPort();
};

extern TForm3* Form3;
