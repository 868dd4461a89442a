// The pass-number change: the dialog's check, the counter of the type, and
// the change itself in one transaction without a command row or notice.

#include "cardopsfixture.h"
#include "support/cardinvariants.h"

#include "cards/TFNewNumP.h"
#include "cards/passnumber.h"
#include "core/data/TMainDM.h"
#include "support/textcases.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace cardopstest;
using cardops::Outcome;

// Drives the pass-number check, the counter adjustment, the whole change and the dialog against a
// real test database, comparing stored rows and shown messages with expected ones. One database
// and one connection serve all tests: the schema and a logging trigger are set up once, then the
// data is cleared before a test row and the card invariants are checked after it. Tests of the
// whole change put a person, and mostly a card, in place through the shared connection, run the
// change through a Workstation built on the same database, and read the result back through the
// shared connection. Refusals and failures are proved by comparing a dump taken before with one
// taken after.
Q_DECLARE_METATYPE(cardops::Outcome)

class TstCardOpsNumber : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function, or
    // around each row where a function has a matching _data slot. Rows therefore do not see each
    // other's data.
    void cleanup();
    void initTestCase();
    void init();

    void check_data();
    void check();
    void counter_data();
    void counter();
    void changeWritesEverywhereInOneGo();
    void numberGivenBackStillHeld();
    void outsideEmployeeNumberField_data();
    void outsideEmployeeNumberField();
    void failedJournalRowLeavesNothing();
    void refusedNumberIsNotWritten();
    void sameNumberChangesNothing();
    void numberUnderTheTextRule_data();
    void numberUnderTheTextRule();

private:
    // Declared before m_other on purpose: members are destroyed in reverse order, so the
    // connection goes before the database it was opened from.
    std::unique_ptr<testsupport::TestDb> m_t;
    // The tests write their starting rows and read results through this connection.
    std::unique_ptr<db::Database> m_other;
};

void TstCardOpsNumber::initTestCase()
{
    m_t = coretest::schemaDb();
    m_other = m_t->connect();
    // Must come before the tables and rows below, which build on the prepared schema. Type 7 is
    // added without a prefix, so that tests can use numbers of free form.
    prepareSchema(*m_other);
    exec(*m_other, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (7, 'Без "
                                  "префикса', '1')"));
    // Each value the counter row takes, in order.
    exec(*m_other, QStringLiteral("create table COUNTER_LOG (N integer, LASTNUM integer)"));
    // A table has no row order of its own, so the generator numbers the log rows and the test
    // sorts by that number. It is never reset here; only the order matters, not the values.
    exec(*m_other, QStringLiteral("create generator G_COUNTER_LOG"));
    // Fires on update only. The row a test inserts as its starting value is therefore not logged,
    // and the log holds just the steps the change itself made.
    exec(*m_other, QStringLiteral("create trigger T_COUNTER_LOG for GEN_NUMCARD active after update as "
                                  "begin insert into COUNTER_LOG values (gen_id(G_COUNTER_LOG, 1), "
                                  "new.LASTNUM); end"));
}

void TstCardOpsNumber::init()
{
    clearData(*m_other);
    // The log table belongs to this test alone and is emptied here. Without this, values from an
    // earlier row would appear in the next row's comparison.
    exec(*m_other, QStringLiteral("delete from COUNTER_LOG"));
}

void TstCardOpsNumber::check_data()
{
    QTest::addColumn<int>("uid");
    QTest::addColumn<int>("tp");
    QTest::addColumn<QString>("number");
    // An empty message means that the number is accepted; otherwise the whole text is compared, so
    // a change of wording in the check fails here.
    QTest::addColumn<QString>("message");
    const QString prefixAB = QStringLiteral(
        "Для данного типа пользователей в номере пропуска нужно использовать префикс \"AB\" !");
    QTest::newRow("empty") << 1 << StaffType << ""
                           << "Вы не указали номер пропуска!";
    // Blanks alone count as no number and get the same message as an empty field, not the one
    // about the prefix.
    QTest::newRow("blanks") << 1 << StaffType << "   "
                            << "Вы не указали номер пропуска!";
    QTest::newRow("wrong prefix") << 1 << StaffType << "AC0012" << prefixAB;
    // The prefix is compared with regard to case: ab0012 is refused although AB0012 passes.
    QTest::newRow("prefix in lower case") << 1 << StaffType << "ab0012" << prefixAB;
    QTest::newRow("accepted") << 1 << StaffType << "AB0012"
                              << "";
    // Person 1 already holds AB0001. The search for another holder must leave out the person being
    // edited, or saving an unchanged number would be refused.
    QTest::newRow("own number") << 1 << StaffType << "AB0001"
                                << "";
    QTest::newRow("held by staff")
        << 1 << StaffType << "AB0002"
        << "Пропуск с таким номером уже выдан пользователю Иванов2 Иван Иванович (таб.№ T2) !";
    // Person 3 has a null TABN, so the message drops the whole bracketed part instead of showing
    // empty brackets.
    QTest::newRow("held, no TABN")
        << 1 << StaffType << "AB0003"
        << "Пропуск с таким номером уже выдан пользователю Иванов3 Иван Иванович !";
    // With user id 0 the holder is not looked for: AB0002 belongs to person 2 and is still
    // accepted.
    QTest::newRow("guest card editor") << 0 << StaffType << "AB0002"
                                       << "";
    // Type 7 has no prefix, so text without any digits is accepted too.
    QTest::newRow("no prefix") << 1 << 7 << "любой"
                               << "";
    QTest::newRow("one-letter prefix")
        << 1 << OutsideType << "B1"
        << "Для данного типа пользователей в номере пропуска нужно использовать префикс \"A\" !";
}

