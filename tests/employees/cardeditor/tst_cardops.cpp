// Annulment, loss, blocking and unblocking on a real database: the
// transitions as one table, notices sent only after the commit (looked at
// from a second connection), a refused last row leaving nothing, a card
// changed elsewhere since it was shown, and the blocking button.

#include "cardopsfixture.h"
#include "cards/holder.h"
#include "support/cardinvariants.h"

#include "shared/refusal.h"
#include "support/textcases.h"

#include <QTest>

using namespace cardopstest;
using cardops::Outcome;

Q_DECLARE_METATYPE(cardops::Outcome)

class TstCardOps : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs cleanup() after each test function and each data row, just as init() runs
    // before it.
    void cleanup();
    void initTestCase();
    void init();

    void statusChange_data();
    void statusChange();
    void transitions_data();
    void transitions();
    void freedCardTakesTheShownFirm_data();
    void freedCardTakesTheShownFirm();
    void blockAndUnblockRestoresTheLevel();
    void annulmentClearsEveryHolder();
    void vehiclePassesEndWithTheCard();
    void failureAtTheLastRowLeavesNothing_data();
    void failureAtTheLastRowLeavesNothing();
    void changedElsewhereIsRefused_data();
    void changedElsewhereIsRefused();
    void answerNoChangesNothing_data();
    void answerNoChangesNothing();
    void lettersAreChecked();
    void journalTextsAreChecked_data();
    void journalTextsAreChecked();
    void printRequest();

private:
    // One database serves the whole run because it is made in initTestCase(). init() empties it,
    // so rows do not see each other's data.
    std::unique_ptr<testsupport::TestDb> m_t;
    // Also fills the tables and reads the results. Being a separate connection, it sees only what
    // the operation under test has committed. Declared after m_t, it is closed before the database
    // goes.
    std::unique_ptr<db::Database> m_other; // what another workstation sees
};

namespace
{

// Any name other than "annul" and "loss" ends in block(), which serves both directions. Whether it
// blocks or unblocks depends on the shown card, not on this name.
cardops::Result runOp(const QString& op, CardDesk& env, const cardops::ShownCard& shown)
{
    if (op == QLatin1String("annul"))
        return cardops::annul(env, shown);
    if (op == QLatin1String("loss"))
        return cardops::loss(env, shown);
    return cardops::block(env, shown);
}

} // namespace

void TstCardOps::initTestCase()
{
    // The order is fixed: the database must exist before the second connection, and that
    // connection prepares the schema for the tests.
    m_t = coretest::schemaDb();
    m_other = m_t->connect();
    prepareSchema(*m_other);
}

void TstCardOps::init()
{
    // Runs before each data row too, so the rows can reuse the same person and card numbers.
    clearData(*m_other);
}

void TstCardOps::statusChange_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QDateTime>("validUntil");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    // Must be the same moment that statusChange() passes as the current time, since the delayed
    // rows are set relative to it.
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 0));
    // Without an issued card, -1 or 0, the caption still reads "Заблокировать" but the button is
    // off.
    QTest::newRow("none") << -1 << QDateTime() << "Заблокировать" << false;
    QTest::newRow("not issued") << 0 << QDateTime() << "Заблокировать" << false;
    QTest::newRow("issued") << 1 << QDateTime() << "Заблокировать" << true;
    QTest::newRow("blocked") << 2 << QDateTime() << "Разблокировать" << true;
    // The end lies 60 seconds ahead, so the card still works and blocking is what can be offered.
    QTest::newRow("delayed, valid") << 3 << now.addSecs(60) << "Заблокировать" << true;
    // The boundary case: an end equal to the current moment already counts as passed, so
    // unblocking is offered.
    QTest::newRow("delayed, passed") << 3 << now << "Разблокировать" << true;
    // A missing end date is not taken as passed; the card is treated as still valid.
    QTest::newRow("delayed, no validity") << 3 << QDateTime() << "Заблокировать" << true;
}

