// Desks at the same moment, each on its own connection and thread: two issue
// one free card to two vehicles, two withdraw one pass, four draw paper pass
// numbers, two enter the same new plate (a card pass each, a goods-out
// document each). Every round ends whole: one winner, the other refused with
// no row of its own; a new plate goes into the vehicle book once.

#include "desksupport.h"

#include "support/together.h"
#include "vehicles/TFMess.h"
#include "vehicles/desk/checkcar.h"
#include "vehicles/desk/paperpass.h"
#include "vehicles/desk/tempcard.h"
#include "vehicles/desk/withdrawal.h"
#include "vehicles/goods/goodsdoc.h"

#include <QSet>
#include <QTest>

#include <latch>
#include <mutex>
#include <thread>

using namespace desktest;

namespace
{

// paperNumbersNeverTwice splits this among its four threads and expects exactly Rounds numbers
// back, so keep it a multiple of four: 200 / 4 is 50 draws each, while 202 would still draw 200
// and miss the count.
constexpr int Rounds = 200;

// A second workstation on the desk's database.
struct Station {
    // dm is given session, messages, launcher and clock, so it must stay declared after them:
    // members are built in order of declaration and destroyed in reverse.
    explicit Station(const testsupport::TestDb& t) : dm(session, messages, launcher, clock)
    {
        session.OperFio = QStringLiteral("Сидоров С.С.");
        session.LocalHostName = QStringLiteral("kpp-2");
        session.OperPriv = QStringLiteral("GH");
        // The parameters are those of the test's own database, so the stations contend for the
        // same rows, each through a connection of its own.
        dm.connect(t.params());
    }
    // The last member is a callback that notes the number it gets in sent and returns 1. It
    // captures this, so the CardDesk must not outlive its Station.
    CardDesk env()
    {
        return {dm.database(), session, messages, clock, [this](int n) {
                    sent << n;
                    return 1;
                }};
    }
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    TMainDM dm;
    QList<int> sent;
};

using testsupport::together;

// Undoes a round but keeps the cards and vehicles added before the loop: the journals are emptied,
// vehicles lose their card and card 5 is free again. No other card is restored, so a test that
// uses more must clean up itself, as samePlateAtTwoDesks does.
void reset(db::Database& d)
{
    for (const char* t : {"DBCMDS", "HIST_USER", "CARDLOG_AUTO", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    exec(d, QStringLiteral("update AUTO_BOOK set CLI_N=null"));
    exec(d,
         QStringLiteral("update CLITAB set F_NAME='Свободная карта', LEVEL_KD=32, CLI_KIND=null where N=5"));
}

} // namespace

// Each test opens one database through Desk and gives the competing side a Station on it. The
// racing lambdas only store their results in locals; the outcome checks come after the race, on
// the test's own thread, because a failing QVERIFY or QCOMPARE returns from the function it stands
// in.
class TstDeskConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void oneCardToTwoVehicles();
    void twoDesksWithdrawOnePass();
    void paperNumbersNeverTwice();
    void samePlateAtTwoDesks();
};

// Which side wins is left open, so the expectations follow okA: if it is true, card 5 must sit on
// vehicle 10 and the refusal must be at the other station; if false, on vehicle 11 with the
// refusal in the desk's own messages.
void TstDeskConcurrency::oneCardToTwoVehicles()
{
    Desk f;
    Station other(*f.t);
    db::Database& d = f.d();
    addCard(d, 5);
    addVehicle(d, 10);
    addVehicle(d, 11, QStringLiteral("В777ОР"));
    f.messages.defaultAnswer = IMessages::Answer::No;
    other.messages.defaultAnswer = IMessages::Answer::No;
    for (int round = 0; round < Rounds; ++round) {
        reset(d);
        // The loser must have exactly one message at the end of the round, so texts of earlier
        // rounds have to go.
        f.messages.clear();
        other.messages.clear();
        const tempcard::Input a = f.input(5, 10);
        const tempcard::Input b = f.input(5, 11, QStringLiteral("В777ОР"));
        bool okA = false, okB = false;
        CardDesk da = f.env();
        CardDesk db = other.env();
        // Each flag is written by one thread and read after the race, so neither needs a lock.
        together([&] { okA = tempcard::issue(da, a, f.options()); },
                 [&] { okB = tempcard::issue(db, b, f.options()); });
        // Inequality fails both ways: when the two sides win together and when both are refused.
        QVERIFY2(okA != okB, qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(count(d, QStringLiteral("select count(*) from AUTO_BOOK where CLI_N=5")), 1);
        QCOMPARE(value(d, QStringLiteral("select CODE from AUTO_BOOK where CLI_N=5")).toInt(), okA ? 10 : 11);
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO where DT_RETURN is null")), 1);
        // With one open row counted above, a total of one also rules out a closed row left by the
        // loser.
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO")), 1);
        QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 1);
        QCOMPARE(count(d, QStringLiteral("select count(*) from HIST_USER")), 1);
        const QStringList loser = okA ? other.messages.texts() : f.messages.texts();
        QCOMPARE(loser.size(), 1);
    }
}

// The pass is issued and looked up before the race, and both sides get the same copy, as if each
// desk had found it while it was still out. It is therefore withdraw itself that has to notice
// that the pass is already gone.
void TstDeskConcurrency::twoDesksWithdrawOnePass()
{
    Desk f;
    Station other(*f.t);
    db::Database& d = f.d();
    addCard(d, 5);
    addVehicle(d, 10);
    for (int round = 0; round < Rounds; ++round) {
        reset(d);
        CardDesk da = f.env();
        QVERIFY(tempcard::issue(da, f.input(5, 10), f.options()));
        f.messages.clear();
        // The lookup ends with a commit before the race, so this transaction is no longer open on
        // the desk's connection when withdraw starts. Dereferencing pass relies on the issue
        // verified above.
        db::Transaction tr(d, db::Transaction::ReadOnly);
        const withdrawal::Pass pass = *withdrawal::find(tr, {.paper = false, .card = true, .dec = 50}).pass;
        tr.commit();
        bool okA = false, okB = false;
        CardDesk db = other.env();
        // The hex text is the same code that find was given: 0x32 is 3 * 16 + 2 = 50.
        const withdrawal::Withdraw w{.moment = f.clock.now(), .hex = QStringLiteral("00000032")};
        together([&] { okA = withdrawal::withdraw(da, pass, w); },
                 [&] { okB = withdrawal::withdraw(db, pass, w); });
        QVERIFY2(okA != okB, qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO where DT_RETURN is null")), 0);
        // The issue at the start of the round writes to HIST_USER as well, so the event code
        // singles out the withdrawal.
        QCOMPARE(count(d, QStringLiteral("select count(*) from HIST_USER where COD_EVENT=11")), 1);
        // One command comes from the issue, as oneCardToTwoVehicles counts, and one from the
        // withdrawal that won.
        QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 2);
        other.messages.clear();
    }
}

// There is no reset between draws: the numbers must stay distinct over the whole run, not just
// within one round.
void TstDeskConcurrency::paperNumbersNeverTwice()
{
    Desk f;
    std::vector<std::unique_ptr<Station>> desks;
    // Holding the stations by pointer keeps each at a fixed address while the vector grows.
    for (int i = 0; i < 4; ++i)
        desks.push_back(std::make_unique<Station>(*f.t));
    paperpass::Input in;
    in.plate = QStringLiteral("А123ВС");
    in.mark = QStringLiteral("КАМАЗ");
    in.f = QStringLiteral("Иванов");
    in.start = in.end = f.clock.now();
    QList<QStringList> drawn(4);
    // Holds every thread until all four have arrived, so that the first one started cannot finish
    // its draws before the last begins.
    std::latch go(4);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it. Each thread appends to its own
    // element of drawn, which already has its four lists and is not resized.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            for (int round = 0; round < Rounds / 4; ++round)
                drawn[i] << paperpass::writeJournal(desks[i]->dm.database(), in, desks[i]->session, f.clock);
        });
    for (std::thread& t : threads)
        t.join();
    // A set drops repeats, so a single number drawn twice would leave 199 instead of 200.
    QSet<QString> all;
    for (const QStringList& numbers : drawn)
        for (const QString& n : numbers)
            all.insert(n);
    QCOMPARE(all.size(), Rounds);
    QCOMPARE(count(f.d(), QStringLiteral("select count(distinct NUMBER_) from CARDLOG_AUTO")), Rounds);
}

