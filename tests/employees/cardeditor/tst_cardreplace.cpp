// Card replacement without the window on a real database: both cards, the
// person, periods, journal, command rows and notices (old card first, each
// after the commit, seen from a second connection); staff keep the shown
// doors, outside employees get the organisation's; the same card refused by
// its number; refusals and a failure at the last row leave nothing; and
// replacement racing an issue of the same card and a loss of the old one.

#include "cardissuesupport.h"
#include "cards/holder.h"
#include "support/cardinvariants.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/doormask.h"
#include "employees/cardeditor/cardops.h"
#include "employees/cardeditor/cardreplace.h"
#include "shared/refusal.h"

#include <QTest>

#include <latch>
#include <thread>

using namespace issuetest;

namespace
{

// Runs card replacement through BBChangeClick on a test database and reads back the rows, messages
// and notices it leaves. A typical test gives a person a card with holdCard, adds a free card,
// takes the editor's view of the person from shown and passes it to replace with the new card's
// code. An Office holds one workstation's session, scripted answers and messages, while m_db is a
// separate connection for seeding and checks. Now is the fixed time handed to each Office, so
// stored dates can be compared exactly.
const QDateTime Now(QDate(2025, 3, 15), QTime(10, 20, 30));

// Takes door numbers counted from 1, while bits count from 0: mask({1, 3}) sets bits 0 and 2. The
// array has its full length and is zero-filled from the start, so comparing it with a stored mask
// also checks the doors left out.
QByteArray mask(std::initializer_list<int> doors)
{
    QByteArray m(doormask::Bytes, '\0');
    for (int d : doors)
        doormask::setBit(m, d - 1);
    return m;
}

// Everything a replacement may write but the pass-number counter, drawn apart.
QStringList footprint(db::Database& d)
{
    // Each entry is the query text with its result, so a mismatch names the table that changed. In
    // SQL, joining text with a null gives null and list skips nulls; coalesce keeps a row with an
    // empty date, reason or card in the list.
    QStringList out;
    for (const char* sql :
         {"select count(*) from DBCMDS", "select count(*) from HIST_USER", "select count(*) from LOGTAB",
          "select list(HIST_ID||':'||coalesce(DATE_END, '-')||':'||coalesce(REASON, '-')) from HIST_PCARD",
          "select list(N||':'||F_NAME||':'||LEVEL_KD||':'||coalesce(LOST_KD, '-')) from CLITAB",
          "select list(USER_ID||':'||coalesce(CLI_N, 0)||':'||CARD_STS||':'||coalesce(LOST_KD, '-')) from "
          "PERSONNEL",
          "select count(*) from CLI_EXPIRE", "select count(*) from CLIDOORACCESS",
          "select count(*) from PHOTOS"})
        out << QString::fromLatin1(sql) + QLatin1Char('=') + value(d, QString::fromUtf8(sql)).toString();
    return out;
}

} // namespace

// Qt Test runs initTestCase once, then init, the test and cleanup for each test function and for
// each of its data rows, so every row of refusals_data starts from emptied card tables.
class TstCardReplace : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void init();

    void staffKeepsTheShownDoors();
    void outsideEmployeeGetsTheOrganisationsDoors();
    void cardTakesTheDepartmentsShortName();
    void shortHexJournalledAsTheCardKeepsIt();
    void passportDateAsShown_data();
    void passportDateAsShown();
    void refusals_data();
    void refusals();
    void failureAtTheLastRowLeavesNothing();
    void oldCardChangedElsewhere();
    void raceWithAnIssueOfTheNewCard();
    void raceWithALossOfTheOldCard();

private:
    // Person uid holds card cliN (code) through a real issue.
    void holdCard(int uid, const QString& indication, int cliN, qint32 code);
    cardreplace::ReplacePerson shown(int uid, const QString& indication);
    cardreplace::ReplaceResult replace(Office& o, const cardreplace::ReplacePerson& rp, qint32 code);

    // Has to outlive m_db, which is a connection to it; members are destroyed in reverse order of
    // declaration.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

