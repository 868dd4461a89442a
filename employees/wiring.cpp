#include "employees/wiring.h"

#include "core/TFMain.h"
#include "employees/usercardrequest.h"

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    (void)starter;
    // The employee card in add mode, until the employee list opens it.
    o.set(QStringLiteral("NUsers"),
          [&window](QWidget* owner) { runUserCard(window, owner, UserCardRequest{}); });
}
