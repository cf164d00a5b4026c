// The tab "Сводка по машине": "GO !" writes the summary of the selected machine into the view.

#include "Database.h"
#include "MachineReport.h"
#include "pk.h"

void TForm1::SpeedButton34Click() {
    QString text;
    if (DM->connected() && TDM::hasRows(DM->Query2)) {
        const platform::ReadsAheadDropped dropped(DM->Database1);
        inventory::sendReportReadsAhead(*DM->Database1, *DM->Query2);
        // The passwords are shown only while the user has not asked to hide them.
        text = inventory::machineReport(*DM->Query2, {*DM->Q_, *DM->R},
                                        CheckBox2->isChecked() ? inventory::Passwords::Masked
                                                               : inventory::Passwords::Shown);
    }
    // Only a report built to its end replaces the one shown: an error on the way leaves it.
    RichEdit2->setText(text);
}
