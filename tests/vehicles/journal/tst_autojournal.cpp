// The vehicle pass journal's statement on a real database: each key alone
// and together, the period's minute, hostile values, sorting after a
// filter, the organisation column and the card code; the sentence and the
// period bounds as pure tables.

#include "vehiclesupport.h"

#include "tests/support/filtervalues.h"
#include "vehicles/journal/autojournal.h"

using namespace vehicletest;
using autojournal::Keys;
using autojournal::Withdrawal;

// Lets QTest::addColumn and QFETCH carry a whole Keys value through a data table.
Q_DECLARE_METATYPE(Keys)

namespace
{

// A moment in March 2026. Seconds are zero unless given, so pass 2, stored at 23:59:30, can fall
// between two whole minutes.
QDateTime at(int day, int h, int m, int s = 0)
{
    return {QDate(2026, 3, day), QTime(h, m, s)};
}

// Reduces the rows to their CODE values without sorting them, so a comparison with an expected
// list checks the order of the rows as well as the set.
QList<int> codes(const QList<autojournal::Row>& rows)
{
    QList<int> r;
    for (const autojournal::Row& row : rows)
        r << row.code;
    return r;
}

// Starts from default Keys and lets the callback set only the keys a case is about. Each table row
// can then be one expression, and keys that are not named stay unset.
Keys with(const std::function<void(Keys&)>& set)
{
    Keys k;
    set(k);
    return k;
}

// The text keys, the length of their column and what pass 3 holds in it.
struct TextKey {
    // Goes into the data row's name, so a failure tells which key and which hostile value were
    // paired.
    const char* name;
    // Pointer to the member, so that one loop can set any of the text keys through k.*key.
    QString Keys::*key;
    // Decides which table a hostile value goes to: up to this many characters it must be searched
    // for normally, beyond it the read must be refused.
    int length;
    // The hostile text pass 3 stores in this column, or an empty string where its column holds an
    // ordinary value such as КАМАЗ or КПП-1.
    QString held;
};

// Shared by the key search and the refusal test, so the two tables split the hostile values
// between them with no gap or overlap. The held texts must agree with what initTestCase inserts
// for pass 3, otherwise the expected code 3 would not be found.
QList<TextKey> textKeys()
{
    return {
        {"pass number", &Keys::number, 11, testsupport::hostile::Injection},
        {"plate", &Keys::plate, 20, testsupport::hostile::Percent},
        {"trailer", &Keys::trailer, 20, testsupport::hostile::Underscore},
        {"destination", &Keys::purpose, 64, testsupport::hostile::DropTable},
        {"model", &Keys::model, 64, QString()},
        {"checkpoint", &Keys::kpp, 50, QString()},
        {"operator", &Keys::oper, 180, QString()},
    };
}

} // namespace

// Runs the journal's statement builder against a real database and its text helpers against plain
// tables. The slots share one VehicleDb, filled once by initTestCase with five passes whose
// columns are chosen so that each key picks a known subset. A search case goes from Keys through
// buildStatement to readRows, and the codes that come back are compared with the expected ones.
// Since the passes are shared, a slot that adds a row has to take it out again before the slots
// that read the whole journal can rely on the five.
class TstAutoJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void keysFindTheirRows_data();
    void keysFindTheirRows();
    void longTextKeysRefused_data();
    void longTextKeysRefused();
    void lineForms_data();
    void lineForms();
    void sortKeepsTheFilter();
    void organisationColumn();
    void cardCodeComesWithTheRow();
    void laterPassShowsOnNextRead();
    void periodBounds_data();
    void periodBounds();
    void sentence_data();
    void sentence();
    void passTypeNames();

private:
    void insertPass(const QVariantList& values);
    // Opened in initTestCase and kept for the whole run. The database slots read through its
    // connection d, and laterPassShowsOnNextRead opens a second one from it.
    std::unique_ptr<VehicleDb> m_db;
};

