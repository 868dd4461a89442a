// The guest pass withdrawal on a real database: the find and the
// withdrawal as the window runs them, the number that paper passes and
// cards share, the failed command row, and the editor's twin.

#include "../guestcardsupport.h"

#include "shared/timefield.h"
#include "visitors/desk/withdrawal.h"
#include "visitors/guestcards/guestcards.h"

#include <QTest>

using namespace guesttest;
using guestreturn::Kind;

namespace
{

// The other moments in these tests are offsets from this one or are compared with it, so moving it
// also shifts the meaning of literals such as "08:59", one minute before the issue.
const QDateTime Issued(QDate(2025, 3, 15), QTime(9, 0));
constexpr int Card = 1;
constexpr qint32 Code = 3340101;

// The starting states of the windowTable rows. They travel through the int column "setup" and are
// cast back there, and setUp() turns each into database rows.
enum Setup {
    NoRow,
    OpenCard,
    ClosedCard,
    OpenPaper,
    CardNotInClitab,
    LatestOfThree,
    HighCode,
    NoNameGuest,
};

} // namespace

// Drives the find and the withdrawal through a Station, then judges them by the database rows, the
// messages shown and the commands sent. One schema database serves the whole run, while init()
// gives each test and each data row a new Station and the same starting rows. The refusal tests
// compare footprint() before and after, so their snapshot has to be taken once the test's own rows
// are in place.
class TstGuestReturn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void windowTable_data();
    void windowTable();
    void numberChangedAfterFind();
    void sharedNumber_data();
    void sharedNumber();
    void refusedCommandRow_data();
    void refusedCommandRow();
    void editorBlocksWithoutOpenRow();
    void editorRefusesCardChangedMeanwhile();
    void rights();

private:
    // Returns the number to search for: the card's code, or the paper pass's own number.
    qint32 setUp(Setup setup);

    // Declared before m_s because members are destroyed in reverse order: the Station, built on
    // this database, has to go first.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_s;
};

void TstGuestReturn::initTestCase()
{
    m_t = coretest::schemaDb();
    prepare(*m_t->connect());
}

