// The main data module: conversions, the shared writes, the look-ups, help,
// the lost connection and shut-down.

#include "coresupport.h"

#include "core/cardchange/cardrows.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using coretest::exec;

namespace
{

// A main data module connected to a fresh database with the pass-office schema.
struct Fixture {
    // ExeDir is set before the data module is built and connected, because help() expects
    // session.HelpFile to be derived from it by then. The slash is added here since the help path
    // is ExeDir with "help/" simply appended.
    explicit Fixture(testsupport::AcsOptions options = {}) : t(coretest::schemaDb(options))
    {
        session.ExeDir = t->folder() + QLatin1Char('/');
        dm = std::make_unique<TMainDM>(session, messages, launcher, clock);
        dm->connect(t->params());
    }
    // Member order is lifetime order. dm is declared last and so destroyed first, while the
    // database, session, messages, launcher and clock it was given still exist. Moving dm up would
    // leave it with dead references during its shut-down.
    std::unique_ptr<testsupport::TestDb> t;
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    // The clock stands still, so a test can compare a written time such as DTNOW for equality
    // instead of allowing a margin.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
    std::unique_ptr<TMainDM> dm;

    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        // Reads over the data module's own connection. To see what another workstation would see,
        // a test opens a second connection from t, as sharedWritesGoWithTheCallersTransaction
        // does.
        return db::scalar(dm->database(), sql, params);
    }
};

} // namespace

// The conversions are static and are tested without a database, mostly from data tables. Tests of
// writes build a Fixture of their own, so no rows pass from one test to the next. The shared
// writes take the caller's transaction; the tests therefore open one, call the data module, commit
// or let it roll back, and read the result afterwards.
class TstMainDm : public QObject
{
    Q_OBJECT

private slots:
    void hex2Dec_data();
    void hex2Dec();
    void columnName_data();
    void columnName();
    void delForbidSimbol_data();
    void delForbidSimbol();
    void addSps_data();
    void addSps();
    void persByCliUin();
    void bmp2Jpg();
    void bmp2JpgErrors();

    void newNumPropOnEmptyCounter();
    void newNumPropCounts();
    void passNumbersDrawnConcurrentlyAreDistinct_data();
    void passNumbersDrawnConcurrentlyAreDistinct();
    void regEditActionWritesTheEvent();
    void regEditActionForUnknownCard();
    void regEditActionFailureKeepsTheCallersWork();
    void regEditActionLostConnectionReachesTheCaller();
    void sharedWrites();
    void sharedWritesGoWithTheCallersTransaction();
    void personRowBindsEveryColumn();
    void updateOfAMissingPersonFails();
    void lookupsPrepare();
    void help();
    void lostConnection();
    void shutdownRollsBackUnfinishedWork();
};

// Reads one to eight hex digits, with an optional leading dollar, as a 32-bit pattern: 1A is 1*16
// + 10 = 26. Text that does not parse gives 0, the same as "0" would, so a caller cannot tell bad
// input from a real zero by the result.
void TstMainDm::hex2Dec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("1A") << "1A" << 26;
    QTest::newRow("$1A") << "$1A" << 26;
    QTest::newRow("lower case") << "ff" << 255;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("dollar alone") << "$" << 0;
    QTest::newRow("G1") << "G1" << 0;
    // Eight digits fill the whole int, and the top bit becomes the sign: FFFFFFFF is -1 and
    // 80000000 the lowest int, while 7FFFFFFF stays the highest positive one. Range checking
    // against the signed maximum would break codes in the upper half.
    QTest::newRow("FFFFFFFF") << "FFFFFFFF" << -1;
    QTest::newRow("80000000") << "80000000" << static_cast<int>(0x80000000u);
    QTest::newRow("7FFFFFFF") << "7FFFFFFF" << 0x7FFFFFFF;
    // A ninth digit does not fit 32 bits and gives 0, even though the same eight-digit form with
    // leading zeros in the next row is accepted.
    QTest::newRow("nine digits") << "100000000" << 0;
    QTest::newRow("eight digits") << "00ABCDEF" << 0xABCDEF;
    QTest::newRow("dollar not in front") << "1$A" << 0;
    // Blanks are treated unevenly: in front they are skipped, behind the number they spoil it and
    // the result is 0.
    QTest::newRow("leading blanks") << "  1A" << 26;
    QTest::newRow("trailing blank") << "1A " << 0;
    QTest::newRow("minus") << "-1" << 0;
    QTest::newRow("card code") << "00B4C5D6" << 0x00B4C5D6;
}

