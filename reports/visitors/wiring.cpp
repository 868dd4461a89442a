#include "reports/visitors/wiring.h"

#include "core/TFMain.h"
#include "core/appexception.h"
#include "core/mainmenu.h"
#include "reports/visitors/TFRepGuest.h"
#include "reports/visitors/TFRepIOGuest.h"
#include "reports/visitors/TFRepVGuest.h"

void wireVisitorReports(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    o.set(QStringLiteral("NGuestRep"), [&window, &starter](QWidget* owner) {
        TFRepGuest w(window.mainDM(), window.oper(), window.session(), window.messages(),
                     window.appException(), window.clock(), starter, owner);
        w.exec();
    });
    o.set(QStringLiteral("NGuestRepV"), [&window, &starter](QWidget* owner) {
        TFRepVGuest w(window.mainDM(), window.firm(), window.oper(), window.TreeDep, window.session(),
                      window.messages(), window.appException(), window.clock(), starter, owner);
        w.exec();
    });
    o.set(QStringLiteral("NGuestIO"), [&window, &starter](QWidget* owner) {
        TFRepIOGuest w(window.mainDM(), window.oper(), window.session(), window.messages(),
                       window.appException(), window.clock(), starter, owner);
        w.exec();
    });
}
