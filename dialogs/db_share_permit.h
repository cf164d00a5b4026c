#pragma once

#include "EditorForm.h"

// The rights editor: the three flags of one group's right on one share.
class TForm8 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label3;
    platform::Edit* group_name;
    platform::Edit* id_share_permit;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;

    // The share the right is on and the group that holds it.
    QString share_id;
    QString group_id;

    void SpeedButton1Click() override;
};

extern TForm8* Form8;
