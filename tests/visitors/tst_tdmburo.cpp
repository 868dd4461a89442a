// The pass-bureau data module on a real database: the black-list match
// rule, card photos created or replaced in place, the duplicate request
// rule, the request, visitor, photo and journal statements, the vehicle
// look-ups, and every statement prepared.

#include "core/coresupport.h"

#include "core/cardchange/cardchange.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "tests/support/filtervalues.h"
#include "visitors/TDMBuro.h"
#include "visitors/whom.h"

#include <QTest>

#include <algorithm>
#include <functional>

namespace
{

// Midnight of the given date in local time. The request, journal and clock values in these tests
// are built with it, so a bound given as a day is compared with a time of 00:00.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

} // namespace

// One database serves the whole run. Qt Test calls the slots in the order they are declared, and
// rows that a test commits stay for the next ones, so tests that write either roll back or work on
// record numbers of their own. Several row counts below hold only while that is kept.
class TstTDMBuro : public QObject
{
    Q_OBJECT

private slots:
    // Called once by Qt Test before the first test. It is the one place that fills the black list,
    // and the tests after it only read that table.
    void initTestCase();

    void statementsPrepare_data();
    void statementsPrepare();

    void blackListMatch_data();
    void blackListMatch();
    void blackListFio();

    void newPhotoCreatesOrReplaces();
    void newPhotoRolledBackKeepsOldPhotos();

    void duplicateRequest_data();
    void duplicateRequest();

    void requestRoundTrip();
    void visitorInsert();
    void visitorAndRequestPhotos();
    void photoHeldElsewhereIsBusy_data();
    void photoHeldElsewhereIsBusy();
    void cardLogOpenRows();

    void findCarNeedsAMake();
    void vehicleLookups();
    void readRunsInItsOwnTransaction();

private:
    // Reads a single value through the connection and not through a transaction of the test, so
    // the change to be checked has to be committed first, as write() does.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(*m_db, sql, params);
    }
    // Runs the body in a fresh transaction and commits it. If the body throws, the commit is not
    // reached.
    void write(const std::function<void(db::Transaction&)>& body)
    {
        db::Transaction tr(*m_db);
        body(tr);
        tr.commit();
    }

    // Declared before m_db so that it is destroyed after it: members go in reverse order, and the
    // connection is closed before the fixture that made it goes away.
    std::unique_ptr<testsupport::TestDb> m_fixture;
    std::unique_ptr<db::Database> m_db;
};

void TstTDMBuro::initTestCase()
{
    m_fixture = coretest::schemaDb();
    m_db = m_fixture->connect();
    // Each row is surname, first name, middle name and a label. The label goes into COMMENT, and
    // the match test tells the rows apart by it. The three Ivanovs differ in letter case and in
    // the middle name: given, empty and null. The fourth row holds a real underscore, the fifth a
    // capital Ё.
    const char* rows[][4] = {{"ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "full"},
                             {"Иванов", "Иван", "", "empty"},
                             {"Иванов", "Иван", nullptr, "null"},
                             {"Петров", "Пётр", "Ив_н", "wild"},
                             {"ЁЛКИН", "СЕМЁН", "", "yo"}};
    // A null pointer in the third place becomes an invalid QVariant and so a database null, which
    // keeps the "null" row distinct from the "empty" one. Building a QString from it would give an
    // empty text instead.
    for (const auto& r : rows)
        m_db->execute(
            QStringLiteral("insert into BP_Black_List (F_NAME, S_NAME, M_NAME, COMMENT) values (?, ?, ?, ?)"),
            {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]),
             r[2] ? QVariant(QString::fromUtf8(r[2])) : QVariant(), QString::fromUtf8(r[3])});
}

// One data row for each statement, tagged with its name, so a failure names the statement. The
// list is kept by hand: a statement added to burosql is not covered until it is entered here too.
void TstTDMBuro::statementsPrepare_data()
{
    QTest::addColumn<QString>("sql");
    const std::pair<const char*, const char*> all[] = {
        {"QFindZ", burosql::QFindZ},       {"QOrg", burosql::QOrg},
        {"QJob", burosql::QJob},           {"QDouble", burosql::QDouble},
        {"QFInList", burosql::QFInList},   {"QFInZ", burosql::QFInZ},
        {"QFindMan", burosql::QFindMan},   {"QBPJob", burosql::QBPJob},
        {"QFindInZ", burosql::QFindInZ},   {"QDoubleZ", burosql::QDoubleZ},
        {"QFInBlack", burosql::QFInBlack}, {"QInsBL", burosql::QInsBL},
        {"QSeq", burosql::QSeq},           {"QInsReq", burosql::QInsReq},
        {"QDelZ", burosql::QDelZ},         {"QEditFoto", burosql::QEditFoto},
        {"QPostFoto", burosql::QPostFoto}, {"QDelFoto", burosql::QDelFoto},
        {"QInsFoto", burosql::QInsFoto},   {"QInsFotoImage", burosql::QInsFotoImage},
        {"QFCardL", burosql::QFCardL},     {"QPostCardL", burosql::QPostCardL},
        {"QAuto", burosql::QAuto},         {"QFAuto", burosql::QFAuto},
        {"QFindCar", burosql::QFindCar},   {"QNAuto", burosql::QNAuto},
        {"QModel", burosql::QModel},       {"QFModel", burosql::QFModel},
        {"QFAutoBL", burosql::QFAutoBL},   {"QTpAuto", burosql::QTpAuto},
        {"QACliTp", burosql::QACliTp},     {"QFKpp", burosql::QFKpp},
        {"QKpp", burosql::QKpp},           {"QPurp", burosql::QPurp},
        {"QAOper", burosql::QAOper},       {"QFLogCliNum", burosql::QFLogCliNum},
        {"QPart", burosql::QPart},         {"QFPart", burosql::QFPart},
        {"QFreight", burosql::QFreight},   {"QListFr", burosql::QListFr},
        {"QTpDocIE", burosql::QTpDocIE},   {"QTDoc", burosql::QTDoc},
    };
    for (const auto& [name, sql] : all)
        QTest::newRow(name) << QString::fromUtf8(sql);
}