void TstCardReplace::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // Type 1 with INDICATION '1' is for staff, type 2 with '0' for outside employees; holdCard and
    // shown choose the type by the same flag. The prefix of type 1 comes back in pass numbers such
    // as С0002.
    exec(*m_db, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, "
                               "'Сотрудник', '1', 'С')"));
    exec(*m_db, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (2, "
                               "'Сторонний', '0', 'А')"));
    // Three doors, to match the three-element door lists the tests put into the shown person.
    for (int n : {1, 2, 3})
        exec(*m_db, QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
             {n, QStringLiteral("Турникет %1").arg(n)});
    // Doors 1 and 2 and level 6 are what outsideEmployeeGetsTheOrganisationsDoors expects on the
    // new card, so changing them here changes that test.
    exec(*m_db,
         QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DOORS, LEVEL_KD) values (30, 'ООО Ромашка', "
                        "?, 6)"),
         {mask({1, 2})});
    // Makes the database itself refuse a command row for card 666, which lets
    // failureAtTheLastRowLeavesNothing break a replacement late in its work. The trigger names the
    // exception, so the exception is created first. No other test may use card number 666.
    exec(*m_db, QStringLiteral("create exception E_CMD_REFUSED 'command refused'"));
    exec(*m_db, QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                               "begin if (new.RECN = 666) then exception E_CMD_REFUSED; end"));
}

