#pragma once

#include "EditorForm.h"

// The working-group editor.
class TForm2 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    EditorControl<QLabel> Label1{this};
    EditorControl<platform::Edit> working_group_name{this};
    EditorControl<QLabel> Label2{this};
    EditorControl<platform::RichEdit> description{this};
    EditorControl<QLabel> Label3{this};
    EditorControl<platform::Edit> id_working_group{this};

    // Save: inserts a new group or updates the one in the number box, reopens the working-group
    // list, closes. Nothing is validated.
    void SpeedButton1Click() override;

private:
    void makeOwnControls() override;
};

extern TForm2* Form2;
