// The system users report: the filter and title of each choice, the users
// each selects on a real database (an apostrophe in a department, scopes,
// card types, both door forms with empty and short masks), the cells, and
// the workbook read back from a headless office (thirteen doors reach "AA",
// a door filter nobody matches, "Очистить" leaves A and B, the page); the
// window's boxes and their memory.

#include "core/coresupport.h"
#include "staffdoubles.h"

#include "core/cardchange/doormask.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "reports/users/TFRepUsers.h"
#include "reports/users/repusers.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "tests/support/commandtable.h"
#include "tests/support/screenfit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>

using repusers::Request;

// Lets a Request sit in a QVariant, which is how the _data slots below pass whole requests to
// their tests through addColumn and QFETCH.
Q_DECLARE_METATYPE(repusers::Request)

namespace
{

using stafftest::HeadlessStarter;

// The quotes are part of the name. Spliced into a statement as a literal they would end it early,
// so this value shows whether the department really goes in as a parameter.
const QString Shop = QStringLiteral("Цех 'А'");

// Everything but the mode keeps the defaults of Request. The tests lean on those: all column boxes
// on, no type or door filter, nothing chosen in the lists.
Request mode(int m)
{
    Request r;
    r.mode = m;
    return r;
}

// For a superadmin the firm plays no part in the expected filters. For other operators firm 0 and
// a firm above 0 lead to different clauses, so both kinds occur in the rows.
TOperatorSession operatorOf(bool superAdmin, int firm)
{
    TOperatorSession s;
    s.IsSuperAdmin = superAdmin;
    s.OperFirmId = firm;
    return s;
}

// Builds a door mask with the lowest bit of each byte first. Bit 9 lands in byte 1 as value 2 and
// bit 12 in byte 1 as value 16. Each bit must be below size * 8, so below 512 with the default
// size.
QByteArray mask(std::initializer_list<int> bits, int size = 64)
{
    QByteArray m(size, '\0');
    for (int b : bits)
        m[b / 8] = static_cast<char>(m[b / 8] | (1 << (b % 8)));
    return m;
}

// A superadmin's workstation on the suite's database, without an office.
struct Workstation {
    // The body runs after all members are built, so oper is created on a dm that is not connected
    // yet and the connection follows.
    explicit Workstation(const db::ConnectParams& params) : dm(session, messages, launcher, clock)
    {
        dm.connect(params);
    }
    // Hands out this object's own members. The tests declare the Workstation before the window, so
    // the window is destroyed first.
    TFRepUsers::Services services() { return {dm, session, messages, reporter, clock, starter}; }

    // Members are built in the order they are declared: dm takes the four above it and oper takes
    // dm. Moving dm up would hand it objects that do not exist yet.
    TOperatorSession session = operatorOf(true, 0);
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm;
    TDMOper oper{dm};
    RecordingReporter reporter;
    printing::NoOfficeStarter starter;
};

} // namespace

// The slots share one database, door list and office, set up once in initTestCase(), and expect
// its rows unchanged. A test that alters the rows has to put them back, as longNamesFit() does,
// while rowForm() builds a database of its own.
class TstRepUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void prepare_data();
    void prepare();
    void users_data();
    void users();
    void rowForm();
    void cells();
    void workbook();
    void doorFilterNobodyMatches();
    void clearThenCreate();
    void window();
    void commands_data();
    void commands();
    void longNamesFit();

private:
    // A null database means the suite's own m_db. With rowForm set, the caller passes a database
    // created with the per-door table.
    QStringList names(const Request& r, const TOperatorSession& session, bool rowForm = false,
                      db::Database* database = nullptr);

    // Declared before the connection it hands out, so that m_db is destroyed first.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // In the order of the mask bits: the first entry belongs to bit 0 and to the first door column
    // of the report.
    QList<Door> m_doors;
    // One office serves all the workbook tests, and each of them closes the workbooks it made.
    std::unique_ptr<printing::Spreadsheet> m_office;
};

