#include "visitors/wiring.h"

#include "core/TFMain.h"
#include "core/TMainDM.h"
#include "core/appexception.h"
#include "core/operators/menuright.h"
#include "core/session.h"
#include "visitors/TDMBuro.h"
#include "visitors/blacklist/TFAddBlack.h"
#include "visitors/blacklist/TFVisBlackL.h"
#include "visitors/regulars/TFListGuest.h"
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

} // namespace

// The desks and editors to come read through buro.
void wireVisitors(TFMain& window, printing::SpreadsheetStarter& starter, [[maybe_unused]] TDMBuro& buro)
{
    MenuOpeners& o = window.openers();
    for (const char* item : {"NBlack", "SBBlack", "NBlGuest"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter, name](QWidget* owner) {
            if (!menuItemAllowed(window.session(), name))
                return;
            runBlackList(window, starter, owner);
        });
    }
    for (const char* item : {"NList", "SBList"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter, name](QWidget* owner) {
            if (!menuItemAllowed(window.session(), name))
                return;
            runRegulars(window, starter, owner);
        });
    }
    for (const char* item : {"NReq", "SBReq"}) {
        const QString name = QString::fromLatin1(item);
        o.set(name, [&window, &starter, name](QWidget* owner) {
            if (!menuItemAllowed(window.session(), name))
                return;
            runRequests(window, starter, owner);
        });
    }
}
