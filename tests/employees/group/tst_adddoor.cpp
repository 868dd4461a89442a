// A door granted to chosen cardholders on a real database, in both forms of
// a card's doors: the door added and nothing else changed, one command row,
// one journal row and the notice after each card's commit, a failing card
// left as it was while the others change; the window's refusals.

#include "core/acslistener.h"
#include "core/coresupport.h"

#include "core/cardchange/doormask.h"
#include "core/cardchange/serverlink.h"
#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "employees/group/TFAddDoor.h"
#include "employees/group/adddoor.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "support/lostconnection.h"

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using adddoor::Choice;
using coretest::AcsListener;

// Selection is a column type in selection_data(), and QTest keeps its table cells as QVariants,
// which need the type registered as a metatype.
Q_DECLARE_METATYPE(adddoor::Selection)

namespace
{

// Builds the mask a test stores or expects. Bits count from zero, so door 1 is bit 0 and door 3 is
// bit 2. The array is made at full length before setBit touches it and is cut afterwards, so a
// size of 2 gives the short form of the same mask, and a bit beyond the cut would be lost without
// a word.
QByteArray maskOf(std::initializer_list<int> bits, int size = doormask::Bytes)
{
    QByteArray m(doormask::Bytes, '\0');
    for (int b : bits)
        doormask::setBit(m, b);
    return m.left(size);
}

} // namespace

// The tests share one database, made once in initTestCase(), and get fresh rows from init() before
// each test function and each data row. rowForm() is the exception: it builds a second database,
// because there a card's doors are kept in rows and not in a mask.
class TstAddDoor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void selection_data();
    void selection();
    void maskForm();
    void rowForm();
    void failingCardKeepsItsDoors();
    void lostConnectionEndsTheRun();
    void windowRefusalsAndRun();

private:
    // Takes the database as a parameter because rowForm() fills its own with the same people and
    // doors.
    void fixture(db::Database& d);
    int count(db::Database& d, const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(d, sql, params).toInt();
    }
    // Returns the stored bytes as they are. QCOMPARE on byte arrays compares the length too, so
    // comparing with maskOf() also checks that the mask was written at full length.
    QByteArray storedMask(int cliN)
    {
        return db::scalar(*m_db, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=?"), {cliN})
            .toByteArray();
    }

    // Declared before m_db, so the connection is destroyed before the database it belongs to.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    TOperatorSession m_session;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
};

void TstAddDoor::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The trigger below names this exception, so it has to exist when the trigger is created.
    m_db->execute(QStringLiteral("create exception E_CMD_REFUSED 'command refused'"));
    // The command row of card 666 fails: the end of a change that wrote its
    // mask and journal row already.
    m_db->execute(QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                                 "begin if (new.RECN = 666) then exception E_CMD_REFUSED; end"));
    // The journal check in maskForm() expects this name in FIO_OPER.
    m_session.OperFio = QStringLiteral("Петров П.П.");
    m_session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
    m_session.IsSuperAdmin = true;
}

// QTest calls this before each row of selection() as well, so no test sees masks, command rows or
// journal rows left by another.
void TstAddDoor::init()
{
    fixture(*m_db);
}