// Fills the database all expected values are worked out from. Cards 1 to 4 stand for no person and
// must be missing from every list. Cards 10 to 13 differ in firm, department, type, phones and
// form of door mask, so that each filter picks a different set.
void TstRepUsers::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    auto& d = *m_db;
    d.execute(QStringLiteral("insert into OperFactors (NameGuest) values ('Гость')"));
    // Firms 5 and 7 own an enterprise and firm 0 has none. That is why a card of firm 0 shows its
    // department alone, while one of firm 7 shows "Фабрика/ " before it.
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 5)"));
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Фабрика', 7)"));
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (1, 'Сотрудник', '1')"));
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (2, 'Подрядчик', '0')"));
    // Numbers start at 101, so a door's number cannot be mistaken for its position: door 101 is
    // bit 0 and door 113 is bit 12. With 14 fixed columns before them, thirteen doors end at
    // column 27, "AA".
    for (int i = 1; i <= 13; ++i)
        d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                  {100 + i, QStringLiteral("Дверь %1").arg(i)});
    const char* const ins =
        "insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, "
        "LEVEL_KD, CLI_KIND, DATE_KD, SERNO, H_ADDR, H_PHONE, W_PHON, FIRM_ID) values (?, ?, "
        "?, ?, ?, 'Имя', 'О.', ?, ?, 3, ?, ?, ?, ?, ?, ?, ?)";
    // Derives most fields from n, so the expected cells can be worked out by hand. For n = 13 the
    // code is 1013, its hex form 000003F5, the number 0013 and the passport "45 01 13".
    auto add = [&](int n, const QString& f, const QString& dep, const QVariant& kind, const QString& home,
                   const QString& work, const QVariant& firm) {
        d.execute(QString::fromUtf8(ins),
                  {n, 1000 + n, QStringLiteral("%1").arg(1000 + n, 8, 16, QLatin1Char('0')).toUpper(),
                   QStringLiteral("00%1").arg(n), f, dep, QStringLiteral("Инженер"), kind,
                   QDateTime(QDate(2024, 3, 5), QTime(8, 7)), QStringLiteral("45 01 %1").arg(n),
                   QStringLiteral("ул. Мира, %1").arg(n), home, work, firm});
    };
    // The condition "N > 1" drops this card but not the next three, which have to be kept out in
    // some other way. Card 4 bears the guest name that the tests pass to prepare().
    add(1, QStringLiteral("Служебная"), {}, 1, {}, {}, 0);
    add(2, QStringLiteral("Свободная карта"), {}, 1, {}, {}, 0);
    add(3, QStringLiteral("Карта утеряна (неисправна)"), {}, 1, {}, {}, 0);
    add(4, QStringLiteral("Гость"), {}, 1, {}, {}, 0);
    // The blanks around the home phone must be gone in the report. The firm is 0, so operators of
    // every firm see this card.
    add(10, QStringLiteral("Иванов"), Shop, 1, QStringLiteral(" 123 "), {}, 0);
    // This card gets no row in CLIDOORACCESS below, the case of a user without a mask at all.
    add(11, QStringLiteral("Петров"), QStringLiteral("Склад"), 2, {}, QStringLiteral("77"), 5);
    add(12, QStringLiteral("Сидоров"), Shop, 1, {}, {}, 7);
    add(13, QStringLiteral("Алексеев"), {}, 1, QStringLiteral("5"), QStringLiteral("6"), 5);
    // An empty department puts this card first when sorting by department, and its enterprise must
    // then appear without a slash.
    const char* const doors = "insert into CLIDOORACCESS (CLI_N, DOORS) values (?, ?)";
    // Bits 0 and 9 are doors 1 and 10, one in each of the first two bytes.
    d.execute(QString::fromUtf8(doors), {10, mask({0, 9})});
    // A mask of a single byte grants doors 1 to 8. Door 9 and later lie past its end and must
    // count as closed, without a read beyond the array.
    d.execute(QString::fromUtf8(doors), {12, QByteArray(1, '\xFF')});
    d.execute(QString::fromUtf8(doors), {13, mask({12})});
    d.execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (10, ?)"),
              {QDateTime(QDate(2025, 1, 31), QTime(23, 59))});
    db::Transaction tr(d, db::Transaction::ReadOnly);
    m_doors = doormask::readDoors(tr);
    tr.commit();
    // The column positions in the tests below rest on this count. A failed check returns from the
    // slot here, before the office is started.
    QCOMPARE(m_doors.size(), 13);
    m_office = printing::startHeadlessOffice();
}