// The list must hold sixteen values in the column order of the statement, because they are bound
// by position. A null QVariant stores NULL, which the tests for missing organisations, cards and
// withdrawals depend on.
void TstAutoJournal::insertPass(const QVariantList& values)
{
    exec(*m_db->d,
         QStringLiteral(
             "insert into CARDLOG_AUTO (CODE, TP, NUMBER_, BLANK, MARK, NUM, TRAILER, PURPOSE, PLANT_ID, "
             "DT_START, KPP, FIO_OPER, COD_PART, ORG_ID, DT_RETURN, CLI_N) "
             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         values);
}

// Clears the database, then writes the reference rows and five passes. Some references dangle on
// purpose: pass 3 names organisation 11 and pass 4 card 4999, neither of which is inserted. A
// change to any value here shifts the expected lists in several slots.
void TstAutoJournal::initTestCase()
{
    m_db = std::make_unique<VehicleDb>();
    m_db->clear();
    db::Database& d = *m_db->d;
    // Matching on PLANT_ID makes this work whether or not plant 1 is already there, and gives it
    // the name organisationColumn expects either way.
    exec(d, QStringLiteral(
                "update or insert into PLANTS (PLANT_ID, NAME) values (1, 'Завод') matching (PLANT_ID)"));
    exec(d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (10, 'Арендатор')"));
    exec(d, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (1, 'Партнёр')"));
    exec(d, QStringLiteral("insert into CLITAB (N, CODE) values (5000, 777777)"));
    const QVariant null;
    const QDateTime out = at(5, 10, 0);
    // CODE TP NUMBER_ BLANK MARK NUM TRAILER PURPOSE PLANT_ID DT_START KPP FIO_OPER COD_PART ORG_ID DT_RETURN
    // CLI_N
    insertPass({1, "0", "П-1", 101, "ГАЗ", "А111АА", null, "Склад", 0, at(1, 8, 0), "КПП-1", "Иванов", 1,
                null, null, null});
    // Pass 2 starts thirty seconds into the last minute of 1 March and has both a partner and an
    // organisation, so it serves the period cases and the choice of the organisation's name.
    insertPass({2, "1", "12", 102, "ГАЗ", "В222ВВ", "ПР-5", "Цех", 1, at(1, 23, 59, 30), "КПП-2", "Петров", 1,
                10, out, 5000});
    // Pass 3 starts exactly at midnight on 2 March, the first moment that a period ending 01.03
    // 23:59 must leave out. Its number, plate, trailer and destination are the hostile texts.
    insertPass({3, "0", "' or 1=1 --", null, "КАМАЗ", "%", "_", "1); drop table KPP --", 0, at(2, 0, 0),
                "КПП-1", "Иванов", null, 11, null, null});
    insertPass({4, "1", "13", null, "ГАЗ", "А111АА", null, null, null,
                QDateTime(QDate(2026, 2, 28), QTime(12, 0)), null, null, null, null, out, 4999});
    insertPass({5, "0", "14", null, "ВАЗ", "С333СС", null, null, null, at(1, 23, 59), null, null, null, 10,
                null, null});
}

// Each row pairs a set of keys with the pass codes it must find, in CODE order, as that is the
// order of a statement nobody has sorted.
void TstAutoJournal::keysFindTheirRows_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("none") << Keys{} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("model") << with([](Keys& k) { k.model = "ГАЗ"; }) << QList<int>{1, 2, 4};
    QTest::newRow("plate") << with([](Keys& k) { k.plate = "А111АА"; }) << QList<int>{1, 4};
    QTest::newRow("trailer") << with([](Keys& k) { k.trailer = "ПР-5"; }) << QList<int>{2};
    QTest::newRow("destination") << with([](Keys& k) { k.purpose = "Цех"; }) << QList<int>{2};
    QTest::newRow("enterprise") << with([](Keys& k) { k.plantId = 1; }) << QList<int>{2};
    // Zero is a real enterprise key and not the same as no key. It finds passes 1 and 3, which
    // store 0, but not 4 and 5, where PLANT_ID is NULL.
    QTest::newRow("enterprise 0") << with([](Keys& k) { k.plantId = 0; }) << QList<int>{1, 3};
    QTest::newRow("paper") << with([](Keys& k) { k.passType = 0; }) << QList<int>{1, 3, 5};
    QTest::newRow("card") << with([](Keys& k) { k.passType = 1; }) << QList<int>{2, 4};
    QTest::newRow("pass number") << with([](Keys& k) { k.number = "12"; }) << QList<int>{2};
    QTest::newRow("form number") << with([](Keys& k) { k.blank = 101; }) << QList<int>{1};
    QTest::newRow("tenant") << with([](Keys& k) { k.tenantId = 10; }) << QList<int>{2, 5};
    // Pass 2 is found by its partner although it also has an organisation: the key looks at the
    // stored partner code, not at the name shown in the organisation column.
    QTest::newRow("partner") << with([](Keys& k) { k.partnerId = 1; }) << QList<int>{1, 2};
    QTest::newRow("checkpoint") << with([](Keys& k) { k.kpp = "КПП-1"; }) << QList<int>{1, 3};
    QTest::newRow("operator") << with([](Keys& k) { k.oper = "Петров"; }) << QList<int>{2};
    QTest::newRow("withdrawn") << with([](Keys& k) { k.withdrawal = Withdrawal::Withdrawn; })
                               << QList<int>{2, 4};
    QTest::newRow("not withdrawn") << with([](Keys& k) { k.withdrawal = Withdrawal::NotWithdrawn; })
                                   << QList<int>{1, 3, 5};
    QTest::newRow("model and pass number") << with([](Keys& k) {
        k.model = "ГАЗ";
        k.number = "13";
    }) << QList<int>{4};
    QTest::newRow("model and trailer") << with([](Keys& k) {
        k.model = "ГАЗ";
        k.trailer = "ПР-5";
    }) << QList<int>{2};
    // The end minute counts in full: pass 1 starts at 08:00 exactly and is still found with an end
    // of 08:00. Pass 2 is also a ГАЗ but starts at 23:59:30 and drops out.
    QTest::newRow("model and end only") << with([](Keys& k) {
        k.model = "ГАЗ";
        k.end = at(1, 8, 0);
    }) << QList<int>{1, 4};
    QTest::newRow("start only") << with([](Keys& k) { k.start = at(1, 0, 0); }) << QList<int>{1, 2, 3, 5};
    // The upper bound has to lie after 23:59:30 to keep pass 2 and no later than midnight to leave
    // out pass 3. A plain comparison with 23:59:00 would lose passes 2 and 5.
    QTest::newRow("end only, 23:59:30 inside 23:59")
        << with([](Keys& k) { k.end = at(1, 23, 59); }) << QList<int>{1, 2, 4, 5};
    QTest::newRow("one day") << with([](Keys& k) {
        k.start = at(1, 0, 0);
        k.end = at(1, 23, 59);
    }) << QList<int>{1, 2, 5};
    // Each key alone matches something, but the only ГАЗ on paper is pass 1, which has no return
    // date. Keys joined by "or" instead of "and" would show up here.
    QTest::newRow("all but none match") << with([](Keys& k) {
        k.model = "ГАЗ";
        k.passType = 0;
        k.withdrawal = Withdrawal::Withdrawn;
    }) << QList<int>{};
    // Pass 3 holds hostile texts: a text key finds it by its own text only.
    for (const TextKey& t : textKeys()) {
        for (const auto& [name, value] : testsupport::hostileFilterValues()) {
            // Too long for the column, so longTextKeysRefused_data takes it instead.
            if (value.size() > t.length)
                continue;
            Keys k;
            k.*t.key = value;
            // A percent sign as plate must find only the pass whose plate is that very character.
            // If the key were used as a pattern, it would match every plate.
            QTest::addRow("%s: %s", t.name, name) << k << (value == t.held ? QList<int>{3} : QList<int>{});
        }
    }
}

// Checks one set of keys three ways: the statement's own idea of being filtered, the rows read,
// and the separate count. The count runs with the same parameters, so its text must keep the
// conditions in the same order.
void TstAutoJournal::keysFindTheirRows()
{
    QFETCH(Keys, keys);
    QFETCH(QList<int>, expected);
    const autojournal::Statement s = autojournal::buildStatement(keys);
    QCOMPARE(s.filtered(), keys.any());
    QCOMPARE(codes(autojournal::readRows(*m_db->d, s)), expected);
    QCOMPARE(value(*m_db->d, autojournal::countText(s), s.params).toInt(), expected.size());
    // Nothing was run from a value: the checkpoint book is still there.
    QCOMPARE(value(*m_db->d, QStringLiteral("select count(*) from KPP")).toInt(), 0);
}

// The other half of the hostile values: only those longer than the key's column, with the column's
// length passed on because the refusal quotes it.
void TstAutoJournal::longTextKeysRefused_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("length");
    for (const TextKey& t : textKeys()) {
        for (const auto& [name, value] : testsupport::hostileFilterValues()) {
            if (value.size() <= t.length)
                continue;
            Keys k;
            k.*t.key = value;
            QTest::addRow("%s: %s", t.name, name) << k << t.length;
        }
    }
}

// A key longer than its column: the text rule's refusal, nothing read.
void TstAutoJournal::longTextKeysRefused()
{
    QFETCH(Keys, keys);
    QFETCH(int, length);
    // Building the statement is outside the try block, so the refusal is expected from the read
    // and not from the builder.
    const autojournal::Statement s = autojournal::buildStatement(keys);
    QString refusal;
    try {
        autojournal::readRows(*m_db->d, s);
    } catch (const db::Error& e) {
        refusal = QString::fromUtf8(e.what());
    }
    // If nothing was thrown, refusal is still empty and this check fails, so a silently accepted
    // long key cannot pass. Only the beginning is compared, up to the colon after the column's
    // length.
    QVERIFY2(refusal.startsWith(QStringLiteral("Текст длиннее %1 символов: ").arg(length)),
             qPrintable(refusal));
    QCOMPARE(value(*m_db->d, QStringLiteral("select count(*) from KPP")).toInt(), 0);
}

void TstAutoJournal::lineForms_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QStringList>("conditions");
    QTest::newRow("model and pass number") << with([](Keys& k) {
        k.model = "ГАЗ";
        k.number = "13";
    }) << QStringList{"where (MARK=?)", "and (NUMBER_=?)"};
    // A period with both ends is wrapped in its own pair of brackets spread over two lines, and it
    // comes before the other keys. With one end only, as in the next row, there is a single
    // condition.
    QTest::newRow("period first") << with([](Keys& k) {
        k.start = at(1, 0, 0);
        k.end = at(1, 23, 59);
        k.kpp = "К";
    }) << QStringList{"where ((DT_START >= ?)", "and (DT_START < ?))", "and (KPP=?)"};
    QTest::newRow("end after model") << with([](Keys& k) {
        k.model = "ГАЗ";
        k.end = at(1, 8, 0);
    }) << QStringList{"where (MARK=?)", "and (DT_START < ?)"};
    // The keys are set in reverse on purpose. The conditions must still come out as plate, form,
    // operator, withdrawal, so their order depends on the builder and not on the caller.
    QTest::newRow("key order") << with([](Keys& k) {
        k.withdrawal = Withdrawal::NotWithdrawn;
        k.oper = "О";
        k.blank = 7;
        // The withdrawal condition has no question mark and therefore adds no parameter: four
        // conditions here, three parameters.
        k.plate = "Н";
    }) << QStringList{"where (NUM=?)", "and (BLANK=?)", "and (FIO_OPER=?)", "and (DT_RETURN is null)"};
}

