// The guest cards without their windows, on a real database: the list's
// scope and search, marking a card lost, the editor's save in both door
// forms, its passages, the number change, and the Excel list read back
// from a headless office.

#include "../guestcardsupport.h"

#include "cards/passnumber.h"
#include "core/data/TMainDM.h"
#include "photo/pictops.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "tests/printing/officeprocesses.h"
#include "tests/support/filtervalues.h"
#include "visitors/guestcards/guestcards.h"

#include <QTemporaryDir>
#include <QTest>

using namespace guesttest;

namespace
{

// The second guest type, put into CLITYPES by setUp(). The "type changed, doors kept" row of
// save_data() spells it out as 21 in its expected text, so the two must change together.
constexpr int VipType = 21;

// Reads the card in a transaction of its own and ends it before returning. What comes back is a
// fixed copy: a test that updates the card afterwards holds a stale snapshot, which is how save()
// plays the change made on another workstation.
CardSnapshot snapshot(db::Database& d, int n)
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const CardSnapshot s = readCardSnapshot(tr, n);
    tr.commit();
    return s;
}

// Puts the statement together from the same scope() and statement() pair for each test, so the
// session's rights decide which cards come back. The values of a row are addressed by the
// guestcards::c... column numbers, and without an order given the rows go by card code.
QList<QVariantList> list(db::Database& d, const TOperatorSession& session, int order = guestcards::cCode)
{
    const auto [where, params] = guestcards::scope(session);
    return rows(d, guestcards::statement(where, order), params);
}

} // namespace

// Each test works through a Station, which holds the connection, the operator's session, the
// scripted messages and the notices sent. init() puts the same four cards back before each data
// row; a test then bends the session or a card, calls a function and compares tables, messages and
// notices. Refused savings and markings are compared with footprint(d) taken just before the call,
// so that a half-done write would show as a difference.
class TstGuestCards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void scoping_data();
    void scoping();
    void sorting();
    void search_data();
    void search();
    void markLost();
    void markLostRefused_data();
    void markLostRefused();

    void save_data();
    void save();
    void saveBothDoorForms_data();
    void saveBothDoorForms();
    void saveFailsWithoutCommandRow();
    void passages_data();
    void passages();
    void numberChange_data();
    void numberChange();

    void exportReadBack();

private:
    // Called by init() with the default options, and once more by saveBothDoorForms(), which may
    // need the other door form.
    void setUp(testsupport::AcsOptions options = {});
    // Gives what the editor would hand over for card n. The tests take it as a valid starting
    // point and spoil one thing in it.
    guestcards::SaveInput input(int n);

    // The database whose doors are a mask in CLIDOORACCESS. Created at the first need and kept for
    // the rest of the run; between tests its rows are reset, not its schema.
    std::unique_ptr<testsupport::TestDb> m_t;
    // The same for the form with one USRDOORACCESS row per door. It stays empty until a test asks
    // for perDoorTable.
    std::unique_ptr<testsupport::TestDb> m_rowForm;
    // Declared after the two databases, so it is destroyed before them: the station works on one
    // of them.
    std::unique_ptr<Station> m_s;
    // Holds the workbook of exportReadBack(); the folder and the file go with the suite object.
    QTemporaryDir m_dir;
};