// A row holds either a refusal or a statement. Where a refusal is expected the other columns stay
// blank, because prepare() returns before comparing them.
void TstRepUsers::prepare_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<TOperatorSession>("session");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("filter"); // the statement from "(N > 1)"
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("title"); // after "Список пользователей системы ТАВРЕН"

    const TOperatorSession admin = operatorOf(true, 0);
    // The order for every mode but 1, which puts DEPAR in front of the names.
    const QString alpha = QStringLiteral(" order by F_NAME, S_NAME");
    QTest::newRow("0, superadmin") << mode(0) << admin << ""
                                   << "(N > 1)" + alpha << QVariantList{"Гость"} << "";
    // Firm 0 is written into the statement and adds no parameter. Any other firm is bound and is
    // joined by the cards of firm 0, as the next row shows.
    QTest::newRow("0, firm 0") << mode(0) << operatorOf(false, 0) << ""
                               << "(N > 1)and (FIRM_ID=0)" + alpha << QVariantList{"Гость"} << "";
    QTest::newRow("1, firm 5") << mode(1) << operatorOf(false, 5) << ""
                               << "(N > 1)and (FIRM_ID in (0,?)) order by DEPAR, F_NAME, S_NAME"
                               << QVariantList{"Гость", 5} << "";
    // Parameters must follow the order of the placeholders: the guest name, which stands before
    // "(N > 1)", then the department, then the firm.
    Request dep = mode(2);
    dep.depText = Shop;
    QTest::newRow("2, apostrophe, firm 5") << dep << operatorOf(false, 5) << ""
                                           << "(N > 1)and (DEPAR=?)and (FIRM_ID in (0,?))" + alpha
                                           << QVariantList{"Гость", Shop, 5} << " по подразделению Цех 'А'";
    QTest::newRow("2, none") << mode(2) << admin << "Укажите подразделение!"
                             << "" << QVariantList{} << "";
    QTest::newRow("3, none") << mode(3) << operatorOf(false, 5) << "Укажите предприятие!"
                             << "" << QVariantList{} << "";
    // An enterprise is chosen but plantFirm keeps its default, which counts as having no owner and
    // is refused with a different message than no choice at all.
    Request plant = mode(3);
    plant.plantText = QStringLiteral("Завод");
    QTest::newRow("3, no owner")
        << plant << admin << "В справочнике предприятий указанному предприятию не сопоставлен владелец!"
        << "" << QVariantList{} << "";
    // The owner of the enterprise replaces the operator's own scope: an operator of firm 7 gets
    // FIRM_ID=5, and 7 is not among the parameters.
    plant.plantFirm = 5;
    QTest::newRow("3, firm 5, scoped operator")
        << plant << operatorOf(false, 7) << ""
        << "(N > 1)and (FIRM_ID=?)" + alpha << QVariantList{"Гость", 5} << " по предприятию Завод";
    Request type = mode(0);
    type.byType = true;
    QTest::newRow("type, none") << type << admin << "Укажите тип пользователя!"
                                << "" << QVariantList{} << "";
    // The type is now complete, so the check moves on to the door, which is switched on but not
    // chosen.
    type.type = 2;
    type.typeText = QStringLiteral("Подрядчик");
    type.byDoor = true;
    QTest::newRow("type, door none") << type << admin << "Укажите точку прохода!"
                                     << "" << QVariantList{} << "";
    // The door shows up in the title but in neither the statement nor its parameters. Access is
    // settled later, when collect() looks at each user's doors.
    type.door = 101;
    type.doorText = QStringLiteral("Дверь 1");
    QTest::newRow("type and door")
        << type << operatorOf(false, 3) << ""
        << "(N > 1)and (FIRM_ID in (0,?)) and (CLI_KIND=?)" + alpha << QVariantList{"Гость", 3, 2}
        << " с типом пользователя \"Подрядчик\" имеющих доступ к точке прохода \"Дверь 1\"";
}

