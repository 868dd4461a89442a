/*
 * Puts people and cards into a test database, gives the card operations a workstation to run on
 * and lets a test compare the tables before and after. prepareSchema runs once for a database,
 * since its exception and triggers cannot be created twice; clearData then empties the data tables
 * between cases and leaves the card types and triggers. A card must be added before the person who
 * holds it. shownOf turns the stored rows into the input of the operations, and a Workstation
 * supplies the CardDesk they act through.
 */
#pragma once
// A database with two card types, people and cards for the tests of the
// editor's card operations, and the way the editor shows a person's card.

#include "core/coresupport.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "employees/cardeditor/cardops.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QStringList>

namespace cardopstest
{

// AB begins with A, so a number with this type's prefix also starts with the prefix of the other
// type.
constexpr int StaffType = 5;   // prefix "AB"
constexpr int OutsideType = 6; // prefix "A"

inline void exec(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    d.execute(sql, params);
}

inline QVariant value(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params);
}

inline int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return value(d, sql, params).toInt();
}

inline QList<QVariantList> rows(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    QList<QVariantList> r = db::selectAll(tr, sql, params);
    tr.commit();
    return r;
}

// The fixed part of the schema the tests share.
inline void prepareSchema(db::Database& d)
{
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Сотрудник', '1', 'AB')"),
         {StaffType});
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Сторонний', '0', 'A')"),
         {OutsideType});
    // Has to exist before the triggers that name it.
    exec(d, QStringLiteral("create exception E_TEST_REFUSED 'refused by the test'"));
    // The last row of a change of card 666 is refused.
    exec(d, QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                           "begin if (new.RECN = 666) then exception E_TEST_REFUSED; end"));
    // 0000029A is 666 in hexadecimal, the NUM_KD that addCard gives card 666. Only its event 12 is
    // refused here; journal rows with other events pass this trigger, so the error can come after
    // part of a change is written.
    exec(d, QStringLiteral("create trigger T_HIST_REFUSE for HIST_USER active before insert as "
                           "begin if (new.COD_EVENT = 12 and new.NUM_KD = '0000029A') then "
                           "exception E_TEST_REFUSED; end"));
}

inline void clearData(db::Database& d)
{
    // CLITYPES is left out, as its rows come from prepareSchema, which does not run again. A table
    // name cannot be a query parameter, hence the text substitution.
    for (const char* t : {"DBCMDS", "HIST_USER", "HIST_PCARD", "PERSONNEL", "CLITAB", "LOGTAB", "PHOTOS",
                          "PHOTOS_BIG", "GEN_NUMCARD", "CARDLOG_AUTO", "AUTO_BOOK"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
}

// A free card N with code == N.
inline void addCard(db::Database& d, int n)
{
    exec(d, QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, ?, 32)"),
         {n, n, cardcode::toHex(n), CardStateName(CardState::Free)});
}

// A person; with a card, the card held in status with its open period.
inline void addPerson(db::Database& d, int uid, int cliN = 0, int status = csIssued, int cardLevel = 5,
                      const QVariant& kept = {}, int type = StaffType, const QString& pass = {})
{
    // The person starts without a card. kept goes to the person's own LEVEL_KD, null by default,
    // while cardLevel below goes to the card. An empty pass is stored as null, not as an empty
    // string.
    exec(d,
         QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, TABN, "
                        "CLI_KIND, CARD_STS, LEVEL_KD, CELLPOSITION) values (?, ?, ?, 'Иван', 'Иванович', ?, "
                        "?, 0, ?, ?)"),
         {uid, type == StaffType ? QStringLiteral("1") : QStringLiteral("0"),
          QStringLiteral("Иванов%1").arg(uid), QStringLiteral("T%1").arg(uid), type, kept,
          pass.isEmpty() ? QVariant() : QVariant(pass)});
    if (cliN <= 0)
        return;
    // From here three tables must agree: the person's card and status, the card's holder name in
    // place of the free state, and a history row without DATE_END. The updates touch existing rows
    // only, so without a prior addCard the person would point at a card that has no row.
    exec(d, QStringLiteral("update PERSONNEL set CLI_N=?, CARD_STS=? where USER_ID=?"), {cliN, status, uid});
    exec(d, QStringLiteral("update CLITAB set F_NAME=?, LEVEL_KD=?, CLI_KIND=?, CELLPOSITION=? where N=?"),
         {QStringLiteral("Иванов%1").arg(uid), cardLevel, type, pass.isEmpty() ? QVariant() : QVariant(pass),
          cliN});
    // HIST_ID comes from a generator that clearData does not reset, so a test cannot count on
    // fixed ids.
    exec(d,
         QStringLiteral(
             "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER, "
             "CELLPOSITION) values (gen_id(GEN_HIST_PCARD, 1), ?, ?, '01.01.2024', ?, 'Старый О.О.', "
             "?)"),
         {uid, cliN, status, pass.isEmpty() ? QVariant() : QVariant(pass)});
}