// The statement is built on the real schema and asked for its parameter count, but never executed.
// That is why the inserts and deletes need no values here and can sit in a read-only transaction.
void TstTDMBuro::statementsPrepare()
{
    QFETCH(QString, sql);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    db::Query q(tr, sql);
    QVERIFY(q.paramCount() >= 0);
}

// Columns f, s and m are the surname, first name and middle name as typed; hits are the labels of
// the black-list rows expected back. The labels must be written in sorted order, because the test
// sorts what it gets before comparing.
void TstTDMBuro::blackListMatch_data()
{
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QStringList>("hits");
    const QStringList ivanovs{QStringLiteral("empty"), QStringLiteral("full"), QStringLiteral("null")};
    // A listed person without a middle name, empty or null, matches whatever middle name is typed.
    // So where the surname and first name fit but the middle name does not, these two rows are
    // still expected.
    const QStringList noMiddle{QStringLiteral("empty"), QStringLiteral("null")};
    QTest::newRow("exact") << "ИВАНОВ"
                           << "ИВАН"
                           << "ИВАНОВИЧ" << ivanovs;
    QTest::newRow("other case") << "иванов"
                                << "иВАН"
                                << "Иванович" << ivanovs;
    QTest::newRow("blanks around") << "  Иванов "
                                   << " Иван"
                                   << " иванович  " << ivanovs;
    // Ё has to be folded to ё like other letters. In Unicode it lies outside the run А to Я, so a
    // case conversion that handles just that run would miss this row.
    QTest::newRow("ё lower") << "ёлкин"
                             << "семён"
                             << "" << QStringList{QStringLiteral("yo")};
    // The listed row has an empty middle name, so the typed one does not rule it out.
    QTest::newRow("Ё with a middle name") << "Ёлкин"
                                          << "Семён"
                                          << "Петрович" << QStringList{QStringLiteral("yo")};
    // Three blanks count as no middle name, and then the middle name does not narrow the search:
    // the row with a full one is found as well.
    QTest::newRow("no middle name") << "Иванов"
                                    << "Иван"
                                    << "   " << ivanovs;
    QTest::newRow("another middle name") << "Иванов"
                                         << "Иван"
                                         << "Петрович" << noMiddle;
    QTest::newRow("another first name") << "Иванов"
                                        << "Пётр"
                                        << "" << QStringList{};
    QTest::newRow("stored _ typed as is") << "Петров"
                                          << "Пётр"
                                          << "Ив_н" << QStringList{QStringLiteral("wild")};
    // The stored middle name is "Ив_н". Used as a LIKE pattern it would fit "Иван", since the
    // underscore stands for one character; the expected empty list proves it is compared as plain
    // text.
    QTest::newRow("stored _ is no wildcard") << "Петров"
                                             << "Пётр"
                                             << "Иван" << QStringList{};
    // The same check from the other side: as a pattern, "ИВАНОВИ_" would fit the stored "ИВАНОВИЧ"
    // and bring back "full". Just the two rows without a middle name may appear.
    QTest::newRow("typed _ is no wildcard") << "Иванов"
                                            << "Иван"
                                            << "ИВАНОВИ_" << noMiddle;
    QTest::newRow("typed % is no wildcard") << "Иванов"
                                            << "Иван" << testsupport::hostile::Percent << noMiddle;
    QTest::newRow("typed % in the surname") << testsupport::hostile::Percent << "Иван"
                                            << "" << QStringList{};
    // The C++ literal is the name followed by one backslash. It differs from the stored middle
    // name by that character, so "full" must not be found, and the backslash must not upset the
    // statement as an escape.
    QTest::newRow("typed backslash") << "Иванов"
                                     << "Иван"
                                     << "Иванович\\" << noMiddle;
    QTest::newRow("quote and comment")
        << testsupport::hostile::Injection << "Иван" << testsupport::hostile::Injection << QStringList{};
    // Input of 300 characters must end in an empty result, not in a database error about a value
    // too long for its parameter.
    QTest::newRow("longer than the column")
        << QString(300, u'И') << "Иван" << QString(300, u'%') << QStringList{};
    // Taken as typed: no surname on the list is one of them, and Ivanov's
    // middle name is none of them; a name longer than its column matches
    // no row.
    for (const auto& [name, value] : testsupport::hostileFilterValues()) {
        QTest::addRow("surname: %s", name) << value << QStringLiteral("Иван") << QString() << QStringList{};
        // A middle name over the column length empties the result, even for the two rows that
        // otherwise accept any middle name. The comparison is strict: a value of exactly
        // blacklistlen::Name characters is still searched for and finds those two.
        QTest::addRow("middle name: %s", name)
            << QStringLiteral("Иванов") << QStringLiteral("Иван") << value
            << (value.size() > blacklistlen::Name ? QStringList{} : noMiddle);
    }
}