void TstRepUsers::prepare()
{
    QFETCH(Request, request);
    QFETCH(TOperatorSession, session);
    QFETCH(QString, refusal);
    QFETCH(QString, filter);
    QFETCH(QVariantList, params);
    QFETCH(QString, title);
    const repusers::Prepared p = repusers::prepare(request, session, QStringLiteral("Гость"));
    QCOMPARE(p.refusal, refusal);
    if (!refusal.isEmpty())
        return;
    // The department may reach the statement as a parameter only; its text in the SQL would mean
    // it had been pasted in.
    QVERIFY(!p.sql.contains(QStringLiteral("Цех")));
    // Compares from the first common condition to the end. The select list and joins before it are
    // not pinned, so they can change without touching the rows.
    QCOMPARE(p.sql.mid(p.sql.indexOf(QStringLiteral("(N > 1)"))), filter);
    QCOMPARE(p.params, params);
    QCOMPARE(p.title, QStringLiteral("Список пользователей системы ТАВРЕН") + title);
    // A column that would hold the same value on every row is switched off: the department in mode
    // 2, the type under a type filter, the doors under a door filter. All boxes start ticked, so
    // each comparison shows the effect of one choice.
    QCOMPARE(p.boxes[repusers::ChDep], request.mode != 2);
    QCOMPARE(p.boxes[repusers::ChTip], !request.byType);
    QCOMPARE(p.boxes[repusers::ChMask], !request.byDoor);
}

// Runs the report's own path, prepare() and then collect(), and keeps the surnames in report
// order. The doors are read in the same transaction, because another database has other doors than
// m_doors.
QStringList TstRepUsers::names(const Request& r, const TOperatorSession& session, bool rowForm,
                               db::Database* database)
{
    db::Database& d = database ? *database : *m_db;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    QList<Door> doors;
    {
        doors = doormask::readDoors(tr);
    }
    const repusers::Prepared p = repusers::prepare(r, session, QStringLiteral("Гость"));
    QStringList out;
    // Cell 1 holds the full name, and its part before the first blank is the surname: "Алексеев
    // Имя О." gives "Алексеев".
    for (const repusers::User& u : repusers::collect(tr, p, r, doors, rowForm))
        out << u.cells[1].toString().section(QLatin1Char(' '), 0, 0);
    return out;
}

void TstRepUsers::users_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<TOperatorSession>("session");
    QTest::addColumn<QStringList>("names");
    const TOperatorSession admin = operatorOf(true, 0);
    // The lists are compared in order, so these rows check the sorting along with the selection.
    QTest::newRow("all") << mode(0) << admin << QStringList{"Алексеев", "Иванов", "Петров", "Сидоров"};
    // Сидоров belongs to firm 7 and drops out, while Иванов of firm 0 stays visible to firm 5.
    QTest::newRow("firms 0 and 5") << mode(0) << operatorOf(false, 5)
                                   << QStringList{"Алексеев", "Иванов", "Петров"};
    QTest::newRow("firm 0") << mode(0) << operatorOf(false, 0) << QStringList{"Иванов"};
    // The empty department comes first, then "Склад", then the two users of "Цех 'А'" by surname.
    QTest::newRow("by department") << mode(1) << admin
                                   << QStringList{"Алексеев", "Петров", "Иванов", "Сидоров"};
    Request dep = mode(2);
    dep.depText = Shop;
    QTest::newRow("department with an apostrophe") << dep << admin << QStringList{"Иванов", "Сидоров"};
    Request plant = mode(3);
    plant.plantText = QStringLiteral("Завод");
    plant.plantFirm = 5;
    QTest::newRow("enterprise") << plant << admin << QStringList{"Алексеев", "Петров"};
    Request type = mode(0);
    type.byType = true;
    type.type = 2;
    QTest::newRow("card type") << type << admin << QStringList{"Петров"};
    // Takes the door's number from DOORSTAB, not its position, so 110 means the tenth door.
    auto door = [](int n) {
        Request r = mode(0);
        r.byDoor = true;
        r.door = n;
        return r;
    };
    QTest::newRow("door 1: a short mask reaches it")
        << door(101) << admin << QStringList{"Иванов", "Сидоров"};
    // Bit 9 is in byte 1, which Сидоров's mask of one byte does not have.
    QTest::newRow("door 10: second byte, short mask not") << door(110) << admin << QStringList{"Иванов"};
    QTest::newRow("door 13: bit 4 of byte 1") << door(113) << admin << QStringList{"Алексеев"};
    // Bit 11 is value 8 in byte 1. Иванов has 2 there and Алексеев 16, so a test for a byte that
    // is merely not zero would wrongly find them.
    QTest::newRow("door 12: nobody") << door(112) << admin << QStringList{};
}