// Doors 1, 2, 3 and 5 (no door 4); people of type 7: 1 (card 21), 2 (card
// 22), 3 (no card), 4 (card 23), 6 (card 666); type 8: 5 (card 24).
void TstAddDoor::fixture(db::Database& d)
{
    for (const char* t : {"DBCMDS", "HIST_USER", "PERSONNEL", "CLITAB", "DOORSTAB", "CLIDOORACCESS",
                          "AlienOrg", "DEPARTMENT", "CLITYPES"})
        if (d.relationExists(QString::fromLatin1(t)))
            d.execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    if (d.relationExists(QStringLiteral("USRDOORACCESS")))
        d.execute(QStringLiteral("delete from USRDOORACCESS"));
    for (int n : {1, 2, 3, 5})
        d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                  {n, QStringLiteral("Турникет %1").arg(n)});
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (7, 'Подрядчики', '0')"));
    d.execute(
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (8, 'Штат', '1')"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (10, 'ООО Ромашка')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (40, 'Цех')"));
    // All cards carry type 8, although most of their holders are of type 7, so a selection by type
    // that looked at the card would give a different answer. NUM_KD is the card number in
    // hexadecimal, eight digits in upper case: 21 becomes 00000015 and 666 becomes 0000029A.
    for (int n : {21, 22, 23, 24, 666})
        d.execute(QStringLiteral(
                      "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND) values (?, ?, ?, "
                      "'x', 3, 8)"),
                  {n, n, QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper()});
    const char* const ins = "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, TABN, CLI_KIND, CLI_N, "
                            "ORG_ID, DEPARTMENT_ID) values (?, ?, 'Иван', ?, ?, ?, ?, ?, ?)";
    // The one person with a patronymic and a TABN; maskForm() looks for both in the journal row.
    d.execute(QString::fromUtf8(ins), {1, QStringLiteral("Первый"), QStringLiteral("Иванович"),
                                       QStringLiteral("11"), 7, 21, 10, QVariant()});
    d.execute(QString::fromUtf8(ins),
              {2, QStringLiteral("Второй"), QVariant(), QVariant(), 7, 22, 10, QVariant()});
    d.execute(QString::fromUtf8(ins),
              {3, QStringLiteral("Третий"), QVariant(), QVariant(), 7, QVariant(), 10, 40});
    d.execute(QString::fromUtf8(ins),
              {4, QStringLiteral("Четвёртый"), QVariant(), QVariant(), 7, 23, QVariant(), 40});
    d.execute(QString::fromUtf8(ins),
              {5, QStringLiteral("Пятый"), QVariant(), QVariant(), 8, 24, QVariant(), 40});
    d.execute(QString::fromUtf8(ins),
              {6, QStringLiteral("Шестой"), QVariant(), QVariant(), 7, 666, QVariant(), QVariant()});
}

void TstAddDoor::selection_data()
{
    QTest::addColumn<adddoor::Selection>("selection");
    QTest::addColumn<QList<int>>("cards");
    // Person 3 is of type 7 too but has no card, so four cards remain of five people. Person 5 is
    // of type 8 and stays out.
    QTest::newRow("type: the person's")
        << adddoor::Selection{Choice::Type, 7, {}} << QList<int>{21, 22, 23, 666};
    // Department 40 holds people 3, 4 and 5; the first of them has no card, which leaves 23 and
    // 24. Person 5 is of another type, so the type plays no part in this choice.
    QTest::newRow("department") << adddoor::Selection{Choice::Department, 40, {}} << QList<int>{23, 24};
    QTest::newRow("organisation") << adddoor::Selection{Choice::Organisation, 10, {}} << QList<int>{21, 22};
    // The ids are people and the result is cards: 3 drops out, 5 gives card 24 and 1 gives card
    // 21.
    QTest::newRow("chosen, cardless skipped")
        << adddoor::Selection{Choice::Chosen, std::nullopt, {3, 5, 1}} << QList<int>{21, 24};
}

void TstAddDoor::selection()
{
    QFETCH(adddoor::Selection, selection);
    QFETCH(QList<int>, cards);
    QList<int> got;
    for (const adddoor::Cardholder& c : adddoor::cardholders(*m_db, selection))
        got << c.cliN;
    // The order in which cardholders() returns people is not under test, so both sides are
    // compared sorted.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, cards);
}