// Compares the labels of the rows found with the expected ones, so both a missing and an extra row
// fail the test.
void TstTDMBuro::blackListMatch()
{
    QFETCH(QString, f);
    QFETCH(QString, s);
    QFETCH(QString, m);
    QFETCH(QStringList, hits);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QStringList got;
    for (const auto& hit : TDMBuro::blackListHits(tr, f, s, m))
        got << hit.COMMENT;
    // The order of the hits is not part of what is checked; sorting makes the comparison
    // independent of it.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, hits);
}

// FIO() joins the three parts with single blanks and leaves no trailing blank when the middle name
// is empty or null, which is why two rows give the same "Иванов Иван". After sorting, the capitals
// come first, because capital Cyrillic letters have lower codes than small ones.
void TstTDMBuro::blackListFio()
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QStringList fios;
    for (const auto& hit : TDMBuro::blackListHits(tr, QStringLiteral("иванов"), QStringLiteral("иван"), {}))
        fios << hit.FIO();
    std::sort(fios.begin(), fios.end());
    QCOMPARE(fios, (QStringList{QStringLiteral("ИВАНОВ ИВАН ИВАНОВИЧ"), QStringLiteral("Иванов Иван"),
                                QStringLiteral("Иванов Иван")}));
}

// Walks one card through the states a photo can be in: none, both sizes, the small one only, and
// cleared. After each step the contents and the row counts of both tables are compared, so a
// second row for the same card would show.
void TstTDMBuro::newPhotoCreatesOrReplaces()
{
    // Both tables are emptied first because the counts below are taken over the whole table, not
    // just for card 7.
    m_db->execute(QStringLiteral("delete from PHOTOS"));
    m_db->execute(QStringLiteral("delete from PHOTOS_BIG"));
    // Gives, in this order, the small photo, the large photo, and the number of rows in each
    // table. Where card 7 has no row, the photo comes back as an invalid QVariant.
    const auto photos = [this] {
        return QVariantList{value(QStringLiteral("select PHOTO from PHOTOS where CLI_N=7")),
                            value(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=7")),
                            value(QStringLiteral("select count(*) from PHOTOS")),
                            value(QStringLiteral("select count(*) from PHOTOS_BIG"))};
    };
    const QByteArray first("\xFF\xD8one", 5);
    // The length is given explicitly because the data holds a zero byte: 2 marker bytes, "two",
    // the zero and "z" make 7. Without it the array would end at the zero, and a photo cut short
    // in the database would go unnoticed.
    const QByteArray second("\xFF\xD8two\x00z", 7);
    write([&](db::Transaction& tr) { TDMBuro::NewPhoto(tr, 7, first); });
    QCOMPARE(photos(), (QVariantList{first, first, 1, 1}));
    // Saving again for the same card must overwrite: the counts stay at 1 and both tables hold the
    // new bytes.
    write([&](db::Transaction& tr) { TDMBuro::NewPhoto(tr, 7, second); });
    QCOMPARE(photos(), (QVariantList{second, second, 1, 1}));
    // A card with only the small photo gets the large one added.
    m_db->execute(QStringLiteral("delete from PHOTOS_BIG"));
    // PHOTOS has a row for the card and PHOTOS_BIG has none, so this one call has to update the
    // first table and insert into the second.
    write([&](db::Transaction& tr) { TDMBuro::NewPhoto(tr, 7, first); });
    QCOMPARE(photos(), (QVariantList{first, first, 1, 1}));
    write([](db::Transaction& tr) { TDMBuro::ClearPhoto(tr, 7); });
    QCOMPARE(photos(), (QVariantList{QVariant(), QVariant(), 0, 0}));
}

// ClearPhoto and NewPhoto work inside the caller's transaction and must not commit on their own.
// If either did, the rollback would come too late and the old photo of card 8 would be lost.
void TstTDMBuro::newPhotoRolledBackKeepsOldPhotos()
{
    const QByteArray old("\xFF\xD8old", 5);
    // Committed first, so that the rollback below has an earlier state to return to.
    write([&](db::Transaction& tr) { TDMBuro::NewPhoto(tr, 8, old); });
    {
        db::Transaction tr(*m_db);
        TDMBuro::ClearPhoto(tr, 8);
        TDMBuro::NewPhoto(tr, 8, QByteArray("\xFF\xD8new", 5));
        tr.rollback();
    }
    QCOMPARE(value(QStringLiteral("select PHOTO from PHOTOS where CLI_N=8")), QVariant(old));
    QCOMPARE(value(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=8")), QVariant(old));
}

// The columns describe the request being looked up; "used" says whether the stored one already has
// a use date. Each negative row changes one thing against a matching row, so a failure points to
// one condition of the rule.
void TstTDMBuro::duplicateRequest_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("plant");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QDateTime>("d1");
    QTest::addColumn<QDateTime>("d2");
    QTest::addColumn<bool>("duplicate");
    // The stored request: 10 to 20 May, enterprise 1, "Ромашка".
    const QString org = QStringLiteral("Ромашка");
    const QString mid = QStringLiteral("Иванович");
    QTest::newRow("overlapping, unused")
        << false << 1 << org << mid << day(2024, 5, 15) << day(2024, 5, 25) << true;
    QTest::newRow("inside") << false << 1 << org << mid << day(2024, 5, 12) << day(2024, 5, 13) << true;
    // Same values as the first row except for the use date: a request that has been used no longer
    // blocks a new one.
    QTest::newRow("already used") << true << 1 << org << mid << day(2024, 5, 15) << day(2024, 5, 25) << false;
    QTest::newRow("other enterprise")
        << false << 2 << org << mid << day(2024, 5, 15) << day(2024, 5, 25) << false;
    QTest::newRow("other organisation")
        << false << 1 << QStringLiteral("Лютик") << mid << day(2024, 5, 15) << day(2024, 5, 25) << false;
    QTest::newRow("other middle name")
        << false << 1 << org << QStringLiteral("Петрович") << day(2024, 5, 15) << day(2024, 5, 25) << false;
    // Both ends of the period count as part of it. A new period starting on 20 May, the stored
    // last day, is a duplicate, while one starting on 21 May is not; likewise an end on 10 May
    // overlaps and an end on 9 May does not.
    QTest::newRow("starts on its last day")
        << false << 1 << org << mid << day(2024, 5, 20) << day(2024, 5, 30) << true;
    QTest::newRow("ends on its first day")
        << false << 1 << org << mid << day(2024, 5, 1) << day(2024, 5, 10) << true;
    QTest::newRow("the day after") << false << 1 << org << mid << day(2024, 5, 21) << day(2024, 5, 30)
                                   << false;
    QTest::newRow("the day before") << false << 1 << org << mid << day(2024, 5, 1) << day(2024, 5, 9)
                                    << false;
}

// Stores request 500, optionally marks it used, and looks for duplicates, all in one transaction.
// The rollback at the end lets the next data row insert number 500 again and keeps BP_REQUEST
// empty for the counts of later tests.
void TstTDMBuro::duplicateRequest()
{
    QFETCH(bool, used);
    QFETCH(int, plant);
    QFETCH(QString, org);
    QFETCH(QString, middle);
    QFETCH(QDateTime, d1);
    QFETCH(QDateTime, d2);
    QFETCH(bool, duplicate);
    db::Transaction tr(*m_db);
    TDMBuro::insertRequest(tr, {.N = 500,
                                .Give_DT = day(2024, 5, 1),
                                .DATE_START = day(2024, 5, 10),
                                .DATE_END = day(2024, 5, 20),
                                .F_NAME = QStringLiteral("Иванов"),
                                .S_NAME = QStringLiteral("Иван"),
                                .M_NAME = QStringLiteral("Иванович"),
                                .N_ORG = QStringLiteral("Ромашка"),
                                .PLANT_ID = 1});
    // The use date is written by a separate update, after the insert. What the rule looks at is
    // that it is set: 11 May lies inside the stored period.
    if (used) {
        db::Query q(tr, QStringLiteral("update BP_REQUEST set USE_DT=? where N=500"));
        q.exec({day(2024, 5, 11)});
    }
    const auto found = TDMBuro::duplicateRequests(tr, {.d1 = d1,
                                                       .d2 = d2,
                                                       .F_NAME = QStringLiteral("Иванов"),
                                                       .S_NAME = QStringLiteral("Иван"),
                                                       .M_NAME = middle,
                                                       .N_ORG = org,
                                                       .PLANT_ID = plant});
    QCOMPARE(found.size(), duplicate ? 1 : 0);
    // The guard keeps found[0] from being read when the list is expected to be empty.
    if (duplicate) {
        QCOMPARE(found[0].N, 500);
        QCOMPARE(found[0].DATE_START, day(2024, 5, 10));
        QCOMPARE(found[0].DATE_END, day(2024, 5, 20));
    }
    tr.rollback();
}

// Takes a key, stores a request under it, reads it back through the different look-ups and deletes
// it. Nothing is committed, so the look-ups see the request only because they share its
// transaction.
void TstTDMBuro::requestRoundTrip()
{
    db::Transaction tr(*m_db);
    const int n = TDMBuro::nextRequestKey(tr);
    // Two calls in a row must give neighbouring numbers. The second one is used up by the check;
    // the request is stored under the first.
    QCOMPARE(TDMBuro::nextRequestKey(tr), n + 1);
    // Texts as long as their columns are stored whole.
    const QString longName(64, u'Щ');
    TDMBuro::insertRequest(tr, {.N = n,
                                .Give_DT = day(2024, 6, 1),
                                .DATE_START = day(2024, 6, 2),
                                .DATE_END = day(2024, 6, 3),
                                .F_NAME = longName,
                                .S_NAME = QStringLiteral("Анна"),
                                .M_NAME = QStringLiteral("Юрьевна"),
                                .N_ORG = QStringLiteral("Ромашка"),
                                .JOB = QStringLiteral("инженер"),
                                .PASSPORT = QStringLiteral("АА 1"),
                                .WRPHONE = QStringLiteral("W"),
                                .APPLIER = 42,
                                .APPDEPT = 3,
                                .INDICATION = QStringLiteral("1"),
                                .OPERID = 2,
                                .NickName = QStringLiteral("petrov"),
                                .COMMENT = QString(128, u'к'),
                                .REPEATED = 1,
                                .PLANT_ID = 1});
    const auto req = TDMBuro::passRequest(tr, n);
    QVERIFY(req);
    QCOMPARE(req->PASSPORT, QStringLiteral("АА 1"));
    QCOMPARE(req->JOB, QStringLiteral("инженер"));
    QCOMPARE(req->APPLIER.toInt(), 42);
    QCOMPARE(req->APPDEPT.toInt(), 3);
    QCOMPARE(req->INDICATION, QStringLiteral("1"));
    // Read straight from the table, so that the comparison covers the stored text itself: 64
    // characters of name here and 128 of comment below, with no cut at the end.
    QCOMPARE(db::scalar(tr, QStringLiteral("select F_NAME from BP_REQUEST where N=?"), {n}).toString(),
             longName);
    QCOMPARE(db::scalar(tr, QStringLiteral("select COMMENT from BP_REQUEST where N=?"), {n}).toString(),
             QString(128, u'к'));
    // Mind the order of the arguments: surname, organisation, first name, middle name. They are
    // all strings, so a swap compiles and simply finds nothing.
    const auto earlier = TDMBuro::earlierRequests(tr, longName, QStringLiteral("Ромашка"),
                                                  QStringLiteral("Анна"), QStringLiteral("Юрьевна"));
    QCOMPARE(earlier.size(), 1);
    QCOMPARE(earlier[0].N, n);
    QVERIFY(TDMBuro::requestJobs(tr).contains(QStringLiteral("инженер")));
    // One person is expected because the table holds no other request; a request committed by an
    // earlier test would break this count.
    QCOMPARE(TDMBuro::requestPeople(tr).size(), 1);
    TDMBuro::deleteRequest(tr, n);
    QVERIFY(!TDMBuro::passRequest(tr, n));
    tr.rollback();
}

// Two visitors are stored that share surname and first name. The second has a middle name but no
// organisation or job, so it tests both the search by name and the lists of organisations and
// jobs.
void TstTDMBuro::visitorInsert()
{
    db::Transaction tr(*m_db);
    VisitorRow v;
    v.N = 900;
    v.FAMNAME = QStringLiteral("Сидоров");
    v.GIVENNAME = QStringLiteral("Семён");
    v.MIDNAME = QString();
    v.DEPTORENT = QStringLiteral("Ромашка");
    v.NAMESPEC = QStringLiteral("водитель");
    // The stored row is expected to have WHOLEDAY 1 even though 0 is given here, while PLANT_ID 3
    // is stored as given. The select below checks both.
    v.WHOLEDAY = 0;
    v.APPLIER = 7;
    v.PASSPORT = QStringLiteral("ВВ 2");
    v.PLANT_ID = 3;
    TDMBuro::insertVisitor(tr, v);
    VisitorRow other = v;
    other.N = 901;
    other.DEPTORENT = QString();
    other.NAMESPEC = QString();
    other.MIDNAME = QStringLiteral("Ильич");
    TDMBuro::insertVisitor(tr, other);
    QCOMPARE(db::selectAll(tr, QStringLiteral("select WHOLEDAY, PLANT_ID from VISITORS where N=900")),
             (QList<QVariantList>{{1, 3}}));
    // An empty middle name is matched as such here: visitor 901, who has one, is not returned.
    // This differs from the black list, where leaving it out finds people with any middle name.
    const auto same =
        TDMBuro::sameVisitors(tr, QStringLiteral("Сидоров"), QStringLiteral("Семён"), QString());
    QCOMPARE(same.size(), 1);
    QCOMPARE(same[0].N, 900);
    QCOMPARE(same[0].PLANT_ID.toInt(), 3);
    // Visitor 901 has an empty organisation and job, and neither list may show an empty entry for
    // them.
    QCOMPARE(TDMBuro::visitorOrgs(tr), QStringList{QStringLiteral("Ромашка")});
    QCOMPARE(TDMBuro::visitorJobs(tr), QStringList{QStringLiteral("водитель")});
    const auto listed = TDMBuro::listVisitor(tr, 900);
    QVERIFY(listed);
    QCOMPARE(listed->PASSPORT, QStringLiteral("ВВ 2"));
    QCOMPARE(listed->APPLIER.toInt(), 7);
    QCOMPARE(listed->NAMESPEC, QStringLiteral("водитель"));
    // A number with no visitor gives an empty result that tests as false, not an error.
    QVERIFY(!TDMBuro::listVisitor(tr, 902));
    tr.rollback();
}

// Visitor and request photos share the table PHOTOTAB. Both are stored under record number 5, so
// replacing or deleting one must go by the tab as well as the number, or it would hit the other.
void TstTDMBuro::visitorAndRequestPhotos()
{
    // The literal is split because a hex escape takes in as many hex digits as follow: "\xD8a"
    // would be read as one escape, since "a" is a hex digit. The same goes for "bb" below.
    const QByteArray a("\xFF\xD8"
                       "a",
                       3);
    const QByteArray b("\xFF\xD8"
                       "bb",
                       4);
    write([&](db::Transaction& tr) {
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, 5, a);
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Request, 5, b);
    });
    db::Transaction tr(*m_db);
    QCOMPARE(TDMBuro::photo(tr, TDMBuro::PhotoTab::Visitor, 5), a);
    QCOMPARE(TDMBuro::photo(tr, TDMBuro::PhotoTab::Request, 5), b);
    TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, 5, b);
    QCOMPARE(TDMBuro::photo(tr, TDMBuro::PhotoTab::Visitor, 5), b);
    TDMBuro::deletePhoto(tr, TDMBuro::PhotoTab::Request, 5);
    // No photo is reported as an empty byte array.
    QCOMPARE(TDMBuro::photo(tr, TDMBuro::PhotoTab::Request, 5), QByteArray());
    // Counts the whole table, which has to be free of other photos. The next test commits rows to
    // it, so it has to stay declared after this one.
    QCOMPARE(db::scalar(tr, QStringLiteral("select count(*) from PHOTOTAB")).toInt(), 1);
    tr.rollback();
}

