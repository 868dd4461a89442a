/*
 * Connects the employee windows to the main window by filling its table of menu openers and one
 * start-up hook. Nothing is built at that moment: each entry is a lambda that creates its window
 * as a local object, runs it modally and destroys it on return. The lambdas keep window and
 * starter by reference, so both must live as long as the main window can call them.
 */
#include "employees/wiring.h"

#include "core/base/appexception.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/reportservices.h"
#include "employees/defaults/TFDefDoor.h"
#include "employees/defaults/TFDefState.h"
#include "employees/expiry/TFTermin.h"
#include "employees/expiry/checkblock.h"
#include "employees/group/TFAddDoor.h"
#include "employees/group/TFListDubl.h"
#include "employees/list/TFListUsers.h"
#include "shared/TFProgress.h"

#include <memory>

namespace
{

// The sender refers to the window and does not own it; it is made anew for each dialog that takes
// one.
NoticeSender senderOf(TFMain& window)
{
    return [&window](int cliN) { return window.ipnsend(cliN); };
}

} // namespace

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    o.set(QStringLiteral("NTurn"), [&window](QWidget* owner) {
        TFDefDoor defaults(window.mainDM(), window.TreeDep, window.messages(), window.clock(),
                           senderOf(window), owner);
        defaults.exec();
    });
    o.set(QStringLiteral("NNState"), [&window](QWidget* owner) {
        TFDefState positions(window.mainDM(), window.TreeDep, window.messages(), window.clock(),
                             senderOf(window), owner);
        positions.exec();
    });
    o.set(QStringLiteral("NUsers"),
          [&window, &starter](QWidget* owner) { runListUsers(window, starter, owner); });

    // Unlike the openers this is a hook without an owner argument, so the progress window takes
    // the main window itself as its parent.
    window.startupHooks().checkBlock = [&window] {
        checkblock::CheckBlock(window.mainDM().database(), window.clock(),
                               TFProgress::shownWhileRunning(&window, 100));
    };

    o.set(QStringLiteral("NTermin"), [&window, &starter](QWidget* owner) {
        TFTermin report(window.mainDM().database(), window.session(), window.messages(), window.clock(),
                        senderOf(window), starter, owner);
        report.exec();
    });

    o.set(QStringLiteral("NNewDoor"), [&window](QWidget* owner) {
        TFAddDoor w(window.mainDM(), window.firm(), window.TreeDep, window.session(), window.messages(),
                    window.clock(), senderOf(window), owner);
        w.exec();
    });
    o.set(QStringLiteral("NDouble"), [&window, &starter](QWidget* owner) {
        TFListDubl w(reportServices(window, starter), window.oper(), owner);
        w.exec();
    });
}
