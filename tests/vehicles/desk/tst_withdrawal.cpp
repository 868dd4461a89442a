// The withdrawal of vehicle passes on a real database: the searches, a card
// issued several times, the refusals, paper and card passes, and the rights.

#include "desksupport.h"

#include "shared/timefield.h"
#include "vehicles/desk/tempcard.h"
#include "vehicles/desk/withdrawal.h"

#include <QTest>

using namespace desktest;

namespace
{

// The row leaves CARDCODE out, so it stays null, and that null is what marks a paper pass for the
// search. The blank after the driver's name is deliberate: passLines() is expected to show it
// unchanged. An empty return time is stored as null, which means the pass is still out.
void addPaperPass(db::Database& d, int code, const QString& number, const QString& returned = {})
{
    exec(
        d,
        QStringLiteral("insert into CARDLOG_AUTO (CODE, DT, TP, NUM, MARK, FIO_DR, NUMBER_, DT_END, BLANK, "
                       "DT_RETURN) values (?, '15.03.2025 09:00', '0', 'А123ВС', 'КАМАЗ', 'Иванов Петр ', ?, "
                       "'15.03.2025 18:00', 12, ?)"),
        {code, number, returned.isEmpty() ? QVariant() : QVariant(returned)});
}

// Searches in a transaction of its own and ends it before returning, so the caller holds a
// snapshot that may be out of date by the time it reaches withdraw(); refusals() relies on that.
// If nothing is found the result is a default Pass, not an error.
withdrawal::Pass found(db::Database& d, const withdrawal::Search& s)
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const withdrawal::Found f = withdrawal::find(tr, s);
    tr.commit();
    return f.pass.value_or(withdrawal::Pass{});
}

} // namespace

// Each slot that needs a database builds its own Desk, so the slots share no rows and their order
// does not matter. stillNamed() and returnMoment() use no database at all.
class TstWithdrawal : public QObject
{
    Q_OBJECT

private slots:
    void paperSearchAndLines();
    void searchConditions();
    void cardIssuedThreeTimes();
    void withdrawCardPass_data();
    void withdrawCardPass();
    void refusals();
    void paperLeavesCards();
    void onlyHWithdrawsCards();
    void stillNamed();
    void returnMoment();
};

void TstWithdrawal::paperSearchAndLines()
{
    Desk f;
    addPaperPass(f.d(), 1, QStringLiteral("17"));
    // A card pass of the same number is not a paper pass.
    exec(f.d(), QStringLiteral("insert into CARDLOG_AUTO (CODE, DT, TP, NUM, NUMBER_, CARDCODE) values (2, "
                               "'15.03.2025 10:00', '0', 'А1', '17', 50)"));
    // Both rows carry number 17, type '0' and no return time, and the card row is even the later
    // one. Only the empty CARDCODE can single out row 1.
    const withdrawal::Pass p = found(f.d(), {.paper = true, .paperNumber = 17});
    QCOMPARE(p.code, 1);
    // The comparison is of the whole list, so it fixes the order of the lines as well. There is no
    // line about a withdrawal, because DT_RETURN is null.
    QCOMPARE(withdrawal::passLines(p), (QStringList{QStringLiteral("Бумажный пропуск № 17"),
                                                    QStringLiteral("Транспортное средство: КАМАЗ А123ВС"),
                                                    QStringLiteral("Водитель: Иванов Петр "),
                                                    QStringLiteral("Дата выдачи: 15.03.2025 09:00"),
                                                    QStringLiteral("Действителен до: 15.03.2025 18:00"),
                                                    QStringLiteral("Номер бланка: 12")}));
}

void TstWithdrawal::searchConditions()
{
    Desk f;
    db::Transaction tr(f.d(), db::Transaction::ReadOnly);
    // Paper number 0, or a card search with neither code nor number, counts as nothing to search
    // for and leaves searched false. Number 5 below is a real search without a result: searched is
    // true and pass is empty. Callers need both to tell the two apart.
    QVERIFY(!withdrawal::find(tr, {.paper = true, .paperNumber = 0}).searched);
    QVERIFY(!withdrawal::find(tr, {.paper = false, .card = true}).searched);
    const withdrawal::Found none = withdrawal::find(tr, {.paper = true, .paperNumber = 5});
    QVERIFY(none.searched);
    QVERIFY(!none.pass);
    tr.commit();
}

