// The employee card's save on a real database, without its window: the
// checks and questions, the person row, the card row rewritten through the
// card-change unit, the notice after the commit, a failure that writes
// nothing, a card changed by another workstation, levels and photos.

#include "core/coresupport.h"
#include "support/cardinvariants.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/serverlink.h"
#include "core/data/session.h"
#include "employees/cardeditor/TFUserCard.h"
#include "employees/cardeditor/usercard.h"
#include "photo/pictops.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QBuffer>
#include <QImageReader>
#include <QScopeGuard>
#include <QTest>

using namespace usercard;

namespace
{

// The text a finished save shows. Tests compare the whole message list with it, so an extra
// question or warning fails them; refusals() also uses it to mark the data rows that are expected
// to succeed.
const QString Done = QStringLiteral("Запись выполнена.");

// The ACS server's service as seen from a second workstation: at each
// notice it reads what is committed.
class RecordingLink : public ServerLink
{
public:
    // The connection passed in must be a different one from the connection that saves: a separate
    // connection sees only committed rows, and that is what makes the order of commit and notice
    // visible.
    explicit RecordingLink(db::Database& other) : m_other(other) {}
    int registerClient(const RegistrationRecord&) override { return 1; }
    int connectTo(int, const QByteArray&) override { return 1; }
    // Turns each notice into one line of the form number:rows in DBCMDS:phone on the card. A
    // notice sent after the commit gives "100:1:22-22"; sent before it, the second connection
    // would still find no DBCMDS row and the old phone, "100:0:11-11".
    int send(int, const SendHeader& header) override
    {
        // A body that cannot be parsed falls back to a default notice instead of reading an empty
        // optional, so a malformed notice shows up as an unexpected line in seen.
        const int n = CardChangedNotice::parse(header.body).value_or(CardChangedNotice{}).N;
        seen << QStringLiteral("%1:%2:%3")
                    .arg(n)
                    .arg(db::scalar(m_other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n})
                             .toInt())
                    .arg(db::scalar(m_other, QStringLiteral("select W_PHON from CLITAB where N=?"), {n})
                             .toString());
        return 1;
    }
    void close(int) override {}
    // One line for each notice, in the order sent, so a notice sent twice shows as two entries.
    QStringList seen;

private:
    // Not owned; the connection has to outlive the link.
    db::Database& m_other;
};

} // namespace

// Each test fills Fields and a State, calls BBSaveClick as the editor would, then checks four
// things: the result, the messages shown, the rows in the database and what was written back into
// Fields and State. QTest runs initTestCase() once, and init() and cleanup() around each test
// function and each of its data rows, so no test may count on rows left by another.
class TstUserCard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void init();

    void staffAdded();
    void refusals_data();
    void refusals();
    void duplicateNameAsks_data();
    void duplicateNameAsks();
    void duplicateNameYesStores();
    void duplicateNumberNamesThePersonFromParts_data();
    void duplicateNumberNamesThePersonFromParts();
    void noDepartmentAfterOneStoresNull();
    void typeChangeJournalsOnce();
    void quotesAndCyrillicStoredExactly();
    void phoneChangeRewritesCardAndNotifiesAfterCommit();
    void levelDecision_data();
    void levelDecision();
    void failureAtLastStatementWritesNothing();
    void failedAddStaysAnAdd();
    void cardAnnulledElsewhereIsRefused();
    void cardLockedElsewhereIsRefused();
    void validityHeldElsewhereIsRefused_data();
    void validityHeldElsewhereIsRefused();
    void photoHeldElsewhereIsRefused_data();
    void photoHeldElsewhereIsRefused();
    void cardIssuedElsewhereIsKept();
    void passChangedElsewhereIsKept_data();
    void passChangedElsewhereIsKept();
    void badValidityTimeWritesNothing();
    void validityReplaced();
    void silhouetteStored();
    void bitmapStoredAsJpegOnCard();
    void unconvertiblePictureWritesNothing();
    void doorsChangedJournalled();

private:
    // Built anew for each save, so a test that replaces m_send or changes the session beforehand
    // has its change taken into account.
    CardDesk env() { return CardDesk{*m_db, m_session, m_messages, m_clock, m_send}; }
    Fields staff(const QString& f, const QString& number) const;
    Fields outside(const QString& f, const QString& number) const;
    // Adds through the save; the state after it.
    State add(Fields f);
    // A person with card 100 (level, status) loaded as the editor loads it.
    State withCard(Fields& f, int level = 7, int status = csIssued, int n = 100);
    // Reads through m_db, the connection the save itself uses. Anything that must be seen from
    // outside goes through m_other.
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(*m_db, sql, params).toInt();
    }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(*m_db, sql, params);
    }
    // A text picture of the tables a save writes to; equal before and after means that a refused
    // or failed save left no trace in what it covers.
    QString tableDump();

    // Declared first and therefore destroyed last: the two connections and the ini file go before
    // the test database they belong to.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // Plays the other workstation: its changes and locks reach the save as those of a foreign
    // connection.
    std::unique_ptr<db::Database> m_other;
    // Owned here, while m_session keeps a raw pointer to it; m_session is declared later and so is
    // destroyed first.
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    // A fixed time, so that nothing the save derives from the clock depends on when the tests run.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
    // Card numbers passed to m_send, in order. Empty means that no notice went out.
    QList<int> m_sent;
    // How the save sends its notice. Normally it records into m_sent;
    // phoneChangeRewritesCardAndNotifiesAfterCommit() swaps it for real sending through a link and
    // puts it back.
    NoticeSender m_send;
};

void TstUserCard::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_other = m_t->connect();
    // Kept in the folder of the test database, so the settings a save remembers never touch those
    // of an installed program.
    m_ini = std::make_unique<IniFile>(m_t->folder() + QStringLiteral("/Velcora.INI"));
    m_session.Ini = m_ini.get();
    m_session.OperFio = QStringLiteral("Петров П.П.");
    // Has to exist before the two triggers below, which name it.
    m_db->execute(QStringLiteral("create exception E_REFUSED 'refused by the test'"));
    // Makes the card-change row for card 666 fail, and no other.
    // failureAtLastStatementWritesNothing() uses that number to break a save that has already
    // written other rows.
    m_db->execute(QStringLiteral("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
                                 "begin if (new.RECN = 666) then exception E_REFUSED; end"));
    // Fails the insert of a person whose stored surname is exactly 'Сбой'. The comparison is on
    // the whole name, so 'Сбойко' passes; failedAddStaysAnAdd() needs both cases.
    m_db->execute(QStringLiteral("create trigger T_PERSONNEL_REFUSE for PERSONNEL active before insert as "
                                 "begin if (new.F_NAME = 'Сбой') then exception E_REFUSED; end"));
    // Set once here and not in init(), so a test that replaces it must restore it itself.
    m_send = [this](int n) {
        m_sent << n;
        return 1;
    };
}