// Brings one of the two databases to a known state and puts a new station on it. The schema and
// the second guest type are made once per door form; cards, validity and doors are written anew at
// each call.
void TstGuestCards::setUp(testsupport::AcsOptions options)
{
    // The previous station goes before another one starts on a database whose rows are about to be
    // reset.
    m_s.reset();
    // A reference to the member, not a copy: the assignment below fills m_t or m_rowForm itself,
    // and the next call finds the database there.
    std::unique_ptr<testsupport::TestDb>& t = options.perDoorTable ? m_rowForm : m_t;
    if (!t) {
        t = coretest::schemaDb(options);
        const std::unique_ptr<db::Database> d = t->connect();
        prepare(*d);
        // Inserted when the database is created and not again after reset(), so the suite relies
        // on reset() leaving this CLITYPES row in place.
        exec(*d,
             QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                            "'Гость VIP', '4', 'ГВ')"),
             {VipType});
    }
    m_s = std::make_unique<Station>(*t);
    // The session has to agree with the schema just chosen: by this flag the code under test takes
    // either the mask or the rows as the card's doors.
    m_s->session.HasUsrDoorAccess = options.perDoorTable;
    db::Database& d = *m_s->d;
    reset(d);
    // Three guest cards that differ in firm: 0 for none, 5 for the operator's own, 7 for a foreign
    // one. The codes rise with N, so a list in code order is also in the order 1, 2, 3.
    addCard(d, 1, 3340101, 0);
    addCard(d, 2, 3340102, 5);
    addCard(d, 3, 3340103, 7);
    // Card 4 is of the staff type and has no firm. By its firm it would fit each scope, so its
    // absence from the expected lists shows that the type is filtered too.
    exec(
        d,
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND, FIRM_ID) values (4, "
                       "3340104, '0032F748', 'Сотрудник', 5, ?, 0)"),
        {StaffType});
    exec(d, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (2, '2025-03-15 18:00')"));
    // Card 2 gets doors 1 and 3 in either form. In the mask, door n is bit n - 1 of the first
    // byte: 1 + 4 = 0x05, followed by 63 zero bytes; in the row form it is one row per door.
    if (!options.perDoorTable)
        exec(d, QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (2, ?)"),
             {QByteArray(1, '\x05') + QByteArray(63, '\0')});
    else
        for (int door : {1, 3})
            exec(d, QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (2, ?)"), {door});
}

void TstGuestCards::init()
{
    setUp();
}

// Runs after the last test: an office process started for the export and still alive would be
// listed here and fail the suite.
void TstGuestCards::cleanupTestCase()
{
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// A card without a firm is shown to each of the three operators. Card 3 of firm 7 is left to the
// superadmin, whose own firm 5 does not narrow his list.
void TstGuestCards::scoping_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("firm");
    QTest::addColumn<QList<int>>("cards");
    QTest::newRow("superadmin") << true << 5 << QList<int>{1, 2, 3};
    QTest::newRow("firm 5") << false << 5 << QList<int>{1, 2};
    QTest::newRow("no firm") << false << 0 << QList<int>{1};
}

void TstGuestCards::scoping()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, firm);
    QFETCH(QList<int>, cards);
    m_s->session.IsSuperAdmin = superAdmin;
    m_s->session.OperFirmId = firm;
    QList<int> got;
    for (const QVariantList& r : list(*m_s->d, m_s->session))
        got << r.value(guestcards::cN).toInt();
    QCOMPARE(got, cards);
    // Card 1 comes first in all three scopes, having the lowest code. Its firm is 0, so the
    // enterprise column must show the text for an unknown one instead of the row dropping out of
    // the list.
    const QVariantList first = list(*m_s->d, m_s->session).first();
    QCOMPARE(first.value(guestcards::cType).toString(), QStringLiteral("Гость"));
    QCOMPARE(first.value(guestcards::cPlant).toString(), QStringLiteral("Не определено"));
}

// Sorting is done by the database, so both the order of the rows and the text of the clause are
// checked.
void TstGuestCards::sorting()
{
    m_s->session.IsSuperAdmin = true;
    exec(*m_s->d, QStringLiteral("update CLITAB set F_NAME='Яковлев' where N=1"));
    exec(*m_s->d, QStringLiteral("update CLITAB set F_NAME='Абрамов' where N=3"));
    QList<int> byName;
    for (const QVariantList& r : list(*m_s->d, m_s->session, guestcards::cFName))
        byName << r.value(guestcards::cN).toInt();
    // Card 3 now has the earliest name and card 1 the latest; card 2 keeps the name addCard() gave
    // it, which falls between.
    QCOMPARE(byName, (QList<int>{3, 2, 1}));
    QList<int> byPlant;
    for (const QVariantList& r : list(*m_s->d, m_s->session, guestcards::cPlant))
        byPlant << r.value(guestcards::cN).toInt();
    // The firms are 0, 5 and 7, so the order by enterprise is again 1, 2, 3.
    QCOMPARE(byPlant, (QList<int>{1, 2, 3}));
    // These two columns show a name but are ordered by the number behind it: the kind for the
    // type, the firm for the enterprise, with the card code settling the order within a firm.
    QCOMPARE(guestcards::orderBy(guestcards::cType), QStringLiteral("order by c.CLI_KIND"));
    QCOMPARE(guestcards::orderBy(guestcards::cPlant), QStringLiteral("order by c.FIRM_ID, c.CODE"));
}

