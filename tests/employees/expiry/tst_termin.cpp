// The card expiry report on a real database: the period's bounds, the
// groups scoped by the operator's enterprise, the proposed date, the
// extension with and without unblocking (command row and notice after the
// commit), a failing card among others, the window's list rules, and the
// Excel list read back from what LibreOffice wrote.

#include "cards/cardregistry.h"
#include "core/coresupport.h"

#include "core/data/session.h"
#include "employees/expiry/TFParTermin.h"
#include "employees/expiry/TFTermin.h"
#include "employees/expiry/termin.h"
#include "printing/libreoffice.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "support/fakeoffice.h"
#include "support/lostconnection.h"
#include "tests/printing/officeprocesses.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace registrytest;

// The functions of termin are tested first on their own, then through the two windows. holder()
// seeds, listed() reads the report, and recorder() takes the place of the notice to the ACS and
// looks at the database at that very moment.
class TstTermin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void periodBounds();
    void scoping_data();
    void scoping();
    void proposedDate();
    void dateDialog();
    void extension_data();
    void extension();
    void failureOnOneCardLeavesTheOthersExtended();
    void lostConnectionEndsTheRun();
    void windowListRules();
    void excelListReadBack();
    void failedOfficeIsLetGo();

private:
    // Person uid with card n (code n) expiring at exp.
    void holder(int uid, int n, const QDateTime& exp, const QString& indication = QStringLiteral("1"),
                int plant = 0, int level = 5, int status = 1, const QVariant& kept = {});
    QList<int> listed(termin::Group group, bool expired, int days);
    NoticeSender recorder();

    // Stands above both connections, so it is destroyed after them.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // A second connection, used by recorder(): it sees just what m_db has committed.
    std::unique_ptr<db::Database> m_other;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    const QDateTime m_now{QDate(2024, 3, 10), QTime(15, 0)};
    FixedClock m_clock{m_now};
    // One entry per notice, in the order sent, in the form made by recorder().
    QStringList m_seen;
};

void TstTermin::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_other = m_t->connect();
    m_db->execute(QStringLiteral("create exception E_EXP_REFUSED 'expiry refused'"));
    // Fires on updates alone, so the expiry of card 666 can be seeded and just its extension is
    // refused. Other tests avoid that number.
    m_db->execute(QStringLiteral("create trigger T_EXP_REFUSE for CLI_EXPIRE active before update as "
                                 "begin if (new.CLI_N = 666) then exception E_EXP_REFUSED; end"));
    // The name is compared later with the one written into the period that an unblocking opens.
    m_session.OperFio = QStringLiteral("Петров П.П.");
    m_session.IsSuperAdmin = true;
}

void TstTermin::cleanupTestCase()
{
    // Runs after the last test: no office process started by the tests may be left behind.
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TstTermin::init()
{
    clearCards(*m_db);
    // Enterprises 5 and 7 get rows, 0 does not: it is the value for "no enterprise", and the Excel
    // list has a text of its own for it.
    for (int p : {5, 7})
        m_db->execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (?, ?, ?)"),
                      {p, QStringLiteral("Завод %1").arg(p), p * 10});
    // scoping() narrows the session's rights, so each test starts again from a superadmin, the
    // same clock and empty logs.
    m_session.IsSuperAdmin = true;
    m_session.OperPlantId = 0;
    m_messages.clear();
    m_seen.clear();
    m_clock.at = m_now;
}

// indication "1" makes the person staff and "0" outside staff. kept goes to PERSONNEL.LEVEL_KD,
// the level to return to on unblocking, while level is the card's present one in CLITAB.
void TstTermin::holder(int uid, int n, const QDateTime& exp, const QString& indication, int plant, int level,
                       int status, const QVariant& kept)
{
    addCard(*m_db, n, n, QStringLiteral("Иванов%1").arg(uid), level);
    m_db->execute(QStringLiteral("update CLITAB set DEPAR='Цех' where N=?"), {n});
    addExpiry(*m_db, n, exp);
    addPerson(*m_db, uid, n, status, indication, plant, kept);
    // An open period with the person's status, which an unblocking has to close.
    m_db->execute(
        QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER) "
                       "values (gen_id(GEN_HIST_PCARD, 1), ?, ?, ?, ?, 'Оператор')"),
        {uid, n, QDateTime(QDate(2023, 1, 1), QTime(9, 0)), status});
}