void TstUserCard::init()
{
    // Tests use bare counts and selects without a where clause, such as count(*) from PERSONNEL,
    // which hold only if each test begins with these tables empty.
    for (const char* t : {"DBCMDS", "HIST_USER", "HIST_PCARD", "PERSONNEL", "PERSONNEL_PHOTOS", "CLITAB",
                          "CLIDOORACCESS", "DOORSTAB", "CLI_EXPIRE", "PHOTOS", "PHOTOS_BIG", "DEPARTMENT",
                          "PROFESSION", "AlienOrg", "CLITYPES"})
        m_db->execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    // The row with PLANT_ID 0 is spared, because people from outside organisations can be stored
    // with plant 0.
    m_db->execute(QStringLiteral("delete from PLANTS where PLANT_ID<>0"));
    // The two plants have different firms, 7 and 8. The firm written to a card is thus traceable
    // to the person's plant: plant 1 must give FIRM_ID 7.
    m_db->execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 7)"));
    m_db->execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Фабрика', 8)"));
    m_db->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (10, 'Цех', 1)"));
    m_db->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (11, 'Склад', 1)"));
    m_db->execute(
        QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (20, 'Токарь', 1)"));
    m_db->execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (30, 'Ромашка')"));
    // Types 1 and 3 carry INDICATION '1' and type 2 carries '0'. Changing a person from 1 to 3
    // therefore changes the type but keeps the indication.
    m_db->execute(
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (1, 'Штатный', '1')"));
    m_db->execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (2, 'Сторонний', '0')"));
    m_db->execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (3, 'Временный', '1')"));
    // Doors 1 to 3 have to be there for the door lists used by the door and failure tests.
    for (int n : {1, 2, 3})
        m_db->execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                      {n, QStringLiteral("Турникет %1").arg(n)});
    // Full rights by default; refusals() takes them away for some rows, so they are set again
    // before each test.
    m_session.IsSuperAdmin = true;
    m_session.OperPlantId = 1;
    m_messages.clear();
    m_messages.answers.clear();
    // Any question without a scripted answer gets Yes, so preparing people with equal names goes
    // through. A test that wants a refusal scripts No itself.
    m_messages.defaultAnswer = IMessages::Answer::Yes;
    m_sent.clear();
    // Forgets the type and organisation remembered by earlier saves; a value found later was
    // written by the test that reads it.
    m_ini->eraseSection(section());
}

// A staff member who passes all checks as long as the name and number are new. The ids refer to
// rows made by init(): plant 1, department 10, profession 20.
Fields TstUserCard::staff(const QString& f, const QString& number) const
{
    Fields x;
    x.cliKind = 1;
    x.fName = f;
    x.sName = QStringLiteral("Иван");
    x.mName = QStringLiteral("Иванович");
    x.plantId = 1;
    x.depId = 10;
    x.jobId = 20;
    x.jobText = QStringLiteral("Токарь");
    x.number = number;
    // The same phone that withCard() writes on the card, so person and card agree until a test
    // changes it.
    x.workPhone = QStringLiteral("11-11");
    x.status = 0;
    return x;
}

// Starts from staff() and swaps department and profession for an organisation and a job typed as
// text. The plant stays 1 unless the test sets another.
Fields TstUserCard::outside(const QString& f, const QString& number) const
{
    Fields x = staff(f, number);
    x.cliKind = 2;
    x.depId.reset();
    x.jobId.reset();
    x.jobText.clear();
    x.orgId = 30;
    x.alJob = QStringLiteral("Монтажник");
    return x;
}

// Takes the fields by value: the name as tidied by the save does not get back to the caller. A
// failed save is only logged, not asserted, and leaves the returned State without a person, so the
// calling test fails at its own checks.
State TstUserCard::add(Fields f)
{
    State s;
    const SaveResult r = BBSaveClick(env(), f, s, {}, {});
    if (!r.saved)
        qWarning() << m_messages.texts();
    // Drops the messages of the preparation, so that texts() later holds those of the save under
    // test alone.
    m_messages.clear();
    return s;
}

// Saves the person first, then writes the card with plain SQL and brings f and s into line with
// it. A save straight afterwards finds nothing changed, so each test alters exactly what it is
// about. The card number matters: 666 hits the refusing trigger.
State TstUserCard::withCard(Fields& f, int level, int status, int n)
{
    State s = add(f);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, W_PHON) "
                                 "values (?, ?, ?, ?, ?, '11-11')"),
                  {n, 0x1A2B, QStringLiteral("00001A2B"), f.fName, level});
    // The link in PERSONNEL and the open history row below, which has no DATE_END, belong
    // together; tests that move the card on another workstation change both as well.
    m_db->execute(QStringLiteral("update PERSONNEL set CLI_N=?, CARD_STS=? where USER_ID=?"),
                  {n, status, s.UID});
    m_db->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) "
                                 "values (gen_id(GEN_HIST_PCARD, 1), ?, ?, '01.01.2024', ?)"),
                  {s.UID, n, status});
    f.status = status;
    f.level = level;
    f.cardHex = QStringLiteral("00001A2B");
    s.CliN = n;
    // Read after all the rows are in place, because these two snapshots are what the editor
    // believes is stored. Taken earlier they would differ from the database, and the save would
    // refuse the card as changed elsewhere.
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    s.shown = readCardSnapshot(tr, n);
    s.shownPass = readPersonPass(tr, s.UID);
    tr.commit();
    return s;
}

// Joins the row counts of nine tables with the phone and card of each person and the phone, level
// and name of each card. Other columns are not in it: a photo replaced by another leaves the text
// the same, so tests about such values query them as well.
QString TstUserCard::tableDump()
{
    QStringList out;
    for (const char* t : {"PERSONNEL", "PERSONNEL_PHOTOS", "CLITAB", "CLIDOORACCESS", "CLI_EXPIRE", "PHOTOS",
                          "PHOTOS_BIG", "HIST_USER", "DBCMDS"})
        out << QStringLiteral("%1=%2")
                   .arg(QString::fromLatin1(t))
                   .arg(count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(t))));
    // In SQL joining text with NULL gives NULL, and list() skips NULLs. Without the coalesce a
    // person with no card would drop out of the text.
    out << value(QStringLiteral("select list(W_PHONE||':'||coalesce(CLI_N, 0)) from PERSONNEL")).toString();
    out << value(QStringLiteral("select list(W_PHON||':'||LEVEL_KD||':'||F_NAME) from CLITAB")).toString();
    return out.join(QLatin1Char(' '));
}