void TstCardOpsNumber::check()
{
    QFETCH(int, uid);
    QFETCH(int, tp);
    QFETCH(QString, number);
    QFETCH(QString, message);
    db::Database& o = *m_other;
    addPerson(o, 1, 0, 0, 0, {}, StaffType, QStringLiteral("AB0001"));
    addPerson(o, 2, 0, 0, 0, {}, StaffType, QStringLiteral("AB0002"));
    addPerson(o, 3, 0, 0, 0, {}, StaffType, QStringLiteral("AB0003"));
    // Makes the case of a holder without a TABN; addPerson() fills one in, as the T2 in the
    // expected message for person 2 shows.
    exec(o, QStringLiteral("update PERSONNEL set TABN=null where USER_ID=3"));
    // The check gets a read-only transaction, so the test would also fail if it tried to write
    // anything.
    db::Transaction tr(o, db::Transaction::ReadOnly);
    QCOMPARE(cards::checkPassNumber(tr, uid, tp, number), message);
}

void TstCardOpsNumber::counter_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("oldNumber");
    QTest::addColumn<QString>("newNumber");
    QTest::addColumn<QVariant>("before");
    // The intermediate values are compared as well as the final one. Raising 12 to 20 directly
    // would give the same end value but not the expected steps 11, 20.
    QTest::addColumn<QList<int>>("taken"); // the values the row took
    QTest::addColumn<QVariant>("after");
    // The old number 12 equals the counter, so it is given back first (12 to 11); the new number
    // 20 is above 11, so the counter then rises to 20.
    QTest::newRow("drawn last, raised") << "AB"
                                        << "AB0012"
                                        << "AB0020" << QVariant(12) << QList<int>{11, 20} << QVariant(20);
    // The counter stands at 15, so 12 was not the last number drawn and is not given back. The new
    // number 5 is below 15, and the row is not updated at all.
    QTest::newRow("lower, counter ahead") << "AB"
                                          << "AB0012"
                                          << "AB0005" << QVariant(15) << QList<int>{} << QVariant(15);
    // 12 is given back, leaving 11. The new number 5 is lower than that and must not pull the
    // counter down further.
    QTest::newRow("drawn last, lower") << "AB"
                                       << "AB0012"
                                       << "AB0005" << QVariant(12) << QList<int>{11} << QVariant(11);
    // The old number has neither the prefix nor digits, so the counter stays at 12 even though the
    // new number 20 is higher.
    QTest::newRow("hand-made old number") << "AB"
                                          << "ручной"
                                          << "AB0020" << QVariant(12) << QList<int>{} << QVariant(12);
    // The digits 0012 match the counter, but under another prefix they did not come from it.
    // Nothing is given back, and 20 does not raise it.
    QTest::newRow("old number of another prefix") << "AB"
                                                  << "XY0012"
                                                  << "AB0020" << QVariant(12) << QList<int>{} << QVariant(12);
    // Giving back the old number does not depend on the new one: 12 goes to 11, and ABX has no
    // numeric part to raise the counter to.
    QTest::newRow("new number not numeric") << "AB"
                                            << "AB0012"
                                            << "ABX" << QVariant(12) << QList<int>{11} << QVariant(11);
    // The numeric part starts after the prefix, however long that is: A1234 gives 1234, so the
    // steps are 1233 and then 1240.
    QTest::newRow("one-letter prefix")
        << "A"
        << "A1234"
        << "A1240" << QVariant(1234) << QList<int>{1233, 1240} << QVariant(1240);
    // A type without a counter row stays without one; the change does not create it.
    QTest::newRow("no counter row") << "AB"
                                    << "AB0012"
                                    << "AB0020" << QVariant() << QList<int>{} << QVariant();
}

