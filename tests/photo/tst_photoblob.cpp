// A photo stored as JPEG in a BLOB of a real fixture database and read back.
#include "photo/pictops.h"
#include "pictures.h"
#include "shared/db.h"
#include "support/testdb.h"

#include <QtTest>

#include <memory>

using namespace photo;

// Checks that JPEG bytes survive a trip through four photo tables unchanged. The first slot opens
// one fixture database and adds a table to it. The data slot supplies an insert, a select and a
// picture size per table, and the test encodes a gradient, stores and commits it, then reads it
// back. All rows share the database, but each uses its own table, so the repeated id 7 never
// clashes.
class TstPhotoBlob : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestDb> m_fixture;
    // Declared after the fixture that made it, so the connection is destroyed first.
    std::unique_ptr<db::Database> m_db;

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
};

void TstPhotoBlob::initTestCase()
{
    m_fixture = std::make_unique<testsupport::TestDb>();
    m_db = m_fixture->connect();
    // The pass office's own photo table, as its create script makes it.
    m_db->execute(QStringLiteral("create table PERSONNEL_PHOTOS (USER_ID integer not null unique, "
                                 "PHOTO blob sub_type 0 segment size 80)"));
}

void TstPhotoBlob::roundTrip_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QSize>("size");
    QTest::newRow("PHOTOS") << "insert into PHOTOS (CLI_N, PHOTO) values (7, ?)"
                            << "select PHOTO from PHOTOS where CLI_N=7" << QSize(48, 64);
    QTest::newRow("PHOTOS_BIG") << "insert into PHOTOS_BIG (CLI_N, PHOTO) values (7, ?)"
                                << "select PHOTO from PHOTOS_BIG where CLI_N=7" << QSize(64, 64);
    QTest::newRow("PERSONNEL_PHOTOS") << "insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (7, ?)"
                                      << "select PHOTO from PERSONNEL_PHOTOS where USER_ID=7" << QSize(3, 4);
    QTest::newRow("PHOTOTAB") << "insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (1, 7, ?)"
                              << "select IMAGE from PHOTOTAB where TAB_ID=1 and REC_ID=7" << QSize(33, 17);
}

void TstPhotoBlob::roundTrip()
{
    QFETCH(QString, insert);
    QFETCH(QString, select);
    QFETCH(QSize, size);
    const QImage src = testpictures::gradient(size.width(), size.height());
    const QByteArray jpeg = encodeJpeg(src);
    {
        // The transaction commits and ends within this block, because the select below runs on the
        // database and not through tr.
        db::Transaction tr(*m_db);
        db::Query q(tr, insert);
        q.exec({jpeg});
        tr.commit();
    }
    const QByteArray bytes = db::scalar(*m_db, select).toByteArray();
    QCOMPARE(bytes, jpeg);
    QImage back;
    QVERIFY(back.loadFromData(bytes, "JPEG"));
    QCOMPARE(back.size(), src.size());
    // JPEG loses detail, so the pixels may differ by up to 24 per channel, while the stored bytes
    // above must match exactly.
    QVERIFY(testpictures::maxChannelDiff(back.convertToFormat(QImage::Format_RGB32), src) <= 24);
}

QTEST_GUILESS_MAIN(TstPhotoBlob)
#include "tst_photoblob.moc"
