// The ACS operators' rights masks: the six bits the pass office clears, and
// the clean-up of every CARTAB mask in the database.
#include "shared/db.h"
#include "shared/rightsmask.h"
#include "support/testdb.h"

#include <QtTest>

namespace
{

// Masks by N, read as raw bytes whatever the column's sub-type.
QMap<int, QVariant> masks(db::Database& database)
{
    // Each call opens its own read-only transaction, so the map shows what is committed at that
    // moment and a test can call it both before and after the clean-up.
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select N, RIGHTMASK from CARTAB order by N"));
    // Set before exec(), so that a RIGHTMASK declared as a text blob comes back as its stored
    // bytes and not as text decoded through a character set.
    q.setRawBlobs(true);
    q.exec();
    QMap<int, QVariant> out;
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1));
    return out;
}

// Counts the updates of CARTAB rows.
void countWrites(db::Database& database)
{
    // A generator stands outside transaction control, so the count does not depend on which
    // transaction made the update. The name can be created only once per database, which holds
    // because each test row builds its own TestDb.
    database.execute(QStringLiteral("create generator CARTAB_WRITES"));
    // Fires once for each updated row, even if the new value equals the old one, so a needless
    // write-back is counted. Inserts do not fire it, so a test may still add its row afterwards.
    database.execute(
        QStringLiteral("create trigger CARTAB_COUNT for CARTAB after update as declare x integer; "
                       "begin x = gen_id(CARTAB_WRITES, 1); end"));
}

int writes(db::Database& database)
{
    // A step of 0 reads the generator without advancing it, and RDB$DATABASE holds a single row,
    // so exactly one value comes back.
    return db::scalar(database, QStringLiteral("select gen_id(CARTAB_WRITES, 0) from RDB$DATABASE")).toInt();
}

} // namespace

// Checks the clearing at two levels: clearForbiddenRights() on a byte array alone, then
// clearRightsMasks() on the CARTAB table, where the trigger counter also shows whether a row was
// written. Every database test makes its own TestDb, so a dropped or re-created CARTAB does not
// reach the next test.
class TestRightsMask : public QObject
{
    Q_OBJECT

private slots:
    void clearRightBits_data()
    {
        // Bits are counted from the lowest bit of the first byte: bit n is the value 1 << (n % 8)
        // in byte n / 8. Bit 7 is therefore 0x80 of byte 0, bit 8 is 0x01 of byte 1, bits 18 to 20
        // are 0x1C of byte 2 and bit 26 is 0x04 of byte 3.
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArray>("cleared");
        QTest::addColumn<bool>("changed");
        QTest::newRow("two bytes: bits 7 and 8 only")
            << QByteArray::fromHex("FFFF") << QByteArray::fromHex("7FFE") << true;
        QTest::newRow("eight bytes all set")
            << QByteArray::fromHex("FFFFFFFFFFFFFFFF") << QByteArray::fromHex("7FFEE3FBFFFFFFFF") << true;
        QTest::newRow("bits already clear")
            << QByteArray::fromHex("7FFEE3FB") << QByteArray::fromHex("7FFEE3FB") << false;
        QTest::newRow("exactly the six bits set")
            << QByteArray::fromHex("80011C04") << QByteArray::fromHex("00000000") << true;
        QTest::newRow("only bit 26") << QByteArray::fromHex("00000004") << QByteArray::fromHex("00000000")
                                     << true;
        // 19 / 8 gives byte 2 and 19 % 8 gives 3, hence 0x08 in the third byte. The mask ends
        // before the byte of bit 26, and its length must stay three.
        QTest::newRow("only bit 19") << QByteArray::fromHex("000008") << QByteArray::fromHex("000000")
                                     << true;
        QTest::newRow("one byte") << QByteArray::fromHex("FF") << QByteArray::fromHex("7F") << true;
        QTest::newRow("two bytes, bit 8")
            << QByteArray::fromHex("0101") << QByteArray::fromHex("0100") << true;
        QTest::newRow("three bytes, none set")
            << QByteArray::fromHex("7FFEE3") << QByteArray::fromHex("7FFEE3") << false;
        QTest::newRow("empty") << QByteArray() << QByteArray() << false;
    }

    void clearRightBits()
    {
        QFETCH(QByteArray, mask);
        QFETCH(QByteArray, cleared);
        QFETCH(bool, changed);
        // The mask is changed in place, so the returned flag and the bytes are checked separately:
        // a flag that is wrong would make the database clean-up skip a write or do a needless one.
        QCOMPARE(clearForbiddenRights(mask), changed);
        QCOMPARE(mask, cleared);
    }