void TstCardOps::statusChange()
{
    QFETCH(int, status);
    QFETCH(QDateTime, validUntil);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    // The time is an argument and not read from the system clock, which makes the boundary row
    // exact.
    const cardops::BlockButton b =
        cardops::StatusChange(status, validUntil, QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    QCOMPARE(b.caption, caption);
    QCOMPARE(b.enabled, enabled);
}

void TstCardOps::transitions_data()
{
    // Each row gives the state before, the caption shown on the button and everything expected
    // afterwards. One test body can therefore check all the operations in the same way.
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QVariant>("kept");   // PERSONNEL.LEVEL_KD before
    QTest::addColumn<int>("to");          // CARD_STS after
    QTest::addColumn<int>("cardLevel");   // CLITAB.LEVEL_KD after (card level before: 7)
    QTest::addColumn<QVariant>("keptTo"); // PERSONNEL.LEVEL_KD after
    QTest::addColumn<QString>("fName");   // CLITAB.F_NAME after
    QTest::addColumn<bool>("holds");      // the person still holds the card
    QTest::addColumn<QString>("reason");  // the closed period's REASON
    QTest::addColumn<int>("opened");      // status of the new open period; -1: none
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<bool>("changes");

    // An invalid QVariant stands for NULL in the kept level, before and after.
    const QVariant none;
    const QString holder = QStringLiteral("Иванов1");
    // A freed card carries its state in F_NAME in place of the holder's name, so the expected text
    // is taken from CardStateName().
    const QString fre = CardStateName(CardState::Free);
    const QString lost = CardStateName(CardState::Lost);
    const QString b = QStringLiteral("Заблокировать");
    const QString u = QStringLiteral("Разблокировать");
    // Annulment and loss must end the same way from each of the three statuses. The kept level 9
    // differs from the card level 7, so the rows also show that neither operation touches it.
    for (int from : {1, 2, 3}) {
        QTest::addRow("annul from %d", from) << "annul" << from << b << QVariant(9) << 0 << 32 << QVariant(9)
                                             << fre << false << "<null>" << -1 << QList<int>{11} << true;
        // Loss differs from annulment in three columns: the state name on the card, the reason "1"
        // and the journal event 10 instead of 11.
        QTest::addRow("loss from %d", from) << "loss" << from << b << QVariant(9) << 0 << 32 << QVariant(9)
                                            << lost << false << "1" << -1 << QList<int>{10} << true;
    }
    // Blocking moves the card level to the person and closes the card: the 7 goes to
    // PERSONNEL.LEVEL_KD and CLITAB.LEVEL_KD becomes 32.
    QTest::newRow("block 1") << "block" << 1 << b << none << 2 << 32 << QVariant(7) << holder << true
                             << "<null>" << 2 << QList<int>{5} << true;
    // Status 3 with the caption "Заблокировать" is handled like status 1 and ends as a plain
    // block.
    QTest::newRow("block 3 offered") << "block" << 3 << b << none << 2 << 32 << QVariant(7) << holder << true
                                     << "<null>" << 2 << QList<int>{5} << true;
    // With no kept level to restore, unblocking falls back to level 1.
    QTest::newRow("unblock kept null") << "block" << 2 << u << none << 1 << 1 << none << holder << true
                                       << "<null>" << 1 << QList<int>{5} << true;
    // A kept 0 is not restored either and also gives 1.
    QTest::newRow("unblock kept 0") << "block" << 2 << u << QVariant(0) << 1 << 1 << none << holder << true
                                    << "<null>" << 1 << QList<int>{5} << true;
    // The ordinary case: the kept 7 returns to the card and the person's copy becomes NULL.
    QTest::newRow("unblock kept 7") << "block" << 2 << u << QVariant(7) << 1 << 7 << none << holder << true
                                    << "<null>" << 1 << QList<int>{5} << true;
    // 32 is the level blocking itself writes. Restoring it would leave the card as it was while
    // blocked, so the result is 1.
    QTest::newRow("unblock kept 32") << "block" << 2 << u << QVariant(32) << 1 << 1 << none << holder << true
                                     << "<null>" << 1 << QList<int>{5} << true;
    // The same status 3 with the other caption changes nothing: status, level 7 and the open
    // period stay. The reason column is not looked at here because "changes" is false.
    QTest::newRow("3 offered as unblock")
        << "block" << 3 << u << none << 3 << 7 << none << holder << true << "" << 3 << QList<int>{} << false;
}

void TstCardOps::transitions()
{
    QFETCH(QString, op);
    QFETCH(int, from);
    QFETCH(QString, caption);
    QFETCH(QVariant, kept);
    QFETCH(int, to);
    QFETCH(int, cardLevel);
    QFETCH(QVariant, keptTo);
    QFETCH(QString, fName);
    QFETCH(bool, holds);
    QFETCH(QString, reason);
    QFETCH(int, opened);
    QFETCH(QList<int>, events);
    QFETCH(bool, changes);

    db::Database& o = *m_other;
    addCard(o, 10);
    // The person holds card 10 at level 7 under pass number AB0012; only the status and the kept
    // level vary from row to row.
    addPerson(o, 1, 10, from, 7, kept, StaffType, QStringLiteral("AB0012"));
    // A photo stored for the card, to check that freeing the card deletes it.
    exec(o, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (10, ?)"), {QByteArray("jpeg")});
    Workstation w(*m_t);
    cardops::ShownCard shown = shownOf(o, 1);
    // Set after shownOf(), because the caption is an input of its own: two rows share status 3 and
    // differ only in it.
    shown.blockCaption = caption;

    // At each notice the other workstation must find the whole change.
    QStringList seen;
    // The callback queries through the second connection, which cannot see uncommitted rows. A
    // notice sent before the commit would record cmd=0 and the old status.
    CardDesk env = w.env([&](int n) {
        seen << QStringLiteral("%1 cmd=%2 sts=%3")
                    .arg(n)
                    .arg(count(o, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}))
                    .arg(count(o, QStringLiteral("select CARD_STS from PERSONNEL where USER_ID=1")));
        return 1;
    });
    const cardops::Result r = runOp(op, env, shown);
    QCOMPARE(r.outcome, changes ? Outcome::Done : Outcome::Cancelled);
    // Questions are expected among the messages, so only error texts are filtered out and ruled
    // out.
    QCOMPARE(w.messages.texts().filter(QStringLiteral("Ошибка")), QStringList());

    QCOMPARE(count(o, QStringLiteral("select CARD_STS from PERSONNEL where USER_ID=1")), to);
    QCOMPARE(value(o, QStringLiteral("select LEVEL_KD from CLITAB where N=10")).toInt(), cardLevel);
    QCOMPARE(value(o, QStringLiteral("select LEVEL_KD from PERSONNEL where USER_ID=1")), keptTo);
    QCOMPARE(value(o, QStringLiteral("select F_NAME from CLITAB where N=10")).toString(), fName);
    QCOMPARE(count(o, QStringLiteral("select count(*) from PERSONNEL where CLI_N=10")), holds ? 1 : 0);
    // A freed card must carry nothing over to its next holder: the issue date, photo, loss mark
    // and firm all have to be gone.
    if (!holds) {
        QVERIFY(value(o, QStringLiteral("select GettingDATE from PERSONNEL where USER_ID=1")).isNull());
        QCOMPARE(count(o, QStringLiteral("select count(*) from PHOTOS where CLI_N=10")), 0);
        QCOMPARE(value(o, QStringLiteral("select LOST_KD from CLITAB where N=10")).toString(),
                 QStringLiteral("0"));
        QCOMPARE(count(o, QStringLiteral("select FIRM_ID from CLITAB where N=10")), 0);
        QCOMPARE(value(o, QStringLiteral("select OFF_KD from CLITAB where N=10")).toString(),
                 QStringLiteral("Сотрудник"));
    }
    // The first period closed now, by this operator, with the reason.
    if (changes) {
        // The period that was open before the operation is found by its start date 01.01.2024. It
        // must be closed in the name of the session's operator.
        QCOMPARE(value(o, QStringLiteral("select FIO_OPER_END from HIST_PCARD where DATE_START='01.01.2024'"))
                     .toString(),
                 QStringLiteral("Петров П.П."));
        // The end is the workstation's fixed clock time, so it can be compared exactly.
        QCOMPARE(value(o, QStringLiteral("select DATE_END from HIST_PCARD where DATE_START='01.01.2024'"))
                     .toDateTime(),
                 w.clock.now());
        const QVariant rs =
            value(o, QStringLiteral("select REASON from HIST_PCARD where DATE_START='01.01.2024'"));
        // NULL is written out as "<null>", so that it cannot pass for an empty reason.
        QCOMPARE(rs.isNull() ? QStringLiteral("<null>") : rs.toString(), reason);
    }
    // A freed card leaves no open period. Otherwise exactly one is open, and it keeps the pass
    // number. In the unchanged row that is still the first period.
    if (opened < 0) {
        QCOMPARE(count(o, QStringLiteral("select count(*) from HIST_PCARD where DATE_END is null")), 0);
    } else {
        QCOMPARE(count(o, QStringLiteral("select count(*) from HIST_PCARD where DATE_END is null")), 1);
        QCOMPARE(count(o, QStringLiteral("select CARD_STS from HIST_PCARD where DATE_END is null")), opened);
        QCOMPARE(
            value(o, QStringLiteral("select CELLPOSITION from HIST_PCARD where DATE_END is null")).toString(),
            QStringLiteral("AB0012"));
    }
    // Read in CODE order and compared as a list, so an extra event fails as surely as a missing
    // one.
    QList<int> journalled;
    for (const QVariantList& row : rows(o, QStringLiteral("select COD_EVENT from HIST_USER order by CODE")))
        journalled << row.value(0).toInt();
    QCOMPARE(journalled, events);
    QCOMPARE(count(o, QStringLiteral("select count(*) from DBCMDS where RECN=10")), changes ? 1 : 0);
    // Annulment and loss leave one LOGTAB row for the card; blocking and unblocking leave none.
    QCOMPARE(count(o, QStringLiteral("select count(*) from LOGTAB where POBJ_N=10")), op == "block" ? 0 : 1);
    // For a block the list must be exactly "10 cmd=1 sts=2": one notice, with the command and the
    // new status already visible to others.
    if (changes)
        QCOMPARE(seen, QStringList{QStringLiteral("10 cmd=1 sts=%1").arg(to)});
    else
        QCOMPARE(seen, QStringList());
    // For both directions the result returns the level now on the card, for example 32 after a
    // block and 7 after restoring 7.
    if (op == QLatin1String("block") && changes)
        QCOMPARE(r.level, cardLevel);
    // What the editor shows afterwards: after loss the pass number stays,
    // after annulment it is cleared.
    if (changes) {
        QCOMPARE(r.after.status, to);
        QCOMPARE(r.after.cliN, holds ? 10 : 0);
        QCOMPARE(r.after.hex.isEmpty(), !holds);
        QCOMPARE(r.after.passNumber, op == QLatin1String("annul") ? QString() : QStringLiteral("AB0012"));
        // Without a card the editor shows level 1, although the freed card itself is stored with
        // 32.
        QCOMPARE(r.after.level, holds ? cardLevel : 1);
        // Only status 2 offers "Разблокировать"; a freed card goes back to "Заблокировать".
        QCOMPARE(r.after.blockCaption, QString::fromUtf8(to == 2 ? "Разблокировать" : "Заблокировать"));
    }
}

void TstCardOps::freedCardTakesTheShownFirm_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("firm"); // FIRM_ID of the freed card
    // For staff the freed card takes firm 4 as shown in the editor, while for an outside person it
    // gets 0.
    QTest::newRow("annul, staff") << "annul" << StaffType << 4;
    QTest::newRow("loss, staff") << "loss" << StaffType << 4;
    QTest::newRow("annul, outside") << "annul" << OutsideType << 0;
    QTest::newRow("loss, outside") << "loss" << OutsideType << 0;
}