// Grants door 3, which is bit 2, to three cards that start differently: one with other doors, one
// that already has the door, one with no mask row. The notices go over a real socket to a
// listener, and a second connection looks at the database at the moment of each notice.
void TstAddDoor::maskForm()
{
    // Card 21: doors 1 and 2, and a stray bit 3 of the missing door 4.
    m_db->execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (21, ?)"),
                  {maskOf({0, 1, 3})});
    // Card 22: the door already set, in a short stored mask.
    m_db->execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (22, ?)"),
                  {maskOf({2, 4}, 2)});
    // Card 23 has no mask row.
    AcsListener listener;
    QVERIFY(listener.start());
    TcpServerLink link(listener.port(), {2000, 2000});
    QCOMPARE(ConnectServer(link, m_session), 1);
    ScriptedMessages messages;
    // A separate connection cannot see uncommitted rows of m_db. If a notice were sent before its
    // card's commit, the counts taken through it would be 0.
    auto other = m_t->connect();
    QStringList seen; // command and journal rows another connection sees at each notice
    // Person 3 is chosen but has no card, hence three cardholders for four ids.
    const QList<adddoor::Cardholder> cards =
        adddoor::cardholders(*m_db, {Choice::Chosen, std::nullopt, {1, 2, 3, 4}});
    QCOMPARE(cards.size(), 3);
    int steps = 0;
    // The read transaction ends with the lambda, so it is closed before grant() opens its own.
    const QList<Door> doors = [&] {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return doormask::readDoors(tr);
    }();
    const adddoor::Outcome out = adddoor::grant(
        *m_db, m_session, m_clock, doors, 3, cards,
        [&](int n) {
            // The journal has no card number of its own kind to match on, so its rows are found
            // through NUM_KD in CLITAB. An entry such as 21:1:1 means card 21, one command row,
            // one journal row.
            seen << QStringLiteral("%1:%2:%3")
                        .arg(n)
                        .arg(count(*other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}))
                        .arg(count(*other,
                                   QStringLiteral("select count(*) from HIST_USER h join CLITAB c on "
                                                  "h.NUM_KD=c.NUM_KD where c.N=?"),
                                   {n}));
            return ipnsend(link, m_session, messages, n);
        },
        messages, [&] { ++steps; });
    // Card 22 counts as changed although it had the door already; it also gets its command row,
    // journal row and notice like the others.
    QCOMPARE(out.changed, 3);
    QCOMPARE(out.failed, 0);
    QCOMPARE(steps, 3);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Выполнено.")});
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, (QStringList{"21:1:1", "22:1:1", "23:1:1"}));
    QStringList heard{listener.nextCard(), listener.nextCard(), listener.nextCard()};
    heard.sort();
    QCOMPARE(heard, (QStringList{"21", "22", "23"}));
    // Bits 0, 1 and 3 were stored and bit 2 was granted. Bit 3 is gone from the result because
    // DOORSTAB has no door 4.
    QCOMPARE(storedMask(21), maskOf({0, 1, 2}));
    // The same doors as before, but now in a mask of full length where two bytes were stored.
    QCOMPARE(storedMask(22), maskOf({2, 4}));
    QCOMPARE(storedMask(23), maskOf({2}));
    // One row per card: those of 21 and 22 were updated in place, and only 23 got a new one.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLIDOORACCESS")), 3);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // Traced for person 1: card 21 appears as 00000015, the name is put together from three
    // columns, UIN takes TABN, and the event text ends with the OPIS of door 3.
    QCOMPARE(
        db::selectAll(tr, QStringLiteral("select COD_EVENT, NUM_KD, FIO_USER, UIN, USER_ID, EVENT_, FIO_OPER "
                                         "from HIST_USER where USER_ID=1")),
        (QList<QVariantList>{{4, QStringLiteral("00000015"), QStringLiteral("Первый Иван Иванович"),
                              QStringLiteral("11"), 1, QStringLiteral("  разрешен доступ в Турникет 3"),
                              QStringLiteral("Петров П.П.")}}));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 3);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where TABN=3 and ACT=2")), 3);
}