// The surname is typed with leading blanks and a small letter; the save tidies it to "Иванов" and
// hands the tidied form back in f.
void TstUserCard::staffAdded()
{
    Fields f = staff(QStringLiteral("  иванов"), QStringLiteral("Т-1"));
    State s;
    const SaveResult r = BBSaveClick(env(), f, s, {}, {});
    QVERIFY(r.saved);
    QCOMPARE(m_messages.texts(), QStringList{Done});
    QCOMPARE(f.fName, QStringLiteral("Иванов"));
    // After a successful add the State describes a stored person: it has an id, is no longer new
    // and knows the stored type. Later saves with the same State depend on this.
    QVERIFY(s.UID > 0);
    QVERIFY(!s.NewCard);
    QCOMPARE(s.CliTp, 1);
    // The row is compared as one string. Columns that may be NULL are wrapped in coalesce, since a
    // single NULL would turn the whole string into NULL. Staff have no NUM and no ORG_ID, and a
    // new person has status 0 and no card.
    QCOMPARE(
        value(QStringLiteral("select F_NAME||'|'||INDICATION||'|'||DEPARTMENT_ID||'|'||PROFESSION_ID||'|'||"
                             "TABN||'|'||coalesce(NUM, 'null')||'|'||coalesce(ORG_ID, 'null')||'|'||"
                             "PLANT_ID||'|'||CARD_STS||'|'||coalesce(CLI_N, 'null') from PERSONNEL "
                             "where USER_ID=?"),
              {s.UID})
            .toString(),
        QStringLiteral("Иванов|1|10|20|Т-1|null|null|1|0|null"));
    // Exactly one journal entry: a second would appear in the list after a comma. UIN carries the
    // staff number.
    QCOMPARE(
        value(QStringLiteral("select list(COD_EVENT||':'||EVENT_||':'||UIN||':'||USER_ID) from HIST_USER"))
            .toString(),
        QStringLiteral("1:добавление пользователя Иванов Иван Иванович:Т-1:%1").arg(s.UID));
    QCOMPARE(m_ini->readInteger(section(), keyNewCliTp(), 0), 1);
    // Without a card there is nobody to notify.
    QVERIFY(m_sent.isEmpty());
}

// The column rows is the number of people in PERSONNEL after the save, counting the one stored
// beforehand when existing is true. Whether the save should succeed is not a column of its own; it
// follows from the message.
void TstUserCard::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("plant");
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");

    const QString emptyNumber =
        QStringLiteral("Табельный номер сотрудника не может быть пустым! Запись не возможна.");
    QTest::newRow("staff with empty number") << 1 << QString() << 1 << true << false << emptyNumber << 0;
    // A number of blanks alone counts as empty.
    QTest::newRow("staff with blank number")
        << 1 << QStringLiteral("  ") << 1 << true << false << emptyNumber << 0;
    // The number is required of staff only; a person from outside may be stored without one.
    QTest::newRow("outside with empty number stored") << 2 << QString() << 0 << true << false << Done << 1;
    QTest::newRow("no type") << -1 << QStringLiteral("1") << 1 << true << false
                             << QStringLiteral("Тип пользователя не определен! Запись не возможна.") << 0;
    QTest::newRow("duplicate number")
        << 1 << QStringLiteral("Т-1") << 1 << true << true
        << QStringLiteral("Сотрудник с табельным номером Т-1 уже существует! ФИО сотрудника - Петров Пётр "
                          "Петрович. Запись не возможна.")
        << 1;
    // Staff numbers have to be unique within a plant, not across plants: Т-1 in plant 1 and Т-1 in
    // plant 2 make two rows.
    QTest::newRow("same number in another plant")
        << 1 << QStringLiteral("Т-1") << 2 << true << true << Done << 2;
    // The operator's plant is 1, so plant 2 is refused without the super-administrator right and
    // plant 1, in the next row, is accepted.
    QTest::newRow("other plant of a non-superadmin")
        << 1 << QStringLiteral("Т-2") << 2 << false << false
        << QStringLiteral("Вы пытаетесь перевести сотрудника на предприятие, с которым не имеете права "
                          "работать! Обратитесь к Администратору программы.")
        << 0;
    QTest::newRow("own plant of a non-superadmin")
        << 1 << QStringLiteral("Т-2") << 1 << false << false << Done << 1;
}

void TstUserCard::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, number);
    QFETCH(int, plant);
    QFETCH(bool, superAdmin);
    QFETCH(bool, existing);
    QFETCH(QString, message);
    QFETCH(int, rows);
    // Stored while the session still has the full rights from init(); the rights of the data row
    // are applied only afterwards.
    if (existing) {
        Fields first = staff(QStringLiteral("Петров"), QStringLiteral("Т-1"));
        first.sName = QStringLiteral("Пётр");
        first.mName = QStringLiteral("Петрович");
        add(first);
    }
    m_session.IsSuperAdmin = superAdmin;
    Fields f =
        kind == 2 ? outside(QStringLiteral("Сидоров"), number) : staff(QStringLiteral("Сидоров"), number);
    // Needed for the row without a type: -1 takes the staff() branch above and gets its real kind
    // here.
    f.cliKind = kind;
    f.plantId = plant;
    // Department 10 belongs to plant 1, so it is cleared for plant 2.
    if (plant == 2)
        f.depId.reset();
    State s;
    const QString before = tableDump();
    const SaveResult r = BBSaveClick(env(), f, s, {}, {});
    QCOMPARE(m_messages.texts(), QStringList{message});
    // A row succeeds exactly when its expected message is the success text.
    QCOMPARE(r.saved, message == Done);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), rows);
    // A refused add must leave the State as it was, new and with id 0, or the operator's next
    // attempt would be taken for a change of a person who does not exist.
    if (!r.saved) {
        QCOMPARE(tableDump(), before);
        QVERIFY(s.NewCard);
        QCOMPARE(s.UID, 0);
    }
    // For a person from outside TABN stays NULL and the organisation and typed job are stored. NUM
    // is read with an empty string in place of NULL, so the check accepts either form of an empty
    // number.
    if (kind == 2 && r.saved)
        QCOMPARE(
            value(QStringLiteral(
                      "select coalesce(TABN, 'null')||'|'||coalesce(NUM, '')||'|'||ORG_ID||'|'||JOB||'|'||"
                      "PLANT_ID||'|'||coalesce(DEPARTMENT_ID, 'null') from PERSONNEL"))
                .toString(),
            QStringLiteral("null||30|Монтажник|0|null"));
}