void TstGuestReturn::init()
{
    // A new Station leaves behind the messages, the sent list and session edits such as the
    // OperPriv that rights() sets.
    m_s = std::make_unique<Station>(*m_t);
    // The database outlives the Station, and the tests count whole tables such as DBCMDS from
    // zero, so leftovers of an earlier data row would break them.
    reset(*m_s->d);
    // Rows the withdrawal leaves alone.
    exec(*m_s->d,
         QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (1, '2025-03-15 18:00')"));
    exec(*m_s->d, QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (1, ?)"),
         {QByteArray(64, '\x03')});
}

qint32 TstGuestReturn::setUp(Setup setup)
{
    db::Database& d = *m_s->d;
    switch (setup) {
    // The card exists but was not issued, so CLITAB has it and CARDLOG has no row for its code.
    case NoRow:
        addCard(d, Card, Code);
        return Code;
    // issued() opens the CARDLOG row and also puts the visitor on the card. The refused rows of
    // windowTable therefore expect "Орлов" to stay, while a card fresh from addCard() reads
    // "Гостевая".
    case OpenCard:
        addCard(d, Card, Code);
        issued(d, Card, Code, Issued);
        return Code;
    // Issued at 09:00 and returned at 10:00. A second withdrawal has to leave that 10:00 in place.
    case ClosedCard:
        addCard(d, Card, Code);
        addRow(d, {.dt = Issued,
                   .cardNum = QStringLiteral("Г0001"),
                   .cardCode = Code,
                   .dtReturn = Issued.addSecs(3600)});
        return Code;
    // "NoCard" in CARDNUM marks a paper pass, and CARDCODE then carries the paper number, here 15.
    // The card is added as well to show that withdrawing paper does not touch it.
    case OpenPaper:
        addCard(d, Card, Code);
        addRow(d,
               {.dt = Issued, .cardNum = QStringLiteral("NoCard"), .cardCode = 15, .reason = 1, .blank = 77});
        return 15;
    // No addCard() here: the open row has a code that no CLITAB row carries, so there is a row to
    // close but no card to block.
    case CardNotInClitab:
        addRow(d, {.dt = Issued, .cardNum = QStringLiteral("Г0009"), .cardCode = 3340199});
        return 3340199;
    // Two closed rows, from 13 and 14 March, each returned after 60 seconds, come before the open
    // one of 15 March. A withdrawal that picked its row by number alone would hit the older ones
    // too.
    case LatestOfThree:
        addCard(d, Card, Code);
        addRow(d, {.dt = Issued.addDays(-2),
                   .cardNum = QStringLiteral("Г0001"),
                   .cardCode = Code,
                   .dtReturn = Issued.addDays(-2).addSecs(60)});
        addRow(d, {.dt = Issued.addDays(-1),
                   .cardNum = QStringLiteral("Г0001"),
                   .cardCode = Code,
                   .dtReturn = Issued.addDays(-1).addSecs(60)});
        issued(d, Card, Code, Issued);
        return Code;
    case HighCode: {
        // Hex 80000005 is 2147483653, above the qint32 maximum of 2147483647; the same 32 bits
        // read as a qint32 give -2147483643. The case shows that the find, the withdrawal and the
        // command still work for such a code.
        const qint32 code = cardcode::fromHex(QStringLiteral("80000005"));
        addCard(d, Card, code);
        issued(d, Card, code, Issued);
        return code;
    }
    case NoNameGuest:
        // With no name stored, guestreturn::nameGuest() has to give its fallback, which the table
        // expects as "Гостевая карта".
        exec(d, QStringLiteral("update OperFactors set NameGuest=null"));
        addCard(d, Card, Code);
        issued(d, Card, Code, Issued);
        return Code;
    }
    // Reached just for a value outside the enum, since each case above returns.
    return 0;
}

// Each row names a starting state and what the operator typed, then the expected message, return
// moment, card name and number of command rows. A refused row expects zero commands and the card
// name as setUp() left it.
void TstGuestReturn::windowTable_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("date"); // as typed
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");    // the last message; empty: none
    QTest::addColumn<QDateTime>("returned"); // the row's DT_RETURN after; invalid: still open or none
    QTest::addColumn<QString>("name");       // the card's F_NAME after
    QTest::addColumn<int>("commands");

    // Rows with an empty date expect exactly this moment, seconds included, so it has to agree
    // with the clock the Station's desk uses.
    const QDateTime now(QDate(2025, 3, 15), QTime(17, 40, 12));
    const QDateTime typed(QDate(2025, 3, 15), QTime(16, 30));
    const QString typedDate = QStringLiteral("15.03.2025");
    QTest::newRow("no row") << int(NoRow) << ""
                            << "00:00"
                            << "Сначала найдите пропуск!" << QDateTime() << "Гостевая" << 0;
    QTest::newRow("open card, typed time") << int(OpenCard) << typedDate << "16:30"
                                           << "" << typed << "Гостевая" << 1;
    // An empty date means now, and the "00:00" beside it is ignored: the result is 17:40:12 and
    // not midnight.
    QTest::newRow("open card, empty date: now") << int(OpenCard) << ""
                                                << "00:00"
                                                << "" << now << "Гостевая" << 1;
    QTest::newRow("closed") << int(ClosedCard) << ""
                            << "00:00"
                            << "Пропуск уже изъят!" << Issued.addSecs(3600) << "Гостевая" << 0;
    // Paper opens no door, so the row is closed at the typed 16:30 with no command and no change
    // to the card.
    QTest::newRow("paper") << int(OpenPaper) << typedDate << "16:30"
                           << "" << typed << "Гостевая" << 0;
    QTest::newRow("25:00") << int(OpenCard) << typedDate << "25:00"
                           << "Некорректно указано время изъятия!" << QDateTime() << "Орлов" << 0;
    // Once a date is typed the time is required too; a blank one is refused and does not become
    // midnight or now.
    QTest::newRow("no time with a date")
        << int(OpenCard) << typedDate << ":"
        << "Некорректно указано время изъятия!" << QDateTime() << "Орлов" << 0;
    // A day that February lacks, a month past 12 and a date without its year. The time is valid in
    // each, so the refusal can come from the date alone.
    for (const char* bad : {"31.02.2025", "15.13.2025", "01.06."})
        QTest::addRow("date %s", bad) << int(OpenCard) << QString::fromLatin1(bad) << "16:30"
                                      << "Некорректно указана дата изъятия!" << QDateTime() << "Орлов" << 0;
    // Both faults are present, no pass found and an impossible date. The missing pass has to be
    // reported, which fixes the order of the checks.
    QTest::newRow("no row, no date") << int(NoRow) << "31.02.2025"
                                     << "00:00"
                                     << "Сначала найдите пропуск!" << QDateTime() << "Гостевая" << 0;
    // A single minute digit counts as units: "16:5" is 16:05, not 16:50.
    QTest::newRow("digits left out") << int(OpenCard) << typedDate << "16:5"
                                     << "" << QDateTime(typed.date(), QTime(16, 5)) << "Гостевая" << 1;
    // 08:59 against an issue at 09:00.
    QTest::newRow("before the issue")
        << int(OpenCard) << typedDate << "08:59"
        << "Время изъятия не может быть раньше времени выдачи!" << QDateTime() << "Орлов" << 0;
    // The empty name tells windowTable() to skip the checks on the card, as CLITAB has none.
    QTest::newRow("card not in CLITAB") << int(CardNotInClitab) << ""
                                        << "00:00"
                                        << "" << now << "" << 0;
    QTest::newRow("latest of three") << int(LatestOfThree) << ""
                                     << "00:00"
                                     << "" << now << "Гостевая" << 1;
    QTest::newRow("code from 80000000") << int(HighCode) << ""
                                        << "00:00"
                                        << "" << now << "Гостевая" << 1;
    QTest::newRow("no NameGuest") << int(NoNameGuest) << ""
                                  << "00:00"
                                  << "" << now << "Гостевая карта" << 1;
}

