// The database layer on a real embedded database built from the ACS fixture.
#include "shared/db.h"
#include "support/localzone.h"
#include "support/testdb.h"

#include <QtTest>

using db::Query;
using db::Transaction;

// Runs the database layer against one embedded database, created in initTestCase and used by all
// tests through m_db. Rows that are committed stay, so the tests use separate ID ranges, and a few
// build on rows left by earlier ones: the order of the slots matters when a test is added or
// moved. Transaction and Query are used directly where the scope of a change is at stake, execute
// and scalar where a single statement is enough. Refusals are checked by the code carried in
// db::Error.
class TestDb : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestDb> m_fixture;
    // Declared after the fixture and therefore destroyed before it, so the connection is gone
    // before the database it is attached to.
    std::unique_ptr<db::Database> m_db;

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<testsupport::TestDb>();
        m_db = m_fixture->connect();
        m_db->execute(
            QStringLiteral("create table T_PARENT (ID integer not null primary key, NAME varchar(40))"));
        // The columns cover the kinds of value the tests read back: binary and text blobs, a date,
        // scaled numbers and a single character. The foreign key, the unique CODE and its length
        // of 10 serve the tests of refused statements.
        m_db->execute(
            QStringLiteral("create table T_CHILD (ID integer not null primary key, "
                           "PARENT_ID integer references T_PARENT(ID), CODE varchar(10) unique, "
                           "MASK blob sub_type 0, NOTE blob sub_type 1, D date, AMOUNT numeric(15,2), "
                           "SMALL numeric(4,1), FLAG char(1))"));
        m_db->execute(QStringLiteral("create generator G_TEST"));
        // Separate from T_PARENT so that the text tests can count all rows of the table before and
        // after a refusal.
        m_db->execute(
            QStringLiteral("create table T_TEXT (ID integer not null primary key, NAME varchar(40))"));
        m_db->execute(QStringLiteral("create table T_TIME (ID integer not null primary key, STAMP date)"));
    }

    // Stored timestamps have no zone: whatever the local zone, a value is
    // written and read with its own fields, to the 1/10000 s when asked.
    void timestampsKeepTheirFields_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<db::Timestamp>("stamp");
        QTest::addColumn<QString>("stored"); // as the engine prints it in dialect 1
        QTest::addColumn<bool>("gap");       // the local zone has no such time
        // Matched by index with testsupport::gapMoments, so the two lists must keep the same
        // order.
        const QStringList printed{"26-MAR-2023 2:30:00.1234", "28-MAR-2010 2:30:00.1234"};
        for (int i = 0; i < 2; ++i) {
            const testsupport::GapMoment& g = testsupport::gapMoments[i];
            // At 2:30 on these days the local clock jumps over the hour. A value passed through
            // local time would be moved or become invalid.
            QTest::addRow("%s spring gap", g.zone)
                << QByteArray(g.zone) << testsupport::exactMoment(g.date, 2, 30, 0, 1234) << printed[i]
                << true;
        }
        // 1234 ticks are 0.1234 s. A QDateTime holds 0.123 s, so the last digit survives only in
        // the exact form.
        QTest::newRow("a fraction below the millisecond")
            << QByteArray("Europe/Berlin") << testsupport::exactMoment(QDate(2024, 1, 15), 12, 0, 0, 1234)
            << QStringLiteral("15-JAN-2024 12:00:00.1234") << false;
        // Rounding the fraction up anywhere on the way would carry into the next day, here even
        // into the next year.
        QTest::newRow("the last tick of a day")
            << QByteArray("Europe/Moscow") << testsupport::exactMoment(QDate(2024, 12, 31), 23, 59, 59, 9999)
            << QStringLiteral("31-DEC-2024 23:59:59.9999") << false;
        // The engine counts days from 17.11.1858: dates on both sides of it
        // and at the ends of its range.
        QTest::newRow("the day before the engine's day zero")
            << QByteArray("Europe/Moscow") << testsupport::exactMoment(QDate(1858, 11, 16), 23, 59, 0, 1)
            << QStringLiteral("16-NOV-1858 23:59:00.0001") << false;
        QTest::newRow("the first day")
            << QByteArray("Europe/Moscow") << testsupport::exactMoment(QDate(1, 1, 1), 8, 0, 0, 0)
            << QStringLiteral("01-JAN-0001 8:00:00.0000") << false;
        // 10 ticks are exactly one millisecond, so the exact value and its QDateTime must print
        // alike.
        QTest::newRow("the last day")
            << QByteArray("Europe/Moscow") << testsupport::exactMoment(QDate(9999, 12, 31), 12, 0, 0, 10)
            << QStringLiteral("31-DEC-9999 12:00:00.0010") << false;
        // 2:30 happens twice on this day. It does exist in local time, so this is no gap, but it
        // could be taken for either of two moments.
        QTest::newRow("autumn hour taken twice")
            << QByteArray("Europe/Berlin") << testsupport::exactMoment(QDate(2023, 10, 29), 2, 30, 0, 5)
            << QStringLiteral("29-OCT-2023 2:30:00.0005") << false;
    }

    // Writes one moment three ways: exact as row 1, as a QDateTime in row 2 and as text down to
    // the second in row 3. The engine's own printing checks the writing, and row 1 is then read
    // back both in milliseconds and exactly.
    void timestampsKeepTheirFields()
    {
        QFETCH(QByteArray, zone);
        QFETCH(db::Timestamp, stamp);
        QFETCH(QString, stored);
        QFETCH(bool, gap);
        testsupport::LocalZone local(zone);
        const QTime shown = db::Timestamp::timeOf(stamp.ticks);
        // Confirms that the zone is in force and has the expected gap. Otherwise the spring rows
        // could pass without testing anything.
        QCOMPARE(testsupport::LocalZone::inLocalGap(stamp.date, shown), gap);

        // Every data row uses the same IDs again, so the rows of the previous one have to go
        // first.
        m_db->execute(QStringLiteral("delete from T_TIME"));
        m_db->execute(QStringLiteral("insert into T_TIME (ID, STAMP) values (1, ?)"),
                      {QVariant::fromValue(stamp)});
        m_db->execute(QStringLiteral("insert into T_TIME (ID, STAMP) values (2, ?)"), {stamp.toDateTime()});
        m_db->execute(QStringLiteral("insert into T_TIME (ID, STAMP) values (3, ?)"),
                      {stamp.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))});
        Transaction tr(*m_db, Transaction::ReadOnly);
        // The engine turns the value into text itself, so a mistake made alike in writing and
        // reading can't cancel itself out.
        const auto printed = [&](int id) {
            return db::scalar(
                       tr, QStringLiteral("select cast(STAMP as varchar(30)) from T_TIME where ID = ?"), {id})
                .toString();
        };
        QCOMPARE(printed(1), stored);
        // The fraction is cut, not rounded: .1234 becomes .1230 and .9999 becomes .9990.
        QCOMPARE(printed(2), stored.left(stored.size() - 1) + QLatin1Char('0')); // the millisecond kept
        // The text had no fraction, so the four digits are zeros: 12:00:00.1234 was stored as
        // 12:00:00.0000.
        QCOMPARE(printed(3), stored.left(stored.size() - 4) + QStringLiteral("0000"));

        Query q(tr, QStringLiteral("select STAMP from T_TIME where ID = 1"));
        const QDateTime read = q.scalar().toDateTime();
        QVERIFY(read.isValid());
        // UTC has no clock changes, so a QDateTime in it can hold 2:30 on any day. In local time
        // the spring rows would not be valid.
        QCOMPARE(read.timeSpec(), Qt::UTC);
        QCOMPARE(read.date(), stamp.date);
        QCOMPARE(read.time(), shown);
        QCOMPARE(read.toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                 stamp.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        // The same query runs again with the switch set; now the value carries the ticks as well.
        q.setExactTimestamps(true);
        const QVariant exact = q.scalar();
        QCOMPARE(exact.value<db::Timestamp>(), stamp);
        // The exact value still converts to the plain types, so code that asks for a QDateTime or
        // QDate works with either setting.
        QCOMPARE(exact.toDateTime(), read);
        QCOMPARE(exact.toDate(), stamp.date);

        // A copy through the exact value changes nothing.
        m_db->execute(QStringLiteral("insert into T_TIME (ID, STAMP) values (4, ?)"), {exact});
        // The engine compares the two stored values, including the last tick.
        QCOMPARE(db::scalar(*m_db, QStringLiteral(
                                       "select count(*) from T_TIME where ID = 4 and STAMP = (select STAMP "
                                       "from T_TIME where ID = 1)"))
                     .toInt(),
                 1);
    }

    void dialectOneDoubleQuotedLiteral()
    {
        Transaction tr(*m_db);
        // In dialect 1 double quotes enclose a text. In dialect 3 "abc" would be the name of a
        // column and the statement would fail.
        Query q(tr, QStringLiteral("select \"abc\" || 'def' from rdb$database"));
        QCOMPARE(q.scalar().toString(), QStringLiteral("abcdef"));
        // In dialect 1 DATE holds a time of day too.
        Query d(tr, QStringLiteral("select cast(\"01.02.2024 13:45:10\" as date) from rdb$database"));
        QCOMPARE(d.scalar().toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(13, 45, 10)));
    }

    void cyrillicIsStoredAsCp1251()
    {
        const QString name = QStringLiteral("Иванов Ёжик «тест» №5");
        m_db->execute(QStringLiteral("insert into T_PARENT (ID, NAME) values (?, ?)"), {1, name});
        Transaction tr(*m_db);
        // The cast to octets returns the stored bytes undecoded, so the encoding is checked apart
        // from the decoding. The parameter in the condition also checks that the text is found as
        // it was written.
        Query q(tr, QStringLiteral("select NAME, octet_length(NAME), cast(NAME as varchar(40) character set "
                                   "octets) from T_PARENT where NAME = ?"));
        q.exec({name});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), name);
        QCOMPARE(q.value(1).toInt(), name.size()); // one byte a character
        QCOMPARE(q.value(2).toByteArray(), db::toCp1251(name));
        // The bytes are spelled out here, so the check does not lean on toCp1251 for its expected
        // value.
        QCOMPARE(db::toCp1251(QStringLiteral("Ия")), QByteArray("\xC8\xFF"));
    }

    void cp1251AsTheSystemConverter()
    {
        // Every byte decodes, and every character that has a byte encodes,
        // as the system's converter has it (the undefined byte 0x98 aside).
        QStringDecoder dec("windows-1251");
        // Each byte stands at its own index, which lets the undefined one be removed by position
        // below.
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
        const QString text = dec.decode(all);
        QCOMPARE(db::fromCp1251(all), text);
        QByteArray defined = all;
        // Byte 0x98 has no character in this encoding, so it can't make the way to text and back.
        defined.remove(0x98, 1);
        QStringEncoder enc("windows-1251");
        QCOMPARE(db::toCp1251(dec.decode(defined)), enc.encode(dec.decode(defined)));
        QCOMPARE(db::toCp1251(QString()), QByteArray());
        // A character without a byte is refused, never given a substitute.
        for (const QString& foreign :
             {QStringLiteral("Ж中€😀"), QStringLiteral("Müller"), QString(QChar(0xfffd))}) {
            // The first text mixes characters that fit, Ж and €, with two that don't: one unfit
            // character is enough to refuse the whole. The last text is U+FFFD, the usual
            // replacement character, which must not slip through either.
            try {
                db::toCp1251(foreign);
                QFAIL(qPrintable(foreign));
            } catch (const db::Error& e) {
                QVERIFY(e.isUnfitText());
                QCOMPARE(e.code(), db::code::Transliteration);
            }
        }
        // Composed first: "й" typed as "и" and a combining breve is one byte.
        QCOMPARE(db::toCp1251(QStringLiteral("и") + QChar(0x0306)), QByteArray("\xE9"));
    }

    // Each text is stored exactly as CP1251 text, or refused before anything
    // is written; a stored name is found as typed.
    void textTheDatabaseHolds_data()
    {
        // For a refused text the stored column is empty and the code names the error. For an
        // accepted one the code is 0 and is not looked at.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<long>("code");
        // Seven UTF-16 units are typed, because the last letter is a base and a combining mark.
        // Six characters must be stored.
        const QString decomposed = QStringLiteral("Андре") + QStringLiteral("и") + QChar(0x0306);
        QTest::newRow("cyrillic") << QStringLiteral("Ёлкин «№5»") << QStringLiteral("Ёлкин «№5»") << 0L;
        QTest::newRow("decomposed й") << decomposed << QStringLiteral("Андрей") << 0L;
        QTest::newRow("Müller") << QStringLiteral("Müller") << QString() << db::code::Transliteration;
        QTest::newRow("Şahin") << QStringLiteral("Şahin") << QString() << db::code::Transliteration;
        QTest::newRow("emoji") << QStringLiteral("Иван😀") << QString() << db::code::Transliteration;
        QTest::newRow("chinese") << QStringLiteral("王小明") << QString() << db::code::Transliteration;
        // NUL is refused with a code of its own, unlike the characters that have no CP1251 byte.
        QTest::newRow("NUL") << QStringLiteral("Ив") + QChar(0) + QStringLiteral("ан") << QString()
                             << db::code::MalformedString;
        // The layer holds control characters other than NUL: single-line
        // fields refuse them in the saves' check (shared/fieldtext.h).
        QTest::newRow("tab") << QStringLiteral("Ив\tан") << QStringLiteral("Ив\tан") << 0L;
        QTest::newRow("line feed") << QStringLiteral("Ив\nан") << QStringLiteral("Ив\nан") << 0L;
        // Each of these characters has a byte, so only the length is wrong: 5030 against the 40 of
        // the column. The error must be the one for truncation.
        QTest::newRow("long paste") << QString(5030, QChar(u'Ц')) << QString() << db::code::StringTruncation;
    }

    void textTheDatabaseHolds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(long, code);
        // Static, because the function runs once for each data row and every run needs a new
        // primary key in the same table.
        static int id = 500;
        ++id;
        const int before = db::scalar(*m_db, QStringLiteral("select count(*) from T_TEXT")).toInt();
        try {
            // The transaction belongs to the try block, so on a refusal it is already rolled back
            // when the handler counts the rows.
            Transaction tr(*m_db);
            Query q(tr, QStringLiteral("insert into T_TEXT (ID, NAME) values (?, ?)"));
            q.exec({id, typed});
            tr.commit();
            // Reached only when nothing was thrown, so a row that expects a refusal fails here.
            QVERIFY2(!stored.isEmpty(), "stored what should be refused");
        } catch (const db::Error& e) {
            QVERIFY2(stored.isEmpty(), qPrintable(e.text()));
            QCOMPARE(e.code(), code);
            // A text that is too long is not unfit: its characters could be stored, only fewer of
            // them.
            QCOMPARE(e.isUnfitText(), code != db::code::StringTruncation);
            // The message quotes the start of the text, never all of it.
            QVERIFY2(e.text().size() < 200, qPrintable(e.text()));
            // The same number of rows as before shows that no shortened or altered text was left
            // behind.
            QCOMPARE(db::scalar(*m_db, QStringLiteral("select count(*) from T_TEXT")).toInt(), before);
            return;
        }
        QCOMPARE(db::scalar(*m_db, QStringLiteral("select NAME from T_TEXT where ID = ?"), {id}).toString(),
                 stored);
        // One byte for each character of the stored form. For the decomposed name that means 6,
        // although 7 units were typed.
        QCOMPARE(db::scalar(*m_db, QStringLiteral("select octet_length(NAME) from T_TEXT where ID = ?"), {id})
                     .toInt(),
                 stored.size());
        // Found by the name as typed.
        QCOMPARE(db::scalar(*m_db, QStringLiteral("select ID from T_TEXT where NAME = ?"), {typed}).toInt(),
                 id);
    }

    void longTextMessageQuotesItsStart()
    {
        try {
            m_db->execute(QStringLiteral("insert into T_CHILD (ID, CODE) values (?, ?)"),
                          {41, QString(5030, QChar(u'Ж'))});
            QFAIL("no error");
        } catch (const db::Error& e) {
            // The limit named is the length of CODE. Of the 5030 characters the message repeats
            // the first 60 and ends the quotation with an ellipsis.
            QCOMPARE(e.text(), QStringLiteral("Текст длиннее 10 символов: \"") + QString(60, QChar(u'Ж')) +
                                   QStringLiteral("…\""));
        }
    }

    void blobBytesAndTextRoundTrip()
    {
        // Zero, a byte undefined in CP1251 and 0xFF would be cut off or changed if the binary blob
        // were handled as text.
        QByteArray mask(64, '\0');
        mask[0] = '\x00';
        mask[1] = '\x98';
        mask[2] = '\xFF';
        mask[63] = '\xFF';
        const QString note = QStringLiteral("Примечание\nвторая строка");
        m_db->execute(QStringLiteral("insert into T_CHILD (ID, MASK, NOTE) values (?, ?, ?)"),
                      {10, mask, note});
        Transaction tr(*m_db);
        Query q(tr, QStringLiteral("select MASK, NOTE, octet_length(MASK) from T_CHILD where ID = 10"));
        q.exec();
        QVERIFY(q.next());
        // The blob is read by column name here and by index below; both have to reach the same
        // kind of value.
        QCOMPARE(q.value(QStringLiteral("MASK")).toByteArray(), mask);
        QCOMPARE(q.value(1).toString(), note);
        QCOMPARE(q.value(2).toInt(), 64);

        // A large blob crosses several segments.
        QByteArray big(200000, '\0');
        // The values run through all 256 bytes and begin again, so lost or shifted pieces show up
        // in the comparison. The blob is longer than the 65535 bytes one segment can hold.
        for (int i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i * 7);
        Query u(tr, QStringLiteral("update T_CHILD set MASK = ? where ID = 10"));
        u.exec({big});
        QCOMPARE(u.rowsAffected(), 1);
        // Read in the transaction that wrote it. Nothing is committed, so row 10 keeps its short
        // mask once the test ends.
        Query r(tr, QStringLiteral("select MASK from T_CHILD where ID = 10"));
        QCOMPARE(r.scalar().toByteArray(), big);
    }

    void nullsAndTypes()
    {
        // An invalid QVariant is written as NULL. MASK is not named at all and must read as NULL
        // too. SMALL has one decimal place and gets a negative value, so that both scale and sign
        // are checked.
        m_db->execute(QStringLiteral("insert into T_CHILD (ID, PARENT_ID, CODE, D, AMOUNT, SMALL, FLAG) "
                                     "values (?, ?, ?, ?, ?, ?, ?)"),
                      {20, QVariant(), QVariant(), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)), 1234.56,
                       -12.3, QStringLiteral("1")});
        Transaction tr(*m_db, Transaction::ReadOnly);
        Query q(tr, QStringLiteral("select PARENT_ID, CODE, D, AMOUNT, SMALL, FLAG, MASK from T_CHILD "
                                   "where ID = ?"));
        q.exec({20});
        QVERIFY(q.next());
        QVERIFY(q.isNull(0));
        QVERIFY(q.isNull(1));
        QVERIFY(q.isNull(6));
        QCOMPARE(q.value(2).toDateTime(), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)));
        QCOMPARE(q.value(3).toDouble(), 1234.56);
        QCOMPARE(q.value(4).toDouble(), -12.3);
        QCOMPARE(q.value(5).toString(), QStringLiteral("1"));
        QVERIFY(!q.next());
        // A NULL parameter compares as NULL, not as an empty text.
        Query n(tr, QStringLiteral("select count(*) from T_CHILD where CODE is not distinct from ?"));
        // The two rows are number 20 from this test and number 10 from blobBytesAndTextRoundTrip,
        // which was stored without a CODE. Another committed row without a CODE before this test
        // would change the count.
        QCOMPARE(n.scalar({QVariant()}).toInt(), 2);
    }

    void constraintViolationsKeepTheirCodes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<long>("code");
        QTest::addColumn<bool>("foreignKey");
        QTest::addColumn<bool>("unique");
        QTest::newRow("foreign key on insert") << "insert into T_CHILD (ID, PARENT_ID) values (30, 999)"
                                               << db::code::ForeignKey << true << false;
        // Parent 2 can't be deleted because the seeded child 31 refers to it.
        QTest::newRow("foreign key on delete")
            << "delete from T_PARENT where ID = 2" << db::code::ForeignKey << true << false;
        // ID 1 was taken in cyrillicIsStoredAsCp1251. A repeated primary key and a repeated unique
        // value are expected to give the same code.
        QTest::newRow("primary key") << "insert into T_PARENT (ID) values (1)" << db::code::UniqueKey << false
                                     << true;
        QTest::newRow("unique") << "insert into T_CHILD (ID, CODE) values (32, 'X')" << db::code::UniqueKey
                                << false << true;
    }
    void constraintViolationsKeepTheirCodes()
    {
        QFETCH(QString, sql);
        QFETCH(long, code);
        QFETCH(bool, foreignKey);
        QFETCH(bool, unique);
        // The function runs once for each data row, and seeding again would break the very keys
        // under test, so it is done on the first run only.
        static bool seeded = false;
        if (!seeded) {
            m_db->execute(QStringLiteral("insert into T_PARENT (ID) values (2)"));
            m_db->execute(QStringLiteral("insert into T_CHILD (ID, PARENT_ID, CODE) values (31, 2, 'X')"));
            seeded = true;
        }
        try {
            m_db->execute(sql);
            QFAIL("no error");
        } catch (const db::Error& e) {
            QVERIFY2(e.hasCode(code), qPrintable(e.text()));
            QCOMPARE(e.isForeignKey(), foreignKey);
            QCOMPARE(e.isUnique(), unique);
            QVERIFY(!e.text().isEmpty());
        }
    }

    // Two transactions are open at once on one connection with their statements interleaved.
    // Committing one must not commit the work of the other, and rolling one back must not undo it.
    void transactionsAreIndependent()
    {
        Transaction a(*m_db);
        Transaction b(*m_db);
        Query qa(a, QStringLiteral("insert into T_PARENT (ID, NAME) values (?, ?)"));
        qa.exec({100, QStringLiteral("committed")});
        Query qb(b, QStringLiteral("insert into T_PARENT (ID, NAME) values (?, ?)"));
        qb.exec({101, QStringLiteral("rolled back")});
        a.commit();
        b.rollback();
        {
            // A guard that leaves its scope uncommitted rolls back.
            Transaction c(*m_db);
            Query qc(c, QStringLiteral("insert into T_PARENT (ID) values (102)"));
            qc.exec();
        }
        Transaction r(*m_db);
        const auto rows =
            db::selectAll(r, QStringLiteral("select ID from T_PARENT where ID >= 100 order by ID"));
        // Only row 100 was committed: 101 was rolled back and 102 was left to the guard. The exact
        // count also relies on the tests that commit parents 200, 300 and above running later.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toInt(), 100);
    }

    void commitAndRollbackAsStatements()
    {
        {
            Transaction tr(*m_db);
            Query ins(tr, QStringLiteral("insert into T_PARENT (ID) values (300)"));
            ins.exec();
            // A commit written as SQL has to end the Transaction object too, otherwise active()
            // would go on reporting a transaction that is over.
            Query c(tr, QStringLiteral("commit"));
            c.exec();
            QVERIFY(!tr.active());
            // The query is built on a Transaction that has ended. Running it starts a new one,
            // which the rollback below then undoes without touching row 300.
            Query ins2(tr, QStringLiteral("insert into T_PARENT (ID) values (301)"));
            ins2.exec(); // starts a new transaction
            QVERIFY(tr.active());
            Query r(tr, QStringLiteral("rollback"));
            r.exec();
            QVERIFY(!tr.active());
        }
        Transaction tr(*m_db);
        const auto rows =
            db::selectAll(tr, QStringLiteral("select ID from T_PARENT where ID >= 300 order by ID"));
        // Row 300 was committed by the statement and row 301 rolled back, so one row is left.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toInt(), 300);
    }

    void lockConflictIsRecognised()
    {
        // Committed at once, so that both transactions started afterwards can see the row they are
        // to fight over.
        m_db->execute(QStringLiteral("insert into T_PARENT (ID) values (200)"));
        Transaction a(*m_db);
        Transaction b(*m_db);
        Query qa(a, QStringLiteral("update T_PARENT set NAME = 'a' where ID = 200"));
        qa.exec();
        // The first transaction holds the row with an uncommitted change. Both run on one thread,
        // so if the second waited for the first to end, the test would never finish: the default
        // transaction has to report the conflict instead.
        Query qb(b, QStringLiteral("update T_PARENT set NAME = 'b' where ID = 200"));
        try {
            qb.exec();
            QFAIL("no conflict");
        } catch (const db::Error& e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.text()));
        }
    }

    void generatorsAndCatalogue()
    {
        const qint64 first = m_db->genId(QStringLiteral("G_TEST"));
        QCOMPARE(m_db->genId(QStringLiteral("G_TEST")), first + 1);
        // A step of 0 returns the current value without moving the generator, so it equals the
        // value drawn just before.
        QCOMPARE(m_db->genId(QStringLiteral("G_TEST"), 0), first + 1);
        // The catalogue keeps unquoted names in upper case. The lower-case spellings here must be
        // found all the same.
        QVERIFY(m_db->relationExists(QStringLiteral("t_parent")));
        QVERIFY(!m_db->relationExists(QStringLiteral("NO_SUCH")));
        QVERIFY(m_db->fieldExists(QStringLiteral("T_CHILD"), QStringLiteral("mask")));
        QVERIFY(!m_db->fieldExists(QStringLiteral("T_CHILD"), QStringLiteral("NOPE")));
    }

    void textLongerThanItsParameterIsRefused()
    {
        try {
            // Eleven characters for a column of ten: one too many is enough for a refusal, and
            // nothing is cut silently.
            m_db->execute(QStringLiteral("insert into T_CHILD (ID, CODE) values (?, ?)"),
                          {40, QStringLiteral("12345678901")});
            QFAIL("no error");
        } catch (const db::Error& e) {
            QCOMPARE(e.code(), db::code::StringTruncation);
        }
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("table") << "DEPARTMENT" << true;
        QTest::newRow("lower case") << "full_name" << true;
        QTest::newRow("digits, underscore, dollar") << "GEN_HIST_User$2" << true;
        // This row and the next stand on both sides of the length limit: 31 characters are
        // accepted, 32 are not.
        QTest::newRow("31 characters") << QString(31, u'A') << true;
        QTest::newRow("32 characters") << QString(32, u'A') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading digit") << "1TABLE" << false;
        QTest::newRow("leading underscore") << "_T" << false;
        QTest::newRow("blank") << "T X" << false;
        QTest::newRow("statement") << "T; drop table T_CHILD" << false;
        QTest::newRow("comment") << "T--" << false;
        QTest::newRow("quoted") << "\"T\"" << false;
        QTest::newRow("Cyrillic") << "ТАБЛИЦА" << false;
    }

    void identifiers()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        if (accepted) {
            // An accepted name comes back unchanged; in particular, lower case is not turned into
            // upper case.
            QCOMPARE(db::identifier(name), name);
        } else {
            QVERIFY_THROWS_EXCEPTION(db::Error, db::identifier(name));
        }
    }

    void generatorNameIsChecked()
    {
        // A generator's name can't be passed as a parameter and has to stand in the statement
        // itself. This text would close the call early and turn the rest into a comment, so it
        // must be refused before it is run.
        QVERIFY_THROWS_EXCEPTION(db::Error, m_db->genId(QStringLiteral("G_TEST, 1) from rdb$database --")));
    }

    void scalarReads()
    {
        QCOMPARE(db::scalar(*m_db, QStringLiteral("select 7 from rdb$database")).toInt(), 7);
        // The condition compares 1 with 2, so there is no row. The answer is then a null value and
        // not an error, which a caller can't tell from a NULL that was stored.
        QVERIFY(db::scalar(*m_db, QStringLiteral("select 1 from rdb$database where 1 = ?"), {2}).isNull());
        // In the caller's transaction: sees what it wrote and not yet committed.
        Transaction tr(*m_db);
        Query(tr, QStringLiteral("insert into T_PARENT (ID, NAME) values (900, 'scalar')")).exec();
        QCOMPARE(db::scalar(tr, QStringLiteral("select NAME from T_PARENT where ID = ?"), {900}).toString(),
                 QStringLiteral("scalar"));
        // Asked through the database, the question runs outside the open transaction and must not
        // see its uncommitted row.
        QVERIFY(db::scalar(*m_db, QStringLiteral("select NAME from T_PARENT where ID = 900")).isNull());
        tr.rollback();
    }

    // Rows fetched whole: the rest of the cursor, each value as value()
    // reads it with exact timestamps; the cursor is closed after. A BLOB
    // column is refused.
    void fetchedRowsReadAsValues()
    {
        // Eight hours and 7 ticks are 8:00:00.0007. The 7 ticks are less than a millisecond, so
        // they would be lost if the values were not read exactly.
        const db::Timestamp stamp{QDate(2023, 4, 1), 8 * 3600 * db::Timestamp::TicksPerSecond + 7};
        Transaction tr(*m_db);
        // The odd IDs get a CODE and the even ones NULL, so both kinds occur among the rows
        // fetched whole. PARENT_ID is not set and is NULL in all four.
        for (int id = 701; id <= 704; ++id)
            Query(tr,
                  QStringLiteral("insert into T_CHILD (ID, CODE, D, AMOUNT, SMALL, FLAG) values (?, ?, ?, "
                                 "?, ?, ?)"))
                .exec({id, id % 2 ? QVariant(QStringLiteral("код %1").arg(id)) : QVariant(),
                       QVariant::fromValue(stamp), id * 0.5, -1.5, QStringLiteral("Ж")});
        const QString sql = QStringLiteral(
            "select ID, PARENT_ID, CODE, D, AMOUNT, SMALL, FLAG from T_CHILD where ID > 700 order by ID");
        // This query reads every row one at a time and supplies the values that the bulk read is
        // compared with.
        Query q(tr, sql);
        q.setExactTimestamps(true);
        q.exec();
        QList<QVariantList> expected;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.columnCount(); ++c)
                row << q.value(c);
            expected << row;
        }
        QCOMPARE(expected.size(), 4);
        // Exact timestamps are not switched on here: fetchRows has to deliver them by itself.
        Query f(tr, sql);
        f.exec();
        QVERIFY(f.next()); // the first row read the usual way
        // Takes what the cursor has left. One of the four rows was read above, so three remain,
        // and fetched row i corresponds to expected[i + 1].
        const db::FetchedRows rows = f.fetchRows();
        QVERIFY(!f.next());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.columnCount(), 7);
        for (qsizetype i = 0; i < rows.size(); ++i)
            for (int c = 0; c < rows.columnCount(); ++c)
                QCOMPARE(rows.value(i, c), expected[i + 1][c]);
        // The valid rows are 0 to 2. Asking for row 3 gives a null value instead of reading past
        // the end.
        QVERIFY(rows.value(3, 0).isNull());
        QCOMPARE(rows.value(0, 3).value<db::Timestamp>(), stamp);

        Query blob(tr, QStringLiteral("select ID, NOTE from T_CHILD"));
        // Running the statement is allowed; it is the bulk read that refuses the blob column NOTE.
        blob.exec();
        QVERIFY_THROWS_EXCEPTION(db::Error, blob.fetchRows());
        tr.rollback();
    }

    void failedStatementLeavesTheTransactionUsable()
    {
        // A failed statement is undone alone: what the transaction wrote
        // before and after it is committed.
        Transaction tr(*m_db);
        Query(tr, QStringLiteral("insert into T_PARENT (ID, NAME) values (910, 'before')")).exec();
        // ID 910 exists already in the same transaction, so the primary key refuses the second
        // insert.
        QVERIFY_THROWS_EXCEPTION(
            db::Error,
            Query(tr, QStringLiteral("insert into T_PARENT (ID, NAME) values (910, 'twice')")).exec());
        Query(tr, QStringLiteral("insert into T_PARENT (ID, NAME) values (911, 'after')")).exec();
        tr.commit();
        // The inner query sorts by ID, so the joined text shows at once that both good rows were
        // committed and that 'twice' was not.
        QCOMPARE(db::scalar(*m_db, QStringLiteral("select list(NAME, ',') from (select NAME from T_PARENT "
                                                  "where ID in (910, 911) order by ID)"))
                     .toString(),
                 QStringLiteral("before,after"));
    }

    void killedConnectionIsLost()
    {
        // The cut connections are extra ones, so m_db stays usable for whatever follows.
        auto victim = m_fixture->connect();
        // Works once before the cut, so the failure after it can only come from the lost
        // connection.
        QCOMPARE(db::scalar(*victim, QStringLiteral("select 1 from rdb$database")).toInt(), 1);
        testsupport::killConnection(*m_fixture, *victim);
        try {
            db::scalar(*victim, QStringLiteral("select 1 from rdb$database"));
            QFAIL("the connection still works");
        } catch (const db::Error& e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.text()));
        }
        // A transaction started before the cut fails the same way.
        auto other = m_fixture->connect();
        // Declared after its connection and therefore destroyed before it, so the transaction
        // never outlives the connection it belongs to, even a dead one.
        Transaction tr(*other);
        Query(tr, QStringLiteral("insert into T_PARENT (ID, NAME) values (920, 'open')")).exec();
        testsupport::killConnection(*m_fixture, *other);
        try {
            // The loss may show at the insert or only at the commit. Both are inside the try, and
            // either one has to be recognised as a lost connection.
            Query(tr, QStringLiteral("insert into T_PARENT (ID, NAME) values (921, 'more')")).exec();
            tr.commit();
            QFAIL("the connection still works");
        } catch (const db::Error& e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.text()));
        }
    }

    void cleanupTestCase()
    {
        // The shared connection is closed before the fixture that owns the database is released.
        m_db.reset();
        m_fixture.reset();
    }
};

// Nothing here opens a window, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