// Both ways to run into another writer, for both tabs: a new row that the other connection has
// inserted but not committed, and an existing row that it has changed. The tab travels as an int
// and is cast back in the test.
void TstTDMBuro::photoHeldElsewhereIsBusy_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("stored");
    QTest::newRow("visitor, row added elsewhere") << int(TDMBuro::PhotoTab::Visitor) << false;
    QTest::newRow("visitor, row changed elsewhere") << int(TDMBuro::PhotoTab::Visitor) << true;
    QTest::newRow("request, row added elsewhere") << int(TDMBuro::PhotoTab::Request) << false;
    QTest::newRow("request, row changed elsewhere") << int(TDMBuro::PhotoTab::Request) << true;
}

// Another workstation writes the same photo row and has not committed: the
// save is told in Russian as a busy row and writes nothing; once the other
// is done, the same save goes through.
void TstTDMBuro::photoHeldElsewhereIsBusy()
{
    QFETCH(int, tab);
    QFETCH(bool, stored);
    const auto photoTab = TDMBuro::PhotoTab(tab);
    // Gives each data row a record of its own, because the photos saved here are committed and
    // stay. For a tab value of 1 the numbers are 72 and 73, for 2 they are 74 and 75.
    const int n = 70 + tab * 2 + int(stored);
    const QString failure = QStringLiteral("Ошибка при записи фотографии: ");
    if (stored)
        write([&](db::Transaction& tr) { TDMBuro::storePhoto(tr, photoTab, n, QByteArray("old")); });
    // A second connection plays the other workstation. Its transaction stays open after the
    // statement has run, and that is what holds the row during the first save.
    const auto other = m_fixture->connect();
    db::Transaction held(*other);
    held.start();
    db::Query(held, QString::fromLatin1(
                        stored ? "update PHOTOTAB set IMAGE = 'other' where TAB_ID=? and REC_ID=?"
                               : "insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (?, ?, 'other')"))
        .exec({tab, n});
    // whom::storePhoto reports failure by its return value: the caller's prefix followed by the
    // busy text. An empty string, as expected further down, means the photo was saved.
    QCOMPARE(whom::storePhoto(*m_db, photoTab, n, QByteArray("new"), failure),
             failure + CardChange::busyText());
    // The other side gives up its change, so the row is free again and its "other" image must
    // never show up.
    held.rollback();
    // Opens a new transaction on each call, so it sees what has been committed by then and not an
    // older state of the row.
    const auto stored_ = [&] {
        db::Transaction tr(*m_db);
        return TDMBuro::photo(tr, photoTab, n);
    };
    QCOMPARE(stored_(), stored ? QByteArray("old") : QByteArray());
    QCOMPARE(whom::storePhoto(*m_db, photoTab, n, QByteArray("new"), failure), QString());
    QCOMPARE(stored_(), QByteArray("new"));
}

