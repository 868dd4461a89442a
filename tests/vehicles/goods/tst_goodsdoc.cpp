// Goods documents at the desk on a real database: the pass found among
// paper passes or vehicle cards, the header saved in one transaction (the
// vehicle of goods out with it), the lines, the confirmation and the desk's
// closing; and the pure rules of the pass group and the driver's name.

#include "../desk/desksupport.h"
#include "goodssupport.h"

#include "support/textcases.h"
#include "vehicles/goods/goodsdoc.h"

#include <QTest>

using namespace desktest;
using namespace goodsdoc;

// QTest columns and QFETCH carry values through QVariant, which needs these types declared. The
// macro has to stand at global scope, before the first use, hence its place ahead of the unnamed
// namespace.
Q_DECLARE_METATYPE(goodsdoc::PassBoxes)
Q_DECLARE_METATYPE(goodsdoc::PassEvent)
Q_DECLARE_METATYPE(goodsdoc::Driver)
Q_DECLARE_METATYPE(IMessages::Answer)

namespace
{

// The default header and the vehicle cards share this plate, so a save with card 5 passes the
// plate check unless a test changes one side.
const QString Plate = QStringLiteral("А123ВС");

// A journal row of a pass.
void addLog(db::Database& d, int code, const char* tp, const QString& number, const QVariant& cardCode,
            const QDateTime& end, const QDateTime& returned = {})
{
    // The plate is built from the row's code, so row 1 has plate Н1 and a test can tell which row
    // was taken. The apostrophe in the owner's name checks that it comes back whole. An invalid
    // return time is stored as null, meaning the pass is still out.
    exec(d,
         QStringLiteral("insert into CARDLOG_AUTO (CODE, DT, TP, NUM, MARK, FIO_OWN, FIO_DR, BRUTTO, NETTO, "
                        "PACK, COD_PART, COMM, PURPOSE, NUMBER_, CARDCODE, DT_END, DT_RETURN) values (?, ?, "
                        "?, ?, 'КАМАЗ', 'O''Brien', 'Иванов Петр', 10.5, 8, 2.5, 1, 'рейс', 'Цех №1', ?, ?, "
                        "?, ?)"),
         {code, QDateTime(QDate(2025, 3, 1), QTime(9, 0)), QString::fromLatin1(tp),
          QStringLiteral("Н%1").arg(code), number, cardCode, end,
          returned.isValid() ? QVariant(returned) : QVariant()});
}

// A vehicle card N (code N*10) of plate `plate`.
void addVehicleCard(db::Database& d, int n, int kind, int level, const QString& plate = Plate)
{
    // The number is padded to four digits: n = 5 gives Т0005.
    addCard(d, n, 0, QStringLiteral("Т%1").arg(n, 4, 10, QLatin1Char('0')));
    // A vehicle card reuses the columns of a person's card: F_NAME holds the plate, M_NAME the
    // driver and JOB the make. find() is expected to turn them into plate, driver and model 2.
    exec(d,
         QStringLiteral("update CLITAB set CLI_KIND=?, LEVEL_KD=?, F_NAME=?, S_NAME='ООО Ромашка', "
                        "M_NAME='Сидоров Иван', JOB='КРАЗ' where N=?"),
         {kind, level, plate, n});
}

// A header that can be saved as it stands: paper pass 7 is valid, and the model, partner and
// department exist. Each test changes only the field it is about, so a refusal can have just that
// one cause. The outer blanks and apostrophes in the owner and the comment check trimming and
// exact storage.
Header header(const QString& plate = Plate)
{
    Header h;
    h.plate = plate;
    h.model = 3;
    h.owner = QStringLiteral(" O'Brien ");
    h.driver = QStringLiteral("Иванов Петр Сергеевич");
    h.forwarder = QStringLiteral("Кузнецов");
    h.docType = 1;
    h.numDoc = QStringLiteral("ТТН-1");
    h.partner = 1;
    h.dep = 3;
    h.brutto = 12.5;
    h.netto = 10;
    h.pack = 2.5;
    h.comm = QStringLiteral("  груз д'Артаньяна ");
    h.pass.paperNumber = 7;
    return h;
}

} // namespace

// All slots share one Desk, built once in initTestCase(). init() runs before each slot and each
// data row and empties only the documents, their lines and the vehicle book. Passes, cards and the
// books of goods, partners and departments stay, so a test must not change those, nor leave the
// clock moved.
class TstGoodsDoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void passCoupling_data();
    void passCoupling();
    void driverSplit_data();
    void driverSplit();
    void findPaper();
    void findOutTakesLess();
    void find_data();
    void find();
    void saveIn();
    void saveRefusals_data();
    void saveRefusals();
    void saveCardIgnoresPlateCase();
    void saveConvertsHex();
    void saveOutWithoutPass();
    void saveOutAddsVehicle();
    void saveOutDeclinedWritesNothing();
    void hostilePlateOut_data();
    void hostilePlateOut();
    void refusedInsertLeavesNoDocument();
    void resaveRewritesHeader();
    void lines();
    void confirm();
    void closing_data();
    void closing();