void TstWithdrawal::cardIssuedThreeTimes()
{
    Desk f;
    addCard(f.d(), 5, 0, QStringLiteral("Т0042"));
    addVehicle(f.d(), 10);
    CardDesk desk = f.env();
    // Any question asked while the same card is issued again is answered Yes, so the loop cannot
    // stop on it.
    f.messages.defaultAnswer = IMessages::Answer::Yes;
    for (int i = 0; i < 3; ++i) {
        // The issues fall at 10:00, 11:00 and 12:00, which gives the journal three rows of one
        // card that differ in time.
        f.clock.at = QDateTime(QDate(2025, 3, 15), QTime(10 + i, 0));
        QVERIFY(tempcard::issue(desk, f.input(5, 10), f.options()));
    }
    const int latest = value(f.d(), QStringLiteral("select max(CODE) from CARDLOG_AUTO")).toInt();
    db::Transaction tr(f.d(), db::Transaction::ReadOnly);
    // Card 5 has the decimal code 50. Whichever box the search starts from, it supplies the other:
    // the code brings back the number Т0042, and the number brings back 50. Both must arrive at
    // the newest of the three rows.
    const withdrawal::Found byCode = withdrawal::find(tr, {.paper = false, .card = true, .dec = 50});
    QCOMPARE(byCode.pass->code, latest);
    QCOMPARE(byCode.cardNumber, QStringLiteral("Т0042"));
    const withdrawal::Found byNumber =
        withdrawal::find(tr, {.paper = false, .card = true, .cardNumber = QStringLiteral("Т0042")});
    QCOMPARE(byNumber.dec, 50);
    QCOMPARE(byNumber.pass->code, latest);
    tr.commit();
    QVERIFY(withdrawal::withdraw(desk, *byCode.pass,
                                 {.moment = f.clock.now(), .hex = QStringLiteral("00000032")}));
    // No row of the card may stay open after the withdrawal, the two older issues included, or a
    // later search could still meet a pass that is out.
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO where DT_RETURN is null")), 0);
}

void TstWithdrawal::withdrawCardPass_data()
{
    // Withdraw::transportType is optional, and the two rows cover both states: with a value the
    // freed card gets that type, without one its CLI_KIND becomes null.
    QTest::addColumn<bool>("typeConfigured");
    QTest::newRow("transport type") << true;
    QTest::newRow("no transport type") << false;
}

void TstWithdrawal::withdrawCardPass()
{
    QFETCH(bool, typeConfigured);
    Desk f;
    db::Database& d = f.d();
    addCard(d, 5);
    addVehicle(d, 10);
    CardDesk desk = f.env();
    QVERIFY(tempcard::issue(desk, f.input(5, 10), f.options()));
    // Issuing the card may have sent something already. Emptying both records here makes the
    // checks at the end count the withdrawal alone.
    f.sent.clear();
    f.sentCommitted.clear();
    const withdrawal::Pass p = found(d, {.paper = false, .card = true, .dec = 50});
    // The moment differs from the desk clock on purpose, so DT_RETURN shows that the given moment
    // is stored and not the current time.
    const QDateTime at(QDate(2025, 3, 15), QTime(16, 45));
    withdrawal::Withdraw w{.moment = at,
                           .comment = QStringLiteral(" уехал "),
                           .hex = QStringLiteral("00000032"),
                           .transportType = typeConfigured ? std::optional<int>(AutoType) : std::nullopt,
                           .kpp = QStringLiteral("КПП-2")};
    QVERIFY(withdrawal::withdraw(desk, p, w));
    // The comment loses its outer blanks. The checkpoint comes from the Withdraw value, while the
    // operator and the computer name are not passed in and have to come from the desk.
    QCOMPARE(rows(d, QStringLiteral("select DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, KPP_RETURN, COMM_RETURN "
                                    "from CARDLOG_AUTO"))
                 .value(0),
             (QVariantList{at, QStringLiteral("Петров П.П."), QStringLiteral("kpp-1"),
                           QStringLiteral("КПП-2"), QStringLiteral("уехал")}));
    // The vehicle must let go of the card, otherwise the book would go on naming a card that is
    // free again.
    QVERIFY(value(d, QStringLiteral("select CLI_N from AUTO_BOOK where CODE=10")).isNull());
    // The card keeps its number Т0001 but takes the name of a free card and level 32. Only the
    // last column depends on the data row.
    QCOMPARE(dump(d, QStringLiteral("select F_NAME, LEVEL_KD, NUMBER_, CLI_KIND from CLITAB where N=5")),
             QStringList{QStringLiteral("Свободная карта|32|Т0001|") +
                         (typeConfigured ? QString::number(AutoType) : QStringLiteral("<null>"))});
    QCOMPARE(dump(d, QStringLiteral(
                         "select COD_EVENT, NUM_KD, AUTO_NUM, EVENT_ from HIST_USER where COD_EVENT=11")),
             QStringList{QStringLiteral("11|00000032|А123ВС КАМАЗ|возврат транспортной карты")});
    // This test never empties DBCMDS, so the count takes in the rows left by the issue as well as
    // by the withdrawal, unlike f.sent below.
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS where RECN=5")), 2);
    QCOMPARE(f.sent, QList<int>{5});
    QCOMPARE(f.sentCommitted, QList<int>{2});
}

