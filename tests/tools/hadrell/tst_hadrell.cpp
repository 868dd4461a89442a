// The history repair on a new and an old fixture database: one run over a
// table of employees, each row checking the employee's card, periods,
// command rows and list line; the date; a second run; failures that leave
// both databases as they were.

#include "hadrellsupport.h"

#include "core/cardchange/cardchange.h"
#include "shared/TFErrList.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "shared/termination.h"
#include "support/commandtable.h"
#include "tools/hadrell/TFMain.h"
#include "tools/hadrell/repair.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace hadrelltest;

namespace
{

// The clock of every run: the move was yesterday, 2026-03-10.
const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 30));
// Start of every period in kOpen. The hour matters: a repair dated 2025-05-01 would close periods
// at 00:00, nine hours before they began, which is one of the refused dates.
const QDateTime kBefore(QDate(2025, 5, 1), QTime(9, 0));
// The two times a run dated 2026-03-10 writes: old periods end at 00:00 of that day and new ones
// start at 04:48, so an employee's closed and new period never overlap.
const QString kClosed = QStringLiteral("2026-03-10 00:00:00");
const QString kOpened = QStringLiteral("2026-03-10 04:48:00");

// One employee of both databases. The old card's number is not kept here because fill() makes it
// 100 + uid, so it never equals a number in kCards and only the code can link the two databases.
struct Person {
    int uid;
    QString fName;
    QVariant sName, mName;
    int cliN;   // in the new database
    qint32 old; // the card code in the old database; 0: none
};

// The new database's cards (N, CODE): 14 is Дьяков's card now, numbered as
// Громов's was; 19 and 20 were swapped; 34 and 33 both carry 1013; 18 is
// missing; 36 carries Семёнов's code and Рябов points to it.
const QList<QPair<int, qint32>> kCards = {
    {11, 1001}, {12, 1002}, {13, 1003}, {14, 5014}, {24, 1004}, {16, 5016}, {17, 5017},
    {28, 1008}, {19, 1010}, {20, 1009}, {21, 5021}, {31, 1011}, {34, 1013}, {33, 1013},
    {23, 5023}, {26, 1014}, {25, 5025}, {35, -5},   {99, 9999}, {36, 1017}, {37, 5037}};

// Kept in uid order without gaps, since employee() finds a person as kPeople.value(uid - 1). The
// surnames are also in alphabetical order, the order in which the run's list is expected.
const QList<Person> kPeople = {
    {1, "Агеев", "Антон", "Ильич", 11, 1001},     {2, "Белов", "Борис", "Ильич", 12, 1002},
    {3, "Власов", "Виктор", "Ильич", 13, 1003},   {4, "Громов", "Глеб", "Ильич", 14, 1004},
    {5, "Дьяков", "Денис", "Ильич", 14, 5014},    {6, "Ершов", "Егор", "Ильич", 16, 1006},
    {7, "Жуков", "Жан", "Ильич", 17, 0},          {8, "Зуев", "Захар", "Ильич", 18, 1008},
    {9, "Ильин", "Иван", "Ильич", 19, 1009},      {10, "Козлов", "Кирилл", "Ильич", 20, 1010},
    {11, "Лебедев", "Лев", "Ильич", 21, 1011},    {12, "Макаров", "Марк", "Ильич", 31, 0},
    {13, "Никитин", "Никита", "Ильич", 23, 1013}, {14, "О'Нил \"Джон\"", "", QVariant(), 26, 1014},
    {15, "Павлов", "Пётр", "Ильич", 25, -5},      {16, "Рябов", "Роман", "Ильич", 36, 1016},
    {17, "Семёнов", "Семён", "Ильич", 37, 1017},
};

// Open periods before the run (USER_ID, CLI_N); Власов also has a closed
// period of his card.
const QList<QPair<int, int>> kOpen = {{1, 11},  {3, 99},  {4, 14},  {5, 14},  {6, 16},  {9, 19}, {10, 20},
                                      {11, 21}, {12, 31}, {13, 23}, {15, 25}, {16, 36}, {17, 37}};