void TstGuestCards::search_data()
{
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<int>("found"); // the card; 0: none

    QTest::newRow("case ignored") << true << "о'брайен"
                                  << "" << 0 << 2;
    QTest::newRow("beginning") << true << "Орл"
                               << "" << 0 << 3;
    // Taken literally: only "%Процент" and O'Brien start with one of them.
    for (const auto& [name, value] : testsupport::hostileFilterValues()) {
        // Card 1 is named with a real percent sign and card 2 with a real apostrophe, so these two
        // values find their card as plain text. A percent sign taken as a wildcard would match
        // other names as well, and the remaining values must find nothing.
        const int found = value == testsupport::hostile::Percent      ? 1
                          : value == testsupport::hostile::Apostrophe ? 2
                                                                      : 0;
        QTest::newRow(name) << true << value << "" << 0 << found;
    }
    // Cards 2 and 3 begin with this letter, but no name goes on like that. Comparing only the
    // first letter, or only as much as the shorter text has, would wrongly find one.
    QTest::newRow("300 times a first letter") << true << QString(300, u'О') << "" << 0 << 0;
    // Typed in lower case and without the leading zeros. 32f747 is 3340103, the code of card 3,
    // which the card holds as 0032F747.
    QTest::newRow("hex") << false << ""
                         << "32f747" << 0 << 3;
    QTest::newRow("decimal") << false << ""
                             << "" << 3340102 << 2;
    // No card has the code 1, so the expected 0 means nothing was found.
    QTest::newRow("no such code") << false << ""
                                  << "" << 1 << 0;
}

// Walks the list as loaded and stops at the first row matches() accepts, so with several fitting
// cards the one with the lowest code wins. The names are set here so that search_data() can count
// on them.
void TstGuestCards::search()
{
    QFETCH(bool, byName);
    QFETCH(QString, name);
    QFETCH(QString, hex);
    QFETCH(qint32, code);
    QFETCH(int, found);
    db::Database& d = *m_s->d;
    exec(d, QStringLiteral("update CLITAB set F_NAME='%Процент' where N=1"));
    // The doubled quote is the SQL way to write one apostrophe; the stored name has a single one.
    exec(d, QStringLiteral("update CLITAB set F_NAME='О''Брайен' where N=2"));
    exec(d, QStringLiteral("update CLITAB set F_NAME='Орлов' where N=3"));
    m_s->session.IsSuperAdmin = true;
    // byHex follows from the hex column being filled. With byName off and hex empty, the decimal
    // code is what is compared.
    const guestcards::Search s{
        .byName = byName, .name = name, .byHex = !hex.isEmpty(), .hex = hex, .code = code};
    // Card numbers here start at 1, which leaves 0 free to mean that no row matched.
    int got = 0;
    for (const QVariantList& r : list(d, m_s->session))
        if (guestcards::matches(r, s)) {
            got = r.value(guestcards::cN).toInt();
            break;
        }
    QCOMPARE(got, found);
}

// Marking a card lost renames it and moves it to level 32, but it neither closes the issue in the
// journal nor touches type, firm, validity or doors.
void TstGuestCards::markLost()
{
    db::Database& d = *m_s->d;
    // Issued first, so that there is a journal record which the marking could alter by mistake.
    issued(d, 2, 3340102, QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
    const QStringList journal = dump(d, QStringLiteral("select * from CARDLOG"));
    // What must survive, read before the call and compared with the same three queries after it.
    const QStringList kept =
        dump(d, QStringLiteral("select CLI_KIND, FIRM_ID, OFF_KD, CELLPOSITION from CLITAB "
                               "where N=2")) +
        dump(d, QStringLiteral("select * from CLI_EXPIRE")) +
        dump(d, QStringLiteral("select * from CLIDOORACCESS"));
    CardDesk desk = m_s->desk();
    QCOMPARE(guestcards::markLost(desk, snapshot(d, 2)), cards::Outcome::Done);
    QCOMPARE(m_s->messages.texts(),
             QStringList{QStringLiteral("Отметить карту как утерянную (неисправную)?")});
    // The owner's names and the pass number are cleared to NULL, not to empty texts, and the
    // surname gives way to the notice. 32 is the highest level the editor accepts.
    QCOMPARE(
        dump(d, QStringLiteral("select F_NAME, S_NAME, M_NAME, NUMBER_, LEVEL_KD from CLITAB where N=2")),
        QStringList{QStringLiteral("Карта утеряна (неисправна)|<null>|<null>|<null>|32")});
    // Exactly one command row is left, and its RECN is the card. The notice in m_s->sent goes with
    // it, also once and for the same card.
    QCOMPARE(dump(d, QStringLiteral("select TABN, RECN, ACT from DBCMDS")),
             QStringList{QStringLiteral("3|2|2")});
    QCOMPARE(m_s->sent, QList<int>{2});
    QCOMPARE(m_s->sentCommitted, QList<int>{1});
    QCOMPARE(dump(d, QStringLiteral("select * from CARDLOG")), journal);
    QCOMPARE(dump(d, QStringLiteral("select CLI_KIND, FIRM_ID, OFF_KD, CELLPOSITION from CLITAB where N=2")) +
                 dump(d, QStringLiteral("select * from CLI_EXPIRE")) +
                 dump(d, QStringLiteral("select * from "
                                        "CLIDOORACCESS")),
             kept);
    // Still a guest card in the list.
    QCOMPARE(list(d, m_s->session).value(1).value(guestcards::cN).toInt(), 2);
}

void TstGuestCards::markLostRefused_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("No") << 2 << "F" << int(IMessages::Answer::No)
                        << "Отметить карту как утерянную (неисправную)?";
    QTest::newRow("no F") << 2 << "WD" << int(IMessages::Answer::Yes)
                          << "Недостаточно прав для выполнения операции!";
    QTest::newRow("another firm") << 3 << "F" << int(IMessages::Answer::Yes)
                                  << "Карта принадлежит предприятию, с которым Вы не имеете права работать!";
    // The card for which the command row cannot be written. The message column is empty because
    // the text comes from the database; the test then looks for "refused by the test" inside it.
    QTest::newRow("refused command row") << 666 << "F" << int(IMessages::Answer::Yes) << "";
}