void TstMainDm::hex2Dec()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(TMainDM::Hex2Dec(text), value);
}

// Letters count from 1 with no zero digit. 52 is 1*26 + 26, hence AZ, and 53 is 2*26 + 1, hence
// BA. Two letters reach 26*26 + 26 = 702; 0 and 703 lie outside the range and give an empty name.
void TstMainDm::columnName_data()
{
    QTest::addColumn<int>("i");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    // The multiples of 26 are the edge: 78 is 2*26 + 26, so BZ. A plain division by 26 would give
    // 3 and remainder 0 and move on to the third letter too early.
    QTest::newRow("78") << 78 << "BZ";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("703") << 703 << "";
}

void TstMainDm::columnName()
{
    QFETCH(int, i);
    QFETCH(QString, name);
    QCOMPARE(TMainDM::ColumnName(i), name);
}

void TstMainDm::delForbidSimbol_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::newRow("clean text") << "Иванов Иван"
                                << "Иванов Иван";
    QTest::newRow("three colons") << ":::"
                                  << "";
    // Nine characters are removed without a replacement, so the letters around them close up. Text
    // made of nothing else, as in the row above, becomes empty.
    QTest::newRow("all nine") << "a|b/c\\d:e*f?g\"h<i>j"
                              << "abcdefghij";
    QTest::newRow("empty") << ""
                           << "";
}

void TstMainDm::delForbidSimbol()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(TMainDM::DelForbidSimbol(text), clean);
}

// The fill goes in front until the text is n characters long. A text already at or above n keeps
// its full length: five characters with n = 4 are not cut.
void TstMainDm::addSps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("result");
    QTest::newRow("padded") << "1" << 4 << "0001";
    QTest::newRow("long enough") << "12345" << 4 << "12345";
    QTest::newRow("exact") << "1234" << 4 << "1234";
    QTest::newRow("empty") << "" << 2 << "00";
}

void TstMainDm::addSps()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, result);
    // AddSps changes its first argument in place, so the fetched text itself is what gets compared
    // with the result.
    TMainDM::AddSps(text, n, QLatin1Char('0'));
    QCOMPARE(text, result);
}

void TstMainDm::persByCliUin()
{
    // The first argument chooses between the other two: "1" takes the second argument, "0" the
    // third.
    QCOMPARE(
        TMainDM::QFPersByCliCalcFields(QStringLiteral("1"), QStringLiteral("T-1"), QStringLiteral("N-1")),
        QStringLiteral("T-1"));
    QCOMPARE(
        TMainDM::QFPersByCliCalcFields(QStringLiteral("0"), QStringLiteral("T-1"), QStringLiteral("N-1")),
        QStringLiteral("N-1"));
}

void TstMainDm::bmp2Jpg()
{
    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString bmp = dir.filePath(QStringLiteral("tmp.bmp"));
    const QString jpg = dir.filePath(QStringLiteral("tmp.jpg"));
    QVERIFY(image.save(bmp, "BMP"));
    TMainDM::Bmp2Jpg(bmp, jpg);
    QImageReader reader(jpg);
    // The reader is asked for the format, so a bitmap merely stored under the .jpg name would fail
    // here.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    // Only the size is compared, because JPEG is lossy and the pixels need not come back exactly
    // red.
    QCOMPARE(back.size(), QSize(40, 30));
}

void TstMainDm::bmp2JpgErrors()
{
    QTemporaryDir dir;
    // The first case has no source file. The second has a good bitmap but a target folder that
    // does not exist. Both must throw, since a caller would otherwise go on with a picture that
    // was not written.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TMainDM::Bmp2Jpg(dir.filePath(QStringLiteral("missing.bmp")),
                                                                  dir.filePath("x.jpg")));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString bmp = dir.filePath(QStringLiteral("tmp.bmp"));
    QVERIFY(image.save(bmp, "BMP"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             TMainDM::Bmp2Jpg(bmp, dir.filePath(QStringLiteral("no/such/folder/x.jpg"))));
}

