// Card issue without the window, on a real database with the listener on
// loopback: default level and doors, the validity rule, a free card to a
// staff employee in both door forms, a card taken from its holder, vehicle
// passes ended, refusals that write nothing, a failure at the last
// statement, and a card or person changed after the questions.

#include "cardissuesupport.h"
#include "cards/holder.h"
#include "core/acslistener.h"
#include "support/cardinvariants.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/doormask.h"
#include "core/cardchange/serverlink.h"
#include "shared/refusal.h"

#include <QTest>

using namespace issuetest;
using coretest::AcsListener;
using Kind = IMessages::Kind;

namespace
{

// Fixed clock for all tests. The 30 seconds matter: card expiry keeps only hour and minute
// (10:20), while history periods and returns are compared with the full 10:20:30.
const QDateTime Now(QDate(2025, 3, 15), QTime(10, 20, 30));

// Builds a door mask from 1-based door numbers: door d sets bit d - 1, so {2, 3} sets bits 1 and
// 2.
QByteArray mask(std::initializer_list<int> doors)
{
    // The buffer has the full mask length from the start, since the tests compare it byte for byte
    // with the stored blob.
    QByteArray m(doormask::Bytes, '\0');
    for (int d : doors)
        doormask::setBit(m, d - 1);
    return m;
}

// Reference books, doors and types every test uses.
void addBooks(db::Database& d)
{
    // PREFCARD becomes the front of drawn numbers: type 1 gives С0001 as a pass number, type 2
    // gives А0001. INDICATION separates staff ('1') from outside employees ('0').
    exec(d, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, "
                           "'Сотрудник', '1', 'С')"));
    exec(d, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (2, "
                           "'Сторонний', '0', 'А')"));
    // Three doors make text masks three characters long, door 1 first.
    for (int n : {1, 2, 3})
        exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
             {n, QStringLiteral("Турникет %1").arg(n)});
    // The level 7 here and the 8 below are bait: the default level is not taken from the
    // department, while its doors are used when no position row matches.
    exec(d, QStringLiteral("insert into DEPARTMENT (CODE, NAME, LEVEL_KD, DOORS) values (10, 'Цех 1', 7, ?)"),
         {mask({1})});
    exec(d, QStringLiteral("insert into DEPARTMENT (CODE, NAME, LEVEL_KD, DOORS) values (11, 'Цех 2', 8, ?)"),
         {mask({2})});
    exec(d, QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (20, 'Слесарь')"));
    exec(d, QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (21, 'Токарь')"));
    // The only position row. Level 5 and doors 2 and 3 differ from the department's 7 and door 1,
    // so a test can tell which source was used.
    exec(d,
         QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD, DOORS) values (10, 20, 5, ?)"),
         {mask({2, 3})});
    exec(d,
         QStringLiteral(
             "insert into AlienOrg (ORG_ID, NAME, DOORS, LEVEL_KD) values (30, 'ООО Ромашка', ?, 6)"),
         {mask({1, 2})});
    // Leaves level and doors out, to exercise the fallback to level 1 and no doors.
    exec(d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (31, 'ООО Пусто')"));
    // The lease ended the day before Now, so an issue to this organisation has to ask for a date.
    exec(d,
         QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DOORS, LEVEL_KD, DATE_END) values (32, 'ООО "
                        "Аренда', ?, 4, ?)"),
         {mask({3}), QDateTime(Now.date().addDays(-1), QTime(0, 0))});
}

// Everything an issue may write, to compare before and after.
QStringList footprint(db::Database& d)
{
    // Each entry is the query text, '=' and its value, so a failed comparison names the table that
    // changed.
    QStringList out;
    // The order is part of the contract: tests address entries by index. Index 2 is HIST_PCARD, 8
    // is PERSONNEL with a card, 10 is the GEN_NUMCARD total. Add new queries at the end, or
    // correct those indexes.
    for (const char* sql :
         {"select count(*) from DBCMDS", "select count(*) from HIST_USER", "select count(*) from HIST_PCARD",
          "select count(*) from CLI_EXPIRE", "select count(*) from CLIDOORACCESS",
          "select count(*) from PHOTOS", "select count(*) from PHOTOS_BIG", "select count(*) from LOGTAB",
          "select count(*) from PERSONNEL where CLI_N is not null",
          "select count(*) from CLITAB where LEVEL_KD<>32",
          "select coalesce(sum(LASTNUM), 0) from GEN_NUMCARD",
          "select count(*) from CARDLOG_AUTO where DT_RETURN is not null"})
        out << QString::fromLatin1(sql) + QLatin1Char('=') + value(d, QString::fromUtf8(sql)).toString();
    return out;
}

} // namespace

// Drives the issue through Office, whose messages, questions and notices the tests script and
// record, then checks the tables directly. The schema database and reference books are made once;
// the working tables are emptied and Office is rebuilt before each data row, so rows do not depend
// on one another. A test that needs another schema makes its own database and points Office at it.
class TstCardIssue : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, init before and cleanup after
    // each test function or data row. Renaming one turns it into an ordinary test.
    void cleanup();
    void initTestCase();
    void init();

    void findLevelAndDefDoors_data();
    void findLevelAndDefDoors();
    void validity_data();
    void validity();

    void freeCardToStaff_data();
    void freeCardToStaff();
    void transfer_data();
    void transfer();
    void transferNamesHolderFromParts_data();
    void transferNamesHolderFromParts();
    void vehiclePassesEnd();
    void outsideEmployeeAfterLeaseEnd();
    void refusals_data();
    void refusals();
    void failureAtLastStatementLeavesNothing();
    void failedEventLogRowIsIgnored();
    void changedAfterTheQuestions_data();
    void changedAfterTheQuestions();

private:
    // Members are destroyed in reverse order, so Office and the connection go before the database
    // they were made from. Keep this declaration order.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<Office> m_office;
};