// The column where holds the words that end the question. They describe the place of the person
// already stored, and there is a general wording for when the department or organisation is not
// set.
void TstUserCard::duplicateNameAsks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withPlace");
    QTest::addColumn<QString>("where");

    QTest::newRow("department") << 1 << true << QStringLiteral("отделе Цех");
    QTest::newRow("staff") << 1 << false << QStringLiteral("штате");
    QTest::newRow("organisation") << 2 << true << QStringLiteral("организации \"Ромашка\"");
    QTest::newRow("outside organisation") << 2 << false << QStringLiteral("сторонней организации");
}

void TstUserCard::duplicateNameAsks()
{
    QFETCH(int, kind);
    QFETCH(bool, withPlace);
    QFETCH(QString, where);
    Fields first = kind == 1 ? staff(QStringLiteral("Иванов"), QStringLiteral("1"))
                             : outside(QStringLiteral("Иванов"), {});
    // Both are cleared, whichever the kind uses, so that the general wording is chosen.
    if (!withPlace) {
        first.depId.reset();
        first.orgId.reset();
    }
    add(first);
    const QString before = tableDump();
    // The newcomer is staff in all rows, even when the namesake is from outside, so the name check
    // has to look across both kinds. The blank and the small letter show that it works on the
    // tidied name, and the different number keeps the number check quiet.
    Fields f = staff(QStringLiteral("иванов "), QStringLiteral("2"));
    State s;
    // No turns the question into a refusal, after which nothing may have been written.
    m_messages.answers = {IMessages::Answer::No};
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Сотрудник Иванов Иван Иванович уже существует в ") + where +
                         QStringLiteral(". Продолжить сохранение?")});
    QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Question);
    QCOMPARE(tableDump(), before);
    // The tidied name comes back in f even though the save was declined.
    QCOMPARE(f.fName, QStringLiteral("Иванов"));
}

// The messages about a number another person has name that person by the
// parts of the name there are (a NULL patronymic left out).
void TstUserCard::duplicateNumberNamesThePersonFromParts_data()
{
    // Chooses who is being saved: a new staff member, one already stored who takes another's
    // number, or a new person from outside.
    QTest::addColumn<QString>("look");
    QTest::addColumn<QString>("message");
    QTest::newRow("new staff") << "new staff"
                               << QStringLiteral("Сотрудник с табельным номером Т-1 уже существует! ФИО "
                                                 "сотрудника - Петров Пётр. Запись не возможна.");
    QTest::newRow("stored staff") << "stored staff"
                                  << QStringLiteral("Сотрудник с табельным номером Т-1 уже существует! ФИО "
                                                    "сотрудника - Петров Пётр. Запись не возможна.");
    // This person has a surname alone, so the message must show no gaps for the missing parts.
    QTest::newRow("new outside") << "new outside"
                                 << QStringLiteral("В этой организации уже существует сотрудник с номером "
                                                   "карты 77 ! ФИО сотрудника - Петрова. Продолжить запись?");
}

void TstUserCard::duplicateNumberNamesThePersonFromParts()
{
    QFETCH(QString, look);
    QFETCH(QString, message);
    // Written with SQL directly so that the patronymic can be a real NULL. The second row has
    // neither first name nor patronymic.
    m_db->execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, TABN, "
                       "CLI_KIND, PLANT_ID) values (90, '1', 'Петров', 'Пётр', null, 'Т-1', 1, 1)"));
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, NUM, ORG_ID, CLI_KIND, "
                                 "PLANT_ID) values (91, '0', 'Петрова', '77', 30, 2, 0)"));
    State s;
    Fields f = staff(QStringLiteral("Сидоров"), QStringLiteral("Т-1"));
    // The person is stored under Т-2 first, while f keeps Т-1. With the State returned by add()
    // the save is then a change of an existing person that runs into the number of person 90.
    if (look == QLatin1String("stored staff")) {
        Fields other = staff(QStringLiteral("Сидоров"), QStringLiteral("Т-2"));
        s = add(other);
    } else if (look == QLatin1String("new outside")) {
        f = outside(QStringLiteral("Сидоров"), QStringLiteral("77"));
    }
    // Matters for the person from outside, where a taken number is a question. For staff it is a
    // plain refusal, whatever the answer.
    m_messages.answers = {IMessages::Answer::No};
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.texts(), QStringList{message});
}

// Two questions in turn. The same number in the same organisation is declined, so Петров is not
// stored; then a second Иванов with number 78 raises the question about the name, which is
// answered Yes.
void TstUserCard::duplicateNameYesStores()
{
    add(outside(QStringLiteral("Иванов"), QStringLiteral("77")));
    Fields f = outside(QStringLiteral("Петров"), QStringLiteral("77"));
    State s;
    m_messages.answers = {IMessages::Answer::No};
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.last(),
             QStringLiteral("В этой организации уже существует сотрудник с номером карты 77 ! "
                            "ФИО сотрудника - Иванов Иван Иванович. Продолжить запись?"));
    m_messages.clear();
    Fields g = outside(QStringLiteral("Иванов"), QStringLiteral("78"));
    // The declined save left s unused, so the same State serves for a new person here.
    QVERIFY(BBSaveClick(env(), g, s, {}, {}).saved);
    // The question about the name and the success message; number 78 is free and adds no question.
    QCOMPARE(m_messages.texts().size(), 2);
    QCOMPARE(m_messages.last(), Done);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 2);
    // The organisation and type of the last person added are remembered in the ini file.
    QCOMPARE(m_ini->readInteger(section(), keyNewOrg(), 0), 30);
    QCOMPARE(m_ini->readInteger(section(), keyNewCliTp(), 0), 2);
}

// The first person has a department and a profession, the second has neither. Nothing may carry
// over from one save to the next: both columns must be NULL.
void TstUserCard::noDepartmentAfterOneStoresNull()
{
    add(staff(QStringLiteral("Иванов"), QStringLiteral("1")));
    Fields f = staff(QStringLiteral("Петров"), QStringLiteral("2"));
    f.depId.reset();
    f.jobId.reset();
    const State s = add(f);
    QCOMPARE(
        value(QStringLiteral("select coalesce(DEPARTMENT_ID, 'null')||'|'||coalesce(PROFESSION_ID, 'null') "
                             "from PERSONNEL where USER_ID=?"),
              {s.UID})
            .toString(),
        QStringLiteral("null|null"));
}