void TstAutoJournal::lineForms()
{
    QFETCH(Keys, keys);
    QFETCH(QStringList, conditions);
    const autojournal::Statement s = autojournal::buildStatement(keys);
    QCOMPARE(s.lines.first(), QString::fromUtf8(autojournal::SelectLine));
    QCOMPARE(s.lines.last(), QStringLiteral("order by CODE"));
    // Cuts off the select line in front and the order line at the end, so exactly the conditions
    // are left and an unexpected extra line fails the comparison.
    QCOMPARE(s.lines.mid(1, s.lines.size() - 2), conditions);
    // Parameters are bound by position, so a condition added without its value, or a value without
    // its condition, would shift or break the ones after it.
    QCOMPARE(s.params.size(), s.text().count(u'?'));
}

// Sorting replaces the last line of the statement and must leave conditions and parameters alone.
// Paper passes are 1, 3 and 5; by plate they come as %, А111АА, С333СС, hence 3, 1, 5.
void TstAutoJournal::sortKeepsTheFilter()
{
    autojournal::Statement s = autojournal::buildStatement(with([](Keys& k) { k.passType = 0; }));
    QVERIFY(autojournal::sortBy(s, QStringLiteral("NUM")));
    QCOMPARE(s.lines.last(), QStringLiteral("order by NUM, CODE"));
    QCOMPARE(codes(autojournal::readRows(*m_db->d, s)), (QList<int>{3, 1, 5}));

    // Fields that cannot be sorted by: sortBy answers false and the previous order by NUM stays in
    // place.
    for (const char* field : {"REASON", "COMP_RETURN", "COMM_RETURN", "COMM", "Plant", "Part"}) {
        QVERIFY2(!autojournal::sortBy(s, QString::fromLatin1(field)), field);
        QCOMPARE(s.lines.last(), QStringLiteral("order by NUM, CODE"));
    }
    QCOMPARE(autojournal::orderLine(QStringLiteral("MARK")), QStringLiteral("order by MARK"));

    autojournal::Statement all = autojournal::unfiltered();
    // The grid's field name differs from the column: TpP has to be translated to TP in the order
    // line.
    QVERIFY(autojournal::sortBy(all, QStringLiteral("TpP")));
    QCOMPARE(all.lines.last(), QStringLiteral("order by TP"));
    QStringList types;
    // Only the types are compared, since the order line has no CODE after TP and passes of equal
    // type may come in any order.
    for (const autojournal::Row& r : autojournal::readRows(*m_db->d, all))
        types << r.tp;
    QCOMPARE(types, (QStringList{"0", "0", "0", "1", "1"}));
}