// Puts the cases into an empty pair of databases. It is called once for m_d and once for m_fresh,
// so both start with the same rows and a run on either must give the same list.
void fill(Databases& d)
{
    for (const auto& [n, code] : kCards)
        card(*d.newDb, n, code);
    for (const Person& p : kPeople) {
        person(*d.newDb, p.uid, p.fName, p.sName, p.mName, p.cliN);
        // The old database: the person on card 100 + uid with the old code;
        // Жуков's old pointer names no card.
        if (p.old != 0)
            card(*d.oldDb, 100 + p.uid, p.old);
        person(*d.oldDb, p.uid, p.fName, p.sName, p.mName, 100 + p.uid);
    }
    for (const auto& [uid, cliN] : kOpen)
        period(*d.newDb, uid, cliN, kBefore);
    // Inserted after the open periods, so its HIST_ID is higher than that of the open period of
    // card 99 although its dates are earlier. employee() reads by HIST_ID and therefore expects 99
    // before 13.
    period(*d.newDb, 3, 13, kBefore.addDays(-30), kBefore.addDays(-1));
}

// Lines of the list that belong to one employee. The space after the name keeps a surname from
// matching a longer one that starts with the same letters.
QStringList lines(const QStringList& all, const QString& fName)
{
    QStringList found;
    for (const QString& l : all)
        if (l.startsWith(fName + QLatin1Char(' ')))
            found.append(l);
    return found;
}

} // namespace

// Qt Test calls the slots in the order they are declared, and these tests depend on it. The slots
// that read m_d need the run made in initTestCase(). Those on m_fresh need it unrepaired up to
// windowRun(), which repairs it; windowListsNothing() and commandTable() then work on the repaired
// state.
class TstHadrell : public QObject
{
    Q_OBJECT

    std::unique_ptr<Databases> m_d;
    // Not repaired: the refused and failed runs, which leave it as it is.
    std::unique_ptr<Databases> m_fresh;
    // What the run in initTestCase() returned. windowRun() compares the list shown in the window
    // with it as well.
    QStringList m_lines;
    // The start and the steps share one list so that their order is checked too: the total comes
    // first as a negative number, then 1, 2, 3 and so on.
    QList<int> m_progress;

private slots:
    void initTestCase();
    void employee_data();
    void employee();
    void releasedEmployeeHasNoCard();
    void shiftedChainWithTheHeadMissing();
    void planAsksForAStop();
    void listOrderAndProgress();
    void secondRunWritesNothing();
    void futureDateRefused_data();
    void futureDateRefused();
    void dateBeforePeriodsRefused_data();
    void dateBeforePeriodsRefused();
    void failureLeavesBothDatabases_data();
    void failureLeavesBothDatabases();
    void windowRun();
    void windowListsNothing();
    void commandTable();
};

// Makes the one run whose results the employee rows check. An exact repeat in
// secondRunWritesNothing() uses the same clock and date.
void TstHadrell::initTestCase()
{
    m_d = std::make_unique<Databases>();
    fill(*m_d);
    m_fresh = std::make_unique<Databases>();
    fill(*m_fresh);
    FixedClock clock(kNow);
    // The count as its negative, then the steps counted.
    int done = 0;
    Progress progress;
    progress.start = [this](qint64 total) { m_progress.append(-int(total)); };
    progress.step = [&] { m_progress.append(++done); };
    m_lines = hadrell::run(*m_d->newDb, *m_d->oldDb, kNow.date().addDays(-1), clock, progress);
}