void TstMainDm::newNumPropOnEmptyCounter()
{
    Fixture f;
    exec(f.dm->database(), QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) "
                                          "values (5, 'Сотрудники', '1', 'СП')"));
    // With no GEN_NUMCARD row for the type the draw starts at 1. The number is padded to four
    // digits and the type's PREFCARD is put in front, giving СП and 0001. The same call must leave
    // a counter row holding 1 for the next draw.
    QCOMPARE(f.dm->NewNumProp(5), QStringLiteral("СП0001"));
    QCOMPARE(f.scalar(QStringLiteral("select LASTNUM from GEN_NUMCARD where CLI_KIND=5")).toInt(), 1);
    // A type without prefix, without a CLITYPES row even.
    QCOMPARE(f.dm->NewNumProp(77), QStringLiteral("0001"));
}

void TstMainDm::newNumPropCounts()
{
    Fixture f;
    // The stored value is the last number given out, so 12344 yields 12345 next. The number has
    // outgrown the four digits and must be printed whole, not cut.
    exec(f.dm->database(), QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (3, 12344)"));
    QCOMPARE(f.dm->NewNumProp(3), QStringLiteral("12345"));
    QCOMPARE(f.dm->NewNumProp(3), QStringLiteral("12346"));
    QCOMPARE(f.scalar(QStringLiteral("select LASTNUM from GEN_NUMCARD where CLI_KIND=3")).toInt(), 12346);
    // The existing counter row is updated. A second row for the type would make the next draw
    // depend on which of them is read.
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from GEN_NUMCARD")).toInt(), 1);
}

void TstMainDm::passNumbersDrawnConcurrentlyAreDistinct_data()
{
    QTest::addColumn<int>("kept"); // the highest number a card of the type keeps, 0: none
    // With no counter row and no cards the first number should be 1; with a card keeping 40 it
    // should be 41. In both cases the workers also compete to create the missing counter row.
    QTest::newRow("no counter row") << 0;
    QTest::newRow("no counter row, numbers kept") << 40;
}

void TstMainDm::passNumbersDrawnConcurrentlyAreDistinct()
{
    // Several workstations draw for one type at once: a draw either gets a
    // number of its own or fails with the database's conflict, never a number
    // another one got or a card keeps.
    QFETCH(int, kept);
    auto t = coretest::schemaDb();
    if (kept > 0) {
        auto database = t->connect();
        exec(*database, QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (9, "
                                       "'Штат', '1')"));
        // The kept number sits in this card's CELLPOSITION, written as 0040, and no GEN_NUMCARD
        // row is added. Drawing must therefore look at the cards as well when it creates the
        // counter.
        exec(*database,
             QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, CLI_KIND, CELLPOSITION) values "
                            "(0, 90, '0000005A', 9, ?)"),
             {QStringLiteral("%1").arg(kept, 4, 10, QLatin1Char('0'))});
    }
    constexpr int Workers = 4;
    constexpr int Draws = 60;
    // One list for each worker, sized before the threads start. A worker appends to its own list
    // alone, so no lock is needed and the outer vector does not move under a running thread.
    std::vector<std::vector<int>> drawn(Workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w)
        threads.emplace_back([&, w] {
            // A connection of its own makes each thread behave like a separate workstation, with
            // conflicts settled by the database and not inside one shared connection.
            auto database = t->connect();
            for (int i = 0; i < Draws; ++i) {
                try {
                    drawn[w].push_back(drawPassNumber(*database, 9));
                } catch (const db::Error& e) {
                    // A lock conflict or a unique violation is an allowed outcome: the draw is
                    // dropped without a retry, so a worker may end with fewer than 60 numbers.
                    // Another error is rethrown; leaving the thread function, it ends the test
                    // program.
                    if (!e.isLockConflict() && !e.isUnique())
                        throw;
                }
            }
        });
    for (auto& th : threads)
        th.join();
    QSet<int> all;
    int count = 0;
    for (const auto& list : drawn) {
        count += static_cast<int>(list.size());
        for (int n : list)
            all.insert(n);
    }
    // If all draws failed, the checks after this one would hold with nothing drawn, so at least
    // one success is required first.
    QVERIFY(count > 0);
    // The set drops duplicates, so its size equals the count only when no two successful draws got
    // the same number.
    QCOMPARE(all.size(), count);
    for (int n : all)
        QVERIFY(n > kept);
    auto database = t->connect();
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select LASTNUM from GEN_NUMCARD where CLI_KIND=9"));
    // A failed draw must take its increment back with it. With 40 kept and, say, 200 successful
    // draws the counter has to stand at 240; a higher value would mean a lost number.
    QCOMPARE(q.scalar().toInt(), kept + count);
}