// The editor shows the operator's plant (firm 4) whoever the person is.
void TstCardOps::freedCardTakesTheShownFirm()
{
    QFETCH(QString, op);
    QFETCH(int, type);
    QFETCH(int, firm);
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, csIssued, 7, {}, type);
    Workstation w(*m_t);
    cardops::ShownCard shown = shownOf(o, 1);
    // Set after shownOf(), and the same for both types, so that a difference in the result can
    // only come from the type.
    shown.firmId = 4;
    CardDesk env = w.env([](int) { return 1; });
    QCOMPARE(runOp(op, env, shown).outcome, Outcome::Done);
    QCOMPARE(count(o, QStringLiteral("select FIRM_ID from CLITAB where N=10")), firm);
}

// Runs both directions in a row with real data passed between them, where transitions() starts
// each one from prepared rows.
void TstCardOps::blockAndUnblockRestoresTheLevel()
{
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, csIssued, 7);
    Workstation w(*m_t);
    QList<int> sent;
    CardDesk env = w.env([&](int n) {
        sent << n;
        return 1;
    });
    QVERIFY(cardops::block(env, shownOf(o, 1)).done());
    // Half-way check: the 7 is now kept with the person while the card is closed.
    QCOMPARE(value(o, QStringLiteral("select LEVEL_KD from PERSONNEL where USER_ID=1")).toInt(), 7);
    // Must be read again. The first operation changed the status, and block() refuses a shown card
    // that no longer matches the database.
    cardops::ShownCard shown = shownOf(o, 1);
    QCOMPARE(shown.status, 2);
    const cardops::Result r = cardops::block(env, shown);
    QVERIFY(r.done());
    QCOMPARE(r.level, 7);
    QCOMPARE(value(o, QStringLiteral("select LEVEL_KD from CLITAB where N=10")).toInt(), 7);
    QVERIFY(value(o, QStringLiteral("select LEVEL_KD from PERSONNEL where USER_ID=1")).isNull());
    // One notice for each of the two commits, both for card 10.
    QCOMPARE(sent, (QList<int>{10, 10}));
    QCOMPARE(w.messages.texts(), (QStringList{"Заблокировать пропуск?", "Снять блокировку пропуска?"}));
    // The two events have different texts, and the second names the restored level.
    QCOMPARE(rows(o, QStringLiteral("select EVENT_ from HIST_USER order by CODE")),
             (QList<QVariantList>{{QStringLiteral("блокировка карты пользователя")},
                                  {QStringLiteral("новый уровень доступа - 7")}}));
    // Three periods: the first, the blocked one opened by the block, and the one opened by
    // unblocking.
    QCOMPARE(count(o, QStringLiteral("select count(*) from HIST_PCARD")), 3);
}