void TstRepUsers::users()
{
    QFETCH(Request, request);
    QFETCH(TOperatorSession, session);
    QFETCH(QStringList, names);
    // The fetched list is a local variable that hides the method of the same name, hence this->.
    QCOMPARE(this->names(request, session), names);
}

// The other way of storing access: a row in USRDOORACCESS for each user and door instead of a
// mask. It needs a schema of its own, since the suite's database is created without that option.
void TstRepUsers::rowForm()
{
    testsupport::AcsOptions options;
    options.perDoorTable = true;
    auto t = coretest::schemaDb(options);
    auto d = t->connect();
    for (int i = 1; i <= 3; ++i)
        d->execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, 'Д')"), {i});
    // All three numbers pass "N > 1". User 7 gets no access row and must be missing from both
    // results.
    for (int n : {5, 6, 7})
        d->execute(QStringLiteral("insert into CLITAB (N, F_NAME, S_NAME, M_NAME) values (?, ?, '', '')"),
                   {n, QStringLiteral("П%1").arg(n)});
    d->execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (5, 2)"));
    d->execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (6, 3)"));
    Request r = mode(0);
    r.byDoor = true;
    r.door = 2;
    // User 6 has access to door 3 only, so finding him here would mean that any access row is
    // taken for the right one.
    QCOMPARE(names(r, operatorOf(true, 0), true, d.get()), QStringList{"П5"});
    r.door = 3;
    QCOMPARE(names(r, operatorOf(true, 0), true, d.get()), QStringList{"П6"});
}

void TstRepUsers::cells()
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const Request r = mode(0);
    const repusers::Prepared p = repusers::prepare(r, operatorOf(true, 0), QStringLiteral("Гость"));
    // Cells 0 to 13 are the fixed columns A to N, and door k sits in cell 13 + k. Values are
    // typed: codes are numbers and dates are dates, while the card number and the hex code carry a
    // leading apostrophe that marks them as text.
    const QList<repusers::User> users = repusers::collect(tr, p, r, m_doors, false);
    QCOMPARE(users.size(), 4);
    const QDateTime issued(QDate(2024, 3, 5), QTime(8, 7));
    // Алексеев: an enterprise without department, both phones, door 13.
    QCOMPARE(users[0].cells.mid(0, 14),
             (QVariantList{1, "Алексеев Имя О.", "Завод", "Инженер", "'0013", 1013, "'000003F5", issued,
                           "Сотрудник", QVariant(), 3, "45 01 13", "ул. Мира, 13", "д.т.5   р.т.6"}));
    // 14 fixed cells and 13 doors, so cell 26 is the last door.
    QCOMPARE(users[0].cells.size(), 27);
    QCOMPARE(users[0].cells[26], QVariant(QStringLiteral("да")));
    QVERIFY(users[0].cells[14].isNull());
    // Иванов: firm 0, home phone trimmed, expiry, doors 1 and 10.
    QCOMPARE(users[1].cells[2], QVariant(Shop));
    QCOMPARE(users[1].cells[9], QVariant(QDateTime(QDate(2025, 1, 31), QTime(23, 59))));
    QCOMPARE(users[1].cells[13], QVariant(QStringLiteral("д.т.123")));
    QCOMPARE(users[1].cells[14], QVariant(QStringLiteral("да")));
    // Cell 23 is 13 + 10, the tenth door, taken from the second byte of the mask.
    QCOMPARE(users[1].cells[23], QVariant(QStringLiteral("да")));
    QVERIFY(users[1].cells[15].isNull());
    // Петров: enterprise / department, only a work phone, no doors at all.
    QCOMPARE(users[2].cells[2], QVariant(QStringLiteral("Завод/ Склад")));
    QCOMPARE(users[2].cells[8], QVariant(QStringLiteral("Подрядчик")));
    // The three blanks belong to the work phone part and stay even when there is no home phone
    // before it.
    QCOMPARE(users[2].cells[13], QVariant(QStringLiteral("   р.т.77")));
    // A closed door is a null cell, not a word for "no", and a user without a mask gets nulls
    // throughout.
    for (int c = 14; c < 27; ++c)
        QVERIFY(users[2].cells[c].isNull());
    // Сидоров: the short mask gives doors 1 to 8; no phones.
    QCOMPARE(users[3].cells[2], QVariant(QStringLiteral("Фабрика/ Цех 'А'")));
    QVERIFY(users[3].cells[13].toString().isEmpty());
    // Doors 1 to 8 fill cells 14 to 21. From cell 22, door 9, the mask has ended and the cells
    // must be null.
    for (int c = 14; c < 27; ++c)
        QCOMPARE(users[3].cells[c].isNull(), c >= 22);
}