void TstMainDm::regEditActionWritesTheEvent()
{
    Fixture f;
    exec(f.dm->database(),
         QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, NUMBER_) values (0, 26, '0000001A', '123')"));
    // N goes in as 0 and is then looked up by CODE, so the test does not depend on which number
    // the row ends up with.
    const int n = f.scalar(QStringLiteral("select N from CLITAB where CODE=26")).toInt();
    // Differs on purpose from the fixture's clock: the event time passed in must reach DT, while
    // DTNOW must come from the clock.
    const QDateTime dt(QDate(2024, 3, 1), QTime(8, 0, 0));
    {
        // RegEditAction writes inside the transaction it is given and leaves the commit to its
        // caller. Without the commit here the query below would find no row.
        db::Transaction caller(f.dm->database());
        f.dm->RegEditAction(caller, n, dt);
        caller.commit();
    }

    db::Transaction tr(f.dm->database(), db::Transaction::ReadOnly);
    db::Query q(tr,
                QStringLiteral("select DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, OBJ_TEXT, "
                               "POBJ_TEXT, CLI_TEXT, DTNOW from LOGTAB"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDateTime(), dt);
    QCOMPARE(q.value(1).toString(), QStringLiteral("G"));
    QCOMPARE(q.value(2).toInt(), 131);
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toInt(), 7);
    QCOMPARE(q.value(5).toInt(), n);
    // POBJ_N carries the card's N, whereas POBJ_TEXT further down is built from its NUMBER_, 123.
    // The two are kept apart so that mixing them up shows.
    QCOMPARE(q.value(6).toInt(), 1);
    QCOMPARE(q.value(7).toString(), QStringLiteral("Редактирование пользователя"));
    QCOMPARE(q.value(8).toString(), QString());
    QCOMPARE(q.value(9).toString(), QStringLiteral("Пользователь №123"));
    QCOMPARE(q.value(10).toString(), QStringLiteral("Оператор: Арвелит"));
    QCOMPARE(q.value(11).toDateTime(), f.clock.at);
    // One edit writes exactly one event.
    QVERIFY(!q.next());
}

void TstMainDm::regEditActionForUnknownCard()
{
    Fixture f;
    {
        db::Transaction caller(f.dm->database());
        f.dm->RegEditAction(caller, 999, f.clock.at);
        caller.commit();
    }
    // No CLITAB row has N=999. The event is still written under that number, and the text simply
    // ends after the number sign because there is no NUMBER_ to add.
    QCOMPARE(f.scalar(QStringLiteral("select POBJ_TEXT from LOGTAB where POBJ_N=999")).toString(),
             QStringLiteral("Пользователь №"));
}

void TstMainDm::regEditActionFailureKeepsTheCallersWork()
{
    // The event-log insert fails inside a card change: the failure is
    // ignored and undone alone, and the change before and after it commits.
    Fixture f;
    exec(f.dm->database(), QStringLiteral("insert into CLITAB (N, CODE, LEVEL_KD) values (7, 1, 5)"));
    // The constraint refuses EV_N 131, which is the value RegEditAction writes, so its insert
    // fails inside the database while the card change around it can go on.
    exec(f.dm->database(),
         QStringLiteral("alter table LOGTAB add constraint NO_EDIT_EVENTS check (EV_N <> 131)"));
    db::Transaction caller(f.dm->database());
    // The three calls share one transaction, with the failing one in the middle. Undoing the whole
    // transaction would lose the level; leaving it unusable would make the command insert after it
    // fail.
    cardrows::setLevel(caller, 7, 12);
    f.dm->RegEditAction(caller, 7, f.clock.at);
    f.dm->insertAcsCommand(caller, 7);
    caller.commit();
    // No event was kept, but the level went from 5 to 12 and the command row is there, so only the
    // failed insert was undone.
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from LOGTAB where POBJ_N=7")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("select LEVEL_KD from CLITAB where N=7")).toInt(), 12);
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from DBCMDS where RECN=7")).toInt(), 1);
}

