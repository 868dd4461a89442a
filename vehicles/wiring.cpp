/*
 * Ties the names of the vehicle menu commands to functions that open their windows. Each opener
 * creates its window on the stack and runs it modally, so the window is gone when the opener
 * returns. The openers run long after wireVehicles has returned, so the main window, the starter,
 * the data module and the database they refer to must outlive them.
 */
#include "vehicles/wiring.h"

#include "core/base/appexception.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/reportservices.h"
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

// The windows read TDMBuro's vehicle look-ups through its statement functions.
void wireVehicles(TFMain& window, printing::SpreadsheetStarter& starter, TDMBuro& /*buro*/, TDMAuto& autoDM)
{
    MenuOpeners& o = window.openers();
    // d is itself a reference, so capturing it with &d refers to the database and not to this
    // local name. That keeps the openers valid after this function ends.
    db::Database& d = autoDM.mainDM().database();
    o.set(QStringLiteral("NKpp"), [&window, &d](QWidget* owner) {
        // Declared before the window that is given it, so it is destroyed after that window.
        netbrowse::AvahiNetBrowser browser;
        TFKpp w(d, window.messages(), window.appException(), browser, owner);
        w.exec();
    });
    o.set(QStringLiteral("NSch"), [&window, &d](QWidget* owner) {
        TFSchem w(d, window.oper(), window.session(), window.messages(), window.appException(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NModel"), [&window, &d](QWidget* owner) {
        TFModel w(d, window.messages(), window.appException(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NSprA"), [&window, &d](QWidget* owner) {
        TFSpr_Auto w(d, window.session(), window.messages(), window.appException(), window.clock(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NFreight"), [&window, &d](QWidget* owner) {
        TFFreight w(d, window.messages(), window.appException(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NPartn"), [&window, &d](QWidget* owner) {
        TFPartners w(d, window.messages(), window.appException(), window.session().Ini, owner);
        w.exec();
    });
    o.set(QStringLiteral("NTDoc"), [&window, &d](QWidget* owner) {
        TFTpDoc w(d, window.messages(), window.appException(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NImpExp"), [&window, &starter, &autoDM](QWidget* owner) {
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
    // What the vehicle lists, journal and report run on.
    const auto services = [&window, &d, &starter] {
        // Built anew at each opening, so the session and the other parts are asked for at that
        // moment. The openers below capture this function by copy, because the local one ends with
        // wireVehicles.
        return VehicleServices{
            d, window.session(), window.messages(), window.appException(), window.clock(), starter};
    };
    o.set(QStringLiteral("NAbl"), [services](QWidget* owner) {
        TFAutoBlackL w(services(), owner);
        // The maximized flag is added to the state the window already has.
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.exec();
    });
    o.set(QStringLiteral("NTrCard"), [&window, &autoDM, services](QWidget* owner) {
        TFListAutoC w(services(), owner);
        // The list calls this while its own exec() is running, so the reference to w is valid, and
        // w can serve as the editor's parent.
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
            // A preset prepares the editor from the list's data. Without one the editor is opened
            // for issuing a new permanent pass and gets the title for that.
            if (preset)
                editor.preset(*preset);
            else
                editor.setWindowTitle(QStringLiteral("Выдача постоянного транспортного пропуска"));
            editor.exec();
            // Read after exec() has ended and before the editor is destroyed; the list receives
            // the value as the result of the call.
            return editor.CliN;
        };
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.exec();
    });
    o.set(QStringLiteral("NLogT"), [services](QWidget* owner) {
        TFLogAuto w(services(), owner);
        w.exec();
    });
    o.set(QStringLiteral("NRep1"), [&window, &starter](QWidget* owner) {
        TFRepAutoCard w(reportServices(window, starter), owner);
        w.exec();
    });
    // Shared by the menu command, which has no keys to give, and the goods journal, which passes
    // its own filter.
    const auto goodsReport = [&window, &starter](QWidget* owner, const goodsfilter::Keys* keys) {
        TFRepTMC w(reportServices(window, starter), owner);
        // The keys are set before exec(), so the report window comes up with them already filled
        // in.
        if (keys)
            w.Keys->setKeys(*keys);
        w.exec();
    };
    // A null pointer leaves the report's filter as the window itself sets it up.
    o.set(QStringLiteral("NRep2"), [goodsReport](QWidget* owner) { goodsReport(owner, nullptr); });
    o.set(QStringLiteral("NLogIE"), [&window, &d, goodsReport](QWidget* owner) {
        TFLogIE w(d, window.session(), window.messages(), window.appException(), owner);
        // The address of keys may be passed on because the report is modal: the call returns only
        // after that window has closed. The journal is the owner, so the report opens over it.
        w.openReport = [&w, goodsReport](const goodsfilter::Keys& keys) { goodsReport(&w, &keys); };
        w.exec();
    });
}