    // Only a mask that changed is written back.
    void clearedInTheDatabase_data()
    {
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("written");
        QTest::newRow("every bit") << QByteArray::fromHex("FFFFFFFFFFFFFFFF")
                                   << QByteArray::fromHex("7FFEE3FBFFFFFFFF") << true;
        QTest::newRow("none of the six")
            << QByteArray::fromHex("7FFEE3FBFFFFFFFF") << QByteArray::fromHex("7FFEE3FBFFFFFFFF") << false;
        QTest::newRow("only bit 26") << QByteArray::fromHex("00000004") << QByteArray::fromHex("00000000")
                                     << true;
        QTest::newRow("only bit 19") << QByteArray::fromHex("000008") << QByteArray::fromHex("000000")
                                     << true;
        QTest::newRow("one byte") << QByteArray::fromHex("FF") << QByteArray::fromHex("7F") << true;
        QTest::newRow("two bytes") << QByteArray::fromHex("0101") << QByteArray::fromHex("0100") << true;
        QTest::newRow("three bytes, none set")
            << QByteArray::fromHex("7FFEE3") << QByteArray::fromHex("7FFEE3") << false;
        QTest::newRow("empty") << QByteArray() << QByteArray() << false;
    }

    void clearedInTheDatabase()
    {
        QFETCH(QByteArray, mask);
        QFETCH(QByteArray, after);
        QFETCH(bool, written);
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        // The fixture brings its own rows 1 and 2. They would clash with the N inserted below, and
        // their updates would add to the count.
        database->execute(QStringLiteral("delete from CARTAB"));
        countWrites(*database);
        // An empty mask is stored as NULL, so the "empty" row checks that NULL is left unwritten;
        // toByteArray() turns it back into an empty array for the comparison.
        database->execute(QStringLiteral("insert into CARTAB (N, RIGHTMASK) values (1, ?)"),
                          {mask.isEmpty() ? QVariant() : QVariant(mask)});
        clearRightsMasks(*database);
        QCOMPARE(masks(*database).value(1).toByteArray().toHex(), after.toHex());
        QCOMPARE(writes(*database), written ? 1 : 0);
    }

    void everyRowOfTheTable()
    {
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        database->execute(QStringLiteral("insert into CARTAB (N, RIGHTMASK) values (3, ?)"),
                          {QByteArray::fromHex("FFFF")});
        database->execute(QStringLiteral("insert into CARTAB (N, RIGHTMASK) values (4, null)"));
        clearRightsMasks(*database);
        const auto rows = masks(*database);
        // The size is checked first because operator[] on a const QMap returns a default value for
        // a missing key, so rows[4].isNull() would also hold if row 4 were gone.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1].toByteArray(), QByteArray::fromHex("7FFEE3FBFFFFFFFF"));
        QCOMPARE(rows[2].toByteArray(), QByteArray::fromHex("7FFEE3FBFFFFFFFF"));
        QCOMPARE(rows[3].toByteArray(), QByteArray::fromHex("7FFE"));
        QVERIFY(rows[4].isNull());
    }

    // An ACS that declared the column as text: the masks stay bytes, bytes
    // that are no CP1251 letter included.
    void textSubTypeKeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("written");
        QTest::newRow("bits set, bytes above 127")
            << QByteArray::fromHex("FF98C0FF98A0") << QByteArray::fromHex("7F98C0FB98A0") << true;
        QTest::newRow("nothing to clear, byte 0x98 and zeros")
            << QByteArray::fromHex("7F98E0FB0000") << QByteArray::fromHex("7F98E0FB0000") << false;
        QTest::newRow("every byte value") << QByteArray() << QByteArray() << true;
    }

    void textSubTypeKeepsItsBytes()
    {
        QFETCH(QByteArray, mask);
        QFETCH(QByteArray, after);
        QFETCH(bool, written);
        // An empty mask stands for all 256 byte values in order, and the "after" column is then
        // replaced too. Of the first four bytes 00 01 02 03 only the second changes, losing bit 8,
        // so the row is still written.
        if (mask.isEmpty()) {
            for (int i = 0; i < 256; ++i)
                mask += static_cast<char>(i);
            after = mask;
            after[0] = static_cast<char>(0x00);
            after[1] = static_cast<char>(0x00);
            after[2] = static_cast<char>(0x02 & ~0x1C);
            after[3] = static_cast<char>(0x03 & ~0x04);
        }
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        database->execute(QStringLiteral("drop table CARTAB"));
        database->execute(QStringLiteral("create table CARTAB (N integer not null primary key, "
                                         "RIGHTMASK blob sub_type 1 character set WIN1251)"));
        // Installed only now, because dropping CARTAB would have dropped its trigger as well.
        countWrites(*database);
        database->execute(QStringLiteral("insert into CARTAB (N, RIGHTMASK) values (1, ?)"), {mask});
        // Proves that the insert itself kept the bytes, so a mismatch after the clean-up can only
        // come from the clean-up.
        QCOMPARE(masks(*database).value(1).toByteArray().toHex(), mask.toHex());

        clearRightsMasks(*database);
        QCOMPARE(masks(*database).value(1).toByteArray().toHex(), after.toHex());
        QCOMPARE(writes(*database), written ? 1 : 0);
    }

    void failureIsThrown()
    {
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        // Without the table the clean-up's SQL cannot run, and the error must reach the caller
        // instead of being swallowed.
        database->execute(QStringLiteral("drop table CARTAB"));
        QVERIFY_THROWS_EXCEPTION(db::Error, clearRightsMasks(*database));
    }
};

QTEST_GUILESS_MAIN(TestRightsMask)
#include "tst_rightsmask.moc"