// The name comes from the organisation whenever the pass has an organisation id, and from the
// partner only when it has none. Pass 3 has id 11 without a matching row, so its column is empty.
void TstAutoJournal::organisationColumn()
{
    QMap<int, QString> part;
    QMap<int, QString> plant;
    for (const autojournal::Row& r : autojournal::readRows(*m_db->d, autojournal::unfiltered())) {
        part[r.code] = r.part;
        plant[r.code] = r.plant;
    }
    QCOMPARE(part[1], QStringLiteral("Партнёр"));   // partner only
    QCOMPARE(part[2], QStringLiteral("Арендатор")); // both: the organisation
    QCOMPARE(part[3], QString());                   // organisation gone
    QCOMPARE(part[4], QString());                   // neither
    QCOMPARE(part[5], QStringLiteral("Арендатор")); // organisation only
    QCOMPARE(plant[2], QStringLiteral("Завод"));
    QCOMPARE(plant[4], QString());

    QCOMPARE(autojournal::partName(1, QStringLiteral("П"), QVariant(), QVariant()), QStringLiteral("П"));
    // An organisation id without a name does not fall back to the partner: the result is empty
    // even though the partner's name П is at hand.
    QCOMPARE(autojournal::partName(1, QStringLiteral("П"), 3, QVariant()), QString());
    QCOMPARE(autojournal::partName(QVariant(), QVariant(), 3, QStringLiteral("О")), QStringLiteral("О"));
}

