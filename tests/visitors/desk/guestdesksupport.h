#pragma once
// A workstation at a guest desk on a fresh database: guest card types (one
// with a guest level, one without), three doors, an enterprise with its
// guest mask, a department and an outside organisation with theirs, guest
// cards, requests, and the recording notice sender that reads the command
// rows on a second connection.

#include "../guestrows.h"
#include "core/coresupport.h"
#include "tests/printing/sharedoffice.h"
#include "visitors/desk/paperpass.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "visitors/desk/guestdesk.h"

#include <QStringList>

namespace guesttest
{

// The guest pass template saved as the desks' .xls in exeDir.
inline void saveGuestTemplate(printing::Spreadsheet& office, const QString& source, const QString& exeDir)
{
    testsupport::saveTemplateCopy(office, source, guestpaper::templatePath(exeDir));
}

constexpr int GuestKind = 4;   // level 5
constexpr int NoLevelType = 6; // a guest type without GUEST_PARAM
constexpr int StaffType = 5;
constexpr int Plant = 1;         // GDOORS: doors 1 and 3
constexpr int Department = 10;   // DOORS: door 2
constexpr int Org = 20;          // DOORS: doors 1 and 2
constexpr int FailingCard = 666; // its command row is refused by a trigger

using coretest::exec;

inline QByteArray mask(std::initializer_list<int> bits)
{
    QByteArray m(64, '\0');
    for (int b : bits)
        m[b / 8] = char(m[b / 8] | (1 << (b % 8)));
    return m;
}

// Guest card n: code n*10, pass number "Г<n>", firm `firm`, blocked as a
// returned guest card, in/out state 1.
inline void addCard(db::Database& d, int n, int type = GuestKind, int firm = 0)
{
    exec(d,
         QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, FIRM_ID, NUMBER_, CLI_KIND, "
                        "DEPAR) values (?, ?, ?, 'Гостевая карта', 32, ?, ?, ?, 'Бюро')"),
         {n, n * 10, cardcode::toHex(n * 10), firm, QStringLiteral("Г%1").arg(n), type});
    exec(d, QStringLiteral("insert into CLIGRPIN (CLI_N, STS) values (?, 1)"), {n});
}

struct RequestSpec {
    int n = 0;
    QString f = QStringLiteral("Иванов");
    QString s = QStringLiteral("Иван");
    QString m = QStringLiteral("Иванович");
    QString org = QStringLiteral("Ромашка");
    QVariant passport = QStringLiteral("4500 123456");
    QString indication = QStringLiteral("1");
    QVariant appDept = Department;
    QVariant applier;
    int repeated = 0;
    QVariant plant = Plant;
    QString wrPhone = QStringLiteral("W");
};

inline void addRequest(db::Database& d, const RequestSpec& r)
{
    exec(d,
         QStringLiteral("insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, "
                        "N_ORG, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, REPEATED, PLANT_ID, VIS, "
                        "COMMENT) values (?, '2025-03-14', '2025-03-15 08:00', '2025-03-16 18:00', ?, ?, ?, "
                        "?, ?, ?, ?, ?, ?, ?, ?, '1', 'к директору')"),
         {r.n, r.f, r.s.isEmpty() ? QVariant() : QVariant(r.s), r.m.isEmpty() ? QVariant() : QVariant(r.m),
          r.org, r.passport, r.wrPhone, r.applier, r.appDept, r.indication, r.repeated, r.plant});
}

inline void prepare(db::Database& d)
{
    // GUEST_PARAM comes with the start-up upgrade, which a suite may have run.
    if (count(d, QStringLiteral(
                     "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'GUEST_PARAM'")) == 0)
        exec(d, QStringLiteral(
                    "create table GUEST_PARAM (CLI_KIND integer not null primary key, LEVEL_KD smallint)"));
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (?, 'Гостевая', '4')"),
         {GuestKind});
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (?, 'Разовая', '4')"),
         {NoLevelType});
    exec(
        d,
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (?, 'Сотрудник', '1')"),
        {StaffType});
    exec(d, QStringLiteral("insert into GUEST_PARAM (CLI_KIND, LEVEL_KD) values (?, 5)"), {GuestKind});
    for (int n = 1; n <= 3; ++n)
        exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (?, ?, 0)"),
             {n, QStringLiteral("Дверь %1").arg(n)});
    exec(d, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID, GDOORS) values (?, 'Завод', 0, ?)"),
         {Plant, mask({0, 2})});
    exec(d, QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID, DOORS) values (?, 'Цех', ?, ?)"),
         {Department, Plant, mask({1})});
    exec(d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DOORS) values (?, 'Подрядчик', ?)"),
         {Org, mask({0, 1})});
    exec(d, QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME) values "
                           "(77, '1', 'Петров', 'Петр', 'Петрович')"));
    exec(d, QStringLiteral("create exception E_TEST_REFUSED 'refused by the test'"));
    exec(d, QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                           "begin if (new.RECN = 666) then exception E_TEST_REFUSED; end"));
}

// A workstation: its session, messages, clock and data module on the
// suite's database; sent notices recorded with the command rows a second
// connection finds committed at that moment.
struct Station {
    Station(const testsupport::TestDb& t, const QString& host)
        : dm(session, messages, launcher, clock), reader(t.connect())
    {
        session.OperFio = QStringLiteral("Петров П.П.");
        session.OperNick = QStringLiteral("petrov");
        session.LocalHostName = host;
        session.OperPriv = QStringLiteral("WQ");
        dm.connect(t.params());
    }
    db::Database& d() { return dm.database(); }
    CardDesk env()
    {
        return {dm.database(), session, messages, clock, [this](int n) {
                    sentCommitted << count(*reader,
                                           QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n});
                    sent << n;
                    return 1;
                }};
    }
    // The held card as the desk's look-up finds it.
    guestdesk::HeldCard held(int n)
    {
        db::Transaction tr(d(), db::Transaction::ReadOnly);
        const QList<guestdesk::GuestType> types = guestdesk::guestTypes(tr);
        guestdesk::LookUp found = guestdesk::lookUp(tr, session, types, cardcode::toHex(n * 10));
        tr.commit();
        return found.card;
    }
    std::optional<guestdesk::Request> request(int n)
    {
        db::Transaction tr(d(), db::Transaction::ReadOnly);
        std::optional<guestdesk::Request> r = guestdesk::readRequest(tr, n);
        tr.commit();
        return r;
    }
    // The desk's input for card and request, typed as the request says.
    guestdesk::RequestIssue input(int card, int request)
    {
        guestdesk::RequestIssue in;
        in.card = held(card);
        in.request = this->request(request);
        if (in.request) {
            in.typed.f = in.request->F_NAME;
            in.typed.s = in.request->S_NAME;
            in.typed.m = in.request->M_NAME;
            in.typed.org = in.request->N_ORG;
            in.typed.passport = in.request->PASSPORT;
        }
        in.typed.comm = QStringLiteral("  к директору ");
        in.typed.endDate = QDate(2025, 3, 15);
        in.typed.endTime = QTime(19, 0);
        return in;
    }

    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    TMainDM dm;
    std::unique_ptr<db::Database> reader;
    QList<int> sent;
    QList<int> sentCommitted;
};

} // namespace guesttest
