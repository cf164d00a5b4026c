// Operations of the tab "Ресурсы": shares and the rights of groups on them.

#include "pk.h"

void TForm1::SpeedButton26Click() {}
void TForm1::SpeedButton27Click() {}
void TForm1::SpeedButton28Click() {}
void TForm1::SpeedButton29Click() {}
void TForm1::SpeedButton30Click() {}
void TForm1::SpeedButton31Click() {}
void TForm1::SpeedButton32Click() {}
void TForm1::SpeedButton33Click() {}