// The card code is looked up in CLITAB by the pass's CLI_N: pass 2 has 5000, which leads to
// 777777. Pass 4 has 4999, which is not there, and must still be listed, with a null code.
void TstAutoJournal::cardCodeComesWithTheRow()
{
    QMap<int, QVariant> card;
    for (const autojournal::Row& r : autojournal::readRows(*m_db->d, autojournal::unfiltered()))
        card[r.code] = r.cardCode;
    QCOMPARE(card[2].toInt(), 777777);
    QVERIFY(card[1].isNull()); // paper
    QVERIFY(card[4].isNull()); // card gone
}

// The same statement object is read twice, with a row added through another connection in between.
// The second read must go to the database again and see what others have written since.
void TstAutoJournal::laterPassShowsOnNextRead()
{
    const autojournal::Statement s = autojournal::buildStatement(with([](Keys& k) { k.plate = "Е999ЕЕ"; }));
    QVERIFY(autojournal::readRows(*m_db->d, s).isEmpty());
    {
        const std::unique_ptr<db::Database> other = m_db->t->connect();
        exec(*other, QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, TP) values (6, 'Е999ЕЕ', '0')"));
    }
    QCOMPARE(codes(autojournal::readRows(*m_db->d, s)), QList<int>{6});
    // Puts the journal back to its five passes, which the unfiltered reads count on.
    exec(*m_db->d, QStringLiteral("delete from CARDLOG_AUTO where CODE=6"));
}