// Each round holds two races on one plate. In the first, both sides obtain the vehicle and try to
// put cards 5 and 6 on it, and one must fail; in the second, both save a goods document and both
// must succeed, though just one adds the vehicle.
void TstDeskConcurrency::samePlateAtTwoDesks()
{
    Desk f;
    Station other(*f.t);
    db::Database& d = f.d();
    addCard(d, 5);
    addCard(d, 6);
    const QString plate = QStringLiteral("Н001НН");
    const desk::CarInput car{
        plate,     QStringLiteral("Иванов"),      QStringLiteral("Петр"),        QStringLiteral("Сергеевич"),
        QString(), QStringLiteral("ООО Ромашка"), QStringLiteral("4500 123456"), 3};
    QStringList asked;
    // Both threads may call ask, and QStringList is not safe for concurrent writes.
    std::mutex askedLock;
    const desk::AskMess ask = [&](const desk::MessRequest& r) {
        const std::lock_guard<std::mutex> hold(askedLock);
        asked << r.lines;
        return int(TFMess::Cancel);
    };
    auto noBusy = [&] {
        for (const QStringList& texts : {f.messages.texts(), other.messages.texts()})
            QVERIFY2(!texts.contains(CardChange::busyText()), qPrintable(texts.join('\n')));
    };
    for (int round = 0; round < Rounds / 2; ++round) {
        for (const char* t : {"DBCMDS", "HIST_USER", "CARDLOG_AUTO", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS",
                              "IMP_EXP_FREIGHT"})
            exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        exec(d, QStringLiteral("delete from AUTO_BOOK where NUM=?"), {plate});
        exec(d,
             QStringLiteral("update CLITAB set F_NAME='Свободная карта', LEVEL_KD=32, CLI_KIND=null where N "
                            "in (5, 6)"));
        f.messages.clear();
        other.messages.clear();
        const QString label = QStringLiteral("round %1").arg(round);

        // A card pass each: the book's vehicle, the open-pass question
        // answered "cancel" when the vehicle already holds a card, the issue.
        tempcard::Input inA = f.input(5, 0, plate);
        tempcard::Input inB = f.input(6, 0, plate);
        bool okA = false, okB = false;
        CardDesk da = f.env();
        CardDesk dbB = other.env();
        // CheckCar runs in a transaction of its own, committed before the vehicle's card is read.
        // If the vehicle already holds a card, the && skips issue, and ok stays false without a
        // message from it.
        auto pass = [&](CardDesk& desk, tempcard::Input& in, bool& ok) {
            db::Transaction tr(desk.database);
            in.vehicleCode = desk::CheckCar(tr, car, ask);
            tr.commit();
            in.vehicleCard = tempcard::vehicleCard(desk.database, in.vehicleCode);
            ok = *in.vehicleCard == 0 && tempcard::issue(desk, in, f.options());
        };
        together([&] { pass(da, inA, okA); }, [&] { pass(dbB, inB, okB); });
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join('\n')));
        QCOMPARE(count(d, QStringLiteral("select count(*) from AUTO_BOOK where NUM=?"), {plate}), 1);
        QVERIFY2(inA.vehicleCode == inB.vehicleCode && inA.vehicleCode > 0, qPrintable(label));
        noBusy();
        QVERIFY2(okA != okB, qPrintable(label));
        // The card issued is the vehicle's; the other card wrote nothing.
        const int issued = okA ? 5 : 6;
        QCOMPARE(value(d, QStringLiteral("select CLI_N from AUTO_BOOK where NUM=?"), {plate}).toInt(),
                 issued);
        QCOMPARE(dump(d, QStringLiteral("select CLI_N from CARDLOG_AUTO")),
                 QStringList{QString::number(issued)});
        QCOMPARE(value(d, QStringLiteral("select F_NAME from CLITAB where N=?"), {okA ? 6 : 5}).toString(),
                 CardStateName(CardState::Free));
        const QStringList loser = okA ? other.messages.texts() : f.messages.texts();
        // There are two ways to lose: the side read the vehicle's card after the winner's commit
        // and stopped silently, or it read 0 before that and issue refused because the vehicle had
        // changed.
        QVERIFY2(loser.isEmpty() || loser == QStringList{tempcard::vehicleChangedText()}, qPrintable(label));

        // A goods-out document each, the plate new again.
        exec(d, QStringLiteral("update AUTO_BOOK set CLI_N=null"));
        exec(d, QStringLiteral("delete from AUTO_BOOK where NUM=?"), {plate});
        f.messages.clear();
        other.messages.clear();
        goodsdoc::Header h;
        h.plate = plate;
        h.model = 3;
        h.driver = QStringLiteral("Иванов Петр");
        h.docType = 1;
        goodsdoc::Saved sa, sb;
        goodsdoc::Context ca{d, f.session, f.messages, f.clock, QString()};
        goodsdoc::Context cb{other.dm.database(), other.session, other.messages, other.clock, QString()};
        together([&] { sa = goodsdoc::save(ca, goodsdoc::Direction::Out, h, 0); },
                 [&] { sb = goodsdoc::save(cb, goodsdoc::Direction::Out, h, 0); });
        QVERIFY2(sa.done && sb.done,
                 qPrintable(label + f.messages.texts().join('\n') + other.messages.texts().join('\n')));
        QCOMPARE(count(d, QStringLiteral("select count(*) from AUTO_BOOK where NUM=?"), {plate}), 1);
        // Exactly one save may report that it added the vehicle, so the two flags add up to 1.
        QCOMPARE(int(sa.carAdded) + int(sb.carAdded), 1);
        QCOMPARE(count(d, QStringLiteral("select count(*) from IMP_EXP_FREIGHT")), 2);
        noBusy();
    }
}

QTEST_GUILESS_MAIN(TstDeskConcurrency)
#include "tst_desk_concurrency.moc"