// The first save changes type 1 to 3 and journals it. The second, with CliTp already 3, must add
// no further entry; it would show as a second item in the list.
void TstUserCard::typeChangeJournalsOnce()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("1"));
    State s = add(f);
    f.cliKind = 3;
    QVERIFY(BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(s.CliTp, 3);
    QVERIFY(BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(
        value(QStringLiteral("select list(EVENT_||':'||UIN||':'||USER_ID) from HIST_USER where COD_EVENT=15"))
            .toString(),
        QStringLiteral("новый тип пользователя - Временный:1:%1").arg(s.UID));
    QCOMPARE(value(QStringLiteral("select CLI_KIND from PERSONNEL")).toInt(), 3);
}

// Quotes and SQL text in the fields must be stored as data, character for character. The surname
// also shows that the first letter is capitalised when an apostrophe follows it.
void TstUserCard::quotesAndCyrillicStoredExactly()
{
    Fields f = staff(QStringLiteral("о'Брайен \"Ёж\""), QStringLiteral("Т'1; drop table X"));
    // 150 Cyrillic letters come back as 100: the text is cut to the column's length, counted in
    // characters and not in bytes.
    f.registration = QString(150, QChar(0x0416));
    f.address = QStringLiteral("ул. \"Щорса\", 5'");
    const State s = add(f);
    QCOMPARE(value(QStringLiteral("select F_NAME from PERSONNEL where USER_ID=?"), {s.UID}).toString(),
             QStringLiteral("О'Брайен \"Ёж\""));
    QCOMPARE(value(QStringLiteral("select TABN from PERSONNEL")).toString(),
             QStringLiteral("Т'1; drop table X"));
    QCOMPARE(value(QStringLiteral("select H_ADDR from PERSONNEL")).toString(),
             QStringLiteral("ул. \"Щорса\", 5'"));
    QCOMPARE(value(QStringLiteral("select REGISTRATION from PERSONNEL")).toString(),
             QString(100, QChar(0x0416)));
}

// Changing the phone alone must rewrite the whole card row from the person's data, write a single
// DBCMDS row and send the notice only once both are committed.
void TstUserCard::phoneChangeRewritesCardAndNotifiesAfterCommit()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    // 60 characters, to show that the card row keeps the first 50.
    f.issued = QString(60, QLatin1Char('x'));
    State s = withCard(f);
    RecordingLink link(*m_other);
    m_session.LinkHandle = 1;
    // Sends through the real ipnsend() to the recording link, so what is checked is the notice as
    // it would reach the server.
    m_send = [this, &link](int n) { return ipnsend(link, m_session, m_messages, n); };
    // The function set above refers to the local link, which is gone when the test returns, and
    // init() does not reset m_send. The guard also runs when a failed comparison leaves the test
    // early.
    const auto restore = qScopeGuard([this] {
        m_send = [this](int n) {
            m_sent << n;
            return 1;
        };
        m_session.LinkHandle = 0;
    });
    f.workPhone = QStringLiteral("22-22");
    const SaveResult r = BBSaveClick(env(), f, s, {}, {});
    QVERIFY(r.saved);
    QCOMPARE(m_messages.texts(), QStringList{Done});
    // One notice, and at that moment the other connection already saw the DBCMDS row and the new
    // phone.
    QCOMPARE(link.seen, QStringList{QStringLiteral("100:1:22-22")});
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS where TABN=3 and RECN=100 and ACT=2")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 1);
    // The card holds names where the person holds ids: department 10 becomes Цех, profession 20
    // Токарь, type 1 Штатный in PURPOSE. The last value, 7, is the firm of plant 1. A NULL in any
    // of these columns would empty the whole string.
    QCOMPARE(
        value(QStringLiteral(
                  "select "
                  "F_NAME||'|'||S_NAME||'|'||M_NAME||'|'||NUMBER_||'|'||DEPAR||'|'||JOB||'|'||CLI_KIND||'|'||"
                  "LEVEL_KD||'|'||LOST_KD||'|'||ISSUED||'|'||W_PHON||'|'||PURPOSE||'|'||OFF_KD||'|'||BLOCK||'"
                  "|'||"
                  "FIRM_ID from CLITAB where N=100"))
            .toString(),
        QStringLiteral("Иванов|Иван|Иванович|Т-5|Цех|Токарь|1|7|0|%1|22-22||Штатный|0|7")
            .arg(QString(50, QLatin1Char('x'))));
    QCOMPARE(value(QStringLiteral("select W_PHONE||'|'||CLI_N from PERSONNEL")).toString(),
             QStringLiteral("22-22|100"));
    // Nothing else changed: no level, door, validity or photo rows.
    QCOMPARE(count(QStringLiteral("select count(*) from HIST_USER where COD_EVENT<>1")), 0);
}

// stored is the level on the card when the editor loads it and typed the level entered. field and
// card are the levels expected afterwards in the editor and in CLITAB, and events5 the number of
// journal entries for a level change.
void TstUserCard::levelDecision_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("events5");

    // Level 32 goes with a blocked card, and blocking has its own button. Typed for an issued card
    // it is turned back to the stored 7, and nothing is journalled.
    QTest::newRow("issued, 32 refused")
        << 1 << 7 << 32 << QStringLiteral("Для блокировки пропуска используйте кнопку \"Заблокировать\"!")
        << 7 << 7 << 0;
    QTest::newRow("blocked, 5 refused")
        << 2 << 32 << 5
        << QStringLiteral("Для разблокирования пропуска используйте кнопку \"Разблокировать\"!") << 32 << 32
        << 0;
    QTest::newRow("issued, 7 accepted") << 1 << 5 << 7 << QString() << 7 << 7 << 1;
    // The level stays 32, yet an entry is written: the flag that the level was touched decides,
    // not a difference in the number.
    QTest::newRow("blocked, 32 kept") << 2 << 32 << 32 << QString() << 32 << 32 << 1;
}

