/*
 * Registers three openers for visitor report windows, each under a string key in the main window's
 * MenuOpeners. An opener builds its window on the stack and runs it modally, so services, operator
 * and firm are taken from the main window at each opening, not at registration.
 */
#include "reports/visitors/wiring.h"

#include "core/base/mainmenu.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/reportservices.h"
#include "reports/visitors/TFRepGuest.h"
#include "reports/visitors/TFRepIOGuest.h"
#include "reports/visitors/TFRepVGuest.h"

void wireVisitorReports(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    o.set(QStringLiteral("NGuestRep"), [&window, &starter](QWidget* owner) {
        TFRepGuest w(reportServices(window, starter), window.oper(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NGuestRepV"), [&window, &starter](QWidget* owner) {
        TFRepVGuest w(reportServices(window, starter), window.firm(), window.oper(), window.TreeDep, owner);
        w.exec();
    });
    o.set(QStringLiteral("NGuestIO"), [&window, &starter](QWidget* owner) {
        TFRepIOGuest w(reportServices(window, starter), window.oper(), owner);
        w.exec();
    });
}
