// The first-run tool's checks and database work without its windows: the
// database path check, the door model and the user types.
#include "firstrun/firstrun.h"
#include "schema/schema.h"
#include "shared/db.h"
#include "shared/rightsmask.h"
#include "support/testdb.h"

#include <QtTest>

namespace
{

using db::scalar;

} // namespace

// Each slot builds its own TestDb where it needs one, so no test depends on rows another has left
// behind.
class TestFirstRun : public QObject
{
    Q_OBJECT

private slots:
    // Accepted are an IP address, localhost in upper, lower or mixed case with or without a /port,
    // and a path with no server part at all. "local" is refused although "localhost" begins with
    // it, so a partial match of the server name does not count. A colon with nothing before it is
    // not taken for an embedded path.
    void databasePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("IP address") << "192.168.1.10:/var/lib/firebird/acs.fdb" << true;
        QTest::newRow("IP address, Windows path") << "10.0.0.5:C:\\ZRN\\SKD\\tavren_db\\tavren.gdb" << true;
        QTest::newRow("localhost") << "localhost:C:\\ZRN\\SKD\\tavren_db\\tavren.gdb" << true;
        QTest::newRow("LocalHost mixed case") << "LocalHost:/data/acs.fdb" << true;
        QTest::newRow("localhost with port") << "LOCALHOST/3050:/data/acs.fdb" << true;
        QTest::newRow("host name") << "acsserver:/data/acs.fdb" << false;
        QTest::newRow("short host name") << "local:/data/acs.fdb" << false;
        QTest::newRow("empty server part") << ":/data/acs.fdb" << false;
        QTest::newRow("embedded absolute path") << "/var/lib/velcora/acs.fdb" << true;
        QTest::newRow("embedded relative path") << "acs.fdb" << true;
        QTest::newRow("empty") << "" << false;
    }

    void databasePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        QCOMPARE(firstrun::databasePathAllowed(path), allowed);
    }

    void doorModel_data()
    {
        QTest::addColumn<bool>("perDoorFixture");
        QTest::addColumn<QString>("version"); // null: no VERSIONTAB row for the ACS
        QTest::addColumn<bool>("perDoorRows");
        QTest::newRow("mask table, version 1.17") << false << "1.17.5" << false;
        QTest::newRow("per-door table, version 1.18") << true << "1.18.2" << true;
        QTest::newRow("version 1.18 without the table") << false << "1.18" << true;
        QTest::newRow("version 1.180 counts as 1.18") << false << "1.180.1" << true;
        QTest::newRow("table found by its column") << true << "2.0" << true;
        QTest::newRow("no version row, no table") << false << QString() << false;
        QTest::newRow("no version row, table") << true << QString() << true;
    }

    // The table in the fixture and the version in VERSIONTAB are set apart from each other, so a
    // row can let them disagree. With 1.18 and no table the version alone gives true; with no
    // version row the table alone does.
    void doorModel()
    {
        QFETCH(bool, perDoorFixture);
        QFETCH(QString, version);
        QFETCH(bool, perDoorRows);
        testsupport::AcsOptions options;
        options.perDoorTable = perDoorFixture;
        testsupport::TestDb fixture(options);
        auto database = fixture.connect();
        // isNull, not isEmpty, picks the rows given as QString(). They lose the VERSIONTAB row,
        // which leaves detection nothing but the table to go by.
        if (version.isNull())
            database->execute(QStringLiteral("delete from VERSIONTAB"));
        else
            database->execute(QStringLiteral("update VERSIONTAB set SOFTNAME = 'TAVREN', SOFTVER = ?"),
                              {version});
        QCOMPARE(firstrun::detectPerDoorRows(*database), perDoorRows);
    }

    void userKindTexts()
    {
        QCOMPARE(firstrun::userKindValues(), (QList<QString>{"1", "0", "3", "4"}));
        QCOMPARE(firstrun::userKindText(QStringLiteral("1")), QStringLiteral("для штатных сотрудников"));
        QCOMPARE(firstrun::userKindText(QStringLiteral("0")), QStringLiteral("для сторонних организаций"));
        QCOMPARE(firstrun::userKindText(QStringLiteral("3")), QStringLiteral("для транспорта"));
        QCOMPARE(firstrun::userKindText(QStringLiteral("4")), QStringLiteral("для посетителей"));
        // An empty kind gives an empty text, and a text outside the list gives an empty kind, so
        // neither direction falls back to some valid kind.
        QCOMPARE(firstrun::userKindText(QString()), QString());
        QCOMPARE(firstrun::userKindFromText(QStringLiteral("для посетителей")), QStringLiteral("4"));
        QCOMPARE(firstrun::userKindFromText(QStringLiteral("прочие")), QString());
    }

    void userTypesEdited()
    {
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        // CLITYPES has no INDICATION column until the create script adds it. Reading by name must
        // work without it, while reading by kind ends in db::Error.
        db::Database& d = *database;
        // Before the create script only the names can be read.
        d.execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS) values (0, 'Яхтсмены')"));
        QCOMPARE(firstrun::userTypesByName(d).size(), 1);
        QVERIFY_THROWS_EXCEPTION(db::Error, firstrun::userTypesByKind(d));
        firstrun::createPassOfficeSchema(d);

        const int guest = firstrun::insertUserType(d, QStringLiteral("Гость"), QStringLiteral("4"));
        const int staff = firstrun::insertUserType(d, QStringLiteral("Штатный"), QStringLiteral("1"));
        // The new numbers must be above zero and rising although the table already holds CLI_KIND
        // 0.
        QVERIFY(guest > 0 && staff > guest);
        QCOMPARE(scalar(d, QStringLiteral("select KIND_OPIS from CLITYPES where CLI_KIND = ?"), {staff})
                     .toString(),
                 QStringLiteral("Штатный"));

        // The guest type was inserted before the staff type but has kind 4 against kind 1, so it
        // comes last.
        auto byKind = firstrun::userTypesByKind(d);
        QCOMPARE(byKind.size(), 3);
        QCOMPARE(byKind[0].name, QStringLiteral("Яхтсмены")); // no kind sorts first
        QCOMPARE(byKind[0].indication, QString());
        QCOMPARE(byKind[1].cliKind, staff);
        QCOMPARE(byKind[2].cliKind, guest);

        firstrun::updateUserType(d, {guest, QStringLiteral("Посетитель"), QStringLiteral("0"), QString()});
        // In SQL, joining a NULL to a text gives NULL, so this one value checks the name and shows
        // that a kind is stored.
        QCOMPARE(scalar(d, QStringLiteral("select KIND_OPIS || INDICATION from CLITYPES where CLI_KIND = ?"),
                        {guest})
                     .toString(),
                 QStringLiteral("Посетитель0"));
        // Clearing the kind must store NULL and not an empty string, which isNull below tells
        // apart.
        firstrun::updateUserType(d, {guest, QStringLiteral("Посетитель"), QString(), QString()});
        QVERIFY(scalar(d, QStringLiteral("select INDICATION from CLITYPES where CLI_KIND = ?"), {guest})
                    .isNull());

        // In alphabetical order the three are "Посетитель", "Штатный", "Яхтсмены"; the checks take
        // the first and the last.
        const auto byName = firstrun::userTypesByName(d);
        QCOMPARE(byName[0].name, QStringLiteral("Посетитель"));
        QCOMPARE(byName[2].name, QStringLiteral("Яхтсмены"));

        firstrun::deleteUserType(d, guest);
        QCOMPARE(firstrun::userTypesByKind(d).size(), 2);
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