void TstWithdrawal::refusals()
{
    Desk f;
    db::Database& d = f.d();
    addPaperPass(d, 1, QStringLiteral("17"));
    CardDesk desk = f.env();
    const withdrawal::Pass p = found(d, {.paper = true, .paperNumber = 17});
    QVERIFY(withdrawal::withdraw(desk, p, {.moment = f.clock.now()}));
    // Shown before the first withdrawal: another desk withdrew it meanwhile.
    f.messages.clear();
    // p was read while the pass was still out, so its own fields cannot reveal the earlier
    // withdrawal; withdraw() has to look at the row again. The moment is 60 seconds later so that
    // an overwritten DT_RETURN would show in the check below.
    QVERIFY(!withdrawal::withdraw(desk, p, {.moment = f.clock.now().addSecs(60)}));
    QCOMPARE(f.messages.texts(), QStringList{withdrawal::alreadyText()});
    QCOMPARE(value(d, QStringLiteral("select DT_RETURN from CARDLOG_AUTO")).toDateTime(), f.clock.now());
    // Found again: it shows as withdrawn and is refused at once.
    const withdrawal::Pass again = found(d, {.paper = true, .paperNumber = 17});
    QVERIFY(withdrawal::passLines(again).last().startsWith(QStringLiteral("Пропуск изъят ")));
    f.messages.clear();
    QVERIFY(!withdrawal::withdraw(desk, again, {.moment = f.clock.now()}));
    QCOMPARE(f.messages.texts(), QStringList{withdrawal::alreadyText()});
}

void TstWithdrawal::paperLeavesCards()
{
    Desk f;
    db::Database& d = f.d();
    addCard(d, 5);
    addPaperPass(d, 1, QStringLiteral("17"));
    // The whole card table is kept as text and compared after the withdrawal, so a change in any
    // column of the card would show.
    const QStringList cards = dump(d, QStringLiteral("select * from CLITAB"));
    CardDesk desk = f.env();
    QVERIFY(
        withdrawal::withdraw(desk, found(d, {.paper = true, .paperNumber = 17}), {.moment = f.clock.now()}));
    QCOMPARE(dump(d, QStringLiteral("select * from CLITAB")), cards);
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(count(d, QStringLiteral("select count(*) from HIST_USER")), 0);
    QVERIFY(f.sent.isEmpty());
}

void TstWithdrawal::onlyHWithdrawsCards()
{
    Desk f;
    db::Database& d = f.d();
    addCard(d, 5);
    addVehicle(d, 10);
    CardDesk desk = f.env();
    QVERIFY(tempcard::issue(desk, f.input(5, 10), f.options()));
    // The right is taken away after the issue, which still runs with the rights the Desk starts
    // with. desk already exists by then, so the test also needs it to see the session as it is
    // now.
    f.session.OperPriv = QStringLiteral("G");
    f.messages.clear();
    const withdrawal::Pass p = found(d, {.paper = false, .card = true, .dec = 50});
    QVERIFY(!withdrawal::withdraw(desk, p, {.moment = f.clock.now()}));
    QCOMPARE(f.messages.texts(), QStringList{withdrawal::noCardRightText()});
    // The refusal must leave the journal row open, not only show the message.
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO where DT_RETURN is null")), 1);
    // G alone still withdraws paper passes.
    addPaperPass(d, 100, QStringLiteral("3"));
    QVERIFY(
        withdrawal::withdraw(desk, found(d, {.paper = true, .paperNumber = 3}), {.moment = f.clock.now()}));
}

void TstWithdrawal::stillNamed()
{
    // Checks whether the search boxes still name the pass that was found. A paper number is
    // compared with the text in Pass::number, so 17 matches "17"; a card is compared by its code,
    // so 50 matches and 51 does not.
    withdrawal::Pass p;
    p.number = QStringLiteral("17");
    QVERIFY(withdrawal::stillNamed({.paperNumber = 17}, p));
    QVERIFY(!withdrawal::stillNamed({.paperNumber = 18}, p));
    p.number = QStringLiteral("Т0001");
    p.cardCode = 50;
    QVERIFY(withdrawal::stillNamed({.paperNumber = 0, .dec = 50}, p));
    QVERIFY(!withdrawal::stillNamed({.paperNumber = 0, .dec = 51}, p));
}

void TstWithdrawal::returnMoment()
{
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 20, 33));
    // Now to the second: a pass issued at 10:20:10 is not returned before it.
    const auto boxed = [](const char* text) { return timefield::read(QString::fromLatin1(text)).time; };
    // With neither date nor time given, the result is now with its 33 seconds kept.
    QCOMPARE(*withdrawal::returnMoment(QDate(), QTime(), now), now);
    QCOMPARE(*withdrawal::returnMoment(QDate(2025, 3, 14), boxed("8:15"), now),
             QDateTime(QDate(2025, 3, 14), QTime(8, 15)));
    // A time that cannot be read gives no moment at all. It must not fall back to now, or a typing
    // slip such as "8:" would be stored as a return at the current time.
    QVERIFY(!withdrawal::returnMoment(QDate(2025, 3, 14), boxed("24:00"), now));
    QCOMPARE(*withdrawal::returnMoment(QDate(2025, 3, 14), boxed("08:15"), now),
             QDateTime(QDate(2025, 3, 14), QTime(8, 15)));
    QVERIFY(!withdrawal::returnMoment(QDate(2025, 3, 14), boxed("8:"), now));
    // The time whole, to the millisecond.
    QCOMPARE(*withdrawal::returnMoment(QDate(2025, 3, 14), QTime(23, 59, 59, 999), now),
             QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59, 999), Qt::UTC));
}

// Runs on a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstWithdrawal)
#include "tst_withdrawal.moc"