// The person's card as the editor shows it after loading.
inline cardops::ShownCard shownOf(db::Database& d, int uid)
{
    cardops::ShownCard s;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select p.USER_ID, p.CLI_N, p.CARD_STS, c.NUM_KD, p.F_NAME, p.S_NAME, "
                                   "p.M_NAME, p.TABN, p.NUM, p.CLI_KIND, t.KIND_OPIS, t.INDICATION, "
                                   "p.CELLPOSITION from PERSONNEL p left join CLITAB c on c.N = p.CLI_N "
                                   "left join CLITYPES t on t.CLI_KIND = p.CLI_KIND where p.USER_ID=?"));
    q.exec({uid});
    // An unknown uid gives a default ShownCard. The left joins keep a person without a card, whose
    // CLI_N then reads as 0 and NUM_KD as an empty string.
    if (!q.next())
        return s;
    s.uid = q.value(0).toInt();
    s.cliN = q.value(1).toInt();
    s.status = q.value(2).toInt();
    s.hex = q.value(3).toString();
    s.fName = q.value(4).toString();
    s.sName = q.value(5).toString();
    s.mName = q.value(6).toString();
    s.indication = q.value(11).toString();
    // Staff are shown by TABN, others by NUM. addPerson fills no NUM, so a person of OutsideType
    // has an empty number here unless the test sets one.
    s.number = (s.indication == QLatin1String("1") ? q.value(7) : q.value(8)).toString();
    s.cliKind = q.value(9);
    s.typeName = q.value(10).toString();
    s.passNumber = q.value(12).toString();
    s.blockCaption = cardops::StatusChange(s.status, {}, {}).caption;
    return s;
}

// A main data module on the fixture, with scripted messages.
struct Workstation {
    explicit Workstation(const testsupport::TestDb& t, int operId = 2,
                         const QString& letters = QStringLiteral("VZ"))
    {
        session.ExeDir = t.folder() + QLatin1Char('/');
        session.OperId = operId;
        session.OperPriv = letters;
        session.OperFio = QStringLiteral("Петров П.П.");
        session.OperNick = QStringLiteral("petrov");
        session.LocalHostName = QStringLiteral("PC-1");
        dm = std::make_unique<TMainDM>(session, messages, launcher, clock);
        dm->connect(t.params());
    }
    // The lost-connection callback keeps a pointer to this Workstation, which must therefore stay
    // in place and outlive the desk.
    CardDesk env(NoticeSender send)
    {
        return {dm->database(),  session,
                messages,        clock,
                std::move(send), [this](const db::Error& e) { return dm->handleLostConnection(e); }};
    }

    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20, 30))};
    std::unique_ptr<TMainDM> dm;
};

// The rows of the tables a card change touches, to compare before and after.
inline QStringList dump(db::Database& d)
{
    QStringList out;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    for (const char* sql :
         {"select USER_ID, CLI_N, CARD_STS, LEVEL_KD, GettingDATE, CELLPOSITION, NUM from PERSONNEL order by "
          "1",
          "select N, F_NAME, LEVEL_KD, CLI_KIND, LOST_KD, CELLPOSITION from CLITAB order by 1",
          "select HIST_ID, CLI_N, CARD_STS, DATE_END, REASON, CELLPOSITION from HIST_PCARD order by 1",
          "select COD_EVENT, USER_ID, EVENT_ from HIST_USER order by CODE", "select RECN from DBCMDS",
          "select count(*) from LOGTAB", "select CLI_KIND, LASTNUM from GEN_NUMCARD order by 1"})
        for (const QVariantList& row : db::selectAll(tr, QString::fromUtf8(sql))) {
            // Null is spelled out because toString would give an empty text for it, and a change
            // between null and an empty string would then not show.
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
    tr.commit();
    return out;
}

} // namespace cardopstest