// Runs find and withdrawal for one table row, then checks the CARDLOG row, the card, the command
// rows and the tables that must stay as they were.
void TstGuestReturn::windowTable()
{
    QFETCH(int, setup);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, message);
    QFETCH(QDateTime, returned);
    QFETCH(QString, name);
    QFETCH(int, commands);
    db::Database& d = *m_s->d;
    // Comes before the snapshots below, so that rows written by the setup don't count as changes
    // made by the withdrawal.
    const qint32 number = setUp(Setup(setup));
    // Card columns that a withdrawal keeps, although it rewrites the name and level in the same
    // table.
    const QStringList cardBefore = dump(d, QStringLiteral("select CLI_KIND, FIRM_ID, OFF_KD, NUMBER_, "
                                                          "CELLPOSITION from CLITAB order by N"));
    const QStringList leftAlone = dump(d, QStringLiteral("select CLI_N, EXPDATETIME from CLI_EXPIRE")) +
                                  dump(d, QStringLiteral("select CLI_N, DOORS from CLIDOORACCESS")) +
                                  dump(d, QStringLiteral("select count(*) from HIST_USER")) +
                                  dump(d, QStringLiteral("select count(*) from "
                                                         "LOGTAB"));
    // A withdrawal fills in an existing row; a changed count would mean that it added or removed
    // one.
    const int rowsBefore = count(d, QStringLiteral("select count(*) from CARDLOG"));

    CardDesk desk = m_s->desk();
    // The false says that the number was typed and not read from a card, so paper passes can be
    // found as well.
    const guestreturn::Shown shown = guestreturn::findPass(desk, number, false);
    // A closed pass still counts as found. It is returnPass() that refuses it, which is why
    // ClosedCard takes the other branch.
    if (setup == NoRow)
        QCOMPARE(shown.lines, QStringList{QStringLiteral("Пропуск с таким номером не выдавался!")});
    else
        QVERIFY(shown.found.pass.has_value());
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const QString nameGuest = guestreturn::nameGuest(tr, guestreturn::windowNameFallback());
    tr.commit();
    const guestreturn::Returned r =
        guestreturn::returnPass(desk, shown, number, date, timefield::read(time).time, nameGuest);

    QCOMPARE(m_s->messages.last(), message);
    // Ties the two together: success is silent, and anything short of Done has to tell the
    // operator why.
    QCOMPARE(r.outcome == cards::Outcome::Done, message.isEmpty());
    if (r.outcome == cards::Outcome::Done)
        QCOMPARE(r.moment, returned);
    // The latest row of the number carries the withdrawal; older rows keep theirs.
    const QList<QVariantList> last =
        rows(d,
             QStringLiteral(
                 "select DT_RETURN, FIO_OPER_RETURN, COMP_RETURN from CARDLOG where CARDCODE=? order by "
                 "DT desc"),
             {number});
    // Empty for NoRow, which has nothing in CARDLOG to check.
    if (!last.isEmpty()) {
        // An open row's null DT_RETURN converts to an invalid QDateTime, equal to the default one
        // in the table, so this line also proves that a refused row stayed open.
        QCOMPARE(last[0].value(0).toDateTime(), returned);
        if (message.isEmpty()) {
            QCOMPARE(last[0].value(1).toString(), QStringLiteral("Петрова А.А."));
            QCOMPARE(last[0].value(2).toString(), QStringLiteral("pc-7"));
        }
    }
    // The older rows were closed by the setup without an operator, so a name there would show that
    // the withdrawal had written to them.
    if (setup == LatestOfThree)
        QCOMPARE(dump(d, QStringLiteral("select FIO_OPER_RETURN from CARDLOG order by DT")),
                 (QStringList{"<null>", "<null>", "Петрова А.А."}));
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), rowsBefore);

    if (!name.isEmpty()) {
        const QVariantList card =
            rows(d,
                 QStringLiteral("select F_NAME, S_NAME, M_NAME, DEPAR, JOB, PURPOSE, LEVEL_KD from CLITAB "
                                "where N=?"),
                 {Card})
                .value(0);
        QCOMPARE(card.value(0).toString(), name);
        // One command means that the card was blocked. The personal fields then have to be empty,
        // and a null passes as well because it converts to an empty string.
        if (commands == 1) {
            for (int i = 1; i <= 5; ++i)
                QCOMPARE(card.value(i).toString(), QString());
            // 32 is the level of a withdrawn card; an issued one has 5, as the later tests show.
            QCOMPARE(card.value(6).toInt(), 32);
            QCOMPARE(count(d, QStringLiteral("select count(*) from PHOTOS")) +
                         count(d, QStringLiteral("select count(*) from PHOTOS_BIG")),
                     0);
        }
    }
    // Counts the commands for this card, and the next check counts the whole table. Together they
    // rule out a stray command for another card or of another kind.
    QCOMPARE(
        count(d, QStringLiteral("select count(*) from DBCMDS where TABN=3 and ACT=2 and RECN=?"), {Card}),
        commands);
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), commands);
    QCOMPARE(m_s->sent, commands ? QList<int>{Card} : QList<int>{});
    QCOMPARE(m_s->sentCommitted, commands ? QList<int>{1} : QList<int>{});
    QCOMPARE(
        dump(d, QStringLiteral("select CLI_KIND, FIRM_ID, OFF_KD, NUMBER_, CELLPOSITION from CLITAB order by "
                               "N")),
        cardBefore);
    QCOMPARE(dump(d, QStringLiteral("select CLI_N, EXPDATETIME from CLI_EXPIRE")) +
                 dump(d, QStringLiteral("select CLI_N, DOORS from CLIDOORACCESS")) +
                 dump(d, QStringLiteral("select count(*) from HIST_USER")) +
                 dump(d, QStringLiteral("select count(*) from LOGTAB")),
             leftAlone);
}

