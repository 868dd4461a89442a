// An employee's card issue and a vehicle desk's issue of the same free card
// at the same moment (vehiclecardrace.h).

#include "vehiclecardrace.h"

#include "vehicles/desk/tempcard.h"

#include <QTest>

using namespace vehiclerace;

// Sets an employee's issue against tempcard::issue for the same free card. The work of the rounds
// is left to run, which gets two Offices and two lambdas: one adds the vehicle of a Round, the
// other fills the desk's input from that Round and issues the card.
class TstDeskCardRace : public QObject
{
    Q_OBJECT

private slots:
    void employeeAndVehicle();
};

void TstDeskCardRace::employeeAndVehicle()
{
    const std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    const std::unique_ptr<db::Database> d = t->connect();
    prepare(*d);
    Office person(*t, Now);
    Office desk(*t, Now);
    run(
        *d, person, desk,
        [&](const Round& r) {
            // CODE and NUM must be the vehicle code and plate that the issue below passes.
            exec(*d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (?, ?, 1)"),
                 {r.vehicle, r.plate});
        },
        [](CardDesk& o, const Round& r) {
            tempcard::Input in;
            in.shown = r.shown;
            // Both forms come from one code, so they name the same card.
            in.hex = cardcode::toHex(r.code);
            in.dec = r.code;
            in.vehicleCode = r.vehicle;
            in.plate = r.plate;
            in.mark = QStringLiteral("КАМАЗ");
            in.f = QStringLiteral("Иванов");
            in.level = 5;
            in.end = Now.addDays(1);
            in.doorMask = QByteArray(64, '\0');
            return tempcard::issue(o, in, {.transportType = AutoType, .prefix = QStringLiteral("Т")});
        });
}

QTEST_GUILESS_MAIN(TstDeskCardRace)
#include "tst_deskcard_race.moc"