void TstCardOpsNumber::counter()
{
    QFETCH(QString, prefix);
    QFETCH(QString, oldNumber);
    QFETCH(QString, newNumber);
    QFETCH(QVariant, before);
    QFETCH(QList<int>, taken);
    QFETCH(QVariant, after);
    db::Database& o = *m_other;
    // A null starting value means no counter row, so nothing is inserted for that case.
    if (!before.isNull())
        exec(o, QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (?, ?)"),
             {StaffType, before});
    db::Transaction tr(o);
    cards::adjustCounter(tr, StaffType, prefix, oldNumber, newNumber);
    // The reads below are given the database and not this transaction, so the work has to be
    // committed first.
    tr.commit();
    QList<int> log;
    for (const QVariantList& r : rows(o, QStringLiteral("select LASTNUM from COUNTER_LOG order by N")))
        log << r.value(0).toInt();
    QCOMPARE(log, taken);
    QCOMPARE(value(o, QStringLiteral("select LASTNUM from GEN_NUMCARD where CLI_KIND=?"), {StaffType}),
             after);
}

void TstCardOpsNumber::changeWritesEverywhereInOneGo()
{
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, csIssued, 5, {}, StaffType, QStringLiteral("AB0012"));
    // An older period of the person with the same number stays as it was.
    exec(o, QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, CARD_STS, "
                           "CELLPOSITION) values (gen_id(GEN_HIST_PCARD, 1), 1, 10, '01.01.2023', "
                           "'01.01.2024', 1, 'AB0012')"));
    // The counter equals the person's number, so this change takes both steps, 12 to 11 and then
    // to 20.
    exec(o, QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (?, 12)"), {StaffType});
    Workstation w(*m_t, 2, QStringLiteral("З"));
    // Counts calls of the callback handed to the desk. It must still be 0 at the end, since a new
    // number sends no notice.
    int sent = 0;
    CardDesk env = w.env([&](int) { return ++sent; });
    const cardops::Result r = cardops::changeNumber(env, shownOf(o, 1), QStringLiteral("AB0020"));
    QVERIFY(r.done());
    QCOMPARE(r.passNumber, QStringLiteral("AB0020"));
    QCOMPARE(value(o, QStringLiteral("select CELLPOSITION from PERSONNEL where USER_ID=1")).toString(),
             QStringLiteral("AB0020"));
    QCOMPARE(value(o, QStringLiteral("select CELLPOSITION from CLITAB where N=10")).toString(),
             QStringLiteral("AB0020"));
    // Sorted by start, the closed period of 2023 comes first and keeps AB0012; the open period
    // takes AB0020. An update by person and card alone would have changed both.
    QCOMPARE(rows(o, QStringLiteral("select CELLPOSITION from HIST_PCARD order by DATE_START")),
             (QList<QVariantList>{{QStringLiteral("AB0012")}, {QStringLiteral("AB0020")}}));
    QCOMPARE(value(o, QStringLiteral("select LASTNUM from GEN_NUMCARD")).toInt(), 20);
    // Exactly one journal row is expected, with the new number in its text. Card 10 appears there
    // as 0000000A, ten written in eight hexadecimal digits.
    QCOMPARE(
        rows(o, QStringLiteral("select COD_EVENT, EVENT_, NUM_KD, FIO_USER, UIN, FIO_OPER from HIST_USER")),
        (QList<QVariantList>{{12, QStringLiteral("новый номер пропуска - AB0020"), QStringLiteral("0000000A"),
                              QStringLiteral("Иванов1 Иван Иванович"), QStringLiteral("T1"),
                              QStringLiteral("Петров П.П.")}}));
    QCOMPARE(count(o, QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(sent, 0);
    QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("Номер пропуска изменен.")});
}