// returnPass() receives the number now in the field along with the earlier find. If they differ,
// the operator would withdraw a pass other than the one on screen, so it has to refuse.
void TstGuestReturn::numberChangedAfterFind()
{
    db::Database& d = *m_s->d;
    setUp(OpenCard);
    const QStringList before = footprint(d);
    CardDesk desk = m_s->desk();
    const guestreturn::Shown shown = guestreturn::findPass(desk, Code, true);
    QVERIFY(shown.found.pass.has_value());
    // First a different number, 3340102, then an emptied field. Both get the same answer as a
    // search that was not made.
    for (std::optional<qint32> typed : {std::optional<qint32>(Code + 1), std::optional<qint32>()}) {
        guestreturn::returnPass(desk, shown, typed, {}, QTime(0, 0), QStringLiteral("Гостевая"));
        QCOMPARE(m_s->messages.last(), QStringLiteral("Сначала найдите пропуск!"));
    }
    QCOMPARE(footprint(d), before);
}

// One number can belong to a card and to a paper pass. A number from the reader settles it as the
// card without a question; a typed one makes findPass() ask, and Yes selects the paper.
void TstGuestReturn::sharedNumber_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<int>>("answers"); // IMessages::Answer
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("paperWithdrawn");

    using A = IMessages::Answer;
    QTest::newRow("the reader: card rows only") << true << QList<int>{} << false << false;
    QTest::newRow("typed, Yes: the paper pass") << false << QList<int>{int(A::Yes)} << true << true;
    QTest::newRow("typed, No: the card") << false << QList<int>{int(A::No)} << true << false;
}

