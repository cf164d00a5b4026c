#pragma once

#include "EditorForm.h"

// The machine editor: a machine of the working group selected in the main window, with the
// hub and port it is cabled to.
class TForm3 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    EditorControl<QLabel> Label1{this};
    EditorControl<platform::Edit> id_machine{this};
    EditorControl<QLabel> Label2{this};
    EditorControl<platform::Edit> machine_name{this};
    EditorControl<platform::Edit> ip_address{this};
    EditorControl<QLabel> Label3{this};
    EditorControl<QLabel> Label4{this};
    EditorControl<platform::Edit> net_mask{this};
    EditorControl<platform::Edit> inventory_number{this};
    EditorControl<QLabel> Label5{this};
    EditorControl<platform::Edit> model_name{this};
    EditorControl<QLabel> Label6{this};
    EditorControl<QLabel> Label7{this};
    EditorControl<QLabel> Label8{this};
    EditorControl<platform::Edit> model{this};
    EditorControl<platform::Edit> owner_{this};
    EditorControl<platform::Edit> division{this};
    EditorControl<platform::Edit> room{this};
    EditorControl<platform::Edit> id_utp_cable{this};
    EditorControl<platform::RichEdit> description{this};
    EditorControl<QLabel> Label9{this};
    EditorControl<QLabel> Label10{this};
    EditorControl<QLabel> Label11{this};
    EditorControl<QLabel> Label12{this};
    EditorControl<QLabel> Label13{this};
    EditorControl<QComboBox> net_hub{this};
    EditorControl<platform::SpeedButton> SpeedButton3{this};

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

private:
    void makeOwnControls() override;
};

extern TForm3* Form3;
