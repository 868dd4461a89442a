#include "vehicles/wiring.h"

#include "core/TFMain.h"
#include "core/TMainDM.h"
#include "core/appexception.h"
#include "core/operators/menuright.h"
#include "core/session.h"
#include "passprint/wiring.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/blacklist/TFAutoBlackL.h"
#include "vehicles/books/TFKpp.h"
#include "vehicles/books/TFModel.h"
#include "vehicles/books/TFPartners.h"
#include "vehicles/books/TFSchem.h"
#include "vehicles/books/TFSpr_Auto.h"
#include "vehicles/books/TFTpDoc.h"
#include "vehicles/books/netbrowse.h"
#include "vehicles/cards/TFEdAutoC.h"
#include "vehicles/cards/TFListAutoC.h"
#include "vehicles/cards/vehicleeditor.h"
#include "vehicles/desk/TFInOutTM.h"
#include "vehicles/goods/TFFreight.h"
#include "vehicles/goods/TFLogIE.h"
#include "vehicles/goods/TFRepTMC.h"
#include "vehicles/goods/goodskeyspanel.h"
#include "vehicles/journal/TFLogAuto.h"
#include "vehicles/journal/TFRepAutoCard.h"
#include "visitors/TDMBuro.h"

#include <functional>

namespace
{

// An opener that opens its window only when the operator's rights allow the item.
void allowed(TFMain& window, const char* item, std::function<void(QWidget*)> open)
{
    const QString name = QString::fromLatin1(item);
    window.openers().set(name, [&window, name, open = std::move(open)](QWidget* owner) {
        if (menuItemAllowed(window.session(), name))
            open(owner);
    });
}

} // namespace

// The windows read TDMBuro's vehicle look-ups through its statement functions.
void wireVehicles(TFMain& window, printing::SpreadsheetStarter& starter, TDMBuro& /*buro*/, TDMAuto& autoDM)
{
    db::Database& d = autoDM.mainDM().database();
    allowed(window, "NKpp", [&window, &d](QWidget* owner) {
        netbrowse::AvahiNetBrowser browser;
        TFKpp w(d, window.messages(), window.appException(), browser, owner);
        w.exec();
    });
    allowed(window, "NSch", [&window, &d](QWidget* owner) {
        TFSchem w(d, window.oper(), window.session(), window.messages(), window.appException(), owner);
        w.exec();
    });
    allowed(window, "NModel", [&window, &d](QWidget* owner) {
        TFModel w(d, window.messages(), window.appException(), owner);
        w.exec();
    });
    allowed(window, "NSprA", [&window, &d](QWidget* owner) {
        TFSpr_Auto w(d, window.session(), window.messages(), window.appException(), window.clock(), owner);
        w.exec();
    });
    allowed(window, "NFreight", [&window, &d](QWidget* owner) {
        TFFreight w(d, window.messages(), window.appException(), owner);
        w.exec();
    });
    allowed(window, "NPartn", [&window, &d](QWidget* owner) {
        TFPartners w(d, window.messages(), window.appException(), window.session().Ini, owner);
        w.exec();
    });
    allowed(window, "NTDoc", [&window, &d](QWidget* owner) {
        TFTpDoc w(d, window.messages(), window.appException(), owner);
        w.exec();
    });
    allowed(window, "NImpExp", [&window, &starter, &autoDM](QWidget* owner) {
        TFInOutTM w({.dm = window.mainDM(),
                     .firm = window.firm(),
                     .oper = window.oper(),
                     .autoDM = autoDM,
                     .errors = window.appException(),
                     .clock = window.clock(),
                     .desk = window.cardDesk(),
                     .reader = window.cardReader(),
                     .starter = starter},
                    owner);
        w.exec();
    });
    allowed(window, "NAbl", [&window, &d, &starter](QWidget* owner) {
        TFAutoBlackL w(d, window.session(), window.messages(), window.appException(), window.clock(), starter,
                       owner);
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.exec();
    });
    allowed(window, "NTrCard", [&window, &d, &starter, &autoDM](QWidget* owner) {
        TFListAutoC w(d, window.session(), window.messages(), window.appException(), window.clock(), starter,
                      owner);
        w.openEditor = [&window, &autoDM, &w](const vehicleeditor::Preset* preset) {
            TFEdAutoC editor({.oper = window.oper(),
                              .autoDM = autoDM,
                              .errors = window.appException(),
                              .clock = window.clock(),
                              .desk = window.cardDesk(),
                              .reader = window.cardReader(),
                              .openPrintCard =
                                  [&window](const cards::PrintCardRequest& r, QWidget* parent) {
                                      passprint::openPrintCard(window, r, parent,
                                                               passprint::HelpPrintVehicleCard);
                                  }},
                             &w);
            if (preset)
                editor.preset(*preset);
            else
                editor.setWindowTitle(QStringLiteral("Выдача постоянного транспортного пропуска"));
            editor.exec();
            return editor.CliN;
        };
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.exec();
    });
    const auto logContext = [&window, &d, &starter] {
        return LogAutoContext{
            d, window.session(), window.messages(), window.appException(), window.clock(), starter};
    };
    allowed(window, "NLogT", [logContext](QWidget* owner) {
        TFLogAuto w(logContext(), owner);
        w.exec();
    });
    allowed(window, "NRep1", [logContext](QWidget* owner) {
        TFRepAutoCard w(logContext(), owner);
        w.exec();
    });
    const auto goodsReport = [&window, &d, &starter](QWidget* owner, const goodsfilter::Keys* keys) {
        TFRepTMC w(d, window.session(), window.messages(), window.appException(), window.clock(), starter,
                   owner);
        if (keys)
            w.Keys->setKeys(*keys);
        w.exec();
    };
    allowed(window, "NRep2", [goodsReport](QWidget* owner) { goodsReport(owner, nullptr); });
    allowed(window, "NLogIE", [&window, &d, goodsReport](QWidget* owner) {
        TFLogIE w(d, window.session(), window.messages(), window.appException(), owner);
        w.openReport = [&w, goodsReport](const goodsfilter::Keys& keys) { goodsReport(&w, &keys); };
        w.exec();
    });
}