// Withdraws one of two open passes with the same number and checks that the other stays open. The
// paper is dated 09:10 and the card 09:00, so taking the latest row would be wrong for the reader
// and for the answer No.
void TstGuestReturn::sharedNumber()
{
    QFETCH(bool, read);
    QFETCH(QList<int>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, paperWithdrawn);
    db::Database& d = *m_s->d;
    addCard(d, Card, Code);
    issued(d, Card, Code, Issued);
    // A paper pass numbered like the card, issued later: the latest row.
    const int paper =
        addRow(d, {.dt = Issued.addSecs(600), .cardNum = QStringLiteral("NoCard"), .cardCode = Code});
    // Queued before findPass(), because the question is asked during the find and not during the
    // withdrawal.
    for (int a : answers)
        m_s->messages.answers << IMessages::Answer(a);

    CardDesk desk = m_s->desk();
    const guestreturn::Shown shown = guestreturn::findPass(desk, Code, read);
    QCOMPARE(m_s->messages.texts().contains(guestreturn::sharedQuestion()), asked);
    QVERIFY(shown.found.pass.has_value());
    QCOMPARE(shown.found.pass->paper(), paperWithdrawn);
    QCOMPARE(shown.lines.first(), paperWithdrawn ? QStringLiteral("РАЗОВЫЙ пропуск № 3340101")
                                                 : QStringLiteral("Карточка-пропуск № 3340101"));
    // No date is passed, so the withdrawal is made as of now.
    const guestreturn::Returned r =
        guestreturn::returnPass(desk, shown, Code, {}, QTime(0, 0), QStringLiteral("Гостевая"));
    QCOMPARE(r.outcome, cards::Outcome::Done);
    QCOMPARE(value(d, QStringLiteral("select DT_RETURN from CARDLOG where N=?"), {paper}).isNull(),
             !paperWithdrawn);
    // Counts card rows still open: the one issued above if the paper was withdrawn, otherwise
    // none.
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG where CARDNUM<>'NoCard' and DT_RETURN is "
                                     "null")),
             paperWithdrawn ? 1 : 0);
    // Withdrawing the paper leaves the card at its issued level 5; withdrawing the card sets 32.
    QCOMPARE(value(d, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {Card}).toInt(),
             paperWithdrawn ? 5 : 32);
    QCOMPARE(m_s->sent, paperWithdrawn ? QList<int>{} : QList<int>{Card});
}