// The operation is started for person 1 only, yet it works on the card and must release it from
// everyone who holds it.
void TstCardOps::annulmentClearsEveryHolder()
{
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10);
    addPerson(o, 2, 10); // old data gave the card to two people
    Workstation w(*m_t);
    CardDesk env = w.env([](int) { return 1; });
    QVERIFY(cardops::annul(env, shownOf(o, 1)).done());
    // If one holder were left, a card marked as free would still be assigned to somebody.
    QCOMPARE(count(o, QStringLiteral("select count(*) from PERSONNEL where CLI_N=10")), 0);
    // Each holder gets a journal row with their own name and number, not two copies of the person
    // shown. The card code 0000000A is 10 in hex.
    QCOMPARE(
        rows(o, QStringLiteral("select USER_ID, FIO_USER, UIN, NUM_KD from HIST_USER order by USER_ID")),
        (QList<QVariantList>{
            {1, QStringLiteral("Иванов1 Иван Иванович"), QStringLiteral("T1"), QStringLiteral("0000000A")},
            {2, QStringLiteral("Иванов2 Иван Иванович"), QStringLiteral("T2"), QStringLiteral("0000000A")}}));
}

// Vehicle records refer to the card by CLI_N, so they have to be released together with it or they
// would follow the card to its next holder.
void TstCardOps::vehiclePassesEndWithTheCard()
{
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10);
    exec(o, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, CLI_N) values (1, 'А123ВС', 10)"));
    exec(o,
         QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, MARK, CLI_N, COMM) values (1, 'А123ВС', 'ГАЗ', "
                        "10, 'въезд')"));
    Workstation w(*m_t);
    CardDesk env = w.env([](int) { return 1; });
    QVERIFY(cardops::loss(env, shownOf(o, 1)).done());
    // The vehicle itself stays in AUTO_BOOK; only its link to the card is removed.
    QVERIFY(value(o, QStringLiteral("select CLI_N from AUTO_BOOK where CODE=1")).isNull());
    // The note about the loss is added after the existing comment, which must survive. The date
    // has a two-digit year and comes from the fixed clock.
    QCOMPARE(value(o, QStringLiteral("select COMM from CARDLOG_AUTO where CODE=1")).toString(),
             QStringLiteral("въезд Оформлена утеря 15.03.25 оператором Петров П.П."));
    QCOMPARE(value(o, QStringLiteral("select COMP_RETURN from CARDLOG_AUTO where CODE=1")).toString(),
             QStringLiteral("PC-1"));
    // A loss without vehicles journals only event 10, as transitions() shows. With a vehicle pass
    // there is also a row with code 11, which holds the number and the mark joined by a space.
    QCOMPARE(value(o, QStringLiteral("select AUTO_NUM from HIST_USER where COD_EVENT=11")).toString(),
             QStringLiteral("А123ВС ГАЗ"));
}

