// The machine summary of the tab "Сводка по машине".

#include "pk.h"

void TForm1::SpeedButton34Click() {}
