#pragma once
// A workstation at the vehicle pass desk on a fresh database: the transport
// type (prefix "Т"), three doors, a scheme, makes, free cards, and the
// desk's input for a vehicle card pass.

#include "../vehiclesupport.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/desk/tempcard.h"

#include <QStringList>

namespace desktest
{

constexpr int AutoType = 9;  // prefix "Т"
constexpr int StaffType = 5; // prefix "AB"

using vehicletest::exec;
using vehicletest::rows;
using vehicletest::value;

// Also fits any single number: the first value is converted with toInt, so a null or a text that
// isn't a number gives 0.
inline int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return value(d, sql, params).toInt();
}

// Rows as text, NULL shown as <null>.
inline QStringList dump(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    // One string for each row, its cells joined by a bar, as in "10|1". Dates keep their
    // milliseconds, so two moments within one second still differ.
    QStringList out;
    for (const QVariantList& row : rows(d, sql, params)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>")
                      : v.typeId() == QMetaType::QDateTime
                          ? v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                          : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// A free card N with code N*10, firm `firm`.
inline void addCard(db::Database& d, int n, int firm = 0, const QString& number = {})
{
    // For n = 5 the code is 50, both as a number and as hex text. An empty number is stored as
    // null, not as an empty string, in both NUMBER_ and CELLPOSITION.
    exec(d,
         QStringLiteral(
             "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, FIRM_ID, NUMBER_, CELLPOSITION) "
             "values (?, ?, ?, ?, 32, ?, ?, ?)"),
         {n, n * 10, cardcode::toHex(n * 10), CardStateName(CardState::Free), firm,
          number.isEmpty() ? QVariant() : QVariant(number),
          number.isEmpty() ? QVariant() : QVariant(number)});
}

// Runs once for each database: the exception and the triggers are created by plain create
// statements, which fail if the objects exist.
inline void prepare(db::Database& d)
{
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Транспорт', '3', 'Т')"),
         {AutoType});
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Сотрудник', '1', 'AB')"),
         {StaffType});
    for (int n = 1; n <= 3; ++n)
        exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (?, ?, 0)"),
             {n, QStringLiteral("Ворота %1").arg(n)});
    QByteArray mask(64, '\0');
    // The lowest bit is door 1: 0x05 is 101 in binary, which sets the bits of doors 1 and 3.
    mask[0] = char(0x05); // doors 1 and 3
    exec(d,
         QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD, DOORS) values (1, 'Основная', 7, ?)"),
         {mask});
    // The position gives the code, so КАМАЗ is 3, the default make in addVehicle. The statement
    // below replaces a row that already has the code, where a plain insert could fail on it.
    const char* const makes[] = {"ЗИЛ", "КРАЗ", "КАМАЗ"};
    for (int i = 0; i < 3; ++i)
        exec(d, QStringLiteral("update or insert into MODEL_BOOK (CODE, NAME) values (?, ?) matching (CODE)"),
             {i + 1, QString::fromUtf8(makes[i])});
    // Comes before the triggers, as their bodies name it. They let a test break an operation
    // halfway by choosing a card number or a plate, and see what is rolled back.
    exec(d, QStringLiteral("create exception E_TEST_REFUSED 'refused by the test'"));
    // The command row of card 666 is refused.
    exec(d, QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                           "begin if (new.RECN = 666) then exception E_TEST_REFUSED; end"));
    // A journal row of plate "СБОЙ" is refused.
    exec(d, QStringLiteral("create trigger T_LOG_REFUSE for CARDLOG_AUTO active before insert as "
                           "begin if (new.NUM = 'СБОЙ') then exception E_TEST_REFUSED; end"));
}

