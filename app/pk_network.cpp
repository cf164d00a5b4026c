// Operations of the tab "Группа/Машина": working groups, machines, hubs and ping.

#include "pk.h"

void TForm1::SpeedButton1Click() {}
void TForm1::SpeedButton2Click() {}
void TForm1::SpeedButton3Click() {}
void TForm1::SpeedButton4Click() {}
void TForm1::SpeedButton5Click() {}
void TForm1::SpeedButton6Click() {}
void TForm1::SpeedButton7Click() {}
void TForm1::SpeedButton8Click() {}
void TForm1::SpeedButton9Click() {}
void TForm1::SpeedButton10Click() {}
void TForm1::SpeedButton11Click() {}
void TForm1::SpeedButton12Click() {}
void TForm1::SpeedButton13Click() {}
