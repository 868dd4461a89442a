// An employee's card issue and the permanent vehicle card editor's issue of
// the same free card at the same moment (vehiclecardrace.h).

#include "vehiclecardrace.h"

#include "vehicles/cards/vehicleissue.h"

#include <QTest>

using namespace vehiclerace;

// Sets an employee's issue against vehicleissue::issue for the same free card. The test adds the
// reference rows the form points to, then leaves the rounds to run with two Offices and two
// lambdas: one adds a Round's vehicle, the other fills the form from that Round and issues the
// card.
class TstEditorCardRace : public QObject
{
    Q_OBJECT

private slots:
    void employeeAndVehicle();
};

void TstEditorCardRace::employeeAndVehicle()
{
    const std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    const std::unique_ptr<db::Database> d = t->connect();
    prepare(*d);
    exec(*d, QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD) values (1, 'Основная', 5)"));
    // Works whether or not a model with code 1 is already there; the form below names this model,
    // scheme 1 and partner 1.
    exec(*d,
         QStringLiteral("update or insert into MODEL_BOOK (CODE, NAME) values (1, 'КАМАЗ') matching (CODE)"));
    exec(*d, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (1, 'ООО Партнер')"));
    Office person(*t, Now);
    Office editor(*t, Now);
    // Every question is answered at once without a window, so the issue never waits for an
    // operator; askDate accepts the date it is offered. The hooks keep no state and serve all
    // rounds.
    const vehicleissue::Hooks hooks{.personHits = [](const auto&) { return true; },
                                    .plateListed = [](const QString&) { return true; },
                                    .askMess = [](const desk::MessRequest&) { return 0; },
                                    .checkNoReturn = [](const QString&, const QString&) { return true; },
                                    .askDate = [](const QString&, const QDate& offered) { return offered; }};
    run(
        *d, person, editor,
        [&](const Round& r) {
            // The vehicle carries the same plate, model and surname as the form, and its other
            // text fields are empty strings, not null.
            exec(*d,
                 QStringLiteral(
                     "insert into AUTO_BOOK (CODE, NUM, COD_MOD, F_NAME, FIO_OWN, PASSPORT, S_NAME, M_NAME) "
                     "values (?, ?, 1, 'Иванов', '', '', '', '')"),
                 {r.vehicle, r.plate});
        },
        [&](CardDesk& o, const Round& r) {
            vehicleissue::Form in;
            in.read = r.shown;
            in.hex = cardcode::toHex(r.code);
            in.dec = r.code;
            in.plate = r.plate;
            in.model = 1;
            in.modelName = QStringLiteral("КАМАЗ");
            in.f = QStringLiteral("Иванов");
            in.partner = 1;
            in.partnerName = QStringLiteral("ООО Партнер");
            in.plant = 0;
            in.endDate = Now.date().addDays(1);
            in.endTime = QStringLiteral("10:00");
            in.level = 5;
            in.scheme = 1;
            in.schemeName = QStringLiteral("Основная");
            in.doors = QByteArray(64, '\0');
            in.transportType = AutoType;
            // The issue returns an optional result; run needs only whether there is one.
            return vehicleissue::issue(o, in, hooks).has_value();
        });
}

// Creates a QCoreApplication without a GUI, so nothing called here may open a window.
QTEST_GUILESS_MAIN(TstEditorCardRace)
#include "tst_editorcard_race.moc"