// The number last drawn changed while another person keeps it too (stored
// before the check): the counter steps back, yet the next number drawn is
// none a person or card of the type keeps.
void TstCardOpsNumber::numberGivenBackStillHeld()
{
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, csIssued, 5, {}, StaffType, QStringLiteral("AB0012"));
    addPerson(o, 2, 0, 0, 0, {}, StaffType, QStringLiteral("AB0012"));
    addPerson(o, 3, 0, 0, 0, {}, StaffType, QStringLiteral("AB0013"));
    exec(o, QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (?, 12)"), {StaffType});
    Workstation w(*m_t, 2, QStringLiteral("З"));
    CardDesk env = w.env({});
    QVERIFY(cardops::changeNumber(env, shownOf(o, 1), QStringLiteral("AB0005")).done());
    // 12 is given back, leaving 11, and the new number 5 is too low to raise it.
    QCOMPARE(value(o, QStringLiteral("select LASTNUM from GEN_NUMCARD")).toInt(), 11);
    try {
        // Counting on from 11, 12 is still held by person 2 and 13 by person 3, so the draw has to
        // pass over both and give 14.
        QCOMPARE(newPassNumber(o, StaffType), QStringLiteral("AB0014"));
    } catch (const db::Error& e) {
        // An exception leaving a test slot would end the whole program; caught here, it becomes an
        // ordinary failure that shows the database's text.
        QFAIL(qPrintable(e.text()));
    }
}

void TstCardOpsNumber::outsideEmployeeNumberField_data()
{
    QTest::addColumn<QVariant>("num");
    QTest::addColumn<QString>("after");
    // For this type an empty NUM is filled with the new pass number, while a NUM with a value of
    // its own is left alone.
    QTest::newRow("empty") << QVariant() << "A1240";
    QTest::newRow("own number kept") << QVariant(QStringLiteral("777")) << "777";
}

void TstCardOpsNumber::outsideEmployeeNumberField()
{
    QFETCH(QVariant, num);
    QFETCH(QString, after);
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, csIssued, 5, {}, OutsideType, QStringLiteral("A1234"));
    exec(o, QStringLiteral("update PERSONNEL set NUM=? where USER_ID=1"), {num});
    // 1234 is the person's own number, so the counter goes through 1233 to 1240, as in the
    // one-letter row of the counter test.
    exec(o, QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (?, 1234)"), {OutsideType});
    Workstation w(*m_t, 1, QString());
    CardDesk env = w.env({});
    QVERIFY(cardops::changeNumber(env, shownOf(o, 1), QStringLiteral("A1240")).done());
    QCOMPARE(value(o, QStringLiteral("select NUM from PERSONNEL where USER_ID=1")).toString(), after);
    QCOMPARE(value(o, QStringLiteral("select LASTNUM from GEN_NUMCARD")).toInt(), 1240);
}

void TstCardOpsNumber::failedJournalRowLeavesNothing()
{
    db::Database& o = *m_other;
    // Apart from the card number, this matches the setup of a change that succeeds; with card 666
    // the change ends in Outcome::Failed.
    addCard(o, 666);
    addPerson(o, 1, 666, csIssued, 5, {}, StaffType, QStringLiteral("AB0012"));
    exec(o, QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (?, 12)"), {StaffType});
    const QStringList before = dump(o);
    Workstation w(*m_t, 2, QStringLiteral("З"));
    CardDesk env = w.env({});
    QCOMPARE(cardops::changeNumber(env, shownOf(o, 1), QStringLiteral("AB0020")).outcome, Outcome::Failed);
    // Equal dumps show that the failure undid the steps taken before it, not just the one that
    // failed.
    QCOMPARE(dump(o), before);
    // Only the start is compared, because the text after the line break depends on the error.
    QVERIFY(w.messages.last().startsWith(QStringLiteral("Ошибка при изменении номера пропуска:\n")));
    QCOMPARE(w.messages.shown.last().kind, IMessages::Kind::Error);
}

void TstCardOpsNumber::refusedNumberIsNotWritten()
{
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, csIssued, 5, {}, StaffType, QStringLiteral("AB0012"));
    addPerson(o, 2, 0, 0, 0, {}, StaffType, QStringLiteral("AB0020"));
    const QStringList before = dump(o);
    Workstation w(*m_t, 2, QStringLiteral("З"));
    CardDesk env = w.env({});
    // changeNumber() is called without the dialog here, so it must make the check itself and not
    // rely on the caller. AB0020 is held by person 2; XX0020 has the wrong prefix.
    QCOMPARE(cardops::changeNumber(env, shownOf(o, 1), QStringLiteral("AB0020")).outcome, Outcome::Refused);
    QCOMPARE(cardops::changeNumber(env, shownOf(o, 1), QStringLiteral("XX0020")).outcome, Outcome::Refused);
    QCOMPARE(w.messages.texts(),
             (QStringList{
                 "Пропуск с таким номером уже выдан пользователю Иванов2 Иван Иванович (таб.№ T2) !",
                 "Для данного типа пользователей в номере пропуска нужно использовать префикс \"AB\" !"}));
    // One comparison covers both refusals, as neither may write anything.
    QCOMPARE(dump(o), before);
}

