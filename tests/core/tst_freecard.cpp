// A card taken from its holder keeps only its code, mask and validity;
// the unblock level rule.

#include "coresupport.h"

#include "core/cardchange/freecard.h"

#include <QTest>

// Runs cardfree::FreeCard on one fully filled CLITAB row and reads that row back column by column,
// then checks cardfree::unblockLevel as a plain function over a data table. The first test needs a
// database from coretest::schemaDb; the second needs none.
class TstFreeCard : public QObject
{
    Q_OBJECT

private slots:
    void holderDataGoesMaskAndValidityStay();
    void unblockLevel_data();
    void unblockLevel();
};

void TstFreeCard::holderDataGoesMaskAndValidityStay()
{
    auto t = coretest::schemaDb();
    auto d = t->connect();
    // The columns checked for null further down all start with a value here; a column left out of
    // this insert would pass those checks even if FreeCard did not touch it.
    d->execute(QStringLiteral(
        "insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, "
        "CLI_KIND, "
        "OFF_KD, W_PHON, H_ADDR, PURPOSE, BLOCK, FIRM_ID) values (7, 4660, '00001234', 'А-12', "
        "'Иванов', 'Иван', 'Иванович', 'Цех', 'Токарь', 5, 1, 'Сотрудник', '123', 'ул. Мира', 'x', 1, 3)"));
    d->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (7, '2030-01-01')"));
    d->execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N) values (7)"));
    {
        db::Transaction tr(*d);
        // The checks below show where the five values go: row N=7, the text into F_NAME, 2 into
        // FIRM_ID (it was 3), 4 into CLI_KIND (it was 1) and the last text into OFF_KD.
        cardfree::FreeCard(tr,
                           {7, QStringLiteral("Карта утеряна (неисправна)"), 2, 4, QStringLiteral("Гость")});
        tr.commit();
    }
    db::Transaction tr(*d);
    db::Query q(tr,
                QStringLiteral("select F_NAME, S_NAME, NUMBER_, DEPAR, LEVEL_KD, CLI_KIND, OFF_KD, LOST_KD, "
                               "DATE_KD, ISSUEDAY, DATE_BRS, PURPOSE, BLOCK, FIRM_ID, CODE, NUM_KD, "
                               "W_PHON from CLITAB where N=7"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Карта утеряна (неисправна)"));
    // Indexes follow the select list: 1 S_NAME, 2 NUMBER_, 3 DEPAR, 16 W_PHON. A column added in
    // the middle of the query shifts these numbers.
    for (int c : {1, 2, 3, 16})
        QVERIFY2(q.value(c).isNull(), qPrintable(QString::number(c)));
    QCOMPARE(q.value(4).toInt(), 32);
    QCOMPARE(q.value(5).toInt(), 4);
    QCOMPARE(q.value(6).toString(), QStringLiteral("Гость"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("0"));
    for (int c : {8, 9, 10})
        QCOMPARE(q.value(c).toDateTime().date(), QDate(2000, 1, 1));
    QCOMPARE(q.value(11).toString(), QString());
    QCOMPARE(q.value(12).toInt(), 0);
    QCOMPARE(q.value(13).toInt(), 2);
    QCOMPARE(q.value(14).toInt(), 4660);
    QCOMPARE(q.value(15).toString(), QStringLiteral("00001234"));
    // The rows in the two side tables must survive the call, with the expiry date unchanged.
    QCOMPARE(db::scalar(tr, QStringLiteral("select count(*) from CLIDOORACCESS where CLI_N=7")).toInt(), 1);
    QCOMPARE(db::scalar(tr, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=7"))
                 .toDateTime()
                 .date(),
             QDate(2030, 1, 1));
}

// Null, 0 and 32 give level 1, other values come back unchanged. 32 is also the LEVEL_KD that
// FreeCard leaves on a card, so unblocking with a kept 32 must not put the card back on it.
void TstFreeCard::unblockLevel_data()
{
    QTest::addColumn<QVariant>("kept");
    QTest::addColumn<int>("level");
    QTest::newRow("null") << QVariant() << 1;
    QTest::newRow("0") << QVariant(0) << 1;
    QTest::newRow("32") << QVariant(32) << 1;
    QTest::newRow("7") << QVariant(7) << 7;
    QTest::newRow("200") << QVariant(200) << 200;
}

void TstFreeCard::unblockLevel()
{
    QFETCH(QVariant, kept);
    QFETCH(int, level);
    QCOMPARE(cardfree::unblockLevel(kept), level);
}

QTEST_GUILESS_MAIN(TstFreeCard)
#include "tst_freecard.moc"