// Four ways for the marking not to happen: the question answered with No, a missing right, a
// foreign firm, a failing write. After each the database is as before and no notice has gone out.
void TstGuestCards::markLostRefused()
{
    QFETCH(int, card);
    QFETCH(QString, rights);
    QFETCH(int, answer);
    QFETCH(QString, message);
    db::Database& d = *m_s->d;
    // Added before the footprint is taken, otherwise the new card itself would count as a change.
    addCard(d, 666, 3340666, 5);
    const QStringList before = footprint(d);
    m_s->session.OperPriv = rights;
    // The answer is queued before the call, since markLost() asks while it runs. In the "No" case
    // the question stays the last message, because nothing is said after it.
    m_s->messages.answers << IMessages::Answer(answer);
    CardDesk desk = m_s->desk();
    // The reasons may end in different outcomes; what they share is not being Done.
    QVERIFY(guestcards::markLost(desk, snapshot(d, card)) != cards::Outcome::Done);
    if (message.isEmpty())
        QVERIFY(m_s->messages.last().contains(QStringLiteral("refused by the test")));
    else
        QCOMPARE(m_s->messages.last(), message);
    QCOMPARE(footprint(d), before);
    QCOMPARE(m_s->sent, QList<int>{});
}

// The texts are left as a hasty operator types them, with blanks around and odd capitals, because
// save() is expected to tidy them. The snapshot is read here, so whatever changes the card after
// this call counts as a change by someone else.
guestcards::SaveInput TstGuestCards::input(int n)
{
    guestcards::SaveInput in;
    in.shown = snapshot(*m_s->d, n);
    in.fName = QStringLiteral("  орлов ");
    in.sName = QStringLiteral("денис");
    in.mName = QStringLiteral("пАвлович");
    in.number = QStringLiteral("Г0002");
    in.depar = QStringLiteral(" ООО \"Техсервис\" ");
    in.cliKind = GuestType;
    in.typeName = QStringLiteral("Гость");
    // A number of the enterprise list, not the firm stored: the expected rows of save_data() turn
    // 1 into FIRM_ID 5 and 2 into 7.
    in.plantId = 1;
    in.level = 7;
    in.expDate = QDate(2025, 3, 20);
    in.expTime = QStringLiteral("18:30");
    db::Transaction tr(*m_s->d, db::Transaction::ReadOnly);
    in.doors = doormask::readDoors(tr);
    tr.commit();
    // One tick per door in the order of in.doors, here door 2 alone. It differs from the stored
    // doors 1 and 3 on purpose, and has no effect until a test sets fDoor.
    in.ticks = {false, true, false};
    return in;
}

