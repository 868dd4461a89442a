// The vehicle card editor's annulment on one workstation against a save or
// an unblock from an editor on another that shows the card as it was: 200
// rounds each; the stale one is refused, never a free card below level 32,
// one command row and one notice a change.

#include "core/coresupport.h"

#include "core/cardchange/cardchange.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "vehicles/cards/vehiclecard.h"

#include <QTest>

#include <atomic>
#include <latch>
#include <thread>

namespace
{

using coretest::exec;
using vehiclecard::Shown;

constexpr int Transport = 9;
constexpr int Rounds = 200;

QVariant value(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const QVariant v = db::scalar(tr, sql, params);
    tr.commit();
    return v;
}

struct Workstation {
    explicit Workstation(const testsupport::TestDb& t) : dm(session, messages, launcher, clock)
    {
        session.OperFio = QStringLiteral("Петров П.П.");
        session.OperPriv = QStringLiteral("H");
        session.LocalHostName = QStringLiteral("PC-1");
        dm.connect(t.params());
    }
    CardDesk desk()
    {
        return {dm.database(), session, messages, clock, [this](int) {
                    ++sent;
                    return 1;
                }};
    }
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    TMainDM dm;
    std::atomic<int> sent = 0;
};

Shown shownOf(int n, int level)
{
    return {.cliN = n,
            .plate = QStringLiteral("А%1").arg(n),
            .level = level,
            .scheme = QStringLiteral("Склад"),
            .number = QStringLiteral("Т%1").arg(n),
            .hex = QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper(),
            .mark = QStringLiteral("КАМАЗ")};
}

} // namespace

class TstVehicleCardRace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void annulmentAgainstStaleEditor_data();
    void annulmentAgainstStaleEditor();

private:
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_d;
};

void TstVehicleCardRace::initTestCase()
{
    m_t = coretest::schemaDb();
    m_d = m_t->connect();
    exec(*m_d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Транспорт', '3', 'Т')"),
         {Transport});
    exec(*m_d, QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD) values (1, 'Склад', 7)"));
}

void TstVehicleCardRace::annulmentAgainstStaleEditor_data()
{
    QTest::addColumn<bool>("unblock"); // else a save
    QTest::newRow("save") << false;
    QTest::newRow("unblock") << true;
}

void TstVehicleCardRace::annulmentAgainstStaleEditor()
{
    QFETCH(bool, unblock);
    const int level = unblock ? 32 : 7;
    const int base = unblock ? 20000 : 10000;
    for (int round = 1; round <= Rounds; ++round) {
        const int n = base + round;
        exec(*m_d,
             QStringLiteral(
                 "insert into CLITAB (N, CODE, NUM_KD, F_NAME, H_PHONE, LEVEL_KD, CLI_KIND, NUMBER_, "
                 "CELLPOSITION, FIRM_ID) values (?, ?, ?, ?, 'Склад', ?, ?, ?, ?, 0)"),
             {n, n, QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper(),
              QStringLiteral("А%1").arg(n), level, Transport, QStringLiteral("Т%1").arg(n),
              QStringLiteral("Т%1").arg(n)});
    }
    Workstation wa(*m_t);
    Workstation wb(*m_t);
    CardDesk da = wa.desk();
    CardDesk db = wb.desk();
    int doneA = 0, doneB = 0;
    for (int round = 1; round <= Rounds; ++round) {
        const int n = base + round;
        bool annulled = false;
        bool changed = false;
        std::latch start(2);
        std::thread ta([&] {
            start.arrive_and_wait();
            annulled = vehiclecard::annul(da, shownOf(n, level), Transport, QString());
        });
        std::thread tb([&] {
            start.arrive_and_wait();
            Shown s = shownOf(n, level);
            if (unblock) {
                changed = vehiclecard::unblock(db, s, 1, QStringLiteral("Склад")).has_value();
            } else {
                vehiclecard::Edit e{.plate = s.plate, .number = s.number, .scheme = s.scheme, .level = level};
                changed = vehiclecard::save(db, s, e, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
            }
        });
        ta.join();
        tb.join();
        doneA += annulled;
        doneB += changed;
        const QString fName =
            value(*m_d, QStringLiteral("select F_NAME from CLITAB where N=?"), {n}).toString();
        const int stored = value(*m_d, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {n}).toInt();
        // Never a free card below 32; a change after the annulment refused.
        if (fName == QStringLiteral("Свободная карта"))
            QCOMPARE(stored, 32);
        QCOMPARE(annulled, fName == QStringLiteral("Свободная карта"));
        if (unblock)
            QVERIFY2(!(annulled && changed), qPrintable(QString::number(round)));
        QCOMPARE(value(*m_d, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}).toInt(),
                 int(annulled) + int(changed));
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(wa.sent.load(), doneA);
    QCOMPARE(wb.sent.load(), doneB);
    QVERIFY(doneA > 0);
    for (const ScriptedMessages::Shown& m : wa.messages.shown + wb.messages.shown)
        if (m.kind != IMessages::Kind::Question && m.text != QStringLiteral("Карта аннулирована.") &&
            m.text != QStringLiteral("Запись выполнена."))
            QVERIFY2(m.text == CardChange::changedText() || m.text == CardChange::busyText(),
                     qPrintable(m.text));
}

QTEST_GUILESS_MAIN(TstVehicleCardRace)
#include "tst_vehiclecard_race.moc"
