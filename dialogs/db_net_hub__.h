#pragma once

#include "EditorForm.h"

// The hub editor.
class TForm4 : public EditorForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QLabel* Label1;
    platform::Edit* id_net_hub;
    QLabel* Label2;
    platform::Edit* net_hub_name;
    QLabel* Label3;
    platform::RichEdit* description;
    QLabel* Label4;
    platform::Edit* number_ports;

    void SpeedButton1Click() override;
};

extern TForm4* Form4;
