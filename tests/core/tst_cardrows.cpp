// The one writer of each card row kind: texts cut to their columns, NULL
// where a value is missing, the prepared writers reused per card.

#include "coresupport.h"

#include "core/cardchange/cardrows.h"

#include "shared/fieldtext.h"
#include "shared/refusal.h"

#include <QTest>

#include <functional>

using Setter = std::function<void(cardrows::CardRow&, const QString&)>;
// A test table keeps its values by meta-type, so this makes the function type known to it. A row
// can then carry the assignment to the very field it checks.
Q_DECLARE_METATYPE(Setter)
using Columns = QList<cardrows::ColumnValue>;
Q_DECLARE_METATYPE(Columns)
Q_DECLARE_METATYPE(CardIssuePeriod)

class TstCardRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cardTextsAreCutToTheirColumns_data();
    void cardTextsAreCutToTheirColumns();
    void cardRowNulls();
    void columnsWritten_data();
    void columnsWritten();
    void level();
    void period_data();
    void period();
    void validity();
    void photos();
    void vehicleSchemeLongerThanTheCardRefused_data();
    void vehicleSchemeLongerThanTheCardRefused();

private:
    // Every column of card n by name.
    QVariantMap cardRow(int n)
    {
        // A transaction of its own, so the row is read as committed; the tests call this after
        // write() has returned.
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("select * from CLITAB where N=?"));
        q.exec({n});
        // Stays empty when there is no card n.
        QVariantMap row;
        if (q.next())
            for (int i = 0; i < q.columnCount(); ++i)
                row.insert(q.columnName(i), q.value(i));
        q.close();
        tr.commit();
        return row;
    }
    // Takes no transaction from the caller, so it is called after write() has committed, not from
    // inside its body.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(*m_db, sql, params);
    }
    // Runs body in one transaction and commits once it returns. An exception skips the commit and
    // passes on to the caller, which the refused vehicle scheme relies on. A QVERIFY inside body
    // returns from body alone: the failure is recorded, but the commit and the rest of the test
    // still run.
    void write(const std::function<void(db::Transaction&)>& body)
    {
        db::Transaction tr(*m_db);
        body(tr);
        tr.commit();
    }

    // Declared before m_db and so destroyed after it: the connection closes while the test
    // database still exists.
    std::unique_ptr<testsupport::TestDb> m_fixture;
    std::unique_ptr<db::Database> m_db;
};

// Runs once for the whole class. Person 5 is added here and stays, since init() does not clear
// PERSONNEL; the period and photo tests use this person.
void TstCardRows::initTestCase()
{
    m_fixture = coretest::schemaDb();
    m_db = m_fixture->connect();
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (5, 'Иванов')"));
}

// Runs before each test and each table row, so no row sees what another has written. Card 7 starts
// as a free card with PURPOSE and BLOCK filled, which lets cardRowNulls() see them reset, and its
// F_NAME shows later whether a refused write left the card alone.
void TstCardRows::init()
{
    // A table name cannot be bound as a parameter, so it goes into the statement text from this
    // fixed list.
    for (const char* t : {"CLITAB", "HIST_PCARD", "CLI_EXPIRE", "PHOTOS", "PHOTOS_BIG", "PERSONNEL_PHOTOS"})
        m_db->execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, PURPOSE, BLOCK) "
                                 "values (7, 7, '00000007', 'Свободная карта', 32, 'цель', 1)"));
}

