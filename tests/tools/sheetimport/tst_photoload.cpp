// The photo load of both tools on a real database: card photos (PHOTOS_BIG
// and PHOTOS) and employee photos (PERSONNEL_PHOTOS) from a folder, the
// bytes unchanged, a file per transaction, and the files that are reported:
// number not found, no number, not a JPEG, a write the database refuses, a
// row another workstation holds; a camera's photo stored undecoded; a lost
// connection ends the load.

#include "core/coresupport.h"

#include "core/cardchange/cardchange.h"
#include "shared/messages.h"
#include "support/lostconnection.h"
#include "tests/photo/pictures.h"
#include "tools/sheetimport/photoload.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using sheetimport::PhotoTarget;

namespace
{

// Gives a small valid JPEG that is the same at each call with one seed, so a test can compare a
// stored blob with a new call. The red part repeats for seeds 32 apart (2 and 34 both give 80);
// the seed in the tail still keeps their bytes different.
QByteArray jpeg(int seed)
{
    QImage image(16, 20, QImage::Format_RGB32);
    image.fill(qRgb(seed * 40 % 256, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    // A trailing comment the loader must keep: the bytes are stored as read.
    return bytes + QByteArray("tail") + QByteArray::number(seed);
}

} // namespace

// The database is made once in initTestCase, while init empties the tables and makes a new folder
// before each test. A test inserts cards or employees, puts files named after their numbers into
// the folder and runs load. It then checks three things: the returned report lines, the messages
// shown, and the blobs read back in separate transactions. The connection m_db is shared by the
// tests, so one that needs a second or a doomed connection opens its own.
class TstPhotoLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cardPhotos();
    void employeePhotos();
    void reportedFiles();
    void failingFileRolledBackAlone();
    void onlyRegularFilesOfAPhotosSize();
    void emptyAndMissingFolder();
    void cameraPhotoStoredAsItIs();
    void rowHeldElsewhereToldBusy_data();
    void rowHeldElsewhereToldBusy();
    void lostConnectionEndsTheLoad_data();
    void lostConnectionEndsTheLoad();

private:
    void put(const QString& name, const QByteArray& bytes);
    QByteArray blob(const QString& sql, int key);
    int count(const QString& sql);
    QStringList load(PhotoTarget target, ScriptedMessages& messages);

    std::unique_ptr<testsupport::TestDb> m_t;
    // Declared after m_t, so the connection is closed before its test database goes.
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstPhotoLoad::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The exception and the trigger stay for the whole run, as init deletes only rows. A test that
    // wants a small photo stored must therefore not use card N 13.
    m_db->execute(QStringLiteral("create exception E_PHOTO_REFUSED 'photo refused'"));
    // Card 13's small photo cannot be written.
    m_db->execute(QStringLiteral("create trigger T_PHOTO_REFUSE for PHOTOS active before insert as "
                                 "begin if (new.CLI_N = 13) then exception E_PHOTO_REFUSED; end"));
}

void TstPhotoLoad::init()
{
    // The photo tables are emptied before the tables whose keys they carry. A table name cannot be
    // a bound parameter, so it is joined into the statement.
    for (const char* t : {"PHOTOS", "PHOTOS_BIG", "PERSONNEL_PHOTOS", "PERSONNEL", "CLITAB"})
        m_db->execute(QStringLiteral("delete from ") + QLatin1String(t));
    // Replacing the pointer also destroys the previous test's QTemporaryDir, which removes that
    // folder with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// An existing file of the same name is overwritten, which cardPhotos uses for its second load. The
// file is closed on return, so the loader finds all its bytes. A failed open marks the test as
// failed but returns only from this helper.
void TstPhotoLoad::put(const QString& name, const QByteArray& bytes)
{
    QFile f(QDir(m_dir->path()).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads in a new transaction, so it finds what the load has committed. A missing row gives "<no
// row>", which keeps it apart from a row with an empty photo.
QByteArray TstPhotoLoad::blob(const QString& sql, int key)
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    db::Query q(tr, sql);
    q.setRawBlobs(true);
    q.exec({key});
    return q.next() ? q.value(0).toByteArray() : QByteArray("<no row>");
}

int TstPhotoLoad::count(const QString& sql)
{
    return db::scalar(*m_db, sql).toInt();
}

QStringList TstPhotoLoad::load(PhotoTarget target, ScriptedMessages& messages)
{
    return sheetimport::loadPhotos(*m_db, target, m_dir->path(), messages);
}

void TstPhotoLoad::cardPhotos()
{
    // Two cards carry number 100: the lower N takes the photo. Card 11 has a
    // large photo but no small one.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (12, 12, '100')"));
    // Inserted after card 12, so taking the first row in order of insertion would pick the wrong
    // card.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (10, 10, '100')"));
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (11, 11, 'А-7')"));
    m_db->execute(QStringLiteral("insert into PHOTOS_BIG (CLI_N, PHOTO) values (11, ?)"),
                  {QByteArray("old")});
    put(QStringLiteral("100.jpg"), jpeg(1));
    // Covers the upper-case ending and a number with a Cyrillic letter in one file.
    put(QStringLiteral("А-7.JPG"), jpeg(2));
    ScriptedMessages messages;
    QCOMPARE(load(PhotoTarget::Card, messages), QStringList{});
    QCOMPARE(messages.texts(), QStringList{sheetimport::loadDoneText()});
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=?"), 10), jpeg(1));
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS where CLI_N=?"), 10), jpeg(1));
    // The second card with number 100 gets nothing: a file goes to one card, not to each card that
    // shares the number.
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOS where CLI_N=12")), 0);
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=?"), 11), jpeg(2));
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS where CLI_N=?"), 11), jpeg(2));
    // Card 11 already had a large photo, so its row was updated; a second row for it would make
    // the count 3.
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOS_BIG")), 2);

    // Again: the photos of the same numbers are replaced.
    put(QStringLiteral("100.jpg"), jpeg(3));
    // The same folder is loaded again: 100.jpg has new bytes and А-7.JPG is unchanged. Neither is
    // reported as already present, and the number of rows stays at 2.
    QCOMPARE(load(PhotoTarget::Card, messages), QStringList{});
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS where CLI_N=?"), 10), jpeg(3));
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOS")), 2);
}

void TstPhotoLoad::employeePhotos()
{
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (7, '55', 'А')"));
    // USER_ID 5 is inserted after 7 with the same TABN. The lower one takes the photo, as with the
    // cards.
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (5, '55', 'Б')"));
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (6, '56', 'В')"));
    m_db->execute(QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (6, ?)"),
                  {QByteArray("old")});
    put(QStringLiteral("55.jpg"), jpeg(4));
    // The doubled ending is removed, so the photo goes to TABN 56, where it replaces the old one.
    put(QStringLiteral("56.jpg.jpg"), jpeg(5));
    ScriptedMessages messages;
    QCOMPARE(load(PhotoTarget::Person, messages), QStringList{});
    QCOMPARE(blob(QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=?"), 5), jpeg(4));
    QCOMPARE(blob(QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=?"), 6), jpeg(5));
    QCOMPARE(count(QStringLiteral("select count(*) from PERSONNEL_PHOTOS")), 2);
}

void TstPhotoLoad::reportedFiles()
{
    // This card's number is empty. A file without a number must be reported and not be matched
    // with it.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (20, 20, '')"));
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (21, 21, '21')"));
    put(QStringLiteral("404.jpg"), jpeg(6));
    put(QStringLiteral(".Jpg"), jpeg(7));
    put(QStringLiteral("21.jpg"), QByteArray("not a picture at all"));
    // A JPEG's first bytes, then no picture.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (22, 22, '22')"));
    // The four bytes look like the start of a JPEG, so a check of the signature alone would accept
    // this file.
    put(QStringLiteral("22.jpg"), QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(2000, 'x'));
    // Not a photo by its ending, so it is passed over and gives no line in the report.
    put(QStringLiteral("readme.txt"), QByteArray("ignored"));
    ScriptedMessages messages;
    const QStringList report = load(PhotoTarget::Card, messages);
    QCOMPARE(messages.texts(), QStringList{sheetimport::loadDoneText()});
    const QString path21 = QDir::toNativeSeparators(QDir(m_dir->path()).filePath(QStringLiteral("21.jpg")));
    const QString path22 = QDir::toNativeSeparators(QDir(m_dir->path()).filePath(QStringLiteral("22.jpg")));
    // The lines come in the order of the file names, not in the order in which the files were
    // made: 404.jpg was written first and is reported last.
    QCOMPARE(report, (QStringList{sheetimport::noNumberText(QStringLiteral(".Jpg")),
                                  sheetimport::notImageText(path21), sheetimport::notImageText(path22),
                                  sheetimport::notFoundText(QStringLiteral("404"))}));
    // The content is told, not a file that could not be opened.
    QCOMPARE(report[1],
             QStringLiteral("Файл ") + path21 + QStringLiteral(" не является изображением в формате JPEG!"));
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOS")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOS_BIG")), 0);
}

void TstPhotoLoad::failingFileRolledBackAlone()
{
    for (int n : {12, 13, 14})
        m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (?, ?, ?)"),
                      {n, n, QString::number(n)});
    // Card 13 stands between two good ones, so the test sees both what was stored before the
    // failure and whether the load goes on after it.
    for (int n : {12, 13, 14})
        put(QString::number(n) + QStringLiteral(".jpg"), jpeg(n));
    ScriptedMessages messages;
    const QStringList report = load(PhotoTarget::Card, messages);
    QCOMPARE(report.size(), 1);
    // With an empty argument writeErrorText gives just its fixed opening, which is compared as a
    // prefix because the database adds its own words after it.
    QVERIFY(report.first().startsWith(sheetimport::writeErrorText(QString())));
    QVERIFY(report.first().contains(QStringLiteral("photo refused")));
    // Card 13's large photo went with its small one; the others stay.
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOS_BIG where CLI_N=13")), 0);
    // Card 12 was stored before the refusal and card 14 after it: the rollback reaches neither
    // back nor forward.
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS where CLI_N=?"), 12), jpeg(12));
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=?"), 14), jpeg(14));
}

void TstPhotoLoad::onlyRegularFilesOfAPhotosSize()
{
    // All five numbers have a card, so no file can be turned away merely because its number is not
    // found.
    for (int n : {31, 32, 33, 34, 35})
        m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (?, ?, ?)"),
                      {n, n, QString::number(n)});
    const QDir dir(m_dir->path());
    // A pipe nobody writes (reading it would wait for ever) and a link to an
    // endless device.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("31.jpg"))).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("32.jpg"))));
    // A JPEG start, then far more than a photo (sparse: no disk taken).
    {
        QFile big(dir.filePath(QStringLiteral("33.jpg")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(jpeg(33));
        // One byte over the limit, the smallest size that must be refused.
        QVERIFY(big.resize(sheetimport::MaxPhotoBytes + 1));
    }
    // A link to a photo is a photo; a text that is no JPEG is read no further.
    put(QStringLiteral("photo.bin"), jpeg(34));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("photo.bin")), dir.filePath(QStringLiteral("34.jpg"))));
    put(QStringLiteral("35.jpg"), QByteArray("GIF89a") + QByteArray(5000, 'x'));

    // The pipe and the device link are left out while the link to a regular file stays. photo.bin
    // is missing because of its name, though its content is a JPEG.
    QCOMPARE(sheetimport::photoFiles(dir.path()), (QStringList{"33.jpg", "34.jpg", "35.jpg"}));
    const QString fifo = dir.filePath(QStringLiteral("31.jpg"));
    // Called directly, past the filter of photoFiles, so loadPhotoFile has to refuse the pipe
    // itself. An ordinary open for reading would block here, since nobody opens the other end.
    QCOMPARE(sheetimport::loadPhotoFile(*m_db, PhotoTarget::Card, fifo),
             sheetimport::writeErrorText(QStringLiteral("Не удалось открыть файл ") +
                                         QDir::toNativeSeparators(fifo) + QStringLiteral(" !")));

    ScriptedMessages messages;
    const QStringList report = load(PhotoTarget::Card, messages);
    const QString path35 = QDir::toNativeSeparators(dir.filePath(QStringLiteral("35.jpg")));
    // Skipped files give no line, so 31 and 32 do not appear. The oversized file is told as a
    // write error with its reason, the text file as not being an image.
    QCOMPARE(report, (QStringList{sheetimport::writeErrorText(
                                      sheetimport::tooLargeText(dir.filePath(QStringLiteral("33.jpg")))),
                                  sheetimport::notImageText(path35)}));
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=?"), 34), jpeg(34));
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOS_BIG")), 1);
}

void TstPhotoLoad::emptyAndMissingFolder()
{
    ScriptedMessages messages;
    // An existing folder without photos is no error: the load ends with the usual closing message
    // and an empty report.
    QCOMPARE(load(PhotoTarget::Person, messages), QStringList{});
    QCOMPARE(messages.texts(), QStringList{sheetimport::loadDoneText()});
    // Without this the first message shown would still be the one from the load above, and the
    // check of its kind would look at the wrong one.
    messages.clear();
    // An empty path is told in one error message. The report stays empty, and the closing message
    // does not follow.
    QCOMPARE(sheetimport::loadPhotos(*m_db, PhotoTarget::Person, QString(), messages), QStringList{});
    QCOMPARE(messages.texts(), QStringList{sheetimport::noFolderText()});
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
}

// An 8200 x 6150 photo (beyond the image reader's memory limit were it
// decoded whole) is stored byte for byte, for a card and an employee.
void TstPhotoLoad::cameraPhotoStoredAsItIs()
{
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (40, 40, '40')"));
    // Card and employee share the number 40, so the one file serves both loads.
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (8, '40', 'Г')"));
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("40.jpg"));
    // At four bytes a pixel the decoded picture would take 8200 x 6150 x 4 = 201,720,000 bytes.
    QVERIFY(testpictures::cameraJpeg(path, 8200, 6150));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The expected value is read from the disk, so the check covers the whole file and not just
    // its picture data.
    const QByteArray bytes = f.readAll();
    for (PhotoTarget target : {PhotoTarget::Card, PhotoTarget::Person}) {
        ScriptedMessages messages;
        QCOMPARE(load(target, messages), QStringList{});
        QCOMPARE(messages.texts(), QStringList{sheetimport::loadDoneText()});
    }
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=?"), 40), bytes);
    QCOMPARE(blob(QStringLiteral("select PHOTO from PHOTOS where CLI_N=?"), 40), bytes);
    QCOMPARE(blob(QStringLiteral("select PHOTO from PERSONNEL_PHOTOS where USER_ID=?"), 8), bytes);
}

