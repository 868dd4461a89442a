// What a pass shows of its holder, read from a fixture database: card
// fields, the employee's row without a card, guests and vehicles, names that
// are not card columns, the photo and the remembered layout.

#include "passfixture.h"

#include "passprint/passdata.h"
#include "photo/pictops.h"
#include "shared/db.h"

#include <QTest>

using namespace passprint;

namespace
{
// The first number is the card's key in CLITAB and the second the person's USER_ID in PERSONNEL,
// with 0 where the holder has none. The third value is true in the two requests without a card,
// and the last is 1 for the staff employees.
const cards::PrintCardRequest staffWithCard{100, 1, false, 1};
const cards::PrintCardRequest outsideWithout{0, 2, true, 0};
const cards::PrintCardRequest staffWithout{0, 3, true, 1};
const cards::PrintCardRequest guest{200, 0, false, 0};
const cards::PrintCardRequest vehicle{300, 0, false, 0};
} // namespace

// Lets a request travel through QVariant, which the data tables of QtTest use for their columns.
// The macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(cards::PrintCardRequest)

class TstPassData : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot first and then the others in the order declared here. They share one
    // database, so the photos and the remembered layout written by a slot are still there for the
    // later ones.
    void initTestCase();
    void fields_data();
    void fields();
    void namesOutsideTheCardTableAreRefused_data();
    void namesOutsideTheCardTableAreRefused();
    void photoSources();
    void layoutShownFirst_data();
    void layoutShownFirst();
    void rememberedLayout();

private:
    // Members are destroyed in reverse order, so the connection below closes before the database
    // object it came from goes away. Keep this order.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

void TstPassData::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    passtest::addHolders(*m_db);
}

