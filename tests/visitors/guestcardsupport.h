#pragma once
// A pass office with guest cards on a fresh database: a guest type with
// prefix "Г", three doors, two enterprises (firms 5 and 7), the guest
// settings row, guest cards, and the journal rows the issue desks write,
// inserted as the desks write them. issueCard is the card issue of a desk
// in its smallest form: one card change that closes the card's open row,
// gives the card the visitor and a guest level and opens a new row.

#include "core/coresupport.h"
#include "guestrows.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QStringList>

#include <atomic>
#include <mutex>

namespace guesttest
{

constexpr int GuestType = 20; // prefix "Г"
constexpr int StaffType = 5;
constexpr int RefusedCard = 666; // its command row is refused by a trigger

using coretest::exec;

// Everything the pass office keeps of the cards and guest passes.
inline QStringList footprint(db::Database& d)
{
    QStringList out;
    for (const char* sql :
         {"select N, CODE, F_NAME, S_NAME, M_NAME, DEPAR, JOB, PURPOSE, LEVEL_KD, NUMBER_, CLI_KIND, "
          "FIRM_ID, "
          "OFF_KD, CELLPOSITION from CLITAB order by N",
          "select N, DT, CARDNUM, CARDCODE, DT_RETURN, FIO_OPER_RETURN, COMP_RETURN from CARDLOG order by N",
          "select CLI_N, EXPDATETIME from CLI_EXPIRE order by CLI_N",
          "select CLI_N, DOORS from CLIDOORACCESS order by CLI_N", "select CLI_N from PHOTOS order by CLI_N",
          "select CLI_N from PHOTOS_BIG order by CLI_N", "select TABN, RECN, ACT from DBCMDS",
          "select count(*) from HIST_USER", "select count(*) from LOGTAB",
          "select CLI_KIND, LASTNUM from GEN_NUMCARD"})
        out << dump(d, QString::fromUtf8(sql)) << QStringLiteral("--");
    return out;
}

inline void prepare(db::Database& d)
{
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Гость', '4', 'Г')"),
         {GuestType});
    exec(d,
         QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                        "'Сотрудник', '1', 'AB')"),
         {StaffType});
    exec(d, QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (?, 5)"), {GuestType});
    for (int n = 1; n <= 3; ++n)
        exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (?, ?, ?, ?)"),
             {n, QStringLiteral("Дверь %1").arg(n), 1000 + n, n == 3 ? 7 : 0});
    exec(d, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 5)"));
    exec(d, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Филиал', 7)"));
    exec(d, QStringLiteral("insert into OperFactors (NameGuest) values ('Гостевая')"));
    exec(d, QStringLiteral("create exception E_TEST_REFUSED 'refused by the test'"));
    exec(d, QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                           "begin if (new.RECN = %1) then exception E_TEST_REFUSED; end")
                .arg(RefusedCard));
}