void TstMainDm::regEditActionLostConnectionReachesTheCaller()
{
    // A lost connection is no failed insert to be ignored.
    Fixture f;
    db::Transaction caller(f.dm->database());
    // Gives the transaction some work in progress before the connection is cut.
    f.dm->insertAcsCommand(caller, 7);
    testsupport::killConnection(*f.t, f.dm->database());
    try {
        f.dm->RegEditAction(caller, 7, f.clock.at);
        // Needed because a swallowed error would otherwise reach the end of the test and count as
        // a pass.
        QFAIL("no error");
    } catch (const db::Error& e) {
        // The error must still be recognisable as a lost connection when it arrives, since
        // handleLostConnection decides on that whether to end the application.
        QVERIFY(e.isConnectionLost());
    }
}

void TstMainDm::sharedWrites()
{
    Fixture f;
    // Starting values differ from the expected ones, level 5 against 32 and STS 1 against 0, so a
    // write that did nothing is noticed.
    exec(f.dm->database(), QStringLiteral("insert into CLITAB (N, CODE, LEVEL_KD) values (7, 1, 5)"));
    exec(f.dm->database(), QStringLiteral("insert into CLIGRPIN (CLI_N, STS) values (7, 1)"));
    db::Transaction caller(f.dm->database());
    f.dm->insertAcsCommand(caller, 7);
    cardrows::setLevel(caller, 7, 32);
    f.dm->resetCardInOut(caller, 7);
    caller.commit();
    // Joining the columns checks them in one comparison. The middle part is the card's N, 7; the 3
    // and the 2 are put there by insertAcsCommand itself.
    QCOMPARE(f.scalar(QStringLiteral("select TABN||'/'||RECN||'/'||ACT from DBCMDS")).toString(),
             QStringLiteral("3/7/2"));
    QCOMPARE(f.scalar(QStringLiteral("select LEVEL_KD from CLITAB where N=7")).toInt(), 32);
    QCOMPARE(f.scalar(QStringLiteral("select STS from CLIGRPIN where CLI_N=7")).toInt(), 0);
}

void TstMainDm::sharedWritesGoWithTheCallersTransaction()
{
    // A card change that fails after its writes leaves none of them: no
    // command row for a change that did not happen.
    Fixture f;
    exec(f.dm->database(), QStringLiteral("insert into CLITAB (N, CODE, LEVEL_KD) values (7, 1, 5)"));
    exec(f.dm->database(), QStringLiteral("insert into CLIGRPIN (CLI_N, STS) values (7, 1)"));
    {
        db::Transaction caller(f.dm->database());
        cardrows::setLevel(caller, 7, 32);
        f.dm->resetCardInOut(caller, 7);
        f.dm->insertAcsCommand(caller, 7);
        f.dm->RegEditAction(caller, 7, f.clock.at);
        // Unseen by others until the commit.
        auto other = f.t->connect();
        // A second connection still finds no command and the old level 5. A reader of DBCMDS must
        // not be able to act on a card change before it is committed.
        QCOMPARE(db::scalar(*other, QStringLiteral("select count(*) from DBCMDS")).toInt(), 0);
        QCOMPARE(db::scalar(*other, QStringLiteral("select LEVEL_KD from CLITAB where N=7")).toInt(), 5);
    } // rolled back
    // The block above ended without a commit, so the writes to DBCMDS, LOGTAB, CLITAB and CLIGRPIN
    // must all be gone. A helper that committed on its own, for instance to keep the event, would
    // leave a row here.
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from DBCMDS")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from LOGTAB")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("select LEVEL_KD from CLITAB where N=7")).toInt(), 5);
    QCOMPARE(f.scalar(QStringLiteral("select STS from CLIGRPIN where CLI_N=7")).toInt(), 1);
}