// Types, doors and the organisation stay from initTestCase. GEN_NUMCARD is emptied with the rest
// because a test compares an exact pass number. DEPARTMENT is not in the list, so a department
// added by one test stays for the later ones; code 5 is taken.
void TstCardReplace::init()
{
    for (const char* t : {"DBCMDS", "HIST_USER", "HIST_PCARD", "PERSONNEL_PHOTOS", "PERSONNEL", "CLITAB",
                          "CLIDOORACCESS", "CLI_EXPIRE", "PHOTOS", "PHOTOS_BIG", "LOGTAB", "GEN_NUMCARD"})
        exec(*m_db, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
}

// Goes through cardissue rather than plain inserts, so the journal, the open period, the command
// row and the pass number are there as after real work. Tests that count rows have to allow for
// these: the issue alone leaves one DBCMDS row for the card.
void TstCardReplace::holdCard(int uid, const QString& indication, int cliN, qint32 code)
{
    addCard(*m_db, cliN, code);
    addPerson(*m_db, uid, indication, indication == QLatin1String("1") ? 1 : 2,
              QStringLiteral("Иванов%1").arg(uid));
    Office o(*m_t, Now);
    cardissue::IssuePerson p = shown(uid, indication).person;
    // The issue has to see a person without a card, whatever shown has read back.
    p.heldHex.clear();
    p.heldDec.clear();
    QVERIFY(o.issue(p, typed(code)).issued);
    exec(*m_db, QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (?, ?)"),
         {uid, QByteArray("jpeg")});
    // Gives the card a photo row, by which staffKeepsTheShownDoors sees that the photo leaves card
    // 10 and appears for card 20.
    exec(*m_db, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (?, ?)"),
         {cliN, QByteArray("jpeg")});
}

// Names and organisation are fixed here, but the card, its status and its lost mark are read from
// the database at the moment of the call. A row changed afterwards makes the result stale, which
// oldCardChangedElsewhere relies on. With no row for uid the card fields keep their defaults; the
// "none" refusal uses person 3 for that.
cardreplace::ReplacePerson TstCardReplace::shown(int uid, const QString& indication)
{
    cardreplace::ReplacePerson rp;
    if (indication == QLatin1String("1")) {
        rp.person = staff(uid, QStringLiteral("Иванов%1").arg(uid), 1);
    } else {
        cardissue::IssuePerson& p = rp.person;
        p.row.USER_ID = uid;
        p.row.INDICATION = QStringLiteral("0");
        p.row.F_NAME = QStringLiteral("Иванов%1").arg(uid);
        p.row.S_NAME = QStringLiteral("Иван");
        p.row.M_NAME = QStringLiteral("Иванович");
        p.row.CLI_KIND = 2;
        p.row.ORG_ID = 30;
        p.row.JOB = QStringLiteral("Водитель");
        p.storedType = 2;
        p.typeName = QStringLiteral("Сторонний");
        p.orgName = QStringLiteral("ООО Ромашка");
    }
    // The left join keeps a person without a card in the result; the nulls then turn into card 0
    // and empty numbers.
    const QList<QVariantList> r = rows(
        *m_db,
        QStringLiteral("select p.CLI_N, c.NUM_KD, c.CODE, p.CARD_STS, p.LOST_KD, p.NUM, p.CELLPOSITION from "
                       "PERSONNEL p left join CLITAB c on c.N = p.CLI_N where p.USER_ID=?"),
        {uid});
    if (!r.isEmpty()) {
        rp.cliN = r[0].value(0).toInt();
        rp.person.heldHex = r[0].value(1).toString();
        rp.person.heldDec = r[0].value(2).toString();
        rp.status = r[0].value(3).toInt();
        rp.lost = r[0].value(4).toInt();
        if (indication != QLatin1String("1"))
            rp.person.row.NUM = r[0].value(5).toString();
    }
    return rp;
}

cardreplace::ReplaceResult TstCardReplace::replace(Office& o, const cardreplace::ReplacePerson& rp,
                                                   qint32 code)
{
    // Made inside the call, so in the race tests the desk is built on the thread that uses it.
    CardDesk office = o.office();
    return cardreplace::BBChangeClick(office, o.questions, rp, typed(code));
}

void TstCardReplace::staffKeepsTheShownDoors()
{
    holdCard(1, QStringLiteral("1"), 10, 0x1F4);
    addCard(*m_db, 20, 0x2000);
    // An hour after the issue in holdCard, so the rows of the replacement can be told from those
    // of the issue by their time.
    Office o(*m_t, Now.addSecs(3600));
    o.questions.level = 9;
    QStringList seen;
    // Runs at each notice and looks through m_db, which sees only committed rows. A notice sent
    // before the commit would record cmd=0 and holder=10 instead of cmd=2 and holder=20.
    o.send = [&](int n) {
        seen << QStringLiteral("%1 cmd=%2 holder=%3")
                    .arg(n)
                    .arg(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN in (10, 20)")))
                    .arg(count(*m_db, QStringLiteral("select CLI_N from PERSONNEL where USER_ID=1")));
        return 1;
    };
    // The issue in holdCard left a command row for card 10; with it the callback would count 3
    // rows, not 2.
    exec(*m_db, QStringLiteral("delete from DBCMDS"));
    cardreplace::ReplacePerson rp = shown(1, QStringLiteral("1"));
    // The list is by position, so true, false, true means doors 1 and 3, the mask expected on the
    // new card below.
    rp.person.doors = QList<bool>{true, false, true};
    const cardreplace::ReplaceResult r = replace(o, rp, 0x2000);
    QVERIFY2(r.replaced, qPrintable(o.messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(o.messages.texts(), QStringList());
    // The operator is asked once, in the replacement form of the question, with the date locked.
    QCOMPARE(o.questions.requests.size(), 1);
    QVERIFY(o.questions.requests[0].replacement);
    QCOMPARE(o.questions.requests[0].helpContext, 125);
    QVERIFY(!o.questions.requests[0].dateEnabled);
    QCOMPARE(r.cliN, 20);
    QCOMPARE(r.lost, 1);
    // The issue in holdCard took the first pass number after init emptied the counter, so the
    // replacement draws the second.
    QCOMPARE(r.passNumber, QStringLiteral("С0002"));

    // Notices after the commit, the old card first.
    QCOMPARE(o.sent, (QList<int>{10, 20}));
    QCOMPARE(seen, (QStringList{"10 cmd=2 holder=20", "20 cmd=2 holder=20"}));

    QCOMPARE(rows(*m_db, QStringLiteral("select F_NAME, LEVEL_KD, LOST_KD, CELLPOSITION, FIRM_ID from CLITAB "
                                        "where N=20")),
             (QList<QVariantList>{
                 {QStringLiteral("Иванов1"), 9, QStringLiteral("1"), QStringLiteral("С0002"), 1}}));
    // The old card loses its holder's name and its cell, drops to level 32 and keeps the type name
    // in OFF_KD.
    QCOMPARE(
        rows(*m_db, QStringLiteral("select F_NAME, LEVEL_KD, LOST_KD, CELLPOSITION, OFF_KD, FIRM_ID from "
                                   "CLITAB where N=10")),
        (QList<QVariantList>{{QStringLiteral("Карта утеряна (неисправна)"), 32, QStringLiteral("0"),
                              QVariant(), QStringLiteral("Сотрудник"), 1}}));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PHOTOS where CLI_N=10")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PHOTOS where CLI_N=20")), 1);
    QCOMPARE(rows(*m_db, QStringLiteral("select CLI_N, CARD_STS, LOST_KD, CELLPOSITION from PERSONNEL")),
             (QList<QVariantList>{{20, 1, QStringLiteral("1"), QStringLiteral("С0002")}}));
    // The old period is closed at the time of the replacement with a reason; the new one is open,
    // so its reason and end are null.
    QCOMPARE(rows(*m_db, QStringLiteral(
                             "select CLI_N, CARD_STS, REASON, DATE_END from HIST_PCARD order by HIST_ID")),
             (QList<QVariantList>{{10, 1, QStringLiteral("1"), Now.addSecs(3600)},
                                  {20, 1, QVariant(), QVariant()}}));
    // The issue's own row with code 9 is stamped exactly Now, so the strict comparison leaves it
    // out. Ordering by CODE shows that the loss of the old card is journalled before the issue of
    // the new one.
    QCOMPARE(rows(*m_db,
                  QStringLiteral("select COD_EVENT, NUM_KD, EVENT_ from HIST_USER where COD_EVENT in (9, "
                                 "10) and DT>? order by CODE"),
                  {Now}),
             (QList<QVariantList>{
                 {10, QStringLiteral("000001F4"), QStringLiteral("утеря/поломка карты пользователем")},
                 {9, QStringLiteral("00002000"),
                  QStringLiteral("выдача карты пользователю: ур.доступа=9 № пропуска=С0002")}}));
    QCOMPARE(value(*m_db, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=20")).toByteArray(),
             mask({1, 3}));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from LOGTAB where POBJ_N=20")), 1);
    // One year after the replacement with the seconds dropped: 11:20:30 on 15 March 2025 gives
    // 11:20 on 15 March 2026.
    QCOMPARE(value(*m_db, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=20")).toDateTime(),
             QDateTime(QDate(2026, 3, 15), QTime(11, 20)));
}

// The passport date goes to the person and the new card as the editor shows
// it: an empty one stays empty (null), as in the issue.
void TstCardReplace::passportDateAsShown_data()
{
    QTest::addColumn<QString>("indication");
    QTest::addColumn<QDate>("issueDay");
    // An invalid QDate stands for a date field left empty in the editor.
    QTest::newRow("staff, no passport date") << QStringLiteral("1") << QDate();
    QTest::newRow("outside, no passport date") << QStringLiteral("0") << QDate();
    QTest::newRow("staff, passport date") << QStringLiteral("1") << QDate(2011, 4, 5);
}

void TstCardReplace::passportDateAsShown()
{
    QFETCH(QString, indication);
    QFETCH(QDate, issueDay);
    holdCard(1, indication, 10, 0x1F4);
    addCard(*m_db, 20, 0x2000);
    // The stored row and the shown person get the same date, so the replacement meets no
    // difference between them. An invalid date is bound as null.
    exec(*m_db, QStringLiteral("update PERSONNEL set P_ISSUEDAY=? where USER_ID=1"),
         {issueDay.isValid() ? QVariant(issueDay) : QVariant()});
    Office o(*m_t, Now.addSecs(3600));
    cardreplace::ReplacePerson rp = shown(1, indication);
    rp.person.row.P_ISSUEDAY = issueDay;
    const cardreplace::ReplaceResult r = replace(o, rp, 0x2000);
    QVERIFY2(r.replaced, qPrintable(o.messages.texts().join(QLatin1Char('|'))));
    for (const char* sql :
         {"select P_ISSUEDAY from PERSONNEL where USER_ID=1", "select ISSUEDAY from CLITAB where N=20"}) {
        const QVariant stored = value(*m_db, QString::fromLatin1(sql));
        // The null test is needed beside the comparison: a null and any stored value that does not
        // convert to a date both give an invalid QDate.
        QVERIFY2(stored.isNull() == !issueDay.isValid(), sql);
        QCOMPARE(stored.toDate(), issueDay);
    }
}

void TstCardReplace::outsideEmployeeGetsTheOrganisationsDoors()
{
    holdCard(1, QStringLiteral("0"), 10, 0x1F4);
    // The old card's stored mask and the shown list both say door 3, so doors 1 and 2 on the new
    // card can only have come from the organisation.
    exec(*m_db, QStringLiteral("update CLIDOORACCESS set DOORS=? where CLI_N=10"), {mask({3})});
    addCard(*m_db, 20, 0x2000);
    Office o(*m_t, Now);
    cardreplace::ReplacePerson rp = shown(1, QStringLiteral("0"));
    rp.person.doors = QList<bool>{false, false, true}; // what the list showed
    const cardreplace::ReplaceResult r = replace(o, rp, 0x2000);
    QVERIFY(r.replaced);
    QCOMPARE(value(*m_db, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=20")).toByteArray(),
             mask({1, 2}));
    QCOMPARE(value(*m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=20")).toInt(), 6);
    // An outside employee's old card gets FIRM_ID 0, where that of staff gets 1.
    QCOMPARE(value(*m_db, QStringLiteral("select FIRM_ID from CLITAB where N=10")).toInt(), 0);
}

void TstCardReplace::cardTakesTheDepartmentsShortName()
{
    // The list shows full names; this one is longer than the card's column.
    const QString full = QStringLiteral("Управление ") + QString(57, QChar(u'Ж'));
    // Eleven characters, the space included, and 57 more; the check guards the length this test
    // depends on.
    QCOMPARE(full.size(), 68);
    exec(*m_db, QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME) values (5, 'Цех', ?)"),
         {full});
    holdCard(1, QStringLiteral("1"), 10, 0x1F4);
    exec(*m_db, QStringLiteral("update PERSONNEL set DEPARTMENT_ID=5 where USER_ID=1"));
    addCard(*m_db, 20, 0x2000);
    Office o(*m_t, Now);
    // The session and depName together give the replacement the full name as the list would show
    // it. The card must still end with NAME from DEPARTMENT, which is why the two names differ so
    // plainly.
    o.session.FullDepNames = true;
    cardreplace::ReplacePerson rp = shown(1, QStringLiteral("1"));
    rp.person.row.DEPARTMENT_ID = 5;
    rp.person.depName = full;
    const cardreplace::ReplaceResult r = replace(o, rp, 0x2000);
    QVERIFY2(r.replaced, qPrintable(o.messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(value(*m_db, QStringLiteral("select DEPAR from CLITAB where N=20")).toString(),
             QStringLiteral("Цех"));
}

void TstCardReplace::shortHexJournalledAsTheCardKeepsIt()
{
    holdCard(1, QStringLiteral("1"), 10, 0x1F4);
    addCard(*m_db, 20, 0x1F40);
    Office o(*m_t, Now.addSecs(60));
    CardDesk office = o.office();
    // Calls BBChangeClick directly because the hex has to arrive without its leading zeros: 1F40
    // with decimal 8000, the same number. The result and the journal must both carry the
    // eight-digit 00001F40.
    const cardreplace::ReplaceResult r =
        cardreplace::BBChangeClick(office, o.questions, shown(1, QStringLiteral("1")),
                                   {QString(), true, false, QStringLiteral("1F40"), QStringLiteral("8000")});
    QVERIFY2(r.replaced, qPrintable(o.messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(r.hex, QStringLiteral("00001F40"));
    // The row with code 10 is left out because it belongs to the old card and carries that card's
    // number. The issue's rows are stamped Now and fall outside DT>?.
    const QList<QVariantList> journal =
        rows(*m_db,
             QStringLiteral("select distinct COD_EVENT, NUM_KD from HIST_USER where DT>? and COD_EVENT<>10 "
                            "order by COD_EVENT"),
             {Now});
    // Without this an empty journal would pass the loop below unnoticed.
    QVERIFY(journal.size() >= 2);
    for (const QVariantList& j : journal)
        QCOMPARE(j[1].toString(), QStringLiteral("00001F40"));
}

// The kind picks the branch in refusals that spoils the input. The message is the one warning
// expected; an empty one means that nothing but questions may be shown.
void TstCardReplace::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no right") << "right" << cardops::noRightText();
    QTest::newRow("black list") << "black"
                                << "Пользователь в чёрном списке! Замена карты запрещена.";
    QTest::newRow("no card held")
        << "none"
        << "Данному пользователю не выдана карта! Для выдачи используйте кнопку \"Выдать карту\".";
    QTest::newRow("same card, short hex") << "same"
                                          << "Данному пользователю уже выдана эта карта!";
    QTest::newRow("no type") << "type"
                             << "Тип пользователя не определен! Запись не возможна.";
    QTest::newRow("no port") << "port"
                             << "Порт считывателя не определен! Выполните настройки.";
    QTest::newRow("code 0") << "zero"
                            << "Нет карты! Положите карту на считыватель или введите код вручную.";
    QTest::newRow("unknown code")
        << "unknown"
        << "Такой карты в системе нет! Используйте процедуру регистрации карт доступа.";
    QTest::newRow("cancelled") << "cancel"
                               << "";
    QTest::newRow("holder keeps the card") << "holder"
                                           << "";
}

void TstCardReplace::refusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    holdCard(1, QStringLiteral("1"), 10, 0x1F4);
    // The default code below belongs to this second person, so the "holder" case needs only the
    // answer No to the question about taking the card away.
    holdCard(2, QStringLiteral("1"), 20, 0x2000);
    // Taken after both issues and compared at the end, so any row the refused replacement left or
    // changed shows up.
    const QStringList before = footprint(*m_db);
    Office o(*m_t, Now);
    cardreplace::ReplacePerson rp = shown(1, QStringLiteral("1"));
    cards::ReaderInput reader = typed(0x2000);
    // Each branch changes one condition and leaves the rest fit for a replacement. In "same" the
    // card is typed as 1F4, decimal 500, while the card itself keeps 000001F4, so comparing the
    // two hex texts as they stand would not find the match.
    if (kind == QLatin1String("right"))
        o.session.OperPriv = QStringLiteral("V");
    else if (kind == QLatin1String("black"))
        rp.person.black = true;
    else if (kind == QLatin1String("none"))
        rp = shown(3, QStringLiteral("1"));
    else if (kind == QLatin1String("same"))
        reader = {QString(), true, false, QStringLiteral("1F4"), QStringLiteral("500")};
    else if (kind == QLatin1String("type"))
        rp.person.row.CLI_KIND.reset();
    else if (kind == QLatin1String("port"))
        reader = {QString(), false, false, QString(), QString()};
    else if (kind == QLatin1String("zero"))
        reader = {QStringLiteral("COM1"), false, true, QString(), QString()};
    else if (kind == QLatin1String("unknown"))
        reader = typed(0x7777);
    else if (kind == QLatin1String("cancel"))
        o.questions.cancel = true;
    else if (kind == QLatin1String("holder"))
        o.messages.defaultAnswer = IMessages::Answer::No;
    CardDesk office = o.office();
    QVERIFY(!cardreplace::BBChangeClick(office, o.questions, rp, reader).replaced);
    // Questions are part of the normal course and are skipped. The full list is compared, so a
    // second warning fails the test as much as a missing one.
    QStringList warnings;
    for (const ScriptedMessages::Shown& m : o.messages.shown)
        if (m.kind != IMessages::Kind::Question)
            warnings << m.text;
    QCOMPARE(warnings, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(footprint(*m_db), before);
    QCOMPARE(o.sent, QList<int>());
}

void TstCardReplace::failureAtTheLastRowLeavesNothing()
{
    holdCard(1, QStringLiteral("1"), 10, 0x1F4);
    // The trigger looks at the card number 666; the code 0x666 is merely easy to recognise beside
    // it.
    addCard(*m_db, 666, 0x666);
    const QStringList before = footprint(*m_db);
    Office o(*m_t, Now);
    const cardreplace::ReplaceResult r = replace(o, shown(1, QStringLiteral("1")), 0x666);
    QVERIFY(!r.replaced);
    // The changes to the old card made before the refused row must be undone too, not just those
    // to card 666.
    QCOMPARE(footprint(*m_db), before);
    QCOMPARE(o.sent, QList<int>());
    QCOMPARE(o.messages.shown.last().kind, IMessages::Kind::Error);
    QVERIFY(o.messages.last().startsWith(QStringLiteral("Ошибка при замене карты:\n")));
    // The database's own text has to reach the operator under the heading, so the cause is not
    // lost.
    QVERIFY(o.messages.last().contains(QStringLiteral("command refused")));
}

void TstCardReplace::oldCardChangedElsewhere()
{
    holdCard(1, QStringLiteral("1"), 10, 0x1F4);
    addCard(*m_db, 20, 0x2000);
    // The view is taken before the update below and the footprint after it. Swapping either would
    // make the view current or count the foreign change as a trace of the replacement.
    const cardreplace::ReplacePerson rp = shown(1, QStringLiteral("1"));
    exec(*m_db, QStringLiteral("update PERSONNEL set CARD_STS=2 where USER_ID=1"));
    const QStringList before = footprint(*m_db);
    Office o(*m_t, Now);
    QVERIFY(!replace(o, rp, 0x2000).replaced);
    QCOMPARE(o.messages.last(), cards::staleText());
    QCOMPARE(footprint(*m_db), before);
}

void TstCardReplace::raceWithAnIssueOfTheNewCard()
{
    constexpr int Rounds = 100;
    // Round 7 has person 7 with card 1007, person 507 without a card, and free card 2007 with code
    // 0x20007, which both want.
    for (int r = 1; r <= Rounds; ++r) {
        holdCard(r, QStringLiteral("1"), 1000 + r, 0x10000 + r);
        addPerson(*m_db, 500 + r, QStringLiteral("1"), 1, QStringLiteral("Петров%1").arg(r));
        addCard(*m_db, 2000 + r, 0x20000 + r);
    }
    for (int r = 1; r <= Rounds; ++r) {
        const int x = 2000 + r;
        // New for each round, so the messages checked at the end of a round belong to it alone.
        Office a(*m_t, Now);
        Office b(*m_t, Now);
        // Neither takes the card from a holder that came meanwhile.
        a.messages.defaultAnswer = IMessages::Answer::No;
        b.messages.defaultAnswer = IMessages::Answer::No;
        // The threads meet in the card question, not at their start, so neither goes on until both
        // have got that far. Both sides must reach the question: if one ended earlier, the other
        // would wait for ever.
        std::latch asked(2);
        a.questions.onGetCard = [&] { asked.arrive_and_wait(); };
        b.questions.onGetCard = [&] { asked.arrive_and_wait(); };
        const cardreplace::ReplacePerson rp = shown(r, QStringLiteral("1"));
        cardissue::IssuePerson other = staff(500 + r, QStringLiteral("Петров%1").arg(r), 1);
        bool replaced = false;
        bool issued = false;
        std::thread ta([&] { replaced = replace(a, rp, 0x20000 + r).replaced; });
        std::thread tb([&] { issued = b.issue(other, typed(0x20000 + r)).issued; });
        ta.join();
        tb.join();
        // Fails both when the two succeed together and when neither does.
        QVERIFY2(replaced != issued, qPrintable(QString::number(r)));
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=?"), {x}), 1);
        // The count helper returns the first value as a number, so here it reads the holder's
        // USER_ID.
        QCOMPARE(count(*m_db, QStringLiteral("select USER_ID from PERSONNEL where CLI_N=?"), {x}),
                 replaced ? r : 500 + r);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {x}), 1);
        // One row comes from the issue in holdCard; a second appears only if the replacement
        // commits. A losing replacement must leave the old card at 1.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {1000 + r}),
                 replaced ? 2 : 1);
        QCOMPARE(count(*m_db,
                       QStringLiteral("select count(*) from HIST_USER where COD_EVENT=10 and USER_ID=?"),
                       {r}),
                 replaced ? 1 : 0);
        QCOMPARE(count(*m_db,
                       QStringLiteral("select count(*) from HIST_USER where COD_EVENT=9 and USER_ID=?"),
                       {500 + r}),
                 issued ? 1 : 0);
        // One open period in all: a second would mean that the loser's period stayed behind.
        QCOMPARE(count(*m_db,
                       QStringLiteral("select count(*) from HIST_PCARD where CLI_N=? and DATE_END is null"),
                       {x}),
                 1);
        // Picks the side that failed; besides questions it may show only that the card is busy or
        // has changed.
        for (Office* loser : {replaced ? &b : &a})
            for (const ScriptedMessages::Shown& m : loser->messages.shown)
                QVERIFY2(m.kind == IMessages::Kind::Question || m.text == CardChange::busyText() ||
                             m.text == cards::staleText(),
                         qPrintable(m.text));
        // Stops before the next round, since the helpers called there could add failures of their
        // own.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(count(*m_db,
                   QStringLiteral("select count(*) from (select CLI_N from PERSONNEL where CLI_N is not null "
                                  "group by CLI_N having count(*) > 1)")),
             0);
}

void TstCardReplace::raceWithALossOfTheOldCard()
{
    constexpr int Rounds = 100;
    for (int r = 1; r <= Rounds; ++r) {
        holdCard(r, QStringLiteral("1"), 1000 + r, 0x10000 + r);
        addCard(*m_db, 2000 + r, 0x20000 + r);
    }
    for (int r = 1; r <= Rounds; ++r) {
        Office a(*m_t, Now);
        Office b(*m_t, Now);
        const cardreplace::ReplacePerson rp = shown(r, QStringLiteral("1"));
        // Filled by hand from rp, so the loss and the replacement start from the same view of the
        // old card.
        cardops::ShownCard sc;
        sc.uid = r;
        sc.cliN = rp.cliN;
        sc.status = rp.status;
        sc.hex = rp.person.heldHex;
        sc.fName = rp.person.row.F_NAME;
        sc.cliKind = 1;
        sc.typeName = QStringLiteral("Сотрудник");
        sc.firmId = 1;
        // Holds references into b, which lives until the end of the round, after both joins. A
        // lost connection is passed on to b's own data module.
        CardDesk env{b.dm->database(),
                     b.session,
                     b.messages,
                     b.clock,
                     [](int) { return 1; },
                     [&b](const db::Error& e) { return b.dm->handleLostConnection(e); }};
        bool replaced = false;
        bool lost = false;
        // Unlike the race with an issue, the threads meet before either operation begins.
        std::latch start(2);
        std::thread ta([&] {
            start.arrive_and_wait();
            replaced = replace(a, rp, 0x20000 + r).replaced;
        });
        std::thread tb([&] {
            start.arrive_and_wait();
            lost = cardops::loss(env, sc).done();
        });
        ta.join();
        tb.join();
        QVERIFY2(replaced != lost, qPrintable(QString::number(r)));
        // Both a loss and a replacement take the old card from the person, so this holds whoever
        // wins; only the new card tells them apart.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=?"), {1000 + r}), 0);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERSONNEL where CLI_N=?"), {2000 + r}),
                 replaced ? 1 : 0);
        // One row from the issue in holdCard and one from the winner; 3 would mean that the
        // loser's row was kept.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {1000 + r}), 2);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {2000 + r}),
                 replaced ? 1 : 0);
        // Loss and replacement both journal the old card with code 10, so exactly one row shows
        // that the loser left none.
        QCOMPARE(count(*m_db,
                       QStringLiteral("select count(*) from HIST_USER where COD_EVENT=10 and USER_ID=?"),
                       {r}),
                 1);
        if (QTest::currentTestFailed())
            return;
    }
}

void TstCardReplace::cleanup()
{
    // Checked after every test and data row, so refused and raced replacements are held to the
    // same rules as successful ones.
    testsupport::verifyCardInvariants(*m_db);
}

// The .moc file is included below because the Q_OBJECT class is defined in this .cpp, not in a
// header.
QTEST_MAIN(TstCardReplace)
#include "tst_cardreplace.moc"