// The same grant where each door of a card is a row of USRDOORACCESS. Card 21 already has door 3
// and card 22 has none, so the result shows both that a door is not entered twice and that a first
// row is made.
void TstAddDoor::rowForm()
{
    auto t = std::make_unique<testsupport::TestDb>(testsupport::AcsOptions{.perDoorTable = true});
    {
        // The schema is created over a connection that is closed again before the test opens its
        // own.
        auto d = t->connect();
        QVERIFY(firstrun::createPassOfficeSchema(*d).isEmpty());
        d->disconnect();
    }
    auto d = t->connect();
    fixture(*d);
    d->execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (21, 1)"));
    d->execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (21, 3)"));
    // A copy, so that the row form is switched on here alone and the other tests keep the mask
    // form.
    TOperatorSession session = m_session;
    session.HasUsrDoorAccess = true;
    ScriptedMessages messages;
    QList<int> sent;
    const QList<Door> doors = [&] {
        db::Transaction tr(*d, db::Transaction::ReadOnly);
        return doormask::readDoors(tr);
    }();
    const adddoor::Outcome out = adddoor::grant(
        *d, session, m_clock, doors, 3, adddoor::cardholders(*d, {Choice::Organisation, 10, {}}),
        [&](int n) {
            sent << n;
            return 1;
        },
        messages);
    QCOMPARE(out.changed, 2);
    std::sort(sent.begin(), sent.end());
    QCOMPARE(sent, (QList<int>{21, 22}));
    db::Transaction tr(*d, db::Transaction::ReadOnly);
    // Door 1 of card 21 is untouched and its door 3 still has one row; card 22 gained exactly the
    // granted door.
    QCOMPARE(
        db::selectAll(tr, QStringLiteral("select CLI_N, DOORN from USRDOORACCESS order by CLI_N, DOORN")),
        (QList<QVariantList>{{21, 1}, {21, 3}, {22, 3}}));
    // Two command rows for two cards: card 21 gets one even though its doors did not change.
    QCOMPARE(db::scalar(tr, QStringLiteral("select count(*) from DBCMDS")).toInt(), 2);
    QCOMPARE(db::scalar(tr, QStringLiteral("select count(*) from HIST_USER")).toInt(), 2);
}

// Four cards of type 7 are granted door 5. Card 666 is refused by the trigger on its command row,
// when its mask and journal row are already written, so an unchanged mask proves that they were
// rolled back together.
void TstAddDoor::failingCardKeepsItsDoors()
{
    // A stored mask to start from lets the check tell "left as it was" from "never written".
    m_db->execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (666, ?)"), {maskOf({0})});
    ScriptedMessages messages;
    QList<int> sent;
    const QList<Door> doors = [&] {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return doormask::readDoors(tr);
    }();
    const adddoor::Outcome out = adddoor::grant(
        *m_db, m_session, m_clock, doors, 5, adddoor::cardholders(*m_db, {Choice::Type, 7, {}}),
        [&](int n) {
            sent << n;
            return 1;
        },
        messages);
    QCOMPARE(out.changed, 3);
    QCOMPARE(out.failed, 1);
    QCOMPARE(messages.shown.size(), 2);
    // Only the beginning is compared, since the error's own text follows the colon.
    QVERIFY(messages.shown[0].text.startsWith(QStringLiteral("Сбой при обновлении маски турникетов: ")));
    QCOMPARE(messages.last(), QStringLiteral("Выполнено."));
    QVERIFY(!sent.contains(666));
    QCOMPARE(sent.size(), 3);
    QCOMPARE(storedMask(666), maskOf({0}));
    QCOMPARE(storedMask(21), maskOf({4}));
    // The journal row of the failing card must have gone with its mask.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where FIO_USER starting 'Шестой'")),
             0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 3);
}

