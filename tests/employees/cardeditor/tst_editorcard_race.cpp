// An employee's card issue and the permanent vehicle card editor's issue of
// the same free card at the same moment, each on its own connection and
// thread: the card never ends with an employee and a vehicle both holding
// it, and every change that committed has its command row.

#include "cardissuesupport.h"

#include "core/cardchange.h"
#include "vehicles/cards/vehicleissue.h"

#include <QTest>

#include <latch>
#include <thread>

using namespace issuetest;

namespace
{

const QDateTime Now(QDate(2025, 3, 15), QTime(10, 20, 30));
constexpr int AutoType = 9;

} // namespace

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
    exec(*d, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, "
                            "'Сотрудник', '1', 'С')"));
    exec(*d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Транспорт', '3', 'Т')"),
         {AutoType});
    exec(*d, QStringLiteral("insert into DOORSTAB (N, OPIS) values (1, 'Ворота')"));
    exec(*d, QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD) values (1, 'Основная', 5)"));
    exec(*d,
         QStringLiteral("update or insert into MODEL_BOOK (CODE, NAME) values (1, 'КАМАЗ') matching (CODE)"));
    exec(*d, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (1, 'ООО Партнер')"));
    Office person(*t, Now);
    Office editor(*t, Now);
    person.messages.defaultAnswer = IMessages::Answer::No;
    editor.messages.defaultAnswer = IMessages::Answer::No;
    const vehicleissue::Hooks hooks{.personHits = [](const auto&) { return true; },
                                    .plateListed = [](const QString&) { return true; },
                                    .askMess = [](const desk::MessRequest&) { return 0; },
                                    .checkNoReturn = [](const QString&, const QString&) { return true; },
                                    .askDate = [](const QString&, const QDate& offered) { return offered; }};
    int both = 0;
    for (int round = 0; round < 200; ++round) {
        const int n = 1000 + round;
        const qint32 code = 0x10000 + round;
        const int uid = 10000 + round;
        const int vehicle = 20000 + round;
        addCard(*d, n, code);
        addPerson(*d, uid, QStringLiteral("1"), 1, QStringLiteral("Водитель%1").arg(round));
        exec(*d,
             QStringLiteral(
                 "insert into AUTO_BOOK (CODE, NUM, COD_MOD, F_NAME, FIO_OWN, PASSPORT, S_NAME, M_NAME) "
                 "values (?, ?, 1, 'Иванов', '', '', '', '')"),
             {vehicle, QStringLiteral("А%1").arg(round)});

        vehicleissue::Form in;
        {
            db::Transaction tr(*d, db::Transaction::ReadOnly);
            in.read = readCardSnapshot(tr, n);
            tr.commit();
        }
        in.hex = cardcode::toHex(code);
        in.dec = code;
        in.plate = QStringLiteral("А%1").arg(round);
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
        person.messages.clear();
        editor.messages.clear();

        bool personIssued = false, vehicleIssued = false;
        std::latch go(2);
        std::thread ta([&] {
            go.arrive_and_wait();
            personIssued =
                person.issue(staff(uid, QStringLiteral("Водитель%1").arg(round), 1), typed(code)).issued;
        });
        std::thread tb([&] {
            go.arrive_and_wait();
            CardDesk o = editor.office();
            vehicleIssued = vehicleissue::issue(o, in, hooks).has_value();
        });
        ta.join();
        tb.join();
        const QString where = QStringLiteral("round %1: %2 / %3")
                                  .arg(round)
                                  .arg(person.messages.texts().join(QLatin1Char('|')),
                                       editor.messages.texts().join(QLatin1Char('|')));
        const int personHolds =
            count(*d, QStringLiteral("select count(*) from PERSONNEL where CLI_N=?"), {n});
        const int vehicleHolds =
            count(*d, QStringLiteral("select count(*) from AUTO_BOOK where CLI_N=?"), {n});
        QVERIFY2(personHolds + vehicleHolds <= 1, qPrintable(where));
        QVERIFY2(personIssued || vehicleIssued, qPrintable(where));
        both += personIssued && vehicleIssued ? 1 : 0;
        QCOMPARE(count(*d, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}),
                 int(personIssued) + int(vehicleIssued));
    }
    qInfo("both issued one after the other in %d of 200 rounds", both);
}

QTEST_GUILESS_MAIN(TstEditorCardRace)
#include "tst_editorcard_race.moc"
