#pragma once

#include "EditorForm.h"

// The share editor: a shared resource of the machine named by machine_id.
class TForm7 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    EditorControl<QLabel> Label1{this};
    EditorControl<QLabel> Label2{this};
    EditorControl<QLabel> Label3{this};
    EditorControl<platform::Edit> share_name{this};
    EditorControl<platform::RichEdit> description{this};
    EditorControl<platform::Edit> id_share{this};
    EditorControl<QLabel> Label4{this};
    EditorControl<platform::Edit> share_address{this};

    // The machine the share belongs to.
    QString machine_id;

    // Inserts ("add") or updates ("edit") the share, the address trimmed of blanks and control
    // characters at both ends, then shows the machine's shares again and closes.
    void SpeedButton1Click() override;

private:
    void makeOwnControls() override;
};

extern TForm7* Form7;