// Each row names a column, the assignment that fills its field, the width in characters and
// whether blanks at the ends are dropped before the cut.
void TstCardRows::cardTextsAreCutToTheirColumns_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<Setter>("set");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("trimmed");
    // The column name doubles as the row name, so a failure points at the column.
    auto row = [](const char* column, Setter set, int width, bool trimmed) {
        QTest::newRow(column) << QString::fromLatin1(column) << set << width << trimmed;
    };
    using R = cardrows::CardRow;
    row(
        "F_NAME", [](R& r, const QString& t) { r.fName = t; }, 64, true);
    row(
        "S_NAME", [](R& r, const QString& t) { r.sName = t; }, 64, true);
    row(
        "M_NAME", [](R& r, const QString& t) { r.mName = t; }, 64, true);
    row(
        "NUMBER_", [](R& r, const QString& t) { r.number = t; }, 32, false);
    row(
        "DEPAR", [](R& r, const QString& t) { r.depar = t; }, 64, false);
    row(
        "JOB", [](R& r, const QString& t) { r.job = t; }, 64, false);
    row(
        "SERNO", [](R& r, const QString& t) { r.serNo = t; }, 50, true);
    row(
        "ISSUED", [](R& r, const QString& t) { r.issued = t; }, 50, true);
    row(
        "H_ADDR", [](R& r, const QString& t) { r.hAddr = t; }, 64, false);
    // Ten characters is also the limit for the passage scheme of a vehicle card, which is stored
    // in this same column.
    row(
        "H_PHONE", [](R& r, const QString& t) { r.hPhone = t; }, 10, true);
    row(
        "W_PHON", [](R& r, const QString& t) { r.wPhone = t; }, 10, true);
    row(
        "REGISTRATION", [](R& r, const QString& t) { r.registration = t; }, 100, false);
    row(
        "OFF_KD", [](R& r, const QString& t) { r.typeName = t; }, 64, false);
    row(
        "CELLPOSITION", [](R& r, const QString& t) { r.cellPosition = t; }, 15, false);
    row(
        "LOST_KD", [](R& r, const QString& t) { r.lost = t; }, 2, false);
}

void TstCardRows::cardTextsAreCutToTheirColumns()
{
    QFETCH(QString, column);
    QFETCH(Setter, set);
    QFETCH(int, width);
    QFETCH(bool, trimmed);
    // Cyrillic, so a width in bytes of another character set would show.
    QString text;
    // The letters run from а to я and start again, up to 11 more than the column holds, so the
    // text is too long with or without the leading blanks.
    for (int i = 0; text.size() < width + 11; ++i)
        text += QChar(char16_t(u'а' + i % 32));
    // The two blanks show whether a column trims. For a width of 10, a trimming column keeps the
    // first 10 letters; for 15 without trimming, the two blanks and 13 letters stay.
    const QString typed = QStringLiteral("  ") + text;
    cardrows::CardRow r;
    r.cliN = 7;
    set(r, typed);
    write([&](db::Transaction& tr) { cardrows::writeCard(tr, r); });
    const QString stored = value(QStringLiteral("select %1 from CLITAB where N=7").arg(column)).toString();
    // Trimming comes before the cut. The other order would leave only 8 letters in a column of 10.
    QCOMPARE(stored, (trimmed ? text : typed).left(width));
}