void TstPassData::fields_data()
{
    QTest::addColumn<cards::PrintCardRequest>("holder");
    // Names are matched without regard to case or surrounding spaces, which is why the first row
    // asks for f_name in lower case between blanks.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Staff with a card: everything from the card.
    QTest::newRow("card: name") << staffWithCard << " f_name "
                                << "Иванов";
    QTest::newRow("card: code") << staffWithCard << "CODE"
                                << "12345";
    QTest::newRow("card: hex") << staffWithCard << "NUM_KD"
                               << "00003039";
    QTest::newRow("card: level") << staffWithCard << "LEVEL_KD"
                                 << "3";
    // Dates are shown as day.month.year: the stored 2026-02-01 becomes 01.02.2026.
    QTest::newRow("card: issued") << staffWithCard << "DATE_KD"
                                  << "01.02.2026";
    QTest::newRow("card: office") << staffWithCard << "OFF_KD"
                                  << "каб. 5";
    // The validity is not in the fixture's CLITAB row but in CLI_EXPIRE, found through the card's
    // key 100.
    QTest::newRow("card: validity") << staffWithCard << "EXPDATETIME"
                                    << "31.03.2027";
    QTest::newRow("card: department with quotes") << staffWithCard << "DEPAR"
                                                  << "Цех \"Северный\"";
    QTest::newRow("card: pass number") << staffWithCard << "NUMBER_"
                                       << "Т-7";
    // A NULL column gives empty text instead of an error, and so does the NULL date below.
    QTest::newRow("card: null column") << staffWithCard << "M_NAME"
                                       << "";
    QTest::newRow("card: null date") << staffWithCard << "DATE_BRS"
                                     << "";
    // Outside employee without a card: PERSONNEL.
    QTest::newRow("outside: code empty") << outsideWithout << "CODE"
                                         << "";
    // Without a card there is no key to look up in CLI_EXPIRE, so the text is empty.
    QTest::newRow("outside: validity empty") << outsideWithout << "EXPDATETIME"
                                             << "";
    QTest::newRow("outside: name") << outsideWithout << "F_NAME"
                                   << "Петрова";
    QTest::newRow("outside: middle name") << outsideWithout << "M_NAME"
                                          << "Олеговна";
    // For an outside employee the number comes from NUM; the fixture's TABN holds the trap word.
    QTest::newRow("outside: number is NUM") << outsideWithout << "NUMBER_"
                                            << "Н-55";
    // The department field shows the organisation's name, reached from ORG_ID 30 in AlienOrg.
    QTest::newRow("outside: organisation") << outsideWithout << "DEPAR"
                                           << "ООО \"Ромашка\"";
    // The job of an outside employee is free text in PERSONNEL.JOB, while staff get the name
    // behind PROFESSION_ID.
    QTest::newRow("outside: free job") << outsideWithout << "JOB"
                                       << "Курьер";
    // Layouts use the card table's names, which differ from those in PERSONNEL: W_PHON is read
    // from W_PHONE, SERNO from P_NUM, ISSUED from P_ISSUED and ISSUEDAY from P_ISSUEDAY.
    QTest::newRow("outside: work phone") << outsideWithout << "W_PHON"
                                         << "1234";
    QTest::newRow("outside: home phone") << outsideWithout << "H_PHONE"
                                         << "5678";
    QTest::newRow("outside: address") << outsideWithout << "H_ADDR"
                                      << "ул. Лесная, 1";
    QTest::newRow("outside: passport") << outsideWithout << "SERNO"
                                       << "4500 123456";
    QTest::newRow("outside: issued by") << outsideWithout << "ISSUED"
                                        << "ОВД";
    QTest::newRow("outside: issue day") << outsideWithout << "ISSUEDAY"
                                        << "08.07.2010";
    QTest::newRow("outside: birth") << outsideWithout << "DATE_BRS"
                                    << "06.05.1980";
    // Without a card, a name that has no counterpart in PERSONNEL gives empty text.
    QTest::newRow("outside: anything else") << outsideWithout << "OPIS"
                                            << "";
    // The same name throws a LayoutError for a holder with a card, as the refusal test below
    // shows. Here it only comes back empty.
    QTest::newRow("outside: hostile name, nothing read") << outsideWithout << "N,(select 1 from DUAL)"
                                                         << "";
    // Staff without a card: TABN, department and profession.
    QTest::newRow("staff: number is TABN") << staffWithout << "NUMBER_"
                                           << "Т-9";
    QTest::newRow("staff: department") << staffWithout << "DEPAR"
                                       << "Цех \"Северный\"";
    QTest::newRow("staff: profession") << staffWithout << "JOB"
                                       << "Слесарь";
    QTest::newRow("staff: null passport") << staffWithout << "SERNO"
                                          << "";
    // Guest and vehicle cards.
    QTest::newRow("guest: name") << guest << "F_NAME"
                                 << "Гость";
    QTest::newRow("guest: number") << guest << "NUMBER_"
                                   << "Г-1";
    // The fixture gives the guest card no CLI_EXPIRE row, and the missing row reads as empty text.
    QTest::newRow("guest: no validity row") << guest << "EXPDATETIME"
                                            << "";
    QTest::newRow("vehicle: number") << vehicle << "NUMBER_"
                                     << "А123ВС";
    QTest::newRow("vehicle: code") << vehicle << "CODE"
                                   << "888";
}

void TstPassData::fields()
{
    QFETCH(cards::PrintCardRequest, holder);
    QFETCH(QString, field);
    QFETCH(QString, text);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // The card table's column names are read in the same transaction and handed to fieldText,
    // which checks a requested name against them.
    const QStringList columns = cardColumns(tr);
    QCOMPARE(fieldText(tr, holder, field, columns), text);
}

void TstPassData::namesOutsideTheCardTableAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("comment") << "CODE from CLITAB --";
    QTest::newRow("sub-select") << "N,(select 1 from DUAL)";
    QTest::newRow("no such column") << "NOSUCH";
    // TABN exists in PERSONNEL but is refused all the same: for a holder with a card only the
    // columns of CLITAB count.
    QTest::newRow("person column") << "TABN";
}