// Four journal rows test which ones cardLog returns for card code 77 and in what order; then one
// is marked as returned, posted and read again.
void TstTDMBuro::cardLogOpenRows()
{
    db::Transaction tr(*m_db);
    db::Query q(
        tr, QStringLiteral("insert into CARDLOG (N, DT, FAMNAME, CARDNUM, CARDCODE) values (?, ?, ?, ?, ?)"));
    // Carries the right card code but "NoCard" as its number, and is expected to be left out.
    q.exec({1, day(2024, 1, 2), QStringLiteral("Бумажный"), QStringLiteral("NoCard"), 77});
    q.exec({2, day(2024, 1, 3), QStringLiteral("Второй"), QStringLiteral("000002"), 77});
    q.exec({3, day(2024, 1, 1), QStringLiteral("Первый"), QStringLiteral("000002"), 77});
    q.exec({4, day(2024, 1, 1), QStringLiteral("Чужой"), QStringLiteral("000003"), 78});
    auto rows = TDMBuro::cardLog(tr, 77);
    // Rows 2 and 3 remain, as row 4 belongs to code 78. They come by date, not by number: row 3 of
    // 1 January stands before row 2 of 3 January.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].N, 3);
    QCOMPARE(rows[1].N, 2);
    QVERIFY(rows[1].DT_RETURN.isNull());
    rows[1].DT_RETURN = day(2024, 1, 4);
    rows[1].FIO_OPER_RETURN = QStringLiteral("Петров П.П.");
    rows[1].COMP_RETURN = QStringLiteral("PC-1");
    rows[1].COMM = QStringLiteral(" Изъята");
    TDMBuro::postCardLog(tr, rows[1]);
    // The row stays in the list after its return is filled in, at the same place. The leading
    // blank of the comment must survive, and the other row of the same card must be untouched.
    const auto again = TDMBuro::cardLog(tr, 77);
    QCOMPARE(again[1].DT_RETURN, day(2024, 1, 4));
    QCOMPARE(again[1].FIO_OPER_RETURN, QStringLiteral("Петров П.П."));
    QCOMPARE(again[1].COMP_RETURN, QStringLiteral("PC-1"));
    QCOMPARE(again[1].COMM, QStringLiteral(" Изъята"));
    QVERIFY(again[0].DT_RETURN.isNull());
    tr.rollback();
}