void TstMainDm::personRowBindsEveryColumn()
{
    Fixture f;
    // Neighbouring fields hold different values, so two bound parameters that changed places show
    // up in the joined text. ORG_ID is explicitly empty, and CLI_N, GettingDATE and CELLPOSITION
    // are left unset to see that they arrive as null.
    PersonRow row{.USER_ID = 41,
                  .INDICATION = QStringLiteral("1"),
                  .F_NAME = QStringLiteral("Петров"),
                  .S_NAME = QStringLiteral("Пётр"),
                  .M_NAME = QStringLiteral("Петрович"),
                  .DEPARTMENT_ID = 3,
                  .PROFESSION_ID = 4,
                  .ORG_ID = std::nullopt,
                  .JOB = QStringLiteral("Слесарь"),
                  .TABN = QStringLiteral("Т-17"),
                  .NUM = QStringLiteral("П-9"),
                  .CLI_KIND = 2,
                  .PLANT_ID = 1,
                  .W_PHONE = QStringLiteral("12-34"),
                  .DATE_BRS = QDate(1980, 2, 1),
                  .H_ADDR = QStringLiteral("ул. Ленина, 1"),
                  .H_PHONE = QStringLiteral("56-78"),
                  .M_PHONE = QStringLiteral("+7 900 000"),
                  .P_NUM = QStringLiteral("1234 567890"),
                  .P_ISSUED = QStringLiteral("ОВД"),
                  .P_ISSUEDAY = QDate(2000, 3, 4),
                  .REGISTRATION = QStringLiteral("г. Москва"),
                  .CARD_STS = 1,
                  .LOST_KD = QStringLiteral("0"),
                  .Decision = QStringLiteral("принят")};
    // In SQL a null operand makes the whole joined text null. Columns expected to be null are
    // therefore wrapped in coalesce, and an unexpected null elsewhere still fails the comparison.
    // Dates are read by one part, such as the year 1980 or the day 4, to stay independent of how
    // the server prints dates.
    const QString read = QStringLiteral(
        "select INDICATION||'|'||F_NAME||'|'||S_NAME||'|'||M_NAME||'|'||DEPARTMENT_ID||'|'||PROFESSION_ID"
        "||'|'||coalesce(ORG_ID, 'null')||'|'||JOB||'|'||TABN||'|'||NUM||'|'||CLI_KIND||'|'||PLANT_ID||'|'||"
        "W_PHONE||'|'||extract(year from "
        "DATE_BRS)||'|'||H_ADDR||'|'||H_PHONE||'|'||M_PHONE||'|'||P_NUM||'|'||"
        "P_ISSUED||'|'||extract(day from P_ISSUEDAY)||'|'||REGISTRATION||'|'||CARD_STS||'|'||LOST_KD||'|'||"
        "Decision||'|'||coalesce(CLI_N, 'null')||'|'||coalesce(GettingDATE, 'null')||'|'||"
        "coalesce(CELLPOSITION, 'null') from PERSONNEL where USER_ID=?");
    {
        db::Transaction tr(f.dm->database());
        insertPerson(tr, row);
        tr.commit();
    }
    QCOMPARE(
        f.scalar(read, {41}).toString(),
        QStringLiteral("1|Петров|Пётр|Петрович|3|4|null|Слесарь|Т-17|П-9|2|1|12-34|1980|ул. Ленина, 1|56-78|"
                       "+7 900 000|1234 567890|ОВД|4|г. Москва|1|0|принят|null|null|null"));

    // The second round covers the changes a field can go through: a value replaced (F_NAME), an
    // empty field filled (ORG_ID) and a filled field emptied (DEPARTMENT_ID). The last three were
    // not set at insert.
    row.F_NAME = QStringLiteral("Сидоров");
    row.ORG_ID = 8;
    row.DEPARTMENT_ID.reset();
    row.CLI_N = 77;
    row.GettingDATE = QDate(2024, 3, 5);
    row.CELLPOSITION = QStringLiteral("A-1");
    {
        db::Transaction tr(f.dm->database());
        updatePerson(tr, row);
        tr.commit();
    }
    // M_NAME was not changed in the row, so reading Петрович back shows that the update keeps the
    // values it carries over. The month of GettingDATE is 3.
    QCOMPARE(f.scalar(QStringLiteral("select F_NAME||'|'||coalesce(DEPARTMENT_ID, 'null')||'|'||ORG_ID||'|'||"
                                     "CLI_N||'|'||extract(month from GettingDATE)||'|'||CELLPOSITION||'|'||"
                                     "M_NAME from PERSONNEL where USER_ID=41"))
                 .toString(),
             QStringLiteral("Сидоров|null|8|77|3|A-1|Петрович"));
}