void TstRepUsers::workbook()
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    Request r = mode(0);
    // Unticking a box removes its column from the sheet, and everything to the right moves one
    // place left.
    r.boxes[repusers::ChPasp] = false;
    r.boxes[repusers::ChNumb] = false;
    const repusers::Prepared p = repusers::prepare(r, operatorOf(true, 0), QStringLiteral("Гость"));
    auto wb = repusers::toWorkbook(*m_office, p, repusers::collect(tr, p, r, m_doors, false), m_doors);
    auto sheet = wb->sheet(1);
    QCOMPARE(sheet->cellText(1, 1), QStringLiteral("Список пользователей системы ТАВРЕН"));
    QVERIFY(sheet->format(1, 1).merged);
    // E (number) and L (passport) deleted: the doors moved two to the left.
    QCOMPARE(sheet->cellTexts(QStringLiteral("A3:F3")),
             (QList<QStringList>{{"№ п/п", "ФИО пользователя", "Предприятие/ Подразделение", "Должность",
                                  "Код карты (dec)", "Код карты (hex)"}}));
    // Door 1 moves from column 15 to 13 and door 13 from 27 to 25, so column 26 has to be empty.
    QCOMPARE(sheet->cellText(3, 13), QStringLiteral("Дверь 1"));
    QCOMPARE(sheet->cellText(3, 25), QStringLiteral("Дверь 13"));
    QVERIFY(sheet->cellText(3, 26).isEmpty());
    QCOMPARE(sheet->cellTexts(QStringLiteral("A4:L4")),
             (QList<QStringList>{{"1", "Алексеев Имя О.", "Завод", "Инженер", "1013", "000003F5",
                                  "05.03.24 08:07", "Сотрудник", "", "3", "ул. Мира, 13", "д.т.5   р.т.6"}}));
    // Reads the stored values, not their display. The hex code must remain text with its zeros and
    // without the apostrophe, while the decimal code is a real number and the issue date a real
    // date.
    QCOMPARE(sheet->typedCell(4, 1), QVariant(1.0));
    QCOMPARE(sheet->typedCell(4, 5), QVariant(1013.0));
    QCOMPARE(sheet->typedCell(4, 6), QVariant(QStringLiteral("000003F5")));
    QCOMPARE(sheet->typedCell(4, 7), QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 7))));
    // Row 5 is Иванов. The expiry is the tenth column, which moves to the ninth once E is gone; L
    // lies to its right and does not shift it.
    QCOMPARE(sheet->cellText(5, 9), QStringLiteral("31.01.25 23:59"));
    QCOMPARE(sheet->cellText(4, 25), QStringLiteral("да"));
    QVERIFY(sheet->format(3, 1).bold);
    QCOMPARE(sheet->format(3, 1).top, printing::BorderWeight::Medium);
    QCOMPARE(sheet->format(5, 2).topStyle, printing::LineStyle::Continuous);
    QCOMPARE(sheet->format(5, 2).fontName, QStringLiteral("Arial"));
    QCOMPARE(sheet->orientation(), printing::Orientation::Landscape);
    const printing::Margins m = sheet->margins();
    // Rounded before comparing, so a small fraction in the margins read back does not fail the
    // test.
    QCOMPARE(qRound(m.top), 20);
    QCOMPARE(qRound(m.bottom), 20);
    QCOMPARE(qRound(m.left), 20);
    QCOMPARE(qRound(m.right), 2);
    wb->close();

    // Without the door boxes' columns: "Z" is the last before "AA".
    Request all = mode(0);
    const repusers::Prepared q = repusers::prepare(all, operatorOf(true, 0), QStringLiteral("Гость"));
    wb = repusers::toWorkbook(*m_office, q, repusers::collect(tr, q, all, m_doors, false), m_doors);
    // With all boxes ticked nothing shifts: 14 fixed columns and 13 doors end at column 27. This
    // is the first column whose name has two letters, where counting on from "Z" by a single
    // character would fail.
    QCOMPARE(wb->sheet(1)->cellText(QStringLiteral("AA3")), QStringLiteral("Дверь 13"));
    QCOMPARE(wb->sheet(1)->cellText(QStringLiteral("AA4")), QStringLiteral("да"));
    wb->close();
}