void TstGuestReturn::refusedCommandRow_data()
{
    QTest::addColumn<bool>("editor");
    QTest::newRow("withdrawal window") << false;
    QTest::newRow("guest card editor") << true;
}

// Writing the command row for RefusedCard fails with "refused by the test". The withdrawal has to
// undo its other changes then: a closed row beside a card that still opens doors would hide that
// the card is out. The window and the editor have to behave alike.
void TstGuestReturn::refusedCommandRow()
{
    QFETCH(bool, editor);
    db::Database& d = *m_s->d;
    addCard(d, RefusedCard, Code);
    issued(d, RefusedCard, Code, Issued);
    const QStringList before = footprint(d);
    CardDesk desk = m_s->desk();
    cards::Outcome outcome;
    // The editor works from a snapshot of the card and not from a find, so it is read here as
    // shown to the operator.
    if (editor) {
        db::Transaction tr(d, db::Transaction::ReadOnly);
        const CardSnapshot shown = readCardSnapshot(tr, RefusedCard);
        tr.commit();
        outcome = guestcards::withdrawCard(desk, shown, Code, QStringLiteral("Разовый пропуск"));
    } else {
        const guestreturn::Shown shown = guestreturn::findPass(desk, Code, true);
        outcome =
            guestreturn::returnPass(desk, shown, Code, {}, QTime(0, 0), QStringLiteral("Гостевая")).outcome;
    }
    QCOMPARE(outcome, cards::Outcome::Failed);
    QVERIFY2(m_s->messages.last().startsWith(QStringLiteral("Ошибка при блокировании карты: ")),
             qPrintable(m_s->messages.last()));
    QVERIFY(m_s->messages.last().contains(QStringLiteral("refused by the test")));
    QCOMPARE(footprint(d), before);
    // CARDLOG and CLITAB hold one row each in this test, so neither query needs a where clause.
    QVERIFY(value(d, QStringLiteral("select DT_RETURN from CARDLOG")).isNull());
    QCOMPARE(value(d, QStringLiteral("select LEVEL_KD from CLITAB")).toInt(), 5);
    QCOMPARE(m_s->sent, QList<int>{});
}

