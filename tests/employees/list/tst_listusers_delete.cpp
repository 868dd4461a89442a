// Deleting a person from the employee list on a real database: the card is
// freed in the same unit as everything else, its notice goes out after the
// commit, a refused delete leaves everything and sends nothing, and a card
// reissued since the list was read stays with its new holder.

#include "listusersdata.h"

#include "core/data/session.h"
#include "employees/list/listusers.h"
#include "shared/clock.h"
#include "shared/refusal.h"

#include <QTest>

using namespace listusers;

namespace
{

// Besides counting rows, this reads single integer columns such as LEVEL_KD or COD_EVENT. A null
// comes back from toInt as 0, so a comparison with 0 does not tell a null from a stored zero.
int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params).toInt();
}

} // namespace

// The database and its two triggers are created once for the class, while init rebuilds the rows
// before each test, so a test may delete or change people freely. A deletion runs on m_db. m_other
// stands for another workstation and, being a separate connection, sees just what has been
// committed.
class TstListUsersDelete : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void deleteWithCard();
    void deleteWithoutCard();
    void refusedDeleteLeavesEverything();
    void reissuedCardStaysWithItsHolder();
    void onlySuperadminDeletes();
    void personGoneIsRefused();

private:
    NoticeSender recorder();

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Database> m_other;
    TOperatorSession m_session;
    FixedClock m_clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30))};
    // Card numbers passed to the notice sender, in the order of the calls. An empty list proves
    // that no notice left.
    QList<int> m_sent;
    QList<int> m_personsAtSend; // PERSONNEL rows another connection saw at each notice
};

// Runs once, so what it creates stays for the whole class. The triggers are switched per test
// through the rows of NODEL, not by creating and dropping them.
void TstListUsersDelete::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_other = m_t->connect();
    m_db->execute(QStringLiteral("create exception E_NO_DELETE 'delete refused'"));
    // The last statement of the deletion of person 2 fails.
    // People named in NODEL cannot be deleted, nor their black-list rows.
    m_db->execute(QStringLiteral("create table NODEL (ID integer)"));
    // NODEL is looked up when the row is being deleted. A test therefore makes person 2
    // undeletable by inserting the id 2, and an empty table lets each deletion through.
    m_db->execute(QStringLiteral("create trigger T_PERS_NODEL for PERSONNEL active before delete as begin "
                                 "if (exists(select 1 from NODEL where ID = old.USER_ID)) then exception "
                                 "E_NO_DELETE; end"));
    m_db->execute(QStringLiteral("create trigger T_BL_NODEL for BP_Black_List active before delete as begin "
                                 "if (exists(select 1 from NODEL where ID = old.USER_ID)) then exception "
                                 "E_NO_DELETE; end"));
    // A superadmin is the default operator here. The test of the refusal works on a changed copy.
    // OperFio is compared later with the operator column of the journal.
    m_session.IsSuperAdmin = true;
    m_session.OperFio = QStringLiteral("Петров П.П.");
    m_session.OperNick = QStringLiteral("petrov");
}

void TstListUsersDelete::init()
{
    // This must come before the loop. After the refused deletion NODEL still holds person 2, and
    // the triggers would then refuse the emptying of PERSONNEL and BP_Black_List below.
    m_db->execute(QStringLiteral("delete from NODEL"));
    // DBCMDS and HIST_USER are emptied too, so the tests can compare their row counts with
    // absolute numbers instead of differences.
    for (const char* t :
         {"DBCMDS", "HIST_USER", "HIST_PCARD", "PERSONNEL_PHOTOS", "PHOTOS", "PHOTOS_BIG", "BP_Black_List",
          "PERSONNEL", "CLITAB", "CLITYPES", "AlienOrg", "PROFESSION", "STRUCTURE", "DEPARTMENT", "PLANTS"})
        m_db->execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    listtest::fill(*m_db);
    // Persons 1 and 2 get a history row for the card with their own number. Person 4 gets one with
    // a null card, which makes this person the case of a deletion with no card to free.
    for (int uid : {1, 2, 4})
        m_db->execute(
            QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, CARD_STS) values (?, ?, ?, 1)"),
            {uid, uid, uid == 4 ? QVariant() : QVariant(uid)});
    // These photos are keyed by the person, and person 4 has one too, so their removal is checked
    // independently of a card.
    for (int uid : {1, 2, 4})
        m_db->execute(QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (?, ?)"),
                      {uid, QByteArray("jpeg")});
    // These photos are keyed by the card number, and just cards 1 and 2 have them. Deleting person
    // 1 must remove those of card 1 and leave those of card 2.
    for (int n : {1, 2})
        for (const char* t : {"PHOTOS", "PHOTOS_BIG"})
            m_db->execute(
                QStringLiteral("insert into %1 (CLI_N, PHOTO) values (?, ?)").arg(QString::fromLatin1(t)),
                {n, QByteArray("jpeg")});
    m_sent.clear();
    m_personsAtSend.clear();
}

