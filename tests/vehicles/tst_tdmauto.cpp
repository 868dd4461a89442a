// The vehicle data module's look-ups by card.

#include "core/coresupport.h"

#include "core/TMainDM.h"
#include "core/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "vehicles/TDMAuto.h"

#include <QTest>

class TstTDMAuto : public QObject
{
    Q_OBJECT

private slots:
    void vehiclesAndOpenPassesOfACard();
};

void TstTDMAuto::vehiclesAndOpenPassesOfACard()
{
    auto t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(t->params());
    db::Database& d = dm.database();
    coretest::exec(
        d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N, COD_MOD) values (10, 'А123ВС', 5, 3)"));
    coretest::exec(
        d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N, COD_MOD) values (11, 'В777ОР', 6, 4)"));
    coretest::exec(d, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, CLI_N, NUMBER_, COMM) "
                                     "values (1, 'А123ВС', 'КАМАЗ', 5, 'T-1', 'рейс')"));
    coretest::exec(d, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, CLI_N, DT_RETURN) "
                                     "values (2, 'А123ВС', 5, '2024-01-01')"));

    TDMAuto autoDM(dm);
    const QList<TDMAuto::Vehicle> vehicles = autoDM.autoByCli(5);
    QCOMPARE(vehicles.size(), 1);
    QCOMPARE(vehicles.first().code, 10);
    QCOMPARE(vehicles.first().num, QStringLiteral("А123ВС"));
    QCOMPARE(vehicles.first().codMod, 3);

    const QList<TDMAuto::OpenPass> passes = autoDM.logCli(5);
    QCOMPARE(passes.size(), 1);
    QCOMPARE(passes.first().code, 1);
    QCOMPARE(passes.first().gn, QStringLiteral("А123ВС"));
    QCOMPARE(passes.first().mark, QStringLiteral("КАМАЗ"));
    QCOMPARE(passes.first().number, QStringLiteral("T-1"));
    QCOMPARE(passes.first().comm, QStringLiteral("рейс"));
    QVERIFY(autoDM.logCli(6).isEmpty());
}

QTEST_GUILESS_MAIN(TstTDMAuto)
#include "tst_tdmauto.moc"