// Gives the user ids in ascending order, so the callers compare who is listed and not in what
// order the report lists them.
QList<int> TstTermin::listed(termin::Group group, bool expired, int days)
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QList<int> users;
    for (const termin::Row& r : termin::read(tr, group, expired, days, m_session, m_clock.now()))
        users << r.userId;
    tr.commit();
    std::sort(users.begin(), users.end());
    return users;
}

// The returned function keeps this, so it must not outlive the test object. Its entry joins the
// card, the number of its command rows and its expiry, both read over m_other. A notice sent
// before the commit would show the old state, such as "31:0:09.03.2024", where the tests expect
// "31:1:01.03.2025".
NoticeSender TstTermin::recorder()
{
    return [this](int n) {
        m_seen << QStringLiteral("%1:%2:%3")
                      .arg(n)
                      .arg(count(*m_other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}))
                      .arg(value(*m_other, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=?"),
                                 {n})
                               .toDateTime()
                               .toString(QStringLiteral("dd.MM.yyyy")));
        return 1;
    };
}

void TstTermin::periodBounds()
{
    // The clock stands at 10 March, 15:00. Card 11 ended an hour before, card 12 ends at that very
    // moment, cards 13 and 14 lie on the two sides of midnight after the third day, and card 15
    // ended more than a year ago.
    holder(1, 11, QDateTime(QDate(2024, 3, 10), QTime(14, 0)));
    holder(2, 12, QDateTime(QDate(2024, 3, 10), QTime(15, 0)));
    holder(3, 13, QDateTime(QDate(2024, 3, 13), QTime(23, 59, 59)));
    holder(4, 14, QDateTime(QDate(2024, 3, 14), QTime(0, 0)));
    holder(5, 15, QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
    // The period starts at the present moment but ends with a whole day: 10 March plus 3 gives the
    // end of the 13th, not 15:00. Card 13 is therefore in and card 14, one second later, needs a
    // fourth day.
    QCOMPARE(listed(termin::Staff, false, 3), (QList<int>{2, 3}));
    QCOMPARE(listed(termin::Staff, false, 4), (QList<int>{2, 3, 4}));
    // For expired cards the number of days sets no limit, as the card from 2023 shows. Card 12 is
    // in both lists, because both take in the present moment.
    QCOMPARE(listed(termin::Staff, true, 3), (QList<int>{1, 2, 5}));
    const termin::Period p = termin::period(false, 3, m_now);
    // The fourth argument of QTime is milliseconds, so the upper bound is 23:59:59.059.
    QCOMPARE(p.to, QDateTime(QDate(2024, 3, 13), QTime(23, 59, 59, 59)));
    // A card without an expiry row is never listed.
    addCard(*m_db, 16, 16, QStringLiteral("Без срока"));
    // Asked for with the widest group, so nothing but the lack of an expiry can keep this person
    // out.
    addPerson(*m_db, 6, 16, 1);
    QCOMPARE(listed(termin::AllUsers, true, 3), (QList<int>{1, 2, 5}));
}

void TstTermin::scoping_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("plant");
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<int>>("users");
    // Staff 1, 2, 3 of enterprises 0, 5, 7; outside staff 4, 5, 6 of the same.
    QTest::newRow("superadmin, staff") << true << 0 << int(termin::Staff) << QList<int>{1, 2, 3};
    QTest::newRow("superadmin, outside") << true << 0 << int(termin::Outside) << QList<int>{4, 5, 6};
    QTest::newRow("superadmin, all") << true << 0 << int(termin::AllUsers) << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("enterprise 5, staff") << false << 5 << int(termin::Staff) << QList<int>{2};
    // Outside staff without an enterprise (person 4) are shown to enterprise 5 too, while in the
    // row above staff without one are not.
    QTest::newRow("enterprise 5, outside") << false << 5 << int(termin::Outside) << QList<int>{4, 5};
    // Not the sum of the two rows above: person 1, staff without an enterprise, appears under
    // "all" but is missing under "staff". A change that builds this group from the other two would
    // lose that person.
    QTest::newRow("enterprise 5, all") << false << 5 << int(termin::AllUsers) << QList<int>{1, 2, 4, 5};
    // Enterprise 0 is a scope like the others, not a free pass: the operator sees just the people
    // who have none.
    QTest::newRow("no enterprise, staff") << false << 0 << int(termin::Staff) << QList<int>{1};
    QTest::newRow("no enterprise, outside") << false << 0 << int(termin::Outside) << QList<int>{4};
    QTest::newRow("no enterprise, all") << false << 0 << int(termin::AllUsers) << QList<int>{1, 4};
}

