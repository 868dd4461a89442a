// The issue at the desk by the visitor list on a real database: the REASON 1
// rows (card, journal, visitor) across CliGuest, NameGuest, destination and
// "Пропуск заказан:"; the names capitalised and found again; the refusals
// and the questions that end the click with nothing written; and a command
// row refused by the database: no visitor, photos untouched, no journal
// row, no notice.

#include "guestdesksupport.h"
#include "shared/fieldtext.h"

#include "shared/refusal.h"
#include "shared/timefield.h"
#include "visitors/desk/listdesk.h"

#include <QTest>

using namespace guesttest;

// Runs listdesk::issue() through one Station on a schema database and compares the rows, messages
// and notices it leaves with exact expected values. The database and the station are built once;
// init() then empties the working tables and resets the recorded answers before each test function
// and each data row, so no test relies on another's order. A test takes typed(), alters the fields
// it is about, and passes it on with the context, the card as held and questions(), whose
// callbacks answer for the windows and record what was offered. The refusal tests take footprint()
// before the call and compare it afterwards.
class TstListDesk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void reasonOneRows_data();
    void reasonOneRows();
    void namesCapitalisedAndFoundAgain();
    void chosenVisitorUpdated();
    void registerKeepsTheOrgCutForTheCard_data();
    void registerKeepsTheOrgCutForTheCard();
    void endTimeWithoutLeadingZero();
    void endTimeWhole();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void refusedCommandRowLeavesNothing();

private:
    // A complete entry that the desk accepts as it stands, so a refusal can be put down to the one
    // field a test changes. The organisation and the comment carry spaces at both ends on purpose:
    // the expected rows hold them trimmed.
    listdesk::Typed typed()
    {
        listdesk::Typed t;
        t.f = QStringLiteral("Сидоров");
        t.s = QStringLiteral("Семен");
        t.m = QStringLiteral("Семенович");
        t.org = QStringLiteral(" Лютик ");
        t.passport = QStringLiteral("4500 111111");
        t.comm = QStringLiteral(" к главному ");
        t.wtIndex = 0;
        t.applier = 77;
        t.applierText = QStringLiteral("Петров Петр Петрович");
        t.dest = {listvisitor::DestKind::Department, Department};
        t.destName = QStringLiteral("Цех");
        t.plant = Plant;
        t.endDate = QDate(2025, 3, 15);
        t.endTime = QTime(19, 0);
        return t;
    }
    // Built afresh from the session at each call, so a test that changes OperPriv must do so
    // before calling this.
    listdesk::Context context(bool cliGuest = false, const QString& nameGuest = {})
    {
        return listdesk::context(m_st->session, ScopedStatement{opersql::QFindList(), 0}, cliGuest,
                                 nameGuest);
    }
    // The choice in TFFindVis, recorded.
    listdesk::Questions questions(listvisitor::Choice choice = listvisitor::Choice::UseExisting)
    {
        // Both callbacks capture the fixture, and the choice is copied in, so changing the
        // variable after questions() returns has no effect on the answer.
        return {.hits =
                    [this](const QList<TDMBuro::BlackListHit>&) {
                        ++m_hitShown;
                        return m_goOnBlack;
                    },
                .find =
                    [this, choice](const QList<VisitorRow>& rows, bool canAdd) {
                        // Moves m_offered off -1, which is how a test tells that the window was
                        // asked for at all.
                        m_offered = int(rows.size());
                        m_canAdd = canAdd;
                        // UseExisting picks the first row offered, so it needs a non-empty list;
                        // the other choices carry 0 as the visitor number.
                        return listvisitor::FindAnswer{
                            choice, choice == listvisitor::Choice::UseExisting ? rows.first().N : 0};
                    }};
    }
    // The organisation "Ромашка" and plant 0 differ from what typed() holds, so an update of this
    // row by the desk shows in both columns. Returns the new N for later look-ups.
    int addVisitor(const QString& f, const QString& s, const QString& m)
    {
        const int n = int(m_st->d().genId(QStringLiteral("GEN_BPREQ")));
        exec(m_st->d(),
             QStringLiteral(
                 "insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, WHOLEDAY, PLANT_ID) "
                 "values (?, ?, ?, ?, 'Ромашка', 1, 0)"),
             {n, f, s, m});
        return n;
    }
    // The state a refusal must leave alone, as text. Rows are sorted by N or CLI_N where several
    // are expected, so that two snapshots compare equal line by line; LOGTAB is compared by its
    // row count and PHOTOS by its card numbers.
    QStringList footprint()
    {
        QStringList out;
        for (const char* sql :
             {"select N, F_NAME, S_NAME, M_NAME, DEPAR, LEVEL_KD, DATE_KD, PURPOSE from CLITAB order by N",
              "select * from CLI_EXPIRE", "select * from CLIDOORACCESS", "select * from CARDLOG order by N",
              "select * from DBCMDS", "select count(*) from LOGTAB", "select * from VISITORS order by N",
              "select CLI_N, STS from CLIGRPIN order by CLI_N", "select TAB_ID, REC_ID, IMAGE from PHOTOTAB",
              "select CLI_N from PHOTOS"})
            out << dump(m_st->d(), QString::fromUtf8(sql));
        return out;
    }

    // Declared before the station, which is built on it: members are destroyed in reverse order,
    // so the station goes first and the database after it.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_st;
    int m_hitShown = 0;
    bool m_goOnBlack = true;
    // -1 until the find callback runs, which keeps "not asked" apart from "asked with an empty
    // list".
    int m_offered = -1;
    // Meaningful only after the find callback has run in the same test.
    bool m_canAdd = false;
};