// Expected state of each employee after the run. The periods are written as employee() joins them,
// six cells separated by bars, with NULL for an empty one.
void TstHadrell::employee_data()
{
    QTest::addColumn<int>("uid");
    QTest::addColumn<int>("cliN");
    QTest::addColumn<QStringList>("periods"); // CLI_N|start|end|CARD_STS|FIO_OPER|FIO_OPER_END
    QTest::addColumn<QList<int>>("commands"); // cards with a DBCMDS row among the employee's
    QTest::addColumn<QString>("line");

    const QString before = kBefore.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const auto open = [&](int n) { return QStringLiteral("%1|%2|NULL|1|Оператор|NULL").arg(n).arg(before); };
    // A period the run ended: it keeps the operator who opened it and gets the repair's own name
    // as the one who closed it.
    const auto closed = [&](int n) {
        return QStringLiteral("%1|%2|%3|1|Оператор|переиндексация").arg(n).arg(before, kClosed);
    };
    const auto opened = [&](int n) {
        return QStringLiteral("%1|%2|NULL|1|переиндексация|NULL").arg(n).arg(kOpened);
    };

    // Card 11 carries 1001 in the new database, the same code as in the old one, and its period is
    // open, so nothing is written or listed.
    QTest::newRow("codes agree, period open")
        << 1 << 11 << QStringList{open(11)} << QList<int>{} << QString();
    QTest::newRow("codes agree, no period") << 2 << 12 << QStringList{opened(12)} << QList<int>{}
                                            << "Белов Борис Ильич - ошибка в истории исправлена";
    // The pointer to 13 is right but the open period names 99. The run closes that one and opens a
    // period for 13; the earlier closed period of 13 is not reopened. No command row is due, as
    // neither card changed its holder.
    QTest::newRow("codes agree, only another card's period")
        << 3 << 13
        << QStringList{closed(99),
                       QStringLiteral("13|2025-04-01 09:00:00|2025-04-30 09:00:00|1|Оператор|NULL"),
                       opened(13)}
        << QList<int>{} << "Власов Виктор Ильич - ошибка в истории исправлена";
    // Card 14 now carries 5014, while Громов's old code 1004 is on card 24. He moves from 14 to
    // 24, and both cards get a command row because both changed holders.
    QTest::newRow("mismatch, card found") << 4 << 24 << QStringList{closed(14), opened(24)}
                                          << QList<int>{14, 24} << "Громов Глеб Ильич - ошибка исправлена";
    // Дьяков's code 5014 really is on card 14, so his pointer and period stay. The command row for
    // 14 comes from Громов leaving the same card.
    QTest::newRow("holder of the old number untouched")
        << 5 << 14 << QStringList{open(14)} << QList<int>{14} << QString();
    // No new card carries 1006, and nobody's code is on his present card 16. He therefore keeps
    // both pointer and period and is only listed; compare Рябов, who loses his card.
    QTest::newRow("mismatch, card not found")
        << 6 << 16 << QStringList{open(16)} << QList<int>{}
        << "Ершов Егор Ильич - карта с кодом dec 1006 не найдена в новой БД";
    // Without an old code there is nothing to compare, so the pointer to 17 is taken as it stands
    // and only the missing period is opened.
    QTest::newRow("old code 0, wrong pointer") << 7 << 17 << QStringList{opened(17)} << QList<int>{}
                                               << "Жуков Жан Ильич - ошибка в истории исправлена";
    // He pointed to 18, which does not exist, and his code 1008 is on 28. Only 28 gets a command
    // row. That makes 11 rows in the whole table: 14, 19, 20, 23, 24, 25, 28, 33, 35, 36 and 37.
    QTest::newRow("pointer to a missing card")
        << 8 << 28 << QStringList{opened(28)} << QList<int>{28} << "Зуев Захар Ильич - ошибка исправлена";
    // Card 20 carries Ильин's 1009 and card 19 Козлов's 1010. Each target is held by the other at
    // the start, so this checks that an occupied card does not block a move when its holder is
    // moving away as well.
    QTest::newRow("swapped, first") << 9 << 20 << QStringList{closed(19), opened(20)} << QList<int>{19, 20}
                                    << "Ильин Иван Ильич - ошибка исправлена";
    QTest::newRow("swapped, second") << 10 << 19 << QStringList{closed(20), opened(19)} << QList<int>{19, 20}
                                     << "Козлов Кирилл Ильич - ошибка исправлена";
    // Code 1011 is on card 31, which Макаров holds. He has no old code and keeps his card, so
    // Лебедев cannot have it and stays on 21 with his period open.
    QTest::newRow("onto a correct holder's card")
        << 11 << 21 << QStringList{open(21)} << QList<int>{}
        << "Лебедев Лев Ильич - карта с кодом dec 1011 закреплена за другим сотрудником, не исправлено";
    QTest::newRow("the correct holder") << 12 << 31 << QStringList{open(31)} << QList<int>{} << QString();
    // Cards 33 and 34 both carry 1013. kCards inserts 34 first, so taking the first row stored
    // would tend to give 34; the expected 33 shows that the lower number decides.
    QTest::newRow("old code twice: the lower N")
        << 13 << 33 << QStringList{closed(23), opened(33)} << QList<int>{23, 33}
        << "Никитин Никита Ильич - ошибка исправлена";
    // The second name is an empty string and the third is NULL. Both print as nothing, but their
    // separating spaces stay, hence three spaces before the dash.
    QTest::newRow("quotes and empty names") << 14 << 26 << QStringList{opened(26)} << QList<int>{}
                                            << "О'Нил \"Джон\"   - ошибка в истории исправлена";
    // The code is stored as a signed 32-bit number, so one with the high bit set is negative. Here
    // -5 must be matched to -5 on card 35, which card() also writes as FFFFFFFB in hexadecimal.
    QTest::newRow("code with the high bit") << 15 << 35 << QStringList{closed(25), opened(35)}
                                            << QList<int>{25, 35} << "Павлов Пётр Ильич - ошибка исправлена";
    // Nobody's card carries his 1016, and his card 36 carries 1017, which is Семёнов's. He is
    // released to make room: no pointer (NULL reads as 0 here), his period closed and none opened.
    QTest::newRow("not found, its card goes to its code's employee")
        << 16 << 0 << QStringList{closed(36)} << QList<int>{36}
        << "Рябов Роман Ильич - карта с кодом dec 1016 не найдена в новой БД; карта с кодом dec 1017, "
           "закрепленная за другим сотрудником, снята";
    // Moves from 37 to 36, the card Рябов gives up in the same run. Card 36 still gets a single
    // command row although two employees are involved.
    QTest::newRow("onto a not-found employee's card")
        << 17 << 36 << QStringList{closed(37), opened(36)} << QList<int>{36, 37}
        << "Семёнов Семён Ильич - ошибка исправлена";
}