void TstTermin::scoping()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, plant);
    QFETCH(int, group);
    QFETCH(QList<int>, users);
    const int plants[] = {0, 5, 7};
    // Each turn adds a staff member and an outside one for the same enterprise: i = 1 gives
    // persons 2 and 5 with cards 22 and 25, both of enterprise 5.
    for (int i = 0; i < 3; ++i) {
        holder(1 + i, 21 + i, m_now.addDays(1), QStringLiteral("1"), plants[i]);
        holder(4 + i, 24 + i, m_now.addDays(1), QStringLiteral("0"), plants[i]);
    }
    // Set after the seeding, since the rights matter just for the reading in listed().
    m_session.IsSuperAdmin = superAdmin;
    m_session.OperPlantId = plant;
    QCOMPARE(listed(termin::Group(group), false, 3), users);
}

void TstTermin::proposedDate()
{
    // From 1 February 2024 to 1 February 2025 there are 366 days, so the expected date is 365 days
    // ahead, the day before the anniversary.
    QCOMPARE(termin::proposedDate(QDate(2024, 2, 1)), QDate(2025, 1, 31));
    // The new date must be later than today; today itself is refused, tomorrow is the first one
    // accepted.
    QVERIFY(!termin::dateAccepted(QDate(2024, 2, 1), QDate(2024, 2, 1)));
    QVERIFY(!termin::dateAccepted(QDate(2024, 1, 31), QDate(2024, 2, 1)));
    QVERIFY(termin::dateAccepted(QDate(2024, 2, 2), QDate(2024, 2, 1)));
}

void TstTermin::dateDialog()
{
    // The dialog is never shown: the test sets its fields and calls the handler of the OK button
    // directly.
    TFParTermin d(m_messages, QDate(2024, 2, 1), false);
    QCOMPARE(d.date(), QDate(2025, 1, 31));
    // isHidden() tells whether the box was hidden on purpose. isVisible() would be false in both
    // cases, as the dialog itself is not on the screen.
    QVERIFY(d.ChUnblock->isHidden());
    d.DEDate->setDate(QDate(2024, 2, 1));
    d.BBOkClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Дата должна быть больше сегодняшней!"));
    // A new QDialog has the result Rejected, so this shows that the refused date did not accept
    // the dialog.
    QCOMPARE(d.result(), int(QDialog::Rejected));
    d.DEDate->setDate(QDate(2024, 2, 2));
    d.BBOkClick();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    TFParTermin expired(m_messages, QDate(2024, 2, 1), true);
    QVERIFY(!expired.ChUnblock->isHidden());
}