void TstGuestReturn::editorBlocksWithoutOpenRow()
{
    // The editor blocks its card at now even when its last row is closed or
    // it has none, and closes only an open card row (paper rows of the same
    // number are not its own).
    db::Database& d = *m_s->d;
    addCard(d, Card, Code);
    // The second card gets no CARDLOG row at all; the first gets a closed card row and a later,
    // open paper row with its number.
    addCard(d, 2, 3340102);
    // Both cards are raised to level 5 by hand, as issued() would also open a row. Without this
    // the later check for 32 might not show a change.
    exec(d, QStringLiteral("update CLITAB set LEVEL_KD=5 where N=2"));
    addRow(
        d,
        {.dt = Issued, .cardNum = QStringLiteral("Г0001"), .cardCode = Code, .dtReturn = Issued.addSecs(60)});
    const int paper =
        addRow(d, {.dt = Issued.addSecs(120), .cardNum = QStringLiteral("NoCard"), .cardCode = Code});
    exec(d, QStringLiteral("update CLITAB set LEVEL_KD=5, F_NAME='Орлов' where N=1"));
    CardDesk desk = m_s->desk();
    for (int n : {Card, 2}) {
        db::Transaction tr(d, db::Transaction::ReadOnly);
        const CardSnapshot shown = readCardSnapshot(tr, n);
        tr.commit();
        QCOMPARE(guestcards::withdrawCard(desk, shown, n == Card ? Code : 3340102,
                                          QStringLiteral("Разовый пропуск")),
                 cards::Outcome::Done);
    }
    // One question for each card. No answer was queued, and the script then lets the withdrawal go
    // ahead.
    QCOMPARE(m_s->messages.texts(),
             (QStringList{guestcards::withdrawQuestion(), guestcards::withdrawQuestion()}));
    QCOMPARE(dump(d, QStringLiteral("select F_NAME, LEVEL_KD from CLITAB order by N")),
             (QStringList{"Разовый пропуск|32", "Разовый пропуск|32"}));
    // The paper row shares the card's number and is open, yet the editor has to pass it by.
    QVERIFY(value(d, QStringLiteral("select DT_RETURN from CARDLOG where N=?"), {paper}).isNull());
    QCOMPARE(m_s->sent, (QList<int>{Card, 2}));
    QCOMPARE(m_s->sentCommitted, (QList<int>{1, 1}));

    // "Нет": nothing.
    m_s->messages.answers << IMessages::Answer::No;
    const QStringList before = footprint(d);
    db::Transaction tr(d, db::Transaction::ReadOnly);
    // Read again because the withdrawal above changed the card; the old snapshot would be refused
    // as stale before the answer mattered.
    const CardSnapshot shown = readCardSnapshot(tr, Card);
    tr.commit();
    QCOMPARE(guestcards::withdrawCard(desk, shown, Code, QStringLiteral("Разовый пропуск")),
             cards::Outcome::Cancelled);
    QCOMPARE(footprint(d), before);
}

// The snapshot shows the first visitor, but the card has since gone to another. Blocking it on the
// old view would lock out the new holder, so withdrawCard() has to compare the card with the
// snapshot and refuse.
void TstGuestReturn::editorRefusesCardChangedMeanwhile()
{
    db::Database& d = *m_s->d;
    addCard(d, Card, Code);
    issued(d, Card, Code, Issued);
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const CardSnapshot shown = readCardSnapshot(tr, Card);
    tr.commit();
    // A desk issues the card to the next visitor meanwhile.
    issueCard(
        d, [](int) { return 1; }, shown, Code, QStringLiteral("Белова"), 7, Issued.addSecs(3600));
    // Taken after the second issue, so the comparison shows that the new visitor's row and card
    // are untouched.
    const QStringList before = footprint(d);
    CardDesk desk = m_s->desk();
    QCOMPARE(guestcards::withdrawCard(desk, shown, Code, QStringLiteral("Разовый пропуск")),
             cards::Outcome::Refused);
    QCOMPARE(m_s->messages.last(), CardChange::changedText());
    QCOMPARE(footprint(d), before);
    QCOMPARE(m_s->sent, QList<int>{});
}

// An operator without the right can still find a pass, but both ways of withdrawing it are refused
// with the same text and change nothing.
void TstGuestReturn::rights()
{
    db::Database& d = *m_s->d;
    addCard(d, Card, Code);
    issued(d, Card, Code, Issued);
    const QStringList before = footprint(d);
    m_s->session.OperPriv = QStringLiteral("F");
    CardDesk desk = m_s->desk();
    const guestreturn::Shown shown = guestreturn::findPass(desk, Code, true);
    QCOMPARE(guestreturn::returnPass(desk, shown, Code, {}, QTime(0, 0), QStringLiteral("Г")).outcome,
             cards::Outcome::Refused);
    // The find has to supply the card snapshot even without the right; value() throws if it is
    // absent.
    QCOMPARE(guestcards::withdrawCard(desk, shown.found.card.value(), Code, QStringLiteral("Г")),
             cards::Outcome::Refused);
    // Exactly two messages, one for each refusal, so the find itself showed none.
    QCOMPARE(m_s->messages.texts(), (QStringList{guestreturn::noRightText(), guestreturn::noRightText()}));
    QCOMPARE(footprint(d), before);
}

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TstGuestReturn)
#include "tst_guestreturn.moc"
