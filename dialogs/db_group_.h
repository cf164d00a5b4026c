#pragma once

#include "EditorForm.h"

// The user-group editor: a group of the machine named by machine_id, which it has no box for.
class TForm6 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    platform::Edit* group_name;
    platform::RichEdit* description;
    platform::Edit* id_group;

    // The machine the group belongs to.
    QString machine_id;

    void SpeedButton1Click() override;
};

extern TForm6* Form6;