void TstRepUsers::doorFilterNobodyMatches()
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    Request r = mode(0);
    r.byDoor = true;
    r.door = 112;
    r.doorText = QStringLiteral("Дверь 12");
    const repusers::Prepared p = repusers::prepare(r, operatorOf(true, 0), QStringLiteral("Гость"));
    const QList<repusers::User> users = repusers::collect(tr, p, r, m_doors, false);
    // An empty list still makes a workbook with a title and headings.
    QVERIFY(users.isEmpty());
    auto wb = repusers::toWorkbook(*m_office, p, users, m_doors);
    auto sheet = wb->sheet(1);
    QVERIFY(sheet->cellText(1, 1).endsWith(QStringLiteral("имеющих доступ к точке прохода \"Дверь 12\"")));
    // The phone heading in column 14 is now the last one, because the door filter switches the
    // door columns off.
    QCOMPARE(sheet->cellText(3, 14), QStringLiteral("Телефон"));
    QVERIFY(sheet->cellText(3, 15).isEmpty());
    QVERIFY(sheet->cell(4, 1).isNull());
    // With no users there is no data row to frame, so row 4 must stay without borders.
    QCOMPARE(sheet->format(4, 2).topStyle, printing::LineStyle::None);
    QCOMPARE(sheet->format(4, 2).bottomStyle, printing::LineStyle::None);
    wb->close();
}

void TstRepUsers::clearThenCreate()
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    Request r = mode(0);
    r.boxes = repusers::Boxes(repusers::BoxCount, false);
    const repusers::Prepared p = repusers::prepare(r, operatorOf(true, 0), QStringLiteral("Гость"));
    // The letters run from right to left, because deleting a column shifts those after it: with C
    // deleted first, the old D would already be C. Door columns are not in this list although
    // their box is off too.
    QCOMPARE(repusers::deletedColumns(p.boxes),
             (QStringList{"N", "M", "L", "K", "J", "I", "H", "G", "F", "E", "D", "C"}));
    auto wb = repusers::toWorkbook(*m_office, p, repusers::collect(tr, p, r, m_doors, false), m_doors);
    auto sheet = wb->sheet(1);
    // An empty C in both rows shows that the door columns are gone along with the twelve deleted
    // ones.
    QCOMPARE(sheet->cellTexts(QStringLiteral("A3:C4")),
             (QList<QStringList>{{"№ п/п", "ФИО пользователя", ""}, {"1", "Алексеев Имя О.", ""}}));
    wb->close();
}