// Builds the shared schema once. The two triggers stay active for the whole class but fire on card
// numbers 666 and 777 alone, so tests with cards 10 and 11 are not affected.
void TstCardIssue::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    addBooks(*m_db);
    // The exception has to exist before the triggers that raise it are created.
    exec(*m_db, QStringLiteral("create exception E_CMD_REFUSED 'command refused'"));
    // The command row of card 666 fails: the last statement of an issue.
    exec(*m_db, QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                               "begin if (new.RECN = 666) then exception E_CMD_REFUSED; end"));
    // The ACS event-log row of card 777 fails.
    exec(*m_db, QStringLiteral("create trigger T_LOGTAB_REFUSE for LOGTAB active before insert position 5 as "
                               "begin if (new.POBJ_N = 777) then exception E_CMD_REFUSED; end"));
}

// Brings the shared database back to a known start: working tables empty, reference books from
// addBooks kept.
void TstCardIssue::init()
{
    // The previous Office is let go before its tables are emptied, and a new one is made only when
    // they are clean.
    m_office.reset();
    // Clearing GEN_NUMCARD restarts the pass numbering, which is why tests can expect 0001 each
    // time. A new table that an issue writes to belongs in this list too.
    for (const char* t :
         {"DBCMDS", "HIST_USER", "HIST_PCARD", "PERSONNEL_PHOTOS", "PERSONNEL", "CLITAB", "CLIDOORACCESS",
          "CLI_EXPIRE", "PHOTOS", "PHOTOS_BIG", "LOGTAB", "GEN_NUMCARD", "CARDLOG_AUTO", "AUTO_BOOK"})
        exec(*m_db, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    m_office = std::make_unique<Office>(*m_t, Now);
}

// The column tp is 1 for staff, where department and position count, and 0 for an outside
// employee, where the organisation counts. The doors column has one character per door, '1' for
// allowed.
void TstCardIssue::findLevelAndDefDoors_data()
{
    QTest::addColumn<int>("tp");
    QTest::addColumn<int>("dep");
    QTest::addColumn<int>("job");
    QTest::addColumn<int>("org");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("doors");
    QTest::newRow("position with level and mask") << 1 << 10 << 20 << 0 << 5 << "011";
    // Department 10 stores level 7, yet 1 is expected: without a position the level falls back to
    // 1, while door 1 still comes from the department.
    QTest::newRow("department only") << 1 << 10 << 0 << 0 << 1 << "100";
    // Department 11 and position 21 both exist but no STATE row joins them, so the level is 1 and
    // the doors are the department's own, door 2.
    QTest::newRow("department without a position row") << 1 << 11 << 21 << 0 << 1 << "010";
    QTest::newRow("no department") << 1 << 0 << 0 << 0 << 1 << "000";
    QTest::newRow("organisation with level and mask") << 0 << 0 << 0 << 30 << 6 << "110";
    QTest::newRow("organisation without level and mask") << 0 << 0 << 0 << 31 << 1 << "000";
    QTest::newRow("no organisation") << 0 << 0 << 0 << 0 << 1 << "000";
}

void TstCardIssue::findLevelAndDefDoors()
{
    QFETCH(int, tp);
    QFETCH(int, dep);
    QFETCH(int, job);
    QFETCH(int, org);
    QFETCH(int, level);
    QFETCH(QString, doors);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    tr.start();
    // FindLevel has no argument for the kind of person, so the ids that do not apply are passed as
    // 0. DefDoors below gets tp and all three ids and chooses by itself.
    QCOMPARE(cardissue::FindLevel(tr, tp == 1 ? dep : 0, tp == 1 ? job : 0, tp == 1 ? 0 : org), level);
    const QList<Door> list = doormask::readDoors(tr);
    // The blob is turned into ticks over the door list and then into text, so doors 2 and 3 of
    // three read as "011".
    QCOMPARE(doormask::textMask(doormask::ticksFromBlob(list, cardissue::DefDoors(tr, tp, dep, job, org))),
             doors);
    tr.commit();
}

// A row without a lease date is the plain one-year case. The column offered is set only where the
// operator has to be asked.
void TstCardIssue::validity_data()
{
    QTest::addColumn<QDate>("issue");
    QTest::addColumn<QDate>("lease");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<QDate>("offered");
    const QDate today(2025, 3, 15);
    QTest::newRow("one year") << today << QDate() << QDate(2026, 3, 15) << false << QDate();
    // One year from 29 February 2024 has no such day, and QDate::addYears then gives the last day
    // of that month, 28 February 2025.
    QTest::newRow("29 February") << QDate(2024, 2, 29) << QDate() << QDate(2025, 2, 28) << false << QDate();
    // A lease still running replaces the one-year term even when it is longer: nearly three years
    // here, and no question.
    QTest::newRow("lease in three years")
        << today << QDate(2028, 3, 10) << QDate(2028, 3, 10) << false << QDate();
    // An ended lease is not used as the limit: the rule asks and offers one year from the issue
    // date, 15.03.2026.
    QTest::newRow("lease ended yesterday")
        << today << QDate(2025, 3, 14) << QDate(2026, 3, 15) << true << QDate(2026, 3, 15);
    // A lease ending on the day of issue counts as already ended, so the boundary day asks as
    // well.
    QTest::newRow("lease ends today") << today << today << QDate(2026, 3, 15) << true << QDate(2026, 3, 15);
}

void TstCardIssue::validity()
{
    QFETCH(QDate, issue);
    QFETCH(QDate, lease);
    QFETCH(QDate, until);
    QFETCH(bool, ask);
    QFETCH(QDate, offered);
    // The third argument tells whether a lease applies. It follows the validity of the date here,
    // so rows without a lease run the plain rule.
    const cardissue::Validity v = cardissue::validityRule(issue, QDate(2025, 3, 15), lease.isValid(),
                                                          QStringLiteral("ООО Аренда"), lease);
    QCOMPARE(v.until, until);
    QCOMPARE(v.ask, ask);
    QCOMPARE(v.offered, offered);
    if (ask)
        QCOMPARE(v.question,
                 QStringLiteral("Срок окончания аренды для организации ООО Аренда уже наступил."));
    // A staff employee never takes a lease.
    QCOMPARE(cardissue::validityRule(issue, QDate(2025, 3, 15), false, QStringLiteral("ООО"), lease).until,
             issue.addYears(1));
    // The expiry moment joins the chosen date to the time of Now cut to the minute: 10:20:30
    // becomes 10:20:00.
    QCOMPARE(cardissue::validityMoment(until, Now), QDateTime(until, QTime(10, 20)));
}

// Doors of a card are kept either as one mask blob in CLIDOORACCESS or as one USRDOORACCESS row
// per door. The result of the issue has to be the same in both.
void TstCardIssue::freeCardToStaff_data()
{
    QTest::addColumn<bool>("perDoor");
    QTest::newRow("mask blob") << false;
    QTest::newRow("door rows") << true;
}

// The full successful path: the question asked, the notice received by the listener, and then the
// rows the issue leaves in the tables, one table after another.
void TstCardIssue::freeCardToStaff()
{
    QFETCH(bool, perDoor);
    // The connection is declared after its database, so it closes first when the function ends.
    std::unique_ptr<testsupport::TestDb> ownDb;
    std::unique_ptr<db::Database> own;
    db::Database* d = m_db.get();
    // The door form depends on the schema, so this row needs a database of its own with the same
    // reference books. Office is dropped first and remade on it; from here on d stands for
    // whichever database is in use.
    if (perDoor) {
        m_office.reset();
        ownDb = coretest::schemaDb({.perDoorTable = true});
        own = ownDb->connect();
        addBooks(*own);
        d = own.get();
        m_office = std::make_unique<Office>(*ownDb, Now);
        // Shows that the session noticed the per-door table; otherwise the row would test the blob
        // form again.
        QVERIFY(m_office->session.HasUsrDoorAccess);
    }
    addCard(*d, 10, 0x1A2B);
    addPerson(*d, 1, QStringLiteral("1"), 1, QStringLiteral("Иванов"));
    // The length is given explicitly: two bytes 0xFF 0xD8 plus 13 characters make 15.
    const QByteArray photo("\xFF\xD8 stored photo", 15);
    // The photo is put only in the person's table and not in p, so finding it under the card later
    // shows that the issue copied the stored one.
    exec(*d, QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (1, ?)"), {photo});

    AcsListener listener;
    QVERIFY(listener.start());
    TcpServerLink link(listener.port(), {2000, 2000});
    QCOMPARE(ConnectServer(link, m_office->session), 1);
    std::unique_ptr<db::Database> other = (perDoor ? ownDb.get() : m_t.get())->connect();
    QStringList seen; // what another workstation finds when the notice goes
    // Runs at the moment the issue sends its notice. The counts are taken before the real send, so
    // they show that the commit comes before the notice: a receiver that reads the database at
    // once finds the new state.
    m_office->send = [&](int n) {
        for (const char* sql :
             {"select count(*) from DBCMDS where RECN=?", "select count(*) from PERSONNEL where CLI_N=?",
              "select count(*) from HIST_PCARD where CLI_N=? and DATE_END is null",
              "select count(*) from CLI_EXPIRE where CLI_N=?", "select count(*) from PHOTOS where CLI_N=?",
              "select count(*) from HIST_USER where NUM_KD='00001A2B'"})
            seen << value(*other, QString::fromUtf8(sql), {n}).toString();
        // The notice still goes out over the socket, so the listener can confirm the card number
        // that really arrived.
        return ipnsend(link, m_office->session, m_office->messages, n);
    };

    cardissue::IssuePerson p = staff(1, QStringLiteral("Иванов"), 1, 10, 20);
    p.depName = QStringLiteral("Завод / Цех 1"); // the list shows full names
    p.profName = QStringLiteral("Слесарь");
    const cardissue::IssueResult res = m_office->issue(p, typed(0x1A2B));
    QVERIFY2(res.issued, qPrintable(m_office->messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(m_office->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(m_office->questions.requests.size(), 1);
    const cardissue::GetCardRequest& asked = m_office->questions.requests.first();
    QCOMPARE(asked.question,
             QStringLiteral("Выдать пользователю Иванов Иван Иванович (подразделение: Завод / Цех 1, "
                            "должность: Слесарь) карту с кодом 00001A2B (hex), 6699 (dec)?"));
    // Level 5 comes from the position row of department 10 and position 20, not from the
    // department's 7.
    QCOMPARE(asked.level, 5);
    QCOMPARE(asked.date, Now.date());
    // With no lease in play the date is shown but cannot be edited.
    QVERIFY(!asked.dateEnabled);
    QVERIFY(!asked.replacement);

    // The listener shows what came through the socket, the list below what Office was asked to
    // send. One notice is expected in both.
    QCOMPARE(listener.nextCard(), QStringLiteral("10"));
    QCOMPARE(m_office->sent, QList<int>{10});
    // Five single rows in the order of the queries above, then the 5 journal rows that are
    // compared in full further down.
    QCOMPARE(seen, (QStringList{"1", "1", "1", "1", "1", "5"}));

    // The prefix of type 1 and the first number of an empty counter.
    QCOMPARE(res.passNumber, QStringLiteral("С0001"));
    QCOMPARE(res.validUntil, QDateTime(QDate(2026, 3, 15), QTime(10, 20)));
    // The card row carries a copy of the holder's data, so each copied column is checked here by
    // its position in the select.
    const QVariantList card = rows(*d, QStringLiteral("select F_NAME, LEVEL_KD, CELLPOSITION, NUMBER_, "
                                                      "OFF_KD, FIRM_ID, DATE_KD, CLI_KIND, LOST_KD, "
                                                      "DEPAR, JOB "
                                                      "from CLITAB where N=10"))
                                  .first();
    QCOMPARE(card[0].toString(), QStringLiteral("Иванов"));
    QCOMPARE(card[1].toInt(), 5);
    QCOMPARE(card[2].toString(), QStringLiteral("С0001"));
    QCOMPARE(card[3].toString(), QStringLiteral("T1"));
    QCOMPARE(card[4].toString(), QStringLiteral("Сотрудник"));
    QCOMPARE(card[5].toInt(), 1);
    QCOMPARE(card[6].toDateTime().date(), Now.date());
    QCOMPARE(card[7].toInt(), 1);
    QCOMPARE(card[8].toString(), QStringLiteral("0"));
    // The short name from the DEPARTMENT book, although the person was passed in with the full
    // "Завод / Цех 1", which is used only in the question.
    QCOMPARE(card[9].toString(), QStringLiteral("Цех 1"));
    QCOMPARE(card[10].toString(), QStringLiteral("Слесарь"));

    const QVariantList person = rows(*d, QStringLiteral("select CLI_N, CARD_STS, GettingDATE, "
                                                        "CELLPOSITION from PERSONNEL where USER_ID=1"))
                                    .first();
    QCOMPARE(person[0].toInt(), 10);
    QCOMPARE(person[1].toInt(), 1);
    QCOMPARE(person[2].toDateTime().date(), Now.date());
    QCOMPARE(person[3].toString(), QStringLiteral("С0001"));

    // One period for the card, opened by this issue.
    const QList<QVariantList> periods =
        rows(*d, QStringLiteral("select USER_ID, CARD_STS, FIO_OPER, CELLPOSITION, DATE_START, DATE_END from "
                                "HIST_PCARD where CLI_N=10"));
    QCOMPARE(periods.size(), 1);
    QCOMPARE(periods[0][0].toInt(), 1);
    QCOMPARE(periods[0][1].toInt(), 1);
    QCOMPARE(periods[0][2].toString(), QStringLiteral("Петров П.П."));
    QCOMPARE(periods[0][3].toString(), QStringLiteral("С0001"));
    // The history keeps the seconds, unlike the expiry moment.
    QCOMPARE(periods[0][4].toDateTime(), Now);
    // An empty end date is what marks the current holder's period.
    QVERIFY(periods[0][5].isNull());

    QCOMPARE(value(*d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=10")).toDateTime(),
             QDateTime(QDate(2026, 3, 15), QTime(10, 20)));
    // Both forms have to hold the same doors, 2 and 3 from the position row.
    if (perDoor) {
        QCOMPARE(rows(*d, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=10 order by DOORN")),
                 (QList<QVariantList>{{2}, {3}}));
    } else {
        QCOMPARE(value(*d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=10")).toByteArray(),
                 mask({2, 3}));
    }
    QCOMPARE(value(*d, QStringLiteral("select PHOTO from PHOTOS where CLI_N=10")).toByteArray(), photo);
    QCOMPARE(value(*d, QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=10")).toByteArray(), photo);
    // The event-log row is written on the normal path; failedEventLogRowIsIgnored covers its loss.
    QCOMPARE(count(*d, QStringLiteral("select count(*) from LOGTAB where POBJ_N=10 and EV_N=131")), 1);

    // Sorted by CODE to check the order of the entries as well as their text: issue, validity,
    // then the door change with one line per allowed door.
    const QList<QVariantList> journal = rows(
        *d, QStringLiteral("select COD_EVENT, EVENT_, USER_ID, UIN, FIO_USER from HIST_USER order by CODE"));
    QStringList events;
    for (const QVariantList& r : journal)
        events << r[0].toString() + QLatin1Char(':') + r[1].toString();
    QCOMPARE(events, (QStringList{
                         "9:выдача карты пользователю: ур.доступа=5 № пропуска=С0001",
                         "6:новый срок действия карты пользователя по 15.03.2026 10:20",
                         "4:изменение маски турникетов пользователя",
                         "4:  разрешен доступ в Турникет 2",
                         "4:  разрешен доступ в Турникет 3",
                     }));
    // Every entry, the single door lines included, has to name the person, so that the journal can
    // be searched by any of these fields.
    for (const QVariantList& r : journal) {
        QCOMPARE(r[2].toInt(), 1);
        QCOMPARE(r[3].toString(), QStringLiteral("T1"));
        QCOMPARE(r[4].toString(), QStringLiteral("Иванов Иван Иванович"));
    }
    QCOMPARE(count(*d, QStringLiteral("select count(*) from DBCMDS where RECN=10 and TABN=3 and ACT=2")), 1);
    // Together with the line above: the command for card 10 is the only one queued.
    QCOMPARE(count(*d, QStringLiteral("select count(*) from DBCMDS")), 1);
    // Office is a member and outlives this function, but its send hook refers to locals and, in
    // the per-door row, it was made from a local database. It has to go before they do.
    m_office.reset();
}

void TstCardIssue::transfer_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Да") << true;
    QTest::newRow("Нет") << false;
}

// The take-over question names the holder by the parts of the name there
// are: a NULL or empty part is left out, with no blank for it.
void TstCardIssue::transferNamesHolderFromParts_data()
{
    // The column update is a piece of SQL put into the set clause of the holder's row; name is the
    // text expected in the question and in the journal.
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("name");
    QTest::newRow("no patronymic") << "M_NAME=null"
                                   << "Сидоров Иван";
    QTest::newRow("empty patronymic") << "M_NAME=''"
                                      << "Сидоров Иван";
    QTest::newRow("no first name") << "S_NAME=null"
                                   << "Сидоров Иванович";
    QTest::newRow("surname only") << "S_NAME=null, M_NAME=null"
                                  << "Сидоров";
}

void TstCardIssue::transferNamesHolderFromParts()
{
    QFETCH(QString, update);
    QFETCH(QString, name);
    addCard(*m_db, 10, 0x1A2B);
    addPerson(*m_db, 1, QStringLiteral("1"), 1, QStringLiteral("Иванов"));
    addPerson(*m_db, 2, QStringLiteral("1"), 1, QStringLiteral("Сидоров"));
    // Makes person 2 the holder without a history period. The transfer still has to succeed, as a
    // missing open period is no obstacle.
    exec(*m_db, QStringLiteral("update PERSONNEL set CLI_N=10, CARD_STS=1, ") + update +
                    QStringLiteral(" where USER_ID=2"));
    // Answer for the take-over question, which comes before anything is written.
    m_office->messages.answers = {IMessages::Answer::Yes};
    const cardissue::IssueResult res = m_office->issue(staff(1, QStringLiteral("Иванов"), 1), typed(0x1A2B));
    QVERIFY(res.issued);
    QCOMPARE(m_office->messages.shown.first().text,
             QStringLiteral("Эта карта числится выданной сотруднику ") + name +
                 QStringLiteral(".\nПередать карту новому сотруднику?"));
    // The holder's return is journalled under the same name.
    QCOMPARE(rows(*m_db, QStringLiteral("select FIO_USER from HIST_USER where USER_ID=2")),
             (QList<QVariantList>{{name}}));
}

// With Yes the old holder's side is closed and the new one opened in the same issue; with No
// nothing may change.
void TstCardIssue::transfer()
{
    QFETCH(bool, yes);
    addCard(*m_db, 10, 0x1A2B);
    addPerson(*m_db, 1, QStringLiteral("1"), 1, QStringLiteral("Иванов"));
    // Kind '0' makes the holder an outside employee, which changes the wording of the question;
    // the holders in transferNamesHolderFromParts are staff.
    addPerson(*m_db, 2, QStringLiteral("0"), 2, QStringLiteral("Сидоров"));
    // NUM is set so that the return entry can be recognised: N2 has to appear as its UIN.
    exec(*m_db,
         QStringLiteral("update PERSONNEL set CLI_N=10, CARD_STS=1, GettingDATE='01.02.2025', NUM='N2' "
                        "where USER_ID=2"));
    // The open period that the transfer has to close.
    exec(*m_db,
         QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER) "
                        "values (gen_id(GEN_HIST_PCARD, 1), 2, 10, '01.02.2025', 1, 'Кто-то')"));
    // Taken after the set-up, so it already counts the holder and his period.
    const QStringList before = footprint(*m_db);
    m_office->messages.answers = {yes ? IMessages::Answer::Yes : IMessages::Answer::No};

    const cardissue::IssueResult res = m_office->issue(staff(1, QStringLiteral("Иванов"), 1), typed(0x1A2B));
    QCOMPARE(m_office->messages.shown.first().kind, Kind::Question);
    QCOMPARE(m_office->messages.shown.first().text,
             QStringLiteral("Эта карта числится выданной сотруднику сторонней организации Сидоров Иван "
                            "Иванович.\nПередать карту новому сотруднику?"));
    QCOMPARE(res.issued, yes);
    if (!yes) {
        // The refusal ends the issue quietly: the question is the only message.
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(footprint(*m_db), before);
        QCOMPARE(m_office->sent, QList<int>());
        return;
    }
    // The old holder loses the card number, the status and the date of receipt together; a
    // leftover in one of them would contradict the others.
    QCOMPARE(rows(*m_db, QStringLiteral("select CLI_N, CARD_STS, GettingDATE from PERSONNEL where "
                                        "USER_ID=2")),
             (QList<QVariantList>{{QVariant(), 0, QVariant()}}));
    // A card has one holder at a time, so the old link must be gone once the new one is there.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=10")), 1);
    // The return is journalled for the old holder, with his own number and name and not those of
    // the new one.
    const QList<QVariantList> returned = rows(
        *m_db,
        QStringLiteral("select USER_ID, UIN, NUM_KD, FIO_USER, EVENT_ from HIST_USER where COD_EVENT=11"));
    QCOMPARE(returned.size(), 1);
    QCOMPARE(returned[0][0].toInt(), 2);
    QCOMPARE(returned[0][1].toString(), QStringLiteral("N2"));
    QCOMPARE(returned[0][2].toString(), QStringLiteral("00001A2B"));
    QCOMPARE(returned[0][3].toString(), QStringLiteral("Сидоров Иван Иванович"));
    QCOMPARE(returned[0][4].toString(),
             QStringLiteral("возврат карты пользователем в связи с выдачей другому пользователю"));
    // The old period ends at the same moment the new one starts, so the history has no gap. The
    // operator who closed it is recorded, and the reason stays NULL.
    const QList<QVariantList> closed =
        rows(*m_db, QStringLiteral("select DATE_END, REASON, FIO_OPER_END from HIST_PCARD where USER_ID=2"));
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed[0][0].toDateTime(), Now);
    QVERIFY(closed[0][1].isNull());
    QCOMPARE(closed[0][2].toString(), QStringLiteral("Петров П.П."));
    // The new holder's period is the only one left open for the card.
    QCOMPARE(
        count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CLI_N=10 and DATE_END is null")),
        1);
    // Two people changed but one card did, so one notice is enough.
    QCOMPARE(m_office->sent, QList<int>{10});
}

// Three log rows use the card: two passes still open and one already returned. An issue to a
// person has to end the first two and leave the third as it was.
void TstCardIssue::vehiclePassesEnd()
{
    addCard(*m_db, 10, 0x1A2B);
    addPerson(*m_db, 1, QStringLiteral("1"), 1, QStringLiteral("Иванов"));
    exec(*m_db, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N) values (1, 'А123ВС', 10)"));
    // Long enough that the added note does not fit: of 255 characters 250 are taken, so only the
    // first 5 of the note remain.
    const QString longComment(250, QLatin1Char('x'));
    exec(*m_db, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, CLI_N, COMM) values (1, 'А123ВС', "
                               "'ГАЗ', 10, 'въезд')"));
    exec(*m_db,
         QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, CLI_N, COMM) values (2, 'В456ОР', "
                        "'УАЗ', 10, ?)"),
         {longComment});
    // Already returned, so neither its date nor its comment may be overwritten.
    exec(*m_db,
         QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, CLI_N, COMM, DT_RETURN) values (3, "
                        "'А123ВС', 'ГАЗ', 10, 'старый', '01.01.2025')"));

    QVERIFY(m_office->issue(staff(1, QStringLiteral("Иванов"), 1), typed(0x1A2B)).issued);
    const QList<QVariantList> passes =
        rows(*m_db, QStringLiteral("select DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, KPP_RETURN, COMM "
                                   "from CARDLOG_AUTO order by CODE"));
    // A short comment is kept and the note is added after a blank, along with the time, operator
    // and computer of the return.
    QCOMPARE(passes[0],
             (QVariantList{Now, QStringLiteral("Петров П.П."), QStringLiteral("PASS-01"), QString(),
                           QStringLiteral("въезд Изъят в связи с выдачей сотруднику.")}));
    QCOMPARE(passes[1][0].toDateTime(), Now);
    // The result is cut at 255 characters: the old comment survives whole and the note loses its
    // end.
    QCOMPARE(passes[1][4].toString(), (longComment + QStringLiteral(" Изъят в связи с выдачей")).left(255));
    QCOMPARE(passes[2][0].toDateTime(), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    QCOMPARE(passes[2][4].toString(), QStringLiteral("старый"));
    // One return entry per open pass and none for the old one. The entry names the vehicle by
    // number and mark, and USER_ID is NULL because no person held the pass.
    QCOMPARE(
        rows(*m_db, QStringLiteral("select AUTO_NUM, USER_ID, NUM_KD, EVENT_ from HIST_USER where "
                                   "COD_EVENT=11 order by CODE")),
        (QList<QVariantList>{{QStringLiteral("А123ВС ГАЗ"), QVariant(), QStringLiteral("00001A2B"),
                              QStringLiteral("возврат транспортной карты в связи с выдачей сотруднику")},
                             {QStringLiteral("В456ОР УАЗ"), QVariant(), QStringLiteral("00001A2B"),
                              QStringLiteral("возврат транспортной карты в связи с выдачей сотруднику")}}));
    // The vehicle book has to let go of the card too, or the card would belong to a vehicle and a
    // person at once.
    QVERIFY(value(*m_db, QStringLiteral("select CLI_N from AUTO_BOOK where CODE=1")).isNull());
}

// Covers what differs from staff: level and doors come from the organisation, an ended lease asks
// for a date, and a personal number is drawn. The type and the photo also change in the same
// issue.
void TstCardIssue::outsideEmployeeAfterLeaseEnd()
{
    // A negative code checks both notations: as 32 bits, -2 is FFFFFFFE in hex, while the decimal
    // form keeps its sign.
    addCard(*m_db, 10, -2);
    addPerson(*m_db, 5, QStringLiteral("0"), 2, QStringLiteral("Кузнецов"));
    // Starts from the staff helper and turns the person into an outside one: kind '0', no
    // personnel number, an organisation and a position given as text.
    cardissue::IssuePerson p = staff(5, QStringLiteral("Кузнецов"), 2);
    p.row.INDICATION = QStringLiteral("0");
    p.row.TABN.clear();
    p.row.ORG_ID = 32;
    p.row.JOB = QStringLiteral("Водитель");
    p.orgName = QStringLiteral("ООО Аренда");
    p.typeName = QStringLiteral("Сторонний");
    // The row already says type 2, and this difference is what makes the issue journal a change of
    // type.
    p.storedType = 1; // the type changed in the editor
    p.photo = QByteArray("\xFF\xD8 new photo", 12);
    // The date the operator enters instead of the one offered.
    m_office->questions.typedDate = QDate(2025, 6, 1);

    const cardissue::IssueResult res = m_office->issue(p, typed(-2));
    QVERIFY2(res.issued, qPrintable(m_office->messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(m_office->questions.requests.first().question,
             QStringLiteral("Выдать пользователю Кузнецов Иван Иванович (организация: ООО Аренда, должность: "
                            "Водитель) карту с кодом FFFFFFFE (hex), -2 (dec)?"));
    QCOMPARE(m_office->questions.requests.first().level, 4);
    QCOMPARE(m_office->questions.dateLabels,
             QStringList{QStringLiteral("Срок окончания аренды для организации ООО Аренда уже наступил.")});
    // The offered date is one year from the issue, since the ended lease cannot serve as the
    // limit.
    QCOMPARE(m_office->questions.offeredDates, QList<QDate>{QDate(2026, 3, 15)});
    // The operator's date wins over the offered one and gets the hour and minute of Now.
    QCOMPARE(value(*m_db, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=10")).toDateTime(),
             QDateTime(QDate(2025, 6, 1), QTime(10, 20)));
    // Drawn with the prefix of type 2, because the person had no number to keep.
    QCOMPARE(res.number, QStringLiteral("А0001"));
    // Saving the person is part of the issue: the edited fields reach PERSONNEL together with the
    // new number, and the empty personnel number is stored as NULL.
    QCOMPARE(rows(*m_db, QStringLiteral("select NUM, PLANT_ID, TABN, ORG_ID, JOB from PERSONNEL where "
                                        "USER_ID=5")),
             (QList<QVariantList>{{QStringLiteral("А0001"), 0, QVariant(), 32, QStringLiteral("Водитель")}}));
    // For an outside employee the organisation name takes the place of the department on the card.
    QCOMPARE(rows(*m_db, QStringLiteral("select DEPAR, JOB, FIRM_ID, NUMBER_, LEVEL_KD from CLITAB "
                                        "where N=10")),
             (QList<QVariantList>{
                 {QStringLiteral("ООО Аренда"), QStringLiteral("Водитель"), 0, QStringLiteral("А0001"), 4}}));
    // Door 3 is the organisation's own mask.
    QCOMPARE(value(*m_db, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=10")).toByteArray(),
             mask({3}));
    // A photo passed in with the person is stored for the person and, below, for the card as well.
    QCOMPARE(value(*m_db, QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=5")).toByteArray(),
             *p.photo);
    QCOMPARE(value(*m_db, QStringLiteral("select PHOTO from PHOTOS where CLI_N=10")).toByteArray(), *p.photo);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where COD_EVENT=3")), 1);
    QCOMPARE(value(*m_db, QStringLiteral("select EVENT_ from HIST_USER where COD_EVENT=15")).toString(),
             QStringLiteral("новый тип пользователя - Сторонний"));
}

// The column what selects the one thing that refusals() spoils. An empty message means the issue
// has to stop without showing anything.
void TstCardIssue::refusals_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("no right") << "right"
                              << "Нет права на выдачу карты!";
    QTest::newRow("black list") << "black"
                                << "Пользователь в чёрном списке! Выдача карты запрещена.";
    QTest::newRow("not saved") << "new"
                               << "Запишите данные о сотруднике перед выдачей карты!";
    QTest::newRow("no type") << "type"
                             << "Тип пользователя не определен! Запись не возможна.";
    QTest::newRow("no port") << "port"
                             << "Порт считывателя не определен! Выполните настройки.";
    QTest::newRow("reader not open") << "closed"
                                     << "";
    // The two notations are of one code: 0xABCD is 43981.
    QTest::newRow("card already held") << "held"
                                       << "Данному пользователю уже выдана карта с кодом 0000ABCD (hex), "
                                          "43981 (dec)! Для замены используйте "
                                          "кнопку \"Замена карты\".";
    // The same missing code is handled in two ways: the reader gets a warning, while manual entry,
    // in the next row, stays silent and only moves the focus.
    QTest::newRow("code 0 on the reader")
        << "zero"
        << "Нет карты! Положите карту на считыватель или введите код вручную.";
    QTest::newRow("code 0 typed") << "zeroTyped"
                                  << "";
    QTest::newRow("unknown code")
        << "unknown"
        << "Такой карты в системе нет! Используйте процедуру регистрации карт доступа.";
    QTest::newRow("cancelled") << "cancel"
                               << "";
}

void TstCardIssue::refusals()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    addCard(*m_db, 10, 0x1A2B);
    addPerson(*m_db, 1, QStringLiteral("1"), 1, QStringLiteral("Иванов"));
    // Taken before the issue: a refusal may not leave even a drawn pass number behind, so the
    // whole footprint is compared, counter included.
    const QStringList before = footprint(*m_db);
    cardissue::IssuePerson p = staff(1, QStringLiteral("Иванов"), 1, 10, 20);
    // A complete input that would lead to a successful issue, so each branch below tests its own
    // refusal and not some other fault.
    cards::ReaderInput reader{QStringLiteral("ttyS0"), false, true, QStringLiteral("00001A2B"),
                              QStringLiteral("6699")};
    // A privilege string without the right to issue cards.
    if (what == QLatin1String("right"))
        m_office->session.OperPriv = QStringLiteral("Z");
    else if (what == QLatin1String("black"))
        p.black = true;
    else if (what == QLatin1String("new"))
        p.notSaved = true;
    else if (what == QLatin1String("type"))
        p.row.CLI_KIND.reset();
    else if (what == QLatin1String("port"))
        reader.port.clear();
    else if (what == QLatin1String("closed"))
        reader.readerOpen = false;
    else if (what == QLatin1String("held")) {
        // The person already holds a card, so the message has to name that card and not the one on
        // the reader.
        p.heldHex = QStringLiteral("0000ABCD");
        p.heldDec = QStringLiteral("43981");
    } else if (what == QLatin1String("zero"))
        reader.dec.clear();
    else if (what == QLatin1String("zeroTyped"))
        reader = {QString(), true, false, QString(), QString()};
    else if (what == QLatin1String("unknown"))
        reader.dec = QStringLiteral("777");
    else if (what == QLatin1String("cancel"))
        m_office->questions.cancel = true;

    const cardissue::IssueResult res = m_office->issue(p, reader);
    QVERIFY(!res.issued);
    QCOMPARE(m_office->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(m_office->messages.shown.first().kind, Kind::Warning);
    // Focus goes back to the decimal field only when the operator types the code by hand and has
    // left it empty.
    QCOMPARE(res.focusDec, what == QLatin1String("zeroTyped"));
    // The dialog opens only past every check of the person and the reader.
    QCOMPARE(m_office->questions.requests.size(),
             what == QLatin1String("unknown") || what == QLatin1String("cancel") ? 1 : 0);
    // Nothing written and, below, nothing sent, whichever check refused.
    QCOMPARE(footprint(*m_db), before);
    QCOMPARE(m_office->sent, QList<int>());
}

// The trigger on DBCMDS rejects card 666 at the last statement, when all other rows have been
// written, so this shows that they are rolled back as a whole.
void TstCardIssue::failureAtLastStatementLeavesNothing()
{
    addCard(*m_db, 666, 0x666);
    addPerson(*m_db, 1, QStringLiteral("1"), 1, QStringLiteral("Иванов"));
    // Gives the issue a photo to copy, so that PHOTOS and PHOTOS_BIG are among the tables that
    // have to be undone.
    exec(*m_db, QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (1, 'x')"));
    const QStringList before = footprint(*m_db);

    const cardissue::IssueResult res =
        m_office->issue(staff(1, QStringLiteral("Иванов"), 1, 10, 20), typed(0x666));
    QVERIFY(!res.issued);
    QCOMPARE(m_office->messages.shown.size(), 1);
    QCOMPARE(m_office->messages.shown.first().kind, Kind::Error);
    QVERIFY2(m_office->messages.last().startsWith(QStringLiteral("Ошибка при выдаче карты:\n")),
             qPrintable(m_office->messages.last()));
    // The text comes from the database, so either the exception's name or its message is accepted.
    QVERIFY(m_office->messages.last().contains(QStringLiteral("E_CMD_REFUSED"), Qt::CaseInsensitive) ||
            m_office->messages.last().contains(QStringLiteral("command refused")));
    // No notice may go out for an issue that was rolled back.
    QCOMPARE(m_office->sent, QList<int>());
    // Only the drawn pass number stays: it is skipped, never given twice.
    QStringList after = footprint(*m_db);
    // The counter stands at 1 although the issue failed, so the next one gets 0002. takeAt also
    // removes the entry, which lets the other eleven be compared as they are.
    QCOMPARE(after.takeAt(10), QStringLiteral("select coalesce(sum(LASTNUM), 0) from GEN_NUMCARD=1"));
    QStringList expected = before;
    expected.removeAt(10);
    QCOMPARE(after, expected);
    // The card is free again and can be issued in a new attempt.
    QCOMPARE(value(*m_db, QStringLiteral("select F_NAME from CLITAB where N=666")).toString(),
             CardStateName(CardState::Free));
}

// The counterpart of the test above: a failed insert into LOGTAB loses that row alone, and the
// card, the command and the notice go through.
void TstCardIssue::failedEventLogRowIsIgnored()
{
    addCard(*m_db, 777, 0x777);
    addPerson(*m_db, 1, QStringLiteral("1"), 1, QStringLiteral("Иванов"));
    const cardissue::IssueResult res = m_office->issue(staff(1, QStringLiteral("Иванов"), 1), typed(0x777));
    QVERIFY2(res.issued, qPrintable(m_office->messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from LOGTAB")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=777")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=777")), 1);
    QCOMPARE(m_office->sent, QList<int>{777});
}

// Two ways to collide with another workstation. A change already committed is found on the second
// look and gives the stale text; a row still locked by an open transaction gives the busy text.
void TstCardIssue::changedAfterTheQuestions_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("holder changed after the question") << "holder" << cards::staleText();
    QTest::newRow("person got another card") << "person" << cards::staleText();
    QTest::newRow("card being changed elsewhere") << "busy" << CardChange::busyText();
    QTest::newRow("person being changed elsewhere") << "personBusy" << CardChange::busyText();
}

// Hooks make the other workstation act while the question or the dialog is open, after the issue
// has read its data and before it writes.
void TstCardIssue::changedAfterTheQuestions()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    addCard(*m_db, 10, 0x1A2B);
    // The card that person 1 receives elsewhere in the "person" case.
    addCard(*m_db, 11, 0x1A2C);
    addPerson(*m_db, 1, QStringLiteral("1"), 1, QStringLiteral("Иванов"));
    addPerson(*m_db, 2, QStringLiteral("1"), 1, QStringLiteral("Сидоров"));
    addPerson(*m_db, 3, QStringLiteral("1"), 1, QStringLiteral("Петров"));
    // Without a holder there would be no take-over question, and the hook below would not run.
    if (what == QLatin1String("holder")) {
        exec(*m_db, QStringLiteral("update PERSONNEL set CLI_N=10, CARD_STS=1 where USER_ID=2"));
        exec(*m_db, QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) "
                                   "values (gen_id(GEN_HIST_PCARD, 1), 2, 10, '01.01.2024', 1)"));
    }
    std::unique_ptr<db::Database> other = m_t->connect();
    // Declared after its connection, so it is destroyed first. Only the two busy cases start it.
    db::Transaction otherTr(*other);
    // While the operator reads the question about person 2, the card moves to person 3. The counts
    // stay the same, one holder and one open period, so only a check of who holds the card can
    // notice it.
    if (what == QLatin1String("holder"))
        m_office->messages.onAsk = [&](const QString&) {
            exec(*other, QStringLiteral("update PERSONNEL set CLI_N=null, CARD_STS=0 where USER_ID=2"));
            exec(*other, QStringLiteral("update PERSONNEL set CLI_N=10, CARD_STS=1 where USER_ID=3"));
            exec(*other,
                 QStringLiteral("update HIST_PCARD set USER_ID=3 where CLI_N=10 and DATE_END is null"));
        };
    else if (what == QLatin1String("person"))
        m_office->questions.onGetCard = [&] {
            exec(*other, QStringLiteral("update PERSONNEL set CLI_N=11, CARD_STS=1 where USER_ID=1"));
            exec(*other,
                 QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) "
                                "values (gen_id(GEN_HIST_PCARD, 1), 1, 11, '01.01.2024', 1)"));
        };
    else
        m_office->questions.onGetCard = [&] {
            // The transaction is left open on purpose: its uncommitted update keeps the row locked
            // while the issue tries to change it.
            otherTr.start();
            // "busy" locks the row of the card, "personBusy" the row of the person, so both rows
            // have to be claimed by the issue before it writes.
            db::Query(otherTr, what == QLatin1String("busy")
                                   ? QStringLiteral("update CLITAB set LEVEL_KD=32 where N=10")
                                   : QStringLiteral("update PERSONNEL set H_PHONE='1' where USER_ID=1"))
                .exec();
        };
    // Taken before the issue, so changes made by the hooks are not in it and have to be added to
    // the expected values.
    const QStringList before = footprint(*m_db);

    const cardissue::IssueResult res = m_office->issue(staff(1, QStringLiteral("Иванов"), 1), typed(0x1A2B));
    QVERIFY(!res.issued);
    // The last message is checked, since in the "holder" case the take-over question comes first.
    QCOMPARE(m_office->messages.last(), message);
    QCOMPARE(m_office->messages.shown.last().kind, Kind::Warning);
    // Releases the lock and drops the other side's update before the tables are compared.
    if (otherTr.active())
        otherTr.rollback();
    QCOMPARE(m_office->sent, QList<int>());
    QStringList after = footprint(*m_db);
    // Only the drawn pass number and what the other workstation did.
    after.removeAt(10);
    QStringList expected = before;
    expected.removeAt(10);
    // Indexes 8 and 2 of the footprint: person 1 got card 11 and one open period from the other
    // workstation, and these must survive the refusal.
    if (what == QLatin1String("person")) {
        expected[8] = QStringLiteral("select count(*) from PERSONNEL where CLI_N is not null=1");
        expected[2] = QStringLiteral("select count(*) from HIST_PCARD=1");
    }
    QCOMPARE(after, expected);
    // Neither the issue nor a return from the old holder may be journalled.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    // In the "holder" case the card stays with person 3, to whom the other workstation gave it; in
    // the others nobody has it.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=10")),
             what == QLatin1String("holder") ? 1 : 0);
}

// Checks after each data row that cards, holders and history in the shared database still agree,
// which catches damage that a test's own comparisons do not look for.
void TstCardIssue::cleanup()
{
    testsupport::verifyCardInvariants(*m_db);
}

// Runs without a GUI application, as the questions and messages are answered by test doubles. The
// .moc file is included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TstCardIssue)
#include "tst_cardissue.moc"
