#include "employees/wiring.h"

#include "core/TFMain.h"
#include "core/menuright.h"
#include "employees/TFDefDoor.h"
#include "employees/TFDefState.h"

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    (void)o;
    (void)starter;
    o.set(QStringLiteral("NTurn"), [&window](QWidget* owner) {
        if (!menuItemAllowed(window.session(), QStringLiteral("NTurn")))
            return;
        TFDefDoor defaults(
            window.mainDM(), window.TreeDep, window.messages(), window.clock(),
            [&window](int cliN) { return window.ipnsend(cliN); }, owner);
        defaults.exec();
    });
    o.set(QStringLiteral("NNState"), [&window](QWidget* owner) {
        if (!menuItemAllowed(window.session(), QStringLiteral("NNState")))
            return;
        TFDefState positions(
            window.mainDM(), window.TreeDep, window.messages(), window.clock(),
            [&window](int cliN) { return window.ipnsend(cliN); }, owner);
        positions.exec();
    });
}
