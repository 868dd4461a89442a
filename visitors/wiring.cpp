/*
 * Gives each visitor item of the main menu a function that builds its window, runs it and destroys
 * it when it closes. Each window is a local object, fed with the services held by the main window,
 * and its callbacks are set before it runs. List windows run only if their list opens, and the two
 * desks only if the session has a settings file. The stored functions keep references to the main
 * window and the spreadsheet starter, so both must outlive the menu's use of them.
 */
#include "visitors/wiring.h"

#include "cards/wiring.h"
#include "core/base/appexception.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/org/TFFindDep.h"
#include "core/reader/cardreader.h"
#include "passprint/wiring.h"
#include "photo/TFLPhoto.h"
#include "visitors/TDMBuro.h"
#include "visitors/blacklist/TFAddBlack.h"
#include "visitors/blacklist/TFFInBlack.h"
#include "visitors/blacklist/TFVisBlackL.h"
#include "visitors/desk/TFFindVis.h"
#include "visitors/desk/TFGReturn.h"
#include "visitors/desk/TFVGuest.h"
#include "visitors/desk/TFVRequest.h"
#include "visitors/guestcards/TFGCards.h"
#include "visitors/regulars/TFListGuest.h"
#include "visitors/requests/TFNewReq.h"
#include "visitors/requests/TFPRequest.h"

namespace
{

// A list window shown once its list opens.
template <class List> void runOpened(List& list)
{
    // When openList() returns false the window is never shown, and the caller simply returns and
    // destroys it.
    if (list.openList())
        list.exec();
}

void runBlackList(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TOperatorSession& session = window.session();
    db::Database& database = window.mainDM().database();
    TFVisBlackL list(database, session, window.messages(), window.appException(), window.clock(), starter,
                     session.Ini, owner);
    // Runs while the list is open. The captured references to locals hold because the callback
    // lives in the list itself and is called under its exec().
    list.addEmployee = [&window, &list, &database, &session]() -> std::optional<int> {
        // Taken by reference and read at each call, so the people offered follow the statement and
        // parameters QSt has at that moment.
        const ScopedStatement& st = window.mainDM().QSt;
        TFAddBlack dialog(database, session, window.clock(), window.appException(),
                          TFAddBlack::readPeople(database, st.sql(), st.params()), session.Ini, &list);
        // Accepting is not enough: a CD of 0 also gives the list an empty result, just as a cancel
        // does.
        if (dialog.exec() != QDialog::Accepted || dialog.CD == 0)
            return std::nullopt;
        return dialog.CD;
    };
    runOpened(list);
}

// What a visitor register is built on.
VisitorListFrame::Services listServices(TFMain& window, printing::SpreadsheetStarter& starter)
{
    TOperatorSession& session = window.session();
    // Filled by position, so a change in the order of the Services members must be matched here.
    return {window.mainDM().database(), window.firm(),         window.oper(), session,     window.clock(),
            window.messages(),          window.appException(), starter,       session.Ini, window.TreeDep,
            window.acquisitionWindows()};
}

void runRequests(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TFPRequest list(listServices(window, starter), owner);
    runOpened(list);
}

// What a guest desk is built on; the operator has a settings file.
guestdesk::DeskEnv deskEnv(TFMain& window, printing::SpreadsheetStarter& starter)
{
    // Ini is dereferenced here, so a caller must first have returned on a null one, as both desks
    // do. The named members must stay in the order DeskEnv declares them.
    return {.oper = window.oper(),
            .errors = window.appException(),
            .clock = window.clock(),
            .desk = window.cardDesk(),
            .reader = window.cardReader(),
            .starter = starter,
            .ini = *window.session().Ini};
}

// The photo chooser and the black-list window of a guest desk.
template <class Desk> void giveDeskWindows(TFMain& window, Desk& desk)
{
    // The session is looked up at each call, but Ini is dereferenced without a test, relying on
    // the check made before the desk was built.
    desk.choosePhoto = [&window, &desk](QImage& picture) {
        const TOperatorSession& session = window.session();
        return photo::TFLPhoto::choose(*session.Ini, window.messages(), session.ExeDir,
                                       window.acquisitionWindows(), &desk, picture);
    };
    desk.hits = TFFInBlack::asking(&desk);
}

void runGuestDesk(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TOperatorSession& session = window.session();
    // Without a settings file the menu item does nothing, and no message is shown.
    if (!session.Ini)
        return;
    db::Database& database = window.mainDM().database();
    TFVRequest desk(deskEnv(window, starter), owner);
    giveDeskWindows(window, desk);
    // Defaults and lookups are read anew for each edit. The same defaults go to the editor and to
    // the filling of request n, so both work from one reading.
    desk.editRequest = [&window, &session, &database, &desk](int n) {
        const requests::Defaults defaults = requests::defaults(database, session, window.clock());
        TFNewReq editor({database, session, window.clock(), window.messages(), window.appException(),
                         session.Ini, window.TreeDep, window.acquisitionWindows()},
                        defaults, requests::readLookups(database, window.oper(), session.FullDepNames),
                        &desk);
        editor.setForm(requests::fill(database, requests::Filling::Edit, n, defaults));
        editor.exec();
        // The result of exec() is not used: the desk learns from FChange alone whether something
        // changed, however the editor was closed.
        return editor.FChange;
    };
    desk.exec();
}

void runListDesk(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TOperatorSession& session = window.session();
    // Tested before deskEnv(), which dereferences Ini.
    if (!session.Ini)
        return;
    TFVGuest desk(deskEnv(window, starter), owner);
    giveDeskWindows(window, desk);
    desk.findVis = TFFindVis::asking(&desk);
    desk.findDep = [&window, &desk]() -> std::optional<std::pair<int, QString>> {
        TFFindDep picker(window.TreeDep, window.messages(), &desk);
        // A department counts only if the picker was accepted with a non-zero code: accepted with
        // 0 gives nothing, accepted with 12 gives the pair of 12 and its name.
        if (picker.exec() != QDialog::Accepted || picker.CdDep == 0)
            return std::nullopt;
        return std::pair{picker.CdDep, picker.NDep};
    };
    desk.exec();
}

void runRegulars(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TFListGuest list(listServices(window, starter), owner);
    runOpened(list);
}

} // namespace