void TstHadrell::employee()
{
    QFETCH(int, uid);
    QFETCH(int, cliN);
    QFETCH(QStringList, periods);
    QFETCH(QList<int>, commands);
    QFETCH(QString, line);

    db::Database& d = *m_d->newDb;
    // toInt() turns a NULL pointer into 0, which is how the row of a released employee states that
    // he has no card.
    QCOMPARE(db::scalar(d, QStringLiteral("select CLI_N from PERSONNEL where USER_ID=?"), {uid}).toInt(),
             cliN);
    QStringList got;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    // HIST_ID comes from a generator, so this is the order of insertion: the periods from fill()
    // first, whether closed since or not, then the one the run opened.
    for (const QVariantList& r :
         db::selectAll(tr,
                       QStringLiteral("select CLI_N, DATE_START, DATE_END, CARD_STS, FIO_OPER, FIO_OPER_END "
                                      "from HIST_PCARD where USER_ID=? order by HIST_ID"),
                       {uid})) {
        QStringList cells;
        for (const QVariant& v : r)
            cells.append(text(v));
        got.append(cells.join(QLatin1Char('|')));
    }
    QCOMPARE(got, periods);
    // The command rows of the cards this employee's repair concerns: one
    // per changed card, none for the others.
    QList<int> cards{cliN};
    // Adds the cards of the employee's periods that were open before the run, so that the card he
    // left is checked along with the one he holds now.
    for (const auto& [u, n] : kOpen)
        if (u == uid)
            cards.append(n);
    QList<int> withRow;
    for (int n : cards) {
        const int rows =
            db::scalar(d, QStringLiteral("select count(*) from DBCMDS where TABN=3 and ACT=2 and RECN=?"),
                       {n})
                .toInt();
        // A card that changed hands between two employees, like 19 and 20, must still have one row
        // and not one for each of them.
        QVERIFY2(rows <= 1, qPrintable(QStringLiteral("card %1: %2 rows").arg(n).arg(rows)));
        // An employee who kept his card has it in the list twice, once from his pointer and once
        // from kOpen, but it may count only once.
        if (rows == 1 && !withRow.contains(n))
            withRow.append(n);
    }
    std::sort(withRow.begin(), withRow.end());
    QCOMPARE(withRow, commands);

    // The names depend on kPeople being in uid order: uid 4 reads index 3, Громов.
    const QString fName = kPeople.value(uid - 1).fName;
    QCOMPARE(lines(m_lines, fName), line.isEmpty() ? QStringList{} : QStringList{line});
}