void TstPhotoLoad::rowHeldElsewhereToldBusy_data()
{
    QTest::addColumn<bool>("card");
    // Whether the photo row exists before the other workstation writes. It decides between the two
    // conflicts: an update of a row under change, or an insert of a key that another transaction
    // has just inserted.
    QTest::addColumn<bool>("stored");
    QTest::newRow("employee photo added elsewhere") << false << false;
    QTest::newRow("employee photo changed elsewhere") << false << true;
    QTest::newRow("card photo added elsewhere") << true << false;
    QTest::newRow("card photo changed elsewhere") << true << true;
}

// Another workstation writes the photo row and has not committed: the file
// is told as a busy card, in Russian; the next file is stored.
void TstPhotoLoad::rowHeldElsewhereToldBusy()
{
    QFETCH(bool, card);
    QFETCH(bool, stored);
    const QString table = QLatin1String(card ? "PHOTOS_BIG" : "PERSONNEL_PHOTOS");
    const QString key = QLatin1String(card ? "CLI_N" : "USER_ID");
    // Number 50 will be held by the other connection, number 51 stays free. Each number has both a
    // card and an employee, so one setup fits all four rows.
    for (int n : {50, 51}) {
        m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (?, ?, ?)"),
                      {n, n, QString::number(n)});
        m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (?, ?, 'Д')"),
                      {n, QString::number(n)});
        put(QString::number(n) + QStringLiteral(".jpg"), jpeg(n));
    }
    if (stored)
        m_db->execute(QStringLiteral("insert into %1 (%2, PHOTO) values (50, 'old')").arg(table, key));
    const std::unique_ptr<db::Database> other = m_t->connect();
    // Declared after its connection, so the transaction ends first if a check returns early.
    db::Transaction held(*other);
    held.start();
    db::Query(held, stored
                        ? QStringLiteral("update %1 set PHOTO = 'other' where %2 = 50").arg(table, key)
                        : QStringLiteral("insert into %1 (%2, PHOTO) values (50, 'other')").arg(table, key))
        .exec();
    ScriptedMessages messages;
    // The other transaction stays open during the whole load and nothing here would end it
    // meanwhile, so a load that waited for it without limit would never return.
    const QStringList report = load(card ? PhotoTarget::Card : PhotoTarget::Person, messages);
    QCOMPARE(report, QStringList{sheetimport::writeErrorText(CardChange::busyText())});
    QCOMPARE(messages.texts(), QStringList{sheetimport::loadDoneText()});
    // The other change is undone before the reading, so what is found for 50 can only come from
    // this test's own connection.
    held.rollback();
    // The refused file left nothing behind: the old photo is unchanged, or there is still no row.
    QCOMPARE(blob(QStringLiteral("select PHOTO from %1 where %2=?").arg(table, key), 50),
             stored ? QByteArray("old") : QByteArray("<no row>"));
    QCOMPARE(blob(QStringLiteral("select PHOTO from %1 where %2=?").arg(table, key), 51), jpeg(51));
}