void TstCardOps::failureAtTheLastRowLeavesNothing_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Only the beginning of each message is fixed here; the database's own text follows it.
    QTest::newRow("annul") << "annul" << 1 << "Ошибка при выполнении операции:\n";
    QTest::newRow("loss") << "loss" << 1 << "Ошибка при офрмлении утери карты:\n";
    QTest::newRow("block") << "block" << 1 << "Ошибка: ";
    // Blocking and unblocking share one prefix, so this row differs only in the starting status.
    QTest::newRow("unblock") << "block" << 2 << "Ошибка: ";
}

void TstCardOps::failureAtTheLastRowLeavesNothing()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QString, message);
    db::Database& o = *m_other;
    // An operation on card 666 is refused by the database with "refused by the test", the text
    // looked for below.
    addCard(o, 666);
    // The kept level 7 gives the unblock row a real level to restore, so it gets as far as the
    // refused row.
    addPerson(o, 1, 666, status, 7, QVariant(7));
    const QStringList before = dump(o);
    Workstation w(*m_t);
    int sent = 0;
    // Counts the notices; the count must stay at 0, because nothing was committed that others
    // could be told about.
    CardDesk env = w.env([&](int) { return ++sent; });
    QCOMPARE(runOp(op, env, shownOf(o, 1)).outcome, Outcome::Failed);
    // The whole dump is compared, so rows written before the refused one must be rolled back too.
    QCOMPARE(dump(o), before);
    QCOMPARE(sent, 0);
    // Only the last box is examined, because the question was shown before it.
    QCOMPARE(w.messages.shown.last().kind, IMessages::Kind::Error);
    QVERIFY2(w.messages.last().startsWith(message), qPrintable(w.messages.last()));
    QVERIFY(w.messages.last().contains(QStringLiteral("refused by the test")));
    // Blocking and unblocking close their error with this line; the other two operations are not
    // checked for it.
    if (op == QLatin1String("block"))
        QVERIFY(w.messages.last().endsWith(QStringLiteral("\nОперация не выполнена!")));
}

