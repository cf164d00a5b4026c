// Operations of the tabs "Пользователи", "Доступ" and "Группы": users, access lists, groups.

#include "pk.h"

void TForm1::SpeedButton14Click() {}
void TForm1::SpeedButton15Click() {}
void TForm1::SpeedButton16Click() {}
void TForm1::SpeedButton17Click() {}
void TForm1::SpeedButton18Click() {}
void TForm1::SpeedButton19Click() {}
void TForm1::SpeedButton20Click() {}
void TForm1::SpeedButton21Click() {}
void TForm1::SpeedButton22Click() {}
void TForm1::SpeedButton23Click() {}
void TForm1::SpeedButton24Click() {}
void TForm1::SpeedButton25Click() {}