void TstGuestCards::save_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // Tells whether the saving got past the checks of the fields and rights, not whether it
    // succeeded: it is true for the card changed meanwhile, where nothing is written.
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("row"); // F_NAME..FIRM_ID after; empty: unchanged

    // The typed texts after tidying: outer blanks gone and the first letter of each name raised,
    // while the rest stays as typed, so "пАвлович" becomes "ПАвлович". Then follow kind 20, level
    // 7, the type's name in OFF_KD and firm 5.
    const QString ok = QStringLiteral("Орлов|Денис|ПАвлович|Г0002|ООО \"Техсервис\"|20|7|Гость|5");
    QTest::newRow("saved") << ""
                           << "Запись выполнена." << true << ok;
    QTest::newRow("no type") << "no type"
                             << "Тип пользователя не определен! Запись не возможна." << false << "";
    QTest::newRow("another enterprise")
        << "plant 2"
        << "Вы пытаетесь назначить владельцем карты предприятие, с которым не "
           "имеете права работать! Обратитесь к Администратору программы."
        << false << "";
    QTest::newRow("another enterprise, superadmin")
        << "plant 2, superadmin"
        << "Запись выполнена." << true
        << QStringLiteral("Орлов|Денис|ПАвлович|Г0002|ООО \"Техсервис\"|20|7|Гость|7");
    // With no enterprise chosen the card goes to the operator's own firm, 5, hence the same row as
    // for "saved".
    QTest::newRow("empty takes his own") << "no plant"
                                         << "Запись выполнена." << true << ok;
    QTest::newRow("25:00") << "25:00"
                           << "Некорректно указано время в сроке действия!" << false << "";
    QTest::newRow("level 33") << "level 33"
                              << "Уровень доступа должен быть от 1 до 32!" << false << "";
    QTest::newRow("no D or W") << "no rights"
                               << "Недостаточно прав для выполнения операции!" << false << "";
    // The kind and the type's name in OFF_KD change together, while the door mask must stay 0x05
    // although the ticks say otherwise.
    QTest::newRow("type changed, doors kept")
        << "vip"
        << "Запись выполнена." << true
        << QStringLiteral("Орлов|Денис|ПАвлович|Г0002|ООО \"Техсервис\"|21|7|Гость VIP|5");
    QTest::newRow("changed meanwhile")
        << "meanwhile"
        << "Карта изменена на другом рабочем месте! Откройте её заново и повторите "
           "операцию."
        << true << "";
}