// Builds a sender that records the card number and counts PERSONNEL through m_other at that
// moment. Six people are filled in, so a notice sent inside an open deletion would record 6 and
// one sent after the commit records 5. The lambda captures this, so it may be used only while the
// test object lives.
NoticeSender TstListUsersDelete::recorder()
{
    return [this](int cliN) {
        m_sent << cliN;
        m_personsAtSend << count(*m_other, QStringLiteral("select count(*) from PERSONNEL"));
        return 1;
    };
}

void TstListUsersDelete::deleteWithCard()
{
    deleteUser(*m_db, m_session, m_clock, recorder(), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where USER_ID=1")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where USER_ID=1")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL_PHOTOS where USER_ID=1")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PHOTOS where CLI_N=1")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PHOTOS_BIG where CLI_N=1")), 0);
    // The neighbouring card's photo must survive, which catches a deletion that loses its
    // condition on the card number.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PHOTOS where CLI_N=2")), 1);
    // The rows are read in one read-only transaction, which is closed before the comparisons of
    // the journal.
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<QVariantList> card = db::selectAll(
        tr, QStringLiteral("select F_NAME, LEVEL_KD, CLI_KIND, OFF_KD, FIRM_ID, CODE from CLITAB where N=1"));
    // The card's row is kept and reset rather than deleted: the name, level and kind take the
    // values of a free card, while the code 0x1A2B stays as it was.
    QCOMPARE(card.value(0), (QVariantList{QStringLiteral("Свободная карта"), 32, 1,
                                          QStringLiteral("Сотрудник"), 0, 0x1A2B}));
    // The whole table is compared, so a second command would fail the test as well as a wrong one.
    // The 1 in the middle is the number of the freed card.
    QCOMPARE(db::selectAll(tr, QStringLiteral("select TABN, RECN, ACT from DBCMDS")),
             (QList<QVariantList>{{3, 1, 2}}));
    // Ordering by CODE makes the sequence part of the check: the return of the card is written
    // first and the deletion of the person second.
    const QList<QVariantList> journal = db::selectAll(
        tr,
        QStringLiteral("select COD_EVENT, USER_ID, NUM_KD, FIO_USER, UIN, EVENT_, FIO_OPER from HIST_USER "
                       "order by CODE"));
    tr.commit();
    const QString fio = QStringLiteral("Иванов Иван Отчество");
    QCOMPARE(journal.size(), 2);
    // The journal keeps the card code as eight hexadecimal digits, so 0x1A2B is expected as
    // 00001A2B.
    QCOMPARE(journal[0], (QVariantList{11, 1, QStringLiteral("00001A2B"), fio, QStringLiteral("T001"),
                                       QStringLiteral("возврат карты пользователем"), m_session.OperFio}));
    // The entry for the person carries no card code, since the return entry before it already
    // names the card.
    QCOMPARE(journal[1], (QVariantList{2, 1, QString(), fio, QStringLiteral("T001"),
                                       QStringLiteral("удаление пользователя ") + fio, m_session.OperFio}));
    // One notice, sent when the deletion was already committed.
    QCOMPARE(m_sent, QList<int>{1});
    QCOMPARE(m_personsAtSend, QList<int>{5});
}