void TstCardOpsNumber::sameNumberChangesNothing()
{
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, csIssued, 5, {}, StaffType, QStringLiteral("AB0012"));
    // A person without a card, for the second way in which there is nothing to change.
    addPerson(o, 2, 0);
    const QStringList before = dump(o);
    Workstation w(*m_t, 2, QStringLiteral("З"));
    CardDesk env = w.env({});
    // An unchanged number, like a person without a card, gives Cancelled and not Refused: no
    // message is shown and nothing is stored.
    QCOMPARE(cardops::changeNumber(env, shownOf(o, 1), QStringLiteral("AB0012")).outcome, Outcome::Cancelled);
    QCOMPARE(cardops::changeNumber(env, shownOf(o, 2), QStringLiteral("AB0013")).outcome, Outcome::Cancelled);
    QCOMPARE(w.messages.texts(), QStringList());
    QCOMPARE(dump(o), before);
}

void TstCardOpsNumber::cleanup()
{
    // Runs after every test row and before init() clears the data, so it sees the state that row
    // left. Starting rows must therefore satisfy the invariants too, also in tests where nothing
    // is changed.
    testsupport::verifyCardInvariants(*m_other);
}

// A pass number goes to the person, the card and its period only through the
// text rule: a tab, a line feed, ESC or one character too many is refused
// naming the field, by the dialog (which stays open) and by the change
// itself, with nothing written; an accepted one is stored exactly.
void TstCardOpsNumber::numberUnderTheTextRule_data()
{
    testsupport::addHostileColumns();
    // The limit passed is 15 characters, the same length the test below uses for the dialog's
    // field.
    testsupport::addHostileRows(QString(), cards::passNumberCaption(), 15, false);
}

void TstCardOpsNumber::numberUnderTheTextRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    db::Database& o = *m_other;
    addCard(o, 10);
    addPerson(o, 1, 10, csIssued, 5, {}, 7, QStringLiteral("X1")); // type 7: no prefix
    // Taken before the dialog is opened, so the comparison further down covers both the dialog and
    // the change.
    const QStringList before = dump(o);

    // The dialog: a field of 15 characters, as a paste leaves it.
    ScriptedMessages messages;
    // The field cuts off what exceeds its length, so the dialog judges and returns at most 15
    // characters of the typed text.
    const QString held = typed.left(15);
    // The callback plays the user. If Save is refused the dialog is still open and its result is
    // not Accepted, so Cancel is clicked to end it, and askPassNumber() then returns no value.
    const std::optional<QString> got =
        askPassNumber(nullptr, o, messages, 1, 7, QStringLiteral("X1"), [&](TFNewNumP& d) {
            d.ENumProp->setText(typed);
            d.BBSave->click();
            if (d.result() != QDialog::Accepted)
                d.BBCancel->click();
            return d.result();
        });
    // A text of 16 characters is refused by the change but not by the dialog, whose field has
    // already cut it to 15. A tab within 15 characters is refused by both.
    const bool dialogRefuses = !refused.isEmpty() && typed.size() <= 15;
    // QCOMPARE leaves the function on a mismatch, so the value read in the else branch below is
    // known to exist.
    QCOMPARE(got.has_value(), !dialogRefuses);
    if (dialogRefuses) {
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().first().startsWith(refused), qPrintable(messages.texts().first()));
    } else {
        QCOMPARE(*got, held);
    }

    // The change with the number as typed.
    Workstation w(*m_t, 2, QStringLiteral("З"));
    int sent = 0;
    CardDesk env = w.env([&](int) { return ++sent; });
    // Takes the uncut text, so here a number that is too long does reach the rule and must be
    // refused.
    const cardops::Result r = cardops::changeNumber(env, shownOf(o, 1), typed);
    if (!refused.isEmpty()) {
        QCOMPARE(r.outcome, cardops::Outcome::Refused);
        QCOMPARE(w.messages.texts().size(), 1);
        QVERIFY2(w.messages.texts().first().startsWith(refused), qPrintable(w.messages.texts().first()));
        QCOMPARE(dump(o), before);
        return;
    }
    QVERIFY(r.done());
    // The person, the card and the open period must hold the same text exactly as typed, with
    // nothing trimmed or replaced.
    for (const char* sql :
         {"select CELLPOSITION from PERSONNEL where USER_ID=1", "select CELLPOSITION from CLITAB where N=10",
          "select CELLPOSITION from HIST_PCARD where DATE_END is null"})
        QCOMPARE(value(o, QString::fromLatin1(sql)).toString(), typed);
}

// The dialog test builds widgets, so the program needs the application object this macro creates,
// not the variant without a GUI.
QTEST_MAIN(TstCardOpsNumber)
#include "tst_cardops_number.moc"
