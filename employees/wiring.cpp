#include "employees/wiring.h"

#include "core/TFMain.h"

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    (void)o;
    (void)starter;
}