// findCar leaves out a vehicle whose make is null, although its number is in the book, while autos
// lists it with an empty make name. Both counts rely on AUTO_BOOK holding no other vehicles.
void TstTDMBuro::findCarNeedsAMake()
{
    db::Transaction tr(*m_db);
    db::Query q(tr, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD, F_NAME) values (?, ?, ?, ?)"));
    q.exec({100, QStringLiteral("А123ВС"), QVariant(), QStringLiteral("Без марки")});
    q.exec({101, QStringLiteral("К777КК"), 3, QStringLiteral("Водитель")});
    QVERIFY(TDMBuro::findCar(tr, QStringLiteral("А123ВС")).isEmpty());
    const auto car = TDMBuro::findCar(tr, QStringLiteral("К777КК"));
    QCOMPARE(car.size(), 1);
    QCOMPARE(car[0].CODE, 101);
    // The name is not in the inserted row: it comes from the make with code 3, which the test
    // schema already holds.
    QCOMPARE(car[0].NAME, QStringLiteral("КАМАЗ"));
    QCOMPARE(car[0].F_NAME, QStringLiteral("Водитель"));
    // The book lists both, the one without a make with no make's name.
    const auto all = TDMBuro::autos(tr);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].NUM, QStringLiteral("А123ВС"));
    QCOMPARE(all[0].NAME, QString());
    QVERIFY(all[0].COD_MOD.isNull());
    tr.rollback();
}