void TstListDesk::initTestCase()
{
    m_t = coretest::schemaDb();
    m_st = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
    prepare(m_st->d());
}

void TstListDesk::init()
{
    // Clearing happens before a test and not after it, so a test that stopped at a failed check
    // cannot leave its rows to the next one.
    db::Database& d = m_st->d();
    for (const char* table : {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS", "PHOTOTAB",
                              "PHOTOS", "PHOTOS_BIG", "CLIGRPIN", "VISITORS", "BP_BLACK_LIST", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    addCard(d, 1);
    addCard(d, FailingCard);
    // Set again each time because one refusal row lowers it to "D".
    m_st->session.OperPriv = QStringLiteral("DL");
    m_st->messages.clear();
    // An answer queued by a test but not used would otherwise reply to a question in a later one.
    m_st->messages.answers.clear();
    m_st->sent.clear();
    m_st->sentCommitted.clear();
    m_hitShown = 0;
    m_goOnBlack = true;
    m_offered = -1;
}

// The four rows cover the choices between them rather than each combination. Without CliGuest the
// card is named by NameGuest, or "Разовый пропуск" when that is empty, and the first and middle
// names stay blank; with CliGuest the visitor's own names go on the card even though NameGuest is
// "Гость" in the third row. The index 0 is stored as W, 1 as P, and both 2 and -1 as null.
void TstListDesk::reasonOneRows_data()
{
    QTest::addColumn<bool>("cliGuest");
    QTest::addColumn<QString>("nameGuest");
    QTest::addColumn<int>("dest"); // DestKind
    QTest::addColumn<int>("wt");
    QTest::addColumn<QString>("card");    // F_NAME|S_NAME|M_NAME|DEPAR
    QTest::addColumn<QString>("journal"); // DEPARTMENT_ID|ORG_ID|WRPHONE
    QTest::newRow("no CliGuest, empty NameGuest, department, in writing")
        << false << "" << int(listvisitor::DestKind::Department) << 0 << "Разовый пропуск|||Лютик"
        << "10|<null>|W";
    QTest::newRow("no CliGuest, NameGuest, organisation, by telephone")
        << false << "Гость" << int(listvisitor::DestKind::Organisation) << 1 << "Гость|||Лютик"
        << "<null>|20|P";
    QTest::newRow("CliGuest, no destination, other")
        << true << "Гость" << int(listvisitor::DestKind::None) << 2 << "Сидоров|Семен|Семенович|Лютик"
        << "<null>|<null>|<null>";
    QTest::newRow("CliGuest, department, no choice")
        << true << "" << int(listvisitor::DestKind::Department) << -1 << "Сидоров|Семен|Семенович|Лютик"
        << "10|<null>|<null>";
}

void TstListDesk::reasonOneRows()
{
    QFETCH(bool, cliGuest);
    QFETCH(QString, nameGuest);
    QFETCH(int, dest);
    QFETCH(int, wt);
    QFETCH(QString, card);
    QFETCH(QString, journal);
    db::Database& d = m_st->d();
    listdesk::Typed t = typed();
    t.dest = {listvisitor::DestKind(dest),
              dest == int(listvisitor::DestKind::Organisation) ? Org : Department};
    // The assignment above has paired None with the department's number; the reset drops that
    // number too, so no stale id goes in with an empty destination.
    if (dest == int(listvisitor::DestKind::None))
        t.dest = {};
    t.wtIndex = wt;
    // Longer than the journal keeps: 200 characters go in and the check on FIO_APPLIER expects the
    // first 180.
    t.applierText = QString(200, u'з');
    CardDesk desk = m_st->env();
    // The length is given explicitly: two escaped bytes and four letters make 6.
    const guestdesk::Photo photo{guestdesk::Photo::Store, QByteArray("\xff\xd8jpeg", 6)};
    QVERIFY(listdesk::issue(desk, context(cliGuest, nameGuest), m_st->held(1), t, photo, questions()));
    QCOMPARE(m_offered, -1); // nobody similar: registered without the window
    // The table was empty before the issue, so the single row is the visitor just registered; its
    // number is then looked for in the card, the journal and the photo table.
    const int n = value(d, QStringLiteral("select N from VISITORS")).toInt();
    QVERIFY(n > 0);

    // PURPOSE is the reason followed directly by the visitor's number: with n = 57 the literal
    // "1%1" becomes "157".
    QCOMPARE(dump(d, QStringLiteral(
                         "select F_NAME, S_NAME, M_NAME, DEPAR, LEVEL_KD, PURPOSE from CLITAB where N=1")),
             QStringList{card + QStringLiteral("|5|1%1").arg(n)});
    // DT must equal the station's own clock to the millisecond, so the issue has to take its time
    // from there and not from the system. REASON is 1 and REASON_ID is the visitor, the same pair
    // that PURPOSE joins on the card.
    QCOMPARE(dump(d, QStringLiteral(
                         "select DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, "
                         "REASON_ID, NICKNAME, DEPARTMENT_ID, ORG_ID, WRPHONE, PLANT_ID, COMM, COMP, "
                         "BLANK, DT_RETURN from CARDLOG")),
             QStringList{m_st->clock.at.toString(Qt::ISODateWithMs) +
                         QStringLiteral("|Лютик|Сидоров|Семен|Семенович|Г1|10|1|%1|petrov|").arg(n) +
                         journal + QStringLiteral("|1|к главному|bp-1|<null>|<null>")});
    QCOMPARE(value(d, QStringLiteral("select FIO_APPLIER from CARDLOG")).toString(), QString(180, u'з'));
    // The visitor's WRPHONE must agree with the journal's, so it is cut from the same expected
    // text: section 2 of "10|<null>|W" is "W".
    QCOMPARE(
        dump(d, QStringLiteral("select FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, PASSPORT, PLANT_ID, COMM, "
                               "APPLIER, WHOLEDAY, WRPHONE, NAMESPEC from VISITORS")),
        QStringList{QStringLiteral("Сидоров|Семен|Семенович|Лютик|4500 111111|1|к главному|77|1|") +
                    journal.section(u'|', 2) + QStringLiteral("|<null>")});
    QCOMPARE(dump(d, QStringLiteral("select TAB_ID, REC_ID from PHOTOTAB")),
             QStringList{QStringLiteral("1|%1").arg(n)});
    // The photo is kept with the visitor in every row, but is copied to the card only when the
    // card bears the visitor's own name.
    QCOMPARE(count(d, QStringLiteral("select count(*) from PHOTOS where CLI_N=1")), cliGuest ? 1 : 0);
    QCOMPARE(dump(d, QStringLiteral("select RECN from DBCMDS")), QStringList{QStringLiteral("1")});
    QCOMPARE(m_st->sentCommitted, QList<int>{1});
    QCOMPARE(m_st->messages.last(), guestdesk::issuedText());
}

// The first issue registers "Иванов Иван" from capitals, the second must find that row from small
// letters. If the look-up compared case, the second issue would register another visitor and the
// count would be 2.
void TstListDesk::namesCapitalisedAndFoundAgain()
{
    db::Database& d = m_st->d();
    listdesk::Typed t = typed();
    t.f = QStringLiteral(" ИВАНОВ ");
    t.s = QStringLiteral("ИВАН");
    t.m.clear();
    CardDesk desk = m_st->env();
    QVERIFY(listdesk::issue(desk, context(true), m_st->held(1), t, {}, questions()));
    // issue() takes the entry by reference and writes the tidied names back: " ИВАНОВ " returns
    // trimmed and capitalised. A caller that needs the text as typed must copy it first.
    QCOMPARE(t.f, QStringLiteral("Иванов"));
    QCOMPARE(t.s, QStringLiteral("Иван"));
    QCOMPARE(dump(d, QStringLiteral("select FAMNAME, GIVENNAME from VISITORS")), QStringList{"Иванов|Иван"});
    QCOMPARE(dump(d, QStringLiteral("select FAMNAME, GIVENNAME from CARDLOG")), QStringList{"Иванов|Иван"});
    QCOMPARE(dump(d, QStringLiteral("select F_NAME, S_NAME from CLITAB where N=1")),
             QStringList{"Иванов|Иван"});

    // typed again in small letters with a middle name: the one without is offered
    t = typed();
    t.f = QStringLiteral("иванов");
    t.s = QStringLiteral("иван");
    t.m = QStringLiteral("иванович");
    // The card is still out from the first issue, so it is read again with held(1) to hand over
    // its present state.
    QVERIFY(listdesk::issue(desk, context(true), m_st->held(1), t, {}, questions()));
    QCOMPARE(m_offered, 1);
    QCOMPARE(count(d, QStringLiteral("select count(*) from VISITORS")), 1);
    // The middle name typed now fills the empty one in the chosen row, capitalised like the
    // others.
    QCOMPARE(dump(d, QStringLiteral("select MIDNAME from VISITORS")), QStringList{"Иванович"});
}

// Which visitors count as similar depends on the middle name. Typed as "Семенович", it matches the
// row that has none but not "Петрович", so one is offered. The first issue then writes "Семенович"
// into row n, and with no middle name typed both rows are offered.
void TstListDesk::chosenVisitorUpdated()
{
    db::Database& d = m_st->d();
    const int n = addVisitor(QStringLiteral("Сидоров"), QStringLiteral("Семен"), QString());
    addVisitor(QStringLiteral("Сидоров"), QStringLiteral("Семен"), QStringLiteral("Петрович"));
    CardDesk desk = m_st->env();
    listdesk::Typed t = typed();
    QVERIFY(listdesk::issue(desk, context(), m_st->held(1), t, {}, questions()));
    QCOMPARE(m_offered, 1);
    QVERIFY(m_canAdd);
    // All four values differ from those addVisitor() stored, so each column proves that the update
    // reached row n.
    QCOMPARE(
        dump(d, QStringLiteral("select MIDNAME, DEPTORENT, PLANT_ID, APPLIER from VISITORS where N=?"), {n}),
        QStringList{"Семенович|Лютик|1|77"});
    QCOMPARE(value(d, QStringLiteral("select REASON_ID from CARDLOG")).toInt(), n);

    // no middle name typed: every Сидоров Семен is offered
    t = typed();
    t.m.clear();
    QVERIFY(listdesk::issue(desk, context(), m_st->held(1), t, {}, questions()));
    QCOMPARE(m_offered, 2);
}

// The register's name is kept when it is too long for the card, over 64 characters, and the typed
// text is its beginning. A name of 64 fits the card whole, so 40 characters of it are taken as a
// new name; so is text that does not begin the registered one.
void TstListDesk::registerKeepsTheOrgCutForTheCard_data()
{
    QTest::addColumn<int>("registered");
    // Not used when "other" gives the text itself.
    QTest::addColumn<int>("typed"); // characters of it typed at the desk
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("kept");
    QTest::newRow("71 cut to 64") << 71 << 64 << "" << true;
    QTest::newRow("71 cut to 40") << 71 << 40 << "" << true;
    QTest::newRow("64 cut to 40: a new name") << 64 << 40 << "" << false;
    QTest::newRow("71, another of 60") << 71 << 0 << "Лютик и Ко" << false;
}

// A register's organisation longer than the card, cut at the desk for the
// card: the card and the journal take the cut, the register keeps its name.
void TstListDesk::registerKeepsTheOrgCutForTheCard()
{
    QFETCH(int, registered);
    QFETCH(int, typed);
    QFETCH(QString, other);
    QFETCH(bool, kept);
    db::Database& d = m_st->d();
    // The prefix with its space takes 4 characters, so 71 is made of 4 + 67. Both cuts, at 64 and
    // at 40, fall among the repeated letters, and the cut text never ends in a space that trimming
    // would remove.
    const QString full = QStringLiteral("ООО ") + QString(registered - 4, u'Ю');
    const int n = addVisitor(QStringLiteral("Сидоров"), QStringLiteral("Семен"), QStringLiteral("Семенович"));
    exec(d, QStringLiteral("update VISITORS set DEPTORENT=? where N=?"), {full, n});
    // The fetched column "typed" hides the method of that name, hence the explicit this.
    listdesk::Typed t = this->typed();
    t.org = other.isEmpty() ? full.left(typed) : other;
    // Copied before the call, because issue() may rewrite the entry it is given.
    const QString onCard = t.org;
    CardDesk desk = m_st->env();
    QVERIFY(listdesk::issue(desk, context(true), m_st->held(1), t, {}, questions()));
    QCOMPARE(value(d, QStringLiteral("select DEPTORENT from VISITORS where N=?"), {n}).toString(),
             kept ? full : onCard);
    QCOMPARE(value(d, QStringLiteral("select DEPAR from CLITAB where N=1")).toString(), onCard);
    QCOMPARE(value(d, QStringLiteral("select DEPTORENT from CARDLOG")).toString(), onCard);
}

void TstListDesk::endTimeWithoutLeadingZero()
{
    CardDesk desk = m_st->env();
    listdesk::Typed t = typed();
    // The next day, since on 15 March 9:30 would already be past: the "expired" refusal uses 10:00
    // of that day.
    t.endDate = QDate(2025, 3, 16);
    t.endTime = timefield::read(QStringLiteral("9:30")).time;
    QVERIFY(listdesk::issue(desk, context(), m_st->held(1), t, {}, questions()));
    QCOMPARE(
        value(m_st->d(), QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=1")).toDateTime(),
        QDateTime(QDate(2025, 3, 16), QTime(9, 30)));
}

// The last millisecond of the day must reach CLI_EXPIRE unchanged. Rounded to whole seconds it
// would become midnight of 17 March; cut to seconds it would lose the .999.
void TstListDesk::endTimeWhole()
{
    CardDesk desk = m_st->env();
    listdesk::Typed t = typed();
    t.endDate = QDate(2025, 3, 16);
    t.endTime = QTime(23, 59, 59, 999);
    QVERIFY(listdesk::issue(desk, context(), m_st->held(1), t, {}, questions()));
    QCOMPARE(
        value(m_st->d(), QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=1")).toDateTime(),
        QDateTime(QDate(2025, 3, 16), QTime(23, 59, 59, 999)));
}

void TstListDesk::refusalsWriteNothing_data()
{
    // The key that picks the branch in refusalsWriteNothing(), so the two must be spelled alike. A
    // key with no branch leaves a valid entry, the issue succeeds and the row fails.
    QTest::addColumn<QString>("change");
    // Everything the operator is shown, in order. An empty list is a refusal without a message:
    // the operator has just ended the click in a window.
    QTest::addColumn<QStringList>("texts");
    const QString dq = listdesk::noDestinationCardQuestion();
    QTest::newRow("no card") << "card" << QStringList{guestdesk::noCardText()};
    QTest::newRow("no surname") << "surname" << QStringList{listdesk::noSurnameText()};
    QTest::newRow("25:00") << "time" << QStringList{guestdesk::timeText()};
    QTest::newRow("expired") << "expired" << QStringList{guestdesk::expiredText()};
    QTest::newRow("no level") << "level" << QStringList{guestdesk::noLevelText()};
    // The question itself is recorded among the messages, so it is the expected text here even
    // though nothing follows the answer No.
    QTest::newRow("no destination, no") << "destination" << QStringList{dq};
    QTest::newRow("black list cancelled") << "black" << QStringList{};
    QTest::newRow("new visitor without L") << "noL" << QStringList{listvisitor::noRightText()};
    QTest::newRow("similar window closed") << "closed" << QStringList{};
    QTest::newRow("visitor deleted meanwhile") << "gone" << QStringList{listvisitor::missingText()};
    // Text no column can hold is refused naming the field, before any look-up.
    QTest::newRow("surname outside the code page")
        << "Müller"
        << QStringList{fieldtext::badCharactersText(QStringLiteral("Фамилия"), QStringLiteral("ü"))};
    QTest::newRow("first name with ESC")
        << "ESC" << QStringList{fieldtext::badCharactersText(QStringLiteral("Имя"), QStringLiteral("\x1b"))};
    // One character over the limit of 64.
    QTest::newRow("organisation of 65")
        << "org 65" << QStringList{fieldtext::tooLongText(QStringLiteral("Откуда"), 64, QString(65, u'о'))};
}

// Each branch spoils one thing in an otherwise valid issue. The preparation, including rows added
// for the case, must be finished before footprint() is taken, or it would be counted as something
// the desk wrote.
void TstListDesk::refusalsWriteNothing()
{
    QFETCH(QString, change);
    QFETCH(QStringList, texts);
    db::Database& d = m_st->d();
    listdesk::Typed t = typed();
    guestdesk::HeldCard card = m_st->held(1);
    listvisitor::Choice choice = listvisitor::Choice::UseExisting;
    listdesk::Questions q;
    if (change == u"card")
        card = {};
    else if (change == u"surname")
        t.f = QStringLiteral("  ");
    else if (change == u"time")
        t.endTime = timefield::read(QStringLiteral("25:00")).time;
    else if (change == u"expired")
        t.endTime = QTime(10, 0);
    else if (change == u"level") {
        addCard(d, 2, NoLevelType);
        card = m_st->held(2);
    } else if (change == u"destination") {
        t.dest = {};
        m_st->messages.answers = {IMessages::Answer::No};
    } else if (change == u"black") {
        // The case differs from the typed name in both fields and the middle name is empty, yet
        // this must still be a hit for "Сидоров Семен Семенович"; the count of hits shown is
        // checked below.
        exec(d, QStringLiteral(
                    "insert into BP_BLACK_LIST (F_NAME, S_NAME, M_NAME) values ('СИДОРОВ', 'семен', '')"));
        m_goOnBlack = false;
    } else if (change == u"noL")
        m_st->session.OperPriv = QStringLiteral("D");
    else if (change == u"Müller")
        t.f = QStringLiteral("Müller");
    else if (change == u"ESC")
        t.s = QStringLiteral("Се\x1b"
                             "мен");
    else if (change == u"org 65")
        t.org = QString(65, u'о');
    else if (change == u"closed") {
        // A similar visitor is needed for the window to be asked at all; with an empty table the
        // visitor would be registered without it.
        addVisitor(QStringLiteral("Сидоров"), QStringLiteral("Семен"), QString());
        choice = listvisitor::Choice::Closed;
    }
    // Built after the branches, because it copies the choice that "closed" has changed.
    q = questions(choice);
    if (change == u"gone") {
        addVisitor(QStringLiteral("Сидоров"), QStringLiteral("Семен"), QString());
        // Deletes the visitor after the desk has read the list and before it uses the answer, then
        // returns the number of the row that is gone.
        q.find = [&d](const QList<VisitorRow>& rows, bool) {
            exec(d, QStringLiteral("delete from VISITORS"));
            return listvisitor::FindAnswer{listvisitor::Choice::UseExisting, rows.first().N};
        };
    }
    const QStringList before = footprint();
    CardDesk desk = m_st->env();
    // A photo goes along with each attempt, so one stored before the refusal would show in
    // PHOTOTAB.
    QVERIFY(!listdesk::issue(desk, context(), card, t, {guestdesk::Photo::Store, QByteArray("new")}, q));
    QCOMPARE(m_st->messages.texts(), texts);
    if (change == u"black")
        QCOMPARE(m_hitShown, 1);
    // In the "gone" case the callback itself empties VISITORS, so the snapshots differ by that;
    // the journal and notice checks below still apply.
    if (change != u"gone")
        QCOMPARE(footprint(), before);
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 0);
    QVERIFY(m_st->sent.isEmpty());
}

void TstListDesk::refusedCommandRowLeavesNothing()
{
    db::Database& d = m_st->d();
    // No middle name, so the typed "Семенович" makes this visitor similar and the window is asked,
    // which both choices in the loop depend on.
    const int n = addVisitor(QStringLiteral("Сидоров"), QStringLiteral("Семен"), QString());
    {
        // The block ends this transaction before the desk starts its own. The old image is part of
        // the footprint, so replacing it with "new" would be noticed.
        db::Transaction tr(d);
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, n, QByteArray("old"));
        TDMBuro::NewPhoto(tr, FailingCard, QByteArray("card"));
        tr.commit();
    }
    const QStringList before = footprint();
    CardDesk desk = m_st->env();
    // an existing visitor updated and a new one registered: neither stays
    for (listvisitor::Choice choice : {listvisitor::Choice::UseExisting, listvisitor::Choice::AddAnother}) {
        // Only the messages are cleared between the passes: the notices must stay empty over both,
        // and the second pass is held to the same snapshot as the first.
        m_st->messages.clear();
        listdesk::Typed t = typed();
        QVERIFY(!listdesk::issue(desk, context(true), m_st->held(FailingCard), t,
                                 {guestdesk::Photo::Store, QByteArray("new")}, questions(choice)));
        QCOMPARE(m_st->messages.shown.size(), 1);
        QCOMPARE(m_st->messages.shown[0].kind, IMessages::Kind::Error);
        // failureText() is given an empty reason to get its fixed beginning; whatever the database
        // reported may follow it.
        QVERIFY(m_st->messages.last().startsWith(guestdesk::failureText(QString())));
        QCOMPARE(footprint(), before);
        QVERIFY(m_st->sent.isEmpty());
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstListDesk)
#include "tst_listdesk.moc"