void TstUserCard::levelDecision()
{
    QFETCH(int, status);
    QFETCH(int, stored);
    QFETCH(int, typed);
    QFETCH(QString, message);
    QFETCH(int, field);
    QFETCH(int, card);
    QFETCH(int, events5);
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f, stored, status);
    f.level = typed;
    // Tells the save that the operator touched the level; setting f.level alone does not stand for
    // that.
    s.FLevel = true;
    // Saved in all rows, the refused ones too: a wrong level costs a message and is put back,
    // while the rest of the card is still stored.
    QVERIFY(BBSaveClick(env(), f, s, {}, {}).saved);
    QStringList expected{Done};
    // The remark about the level comes before the success message.
    if (!message.isEmpty())
        expected.prepend(message);
    QCOMPARE(m_messages.texts(), expected);
    if (!message.isEmpty())
        QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Information);
    QCOMPARE(f.level, field);
    QCOMPARE(value(QStringLiteral("select LEVEL_KD from CLITAB where N=100")).toInt(), card);
    QCOMPARE(count(QStringLiteral("select count(*) from HIST_USER where COD_EVENT=5")), events5);
    if (events5)
        QCOMPARE(
            value(QStringLiteral("select EVENT_||'|'||NUM_KD from HIST_USER where COD_EVENT=5")).toString(),
            QStringLiteral("новый уровень доступа - %1|00001A2B").arg(card));
    // After the commit the flag is cleared and the snapshot takes the new level, so the next save
    // does not mistake its own earlier change for a foreign one.
    QVERIFY(!s.FLevel);
    QCOMPARE(s.shown.level, card);
}

// Everything that can change does so at once, and the DBCMDS row for card 666 is then refused by
// the trigger. All the rows written before it have to be undone together.
void TstUserCard::failureAtLastStatementWritesNothing()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f, 5, csIssued, 666);
    f.workPhone = QStringLiteral("99-99");
    f.level = 9;
    f.expDate = QDate(2025, 1, 1);
    f.expTime = QStringLiteral("12:30");
    // All four flags are set, so the save has level, validity, photo and door changes to take back
    // along with the phone.
    s.FLevel = s.FExp = s.FPhoto = s.FDoor = true;
    DoorList doors{{{1, QStringLiteral("Турникет 1"), 0}, {2, QStringLiteral("Турникет 2"), 0}},
                   {true, true},
                   QString()};
    const State before = s;
    const QString tables = tableDump();
    const SaveResult r = BBSaveClick(env(), f, s, doors, Picture{{}, photo::noPhotoJpeg()});
    QVERIFY(!r.saved);
    // One message, which carries the database's own text after the common heading, and no success
    // message beside it.
    QCOMPARE(m_messages.texts().size(), 1);
    QVERIFY2(m_messages.last().startsWith(QStringLiteral("Ошибка при записи данных:\n")),
             qPrintable(m_messages.last()));
    QVERIFY(m_messages.last().contains(QStringLiteral("refused by the test")));
    QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(tableDump(), tables);
    // A notice for a change that was rolled back would make the server read the old data.
    QVERIFY(m_sent.isEmpty());
    // The flags stay set, so that a repeated save still writes these parts.
    QVERIFY(s.FLevel && s.FExp && s.FPhoto && s.FDoor);
    QCOMPARE(s.UID, before.UID);
    QCOMPARE(s.CliTp, before.CliTp);
}

// "сбой" is tidied to "Сбой" before the insert, which is what makes the trigger refuse it.
void TstUserCard::failedAddStaysAnAdd()
{
    Fields f = staff(QStringLiteral("сбой"), QStringLiteral("Т-9"));
    State s;
    const SaveResult r = BBSaveClick(env(), f, s, {}, {});
    QVERIFY(!r.saved);
    QVERIFY(m_messages.last().startsWith(QStringLiteral("Ошибка при записи данных:\n")));
    QVERIFY(!m_messages.texts().contains(Done));
    // Were the State already marked as stored, the next attempt would try to change a person who
    // was never written.
    QVERIFY(s.NewCard);
    QCOMPARE(s.UID, 0);
    QCOMPARE(count(QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 0);
    // Once the cause is gone the same fields are stored as a new person.
    m_messages.clear();
    // Differs from the name the trigger refuses, so the same State and fields now go through.
    f.fName = QStringLiteral("Сбойко");
    QVERIFY(BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL")), 1);
}

// Covers a card that was taken back and a card that was then given to somebody else. In both cases
// s still shows card 100 as Иванов's, and saving would overwrite a card that is no longer his.
void TstUserCard::cardAnnulledElsewhereIsRefused()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    // Another workstation annuls the card after the editor loaded it.
    m_other->execute(QStringLiteral("update PERSONNEL set CLI_N=null, CARD_STS=0"));
    m_other->execute(QStringLiteral("update HIST_PCARD set DATE_END='02.01.2024' where DATE_END is null"));
    m_other->execute(QStringLiteral("update CLITAB set F_NAME='Свободная карта', LEVEL_KD=32 where N=100"));
    // Taken after the other workstation's changes, so the comparison shows what this save did and
    // nothing else.
    const QString tables = tableDump();
    f.workPhone = QStringLiteral("33-33");
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.texts(), QStringList{staleCardText()});
    // The other tests compare with staleCardText() itself; here its wording is pinned down once.
    QCOMPARE(staleCardText(), QStringLiteral("Карта пользователя изменена на другом рабочем месте! Запись не "
                                             "выполнена. Откройте карточку заново."));
    QCOMPARE(tableDump(), tables);
    QVERIFY(m_sent.isEmpty());

    // Reissued to somebody else: refused the same way.
    m_messages.clear();
    const State other = add(staff(QStringLiteral("Петров"), QStringLiteral("Т-6")));
    m_other->execute(QStringLiteral("update PERSONNEL set CLI_N=100, CARD_STS=1 where USER_ID=?"),
                     {other.UID});
    m_other->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) "
                                    "values (gen_id(GEN_HIST_PCARD, 1), ?, 100, '03.01.2024', 1)"),
                     {other.UID});
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.texts(), QStringList{staleCardText()});
    // Card 100 still belongs to one person: the refused save did not link it to Иванов again.
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL where CLI_N=100")), 1);
}

void TstUserCard::cardLockedElsewhereIsRefused()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    // Holds the lock on card 100 from the second connection. The object has to live until the end
    // of the test, since the save must meet the lock.
    CardChange elsewhere(*m_other, {});
    elsewhere.lock(100);
    f.workPhone = QStringLiteral("44-44");
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(
        m_messages.texts(),
        QStringList{QStringLiteral("Карта сейчас изменяется на другом рабочем месте! Повторите операцию.")});
    QVERIFY(m_sent.isEmpty());
}

