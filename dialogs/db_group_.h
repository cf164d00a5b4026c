#pragma once

#include "EditorForm.h"

// The user-group editor: a group of the machine named by machine_id, which it has no box for.
class TForm6 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    EditorControl<QLabel> Label1{this};
    EditorControl<QLabel> Label2{this};
    EditorControl<QLabel> Label3{this};
    EditorControl<platform::Edit> group_name{this};
    EditorControl<platform::RichEdit> description{this};
    EditorControl<platform::Edit> id_group{this};

    // The machine the group belongs to.
    QString machine_id;

    void SpeedButton1Click() override;

private:
    void makeOwnControls() override;
};

extern TForm6* Form6;
