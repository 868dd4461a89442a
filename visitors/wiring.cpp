#include "visitors/wiring.h"

#include "core/TDMOper.h"
#include "core/TFMain.h"
#include "core/TMainDM.h"
#include "core/appexception.h"
#include "core/org/TFFindDep.h"
#include "core/reader/cardreader.h"
#include "core/session.h"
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

void runBlackList(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TOperatorSession& session = window.session();
    db::Database& database = window.mainDM().database();
    TFVisBlackL list(database, session, window.messages(), window.appException(), window.clock(), starter,
                     session.Ini, owner);
    list.addEmployee = [&window, &list, &database, &session]() -> std::optional<int> {
        const ScopedStatement& st = window.mainDM().QSt;
        TFAddBlack dialog(database, session, window.clock(), window.appException(),
                          TFAddBlack::readPeople(database, st.sql(), st.params()), session.Ini, &list);
        if (dialog.exec() != QDialog::Accepted || dialog.CD == 0)
            return std::nullopt;
        return dialog.CD;
    };
    if (!list.openList())
        return;
    list.exec();
}

void runRequests(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TOperatorSession& session = window.session();
    TFPRequest list({window.mainDM().database(), window.oper(), window.firm(), session, window.clock(),
                     window.messages(), window.appException(), starter, session.Ini, window.TreeDep,
                     window.acquisitionWindows()},
                    owner);
    if (!list.openList())
        return;
    list.exec();
}

void runGuestDesk(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TOperatorSession& session = window.session();
    if (!session.Ini)
        return;
    db::Database& database = window.mainDM().database();
    TFVRequest desk({.oper = window.oper(),
                     .errors = window.appException(),
                     .clock = window.clock(),
                     .desk = window.cardDesk(),
                     .reader = window.cardReader(),
                     .starter = starter,
                     .ini = *session.Ini},
                    owner);
    desk.choosePhoto = [&window, &session, &desk](QImage& picture) {
        return photo::TFLPhoto::choose(*session.Ini, window.messages(), session.ExeDir,
                                       window.acquisitionWindows(), &desk, picture);
    };
    desk.hits = TFFInBlack::asking(&desk);
    desk.editRequest = [&window, &session, &database, &desk](int n) {
        const requests::Defaults defaults = requests::defaults(database, session, window.clock());
        TFNewReq editor({database, session, window.clock(), window.messages(), window.appException(),
                         session.Ini, window.TreeDep, window.acquisitionWindows()},
                        defaults, requests::readLookups(database, window.oper(), session.FullDepNames),
                        &desk);
        editor.setForm(requests::fill(database, requests::Filling::Edit, n, defaults));
        editor.exec();
        return editor.FChange;
    };
    desk.exec();
}

void runListDesk(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TOperatorSession& session = window.session();
    if (!session.Ini)
        return;
    TFVGuest desk({.oper = window.oper(),
                   .errors = window.appException(),
                   .clock = window.clock(),
                   .desk = window.cardDesk(),
                   .reader = window.cardReader(),
                   .starter = starter,
                   .ini = *session.Ini},
                  owner);
    desk.choosePhoto = [&window, &session, &desk](QImage& picture) {
        return photo::TFLPhoto::choose(*session.Ini, window.messages(), session.ExeDir,
                                       window.acquisitionWindows(), &desk, picture);
    };
    desk.hits = TFFInBlack::asking(&desk);
    desk.findVis = TFFindVis::asking(&desk);
    desk.findDep = [&window, &desk]() -> std::optional<std::pair<int, QString>> {
        TFFindDep picker(window.TreeDep, window.messages(), &desk);
        if (picker.exec() != QDialog::Accepted || picker.CdDep == 0)
            return std::nullopt;
        return std::pair{picker.CdDep, picker.NDep};
    };
    desk.exec();
}

void runRegulars(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    TOperatorSession& session = window.session();
    TFListGuest list({window.mainDM().database(), window.firm(), window.oper(), session, window.clock(),
                      window.messages(), window.appException(), starter, session.Ini, window.TreeDep,
                      window.acquisitionWindows()},
                     owner);
    if (!list.openList())
        return;
    list.exec();
}

// The reader the card windows poll; a closed stand-in without one.
CardReader& readerOf(TFMain& window)
{
    static NoCardReader none;
    return window.cardReader() ? *window.cardReader() : none;
}

} // namespace

// The desks and editors to come read through buro.
void wireVisitors(TFMain& window, printing::SpreadsheetStarter& starter, [[maybe_unused]] TDMBuro& buro)
{
    MenuOpeners& o = window.openers();
    for (const char* item : {"NBlack", "SBBlack", "NBlGuest"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter](QWidget* owner) { runBlackList(window, starter, owner); });
    }
    for (const char* item : {"NVReq", "SBVReq"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter](QWidget* owner) { runGuestDesk(window, starter, owner); });
    }
    for (const char* item : {"NVList", "SBVList"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter](QWidget* owner) { runListDesk(window, starter, owner); });
    }
    for (const char* item : {"NList", "SBList"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter](QWidget* owner) { runRegulars(window, starter, owner); });
    }
    for (const char* item : {"NReq", "SBReq"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter](QWidget* owner) { runRequests(window, starter, owner); });
    }
    for (const char* item : {"NRetG", "SBReturn"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window](QWidget* owner) {
            TFGReturn w(window.cardDesk(), window.cardReader(), window.clock(), owner);
            w.exec();
        });
    }
    for (const char* item : {"NGCards", "SBGuest"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter](QWidget* owner) {
            TFGCards list(window.cardDesk(), readerOf(window), window.appException(), starter,
                          window.oper().QMyPlant, owner);
            list.printCard = [&window, &list](const cards::PrintCardRequest& r) {
                passprint::openPrintCard(window, r, &list);
            };
            if (!list.openList())
                return;
            list.exec();
        });
    }
}
