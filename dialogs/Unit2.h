#pragma once

#include "EditorForm.h"

// The working-group editor.
class TForm2 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel* Label1;
    platform::Edit* working_group_name;
    QLabel* Label2;
    platform::RichEdit* description;
    QLabel* Label3;
    platform::Edit* id_working_group;

    // Save: inserts a new group or updates the one in the number box, reopens the working-group
    // list, closes. Nothing is validated.
    void SpeedButton1Click() override;
};

extern TForm2* Form2;