// Рябов was created with card status 1. Losing his card has to reset the status to 0 as well as
// empty the pointer.
void TstHadrell::releasedEmployeeHasNoCard()
{
    db::Transaction tr(*m_d->newDb, db::Transaction::ReadOnly);
    QCOMPARE(db::selectAll(tr, QStringLiteral("select CLI_N, CARD_STS, GettingDATE from PERSONNEL where "
                                              "USER_ID=16")),
             (QList<QVariantList>{{QVariant(), 0, QVariant()}}));
}

// Every card moved down one number and the head's card is gone: the head's
// stale pointer holds nobody back, every other employee is re-pointed in
// one run, and the head is left without a card.
void TstHadrell::shiftedChainWithTheHeadMissing()
{
    // Employee 2 needs card 1, which the head still points to, employee 3 needs card 2, which
    // employee 2 points to, and so on up to employee 2000 on card 1999. Each move depends on the
    // one before it.
    constexpr int kChain = 2000;
    Databases d;
    shiftedChain(*d.newFixture, false, kChain);
    shiftedChain(*d.oldFixture, true, kChain);
    FixedClock clock(kNow);
    // An empty Progress has neither callback set, so this also covers a run that reports to
    // nobody.
    const QStringList listed = hadrell::run(*d.newDb, *d.oldDb, kNow.date().addDays(-1), clock, {});
    db::Database& n = *d.newDb;
    const auto count = [&n](const char* sql) { return db::scalar(n, QString::fromUtf8(sql)).toInt(); };
    QCOMPARE(count("select count(*) from PERSONNEL where CLI_N = USER_ID - 1"), kChain - 1);
    QCOMPARE(count("select count(*) from PERSONNEL where USER_ID = 1 and CLI_N is null and CARD_STS = 0"), 1);
    // Together with the next count this shows that every remaining open period is that of its
    // owner's present card: both give 1999, so no stale period is left open.
    QCOMPARE(count("select count(*) from HIST_PCARD h join PERSONNEL p on p.USER_ID = h.USER_ID and "
                   "p.CLI_N = h.CLI_N where h.DATE_END is null"),
             kChain - 1);
    QCOMPARE(count("select count(*) from HIST_PCARD where DATE_END is null"), kChain - 1);
    // Cards 1 to 1999 each changed holder once. Number 2000 has no card in the new database and so
    // gets no row.
    QCOMPARE(count("select count(*) from DBCMDS"), kChain - 1);
    // Every employee has one line: 1999 repaired and the head, whose own code is missing and whose
    // card 1 went to employee 2.
    QCOMPARE(listed.size(), kChain);
    QCOMPARE(listed.filter(QStringLiteral(" - ошибка исправлена")).size(), kChain - 1);
    QCOMPARE(listed
                 .filter(QStringLiteral("Сотрудник 1 Иван Иванович - карта с кодом dec 100001 не найдена в "
                                        "новой БД; карта с кодом dec 100002"))
                 .size(),
             1);
}

// The plan asks for a stop while it plans.
void TstHadrell::planAsksForAStop()
{
    // The plan works on this snapshot alone, so no database is needed. The employees get no cards,
    // which still leaves one planned entry for each of them.
    hadrell::Snapshot s;
    for (int i = 1; i <= 5000; ++i)
        s.employees.append({i, QStringLiteral("Сотрудник"), {}, {}, i, 1});
    requestTermination();
    QVERIFY_THROWS_EXCEPTION(StopRequested, hadrell::plan(s));
    // The request is global to the process. Left standing, it would stop the plan below and the
    // runs of the later tests.
    clearTerminationRequest();
    QCOMPARE(hadrell::plan(s).size(), 5000);
}

void TstHadrell::listOrderAndProgress()
{
    // Surname order; every card ends with one holder.
    QStringList surnames;
    for (const QString& l : m_lines)
        surnames.append(l.section(QLatin1Char(' '), 0, 0));
    // 14 of the 17 employees are listed. Агеев, Дьяков and Макаров are absent because nothing
    // about them changed and nothing was left unrepaired.
    QCOMPARE(surnames, (QStringList{"Белов", "Власов", "Громов", "Ершов", "Жуков", "Зуев", "Ильин", "Козлов",
                                    "Лебедев", "Никитин", "О'Нил", "Павлов", "Рябов", "Семёнов"}));
    QCOMPARE(db::scalar(*m_d->newDb, QStringLiteral("select count(*) from (select CLI_N from PERSONNEL where "
                                                    "CLI_N > 0 group by CLI_N having count(*) > 1)"))
                 .toInt(),
             0);
    // One command row per card whose holder changed.
    QCOMPARE(db::scalar(*m_d->newDb, QStringLiteral("select count(*) from DBCMDS")).toInt(), 11);
    // The total and the steps count employees, not writes: -17 and then 1 to 17, including those
    // for whom nothing was written.
    QList<int> expected{-int(kPeople.size())};
    for (int i = 1; i <= kPeople.size(); ++i)
        expected.append(i);
    QCOMPARE(m_progress, expected);
}