void TstCardOps::changedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("change"); // made by another workstation after the editor loaded
    // Each operation meets three kinds of change: another status, no card at all, and a different
    // card.
    for (const char* op : {"annul", "loss", "block"}) {
        QTest::addRow("%s, blocked meanwhile", op) << op << "update PERSONNEL set CARD_STS=2 where USER_ID=1";
        QTest::addRow("%s, card taken meanwhile", op) << op << "update PERSONNEL set CLI_N=null, CARD_STS=0";
        // The person and the open period are moved to card 11 in one block, so both tables go on
        // naming the same card.
        QTest::addRow("%s, another card meanwhile", op)
            << op
            << "execute block as begin update PERSONNEL set CLI_N=11 where USER_ID=1; update HIST_PCARD set "
               "CLI_N=11 where USER_ID=1 and DATE_END is null; end";
    }
}

void TstCardOps::changedElsewhereIsRefused()
{
    QFETCH(QString, op);
    QFETCH(QString, change);
    db::Database& o = *m_other;
    addCard(o, 10);
    addCard(o, 11);
    addPerson(o, 1, 10);
    // The order makes the case: the card is read as the editor would show it, then changed, and
    // only then dumped. Dumping earlier would count the other workstation's change as a
    // difference.
    const cardops::ShownCard shown = shownOf(o, 1);
    exec(o, change);
    const QStringList before = dump(o);
    Workstation w(*m_t);
    int sent = 0;
    CardDesk env = w.env([&](int) { return ++sent; });
    // Refused, not Failed: the operation notices the difference itself and does not run into a
    // database error.
    QCOMPARE(runOp(op, env, shown).outcome, Outcome::Refused);
    QCOMPARE(w.messages.last(), cards::staleText());
    QCOMPARE(dump(o), before);
    // A refused operation must not wake the server either.
    QCOMPARE(sent, 0);
}

