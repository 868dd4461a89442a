/*
 * Gives the main menu the functions that open the card windows, each stored under a menu item's
 * name. A window is built on the stack when its opener is called and lives until exec returns.
 */
#include "cards/wiring.h"

#include "cards/TFCardHold.h"
#include "cards/TFFreeCard.h"
#include "cards/TFRegCard.h"
#include "core/base/appexception.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/mainwindow/TFMain.h"
#include "core/reader/TFParam.h"
#include "core/reader/cardreader.h"

CardReader& readerOf(TFMain& window)
{
    // Static because a reference to it is returned; callers without a reader share this one
    // object.
    static NoCardReader none;
    return window.cardReader() ? *window.cardReader() : none;
}

void wireCards(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();
    const MenuOpeners::Opener regCard = [&window](QWidget* owner) {
        TFRegCard reg(window.cardDesk(), readerOf(window), owner);
        // Capturing reg by reference holds because the callback is a member of reg itself.
        reg.readerSettings = [&window, &reg] {
            openReaderSettings(window.mainDM(), window.session(), window.messages(), &reg);
        };
        reg.exec();
    };
    o.set(QStringLiteral("NRegCard"), regCard);

    const MenuOpeners::Opener freeCards = [&window, &starter](QWidget* owner) {
        TFFreeCard list(window.cardDesk(), readerOf(window), starter, window.oper().QMyPlant, owner);
        list.exec();
    };
    o.set(QStringLiteral("NFree"), freeCards);

    o.set(QStringLiteral("NCReturn"), [&window](QWidget* owner) {
        TFCardHold w(window.mainDM().database(), window.messages(), window.appException(), owner);
        w.exec();
    });
}