// The connection is cut after the first card: the run ends at the second
// with the lost connection, thrown once for the window to tell; no line per
// card, no "Выполнено.", the first card keeps its new door.
void TstAddDoor::lostConnectionEndsTheRun()
{
    // The cut falls on a connection of its own; m_db stays usable for the checks after the run.
    const std::unique_ptr<db::Database> own = m_t->connect();
    ScriptedMessages messages;
    const QList<Door> doors = [&] {
        db::Transaction tr(*own, db::Transaction::ReadOnly);
        return doormask::readDoors(tr);
    }();
    const QList<adddoor::Cardholder> cards =
        adddoor::cardholders(*own, {Choice::Chosen, std::nullopt, {1, 2, 4}});
    QCOMPARE(cards.size(), 3);
    const testsupport::CutRun cut =
        testsupport::cutAtFirstStep(*m_t, *own, [&](const std::function<void()>& step) {
            adddoor::grant(
                *own, m_session, m_clock, doors, 5, cards, [](int) { return 1; }, messages, step);
        });
    QCOMPARE(cut.lost, 1);
    QCOMPARE(cut.steps, 1);
    QCOMPARE(messages.texts(), QStringList());
    // The first card in the order grant() was given, whichever that is, so the test does not
    // depend on how cardholders() sorts. Door 5 is bit 4.
    QCOMPARE(storedMask(cards[0].cliN), maskOf({4}));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 1);
}

// Walks the window through its refusals in turn, then through one real run. Each refusal leaves
// the window usable, so the next step can go on from the state the last one left.
void TstAddDoor::windowRefusalsAndRun()
{
    ScriptedMessages messages;
    RecordingLauncher launcher;
    TMainDM dm{m_session, messages, launcher, m_clock};
    dm.connect(m_t->params());
    TDMFirm firm{dm};
    int sent = 0;
    // The sender counts its calls, which is how the refusals are shown to have sent nothing.
    TFAddDoor w(dm, firm, nullptr, m_session, messages, m_clock, [&](int) { return ++sent; });
    // One entry for each door of the fixture; none is preselected, as the first click shows.
    QCOMPARE(w.ComboD->count(), 4);
    // No door: nothing happens.
    w.BBRunClick();
    QCOMPARE(messages.texts(), QStringList());
    // The third door in the list is door 3, whose bit 2 is checked at the end.
    w.ComboD->setCurrentIndex(2);
    w.BBRunClick();
    QCOMPARE(messages.last(), QStringLiteral("Укажите, кому разрешить доступ!"));
    w.RBType->setChecked(true);
    w.BBRunClick();
    QCOMPARE(messages.last(), QStringLiteral("Укажите тип пользователя!"));
    w.RBDep->setChecked(true);
    w.BBRunClick();
    QCOMPARE(messages.last(), QStringLiteral("Укажите подразделение!"));
    w.RBOrg->setChecked(true);
    w.BBRunClick();
    QCOMPARE(messages.last(), QStringLiteral("Укажите организацию!"));
    w.RBList->setChecked(true);
    w.BBRunClick();
    QCOMPARE(messages.last(), QStringLiteral("Выберите сотрудников!"));
    QCOMPARE(sent, 0);
    // Choosing an organisation selects its button and clears the others.
    w.ComboT->setCurrentIndex(0);
    w.ComboOrg->setCurrentIndex(0);
    // Setting the index in code does not emit activated(), which Qt keeps for a choice made by the
    // user, so the test emits it itself.
    emit w.ComboOrg->activated(0);
    QVERIFY(w.RBOrg->isChecked());
    QCOMPARE(w.ComboT->currentIndex(), -1);
    // The list editor's choice replaces the list and selects its button.
    w.execListSotr = [](TFListSotr& editor) {
        editor.setChosen({{1, QStringLiteral("Первый")}, {3, QStringLiteral("Третий")}});
        editor.setChosen(editor.chosen() + QList<ChosenPerson>{{1, QStringLiteral("Первый")}});
        return true;
    };
    w.BBEditList->click();
    QVERIFY(w.RBList->isChecked());
    QCOMPARE(w.LBName->count(), 2);
    QCOMPARE(w.ComboOrg->currentIndex(), -1);
    messages.clear();
    w.BBRunClick();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Выполнено.")});
    // Two people are listed, but person 3 has no card, so one notice goes out.
    QCOMPARE(sent, 1);
    // The bar is back at zero and the button enabled again, so the window is ready for another
    // run.
    QCOMPARE(w.PBar->value(), 0);
    QVERIFY(w.BBRun->isEnabled());
    QCOMPARE(storedMask(21), maskOf({2}));
}

QTEST_MAIN(TstAddDoor)
#include "tst_adddoor.moc"