void TstCardOps::answerNoChangesNothing_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("question");
    QTest::newRow("annul") << "annul" << 1 << "Аннулировать карту?";
    QTest::newRow("loss") << "loss" << 1 << "Оформить утерю карты?";
    QTest::newRow("block") << "block" << 1 << "Заблокировать пропуск?";
    // The question depends on the direction, so status 2 must ask about unblocking.
    QTest::newRow("unblock") << "block" << 2 << "Снять блокировку пропуска?";
}

void TstCardOps::answerNoChangesNothing()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QString, question);
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, status);
    const QStringList before = dump(o);
    Workstation w(*m_t);
    // Every question is answered with No. The outcome is then Cancelled, which callers can tell
    // from Refused and Failed.
    w.messages.defaultAnswer = IMessages::Answer::No;
    CardDesk env = w.env([](int) { return 1; });
    QCOMPARE(runOp(op, env, shownOf(o, 1)).outcome, Outcome::Cancelled);
    // One question and nothing after it: a cancelled operation reports neither success nor error.
    QCOMPARE(w.messages.texts(), QStringList{question});
    QCOMPARE(dump(o), before);
}

void TstCardOps::lettersAreChecked()
{
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10);
    const QStringList before = dump(o);
    // These rights contain none of the letters V, Z and З that the three operations look for.
    Workstation w(*m_t, 2, QStringLiteral("AБЧ"));
    CardDesk env = w.env([](int) { return 1; });
    QCOMPARE(cardops::annul(env, shownOf(o, 1)).outcome, Outcome::Refused);
    QCOMPARE(cardops::loss(env, shownOf(o, 1)).outcome, Outcome::Refused);
    QCOMPARE(cardops::changeNumber(env, shownOf(o, 1), QStringLiteral("AB0001")).outcome, Outcome::Refused);
    // Three identical refusals and no question among them: the rights are checked before the
    // operator is asked.
    QCOMPARE(w.messages.texts(), QStringList(3, cardops::noRightText()));
    QCOMPARE(dump(o), before);
    // Annulment accepts either letter, replacement only Z.
    QVERIFY(cardops::mayAnnul(QStringLiteral("V")));
    QVERIFY(cardops::mayAnnul(QStringLiteral("Z")));
    QVERIFY(cardops::mayReplace(QStringLiteral("Z")));
    QVERIFY(!cardops::mayReplace(QStringLiteral("V")));
    // Here the letter is the Cyrillic З, not the Latin Z. With 2 as the second argument it is
    // required and "VZ" is not enough; with 1 an empty string passes.
    QVERIFY(cardops::mayChangeNumber(QStringLiteral("З"), 2));
    QVERIFY(cardops::mayChangeNumber(QString(), 1));
    QVERIFY(!cardops::mayChangeNumber(QStringLiteral("VZ"), 2));
}