// One valid input, altered by the words of the change column. A change may carry two of them:
// "plant 2, superadmin" sets both the enterprise and the session.
void TstGuestCards::save()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(bool, edited);
    QFETCH(QString, row);
    db::Database& d = *m_s->d;
    guestcards::SaveInput in = input(2);
    if (change == u"no type")
        in.cliKind.reset();
    if (change.startsWith(u"plant 2"))
        in.plantId = 2;
    if (change.endsWith(u"superadmin"))
        m_s->session.IsSuperAdmin = true;
    if (change == u"no plant")
        in.plantId.reset();
    if (change == u"25:00")
        in.expTime = QStringLiteral("25:00");
    if (change == u"level 33")
        in.level = 33;
    if (change == u"no rights")
        m_s->session.OperPriv = QStringLiteral("F");
    if (change == u"vip") {
        in.cliKind = VipType;
        in.typeName = QStringLiteral("Гость VIP");
    }
    // Between the snapshot in input() and the saving, so the card no longer is what the editor
    // showed. It also comes before the footprint: level 9 belongs to the state that must survive,
    // and an overwritten change would be noticed.
    if (change == u"meanwhile")
        exec(d, QStringLiteral("update CLITAB set LEVEL_KD=9 where N=2"));
    const QStringList before = footprint(d);
    CardDesk desk = m_s->desk();
    const guestcards::SaveResult r = guestcards::save(desk, in);
    QCOMPARE(m_s->messages.last(), message);
    QCOMPARE(r.edited, edited);
    // An empty expected row stands for a refusal: database untouched, no notice.
    if (row.isEmpty()) {
        QCOMPARE(footprint(d), before);
        QCOMPARE(m_s->sent, QList<int>{});
        return;
    }
    QCOMPARE(r.outcome, cards::Outcome::Done);
    QCOMPARE(
        dump(d, QStringLiteral("select F_NAME, S_NAME, M_NAME, NUMBER_, DEPAR, CLI_KIND, LEVEL_KD, OFF_KD, "
                               "FIRM_ID from CLITAB where N=2")),
        QStringList{row});
    QCOMPARE(value(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=2")).toDateTime(),
             QDateTime(QDate(2025, 3, 20), QTime(18, 30)));
    // Without FDoor the doors stay whatever the ticks.
    QCOMPARE(value(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=2")).toByteArray(),
             QByteArray(1, '\x05') + QByteArray(63, '\0'));
    // The photo flag was not set, so no PHOTOS row may appear. For the same reason the journal and
    // the user history are checked below: editing a card is not an issue.
    QCOMPARE(count(d, QStringLiteral("select count(*) from PHOTOS")), 0);
    QCOMPARE(dump(d, QStringLiteral("select TABN, RECN, ACT from DBCMDS")),
             QStringList{QStringLiteral("3|2|2")});
    QCOMPARE(m_s->sentCommitted, QList<int>{1});
    QCOMPARE(count(d, QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 0);
}

void TstGuestCards::saveBothDoorForms_data()
{
    QTest::addColumn<bool>("rowForm");
    QTest::newRow("mask") << false;
    QTest::newRow("rows") << true;
}

// The same saving against both ways of storing doors; whichever is used, reading the card back
// must give the same ticks.
void TstGuestCards::saveBothDoorForms()
{
    QFETCH(bool, rowForm);
    // init() has already built a station on the mask form; this one replaces it, on the database
    // the data row asks for.
    setUp({.perDoorTable = rowForm});
    db::Database& d = *m_s->d;
    guestcards::SaveInput in = input(2);
    in.fDoor = true;
    // Door 2 replaces doors 1 and 3. The mask goes from 0x05 to 0x02, bit 1 alone; in the row form
    // the two old rows must go and a single one with DOORN 2 remain.
    in.ticks = {false, true, false};
    in.fPhoto = true;
    in.photo = photo::noPhotoJpeg();
    CardDesk desk = m_s->desk();
    QCOMPARE(guestcards::save(desk, in).outcome, cards::Outcome::Done);
    db::Transaction tr(d, db::Transaction::ReadOnly);
    QCOMPARE(doormask::readCard(tr, in.doors, 2, rowForm).ticks, (QList<bool>{false, true, false}));
    tr.commit();
    if (rowForm)
        QCOMPARE(dump(d, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=2")), QStringList{"2"});
    else
        QCOMPARE(value(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=2")).toByteArray(),
                 QByteArray(1, '\x02') + QByteArray(63, '\0'));
    // One picture is handed over, and both tables must hold the very same bytes.
    for (const char* table : {"PHOTOS", "PHOTOS_BIG"})
        QCOMPARE(value(d, QStringLiteral("select PHOTO from %1 where CLI_N=2").arg(QLatin1String(table)))
                     .toByteArray(),
                 photo::noPhotoJpeg());
    QCOMPARE(m_s->sent, QList<int>{2});
}

// The command row is refused for this card, and the rest of the saving must go back with it: a
// card changed without its command would differ from what is passed on. The result is Failed, yet
// edited is true, as the input itself was in order.
void TstGuestCards::saveFailsWithoutCommandRow()
{
    db::Database& d = *m_s->d;
    addCard(d, RefusedCard, 3340666, 5);
    const QStringList before = footprint(d);
    guestcards::SaveInput in = input(RefusedCard);
    in.fDoor = true;
    CardDesk desk = m_s->desk();
    const guestcards::SaveResult r = guestcards::save(desk, in);
    QCOMPARE(r.outcome, cards::Outcome::Failed);
    QVERIFY(r.edited);
    QVERIFY2(m_s->messages.last().startsWith(QStringLiteral("Запись не выполнена! Ошибка:\n")),
             qPrintable(m_s->messages.last()));
    QCOMPARE(footprint(d), before);
    QCOMPARE(m_s->sent, QList<int>{});
}

void TstGuestCards::passages_data()
{
    QTest::addColumn<bool>("permits");
    QTest::addColumn<QString>("fromTime");
    QTest::addColumn<QStringList>("shown");
    // The entry word carries a trailing blank that brings it to the length of the exit word, and
    // the comparison counts it.
    QTest::newRow("passages") << false << "00:00"
                              << QStringList{"10:00|вход |Дверь 1|Гость", "12:00|выход|Дверь 2|Гость"};
    QTest::newRow("with permits") << true << "00:00"
                                  << QStringList{"10:00|вход |Дверь 1|Гость", "11:00|разр.вход|Дверь 1|Гость",
                                                 "12:00|выход|Дверь 2|Гость"};
    // A start that is no time of day falls back to 00:00 here. The editor window tells the
    // operator about a bad time instead of searching with it.
    QTest::newRow("25:00 starts at midnight")
        << false << "25:00" << QStringList{"10:00|вход |Дверь 1|Гость", "12:00|выход|Дверь 2|Гость"};
    // The start belongs to the period: the event at exactly 11:00 is shown.
    QTest::newRow("from 11:00") << true << "11:00"
                                << QStringList{"11:00|разр.вход|Дверь 1|Гость", "12:00|выход|Дверь 2|Гость"};
}

void TstGuestCards::passages()
{
    QFETCH(bool, permits);
    QFETCH(QString, fromTime);
    QFETCH(QStringList, shown);
    db::Database& d = *m_s->d;
    const QDate day(2025, 3, 15);
    // Events 7 and 8 are entry and exit, 9 is a permit shown on request. Event 5 at 13:00 must not
    // appear even with permits, nor the 14:00 entry, which is card 1's.
    const struct {
        int hour, ev, door, card;
    } events[] = {{10, 7, 1001, 2}, {11, 9, 1001, 2}, {12, 8, 1002, 2}, {13, 5, 1001, 2}, {14, 7, 1001, 1}};
    for (const auto& e : events)
        exec(
            d,
            QStringLiteral("insert into LOGTAB (N, DT, EV_N, POBJ_N, CLI_N, CLI_TEXT) values (0, ?, ?, ?, ?, "
                           "'Гость')"),
            {QDateTime(day, QTime(e.hour, 0)), e.ev, e.door, e.card});
    // Half an hour into the next day: it lies after the 23:59 that ends the period and must stay
    // out.
    exec(d,
         QStringLiteral("insert into LOGTAB (N, DT, EV_N, POBJ_N, CLI_N, CLI_TEXT) values (0, ?, 7, 1001, 2, "
                        "'Гость')"),
         {QDateTime(day.addDays(1), QTime(0, 30))});
    db::Transaction tr(d, db::Transaction::ReadOnly);
    QStringList got;
    for (const guestcards::Passage& p :
         guestcards::passages(tr, 2, guestcards::periodMoment(day, fromTime),
                              guestcards::periodMoment(day, QStringLiteral("23:59")), permits))
        got << QStringList{p.dt.toString(QStringLiteral("hh:mm")), guestcards::eventWord(p.ev), p.door,
                           p.cliText}
                   .join(u'|');
    tr.commit();
    QCOMPARE(got, shown);
}

void TstGuestCards::numberChange_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<QString>("newNumber");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("number"); // the card's number after
    QTest::addColumn<int>("counter");    // LASTNUM after
    QTest::addColumn<bool>("twin");      // another guest card keeps "Г0005" too

    // The counter starts at 5, the number of card 5. A higher number pulls it along: Г0010 leaves
    // 10, so that the next pass drawn does not repeat a number already given.
    QTest::newRow("guest prefix") << true << "Г0010"
                                  << "Номер пропуска изменен."
                                  << "Г0010" << 10 << false;
    // Г0005 was the last number drawn and is given up, so the counter goes back by one to 4, not
    // down to the new number 3.
    QTest::newRow("lower number") << true << "Г0003"
                                  << "Номер пропуска изменен."
                                  << "Г0003" << 4 << false;
    QTest::newRow("wrong prefix")
        << true << "X0010"
        << "Для данного типа пользователей в номере пропуска нужно использовать префикс "
           "\"Г\" !"
        << "Г0005" << 5 << false;
    QTest::newRow("not a superadmin") << false << "Г0010"
                                      << "Недостаточно прав для выполнения операции!"
                                      << "Г0005" << 5 << false;
    // The editor takes a number another guest card has: the counter steps
    // back, yet the next number drawn is none a card keeps.
    QTest::newRow("lower number, old number on another card") << true << "Г0003"
                                                              << "Номер пропуска изменен."
                                                              << "Г0003" << 4 << true;
}

// Changes the number of card 5 and follows it into the card row and the counter. It writes no
// command row and sends no notice, whether the change is accepted or refused.
void TstGuestCards::numberChange()
{
    QFETCH(bool, superAdmin);
    QFETCH(QString, newNumber);
    QFETCH(QString, message);
    QFETCH(QString, number);
    QFETCH(int, counter);
    QFETCH(bool, twin);
    db::Database& d = *m_s->d;
    addCard(d, 5, 3340105, 5);
    m_s->session.IsSuperAdmin = superAdmin;
    CardDesk desk = m_s->desk();
    // Card 6 takes Г0005 while card 5 still has it, so the number remains in use after card 5
    // gives it up.
    if (twin) {
        addCard(d, 6, 3340106, 5);
        guestcards::changeNumber(desk, snapshot(d, 6), GuestType, QStringLiteral("Г0006"),
                                 QStringLiteral("Г0005"));
    }
    guestcards::changeNumber(desk, snapshot(d, 5), GuestType, QStringLiteral("Г0005"), newNumber);
    QCOMPARE(m_s->messages.last(), message);
    // The number stands in two columns of the card, and they must stay equal after a refusal as
    // well.
    QCOMPARE(dump(d, QStringLiteral("select NUMBER_, CELLPOSITION from CLITAB where N=5")),
             QStringList{number + u'|' + number});
    QCOMPARE(
        value(d, QStringLiteral("select LASTNUM from GEN_NUMCARD where CLI_KIND=?"), {GuestType}).toInt(),
        counter);
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(m_s->sent, QList<int>{});
    // With the counter at 4 the next number would be Г0005, which card 6 keeps, so the draw must
    // pass over it to Г0006.
    if (twin)
        QCOMPARE(newPassNumber(d, GuestType), QStringLiteral("Г0006"));
}

void TstGuestCards::exportReadBack()
{
    m_s->session.IsSuperAdmin = true;
    // Two values a spreadsheet likes to alter: a leading apostrophe, which it may take as a text
    // mark and hide, and a number with leading zeros, which it may turn into 12.
    exec(*m_s->d, QStringLiteral("update CLITAB set F_NAME='''Апостроф', NUMBER_='0012' where N=1"));
    const QList<int> columns = guestcards::gridColumns();
    QList<QStringList> cells;
    // The cells are taken as the grid would show them, in the order of gridColumns(), which has to
    // match the order of sheetTitles().
    for (const QVariantList& r : list(*m_s->d, m_s->session)) {
        QStringList line;
        for (int c : columns)
            line << r.value(c).toString();
        cells << line;
    }
    // The rows checked below rest on this: three cards fill sheet rows 4 to 6 and leave row 7
    // empty.
    QCOMPARE(cells.size(), 3);
    const QString saved = m_dir.filePath(QStringLiteral("гостевые карты.xls"));
    {
        // In a block of its own, so that the first office is released before the second opens the
        // file.
        auto office = printing::startHeadlessOffice();
        auto wb = guestcards::exportList(*office, guestcards::sheetTitles(), cells);
        wb->saveAs(saved);
        office->release();
    }
    // A second office reads the saved file, so the checks see what was really stored and not what
    // the first one held in memory.
    auto office = printing::startHeadlessOffice();
    auto sh = office->open(saved)->sheet(1);
    QCOMPARE(sh->cell(1, 1), QVariant(QStringLiteral("Список гостевых карт")));
    // Row 1 has the sheet's title, row 3 the ten headings in columns A to J. Column 11 is read
    // further down to show that nothing was written beyond them.
    QCOMPARE(sh->cellTexts(QStringLiteral("A3:J3")), QList<QStringList>{guestcards::sheetTitles()});
    // A two-row grid title stands in two lines of its cell, without the "|".
    QCOMPARE(sh->cell(3, 1), QVariant(QStringLiteral("Код карты\ndec")));
    QCOMPARE(sh->cell(3, 11), QVariant());
    QCOMPARE(sh->cellTexts(QStringLiteral("A4:J4")),
             (QList<QStringList>{
                 {"3340101", "0032F745", "0012", "Гость", "32", "'Апостроф", "", "", "", "Не определено"}}));
    // Codes and numbers are kept as text.
    QCOMPARE(sh->cell(4, 1), QVariant(QStringLiteral("3340101")));
    QCOMPARE(sh->cell(4, 3), QVariant(QStringLiteral("0012")));
    // Row 6 is the third card, of firm 7; column 10 is the enterprise.
    QCOMPARE(sh->cell(6, 10), QVariant(QStringLiteral("Филиал")));
    QCOMPARE(sh->cell(7, 1), QVariant());
    const printing::CellFormat title = sh->format(1, 1);
    QVERIFY(title.bold);
    QVERIFY(title.merged);
    // The last heading and a cell from the middle of the table, so that the formatting is seen to
    // reach across the whole range and not just its first cell.
    const printing::CellFormat heading = sh->format(3, 10);
    QVERIFY(heading.bold);
    QVERIFY(heading.wrap);
    QCOMPARE(heading.top, printing::BorderWeight::Medium);
    QCOMPARE(sh->format(5, 5).bottom, printing::BorderWeight::Thin);
    office->release();
}

QTEST_MAIN(TstGuestCards)
#include "tst_guestcards.moc"