void TstMainDm::updateOfAMissingPersonFails()
{
    Fixture f;
    db::Transaction tr(f.dm->database());
    // An update that finds no row is no error to the database, so updatePerson has to raise one
    // itself. Without it a caller would commit, believing the person had been saved.
    QVERIFY_THROWS_EXCEPTION(db::Error,
                             updatePerson(tr, PersonRow{.USER_ID = 404, .F_NAME = QStringLiteral("Нет")}));
}

void TstMainDm::lookupsPrepare()
{
    // Every shared statement is valid on the schema it is written for.
    Fixture f(testsupport::AcsOptions{true, false});
    const char* const statements[] = {
        mdmsql::QOperator,   mdmsql::QVers,          mdmsql::QParam,       mdmsql::QHost,
        mdmsql::Q256,        mdmsql::QDoor,          mdmsql::QCliTp,       mdmsql::QAlienOrg,
        mdmsql::QAlienJob,   mdmsql::QFindCard,      mdmsql::QFindNbyCode, mdmsql::QFCardByHex,
        mdmsql::QCli,        mdmsql::QTip,           mdmsql::QInd,         mdmsql::QPrefics,
        mdmsql::QFindDoor,   mdmsql::QNewUserDoors,  mdmsql::QOrgDoors,    mdmsql::QExpire,
        mdmsql::QStOrg,      mdmsql::QCheckTabN,     mdmsql::QChTabN,      mdmsql::QCheckTabOrg,
        mdmsql::QFindOrg,    mdmsql::QFindUser,      mdmsql::QDublUser,    mdmsql::QFUserByCli,
        mdmsql::QFPersByCli, mdmsql::QFNumProp,      mdmsql::QGetLevel,    mdmsql::QPPhoto,
        mdmsql::QNameTurn,   mdmsql::QFFirm,         mdmsql::QNPlant,      mdmsql::QFCard,
        mdmsql::QProtoUser,  mdmsql::QProtoCard,     mdmsql::QProtoAuto,   mdmsql::QProtoOper,
        mdmsql::QInsDb,      cardrows::sql::QLevel,  mdmsql::QPassB,       mdmsql::QRegEdit,
        mdmsql::QNumProp,    mdmsql::QNumPropInsert, mdmsql::QSeqUser,     mdmsql::QInsUser,
        mdmsql::QUpdUser,    mdmsql::QEndHist,
    };
    // QParam reads ShowNotice, which the start-up upgrade adds.
    exec(f.dm->database(), QStringLiteral("alter table OperFactors add SHOWNOTICE char(1)"));
    // Opened after the extra column is added, so that QParam is prepared against the extended
    // table.
    db::Transaction tr(f.dm->database());
    for (const char* sql : statements) {
        db::Query q(tr, QString::fromUtf8(sql));
        try {
            // Called for its effect: counting the parameters has the statement prepared, which
            // brings out a wrong table or column name. Nothing is executed, which matters because
            // the list holds inserts and updates too.
            q.paramCount();
        } catch (const db::Error& e) {
            // The message carries the statement's own text, since the loop gives no other hint
            // which one failed.
            QFAIL(qPrintable(QStringLiteral("%1\n%2").arg(QString::fromUtf8(sql), e.text())));
        }
    }
    // QSt comes as a list of lines and has to be joined before it can be prepared; it takes no
    // parameters.
    db::Query st(tr, mdmsql::QSt().join(QLatin1Char('\n')));
    QCOMPARE(st.paramCount(), 0);
    db::Query ins(tr, QString::fromUtf8(mdmsql::QInsUser));
    // 25 matches the fields personRowBindsEveryColumn fills for an insert. The update has three
    // more, CLI_N, GettingDATE and CELLPOSITION, hence 28. A new field in PersonRow means changing
    // the statement, the binding and this number together.
    QCOMPARE(ins.paramCount(), 25);
    db::Query upd(tr, QString::fromUtf8(mdmsql::QUpdUser));
    QCOMPARE(upd.paramCount(), 28);
}