// The desks and editors to come read through buro.
void wireVisitors(TFMain& window, printing::SpreadsheetStarter& starter, [[maybe_unused]] TDMBuro& buro)
{
    // Turns a run function into an opener that needs only the owner. The pointer is copied because
    // the parameter ends with this call, while the opener is used later.
    const auto with = [&window, &starter](void (*run)(TFMain&, printing::SpreadsheetStarter&, QWidget*)) {
        return [&window, &starter, run](QWidget* owner) { run(window, starter, owner); };
    };
    MenuOpeners& o = window.openers();
    // Both items open the same black-list window.
    for (const char* item : {"NBlack", "NBlGuest"})
        o.set(QString::fromLatin1(item), with(runBlackList));
    o.set(QStringLiteral("NVReq"), with(runGuestDesk));
    o.set(QStringLiteral("NVList"), with(runListDesk));
    o.set(QStringLiteral("NList"), with(runRegulars));
    o.set(QStringLiteral("NReq"), with(runRequests));
    // Needs no starter and has no list to open first, so it is run directly, not through the
    // adapter.
    o.set(QStringLiteral("NRetG"), [&window](QWidget* owner) {
        TFGReturn w(window.cardDesk(), window.cardReader(), window.clock(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NGCards"), [&window, &starter](QWidget* owner) {
        TFGCards list(window.cardDesk(), readerOf(window), window.appException(), starter,
                      window.oper().QMyPlant, owner);
        // Set before the list runs; the print window gets the list as its owner, not the main
        // window.
        list.printCard = [&window, &list](const cards::PrintCardRequest& r) {
            passprint::openPrintCard(window, r, &list);
        };
        runOpened(list);
    });
}