void TstUserCard::validityHeldElsewhereIsRefused_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("validity row changed elsewhere") << true;
    QTest::newRow("validity row added elsewhere") << false;
}

// Another workstation holds the card's validity row, not the card's row (a
// write of its own not committed yet): the save is told as a busy card and
// writes nothing.
void TstUserCard::validityHeldElsewhereIsRefused()
{
    QFETCH(bool, stored);
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    // With a row already there the conflict is over changing it; without one, both sides try to
    // insert a row for the same card.
    if (stored)
        m_db->execute(
            QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (100, '01.01.2020')"));
    // Taken before the other transaction begins, so it also serves as the expected state once that
    // transaction is rolled back.
    const QString tables = tableDump();
    db::Transaction held(*m_other);
    held.start();
    if (stored)
        db::Query(held, QStringLiteral("update CLI_EXPIRE set EXPDATETIME = '01.02.2025' where CLI_N = 100"))
            .exec();
    else
        db::Query(held,
                  QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (100, '01.02.2025')"))
            .exec();
    f.workPhone = QStringLiteral("44-44");
    f.expDate = QDate(2025, 6, 7);
    f.expTime = QStringLiteral("10:00");
    s.FExp = true;
    const State before = s;
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.texts(), QStringList{CardChange::busyText()});
    // Shown as a warning and not as an error: the operator is to try again, nothing is broken.
    QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Warning);
    // The flag and the id survive the refusal, which is what lets the identical call further down
    // succeed.
    QVERIFY(s.FExp);
    QCOMPARE(s.UID, before.UID);
    held.rollback();
    QCOMPARE(tableDump(), tables);
    QVERIFY(m_sent.isEmpty());
    // Once the other workstation is done, the same save goes through.
    m_messages.clear();
    QVERIFY(BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=100")).toDateTime(),
             QDateTime(QDate(2025, 6, 7), QTime(10, 0)));
}

// The rows without a card matter: there is no card to lock then, so the conflict is met on the
// photo row itself and must still be told in the same words.
void TstUserCard::photoHeldElsewhereIsRefused_data()
{
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("stored");
    QTest::newRow("no card, photo row added elsewhere") << false << false;
    QTest::newRow("no card, photo row changed elsewhere") << false << true;
    QTest::newRow("card, photo row added elsewhere") << true << false;
    QTest::newRow("card, photo row changed elsewhere") << true << true;
}

// Another workstation writes the person's photo row and has not committed:
// the save is told as a busy card, in Russian, and writes nothing; once the
// other is done, the same save goes through.
void TstUserCard::photoHeldElsewhereIsRefused()
{
    QFETCH(bool, card);
    QFETCH(bool, stored);
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = card ? withCard(f) : add(f);
    if (stored)
        m_db->execute(QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (?, 'old')"),
                      {s.UID});
    m_messages.clear();
    const QString tables = tableDump();
    db::Transaction held(*m_other);
    held.start();
    db::Query(held, QString::fromLatin1(
                        stored ? "update PERSONNEL_PHOTOS set PHOTO = 'other' where USER_ID = ?"
                               : "insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (?, 'other')"))
        .exec({s.UID});
    const QByteArray silhouette = photo::noPhotoJpeg();
    s.FPhoto = true;
    QVERIFY(!BBSaveClick(env(), f, s, {}, Picture{{}, silhouette}).saved);
    QCOMPARE(m_messages.texts(), QStringList{CardChange::busyText()});
    QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Warning);
    QVERIFY(s.FPhoto);
    held.rollback();
    QCOMPARE(tableDump(), tables);
    // tableDump() counts photo rows but does not look inside them, so the old content is checked
    // separately.
    if (stored)
        QCOMPARE(value(QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=?"), {s.UID})
                     .toByteArray(),
                 QByteArray("old"));
    QVERIFY(m_sent.isEmpty());
    m_messages.clear();
    QVERIFY(BBSaveClick(env(), f, s, {}, Picture{{}, silhouette}).saved);
    QCOMPARE(
        value(QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=?"), {s.UID}).toByteArray(),
        silhouette);
}

// A State that shows no card must not be saved over a person who has one by now; that would wipe
// the new link.
void TstUserCard::cardIssuedElsewhereIsKept()
{
    // The editor shows no card; another workstation issues one meanwhile.
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = add(f);
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (100, 1, "
                                 "'00000001', 'Иванов', 5)"));
    m_other->execute(QStringLiteral("update PERSONNEL set CLI_N=100, CARD_STS=1 where USER_ID=?"), {s.UID});
    m_other->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) "
                                    "values (gen_id(GEN_HIST_PCARD, 1), ?, 100, '03.01.2024', 1)"),
                     {s.UID});
    f.workPhone = QStringLiteral("77-77");
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.texts(), QStringList{staleCardText()});
    // Card and status are still those from the other workstation, and the phone is the old one, so
    // no part of the person's row was written.
    QCOMPARE(value(QStringLiteral("select CLI_N||'|'||CARD_STS||'|'||W_PHONE from PERSONNEL")).toString(),
             QStringLiteral("100|1|11-11"));
}

// Three fields of the person's row that the card's own row does not show here; each by itself must
// be enough for the save to be refused.
void TstUserCard::passChangedElsewhereIsKept_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("changed");
    QTest::newRow("pass number") << "CELLPOSITION"
                                 << "С0009";
    QTest::newRow("lost count") << "LOST_KD"
                                << "2";
    QTest::newRow("issue date") << "GettingDATE"
                                << "01.02.2024";
}

// Another workstation changes the pass fields of the card the editor shows.
void TstUserCard::passChangedElsewhereIsKept()
{
    QFETCH(QString, column);
    QFETCH(QString, changed);
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    // The column name is put into the text because SQL takes parameters for values only; it comes
    // from the test's own data rows.
    m_other->execute(QStringLiteral("update PERSONNEL set %1=? where USER_ID=?").arg(column),
                     {changed, s.UID});
    const QString tables = tableDump();
    f.workPhone = QStringLiteral("66-66");
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.texts(), QStringList{staleCardText()});
    QCOMPARE(tableDump(), tables);
    const QVariant stored =
        value(QStringLiteral("select %1 from PERSONNEL where USER_ID=?").arg(column), {s.UID});
    // The date is compared as a date: 01.02.2024 is the first of February, day first. The others
    // are trimmed, so padding in the column does not matter.
    if (column == QLatin1String("GettingDATE"))
        QCOMPARE(stored.toDate(), QDate(2024, 2, 1));
    else
        QCOMPARE(stored.toString().trimmed(), changed);
    QVERIFY(m_sent.isEmpty());
    // Read again, the editor saves.
    m_messages.clear();
    // Reading the pass again is enough, since the card row itself was not touched; s.shown still
    // matches. This is what reopening the card does for the operator.
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    s.shownPass = readPersonPass(tr, s.UID);
    tr.commit();
    QVERIFY(BBSaveClick(env(), f, s, {}, {}).saved);
}