void TstPassData::namesOutsideTheCardTableAreRefused()
{
    QFETCH(QString, field);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QStringList columns = cardColumns(tr);
    // Guards the test itself: with an empty column list any name would be refused and the checks
    // below would prove nothing.
    QVERIFY(columns.contains(QStringLiteral("F_NAME")));
    // An employee's card and a guest card are both tried, since one has a person behind it and the
    // other does not.
    for (const cards::PrintCardRequest& holder : {staffWithCard, guest}) {
        try {
            fieldText(tr, holder, field, columns);
            // Reached only when fieldText returned instead of throwing.
            QFAIL("the name was read");
        } catch (const LayoutError& e) {
            // The message quotes the name as it stands in the layout, so the layout's owner can
            // find the item.
            QCOMPARE(e.text(), QStringLiteral("Поле \"%1\" не найдено в таблице CLITAB.").arg(field));
        }
    }
    // The whole layout stops the same way.
    SchemItem it;
    it.kind = ItemKind::DBField;
    it.field = field;
    // A single bad field stops the reading of the whole layout; the pass does not come out with a
    // gap in it.
    QVERIFY_THROWS_EXCEPTION(LayoutError, readPassData(tr, staffWithCard, {it}));
}

void TstPassData::photoSources()
{
    // Three different colours give three different byte arrays, so each comparison below also
    // tells which table the photo came from.
    const QByteArray person = photo::encodeJpeg(passtest::solid({10, 10}, Qt::red));
    const QByteArray big = photo::encodeJpeg(passtest::solid({10, 10}, Qt::green));
    const QByteArray small = photo::encodeJpeg(passtest::solid({10, 10}, Qt::blue));
    m_db->execute(QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (2, ?)"), {person});
    m_db->execute(QStringLiteral("insert into PHOTOS_BIG (CLI_N, PHOTO) values (100, ?)"), {big});
    // Card 100 now has a row in both photo tables, and the check further down expects the one from
    // PHOTOS_BIG. Card 200 has only the small one and falls back to it.
    m_db->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (100, ?)"), {small});
    m_db->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (200, ?)"), {small});
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // A holder without a card gets the photo stored under USER_ID, here 2.
    QCOMPARE(holderPhoto(tr, outsideWithout), std::optional<QByteArray>(person));
    QCOMPARE(holderPhoto(tr, staffWithCard), std::optional<QByteArray>(big));
    QCOMPARE(holderPhoto(tr, guest), std::optional<QByteArray>(small));
    // No photo row was written for card 300 or for employee 3, so the result is an empty optional
    // rather than empty bytes.
    QVERIFY(!holderPhoto(tr, vehicle));
    QVERIFY(!holderPhoto(tr, staffWithout));
    // Only a layout with a photo item reads it.
    SchemItem foto;
    foto.kind = ItemKind::FotoDb;
    QVERIFY(readPassData(tr, guest, {foto}).photo);
    QVERIFY(!readPassData(tr, guest, {}).photo);
}

void TstPassData::layoutShownFirst_data()
{
    // The value -1 means that the settings name no layout.
    QTest::addColumn<int>("fromSettings");
    QTest::addColumn<QVariant>("numSchem");
    QTest::addColumn<int>("shown");
    QTest::newRow("remembered beats the settings") << 1 << QVariant(2) << 2;
    // A remembered 0 counts as nothing remembered, the same as NULL, so the layout from the
    // settings stays.
    QTest::newRow("0 does not") << 1 << QVariant(0) << 1;
    QTest::newRow("null does not") << 1 << QVariant() << 1;
    QTest::newRow("no settings") << -1 << QVariant(5) << 5;
}

void TstPassData::layoutShownFirst()
{
    QFETCH(int, fromSettings);
    QFETCH(QVariant, numSchem);
    QFETCH(int, shown);
    QCOMPARE(firstLayout(fromSettings, numSchem), shown);
}

void TstPassData::rememberedLayout()
{
    {
        // The inner block ends this transaction before the layout is written; the second one
        // starts after the write and so can see it.
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        // The namespace is spelled out because the slot has the same name and would hide the
        // function.
        QVERIFY(passprint::rememberedLayout(tr, 1).isNull());
    }
    rememberLayout(*m_db, 1, 4);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QCOMPARE(passprint::rememberedLayout(tr, 1).toInt(), 4);
    // Storing a layout for employee 1 must leave employee 2 without one.
    QVERIFY(passprint::rememberedLayout(tr, 2).isNull());
}

// No window or font is needed here, so the test runs on a plain core application.
QTEST_GUILESS_MAIN(TstPassData)
#include "tst_passdata.moc"