void TstHadrell::secondRunWritesNothing()
{
    // The dumps hold the rows of every table, so a repeated period or command row would show up as
    // well as a changed pointer.
    const QStringList newBefore = dump(*m_d->newDb);
    const QStringList oldBefore = dump(*m_d->oldDb);
    FixedClock clock(kNow);
    // Рябов is not listed again: after the first run he has no card, so there is nothing left to
    // report about him.
    const QStringList again = hadrell::run(*m_d->newDb, *m_d->oldDb, kNow.date().addDays(-1), clock, {});
    // Only what cannot be repaired is listed again.
    QCOMPARE(
        again,
        (QStringList{
            "Ершов Егор Ильич - карта с кодом dec 1006 не найдена в новой БД",
            "Лебедев Лев Ильич - карта с кодом dec 1011 закреплена за другим сотрудником, не исправлено"}));
    QCOMPARE(dump(*m_d->newDb), newBefore);
    QCOMPARE(dump(*m_d->oldDb), oldBefore);
}

void TstHadrell::futureDateRefused_data()
{
    // Counted from the date of the fixed clock, 2026-03-11, so the result does not depend on the
    // day the tests run.
    QTest::addColumn<int>("days"); // from today
    QTest::addColumn<bool>("refused");
    QTest::newRow("tomorrow") << 1 << true;
    QTest::newRow("next year") << 365 << true;
    QTest::newRow("today") << 0 << false;
    QTest::newRow("yesterday") << -1 << false;
}

void TstHadrell::futureDateRefused()
{
    QFETCH(int, days);
    QFETCH(bool, refused);
    FixedClock clock(kNow);
    QCOMPARE(hadrell::dateRefusal(kNow.date().addDays(days), clock).has_value(), refused);
    // An allowed date is checked only by dateRefusal(). Going on to the window would really repair
    // m_fresh, which the later tests need untouched.
    if (!refused)
        return;
    // Through the window: the error, nothing run.
    Databases& d = *m_fresh;
    const QStringList before = dump(*d.newDb);
    ScriptedMessages messages;
    hadrell::TFMain window(*d.newDb, *d.oldDb, messages, clock);
    QCOMPARE(window.DE->date(), kNow.date().addDays(-1));
    window.DE->setDate(kNow.date().addDays(days));
    window.BSkript->click();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Дата перезаливки БД не может быть больше сегодняшней!"));
    QCOMPARE(dump(*d.newDb), before);
    // The run refuses the date itself, so the rule also holds for a caller that does not go
    // through the window.
    QVERIFY_THROWS_EXCEPTION(Refusal, hadrell::run(*d.newDb, *d.oldDb, kNow.date().addDays(days), clock, {}));
    QCOMPARE(dump(*d.newDb), before);
}

void TstHadrell::dateBeforePeriodsRefused_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("a mistyped year") << QDate(2000, 3, 10);
    // The run would close the periods at 00:00 on 2025-04-30, the day before they began at 09:00
    // on 2025-05-01.
    QTest::newRow("the day before the periods") << kBefore.date().addDays(-1);
    QTest::newRow("the periods' own day, before their hour") << kBefore.date();
}