struct Desk {
    // The session is filled before connect(), and its two feature flags copy the options the
    // schema was built with, so that program and tables agree. prepare() needs the open connection
    // and comes last.
    explicit Desk(testsupport::AcsOptions options = {})
        : t(coretest::schemaDb(options)), dm(session, messages, launcher, clock), autoDM(dm)
    {
        session.ExeDir = t->folder() + QLatin1Char('/');
        session.OperFio = QStringLiteral("Петров П.П.");
        session.LocalHostName = QStringLiteral("kpp-1");
        session.OperPriv = QStringLiteral("GHO");
        session.HasUsrDoorAccess = options.perDoorTable;
        session.Use256Levels = options.levels256;
        dm.connect(t->params());
        prepare(d());
    }
    db::Database& d() { return dm.database(); }
    // For each notice the callback counts the card's command rows at that very moment, so a test
    // can tell whether the row was there before the notice went out. It captures this, so the Desk
    // has to outlive the result.
    CardDesk env()
    {
        return {dm.database(), session, messages, clock, [this](int n) {
                    sentCommitted << count(d(), QStringLiteral("select count(*) from DBCMDS where RECN=?"),
                                           {n});
                    sent << n;
                    return 1;
                }};
    }

    // The card tab's input for card n and vehicle `vehicle`.
    tempcard::Input input(int n, int vehicle, const QString& plate = QStringLiteral("А123ВС"))
    {
        // The snapshot shows the card as it is now. Call this after addCard, and again if the card
        // has changed, or the input will describe an old state.
        db::Transaction tr(d(), db::Transaction::ReadOnly);
        tempcard::Input in;
        in.shown = readCardSnapshot(tr, n);
        tr.commit();
        in.hex = cardcode::toHex(n * 10);
        in.dec = n * 10;
        in.shownNumber =
            value(d(), QStringLiteral("select CELLPOSITION from CLITAB where N=?"), {n}).toString();
        // The code and the plate are passed separately and aren't compared here; for a plate other
        // than the default the caller has to give the same one to addVehicle.
        in.vehicleCode = vehicle;
        in.plate = plate;
        in.mark = QStringLiteral("КАМАЗ");
        in.f = QStringLiteral("Иванов");
        in.i = QStringLiteral("Петр");
        in.o = QStringLiteral("Сергеевич");
        in.owner = QStringLiteral("ООО Ромашка");
        in.passport = QStringLiteral("4500 123456");
        in.reason = QStringLiteral("поставка");
        in.comment = QStringLiteral("рейс");
        in.schemeName = QStringLiteral("Основная");
        in.level = 7;
        // The next day by the fixed clock, which stands at 15 March 2025, 10:20.
        in.end = QDateTime(QDate(2025, 3, 16), QTime(18, 0));
        in.kpp = QStringLiteral("КПП-1");
        in.plant = 0;
        in.firmId = 0;
        QByteArray mask(64, '\0');
        // Level 7 and this mask are those of the scheme 'Основная' from prepare(), so the input
        // names a scheme and carries its rights.
        mask[0] = char(0x05);
        in.doorMask = mask;
        return in;
    }
    tempcard::Options options() const { return {.transportType = AutoType, .prefix = QStringLiteral("Т")}; }

    // Declared first and so destroyed last, after dm has let go of its connection. dm is built
    // from the four members above it, and autoDM from dm, so this order must be kept.
    std::unique_ptr<testsupport::TestDb> t;
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    TMainDM dm;
    TDMAuto autoDM;
    QList<int> sent;
    QList<int> sentCommitted; // the command rows each notice found committed
};

// The new vehicle holds no card, as CLI_N isn't set. Driver, owner and passport equal those in
// input().
inline int addVehicle(db::Database& d, int code, const QString& plate = QStringLiteral("А123ВС"),
                      int model = 3)
{
    exec(d,
         QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD, F_NAME, S_NAME, M_NAME, PASSPORT, "
                        "FIO_OWN, TP) values (?, ?, ?, 'Иванов', 'Петр', 'Сергеевич', '4500 123456', "
                        "'ООО Ромашка', '1')"),
         {code, plate, model});
    return code;
}

} // namespace desktest
