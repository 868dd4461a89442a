#include "employees/wiring.h"

#include "core/TFMain.h"
#include "employees/TFListUsers.h"

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    (void)o;
    (void)starter;
    o.set(QStringLiteral("NUsers"),
          [&window, &starter](QWidget* owner) { runListUsers(window, starter, owner); });
    o.set(QStringLiteral("SBUsers"),
          [&window, &starter](QWidget* owner) { runListUsers(window, starter, owner); });
}