void TstHadrell::dateBeforePeriodsRefused()
{
    QFETCH(QDate, date);
    Databases& d = *m_fresh;
    const QStringList newBefore = dump(*d.newDb);
    const QStringList oldBefore = dump(*d.oldDb);
    FixedClock clock(kNow);
    // Власов is the first in list order whose open period would close.
    const QString refusal = hadrell::earlyDateText(date, QStringLiteral("Власов Виктор Ильич"), kBefore);
    QVERIFY(refusal.contains(date.toString(QStringLiteral("dd.MM.yyyy"))));
    QVERIFY(refusal.contains(QStringLiteral("01.05.2025 09:00")));

    ScriptedMessages messages;
    hadrell::TFMain window(*d.newDb, *d.oldDb, messages, clock);
    QStringList shownList;
    // Takes the place of showing the list, so the test can tell whether a refused run tried to
    // show one.
    window.showList = [&](const QStringList& l) { shownList = l; };
    window.DE->setDate(date);
    window.BSkript->click();
    QCOMPARE(messages.texts(), QStringList{refusal});
    QVERIFY(shownList.isEmpty());
    QCOMPARE(dump(*d.newDb), newBefore);
    QCOMPARE(dump(*d.oldDb), oldBefore);

    // Caught by hand because the text is compared too: the direct call must give the same words as
    // the window.
    try {
        hadrell::run(*d.newDb, *d.oldDb, date, clock, {});
        QFAIL("the run was not refused");
    } catch (const Refusal& e) {
        QCOMPARE(e.text(), refusal);
    }
    QCOMPARE(dump(*d.newDb), newBefore);
}

void TstHadrell::failureLeavesBothDatabases_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("trigger refuses the last period") << "trigger";
    QTest::newRow("a workstation holds a person") << "lock";
}

void TstHadrell::failureLeavesBothDatabases()
{
    QFETCH(QString, failure);
    Databases& d = *m_fresh;
    std::unique_ptr<db::Database> other;
    // Declared after the connection so that it is destroyed before it, also when a failed check
    // leaves the function early.
    std::unique_ptr<db::Transaction> held;
    if (failure == QLatin1String("trigger")) {
        d.newDb->execute(QStringLiteral("create exception E_HADRELL_TEST 'refused by the test'"));
        // Павлов's is the last period the run inserts.
        d.newDb->execute(
            QStringLiteral("create trigger HIST_PCARD_TEST for HIST_PCARD before insert as begin "
                           "if (new.USER_ID = 15) then exception E_HADRELL_TEST; end"));
    }
    // Taken before the other connection changes its row. That change is rolled back before the
    // dumps are compared, so the state to return to is this one.
    const QStringList newBefore = dump(*d.newDb);
    const QStringList oldBefore = dump(*d.oldDb);
    if (failure == QLatin1String("lock")) {
        // Another connection holds Зуев's row, as a workstation editing him.
        other = d.newFixture->connect();
        held = std::make_unique<db::Transaction>(*other);
        held->start();
        // The conflict is over the row and not the column: the run must write Зуев's new card, so
        // a pending change to his telephone is enough to stop it.
        db::Query q(*held, QStringLiteral("update PERSONNEL set W_PHONE='1' where USER_ID=8"));
        q.exec();
    }
    ScriptedMessages messages;
    FixedClock clock(kNow);
    hadrell::TFMain window(*d.newDb, *d.oldDb, messages, clock);
    QStringList shownList;
    window.showList = [&](const QStringList& l) { shownList = l; };
    window.BSkript->click();
    QCOMPARE(messages.shown.size(), 1);
    if (failure == QLatin1String("lock")) {
        QCOMPARE(messages.shown[0].text, CardChange::busyText());
        held->rollback();
    } else {
        QVERIFY2(messages.shown[0].text.startsWith(QStringLiteral("Ошибка при выполнении переиндексации: ")),
                 qPrintable(messages.shown[0].text));
        QVERIFY(messages.shown[0].text.contains(QStringLiteral("refused by the test")));
        // m_fresh is shared, and windowRun() repairs it later. With the trigger left in place,
        // that run would fail on Павлов's period.
        d.newDb->execute(QStringLiteral("drop trigger HIST_PCARD_TEST"));
        d.newDb->execute(QStringLiteral("drop exception E_HADRELL_TEST"));
    }
    QVERIFY(shownList.isEmpty());
    QVERIFY(window.BSkript->isEnabled());
    // Nothing of the run stays (the period numbers may have moved).
    QCOMPARE(dump(*d.newDb), newBefore);
    QCOMPARE(dump(*d.oldDb), oldBefore);
}

