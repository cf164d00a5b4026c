#pragma once

#include "EditorForm.h"

// The user editor: an account on a machine, its password typed twice. Save writes only when
// both password entries are the same text and a machine of the typed name exists; otherwise it
// writes nothing, says nothing and stays open. The second password box tells in its hint
// whether the two entries match.
class TForm5 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    EditorControl<QLabel> Label1{this};
    EditorControl<QLabel> Label2{this};
    EditorControl<QLabel> Label3{this};
    EditorControl<platform::Edit> user_name{this};
    EditorControl<platform::RichEdit> description{this};
    EditorControl<platform::Edit> id_user{this};
    EditorControl<QLabel> Label4{this};
    EditorControl<platform::Edit> user_password{this};
    EditorControl<platform::Edit> user_password2{this};
    EditorControl<QLabel> Label5{this};
    EditorControl<QComboBox> machine_name{this};

    // The machine the account is saved on.
    QString machine_id;

    void SpeedButton1Click() override;

    // The pointer moves over a password box: the first one shows what was typed into it, the
    // second whether both entries match.
    void user_passwordMouseMove();
    void user_password2MouseMove();
    // A mouse button is released over a password box: its hint goes until the next move.
    void user_passwordMouseUp();
    void user_password2MouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeOwnControls() override;

    // Exactly the same text in both boxes: case and every blank count.
    bool passwordsMatch() const;
};

extern TForm5* Form5;
