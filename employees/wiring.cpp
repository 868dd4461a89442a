#include "employees/wiring.h"

#include "core/TFMain.h"
#include "core/TMainDM.h"
#include "core/appexception.h"
#include "employees/TFAddDoor.h"
#include "employees/TFCardHold.h"
#include "employees/TFListDubl.h"

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    (void)o;
    (void)starter;
    o.set(QStringLiteral("NNewDoor"), [&window](QWidget* owner) {
        TFAddDoor w(
            window.mainDM(), window.firm(), window.TreeDep, window.session(), window.messages(),
            window.clock(), [&window](int cliN) { return window.ipnsend(cliN); }, owner);
        w.exec();
    });
    o.set(QStringLiteral("NDouble"), [&window, &starter](QWidget* owner) {
        TFListDubl w(window.mainDM(), window.oper(), window.session(), window.messages(),
                     window.appException(), window.clock(), starter, owner);
        w.exec();
    });
    o.set(QStringLiteral("NCReturn"), [&window](QWidget* owner) {
        TFCardHold w(window.mainDM().database(), window.messages(), window.appException(), owner);
        w.exec();
    });
}