void TstPhotoLoad::lostConnectionEndsTheLoad_data()
{
    QTest::addColumn<bool>("card");
    QTest::newRow("card photos") << true;
    QTest::newRow("employee photos") << false;
}

// The connection is cut after the first of three files: the load ends at
// the second with the lost connection, for the caller to tell once; no
// line per file, no "Загрузка закончена.", the first file stays.
void TstPhotoLoad::lostConnectionEndsTheLoad()
{
    QFETCH(bool, card);
    for (int n : {60, 61, 62}) {
        m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_) values (?, ?, ?)"),
                      {n, n, QString::number(n)});
        m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME) values (?, ?, 'Е')"),
                      {n, QString::number(n)});
        put(QString::number(n) + QStringLiteral(".jpg"), jpeg(n));
    }
    // The load runs on a connection of its own because that one is cut; m_db stays usable for the
    // checks below and for the tests that follow.
    const std::unique_ptr<db::Database> own = m_t->connect();
    ScriptedMessages messages;
    const testsupport::CutRun cut =
        testsupport::cutAtFirstStep(*m_t, *own, [&](const std::function<void()>& step) {
            Progress progress;
            // Hands the cutting helper's step to the load as its progress, which is how the cut
            // falls between two files.
            progress.step = step;
            sheetimport::loadPhotos(*own, card ? PhotoTarget::Card : PhotoTarget::Person, m_dir->path(),
                                    messages, progress);
        });
    // The loss came out of the load once, and the step ran once: the load did not go on through
    // the remaining files on a dead connection.
    QCOMPARE(cut.lost, 1);
    QCOMPARE(cut.steps, 1);
    QCOMPARE(messages.texts(), QStringList());
    const QString sql = QLatin1String(card ? "select count(*) from PHOTOS_BIG where CLI_N=?"
                                           : "select count(*) from PERSONNEL_PHOTOS where USER_ID=?");
    // The first file was committed in its own transaction before the cut, so losing the connection
    // does not take it back.
    QCOMPARE(db::scalar(*m_db, sql, {60}).toInt(), 1);
    // The two counts are added, so a row for either of the later files would fail the check.
    QCOMPARE(db::scalar(*m_db, sql, {61}).toInt() + db::scalar(*m_db, sql, {62}).toInt(), 0);
}

// No GUI application is needed: the pictures are made and stored through QImage and byte arrays,
// without a window.
QTEST_GUILESS_MAIN(TstPhotoLoad)
#include "tst_photoload.moc"