// Hour 25 does not exist. The phone is changed as well, to show that a bad time stops the whole
// save and not just the validity part.
void TstUserCard::badValidityTimeWritesNothing()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    f.expDate = QDate(2025, 1, 1);
    f.expTime = QStringLiteral("25:10");
    f.workPhone = QStringLiteral("55-55");
    s.FExp = true;
    const QString tables = tableDump();
    QVERIFY(!BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Некорректное время")});
    QCOMPARE(tableDump(), tables);
    QVERIFY(s.FExp);
}

void TstUserCard::validityReplaced()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    m_db->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (100, '01.01.2020')"));
    f.expDate = QDate(2025, 6, 7);
    // An input mask leaves underscores where nothing was typed. They are dropped, so "1_:3_" is
    // read as 1:3, stored as 01:03.
    f.expTime = QStringLiteral("1_:3_");
    s.FExp = true;
    QVERIFY(BBSaveClick(env(), f, s, {}, {}).saved);
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=100")).toDateTime(),
             QDateTime(QDate(2025, 6, 7), QTime(1, 3)));
    // The row from 2020 is replaced; a second row for the card would leave two validity dates.
    QCOMPARE(count(QStringLiteral("select count(*) from CLI_EXPIRE")), 1);
    QCOMPARE(value(QStringLiteral("select EVENT_ from HIST_USER where COD_EVENT=6")).toString(),
             QStringLiteral("новый срок действия карты пользователя по 07.06.2025 01:03"));
    QCOMPARE(m_sent, QList<int>{100});
}

// When the picture comes with its JPEG bytes, those bytes are stored unchanged. Encoding the image
// again would give different bytes and fail the comparison.
void TstUserCard::silhouetteStored()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = add(f);
    s.FPhoto = true;
    const QByteArray silhouette = photo::noPhotoJpeg();
    const QImage image = QImage::fromData(silhouette, "JPEG");
    QCOMPARE(image.size(), QSize(151, 168));
    QVERIFY(BBSaveClick(env(), f, s, {}, Picture{image, silhouette}).saved);
    QCOMPARE(
        value(QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=?"), {s.UID}).toByteArray(),
        silhouette);
    QCOMPARE(value(QStringLiteral("select EVENT_||'|'||USER_ID from HIST_USER where COD_EVENT=3")).toString(),
             QStringLiteral("изменение фотографии пользователя Иванов Иван Иванович|%1").arg(s.UID));
    QVERIFY(!s.FPhoto);
}

// The picture has an image but no bytes, so the save has to encode it. The old photo of the card
// is replaced, and the same bytes must reach all three photo tables.
void TstUserCard::bitmapStoredAsJpegOnCard()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    m_db->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (100, 'old')"));
    QImage bitmap(40, 50, QImage::Format_RGB32);
    bitmap.fill(QColor(200, 30, 30));
    s.FPhoto = true;
    QVERIFY(BBSaveClick(env(), f, s, {}, Picture{bitmap, {}}).saved);
    const QByteArray stored =
        value(QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=?"), {s.UID}).toByteArray();
    QBuffer buffer;
    buffer.setData(stored);
    QImageReader reader(&buffer);
    // The format is recognised from the content, which proves that real JPEG data was stored.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    QCOMPARE(back.size(), QSize(40, 50));
    // JPEG is lossy, so the red value 200 may come back slightly off; anything under 12 away
    // passes.
    QVERIFY(qAbs(qRed(back.pixel(20, 25)) - 200) < 12);
    QCOMPARE(value(QStringLiteral("select PHOTO from PHOTOS where CLI_N=100")).toByteArray(), stored);
    QCOMPARE(value(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=100")).toByteArray(), stored);
    QCOMPARE(m_sent, QList<int>{100});
}

// Neither image nor bytes: there is nothing to encode. The changed phone must not be stored
// either, and the photo flag stays set for another try.
void TstUserCard::unconvertiblePictureWritesNothing()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    s.FPhoto = true;
    f.workPhone = QStringLiteral("66-66");
    const QString tables = tableDump();
    QVERIFY(!BBSaveClick(env(), f, s, {}, Picture{}).saved);
    QCOMPARE(m_messages.texts().size(), 1);
    QVERIFY2(m_messages.last().startsWith(QStringLiteral("Ошибка записи фотографии: ")),
             qPrintable(m_messages.last()));
    QCOMPARE(tableDump(), tables);
    QVERIFY(s.FPhoto);
}

void TstUserCard::doorsChangedJournalled()
{
    Fields f = staff(QStringLiteral("Иванов"), QStringLiteral("Т-5"));
    State s = withCard(f);
    const QList<Door> list{{1, QStringLiteral("Турникет 1"), 0},
                           {2, QStringLiteral("Турникет 2"), 0},
                           {3, QStringLiteral("Турникет 3"), 0}};
    s.FDoor = true;
    const SaveResult r = BBSaveClick(env(), f, s, DoorList{list, {true, false, true}, QString()}, {});
    QVERIFY(r.saved);
    // The mask has one character per door, 1 where access is given: doors 1 and 3 of three give
    // "101".
    QCOMPARE(r.maskOld, QStringLiteral("101"));
    // On the card the same choice is a bit mask, door 1 in the lowest bit: 1 for door 1 plus 4 for
    // door 3 gives 5.
    QCOMPARE(value(QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=100")).toByteArray().left(1),
             QByteArray("\x05", 1));
    // Three journal entries for three doors, but a single DBCMDS row: the server is told once per
    // card, however many doors changed.
    QCOMPARE(count(QStringLiteral("select count(*) from HIST_USER where COD_EVENT=4")), 3);
    QCOMPARE(count(QStringLiteral("select count(*) from DBCMDS")), 1);
    QVERIFY(!s.FDoor);
}

void TstUserCard::cleanup()
{
    // Runs after each test and data row, failed ones included, so a save that leaves cards, people
    // and history at odds is caught even where the test did not look for it.
    testsupport::verifyCardInvariants(*m_db);
}

// The moc file has to be included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TstUserCard)
#include "tst_usercard.moc"
