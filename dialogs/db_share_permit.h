#pragma once

#include "EditorForm.h"

// The rights editor: the three flags of one group's right on one share.
class TForm8 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

    EditorControl<QLabel> Label1{this};
    EditorControl<QLabel> Label3{this};
    EditorControl<platform::Edit> group_name{this};
    EditorControl<platform::Edit> id_share_permit{this};
    EditorControl<QCheckBox> CheckBox1{this}; // full_access
    EditorControl<QCheckBox> CheckBox2{this}; // changes
    EditorControl<QCheckBox> CheckBox3{this}; // reading

    // The share the right is on and the group that holds it.
    QString share_id;
    QString group_id;

    // "add": inserts the right unless the group already has one on the share (then nothing is
    // written and the dialog stays open); "edit": rewrites share, group and all three flags.
    // Then the rights of the share are shown again and the dialog closes.
    void SpeedButton1Click() override;

    // Whether the group already holds a right on the share (looked up on DM->Q): a group has at
    // most one right per share.
    static bool rightExists(const QString& shareId, const QString& groupId);

protected:
    // A right has no name of its own: the log names it after its group.
    QString recordName(const QStringList& values) const override;

private:
    void makeOwnControls() override;
};

extern TForm8* Form8;