// Empties what a test writes: the types, doors, enterprises and the
// settings row (its NameGuest set back) stay, so one database serves a suite.
inline void reset(db::Database& d)
{
    for (const char* t : {"DBCMDS", "CARDLOG", "CLI_EXPIRE", "CLIDOORACCESS", "PHOTOS", "PHOTOS_BIG",
                          "LOGTAB", "HIST_USER", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    if (d.relationExists(QStringLiteral("USRDOORACCESS")))
        exec(d, QStringLiteral("delete from USRDOORACCESS"));
    exec(d, QStringLiteral("update OperFactors set NameGuest='Гостевая'"));
    exec(d, QStringLiteral("update GEN_NUMCARD set LASTNUM=5"));
}

// A blocked guest card N with code `code`, firm `firm`, pass number "Г000N".
inline void addCard(db::Database& d, int n, qint32 code, int firm = 0)
{
    exec(d,
         QStringLiteral(
             "insert into CLITAB (N, CODE, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB, PURPOSE, "
             "LEVEL_KD, CLI_KIND, OFF_KD, FIRM_ID, NUMBER_, CELLPOSITION) values (?, ?, ?, 'Гостевая', "
             "'', '', '', '', '', 32, ?, 'Гость', ?, ?, ?)"),
         {n, code, cardcode::toHex(code), GuestType, firm,
          QStringLiteral("Г%1").arg(n, 4, 10, QLatin1Char('0')),
          QStringLiteral("Г%1").arg(n, 4, 10, QLatin1Char('0'))});
}

// The photos a desk leaves on an issued card.
inline void addPhotos(db::Database& d, int n)
{
    exec(d, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (?, ?)"), {n, QByteArray("jpeg")});
    exec(d, QStringLiteral("insert into PHOTOS_BIG (CLI_N, PHOTO) values (?, ?)"), {n, QByteArray("JPEG")});
}

// A journal row as the desks write it; returns its N.
struct LogRow {
    QDateTime dt;
    QString cardNum; // "NoCard" for a paper pass
    qint32 cardCode = 0;
    QString fam = QStringLiteral("Орлов");
    QString given = QStringLiteral("Денис");
    QString mid = QStringLiteral("Павлович");
    QString org = QStringLiteral("ООО \"Техсервис\"");
    int reason = 2;
    QVariant blank;
    QDateTime dtReturn;
};
inline int addRow(db::Database& d, const LogRow& r)
{
    const int n = static_cast<int>(d.genId(QStringLiteral("G_CARDLOG_N")));
    exec(d,
         QStringLiteral(
             "insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, "
             "REASON, REASON_ID, NICKNAME, PLANT_ID, COMP, BLANK, DT_RETURN) values (?, ?, ?, ?, ?, ?, "
             "?, ?, ?, 1, 'oper', 0, 'PC-1', ?, ?)"),
         {n, r.dt, r.org, r.fam, r.given, r.mid, r.cardNum, r.cardCode, r.reason, r.blank,
          r.dtReturn.isValid() ? QVariant(r.dtReturn) : QVariant()});
    return n;
}

// A card issued by a desk: level, visitor's names, an open row.
inline int issued(db::Database& d, int n, qint32 code, const QDateTime& at, int level = 5)
{
    exec(d,
         QStringLiteral("update CLITAB set LEVEL_KD=?, F_NAME='Орлов', S_NAME='Денис', M_NAME='Павлович', "
                        "DEPAR='Техсервис', JOB='наладчик', PURPOSE='21' where N=?"),
         {level, n});
    addPhotos(d, n);
    return addRow(
        d, {.dt = at, .cardNum = QStringLiteral("Г%1").arg(n, 4, 10, QLatin1Char('0')), .cardCode = code});
}

// The desk's card issue in its smallest form, as one card change on the
// card as the desk shows it: the card's open row closed, the card given the
// visitor and the level, a new row opened. Throws Refusal or db::Error.
inline void issueCard(db::Database& d, const NoticeSender& send, const CardSnapshot& shown, qint32 code,
                      const QString& visitor, int level, const QDateTime& at)
{
    CardChange change(d, send);
    db::Transaction& tr = change.transaction();
    change.lock(shown);
    db::Query q(tr,
                QStringLiteral("update CARDLOG set DT_RETURN=?, FIO_OPER_RETURN='desk', COMP_RETURN='desk' "
                               "where (CARDCODE=?) and (CARDNUM<>'NoCard') and (DT_RETURN is null)"));
    q.exec({at, code});
    q.setSql(
        QStringLiteral("update CLITAB set LEVEL_KD=?, F_NAME=?, S_NAME='Иван', M_NAME='', DEPAR='Техсервис' "
                       "where N=?"));
    q.exec({level, visitor, shown.cliN});
    q.setSql(
        QStringLiteral("insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, "
                       "CARDCODE, REASON, REASON_ID, NICKNAME, PLANT_ID, COMP) values (gen_id(G_CARDLOG_N, "
                       "1), ?, 'Техсервис', ?, 'Иван', '', 'Г', ?, 1, 1, 'desk', 0, 'desk')"));
    q.exec({at, visitor, code});
    change.touch(shown.cliN);
    change.commit();
}

// A workstation's card desk with a recording notice sender: each notice
// notes the command rows of its card committed when it went out.
struct Station {
    explicit Station(const testsupport::TestDb& t) : d(t.connect())
    {
        session.OperFio = QStringLiteral("Петрова А.А.");
        session.LocalHostName = QStringLiteral("pc-7");
        session.OperPriv = QStringLiteral("WDF");
        session.OperPlantId = 1;
        session.OperFirmId = 5;
    }
    CardDesk desk()
    {
        return {*d, session, messages, clock, [this](int n) {
                    const int committed =
                        count(*d, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n});
                    std::lock_guard lock(m);
                    sent << n;
                    sentCommitted << committed;
                    return 1;
                }};
    }
    std::unique_ptr<db::Database> d;
    TOperatorSession session;
    ScriptedMessages messages;
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(17, 40, 12))};
    std::mutex m;
    QList<int> sent;
    QList<int> sentCommitted;
};

} // namespace guesttest
