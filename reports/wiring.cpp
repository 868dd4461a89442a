/*
 * Registers the report windows as openers in the main window: wireReports adds the five staff,
 * organisation and passage reports here, then hands over to wireVisitorReports for the rest.
 * Registration creates no window; that happens when an opener is called with its owner widget.
 */
#include "reports/wiring.h"

#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/reportservices.h"
#include "reports/deps/TFRepDep.h"
#include "reports/inout/TFRepInOut.h"
#include "reports/orgs/TFRepOrg.h"
#include "reports/travel/TFTravel.h"
#include "reports/users/TFRepUsers.h"
#include "reports/visitors/wiring.h"

namespace
{

// The reports on staff, organisations and passages.
void wireStaffReports(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    // The lambdas capture the objects behind both reference parameters, not the parameters
    // themselves, so they stay usable after this function returns. The main window and the starter
    // must therefore outlive the openers. The dialog is a local, destroyed as soon as exec
    // returns.
    o.set(QStringLiteral("NAlien"), [&window, &starter](QWidget* owner) {
        TFRepOrg w(reportServices(window, starter), owner);
        w.exec();
    });
    o.set(QStringLiteral("NTravel"), [&window, &starter](QWidget* owner) {
        TFTravel w(reportServices(window, starter), owner);
        w.exec();
    });
    o.set(QStringLiteral("NRepDep"), [&window, &starter](QWidget* owner) {
        TFRepDep w(reportServices(window, starter), window.firm(), window.TreeDep, owner);
        w.exec();
    });
    o.set(QStringLiteral("NRUsers"), [&window, &starter](QWidget* owner) {
        TFRepUsers w(reportServices(window, starter), window.oper(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NInOut"), [&window, &starter](QWidget* owner) {
        TFRepInOut w(reportServices(window, starter), window.firm(), window.TreeDep, owner);
        w.exec();
    });
}

} // namespace

void wireReports(TFMain& window, printing::SpreadsheetStarter& starter)
{
    wireStaffReports(window, starter);
    wireVisitorReports(window, starter);
}