void TstRepUsers::window()
{
    QTemporaryDir iniDir;
    // The INI lies in a fresh temporary folder, so the first window finds nothing stored and has
    // to show its defaults.
    IniFile ini(QDir(iniDir.path()).filePath(QStringLiteral("Velcora.INI")));
    TOperatorSession session = operatorOf(true, 0);
    session.Ini = &ini;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(m_t->params());
    TDMOper oper(dm);
    RecordingReporter reporter;
    HeadlessStarter starter;
    {
        // The inner block ends this window before the second one is built, so the second can know
        // the boxes from the INI alone.
        TFRepUsers w({dm, session, messages, reporter, clock, starter}, oper);
        QCOMPARE(w.RG->checkedId(), 0);
        QCOMPARE(w.boxes.size(), 14);
        for (QCheckBox* b : w.boxes)
            QVERIFY(b->isChecked());
        // Choosing a department switches the mode to 2 by itself, just as choosing a door or a
        // type below ticks its filter.
        w.ComboDep->setCurrentIndex(w.ComboDep->findText(Shop));
        QCOMPARE(w.RG->checkedId(), 2);
        w.ComboDoor->setCurrentIndex(0);
        QVERIFY(w.ChDoor->isChecked());
        w.ComboTp->setCurrentIndex(0);
        QVERIFY(w.ChTp->isChecked());
        // Leaving mode 2 empties the department.
        w.RG->button(3)->click();
        QCOMPARE(w.ComboDep->currentIndex(), -1);
        w.BBDoItClick();
        // A refusal reaches the user as a message and not as a reported error; the reporter is
        // checked to be empty at the end.
        QCOMPARE(messages.texts(), QStringList{"Укажите предприятие!"});

        w.BBClearClick();
        QCOMPARE(w.RG->checkedId(), 0);
        QVERIFY(!w.ChDoor->isChecked());
        QVERIFY(!w.ChTp->isChecked());
        for (QCheckBox* b : w.boxes)
            QVERIFY(!b->isChecked());
        // Ticks the column boxes alone. The door filter is a condition and not a column, so it has
        // to stay off.
        w.CheckClick(true);
        QVERIFY(!w.ChDoor->isChecked());
        w.boxes[repusers::ChHex]->setChecked(false);
        // Mode 2 unticks the department box and it stays so.
        w.ComboDep->setCurrentIndex(w.ComboDep->findText(QStringLiteral("Склад")));
        // The type filter is on without a type, so the report is refused and no office is needed.
        // The department box must be unticked all the same.
        w.ChTp->setChecked(true);
        messages.clear();
        w.BBDoItClick();
        QCOMPARE(messages.texts(), QStringList{"Укажите тип пользователя!"});
        QVERIFY(!w.boxes[repusers::ChDep]->isChecked());
    }
    TFRepUsers again({dm, session, messages, reporter, clock, starter}, oper);
    // Two boxes come back unticked, one by hand and one by mode 2. The phone box comes back
    // ticked, so the state is kept box by box.
    QVERIFY(!again.boxes[repusers::ChHex]->isChecked());
    QVERIFY(!again.boxes[repusers::ChDep]->isChecked());
    QVERIFY(again.boxes[repusers::ChPhone]->isChecked());
    QVERIFY(reporter.reported.isEmpty());
}

void TstRepUsers::commands_data()
{
    testsupport::addCommandColumns();
    testsupport::addCommandRows({
        {"BBDoIt", {}, "Создать", "BBDoIt"},
        {"BBClear", {}, "Очистить", "BBClear"},
        {"BBStop", {}, "Выход", "BBStop"},
        {"NCheck", {}, "Выделить все"},
        {"NUnCheck", {}, "Снять выделение"},
    });
}

void TstRepUsers::commands()
{
    Workstation ws(m_t->params());
    TFRepUsers w(ws.services(), ws.oper);
    testsupport::checkCommandRow(&w, nullptr, &ws.messages);
    // The boxes' pop-up lists their two commands.
    auto* fields = w.findChild<QGroupBox*>(QStringLiteral("GBFields"));
    QVERIFY(fields);
    // Compares the action objects and their order, so the menu must hold the window's own two
    // commands and nothing else.
    QCOMPARE(fields->actions(), (QList<QAction*>{w.NCheck, w.NUnCheck}));
    QVERIFY(ws.messages.shown.isEmpty());
    w.reject();
}

// With an enterprise named as long as its column allows the window fits
// the small screen, every button in view.
void TstRepUsers::longNamesFit()
{
    const QString name = testsupport::longName();
    // Changes the shared database and must come before the window is built, so that its list of
    // enterprises is filled with the long name.
    m_db->execute(QStringLiteral("update PLANTS set NAME=? where PLANT_ID=1"), {name});
    // Restores the name on any way out of the function. Declared before the workstation and the
    // window, it runs after both are destroyed.
    const auto back = qScopeGuard(
        [this] { m_db->execute(QStringLiteral("update PLANTS set NAME='Завод' where PLANT_ID=1")); });
    Workstation ws(m_t->params());
    TFRepUsers w(ws.services(), ws.oper);
    testsupport::checkFitsWith(&w, name);
}

QTEST_MAIN(TstRepUsers)
#include "tst_repusers.moc"