// Fills a few fields and leaves the rest unset, then checks what each column of the existing card
// 7 holds after writeCard(). The numbers below are positions in the select list, so a column added
// in its middle shifts them.
void TstCardRows::cardRowNulls()
{
    cardrows::CardRow r;
    r.cliN = 7;
    r.fName = QStringLiteral("Петров");
    r.number = QString(); // a value, even empty: stored as it is
    r.level = 5;
    r.firmId = 3;
    write([&](db::Transaction& tr) { cardrows::writeCard(tr, r); });
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    db::Query q(tr,
                QStringLiteral("select F_NAME, S_NAME, M_NAME, NUMBER_, DEPAR, JOB, CLI_KIND, DATE_BRS, "
                               "LEVEL_KD, LOST_KD, DATE_KD, SERNO, ISSUED, ISSUEDAY, H_ADDR, H_PHONE, "
                               "W_PHON, REGISTRATION, OFF_KD, CELLPOSITION, FIRM_ID, PURPOSE, BLOCK, CODE "
                               "from CLITAB where N=7"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Петров"));
    // Needed beside the next check, because a NULL also reads as an empty string.
    QVERIFY(!q.isNull(3));
    QCOMPARE(q.value(3).toString(), QString());
    for (int c : {1, 2, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        QVERIFY2(q.isNull(c), qPrintable(q.columnName(c)));
    QCOMPARE(q.value(8).toInt(), 5);
    // The lost mark is not left NULL when unset; it is stored as the text 0.
    QCOMPARE(q.value(9).toString(), QStringLiteral("0"));
    QCOMPARE(q.value(20).toInt(), 3);
    // PURPOSE and BLOCK were filled by init() and are not set in this test, so writeCard() clears
    // them by itself.
    QCOMPARE(q.value(21).toString(), QString());
    QCOMPARE(q.value(22).toInt(), 0);
    QCOMPARE(q.value(23).toInt(), 7); // the code stays
}

void TstCardRows::columnsWritten_data()
{
    using C = cardrows::CardColumn;
    QTest::addColumn<Columns>("values");
    QTest::addColumn<QVariantMap>("changed"); // by column name
    // The date column is read back with a time, so the plain QDate written below is expected as
    // midnight of that day.
    const QDateTime birth(QDate(1980, 1, 2), QTime(0, 0));
    // An empty list has to be accepted and must leave the card as it is.
    QTest::newRow("nothing") << Columns{} << QVariantMap{};
    QTest::newRow("a few, in any order")
        << Columns{{C::Birth, QDate(1980, 1, 2)}, {C::Number, QStringLiteral("T1")}, {C::Level, 3}}
        << QVariantMap{{QStringLiteral("DATE_BRS"), birth},
                       {QStringLiteral("NUMBER_"), QStringLiteral("T1")},
                       {QStringLiteral("LEVEL_KD"), 3}};
    Columns every;
    QVariantMap all;
    const std::pair<C, const char*> names[] = {
        {C::Number, "NUMBER_"},    {C::Level, "LEVEL_KD"}, {C::CliKind, "CLI_KIND"}, {C::TypeName, "OFF_KD"},
        {C::Depar, "DEPAR"},       {C::Job, "JOB"},        {C::FName, "F_NAME"},     {C::SName, "S_NAME"},
        {C::MName, "M_NAME"},      {C::Birth, "DATE_BRS"}, {C::SerNo, "SERNO"},      {C::Issued, "ISSUED"},
        {C::IssueDay, "ISSUEDAY"}, {C::WPhone, "W_PHON"},  {C::HPhone, "H_PHONE"},   {C::HAddr, "H_ADDR"}};
    for (const auto& [column, name] : names) {
        // A null value clears its column, so no data of the former holder stays behind; the name
        // alone gets a new text.
        const QVariant v = column == C::FName ? QVariant(QStringLiteral("Орлов")) : QVariant();
        every.append({column, v});
        all.insert(QString::fromLatin1(name), v);
    }
    QTest::newRow("every one, a new holder") << every << all;
}

// Takes the whole card row before the write, lays the expected changes over it and compares it
// with the whole row afterwards. A column written by mistake fails the test even though no table
// row names it, REGISTRATION or FIRM_ID for example.
void TstCardRows::columnsWritten()
{
    QFETCH(Columns, values);
    QFETCH(QVariantMap, changed);
    // Every column the writer knows set, and some it does not.
    const QString fill = QStringLiteral(
        "update CLITAB set NUMBER_='N', LEVEL_KD=5, CLI_KIND=2, OFF_KD='Тип', DEPAR='Отдел', "
        "JOB='Должность', "
        "F_NAME='Петров', S_NAME='Пётр', M_NAME='Петрович', DATE_BRS='1970-01-01', SERNO='серия', "
        "ISSUED='выдан', ISSUEDAY='1990-01-01', W_PHON='111', H_PHONE='222', H_ADDR='адрес', "
        "REGISTRATION='рег', CELLPOSITION='Ш1', DATE_KD='2010-05-05', FIRM_ID=3 where N=?");
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD) values (8, 8, '00000008')"));
    // Card 8 gets the same content and is never written, so an update that reaches beyond card 7
    // shows up in it.
    for (int n : {7, 8})
        m_db->execute(fill, {n});
    QVariantMap expected = cardRow(7);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        expected[it.key()] = it.value();
    const QVariantMap other = cardRow(8);
    // Values have to be matched by column and not by place in the list. The second table row turns
    // into level, number, birth date; bound by position, the level would land in the birth date.
    Columns reversed(values.crbegin(), values.crend());
    write([&](db::Transaction& tr) {
        cardrows::ColumnWriter w(tr);
        w.write(7, values);
        // The same columns in another order, through the statement prepared for them.
        w.write(7, reversed);
    });
    QCOMPARE(cardRow(7), expected);
    QCOMPARE(cardRow(8), other);
}

void TstCardRows::level()
{
    m_db->execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, LEVEL_KD) values (8, 8, '00000008', 3)"));
    write([](db::Transaction& tr) {
        cardrows::LevelWriter levels(tr);
        QVERIFY(levels.write(7, 4));
        QVERIFY(levels.write(8, 6));
        // There is no card 404: the writer reports false and does not throw, so the caller has to
        // look at the result.
        QVERIFY(!levels.write(404, 6));
        // The single call follows the writer in the same transaction. Card 8 goes from 3 to 6 and
        // then to 9, and the last value is the one checked.
        cardrows::setLevel(tr, 8, 9);
    });
    QCOMPARE(value(QStringLiteral("select LEVEL_KD from CLITAB where N=7")).toInt(), 4);
    QCOMPARE(value(QStringLiteral("select LEVEL_KD from CLITAB where N=8")).toInt(), 9);
}

// Covers an open period, one with nothing to store and a closed one with texts that are too long.
// The stored list begins after the person, the start and the status, which period() compares with
// the input directly.
void TstCardRows::period_data()
{
    QTest::addColumn<CardIssuePeriod>("period");
    QTest::addColumn<QVariantList>("stored"); // CLI_N, DATE_END, REASON, CELLPOSITION, FIO_OPER, FIO_OPER_END
    const QDateTime start(QDate(2024, 3, 5), QTime(10, 20));
    const QDateTime end(QDate(2024, 4, 1), QTime(9, 0));
    QTest::newRow("opened")
        << CardIssuePeriod{5, 7, start, csIssued, QStringLiteral("Петров П.П."), QStringLiteral("А-15")}
        << QVariantList{
               7, QVariant(), QVariant(), QStringLiteral("А-15"), QStringLiteral("Петров П.П."), QVariant()};
    // Card number 0 means no card here, so CLI_N becomes NULL instead of pointing at a card 0.
    QTest::newRow("empty texts and card 0 are null")
        << CardIssuePeriod{5, 0, start, csBlocked, QString(), QString()}
        << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    // Each text has a width of its own: 80 letters of the operator's name are cut to 70, the 19
    // digits of the cell to 15, and the reason 12 to its first character, 1.
    QTest::newRow("closed, long texts cut") << CardIssuePeriod{5,
                                                               7,
                                                               start,
                                                               csIssued,
                                                               QString(80, QChar(u'Ж')),
                                                               QStringLiteral("1234567890123456789"),
                                                               end,
                                                               QStringLiteral("12"),
                                                               QStringLiteral("Сидоров")}
                                            << QVariantList{7,
                                                            end,
                                                            QStringLiteral("1"),
                                                            QStringLiteral("123456789012345"),
                                                            QString(70, QChar(u'Ж')),
                                                            QStringLiteral("Сидоров")};
}

void TstCardRows::period()
{
    QFETCH(CardIssuePeriod, period);
    QFETCH(QVariantList, stored);
    int first = 0;
    int second = 0;
    // The same period goes in twice on purpose: equal rows are not merged, and each call returns
    // the number of its own new row.
    write([&](db::Transaction& tr) {
        first = cardrows::insertPeriod(tr, period);
        second = cardrows::insertPeriod(tr, period);
    });
    QVERIFY(first > 0);
    // Nothing else inserts between the two calls, so the numbers follow each other.
    QCOMPARE(second, first + 1);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select USER_ID, DATE_START, CARD_STS, CLI_N, DATE_END, REASON, "
                                   "CELLPOSITION, FIO_OPER, FIO_OPER_END from HIST_PCARD where HIST_ID=?"));
    q.exec({first});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), period.userId);
    QCOMPARE(q.value(1).toDateTime(), period.start);
    QCOMPARE(q.value(2).toInt(), period.status);
    // Column 3 is CLI_N, the first entry of stored, hence the shift by 3. NULL is compared first
    // in both directions, since a NULL read as text would pass for an empty one.
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(q.isNull(3 + i), stored[i].isNull());
        // Dates are compared as dates, because their text form may differ from the one expected.
        // Other values are compared as text, so card 7 matches whether it is held as a number or a
        // string.
        if (stored[i].typeId() == QMetaType::QDateTime)
            QCOMPARE(q.value(3 + i).toDateTime(), stored[i].toDateTime());
        else if (!stored[i].isNull())
            QCOMPARE(q.value(3 + i).toString(), stored[i].toString());
    }
}