// Loss, blocking and the number change write the journal from the fields as
// shown, not yet saved: each refuses a name or number the save would refuse
// (and a missing surname) before its question, naming the field, with
// nothing written; an accepted text is journalled as typed.
void TstCardOps::journalTextsAreChecked_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("field");
    // Adds the remaining columns, which the test reads as "typed" and "refused". They must follow
    // op and field, because the rows below give their values in that order.
    testsupport::addHostileColumns();
    for (const char* op : {"loss", "block", "number"}) {
        const QString prefix = QLatin1String(op) + QLatin1Char(' ');
        // Each field comes with its caption, expected in the message, and its length: 64 for the
        // names and 32 for the number.
        const std::tuple<const char*, const char*, int> fields[] = {{"fName", "Фамилия", 64},
                                                                    {"sName", "Имя", 64},
                                                                    {"mName", "Отчество", 64},
                                                                    {"number", "Табельный номер", 32}};
        for (const auto& [field, caption, length] : fields)
            testsupport::addHostileRows(prefix + QLatin1String(field) + QLatin1Char(' '),
                                        QString::fromUtf8(caption), length, false, QString::fromLatin1(op),
                                        QString::fromLatin1(field));
        // Two spaces count as a missing surname. Only the surname has such a row.
        QTest::newRow(qPrintable(prefix + QStringLiteral("no surname")))
            << QString::fromLatin1(op) << QStringLiteral("fName") << QStringLiteral("  ")
            << QStringLiteral("Укажите фамилию сотрудника!");
    }
}

void TstCardOps::journalTextsAreChecked()
{
    QFETCH(QString, op);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    db::Database& o = *m_other;
    addCard(o, 10);
    // The person starts with valid texts and number AB0012, so whatever is refused comes from the
    // typed text.
    addPerson(o, 1, 10, csIssued, 5, {}, StaffType, QStringLiteral("AB0012"));
    const QStringList before = dump(o);
    cardops::ShownCard shown = shownOf(o, 1);
    // A reference to the one field under test, so the assignment below changes the shown card and
    // leaves its other texts valid. Any name not listed means the number.
    QString& text = field == u"fName"   ? shown.fName
                    : field == u"sName" ? shown.sName
                    : field == u"mName" ? shown.mName
                                        : shown.number;
    text = typed;
    // Carries the letters for loss and for the number change, so missing rights cannot cause the
    // refusal.
    Workstation w(*m_t, 2, QStringLiteral("VZЗ"));
    CardDesk env = w.env([](int) { return 1; });
    // The new number AB0020 is well formed and differs from the current one, so the number change
    // can be stopped only by the typed field.
    const cardops::Result r = op == u"loss"    ? cardops::loss(env, shown)
                              : op == u"block" ? cardops::block(env, shown)
                                               : cardops::changeNumber(env, shown, QStringLiteral("AB0020"));
    // An empty "refused" marks a text that must be accepted. Otherwise a single message is
    // allowed, which shows that no question came before the refusal.
    if (!refused.isEmpty()) {
        QCOMPARE(r.outcome, Outcome::Refused);
        QCOMPARE(w.messages.texts().size(), 1);
        QVERIFY2(w.messages.texts().first().startsWith(refused), qPrintable(w.messages.texts().first()));
        QCOMPARE(dump(o), before);
        return;
    }
    // The accepted text was only typed, not saved with the person, so finding it in the journal
    // proves that the shown fields are the source.
    QVERIFY(r.done());
    const QVariantList journalled =
        rows(o, QStringLiteral("select FIO_USER, UIN from HIST_USER where USER_ID=1")).value(0);
    // UIN holds the number alone and must match exactly. FIO_USER joins all three names, so the
    // typed part is only searched for.
    if (field == u"number")
        QCOMPARE(journalled.value(1).toString(), typed);
    else
        QVERIFY2(journalled.value(0).toString().contains(typed), qPrintable(journalled.value(0).toString()));
}

void TstCardOps::printRequest()
{
    // A pure conversion without a database: card 10 with true gives FPrint false and Ind 1, and
    // card 0 with false gives the opposite pair.
    const cards::PrintCardRequest staff = cardops::BBPrintClick(10, 1, true);
    QCOMPARE(staff.CLI_N, 10);
    QCOMPARE(staff.UID, 1);
    QVERIFY(!staff.FPrint);
    QCOMPARE(staff.Ind, 1);
    const cards::PrintCardRequest outside = cardops::BBPrintClick(0, 2, false);
    QVERIFY(outside.FPrint);
    QCOMPARE(outside.Ind, 0);
}

// Checks the card rules on whatever each row left behind, after refused and failed operations as
// well. Test data must therefore be consistent itself, or a row fails here although its own checks
// passed.
void TstCardOps::cleanup()
{
    testsupport::verifyCardInvariants(*m_other);
}

QTEST_MAIN(TstCardOps)
#include "tst_cardops.moc"
