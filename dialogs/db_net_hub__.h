#pragma once

#include "EditorForm.h"

// The hub editor.
class TForm4 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    EditorControl<QLabel> Label1{this};
    EditorControl<platform::Edit> id_net_hub{this};
    EditorControl<QLabel> Label2{this};
    EditorControl<platform::Edit> net_hub_name{this};
    EditorControl<QLabel> Label3{this};
    EditorControl<platform::RichEdit> description{this};
    EditorControl<QLabel> Label4{this};
    EditorControl<platform::Edit> number_ports{this};

    // Save. Add refuses, silently, a name another hub has. Edit updates the hub in the number
    // box and renames the hub the dialog was opened on in its machines, both in one
    // transaction. Then the hub list is reopened and the dialog closes.
    void SpeedButton1Click() override;

private:
    void makeOwnControls() override;
    // The edit's update and the rename in its machines, both or neither; the transaction ends
    // before anything is shown, so no other program waits on a message box.
    TDM::Update renameTogether();
};

extern TForm4* Form4;