// Builds one small set of linked rows and runs the vehicle look-ups over it. The rows are tied by
// the number "В001ВВ", by card holder 55 and by code 1 in the books. Makes and document types are
// not inserted, as the test schema supplies them.
void TstTDMBuro::vehicleLookups()
{
    db::Transaction tr(*m_db);
    // Runs a statement inside the test's transaction, so the final rollback removes the rows
    // again.
    const auto exec = [&tr](const char* sql, const QVariantList& params = {}) {
        db::Query q(tr, QString::fromUtf8(sql));
        q.exec(params);
    };
    exec("insert into AUTO_BOOK (CODE, NUM, COD_MOD, F_NAME, S_NAME, M_NAME, FIO_OWN, CLI_N) "
         "values (200, 'В001ВВ', 4, 'Ф', 'И', 'О', 'ООО Лютик', 55)");
    exec("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM, MARK, COMM) values (1, 200, 'В001ВВ', 'ВАЗ', "
         "'долг')");
    exec("insert into KPP (CODE, COMP, NUM) values (1, 'Pc-Gate', 'КПП 1')");
    exec("insert into PARTNERS_BOOK (CODE, NAME) values (1, 'Партнёр')");
    exec("insert into FREIGHT_BOOK (CODE, NAME, UNITS) values (1, 'Цемент', 'т')");
    exec("insert into CARDLOG_AUTO (CODE, DT, TP, NUM, CLI_N, KPP, PURPOSE, FIO_OPER, BRUTTO) "
         "values (1, ?, '1', 'В001ВВ', 55, 'КПП 1', 'Склад', 'Петров', 12.5)",
         {day(2024, 3, 1)});
    // This entry leaves checkpoint, purpose and operator unset, and the three lists of journal
    // values below are expected to begin with an empty text. Its date, 9 March, also serves the
    // check of the date limit.
    exec("insert into CARDLOG_AUTO (CODE, DT, TP, NUM, CLI_N) values (2, ?, '1', 'В001ВВ', 55)",
         {day(2024, 3, 9)});
    exec("insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO, COD_TYPE) values (1, ?, 'В001ВВ', 1)",
         {day(2024, 3, 1)});
    exec("insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (1, 1, 1, 3.5)");
    exec("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (90, 'Транспорт', '3', "
         "'ТР')");

    const auto card = TDMBuro::autoCard(tr, 200);
    QVERIFY(card);
    QCOMPARE(card->NUM, QStringLiteral("В001ВВ"));
    QCOMPARE(card->NAME, QStringLiteral("ВАЗ"));
    QCOMPARE(card->MODEL_CODE.toInt(), 4);
    QCOMPARE(card->FIO_OWN, QStringLiteral("ООО Лютик"));
    QVERIFY(!TDMBuro::autoCard(tr, 201));
    const auto nums = TDMBuro::autoNums(tr);
    QCOMPARE(nums.size(), 1);
    QCOMPARE(nums[0].CLI_N.toInt(), 55);
    // Makes do not come in order of their codes: ВАЗ with code 4 stands first, although ЗИЛ has
    // code 1.
    QCOMPARE(TDMBuro::models(tr).first().NAME, QStringLiteral("ВАЗ"));
    QCOMPARE(TDMBuro::modelName(tr, 7), QStringLiteral("ГАЗ"));
    // An unknown code gives an empty name, not an error.
    QCOMPARE(TDMBuro::modelName(tr, 99), QString());
    const auto black = TDMBuro::autoBlackList(tr, QStringLiteral("В001ВВ"));
    QCOMPARE(black.size(), 1);
    QCOMPARE(black[0].COMM, QStringLiteral("долг"));
    // The computer was stored as "Pc-Gate", so its name is compared without regard to letter case.
    // A name of 300 characters, on the next line, must give an empty result and not a database
    // error.
    QCOMPARE(TDMBuro::checkpoint(tr, QStringLiteral("pc-gate")), QStringLiteral("КПП 1"));
    QCOMPARE(TDMBuro::checkpoint(tr, QString(300, u'x')), QString());
    QCOMPARE(TDMBuro::logCheckpoints(tr), (QStringList{QString(), QStringLiteral("КПП 1")}));
    QCOMPARE(TDMBuro::logPurposes(tr), (QStringList{QString(), QStringLiteral("Склад")}));
    QCOMPARE(TDMBuro::logOperators(tr), (QStringList{QString(), QStringLiteral("Петров")}));
    // The date is an upper limit. With 5 March only the entry of 1 March is returned; with 10
    // March, further down, the one of 9 March is returned too.
    const auto log = TDMBuro::autoLog(tr, 55, QStringLiteral("В001ВВ"), day(2024, 3, 5));
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].CODE, 1);
    QCOMPARE(log[0].BRUTTO.toDouble(), 12.5);
    QCOMPARE(TDMBuro::autoLog(tr, 55, QStringLiteral("В001ВВ"), day(2024, 3, 10)).size(), 2);
    QCOMPARE(TDMBuro::partners(tr).size(), 1);
    QCOMPARE(TDMBuro::partnerName(tr, 1), QStringLiteral("Партнёр"));
    QCOMPARE(TDMBuro::freights(tr).first().UNITS, QStringLiteral("т"));
    // Takes the code of the document and returns its lines, with the freight name looked up in
    // FREIGHT_BOOK through COD_FR.
    const auto lines = TDMBuro::docLines(tr, 1);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].NAME, QStringLiteral("Цемент"));
    QCOMPARE(lines[0].QUANTITY.toDouble(), 3.5);
    QCOMPARE(TDMBuro::docTypes(tr).size(), 4);
    QCOMPARE(TDMBuro::docTypeName(tr, 2), QStringLiteral("письмо"));
    const auto types = TDMBuro::transportTypes(tr);
    QCOMPARE(types.size(), 1);
    QCOMPARE(types[0].PREFCARD, QStringLiteral("ТР"));
    QCOMPARE(TDMBuro::vehicleCardTypes(tr).size(), 1);
    tr.rollback();
}

// The other tests hand a transaction to the static functions themselves. Here read() takes the
// function and its remaining arguments and supplies the transaction.
void TstTDMBuro::readRunsInItsOwnTransaction()
{
    // These four are declared before the data module that is given them, so they are destroyed
    // after it.
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{day(2024, 1, 1)};
    TMainDM dm(session, messages, launcher, clock);
    // A connection separate from m_db, so the black-list row looked up below must already be
    // committed; it comes from initTestCase.
    dm.connect(m_fixture->params());
    TDMBuro buro(dm);
    const auto hits =
        buro.read(TDMBuro::blackListHits, QStringLiteral("Ёлкин"), QStringLiteral("Семён"), QString());
    QCOMPARE(hits.size(), 1);
    // read() passes on the function's own result type, here a plain string instead of a list.
    QCOMPARE(buro.read(TDMBuro::modelName, 1), QStringLiteral("ЗИЛ"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstTDMBuro)
#include "tst_tdmburo.moc"