void TstTermin::extension_data()
{
    QTest::addColumn<bool>("unblock");
    QTest::addColumn<QVariant>("kept");
    QTest::addColumn<int>("level"); // the card's level afterwards
    // Without unblocking the card stays at 32, and the kept level 7 waits for a later unblocking.
    QTest::newRow("extension alone") << false << QVariant(7) << 32;
    // A kept level is given back just when it is usable. Null and 0 fall back to 1, and so does
    // 32, since returning to it would leave the card blocked.
    QTest::newRow("unblock, kept null") << true << QVariant() << 1;
    QTest::newRow("unblock, kept 0") << true << QVariant(0) << 1;
    QTest::newRow("unblock, kept 7") << true << QVariant(7) << 7;
    QTest::newRow("unblock, kept 32") << true << QVariant(32) << 1;
}

void TstTermin::extension()
{
    QFETCH(bool, unblock);
    QFETCH(QVariant, kept);
    QFETCH(int, level);
    // A blocked card that ended yesterday: level 32, status 2, and the kept level of the data row.
    holder(1, 31, m_now.addDays(-1), QStringLiteral("1"), 0, 32, 2, kept);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<termin::Row> rows = termin::read(tr, termin::Staff, true, 3, m_session, m_now);
    // The reading is finished before extend() opens its own work on the same connection; the rows
    // are plain copies by then.
    tr.commit();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].FIO, QStringLiteral("Иванов1 Иван Иванович"));
    QCOMPARE(rows[0].TN, QStringLiteral("Т1"));
    termin::extend(*m_db, recorder(), m_session, m_clock, rows[0], QDate(2025, 3, 1), unblock);

    // The chosen day is stored as its first moment, so the card runs out as 1 March begins, not
    // when it ends.
    QCOMPARE(value(*m_db, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=31")).toDateTime(),
             QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    QCOMPARE(value(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=31")).toInt(), level);
    db::Transaction check(*m_db, db::Transaction::ReadOnly);
    const QList<QVariantList> person =
        db::selectAll(check, QStringLiteral("select CARD_STS, LEVEL_KD from PERSONNEL where USER_ID=1"));
    const QList<QVariantList> periods = db::selectAll(
        check,
        QStringLiteral("select CARD_STS, DATE_END, FIO_OPER, FIO_OPER_END from HIST_PCARD order by HIST_ID"));
    const QList<QVariantList> journal = db::selectAll(
        check, QStringLiteral(
                   "select COD_EVENT, USER_ID, NUM_KD, FIO_USER, UIN, EVENT_ from HIST_USER order by CODE"));
    check.commit();
    // The journal row that every extension writes. Card 31 appears as eight hexadecimal digits,
    // 0000001F, and the date has its time 00:00.
    const QVariantList j6{6,
                          1,
                          QStringLiteral("0000001F"),
                          QStringLiteral("Иванов1 Иван Иванович"),
                          QStringLiteral("Т1"),
                          QStringLiteral("новый срок действия карты пользователя по 01.03.2025 00:00")};
    if (unblock) {
        // Back to status 1, and the kept level is cleared once it has been given back, so it
        // cannot be used a second time.
        QCOMPARE(person, (QList<QVariantList>{{1, QVariant()}}));
        // The old period is closed with a fixed text in place of a name, while the new one carries
        // the operator. Both moments matter: the first ends at m_now and the second is open.
        QCOMPARE(periods, (QList<QVariantList>{{2, m_now, QStringLiteral("Оператор"),
                                                QStringLiteral("при продлении срока действия")},
                                               {1, QVariant(), m_session.OperFio, QVariant()}}));
        // Read in the order of CODE, the row for the new level comes before the row for the new
        // date. The level named is the one actually set: 1 for a kept 32.
        QCOMPARE(journal, (QList<QVariantList>{{5, 1, QStringLiteral("0000001F"),
                                                QStringLiteral("Иванов1 Иван Иванович"), QStringLiteral("Т1"),
                                                QStringLiteral("новый уровень доступа - %1").arg(level)},
                                               j6}));
    } else {
        // Status and kept level are untouched, and neither a second period nor a row about the
        // level is written.
        QCOMPARE(person, (QList<QVariantList>{{2, kept}}));
        QCOMPARE(periods.size(), 1);
        QCOMPARE(journal, QList<QVariantList>{j6});
    }
    // Every extended card tells the ACS, after the commit.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=31")), 1);
    // Exactly one notice, and when it was sent the command row and the new date could already be
    // read from the other connection.
    QCOMPARE(m_seen, QStringList{QStringLiteral("31:1:01.03.2025")});
}

void TstTermin::failureOnOneCardLeavesTheOthersExtended()
{
    // Three cards that differ in nothing but their number, with the one the trigger refuses seeded
    // between the others.
    holder(1, 31, m_now.addDays(-1), QStringLiteral("1"), 0, 32, 2, 7);
    holder(2, 666, m_now.addDays(-1), QStringLiteral("1"), 0, 32, 2, 7);
    holder(3, 33, m_now.addDays(-1), QStringLiteral("1"), 0, 32, 2, 7);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<termin::Row> rows = termin::read(tr, termin::Staff, true, 3, m_session, m_now);
    tr.commit();
    QCOMPARE(rows.size(), 3);
    QStringList failed;
    int steps = 0;
    termin::extendAll(
        *m_db, recorder(), m_session, m_clock, rows, QDate(2025, 3, 1), true,
        [&](const QString& t) { failed << t; }, [&] { ++steps; });
    // The step is taken for a failed card as well, so a progress bar reaches its end.
    QCOMPARE(steps, 3);
    QCOMPARE(failed.size(), 1);
    // The message names the holder and puts the database's own text after a carriage return; it
    // goes to the callback and the run carries on.
    QVERIFY2(failed[0].startsWith(QStringLiteral(
                 "Ошибка при продлении срока действия карты пользователю Иванов2 Иван Иванович: \r")),
             qPrintable(failed[0]));
    QVERIFY(failed[0].contains(QStringLiteral("expiry refused")));
    // No notice for card 666: its writes were not committed, so the ACS has nothing to fetch.
    QCOMPARE(m_seen, (QStringList{QStringLiteral("31:1:01.03.2025"), QStringLiteral("33:1:01.03.2025")}));
    // The failed card as it was: blocked, its expiry, its period, no rows.
    QCOMPARE(value(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=666")).toInt(), 32);
    QCOMPARE(value(*m_db, QStringLiteral("select CARD_STS from PERSONNEL where USER_ID=2")).toInt(), 2);
    QCOMPARE(value(*m_db, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=666")).toDateTime(),
             m_now.addDays(-1));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD where CLI_N=666")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where USER_ID=2")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=666")), 0);
    for (int n : {31, 33})
        QCOMPARE(value(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {n}).toInt(), 7);
}

// The connection is cut after the first of three cards: the run ends at the
// second with the lost connection, thrown once for the window to tell; no
// line per card, the first card stays extended.
void TstTermin::lostConnectionEndsTheRun()
{
    holder(1, 41, m_now.addDays(-1), QStringLiteral("1"), 0, 7, 1, 7);
    holder(2, 42, m_now.addDays(-1), QStringLiteral("1"), 0, 7, 1, 7);
    holder(3, 43, m_now.addDays(-1), QStringLiteral("1"), 0, 7, 1, 7);
    // The run gets its own connection, since this one is going to be cut. m_db stays whole for the
    // check at the end and for the later tests.
    const std::unique_ptr<db::Database> own = m_t->connect();
    QList<termin::Row> rows;
    {
        db::Transaction tr(*own, db::Transaction::ReadOnly);
        rows = termin::read(tr, termin::Staff, true, 3, m_session, m_now);
        tr.commit();
    }
    QCOMPARE(rows.size(), 3);
    QStringList failed;
    // cutAtFirstStep supplies the step callback that extendAll calls after a card; that is how the
    // cut falls between the first card and the second.
    const testsupport::CutRun cut =
        testsupport::cutAtFirstStep(*m_t, *own, [&](const std::function<void()>& step) {
            termin::extendAll(
                *own, recorder(), m_session, m_clock, rows, QDate(2025, 3, 1), false,
                [&](const QString& t) { failed << t; }, step);
        });
    QCOMPARE(cut.lost, 1);
    QCOMPARE(cut.steps, 1);
    // Unlike a refused write, a lost connection is not reported card by card: the remaining cards
    // would all fail for the same reason.
    QCOMPARE(failed, QStringList());
    QCOMPARE(value(*m_db, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=41")).toDateTime(),
             QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
}

void TstTermin::windowListRules()
{
    holder(1, 31, m_now.addDays(1));
    holder(2, 32, m_now.addDays(2));
    holder(3, 33, m_now.addDays(-1), QStringLiteral("1"), 0, 32, 2, 7);
    printing::LibreOfficeStarter starter;
    // The window reads its list while it is being built, with the choices it opens with. Card 33,
    // already expired, is therefore not among the two rows.
    TFTermin w(*m_db, m_session, m_messages, m_clock, recorder(), starter);
    QVERIFY(w.listOpen());
    QCOMPARE(w.DBGrid1->rowCount(), 2);
    QCOMPARE(w.DBGrid1->item(0, 1)->text(), QStringLiteral("Иванов1 Иван Иванович"));
    // Sorting by the date keeps the list and its choice.
    w.titleClick(2);
    QCOMPARE(w.DBGrid1->rowCount(), 2);
    // Any change of a choice closes the list.
    w.SEDays->setValue(4);
    QVERIFY(!w.listOpen());
    QCOMPARE(w.DBGrid1->rowCount(), 0);
    // Both buttons stop at the same message when no list is open, so neither the office nor the
    // date dialog is started.
    w.BBExcelClick();
    w.BBAllClick();
    QCOMPARE(m_messages.texts(), (QStringList{QStringLiteral("Сначала выберите данные!"),
                                              QStringLiteral("Сначала выберите данные!")}));
    // Changing this choice closes the list too; the cards are not read again until the select
    // button is pressed.
    w.RBExpired->setChecked(true);
    w.BBSelectClick();
    QCOMPARE(w.rows().size(), 1);
    m_messages.clear();
    // The list is open now, so the refusal is a different one: no row is marked.
    w.BBMarkedClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Ни один пользователь не выбран.")});
    // The date dialog for expired cards offers the unblock box.
    w.DBGrid1->selectRow(0);
    bool offered = false;
    // Takes the place of the modal run. It notes whether the box is offered, fills in the dialog
    // as an operator would and returns its result, which must be Accepted for the extension to go
    // on.
    w.execParTermin = [&](TFParTermin& d) {
        offered = !d.ChUnblock->isHidden();
        d.ChUnblock->setChecked(true);
        d.DEDate->setDate(QDate(2025, 3, 1));
        d.BBOkClick();
        return d.result();
    };
    w.BBMarkedClick();
    QVERIFY(offered);
    // The level kept in PERSONNEL, 7, is back on the card, which shows that the tick in the dialog
    // reached extend().
    QCOMPARE(value(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=33")).toInt(), 7);
    QCOMPARE(m_seen, QStringList{QStringLiteral("33:1:01.03.2025")});
    // The list was read again: the card is no longer expired.
    QCOMPARE(w.rows().size(), 0);
}

void TstTermin::excelListReadBack()
{
    // The later expiry is seeded first, yet the sheet must begin with Иванов1: the order comes
    // from the reading, not from the order of insertion.
    holder(2, 32, m_now.addDays(2), QStringLiteral("0"), 5);
    holder(1, 31, QDateTime(QDate(2024, 3, 11), QTime(8, 30)), QStringLiteral("1"), 0);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<termin::Row> rows = termin::read(tr, termin::AllUsers, false, 3, m_session, m_now);
    tr.commit();
    QCOMPARE(rows.size(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("termin.xls"));
    std::unique_ptr<printing::Spreadsheet> excel = printing::startHeadlessOffice();
    int steps = 0;
    {
        // Writes the sheet and takes one step per person, two here; the headings do not count. The
        // block lets go of the first workbook before the same file is opened again.
        auto wb = termin::exportList(*excel, rows, termin::AllUsers, false, 3, [&] { ++steps; });
        wb->saveAs(path);
        wb->close();
    }
    QCOMPARE(steps, 2);
    auto wb = excel->open(path);
    auto sh = wb->sheet(1);
    // The title is spread over the first two rows, and the second holds the number of days asked
    // for.
    QCOMPARE(sh->cellText(QStringLiteral("A1")),
             QStringLiteral("Список всех пользователей, у которых срок действия"));
    QCOMPARE(sh->cellText(QStringLiteral("A2")), QStringLiteral("карты истекает в течение 3 дней"));
    // Row 4 holds the headings and the people follow from row 5. Person 1 has no enterprise and
    // gets the fixed text, person 2 the name from PLANTS.
    QCOMPARE(sh->cellTexts(QStringLiteral("A4:G6")),
             (QList<QStringList>{
                 {QStringLiteral("№ п/п"), QStringLiteral("ФИО"), QStringLiteral("Действительна до"),
                  QStringLiteral("Таб.№"), QStringLiteral("Подразделение / Организация"),
                  QStringLiteral("Тип пользователя"), QStringLiteral("Предприятие")},
                 {QStringLiteral("1"), QStringLiteral("Иванов1 Иван Иванович"),
                  QStringLiteral("11.03.2024 08:30"), QStringLiteral("Т1"), QStringLiteral("Цех"),
                  QStringLiteral("Штатный"), QStringLiteral("Не определено")},
                 {QStringLiteral("2"), QStringLiteral("Иванов2 Иван Иванович"),
                  QStringLiteral("12.03.2024 15:00"), QStringLiteral("Т2"), QStringLiteral("Цех"),
                  QStringLiteral("Сторонний"), QStringLiteral("Завод 5")}}));
    // Cells are addressed as row and column: (4, 1) is the first heading, (1, 1) the start of the
    // title.
    QVERIFY(sh->format(4, 1).bold);
    QVERIFY(sh->format(1, 1).merged);
    // The row after the last person is empty, so nothing is written past the list.
    QVERIFY(sh->cellText(QStringLiteral("A7")).isEmpty());
    wb->close();
    // Without this the office process could still be running when cleanupTestCase() counts them.
    excel->release();
}

// "Вывести в Excel" on an office that refuses every write: nothing said,
// and the office let go each time, so the next press starts a new one.
void TstTermin::failedOfficeIsLetGo()
{
    testsupport::FakeOfficeStarter office;
    // The office starts as usual but each write to it fails, so the error comes up in the middle
    // of the export.
    office.log.writesFail = true;
    m_messages.clear();
    {
        TFTermin w(*m_db, m_session, m_messages, m_clock, recorder(), office);
        // No card is seeded, so the list is open but empty. That is enough for the export to start
        // an office, whereas a closed list would stop at a message.
        QVERIFY(w.listOpen());
        // Starts and releases are compared after each press: an office kept from the first press
        // would leave the counts at 1 on the second.
        for (int press = 1; press <= 2; ++press) {
            w.BBExcel->click();
            QCOMPARE(office.log.starts, press);
            QCOMPARE(office.log.releases.size(), press);
        }
    }
    QCOMPARE(m_messages.texts(), QStringList());
    // Still two once the window is gone, so closing it does not release an office a second time.
    QCOMPARE(office.log.releases.size(), 2);
}

// The windows under test are widgets, so this needs a QApplication, not just the core one.
QTEST_MAIN(TstTermin)

#include "tst_termin.moc"