void TstAutoJournal::periodBounds_data()
{
    QTest::addColumn<QDate>("startDate");
    QTest::addColumn<QString>("startTime");
    QTest::addColumn<QDate>("endDate");
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("error");
    const QDate d(2026, 3, 1);
    QTest::newRow("none") << QDate() << "00:00" << QDate() << "23:59" << QDateTime() << QDateTime()
                          << QString();
    QTest::newRow("both") << d << "08:30" << d << "23:59" << at(1, 8, 30) << at(1, 23, 59) << QString();
    // One bad time empties both bounds, even though the end was fine, so a caller never gets half
    // a period together with an error.
    QTest::newRow("bad start") << d << "25:00" << d << "23:59" << QDateTime() << QDateTime()
                               << QString::fromUtf8(autojournal::BadStartTime);
    QTest::newRow("bad end") << d << "00:00" << d << "2_:__" << QDateTime() << QDateTime()
                             << QString::fromUtf8(autojournal::BadEndTime);
    // A time is looked at only when its date is set. Without a start date 99:99 is ignored, and
    // the end bound is still returned.
    QTest::newRow("bad time, no date")
        << QDate() << "99:99" << d << "10:00" << QDateTime() << at(1, 10, 0) << QString();
}

void TstAutoJournal::periodBounds()
{
    QFETCH(QDate, startDate);
    QFETCH(QString, startTime);
    QFETCH(QDate, endDate);
    QFETCH(QString, endTime);
    const autojournal::Period p = autojournal::periodBounds(startDate, startTime, endDate, endTime);
    QTEST(p.start, "start");
    QTEST(p.end, "end");
    QTEST(p.error, "error");
}

