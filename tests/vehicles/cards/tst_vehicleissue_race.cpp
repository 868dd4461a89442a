// The permanent vehicle card editor and the vehicle pass desk issue one free
// card to two vehicles at the same moment, each on its own connection and
// thread: one vehicle holds the card, one journal row, one command row.

#include "../desk/desksupport.h"

#include "vehicles/cards/vehicleissue.h"

#include <QTest>

#include <latch>
#include <thread>

using namespace desktest;

namespace
{

// The desk's workstation on the editor's database.
struct Station {
    // A second workstation for the same database: it only connects and leaves the schema and books
    // as the Desk made them, since a second prepare() would fail on objects that already exist.
    explicit Station(const testsupport::TestDb& t) : dm(session, messages, launcher, clock)
    {
        // Operator and workstation name differ from those in Desk, so the two sides act as two
        // people at two machines.
        session.OperFio = QStringLiteral("Сидоров С.С.");
        session.LocalHostName = QStringLiteral("kpp-2");
        session.OperPriv = QStringLiteral("GH");
        dm.connect(t.params());
    }
    // The notice callback captures this, so the Station must outlive the CardDesk it returns. Each
    // side appends to its own list, and the totals are read only after both threads have ended.
    CardDesk env()
    {
        return {dm.database(), session, messages, clock, [this](int n) {
                    sent << n;
                    return 1;
                }};
    }
    // Members are built in this order, and dm is constructed from the four above it, so it has to
    // stay below them.
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    TMainDM dm;
    QList<int> sent;
};

// Fills the editor's form for card 5 and the vehicle that addVehicle makes by default. The
// snapshot is read in a transaction that ends here, so the form carries the card as it was before
// the race, not as it is when issue() runs.
vehicleissue::Form editorForm(Desk& f)
{
    vehicleissue::Form fm;
    {
        db::Transaction tr(f.d(), db::Transaction::ReadOnly);
        fm.read = readCardSnapshot(tr, 5);
        tr.commit();
    }
    // addCard gives card N the code N*10, hence 50 for card 5.
    fm.hex = cardcode::toHex(50);
    fm.dec = 50;
    fm.plate = QStringLiteral("А123ВС");
    fm.model = 3;
    fm.modelName = QStringLiteral("КАМАЗ");
    fm.owner = QStringLiteral("ООО Ромашка");
    fm.f = QStringLiteral("Иванов");
    fm.i = QStringLiteral("Петр");
    fm.o = QStringLiteral("Сергеевич");
    fm.passport = QStringLiteral("4500 123456");
    fm.partner = 4;
    fm.partnerName = QStringLiteral("ООО Партнер");
    fm.plant = 0;
    fm.endDate = QDate(2025, 6, 1);
    fm.endTime = QStringLiteral("12:00");
    fm.level = 7;
    fm.scheme = 1;
    fm.schemeName = QStringLiteral("Основная");
    fm.doors = QByteArray(64, '\0');
    fm.transportType = AutoType;
    return fm;
}

// Hooks that let every check pass and keep the offered date. They hold no state, so the editor's
// thread can call them without a lock.
vehicleissue::Hooks goOn()
{
    return {.personHits = [](const auto&) { return true; },
            .plateListed = [](const QString&) { return true; },
            .askMess = [](const desk::MessRequest&) { return 0; },
            .checkNoReturn = [](const QString&, const QString&) { return true; },
            .askDate = [](const QString&, const QDate& offered) { return offered; }};
}

} // namespace

class TstVehicleIssueRace : public QObject
{
    Q_OBJECT

private slots:
    void editorAndDesk();
};

// Each round puts the tables back to one free card and two vehicles without a card, starts both
// issues together and checks that one side won and the other left no trace. Which side wins is
// open, so the checks follow okA.
void TstVehicleIssueRace::editorAndDesk()
{
    Desk f;
    // Declared after f, so it is destroyed first and its connection closes while the test database
    // still exists.
    Station other(*f.t);
    db::Database& d = f.d();
    exec(d, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (4, 'ООО Партнер')"));
    addCard(d, 5);
    // Vehicle 10 has the default plate and belongs to the editor's form; vehicle 11 is the one the
    // desk asks for.
    addVehicle(d, 10);
    addVehicle(d, 11, QStringLiteral("В777ОР"));
    f.messages.defaultAnswer = IMessages::Answer::No;
    other.messages.defaultAnswer = IMessages::Answer::No;
    const vehicleissue::Hooks hooks = goOn();
    for (int round = 0; round < 200; ++round) {
        for (const char* t : {"DBCMDS", "HIST_USER", "CARDLOG_AUTO", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS"})
            exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        exec(d, QStringLiteral("update AUTO_BOOK set CLI_N=null"));
        // Gives card 5 the free name and level 32 again, as addCard first wrote them.
        exec(d, QStringLiteral(
                    "update CLITAB set F_NAME='Свободная карта', LEVEL_KD=32, CLI_KIND=null where N=5"));
        f.messages.clear();
        other.messages.clear();
        // Both inputs are read anew after the reset and before the threads start: they must show
        // the card as free, and they use the connection that thread ta works on afterwards.
        vehicleissue::Form a = editorForm(f);
        const tempcard::Input b = f.input(5, 11, QStringLiteral("В777ОР"));
        bool okA = false, okB = false;
        CardDesk da = f.env();
        CardDesk db = other.env();
        // Each thread counts down and waits for the other, so the time taken to start a thread
        // doesn't give one side a lead.
        std::latch go(2);
        std::thread ta([&] {
            go.arrive_and_wait();
            okA = vehicleissue::issue(da, a, hooks).has_value();
        });
        std::thread tb([&] {
            go.arrive_and_wait();
            okB = tempcard::issue(db, b, f.options());
        });
        // Both joins come before okA, okB, the messages and d are touched here, as the threads
        // write the first three and ta works on d's connection.
        ta.join();
        tb.join();
        const QString where = QStringLiteral("round %1: %2 / %3")
                                  .arg(round)
                                  .arg(f.messages.texts().join(QLatin1Char('|')),
                                       other.messages.texts().join(QLatin1Char('|')));
        // Equal results are wrong either way: two successes give the card out twice, two refusals
        // leave it unissued.
        QVERIFY2(okA != okB, qPrintable(where));
        QCOMPARE(count(d, QStringLiteral("select count(*) from AUTO_BOOK where CLI_N=5")), 1);
        QCOMPARE(value(d, QStringLiteral("select CODE from AUTO_BOOK where CLI_N=5")).toInt(), okA ? 10 : 11);
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO")), 1);
        QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 1);
        // The sent lists aren't cleared between rounds, so the total grows by one each time: 1
        // after round 0, 200 after round 199. A notice from the losing side would make it too
        // large.
        QCOMPARE(f.sent.size() + other.sent.size(), round + 1);
    }
}

QTEST_GUILESS_MAIN(TstVehicleIssueRace)
#include "tst_vehicleissue_race.moc"