// This is the first run to succeed on m_fresh. It relies on the tests before it having left the
// database exactly as fill() made it.
void TstHadrell::windowRun()
{
    Databases& d = *m_fresh;
    ScriptedMessages messages;
    FixedClock clock(kNow);
    hadrell::TFMain window(*d.newDb, *d.oldDb, messages, clock);
    QCOMPARE(window.DE->date(), kNow.date().addDays(-1));
    QVERIFY(window.findChildren<TFErrList*>().isEmpty());
    int top = 0;
    bool enabledDuring = false;
    // Watches the bar throughout the run: the highest value it reaches, and whether the button
    // could be pressed at any change of value.
    connect(window.PBar, &QProgressBar::valueChanged, &window, [&](int v) {
        top = std::max(top, v);
        enabledDuring = enabledDuring || window.BSkript->isEnabled();
    });
    // The list as the operator sees it, closed once read.
    QString title;
    QStringList listed;
    QTimer poll;
    // This can fire only while an event loop runs within the click below. It waits there for the
    // list to become visible, reads it, and closes it so that the click can return.
    connect(&poll, &QTimer::timeout, &window, [&] {
        for (TFErrList* list : window.findChildren<TFErrList*>())
            if (list->isVisible()) {
                title = list->windowTitle();
                listed = list->REList->toPlainText().split(QLatin1Char('\n'));
                list->reject();
                poll.stop();
            }
    });
    poll.start(0);
    window.BSkript->click();
    QCOMPARE(window.PBar->maximum(), int(kPeople.size()));
    QCOMPARE(top, int(kPeople.size()));
    // A finished run shows it finished.
    QCOMPARE(window.PBar->text(), QStringLiteral("100%"));
    QVERIFY(!enabledDuring);
    QVERIFY(window.BSkript->isEnabled());
    QCOMPARE(messages.texts(), QStringList{"Переиндексация выполнена."});
    QCOMPARE(title, QStringLiteral("Список сотрудников, в истории которых обнаружены и исправлены ошибки"));
    // m_fresh held the same rows as m_d and was repaired with the same date, so the window must
    // show just what the direct run returned.
    QCOMPARE(listed, m_lines);
    QVERIFY(window.findChildren<TFErrList*>().isEmpty());
    // DE at its default: yesterday, 00:00 for the closed, 04:48 for the new.
    db::Transaction tr(*d.newDb, db::Transaction::ReadOnly);
    // One distinct value means that all periods the run opened start at the same moment.
    QCOMPARE(db::selectAll(tr, QStringLiteral("select distinct DATE_START from HIST_PCARD where FIO_OPER=?"),
                           {hadrell::operName()}),
             (QList<QVariantList>{{QDateTime(kNow.date().addDays(-1), QTime(4, 48))}}));
    QCOMPARE(db::selectAll(tr,
                           QStringLiteral("select distinct DATE_END from HIST_PCARD where FIO_OPER_END=?"),
                           {hadrell::operName()}),
             (QList<QVariantList>{{QDateTime(kNow.date().addDays(-1), QTime(0, 0))}}));
}

// Needs windowRun() to have repaired the database first. Ершов and Лебедев are then the only ones
// still listed, and without their pointers they drop out too.
void TstHadrell::windowListsNothing()
{
    // The two that cannot be repaired lose their pointers: nothing to list.
    Databases& d = *m_fresh;
    d.newDb->execute(QStringLiteral("update PERSONNEL set CLI_N=null where USER_ID in (6, 11)"));
    ScriptedMessages messages;
    FixedClock clock(kNow);
    hadrell::TFMain window(*d.newDb, *d.oldDb, messages, clock);
    bool shown = false;
    window.showList = [&](const QStringList&) { shown = true; };
    window.BSkript->click();
    // The closing message comes even when there is nothing to list; only the list itself is left
    // out.
    QCOMPARE(messages.texts(), QStringList{"Переиндексация выполнена."});
    QVERIFY(!shown);
}

void TstHadrell::commandTable()
{
    Databases& d = *m_fresh;
    ScriptedMessages messages;
    FixedClock clock(kNow);
    hadrell::TFMain window(*d.newDb, *d.oldDb, messages, clock);
    window.show();
    // Ends the test here if the window does not become active, before the commands are tried on
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    testsupport::checkCommands(&window, {{"BSkript", {}, "Выполнить", "BSkript"}}, &messages);
}

// Supplies the main function with the application object that the windows in these tests need,
// then runs the slots.
QTEST_MAIN(TstHadrell)
#include "tst_hadrell.moc"