// The expected texts fix both the wording and the order of the parts. Names such as plantName are
// set beside their ids because the sentence prints the name, not the number.
void TstAutoJournal::sentence_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << Keys{} << QString();
    QTest::newRow("paper") << with([](Keys& k) { k.passType = 0; }) << "бумажные пропуска";
    QTest::newRow("withdrawn cards") << with([](Keys& k) {
        k.passType = 1;
        k.withdrawal = Withdrawal::Withdrawn;
    }) << "только изъятые пластиковые пропуска";
    QTest::newRow("not withdrawn") << with([](Keys& k) { k.withdrawal = Withdrawal::NotWithdrawn; })
                                   << "только не изъятые пропуска";
    QTest::newRow("enterprise") << with([](Keys& k) {
        k.plantId = 1;
        k.plantName = "Завод";
    }) << "пропуска предприятия Завод";
    // With both tenant and partner set, only the tenant is named, and "выданные" appears once for
    // organisation, checkpoint and operator together.
    QTest::newRow("tenant, checkpoint, operator") << with([](Keys& k) {
        k.tenantId = 10;
        k.tenantName = "Арендатор";
        k.partnerId = 1;
        k.partnerName = "Партнёр";
        k.kpp = "КПП-1";
        k.oper = "Иванов";
    }) << "пропуска выданные сторонней организации \"Арендатор\" на КПП-1 оператором Иванов";
    QTest::newRow("partner") << with([](Keys& k) {
        k.partnerId = 1;
        k.partnerName = "Партнёр";
        k.oper = "Иванов";
    }) << "пропуска выданные организации \"Партнёр\" оператором Иванов";
    QTest::newRow("checkpoint") << with([](Keys& k) {
        k.kpp = "КПП-1";
        k.oper = "Иванов";
    }) << "пропуска выданные на КПП-1 оператором Иванов";
    QTest::newRow("operator") << with([](Keys& k) { k.oper = "Иванов"; })
                              << "пропуска выданные оператором Иванов";
    // A plate changes the phrase for the model: both give "тр.средство А111АА - ГАЗ", while a
    // model alone gives "тр.средства марки ГАЗ".
    QTest::newRow("plate and model") << with([](Keys& k) {
        k.plate = "А111АА";
        k.model = "ГАЗ";
    }) << "пропуска на тр.средство А111АА - ГАЗ";
    QTest::newRow("model") << with([](Keys& k) { k.model = "ГАЗ"; }) << "пропуска на тр.средства марки ГАЗ";
    QTest::newRow("trailer") << with([](Keys& k) { k.trailer = "ПР-5"; }) << "пропуска с № прицепа ПР-5";
    QTest::newRow("period") << with([](Keys& k) {
        k.start = at(1, 8, 5);
        k.end = at(2, 23, 59);
    }) << "пропуска за период с 01.03.2026 08:05 по 02.03.2026 23:59";
    QTest::newRow("end only") << with([](Keys& k) { k.end = at(2, 23, 59); })
                              << "пропуска за период по 02.03.2026 23:59";
    QTest::newRow("destination") << with([](Keys& k) { k.purpose = "Цех"; })
                                 << "пропуска с направлением в \"Цех\"";
    QTest::newRow("number") << with([](Keys& k) { k.number = "12"; }) << "пропуска с номером 12";
    QTest::newRow("form") << with([](Keys& k) { k.blank = 101; }) << "пропуска отпечатанные на бланке № 101";
    QTest::newRow("all in order")
        << with([](Keys& k) {
               k.passType = 0;
               k.plantId = 0;
               k.plantName = "Не определено";
               k.kpp = "К";
               k.model = "ГАЗ";
               k.trailer = "Т";
               k.purpose = "Цех";
               k.number = "1";
               k.blank = 2;
           })
        << "бумажные пропуска предприятия Не определено выданные на К на тр.средства марки ГАЗ с № прицепа Т "
           "с направлением в \"Цех\" с номером 1 отпечатанные на бланке № 2";
}

void TstAutoJournal::sentence()
{
    QFETCH(Keys, keys);
    QTEST(autojournal::sentence(keys), "text");
}

// Type 0 is the only one named differently in the journal and in the report. A null type gives an
// empty name instead of one of the two.
void TstAutoJournal::passTypeNames()
{
    using autojournal::TypeNames;
    QCOMPARE(autojournal::passTypeName(QStringLiteral("0"), TypeNames::Journal), QStringLiteral("Бумажный"));
    QCOMPARE(autojournal::passTypeName(QStringLiteral("0"), TypeNames::Report), QStringLiteral("Разовый"));
    QCOMPARE(autojournal::passTypeName(QStringLiteral("1"), TypeNames::Journal), QStringLiteral("Карточка"));
    QCOMPARE(autojournal::passTypeName(QStringLiteral("1"), TypeNames::Report), QStringLiteral("Карточка"));
    QCOMPARE(autojournal::passTypeName(QVariant(), TypeNames::Journal), QString());
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstAutoJournal)
#include "tst_autojournal.moc"
