// Where the archive lies: the mode and address each (DoUpdate, location)
// gives, and the location read from OperFactors by each build.
#include "schema/schema.h"
#include "shared/db.h"
#include "support/testdb.h"
#include "updater/build.h"
#include "updater/location.h"

#include <QtTest>

using namespace updater;

// Checks how a row of OperFactors becomes a Location. One database with the pass office schema is
// made before the first test and shared by the rest, so each test sets or deletes the row itself
// before it calls readLocation. The table-driven test covers mode and text for brisgow(); the
// others cover the column each build reads and a table with no row.
class TstLocation : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestDb> m_t;
    // Declared after m_t, so it is destroyed first and the connection goes before the test
    // database it came from.
    std::unique_ptr<db::Database> m_db;

    void setRow(const QVariant& doUpdate, const QVariant& version, const QVariant& request)
    {
        // Clearing the table first leaves exactly one row, so nothing from an earlier test or data
        // row can be read instead.
        m_db->execute(QStringLiteral("delete from OperFactors"));
        m_db->execute(QStringLiteral("insert into OperFactors (DoUpdate, NewVersionPass, NewRequestPass) "
                                     "values (?, ?, ?)"),
                      {doUpdate, version, request});
    }

private slots:
    void initTestCase()
    {
        m_t = std::make_unique<testsupport::TestDb>();
        m_db = m_t->connect();
        QVERIFY(firstrun::createPassOfficeSchema(*m_db).isEmpty());
    }

    void location_data()
    {
        QTest::addColumn<QVariant>("doUpdate");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("http");
        QTest::addColumn<QString>("shown");
        QTest::newRow("https as it stands")
            << QVariant("1") << "https://h/a.rar" << true << "https://h/a.rar";
        QTest::newRow("HTTP in capitals as it stands")
            << QVariant("1") << "HTTP://h/a" << true << "HTTP://h/a";
        QTest::newRow("Https mixed") << QVariant("1") << "Https://h/a" << true << "Https://h/a";
        QTest::newRow("no scheme") << QVariant("1") << "h/a" << true << "http://h/a";
        QTest::newRow("a host that begins with http")
            << QVariant("1") << "httpsrv/a" << true << "http://httpsrv/a";
        QTest::newRow("blanks around") << QVariant("1") << " h/a " << true << "http://h/a";
        QTest::newRow("folder") << QVariant("2") << "\\\\srv\\upd\\Velcora.zip" << false
                                << "\\\\srv\\upd\\Velcora.zip";
        QTest::newRow("off") << QVariant("0") << "/mnt/upd/Velcora.zip" << false << "/mnt/upd/Velcora.zip";
        QTest::newRow("empty") << QVariant("") << "/mnt/upd/Velcora.zip" << false << "/mnt/upd/Velcora.zip";
        QTest::newRow("null") << QVariant() << "/mnt/upd/Velcora.zip" << false << "/mnt/upd/Velcora.zip";
    }
    void location()
    {
        QFETCH(QVariant, doUpdate);
        QFETCH(QString, stored);
        QFETCH(bool, http);
        QFETCH(QString, shown);
        // The request column gets a different path, so reading the wrong column for brisgow()
        // fails the comparison of the text.
        setRow(doUpdate, stored, QStringLiteral("/other/Req.zip"));
        const Location l = readLocation(*m_db, brisgow());
        QCOMPARE(l.mode == Mode::Http, http);
        QCOMPARE(l.text, shown);
        if (http)
            QCOMPARE(httpAddress(l.text), shown); // the press adds nothing more
    }

    void buildsReadTheirColumn()
    {
        setRow(QStringLiteral("2"), QStringLiteral("/upd/Velcora.zip"), QStringLiteral("/upd/Req.zip"));
        QCOMPARE(readLocation(*m_db, brisgow()).text, QStringLiteral("/upd/Velcora.zip"));
        QCOMPARE(readLocation(*m_db, quellin()).text, QStringLiteral("/upd/Req.zip"));
        setRow(QStringLiteral("1"), QStringLiteral("h/v.zip"), QVariant());
        QCOMPARE(readLocation(*m_db, quellin()).text, QStringLiteral("http://"));
    }

    void noRow()
    {
        // With no row at all the mode falls back to Folder, and the text stays empty with no
        // prefix.
        m_db->execute(QStringLiteral("delete from OperFactors"));
        const Location l = readLocation(*m_db, brisgow());
        QVERIFY(l.mode == Mode::Folder);
        QVERIFY(l.text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstLocation)
#include "tst_location.moc"