private:
    // The last member is the checkpoint name that saveIn() expects in the KPP column. The rest
    // comes from the shared Desk, so messages and clock changes made through f are seen by the
    // call under test.
    Context ctx() { return {f->d(), f->session, f->messages, f->clock, QStringLiteral("КПП-1")}; }
    int docs() { return count(f->d(), QStringLiteral("select count(*) from IMP_EXP_FREIGHT")); }
    // Created in initTestCase(), not in the constructor, so it is null until that slot has run.
    std::unique_ptr<Desk> f;
};

void TstGoodsDoc::initTestCase()
{
    f = std::make_unique<Desk>();
    db::Database& d = f->d();
    goodstest::addBooks(d);
    exec(d, QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (3, 'Цех №1')"));
    exec(d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (7, 'Склад №2')"));
    // Makes the database itself refuse a header with the plate СБОЙ.
    // refusedInsertLeavesNoDocument() uses it to fail a save at the insert, after the checks of
    // the fields have passed.
    exec(d, QStringLiteral("create trigger T_IE_REFUSE for IMP_EXP_FREIGHT active before insert as "
                           "begin if (new.NUM_AUTO = 'СБОЙ') then exception E_TEST_REFUSED; end"));
    // The desk clock stands at 15.03.2025 10:20, between these two moments, so a pass ending at
    // the first is valid and one ending at the second has expired.
    const QDateTime later(QDate(2025, 3, 16), QTime(18, 0));
    const QDateTime earlier(QDate(2025, 3, 10), QTime(17, 30));
    // Paper pass 7 is valid, 8 has expired, and 9 has not expired but was returned, so its refusal
    // can come only from the return time.
    addLog(d, 1, "0", QStringLiteral("7"), {}, later);
    addLog(d, 2, "0", QStringLiteral("8"), {}, earlier);
    addLog(d, 3, "0", QStringLiteral("9"), {}, later, earlier);
    addLog(d, 4, "1", QStringLiteral("12"), 50, later); // a card pass of number 12
    addLog(d, 5, "0", QStringLiteral("12"), 50, later); // a row with a card code
    // Decimal codes are ten times the card's N: 50 is a valid vehicle card, 60 is blocked by level
    // 32, 70 is a staff card and 80 has expired. Each of the last three differs from card 5 in one
    // respect only.
    addVehicleCard(d, 5, AutoType, 7);
    addVehicleCard(d, 6, AutoType, 32);
    addVehicleCard(d, 7, StaffType, 7);
    addVehicleCard(d, 8, AutoType, 7);
    // A card's expiry is kept in this table and not in CLITAB, so card 8 is the only one here with
    // an end date.
    exec(d, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (8, ?)"), {earlier});
}

void TstGoodsDoc::init()
{
    // Lines go before the documents they belong to, so no line is left pointing at a deleted
    // document.
    for (const char* t : {"POS_IMPEXP", "IMP_EXP_FREIGHT", "AUTO_BOOK"})
        exec(f->d(), QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    f->messages.clear();
    // Answers a test prepared but did not use would otherwise answer the questions of the next
    // one. After this, any question gets the default Yes.
    f->messages.answers.clear();
    f->messages.defaultAnswer = IMessages::Answer::Yes;
}

void TstGoodsDoc::passCoupling_data()
{
    QTest::addColumn<PassBoxes>("before");
    QTest::addColumn<PassEvent>("event");
    QTest::addColumn<PassBoxes>("after");
    // A card group filled in completely, used as both input and expected result where the event
    // must change nothing.
    const PassBoxes card{.paper = false,
                         .card = true,
                         .cardNumber = QStringLiteral("Т1"),
                         .dec = 26,
                         .hex = QStringLiteral("0000001A")};
    // Typing a paper number switches the group to paper and empties all three card boxes, so the
    // two kinds of pass are never named together.
    QTest::newRow("paper number") << PassBoxes{.paper = false,
                                               .paperNumber = 5,
                                               .card = true,
                                               .cardNumber = QStringLiteral("Т1"),
                                               .dec = 26,
                                               .hex = QStringLiteral("0000001A")}
                                  << PassEvent::PaperNumber << PassBoxes{.paperNumber = 5};
    // Zero means the paper box is empty, and passing through an empty box must not wipe the card
    // already entered.
    QTest::newRow("paper number 0 changes nothing") << card << PassEvent::PaperNumber << card;
    // The code is written as eight upper-case hexadecimal digits: 255 becomes 000000FF. The paper
    // number is dropped.
    QTest::newRow("dec") << PassBoxes{.paperNumber = 5, .dec = 255} << PassEvent::Dec
                         << PassBoxes{
                                .paper = false, .card = true, .dec = 255, .hex = QStringLiteral("000000FF")};
    // The old hex value has to go too, otherwise a cleared decimal box would leave the previous
    // card named by its hex code.
    QTest::newRow("dec below 1") << PassBoxes{.paper = false,
                                              .card = true,
                                              .dec = 0,
                                              .hex = QStringLiteral("000000FF")}
                                 << PassEvent::Dec << PassBoxes{.paper = false, .card = true};
    // The hex text is rewritten in full form as well as converted: "1a" is 1*16 + 10 = 26 and
    // comes back as 0000001A.
    QTest::newRow("hex left") << PassBoxes{.paperNumber = 5, .hex = QStringLiteral("1a")}
                              << PassEvent::HexLeft
                              << PassBoxes{.paper = false,
                                           .paperNumber = 0,
                                           .card = true,
                                           .dec = 26,
                                           .hex = QStringLiteral("0000001A")};
    // Text that is no hex number still selects the card side, but leaves no code behind.
    QTest::newRow("hex not hexadecimal") << PassBoxes{.hex = QStringLiteral("XYZ")} << PassEvent::HexLeft
                                         << PassBoxes{.paper = false, .card = true};
    // An empty hex box clears the decimal code with it, yet does not switch sides: paper number 5
    // survives.
    QTest::newRow("hex empty") << PassBoxes{.paperNumber = 5, .dec = 3} << PassEvent::HexLeft
                               << PassBoxes{.paperNumber = 5};
    // Code 3 belonged to whatever card was named before, so both code boxes are emptied when a
    // number is typed; otherwise number and code could name different cards.
    QTest::newRow("card number") << PassBoxes{.paperNumber = 5,
                                              .cardNumber = QStringLiteral("Т2"),
                                              .dec = 3,
                                              .hex = QStringLiteral("00000003")}
                                 << PassEvent::CardNumber
                                 << PassBoxes{
                                        .paper = false, .card = true, .cardNumber = QStringLiteral("Т2")};
}

void TstGoodsDoc::passCoupling()
{
    QFETCH(PassBoxes, before);
    QFETCH(PassEvent, event);
    QFETCH(PassBoxes, after);
    const PassBoxes got = couple(before, event);
    // The boxes are compared one at a time so that a failure names the box that is wrong.
    QCOMPARE(got.paper, after.paper);
    QCOMPARE(got.paperNumber, after.paperNumber);
    QCOMPARE(got.card, after.card);
    QCOMPARE(got.cardNumber, after.cardNumber);
    QCOMPARE(got.dec, after.dec);
    QCOMPARE(got.hex, after.hex);
}

void TstGoodsDoc::driverSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Driver>("driver");
    QTest::newRow("three") << "Иванов Петр Сергеевич" << Driver{"Иванов", "Петр", "Сергеевич"};
    // The text is cut at the first two blanks only, and everything after them stays in the third
    // part.
    QTest::newRow("four words") << "Иванов Петр Сергеевич оглы" << Driver{"Иванов", "Петр", "Сергеевич оглы"};
    QTest::newRow("one word") << "Иванов" << Driver{"Иванов", {}, {}};
    // Each blank ends a part, so two in a row give an empty middle part and "Петр" lands in the
    // third. Repeated blanks are not merged.
    QTest::newRow("two blanks") << "Иванов  Петр" << Driver{"Иванов", {}, "Петр"};
    // Outer blanks are removed before the split, otherwise the first part would be empty.
    QTest::newRow("outer blanks") << "  Иванов Петр  " << Driver{"Иванов", "Петр", {}};
}

void TstGoodsDoc::driverSplit()
{
    QFETCH(QString, text);
    QFETCH(Driver, driver);
    const Driver got = splitDriver(text);
    QCOMPARE(got.f, driver.f);
    QCOMPARE(got.i, driver.i);
    QCOMPARE(got.o, driver.o);
}

void TstGoodsDoc::findPaper()
{
    Context c = ctx();
    const std::optional<Taken> t = goodsdoc::find(c, Direction::In, {.paperNumber = 7});
    QVERIFY(t);
    QVERIFY(f->messages.shown.isEmpty());
    QCOMPARE(t->plate, QStringLiteral("Н1"));
    // The journal row stores the make as the text КАМАЗ; the form needs its code, 3. The
    // department works the same way: the purpose text Цех №1 becomes code 3.
    QCOMPARE(t->model, std::optional<int>(3));
    QCOMPARE(t->owner, QStringLiteral("O'Brien"));
    QCOMPARE(t->driver, QStringLiteral("Иванов Петр"));
    QCOMPARE(t->brutto, std::optional<double>(10.5));
    QCOMPARE(t->pack, std::optional<double>(2.5));
    QCOMPARE(t->partner, std::optional<int>(1));
    QCOMPARE(t->dep, std::optional<int>(3));
    // The purpose matched a department, so no outside organisation is set; a document names one or
    // the other.
    QVERIFY(!t->org);
    QCOMPARE(t->comm, std::optional<QString>(QStringLiteral("рейс")));
    // A pass found by its paper number brings no card boxes back, so the caller has nothing to
    // fill in on the card side.
    QVERIFY(!t->pass);
}

// The same pass as in findPaper(), but for goods out the partner and the department are not taken
// over, although the row has both.
void TstGoodsDoc::findOutTakesLess()
{
    Context c = ctx();
    const std::optional<Taken> t = goodsdoc::find(c, Direction::Out, {.paperNumber = 7});
    QVERIFY(t);
    QCOMPARE(t->plate, QStringLiteral("Н1"));
    QVERIFY(!t->partner);
    QVERIFY(!t->dep && !t->org);
}

void TstGoodsDoc::find_data()
{
    QTest::addColumn<PassBoxes>("pass");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("Пропуск с таким номером не выдавался!");
    // Expiry only warns: the message appears and the data is taken all the same. A withdrawn or
    // blocked pass is refused outright.
    QTest::newRow("paper expired warned and taken")
        << PassBoxes{.paperNumber = 8} << true
        << QStringLiteral("Внимание! Срок действия этого пропуска истек 10.03.25 в 17:30 !");
    QTest::newRow("paper withdrawn") << PassBoxes{.paperNumber = 9} << false
                                     << QStringLiteral("Внимание! Этот пропуск уже изъят!");
    // Number 12 occurs in two journal rows, one of card type and one with a card code. Neither
    // counts as a paper pass, so the answer is the same as for a number never issued.
    QTest::newRow("number only of a card pass") << PassBoxes{.paperNumber = 12} << false << none;
    QTest::newRow("number never issued") << PassBoxes{.paperNumber = 99} << false << none;
    // Empty boxes end the search silently: nothing is taken and no message is shown.
    QTest::newRow("nothing to search") << PassBoxes{} << false << QString();
    QTest::newRow("card by code") << PassBoxes{.paper = false, .card = true, .dec = 50} << true << QString();
    // Hex 32 is 3*16 + 2 = 50, the same card 5 as in the row above.
    QTest::newRow("card by hex") << PassBoxes{.paper = false, .card = true, .hex = QStringLiteral("00000032")}
                                 << true << QString();
    QTest::newRow("card by number") << PassBoxes{.paper = false,
                                                 .card = true,
                                                 .cardNumber = QStringLiteral("Т0005")}
                                    << true << QString();
    // The quote must reach the query as part of the value. If it were pasted into the SQL, the
    // condition would match cards and one would be taken.
    QTest::newRow("hostile card number")
        << PassBoxes{.paper = false, .card = true, .cardNumber = QStringLiteral("' or 1=1 --")} << false
        << QStringLiteral("Карта с таким кодом не найдена!");
    QTest::newRow("card blocked") << PassBoxes{.paper = false, .card = true, .dec = 60} << false
                                  << QStringLiteral("Внимание! Этот пропуск заблокирован!");
    QTest::newRow("not a vehicle card") << PassBoxes{.paper = false, .card = true, .dec = 70} << false
                                        << QStringLiteral("Это не транспортная карта!");
    QTest::newRow("card expired warned and taken")
        << PassBoxes{.paper = false, .card = true, .dec = 80} << true
        << QStringLiteral("Внимание! Срок действия этого пропуска истек 10.03.25 в 17:30 !");
}

void TstGoodsDoc::find()
{
    QFETCH(PassBoxes, pass);
    QFETCH(bool, taken);
    QFETCH(QString, message);
    Context c = ctx();
    const std::optional<Taken> t = goodsdoc::find(c, Direction::In, pass);
    QCOMPARE(t.has_value(), taken);
    // For rows that expect silence the message column is empty, and last() is expected to be empty
    // when nothing was shown.
    QCOMPARE(f->messages.last(), message);
    if (t && pass.card) {
        QVERIFY(t->pass);
        // A search by hex or by number starts with dec 0, and the result must supply the missing
        // code, 50. A row that gave a code must get the same one back, such as 80 for the expired
        // card.
        QCOMPARE(t->pass->dec, qint64(pass.dec ? pass.dec : 50));
        QCOMPARE(t->plate, Plate);
        QCOMPARE(t->model, std::optional<int>(2));
        QCOMPARE(t->driver, QStringLiteral("Сидоров Иван"));
    }
}

void TstGoodsDoc::saveIn()
{
    Context c = ctx();
    // Code 0 asks for a new document; the code it was given comes back in Saved.
    const Saved s = save(c, Direction::In, header(), 0);
    QVERIFY(s.done);
    QVERIFY(s.code > 0);
    // NUM_CARD holds the paper number 7, and CLI_N is 0 because no card is involved. The comment
    // is trimmed outside and keeps its apostrophe. The last 0 is RATIFY: a saved document is not
    // yet confirmed.
    QCOMPARE(
        dump(f->d(),
             QStringLiteral("select TP, DT, NUM_AUTO, COD_MOD, NUM_CARD, CLI_N, FIO_DR, FIO_FORW, COD_TYPE, "
                            "NUM_DOC, COD_PART, DEPARTMENT_ID, ORG_ID, BRUTTO, NETTO, PACK, COMM, FIO_OPER, "
                            "COMP, KPP, PLANT_ID, RATIFY from IMP_EXP_FREIGHT where CODE=?"),
             {s.code}),
        QStringList{
            QStringLiteral("0|2025-03-15T10:20:00.000|А123ВС|3|7|0|Иванов Петр Сергеевич|Кузнецов|1|"
                           "ТТН-1|1|3|<null>|12.5|10|2.5|груз д'Артаньяна|Петров П.П.|kpp-1|КПП-1|0|0")});
}

void TstGoodsDoc::saveRefusals_data()
{
    QTest::addColumn<int>("dir");
    QTest::addColumn<PassBoxes>("pass");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("message");
    // The direction travels as an int because Direction is not among the types declared for
    // QVariant above; saveRefusals() casts it back.
    const int in = int(Direction::In);
    QTest::newRow("no pass") << in << PassBoxes{} << Plate
                             << QStringLiteral("Укажите номер или код пропуска!");
    QTest::newRow("no card") << in << PassBoxes{.paper = false, .card = true, .dec = 999} << Plate
                             << QStringLiteral("Карта с таким кодом не найдена!");
    QTest::newRow("not a vehicle card") << in << PassBoxes{.paper = false, .card = true, .dec = 70} << Plate
                                        << QStringLiteral("Это не транспортная карта!");
    QTest::newRow("blocked") << in << PassBoxes{.paper = false, .card = true, .dec = 60} << Plate
                             << QStringLiteral("Внимание! Этот пропуск заблокирован!");
    // Card 5 exists and is valid, so the plate is the only thing that can be refused, and the
    // message names the plate the card was issued to.
    QTest::newRow("another plate") << in << PassBoxes{.paper = false, .card = true, .dec = 50}
                                   << QStringLiteral("В777ОР")
                                   << QStringLiteral("Карта с таким кодом выдана автомобилю с № А123ВС !");
    QTest::newRow("no plate") << in << PassBoxes{.paperNumber = 7} << QString()
                              << QStringLiteral("Укажите номер транспортного средства!");
    // Goods out need no pass, so empty boxes get past that check and the plate is refused. A plate
    // made only of blanks counts as missing.
    QTest::newRow("out no plate") << int(Direction::Out) << PassBoxes{} << QStringLiteral("  ")
                                  << QStringLiteral("Укажите номер транспортного средства!");
}

void TstGoodsDoc::saveRefusals()
{
    QFETCH(int, dir);
    QFETCH(PassBoxes, pass);
    QFETCH(QString, plate);
    QFETCH(QString, message);
    Header h = header(plate);
    h.pass = pass;
    Context c = ctx();
    const Saved s = save(c, Direction(dir), h, 0);
    QVERIFY(!s.done);
    QCOMPARE(s.code, 0);
    // Comparing the whole list also proves that a refusal shows one message and stops, without
    // going on to the next check.
    QCOMPARE(f->messages.texts(), QStringList{message});
    QCOMPARE(docs(), 0);
}

void TstGoodsDoc::saveCardIgnoresPlateCase()
{
    Header h = header(QStringLiteral("а123вс"));
    h.pass = {.paper = false, .card = true, .dec = 50};
    Context c = ctx();
    const Saved s = save(c, Direction::In, h, 0);
    QVERIFY(s.done);
    // Case matters only when the plate is compared with the card's; the document keeps what was
    // typed. The number Т0005 and CLI_N 5 are looked up from the code, since the header gave
    // neither.
    QCOMPARE(dump(f->d(), QStringLiteral("select NUM_AUTO, NUM_CARD, CLI_N from IMP_EXP_FREIGHT")),
             QStringList{QStringLiteral("а123вс|Т0005|5")});
}

void TstGoodsDoc::saveConvertsHex()
{
    Header h = header();
    // The short hex text goes straight to save() without couple() having run, so save() must do
    // the conversion and return the completed boxes.
    h.pass = {.paper = false, .card = true, .hex = QStringLiteral("32")};
    Context c = ctx();
    const Saved s = save(c, Direction::In, h, 0);
    QVERIFY(s.done);
    QCOMPARE(s.pass.dec, qint64(50));
    QCOMPARE(s.pass.hex, QStringLiteral("00000032"));
    // The count() helper simply reads one integer from the query; here it is the card's N, not a
    // number of rows.
    QCOMPARE(count(f->d(), QStringLiteral("select CLI_N from IMP_EXP_FREIGHT")), 5);
}

void TstGoodsDoc::saveOutWithoutPass()
{
    // The plate is already in the vehicle book, so the save has no reason to add it: carAdded
    // stays false and the book keeps its single row.
    addVehicle(f->d(), 10);
    Header h = header();
    h.pass = {};
    h.docType.reset();
    h.dep.reset();
    h.org = 7;
    h.plant = 2;
    Context c = ctx();
    const Saved s = save(c, Direction::Out, h, 0);
    QVERIFY(s.done);
    QVERIFY(!s.carAdded);
    // A missing document type is a question and not a refusal. The default Yes from init() lets
    // the save go on, and COD_TYPE is stored as null.
    QCOMPARE(f->messages.texts(), QStringList{noTypeQuestion(Direction::Out)});
    QCOMPARE(dump(f->d(), QStringLiteral("select TP, coalesce(NUM_CARD, ''), CLI_N, COD_TYPE, DEPARTMENT_ID, "
                                         "ORG_ID, PLANT_ID from IMP_EXP_FREIGHT")),
             QStringList{QStringLiteral("1||0|<null>|<null>|7|2")});
    QCOMPARE(count(f->d(), QStringLiteral("select count(*) from AUTO_BOOK")), 1);
}

void TstGoodsDoc::hostilePlateOut_data()
{
    testsupport::addHostileColumns();
    testsupport::addHostileRows(QStringLiteral("plate: "), QStringLiteral("Гос.номер"), autolen::Num, false);
}

// A goods-out plate the vehicle book is searched by: stored exactly as
// typed, or refused naming its box before any look-up, nothing written.
void TstGoodsDoc::hostilePlateOut()
{
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    exec(f->d(), QStringLiteral("delete from AUTO_BOOK"));
    Header h = header(typed);
    h.pass = {};
    Context c = ctx();
    const Saved s = save(c, Direction::Out, h, 0);
    // A non-empty refused column holds the beginning of the expected message. Such a plate must
    // leave neither a document nor a vehicle behind.
    if (!refused.isEmpty()) {
        QVERIFY(!s.done);
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY2(f->messages.last().startsWith(refused), qPrintable(f->messages.last()));
        QCOMPARE(docs(), 0);
        QCOMPARE(count(f->d(), QStringLiteral("select count(*) from AUTO_BOOK")), 0);
        return;
    }
    QVERIFY2(s.done, qPrintable(f->messages.texts().join(u'\n')));
    QCOMPARE(value(f->d(), QStringLiteral("select NUM_AUTO from IMP_EXP_FREIGHT where CODE=?"), {s.code})
                 .toString(),
             typed);
    // The vehicle book starts empty, so the save adds the vehicle as well, and the plate has to be
    // unchanged in both tables.
    QCOMPARE(value(f->d(), QStringLiteral("select NUM from AUTO_BOOK")).toString(), typed);
}

void TstGoodsDoc::saveOutAddsVehicle()
{
    // A vehicle of the plate without a make counts as not in the book.
    exec(f->d(), QStringLiteral("insert into AUTO_BOOK (CODE, NUM) values (20, ?)"), {Plate});
    Header h = header();
    h.pass = {};
    h.driver = QStringLiteral(" Иванов Петр Сергеевич оглы ");
    Context c = ctx();

    // Model and driver are required here because the vehicle has to be added to the book. Each is
    // left out in turn, and neither refusal may write a vehicle or a document; the one book row is
    // the one inserted above.
    h.model.reset();
    QVERIFY(!save(c, Direction::Out, h, 0).done);
    QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Вы не указали марку транспортного средства!")});
    h.model = 3;
    h.driver = QStringLiteral("  ");
    f->messages.clear();
    QVERIFY(!save(c, Direction::Out, h, 0).done);
    QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Укажите ФИО водителя!")});
    QCOMPARE(count(f->d(), QStringLiteral("select count(*) from AUTO_BOOK")), 1);
    QCOMPARE(docs(), 0);

    h.driver = QStringLiteral(" Иванов Петр Сергеевич оглы ");
    const Saved s = save(c, Direction::Out, h, 0);
    QVERIFY(s.done);
    QVERIFY(s.carAdded);
    // The driver's name is split as in driverSplit(), with "Сергеевич оглы" kept together in
    // M_NAME, and the owner is trimmed. Row 20 is excluded because the save adds a new vehicle
    // instead of completing that one.
    QCOMPARE(
        dump(f->d(), QStringLiteral("select NUM, F_NAME, S_NAME, M_NAME, coalesce(PASSPORT, ''), FIO_OWN, "
                                    "COD_MOD, TP from AUTO_BOOK where CODE<>20")),
        QStringList{QStringLiteral("А123ВС|Иванов|Петр|Сергеевич оглы||O'Brien|3|1")});
    // Now in the book: the next save adds nothing.
    QVERIFY(!save(c, Direction::Out, h, s.code).carAdded);
    QCOMPARE(count(f->d(), QStringLiteral("select count(*) from AUTO_BOOK")), 2);
}

void TstGoodsDoc::saveOutDeclinedWritesNothing()
{
    Header h = header();
    h.pass = {};
    h.docType.reset();
    // One prepared No goes to the question about the missing type. The vehicle is not in the book
    // either, so the empty book shows that nothing is added once the operator declines.
    f->messages.answers = {IMessages::Answer::No};
    Context c = ctx();
    QVERIFY(!save(c, Direction::Out, h, 0).done);
    QCOMPARE(f->messages.texts(), QStringList{noTypeQuestion(Direction::Out)});
    QCOMPARE(count(f->d(), QStringLiteral("select count(*) from AUTO_BOOK")), 0);
    QCOMPARE(docs(), 0);
}

void TstGoodsDoc::refusedInsertLeavesNoDocument()
{
    Header h = header(QStringLiteral("СБОЙ"));
    h.pass = {};
    Context c = ctx();
    int code = 0;
    // save() throws before the assignment happens, so code keeps its 0 and the form still regards
    // the document as new.
    QVERIFY_THROWS_EXCEPTION(db::Error, code = save(c, Direction::Out, h, code).code);
    QCOMPARE(code, 0);
    QCOMPARE(docs(), 0);
    // The vehicle went with the header.
    QCOMPARE(count(f->d(), QStringLiteral("select count(*) from AUTO_BOOK")), 0);

    h.plate = Plate;
    // The retry passes that same 0 and must insert one document and one vehicle. A leftover from
    // the failed save would make either count 2.
    const Saved s = save(c, Direction::Out, h, code);
    QVERIFY(s.done);
    QCOMPARE(docs(), 1);
    QCOMPARE(value(f->d(), QStringLiteral("select CODE from IMP_EXP_FREIGHT")).toInt(), s.code);
    QCOMPARE(count(f->d(), QStringLiteral("select count(*) from AUTO_BOOK")), 1);
}

void TstGoodsDoc::resaveRewritesHeader()
{
    Context c = ctx();
    const Saved first = save(c, Direction::In, header(), 0);
    // The clock moves between the saves to show that saving again also renews DT, from 10:20 to
    // 11:00.
    f->clock.at = QDateTime(QDate(2025, 3, 15), QTime(11, 0));
    Header h = header();
    h.numDoc = QStringLiteral("ТТН-2");
    h.dep.reset();
    h.org = 7;
    // Passing the first code rewrites that document. The department gives way to an organisation,
    // so the old DEPARTMENT_ID must become null and not linger beside ORG_ID.
    const Saved second = save(c, Direction::In, h, first.code);
    // init() does not reset the clock, so it is put back here, ahead of the checks: a failed check
    // leaves the slot at once, and later tests would run at 11:00.
    f->clock.at = QDateTime(QDate(2025, 3, 15), QTime(10, 20));
    QCOMPARE(second.code, first.code);
    QCOMPARE(
        dump(f->d(), QStringLiteral("select TP, DT, NUM_DOC, DEPARTMENT_ID, ORG_ID from IMP_EXP_FREIGHT")),
        QStringList{QStringLiteral("0|2025-03-15T11:00:00.000|ТТН-2|<null>|7")});
}

void TstGoodsDoc::lines()
{
    Context c = ctx();
    const int doc = save(c, Direction::In, header(), 0).code;
    const int a = addLine(f->d(), doc, 1, 2.125);
    // A line may be added without a quantity and get it later through editLine().
    const int b = addLine(f->d(), doc, 2, std::nullopt);
    QVERIFY(a > 0 && b > a);
    editLine(f->d(), b, 2, 300);
    // The namespace is needed because the test slot of the same name hides the function. The
    // checks below rely on lines coming back in the order they were added.
    QList<Line> got = goodsdoc::lines(f->d(), doc);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].name, QStringLiteral("Цемент"));
    QCOMPARE(got[0].units, QStringLiteral("т"));
    QCOMPARE(got[0].quantity, std::optional<double>(2.125));
    QCOMPARE(got[1].goods, 2);
    QCOMPARE(got[1].quantity, std::optional<double>(300));
    deleteLine(f->d(), a);
    QCOMPARE(goodsdoc::lines(f->d(), doc).size(), 1);
    // Goods are required: the database refuses, nothing is added.
    QVERIFY_THROWS_EXCEPTION(db::Error, addLine(f->d(), doc, 99, 1));
    QCOMPARE(goodsdoc::lines(f->d(), doc).size(), 1);
}

void TstGoodsDoc::confirm()
{
    Context c = ctx();
    // Code 0 stands for a document not saved yet: confirm() answers with a message and returns
    // false instead of updating nothing unnoticed.
    QVERIFY(!goodsdoc::confirm(c, 0));
    QCOMPARE(f->messages.texts(), QStringList{notSavedText()});
    const int doc = save(c, Direction::In, header(), 0).code;
    QVERIFY(goodsdoc::confirm(c, doc));
    // Reading the document number as well shows that confirming sets RATIFY and leaves the
    // header's number alone.
    QCOMPARE(dump(f->d(), QStringLiteral("select RATIFY, NUM_DOC from IMP_EXP_FREIGHT")),
             QStringList{QStringLiteral("1|ТТН-1")});
}

void TstGoodsDoc::closing_data()
{
    QTest::addColumn<QList<IMessages::Answer>>("answers");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("left"); // TP|RATIFY of each document left
    QTest::addColumn<int>("asked");
    using A = IMessages::Answer;
    // Yes confirms the document and keeps it, No deletes it, and Cancel leaves it unconfirmed and
    // stops the closing.
    QTest::newRow("yes yes") << QList<A>{A::Yes, A::Yes} << true << QStringList{"0|1", "1|1"} << 2;
    QTest::newRow("no no") << QList<A>{A::No, A::No} << true << QStringList{} << 2;
    QTest::newRow("yes no") << QList<A>{A::Yes, A::No} << true << QStringList{"0|1"} << 2;
    QTest::newRow("cancel on goods in") << QList<A>{A::Cancel} << false << QStringList{"0|0", "1|0"} << 1;
    // The goods-in document is already deleted when the second question is cancelled, and it is
    // not brought back; only the goods-out document remains.
    QTest::newRow("no then cancel") << QList<A>{A::No, A::Cancel} << false << QStringList{"1|0"} << 2;
}

void TstGoodsDoc::closing()
{
    QFETCH(QList<IMessages::Answer>, answers);
    QFETCH(bool, closes);
    QFETCH(QStringList, left);
    QFETCH(int, asked);
    Context c = ctx();
    Header out = header();
    out.pass = {};
    addVehicle(f->d(), 10);
    int in = save(c, Direction::In, header(), 0).code;
    int outCode = save(c, Direction::Out, out, 0).code;
    addLine(f->d(), in, 1, 1);
    addLine(f->d(), outCode, 2, 3);
    f->messages.clear();
    // The answers are set after both saves, so no question asked during a save can use them up.
    f->messages.answers = answers;
    // The && matters: a Cancel on goods in returns false, and goods out is then never asked about,
    // which is why that row expects one question.
    const bool closed = closeDocument(c, Direction::In, in) && closeDocument(c, Direction::Out, outCode);
    QCOMPARE(closed, closes);
    QCOMPARE(f->messages.shown.size(), asked);
    QCOMPARE(f->messages.shown.first().text, closingQuestion(Direction::In));
    QCOMPARE(dump(f->d(), QStringLiteral("select TP, RATIFY from IMP_EXP_FREIGHT order by TP")), left);
    // Each document was given one line, so the number of lines left must equal the number of
    // documents left. A deleted document that kept its line would break this.
    QCOMPARE(count(f->d(), QStringLiteral("select count(*) from POS_IMPEXP")), int(left.size()));
}

QTEST_GUILESS_MAIN(TstGoodsDoc)
#include "tst_goodsdoc.moc"
