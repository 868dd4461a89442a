#pragma once
// An employee's card issue against a vehicle card issue of the same free
// card at the same moment, each on its own connection and thread, for 200
// rounds: the card never ends with an employee and a vehicle both holding
// it, one of them always gets it, and every change that committed has its
// command row. The caller gives the vehicle's row and its issue.

#include "cardissuesupport.h"

#include "core/cardchange/cardchange.h"

#include <QTest>

#include <functional>
#include <latch>
#include <thread>

namespace vehiclerace
{

using namespace issuetest;

inline const QDateTime Now(QDate(2025, 3, 15), QTime(10, 20, 30));
constexpr int AutoType = 9;

// One round's free card, its would-be holders and the card as both show it.
struct Round {
    int index = 0;
    int n = 0;
    qint32 code = 0;
    int uid = 0;
    int vehicle = 0;
    QString plate;
    CardSnapshot shown;
};

// The employee and transport card types and a door.
inline void prepare(db::Database& d)
{
    exec(d, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, "
                           "'Сотрудник', '1', 'С')"));
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Транспорт', '3', 'Т')"),
         {AutoType});
    exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS) values (1, 'Ворота')"));
}

// addVehicle writes the round's AUTO_BOOK row; issueVehicle issues the card
// to it on the vehicle office's desk and tells whether it did.
inline void run(db::Database& d, Office& person, Office& vehicles,
                const std::function<void(const Round&)>& addVehicle,
                const std::function<bool(CardDesk&, const Round&)>& issueVehicle)
{
    person.messages.defaultAnswer = IMessages::Answer::No;
    vehicles.messages.defaultAnswer = IMessages::Answer::No;
    int both = 0;
    for (int i = 0; i < 200; ++i) {
        Round r{.index = i,
                .n = 1000 + i,
                .code = 0x10000 + i,
                .uid = 10000 + i,
                .vehicle = 20000 + i,
                .plate = QStringLiteral("А%1").arg(i),
                .shown = {}};
        const QString driver = QStringLiteral("Водитель%1").arg(i);
        addCard(d, r.n, r.code);
        addPerson(d, r.uid, QStringLiteral("1"), 1, driver);
        addVehicle(r);
        {
            db::Transaction tr(d, db::Transaction::ReadOnly);
            r.shown = readCardSnapshot(tr, r.n);
            tr.commit();
        }
        person.messages.clear();
        vehicles.messages.clear();

        bool personIssued = false, vehicleIssued = false;
        std::latch go(2);
        std::thread ta([&] {
            go.arrive_and_wait();
            personIssued = person.issue(staff(r.uid, driver, 1), typed(r.code)).issued;
        });
        std::thread tb([&] {
            go.arrive_and_wait();
            CardDesk o = vehicles.office();
            vehicleIssued = issueVehicle(o, r);
        });
        ta.join();
        tb.join();
        const QString where = QStringLiteral("round %1: %2 / %3")
                                  .arg(i)
                                  .arg(person.messages.texts().join(QLatin1Char('|')),
                                       vehicles.messages.texts().join(QLatin1Char('|')));
        const int personHolds =
            count(d, QStringLiteral("select count(*) from PERSONNEL where CLI_N=?"), {r.n});
        const int vehicleHolds =
            count(d, QStringLiteral("select count(*) from AUTO_BOOK where CLI_N=?"), {r.n});
        QVERIFY2(personHolds + vehicleHolds <= 1, qPrintable(where));
        QVERIFY2(personIssued || vehicleIssued, qPrintable(where));
        both += personIssued && vehicleIssued ? 1 : 0;
        QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {r.n}),
                 int(personIssued) + int(vehicleIssued));
    }
    qInfo("both issued one after the other in %d of 200 rounds", both);
}

} // namespace vehiclerace