// With no card on person 4 the deletion still clears the person, the history and the photo, but it
// queues no command, writes a single journal row and sends nothing.
void TstListUsersDelete::deleteWithoutCard()
{
    deleteUser(*m_db, m_session, m_clock, recorder(), 4);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where USER_ID=4")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where USER_ID=4")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL_PHOTOS where USER_ID=4")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
    // Checking for exactly one row first makes the two reads below, which have no condition, refer
    // to that row.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select COD_EVENT from HIST_USER")), 2);
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select UIN from HIST_USER")).toString(),
             QStringLiteral("N004"));
    QVERIFY(m_sent.isEmpty());
}

// The trigger stops the deletion at the PERSONNEL row. The checks that follow go through the other
// tables the deletion touches, so a step committed on its own before the failure would show up.
void TstListUsersDelete::refusedDeleteLeavesEverything()
{
    m_db->execute(QStringLiteral("insert into NODEL (ID) values (2)"));
    QVERIFY_THROWS_EXCEPTION(db::Error, deleteUser(*m_db, m_session, m_clock, recorder(), 2));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where USER_ID=2")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where USER_ID=2")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL_PHOTOS where USER_ID=2")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PHOTOS where CLI_N=2")), 1);
    // Name and level still belong to the holder, which shows that the freeing of card 2 was undone
    // together with the rest.
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select F_NAME from CLITAB where N=2")).toString(),
             QStringLiteral("Владелец"));
    QCOMPARE(count(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=2")), 7);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    QVERIFY(m_sent.isEmpty());
}

void TstListUsersDelete::reissuedCardStaysWithItsHolder()
{
    // The list showed person 1 with card 1; another workstation took the
    // card and gave it to person 4 before the deletion.
    m_other->execute(QStringLiteral("update PERSONNEL set CLI_N=null, CARD_STS=0 where USER_ID=1"));
    m_other->execute(QStringLiteral("update PERSONNEL set CLI_N=1, CARD_STS=1 where USER_ID=4"));
    m_other->execute(QStringLiteral("update CLITAB set F_NAME='Сидоров', LEVEL_KD=9 where N=1"));
    // The call passes a person and no card number, so which card to free has to come from the
    // database at the time of the deletion. By now person 1 holds none.
    deleteUser(*m_db, m_session, m_clock, recorder(), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where USER_ID=1")), 0);
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select F_NAME from CLITAB where N=1")).toString(),
             QStringLiteral("Сидоров"));
    QCOMPARE(count(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=1")), 9);
    QCOMPARE(count(*m_db, QStringLiteral("select CLI_N from PERSONNEL where USER_ID=4")), 1);
    // Photos filed under card 1 now belong to its new holder, so this deletion must leave them
    // alone.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PHOTOS where CLI_N=1")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
    // The condition on event 11 is needed because the deletion of the person is still journalled.
    // Just the entry for a returned card must be absent.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where COD_EVENT=11")), 0);
    QVERIFY(m_sent.isEmpty());
}

void TstListUsersDelete::onlySuperadminDeletes()
{
    // A copy is changed because m_session serves the other tests and must stay a superadmin.
    TOperatorSession op = m_session;
    op.IsSuperAdmin = false;
    QVERIFY_THROWS_EXCEPTION(Refusal, deleteUser(*m_db, op, m_clock, recorder(), 1));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where USER_ID=1")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    QVERIFY(m_sent.isEmpty());
}

// The person disappears through the other connection before the deletion starts. The refusal must
// carry the text for this case, which is why the exception is caught and read instead of being
// checked by type alone.
void TstListUsersDelete::personGoneIsRefused()
{
    m_other->execute(QStringLiteral("delete from HIST_PCARD where USER_ID=4"));
    m_other->execute(QStringLiteral("delete from PERSONNEL where USER_ID=4"));
    try {
        deleteUser(*m_db, m_session, m_clock, recorder(), 4);
        // Reached when deleteUser returns normally, which would mean that deleting a missing
        // person passed silently.
        QFAIL("no refusal");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), personGoneText());
    }
    // The refused attempt must not leave a journal entry about a deletion that did not take place.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
}

QTEST_GUILESS_MAIN(TstListUsersDelete)
#include "tst_listusers_delete.moc"
