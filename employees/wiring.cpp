#include "employees/wiring.h"

#include "core/TDMOper.h"
#include "core/TFMain.h"
#include "core/TFParam.h"
#include "core/TMainDM.h"
#include "core/cardreader.h"
#include "core/session.h"
#include "employees/TFFreeCard.h"
#include "employees/TFRegCard.h"
#include "employees/TFTermin.h"
#include "employees/checkblock.h"
#include "shared/TFProgress.h"

#include <memory>

namespace
{

// The reader the card windows poll; a closed stand-in when the program has
// none, so that manual entry still works.
class NoReader : public CardReader
{
public:
    bool open(const QString&, QString& reason) override
    {
        reason = QStringLiteral("считыватель не подключен");
        return false;
    }
    void close() override {}
    bool isOpen() const override { return false; }
    QString code() const override { return {}; }
    QString takeCode() override { return {}; }
    void clearCode() override {}
};

CardReader& readerOf(TFMain& window)
{
    static NoReader none;
    return window.cardReader() ? *window.cardReader() : none;
}

NoticeSender senderOf(TFMain& window)
{
    return [&window](int cliN) { return window.ipnsend(cliN); };
}

} // namespace

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter)
{
    MenuOpeners& o = window.openers();

    window.startupHooks().checkBlock = [&window] {
        std::unique_ptr<TFProgress> progress;
        int steps = 0;
        checkblock::Progress p;
        p.start = [&](const QString& caption, int maximum) {
            progress = std::make_unique<TFProgress>(&window);
            progress->start(caption, maximum);
        };
        p.step = [&] { progress->stepIt(++steps % 100 == 0); };
        p.end = [&] { progress.reset(); };
        checkblock::CheckBlock(window.mainDM().database(), window.clock(), p);
    };

    const MenuOpeners::Opener regCard = [&window](QWidget* owner) {
        TFRegCard reg(window.mainDM().database(), window.session(), window.messages(), window.clock(),
                      senderOf(window), readerOf(window), owner);
        reg.readerSettings = [&window, &reg] {
            openReaderSettings(window.mainDM(), window.session(), window.messages(), &reg);
        };
        reg.exec();
    };
    o.set(QStringLiteral("NRegCard"), regCard);
    o.set(QStringLiteral("SBRegCard"), regCard);

    const MenuOpeners::Opener freeCards = [&window, &starter](QWidget* owner) {
        TFFreeCard list(window.mainDM().database(), window.session(), window.messages(), window.clock(),
                        senderOf(window), readerOf(window), starter, window.oper().QMyPlant, owner);
        list.readerSettings = [&window](QWidget* parent) {
            openReaderSettings(window.mainDM(), window.session(), window.messages(), parent);
        };
        list.exec();
    };
    o.set(QStringLiteral("NFree"), freeCards);
    o.set(QStringLiteral("SBFree"), freeCards);

    o.set(QStringLiteral("NTermin"), [&window, &starter](QWidget* owner) {
        TFTermin report(window.mainDM().database(), window.session(), window.messages(), window.clock(),
                        senderOf(window), starter, owner);
        report.exec();
    });
}