void TstMainDm::help()
{
    Fixture f;
    QCOMPARE(f.session.HelpFile, f.session.ExeDir + QStringLiteral("help/"));
    // Starts as true so that HH clearing it can be seen.
    bool callHelp = true;
    QVERIFY(!f.dm->HH(0, 0, callHelp));
    QVERIFY(!callHelp);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Файл помощи не найден!")});

    // Two pages are enough: the contents do not matter, because the launcher only records the path
    // it was asked to open.
    QVERIFY(QDir(f.t->folder()).mkpath(QStringLiteral("help")));
    for (const char* page : {"index.html", "50.html"}) {
        QFile file(f.session.HelpFile + QString::fromLatin1(page));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    f.messages.clear();
    // Command 0 opens index.html whatever the second argument is; command 1 takes that argument as
    // the page, so 50 becomes 50.html.
    f.dm->HH(0, 0, callHelp);
    f.dm->HH(1, 50, callHelp);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.launcher.opened, (QStringList{f.session.HelpFile + QStringLiteral("index.html"),
                                             f.session.HelpFile + QStringLiteral("50.html")}));

    // The help folder exists but 51.html does not, so the topic is reported as missing, not the
    // whole help.
    f.dm->HH(1, 51, callHelp);
    QCOMPARE(f.messages.last(), QStringLiteral("Топик не найден!"));
    // Now the files exist but the launcher refuses. The index gets a message of its own, while a
    // topic that will not open is reported in the same words as one that is missing.
    f.launcher.openResult = false;
    f.dm->HH(0, 0, callHelp);
    QCOMPARE(f.messages.last(), QStringLiteral("Help-файл не доступен!"));
    f.dm->HH(1, 50, callHelp);
    QCOMPARE(f.messages.last(), QStringLiteral("Топик не найден!"));
}

void TstMainDm::lostConnection()
{
    Fixture f;
    int terminated = 0;
    // Replaces the real ending of the application with a counter, so the test process survives and
    // can tell how often it was asked to stop.
    f.dm->terminateApplication = [&] { ++terminated; };
    // An error that is not a lost connection returns false with no message and no ending, which
    // leaves the handling to the caller.
    QVERIFY(!f.dm->handleLostConnection(db::Error(QStringLiteral("violation"), {db::code::ForeignKey})));
    QCOMPARE(terminated, 0);
    QVERIFY(f.dm->handleLostConnection(db::Error(QStringLiteral("lost"), {335544721})));
    // Two different codes both count as lost. The second call still returns true, so its caller
    // also stops, but the message and the ending are not repeated when several operations fail one
    // after another.
    QVERIFY(f.dm->handleLostConnection(db::Error(QStringLiteral("lost"), {335544726})));
    QCOMPARE(terminated, 1); // told once
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу")});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Error);
}

void TstMainDm::shutdownRollsBackUnfinishedWork()
{
    Fixture f;
    {
        // The insert is run on the data module's own transaction without a start() here; executing
        // it must start that transaction, as active() confirms below. The block ends the query
        // before the data module is destroyed.
        db::Query q(f.dm->pFIBTrUser,
                    QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (1, 'Начатый')"));
        q.exec();
    }
    {
        // A command row still open on its own transaction is kept.
        db::Query q(f.dm->pFIBTrInsDb, QString::fromUtf8(mdmsql::QInsDb));
        q.exec({7});
    }
    // A third transaction is left open with no work in it, so shut-down has to deal with that
    // state as well.
    f.dm->pFIBTransactionSel.start();
    QVERIFY(f.dm->pFIBTrUser.active());
    QVERIFY(f.dm->pFIBTrInsDb.active());
    // Destroying the data module is the shut-down under test. The database object t lives on, so a
    // new connection can look at what remained.
    f.dm.reset();

    auto database = f.t->connect();
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select count(*) from PERSONNEL"));
    // The unfinished person is gone while the command row is committed, so shut-down must treat
    // the two transactions differently and cannot roll everything back alike.
    QCOMPARE(q.scalar().toInt(), 0);
    q.setSql(QStringLiteral("select count(*) from DBCMDS where RECN=7"));
    QCOMPARE(q.scalar().toInt(), 1);
}

QTEST_MAIN(TstMainDm)
#include "tst_maindm.moc"