// update() changes a row that exists and reports whether there was one; write() leaves exactly one
// row per card, new or replaced. The free functions do the same for a single card without a writer
// kept by the caller.
void TstCardRows::validity()
{
    const QDateTime until(QDate(2025, 3, 5), QTime(10, 20));
    write([&](db::Transaction& tr) {
        cardrows::ValidityWriter validity(tr);
        QVERIFY(!validity.update(7, until)); // none yet: nothing changed
        validity.write(7, until.addDays(-1));
        validity.write(7, until); // replaced, not added
        // A null time still makes a row for the card, with NULL as its end.
        cardrows::writeValidity(tr, 8, QDateTime());
    });
    QCOMPARE(value(QStringLiteral("select count(*) from CLI_EXPIRE where CLI_N=7")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=7")).toDateTime(), until);
    // Counted first, so that the null read below is known to come from a stored row and not from a
    // missing one.
    QCOMPARE(value(QStringLiteral("select count(*) from CLI_EXPIRE where CLI_N=8")).toInt(), 1);
    QVERIFY(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=8")).isNull());
    // Now that card 7 has a row, the update that returned false at the start of the test finds it
    // and returns true.
    write([&](db::Transaction& tr) { QVERIFY(cardrows::updateValidity(tr, 7, until.addYears(1))); });
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=7")).toDateTime(),
             until.addYears(1));

    // Many cards a statement: a card twice in one block is replaced, the
    // rows past the last full block go in with the flush.
    write([&](db::Transaction& tr) {
        // The second argument is the number of cards in a block. The loop and the two writes for
        // card 7 give more than one block of 4 but less than two, so both the full block and the
        // rest are covered.
        cardrows::ValidityWriter validity(tr, 4);
        validity.write(7, until.addDays(1));
        validity.write(7, until.addDays(2));
        // Every card gets a different end, so a value bound to the neighbouring card would be
        // noticed.
        for (int n = 20; n < 25; ++n)
            validity.write(n, until.addDays(n));
        // Without this call the cards of the last, unfilled block would not be written.
        validity.flush();
    });
    // Card 7 already had a row from the first half of the test, so this also shows that a block
    // replaces stored rows and keeps the later of two values for one card.
    QCOMPARE(value(QStringLiteral("select count(*) from CLI_EXPIRE where CLI_N=7")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=7")).toDateTime(),
             until.addDays(2));
    for (int n = 20; n < 25; ++n)
        QCOMPARE(
            value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=%1").arg(n)).toDateTime(),
            until.addDays(n));
}

// The photo of a person is stored once, in PERSONNEL_PHOTOS, and copied from there to the two card
// tables. The steps build on each other: no photo, a first one, a changed one, and at last the
// card cleared.
void TstCardRows::photos()
{
    // The length is given because the data holds a zero byte, which would otherwise end it two
    // bytes early.
    const QByteArray first("\xFF\xD8 first\x00\x01", 10);
    const QByteArray second("\xFF\xD8 second", 9);
    auto cardPhotos = [&] {
        return QList<QVariant>{value(QStringLiteral("select PHOTO from PHOTOS where CLI_N=7")),
                               value(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=7"))};
    };

    // No stored photo: the card's photos go.
    m_db->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (7, 'old')"));
    m_db->execute(QStringLiteral("insert into PHOTOS_BIG (CLI_N, PHOTO) values (7, 'old')"));
    write([](db::Transaction& tr) { cardrows::copyPhotoToCard(tr, 5, 7); });
    QCOMPARE(cardPhotos(), (QList<QVariant>{QVariant(), QVariant()}));

    // Stored, then changed: one row a person; the card takes the last one.
    write([&](db::Transaction& tr) {
        // Saving has to come before copying, since the copy takes what is stored for the person at
        // that moment.
        cardrows::savePersonPhoto(tr, 5, first);
        cardrows::copyPhotoToCard(tr, 5, 7);
    });
    // Both card tables get the same bytes; the copy does not scale the picture for either.
    QCOMPARE(cardPhotos(), (QList<QVariant>{first, first}));
    write([&](db::Transaction& tr) {
        cardrows::savePersonPhoto(tr, 5, second);
        cardrows::copyPhotoToCard(tr, 5, 7);
    });
    QCOMPARE(value(QStringLiteral("select count(*) from PERSONNEL_PHOTOS where USER_ID=5")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=5")).toByteArray(),
             second);
    QCOMPARE(cardPhotos(), (QList<QVariant>{second, second}));

    write([](db::Transaction& tr) { cardrows::clearCardPhotos(tr, 7); });
    QCOMPARE(cardPhotos(), (QList<QVariant>{QVariant(), QVariant()}));
}

// A vehicle card issued with a passage scheme longer than the card's 10
// characters is refused naming the field, never cut; 10 characters are
// stored whole.
void TstCardRows::vehicleSchemeLongerThanTheCardRefused_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("stored");
    QTest::newRow("10 characters") << QStringLiteral("Схема-0010") << true;
    QTest::newRow("11 characters") << QStringLiteral("Схема-00011") << false;
}

void TstCardRows::vehicleSchemeLongerThanTheCardRefused()
{
    QFETCH(QString, scheme);
    QFETCH(bool, stored);
    cardrows::VehicleCardRow r;
    r.cliN = 7;
    r.number = QStringLiteral("Т0001");
    r.plate = QStringLiteral("А123ВС");
    r.scheme = scheme;
    // Stays null unless the write throws, so one variable tells the two outcomes apart.
    QString refused;
    try {
        // The exception passes through write() before its commit is reached.
        write([&](db::Transaction& tr) { cardrows::writeVehicleCard(tr, r); });
    } catch (const Refusal& e) {
        refused = e.text();
    }
    if (stored) {
        QCOMPARE(refused, QString());
        // A vehicle card keeps its passage scheme in H_PHONE, which is where the limit of 10
        // characters comes from.
        QCOMPARE(cardRow(7).value(QStringLiteral("H_PHONE")).toString(), scheme);
        return;
    }
    // The message is built from the field's title, the limit and the text typed, so the user
    // learns which field to shorten.
    QCOMPARE(refused, fieldtext::tooLongText(QStringLiteral("Схема проезда"), 10, scheme));
    // The name set by init() is still there, so the refusal left this column of the card
    // untouched.
    QCOMPARE(cardRow(7).value(QStringLiteral("F_NAME")).toString(), QStringLiteral("Свободная карта"));
}

QTEST_GUILESS_MAIN(TstCardRows)
#include "tst_cardrows.moc"
