// Two desks, each on its own connection and thread, save documents with
// their lines and confirm them at the same moment: every document gets a
// code of its own, every line stays under its own header, nothing is lost.

#include "../desk/desksupport.h"
#include "goodssupport.h"

#include "vehicles/goods/goodsdoc.h"

#include <QSet>
#include <QTest>

#include <latch>
#include <thread>

using namespace desktest;
using namespace goodsdoc;

namespace
{

constexpr int Rounds = 200;

struct Station {
    explicit Station(const testsupport::TestDb& t) : dm(session, messages, launcher, clock)
    {
        session.OperFio = QStringLiteral("Сидоров С.С.");
        session.LocalHostName = QStringLiteral("kpp-2");
        session.OperPriv = QStringLiteral("O");
        dm.connect(t.params());
    }
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    TMainDM dm;
};

// One document: saved, two lines, saved again, confirmed. Its code and the
// goods of its lines are written down for the checks.
struct Run {
    int code = 0;
    bool confirmed = false;
};

Run document(Context& c, Direction dir, int goods)
{
    Header h;
    h.plate = QStringLiteral("А123ВС");
    h.model = 3;
    h.driver = QStringLiteral("Иванов Петр");
    h.docType = 1;
    h.pass.paperNumber = dir == Direction::In ? 7 : 0;
    Run r;
    r.code = save(c, dir, h, 0).code;
    addLine(c.database, r.code, goods, 1);
    addLine(c.database, r.code, goods, 2);
    h.numDoc = QString::number(r.code);
    if (save(c, dir, h, r.code).code != r.code)
        return r;
    r.confirmed = confirm(c, r.code);
    return r;
}

} // namespace

class TstGoodsDocConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void twoDesksSaveAndConfirm();
};

void TstGoodsDocConcurrency::twoDesksSaveAndConfirm()
{
    Desk f;
    Station other(*f.t);
    goodstest::addBooks(f.d());
    addVehicle(f.d(), 10);
    Context ca{f.d(), f.session, f.messages, f.clock, QStringLiteral("КПП-1")};
    Context cb{other.dm.database(), other.session, other.messages, other.clock, QStringLiteral("КПП-2")};
    QSet<int> codes;
    for (int round = 0; round < Rounds; ++round) {
        Run a, b;
        std::latch go(2);
        std::thread ta([&] {
            go.arrive_and_wait();
            a = document(ca, Direction::In, 1);
        });
        std::thread tb([&] {
            go.arrive_and_wait();
            b = document(cb, Direction::Out, 2);
        });
        ta.join();
        tb.join();
        const QString at = QStringLiteral("round %1").arg(round);
        QVERIFY2(a.confirmed && b.confirmed, qPrintable(at));
        QVERIFY2(a.code != b.code && !codes.contains(a.code) && !codes.contains(b.code), qPrintable(at));
        codes << a.code << b.code;
    }
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(other.messages.shown.isEmpty());
    db::Database& d = f.d();
    QCOMPARE(count(d, QStringLiteral("select count(*) from IMP_EXP_FREIGHT where RATIFY='1'")), 2 * Rounds);
    QCOMPARE(count(d, QStringLiteral("select count(distinct CODE) from IMP_EXP_FREIGHT")), 2 * Rounds);
    // Each header keeps its own number, its direction's goods and two lines.
    QCOMPARE(count(d, QStringLiteral("select count(*) from IMP_EXP_FREIGHT where NUM_DOC<>cast(CODE as "
                                     "varchar(20))")),
             0);
    QCOMPARE(count(d, QStringLiteral("select count(*) from POS_IMPEXP p join IMP_EXP_FREIGHT h on "
                                     "p.COD_IE=h.CODE where p.COD_FR=case h.TP when '0' then 1 else 2 end")),
             4 * Rounds);
    QCOMPARE(count(d, QStringLiteral("select count(*) from (select COD_IE from POS_IMPEXP group by COD_IE "
                                     "having count(*)=2 and sum(QUANTITY)=3)")),
             2 * Rounds);
    QCOMPARE(count(d, QStringLiteral("select count(*) from AUTO_BOOK")), 1);
}

QTEST_GUILESS_MAIN(TstGoodsDocConcurrency)
#include "tst_goodsdoc_concurrency.moc"
