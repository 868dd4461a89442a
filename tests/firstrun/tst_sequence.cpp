// The first-run tool's sequence without its window, on fresh fixture
// databases: start-up, the question before data is lost, the script run with
// its progress, wait window and error list.
#include "firstrun/sequence.h"
#include "schema/schema.h"
#include "shared/atscript.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "support/testdb.h"

#include <QtTest>

namespace
{

using db::scalar;

// Both texts are compared whole with what the run shows, so a change of wording or punctuation
// there fails these tests.
const QString kDone = QStringLiteral("Выполнение скрипта завершено.");
const QString kDoneWithErrors = QStringLiteral("Выполнение скрипта завершено с ошибками!");

// The sequence over its own settings folder and connection.
struct Run {
    QTemporaryDir exeDir;
    db::Database database;
    ScriptedMessages messages;
    // Declared last on purpose: members are built in the order of declaration and destroyed in
    // reverse, so the connection and the message recorder exist before the sequence and outlive
    // it.
    firstrun::TFirstRun run{database, messages};

    explicit Run(const QString& databasePath)
    {
        // The connection is written before a test calls startUp(), which is given this same folder
        // and finds the database path there.
        IniFile ini(exeDir.filePath(settings::fileName()));
        settings::writeConnection(ini, {databasePath, QStringLiteral("SYSDBA"), QString()});
    }
};

} // namespace

class TestSequence : public QObject
{
    Q_OBJECT

private slots:
    void startUp()
    {
        testsupport::TestDb fixture;
        {
            // The kinds go in as 9, then 2, but are expected back as 2, then 9, so the list can't
            // simply follow the order of insertion. The block ends d before start-up.
            auto d = fixture.connect();
            d->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS) values (9, 'Уволенные')"));
            d->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS) values (2, 'Арендаторы')"));
        }
        // The settings first point at a file that doesn't exist, which forces start-up to turn to
        // the connection dialog.
        Run r(fixture.folder() + QStringLiteral("/missing.fdb"));
        {
            IniFile ini(r.exeDir.filePath(settings::fileName()));
            ini.writeInteger(settings::sectionParams(), settings::keyDismissed(), 9);
        }
        int asked = 0;
        // Stands in for the dialog. It must write the new path to the ini file the sequence itself
        // holds; returning true then lets start-up go on with it. A count of exactly 1 shows that
        // the corrected path was enough.
        r.run.hooks().connectionDialog = [&](const QString&) {
            ++asked;
            settings::writeConnection(*r.run.ini(), {fixture.path(), QStringLiteral("SYSDBA"), QString()});
            return true;
        };
        QVERIFY(r.run.startUp(r.exeDir.path()));
        QCOMPARE(asked, 1);
        QVERIFY(r.database.connected());
        QCOMPARE(r.database.params().database, fixture.path());
        // The name is spelled out here, while the rest of the test goes through
        // settings::fileName(), so renaming the settings file fails this line.
        QCOMPARE(r.run.NameIniFile, r.exeDir.filePath(QStringLiteral("Velcora.INI")));
        QCOMPARE(r.run.TFire, 9);
        QCOMPARE(r.run.NGuest, QStringLiteral("Гостевая карта"));
        QVERIFY(!r.run.PerDoorRows);
        QCOMPARE(r.run.UserTypes.size(), 2);
        QCOMPARE(r.run.UserTypes[0].name, QStringLiteral("Арендаторы"));
        QCOMPARE(r.run.UserTypes[1].cliKind, 9);
        // The failed first connection shows no message of its own; the dialog is the only reaction
        // to it.
        QVERIFY(r.messages.shown.isEmpty());
    }

    void startUpWithoutConnectionEnds()
    {
        testsupport::TestDb fixture;
        Run r(fixture.folder() + QStringLiteral("/missing.fdb"));
        // False means the dialog was given up: start-up then returns false, unconnected and
        // without a message.
        r.run.hooks().connectionDialog = [](const QString&) { return false; };
        QVERIFY(!r.run.startUp(r.exeDir.path()));
        QVERIFY(!r.database.connected());
        QVERIFY(r.messages.shown.isEmpty());
    }

    // A read-only database is told before the tool runs anything, and the
    // program ends.
    void readOnlyDatabaseEndsAtStartUp()
    {
        testsupport::TestDb fixture;
        testsupport::setReadOnly(fixture.path());
        Run r(fixture.path());
        int asked = 0;
        // The comma expression counts the call and then returns false. The count must stay 0,
        // because another connection isn't offered for a database that opens but can't be written.
        r.run.hooks().connectionDialog = [&](const QString&) { return ++asked, false; };
        QVERIFY(!r.run.startUp(r.exeDir.path()));
        QCOMPARE(asked, 0);
        QCOMPARE(r.messages.texts(), QStringList{connection::readOnlyText() +
                                                 QStringLiteral("\nБаза данных: ") + fixture.path()});
        QCOMPARE(r.messages.shown.first().kind, IMessages::Kind::Error);
    }

    // Every statement of both scripts is reported while the wait window
    // shows; the result is told after it closed.
    void scriptRunReportsEachStatement()
    {
        testsupport::TestDb fixture;
        Run r(fixture.path());
        QVERIFY(r.run.startUp(r.exeDir.path()));
        QStringList events;
        bool waiting = false;
        int stepsOutsideTheWait = 0;
        QStringList shownWhileWaiting;
        // Replaces the wait window. The hook has to call work() itself, since the statements run
        // inside it. The texts are copied before the flag falls, so a message shown too early
        // would be caught.
        r.run.hooks().withWait = [&](const std::function<void()>& work) {
            waiting = true;
            work();
            shownWhileWaiting = r.messages.texts();
            waiting = false;
        };
        const auto seen = [&](const QString& event) {
            events << event;
            if (!waiting)
                ++stepsOutsideTheWait;
        };
        // Taken by reference: with a copy, the three callbacks below would never reach the
        // sequence.
        Progress& progress = r.run.hooks().progress;
        progress.start = [&](qint64 maximum) { seen(QStringLiteral("start %1").arg(maximum)); };
        progress.label = [&](const QString& text) { seen(text); };
        progress.step = [&] { seen(QStringLiteral("step")); };
        r.run.runScript();

        // The count of both scripts, then each statement's first line and a
        // step, in the order they ran.
        const QList<QStringList> drop = atscript::splitJoined(firstrun::dropScriptLines());
        const QList<QStringList> create = atscript::splitJoined(firstrun::createScriptLines());
        const int total = static_cast<int>(drop.size() + create.size());
        // 84 drop and 112 create statements make 196. The events are then "start 196" and a label
        // and a step for each statement, 1 + 2 * 196 = 393 entries. Adding or removing a script
        // statement means changing these numbers.
        QCOMPARE(total, 84 + 112);
        QStringList expected{QStringLiteral("start %1").arg(total)};
        for (const QStringList& statement : drop + create)
            expected << statement.first().trimmed() << QStringLiteral("step");
        QCOMPARE(events, expected);
        QCOMPARE(stepsOutsideTheWait, 0);
        QVERIFY(shownWhileWaiting.isEmpty());
        QCOMPARE(r.messages.texts(), QStringList{kDone});
    }

    void failedStatementsGoToTheErrorList()
    {
        testsupport::TestDb fixture;
        {
            auto d = fixture.connect();
            // With the schema already created, the run has something to fail on; on a fresh
            // fixture the same script ends with kDone.
            firstrun::createPassOfficeSchema(*d);
        }
        Run r(fixture.path());
        QVERIFY(r.run.startUp(r.exeDir.path()));
        QStringList list;
        QStringList shownBefore;
        // Copies the messages shown so far, which proves that the result is told before the list
        // opens.
        r.run.hooks().showErrorList = [&](const QStringList& lines) {
            list = lines;
            shownBefore = r.messages.texts();
        };
        r.run.runScript();
        QCOMPARE(shownBefore, QStringList{kDoneWithErrors});
        // The list starts with a heading between two empty lines. Each failed statement follows,
        // closed by a line with ";", and an empty line separates it from the next, with none after
        // the last.
        QCOMPARE(list, (QStringList{"", "Команды не выполнившиеся в базе Tavren", "",
                                    "alter table CLITYPES add INDICATION char(1)", ";", "",
                                    "alter table CLITAB add CELLPOSITION varchar(15) character set WIN1251 "
                                    "collate PXW_CYRL",
                                    ";"}));
    }

    // Operator 1 given a password since the script ran: the run asks before
    // the password is lost; No leaves everything as it was.
    void changedSeedRowIsAskedAbout_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("password set, no")
            << "update TABOPER set PASSW = '5A1B' where OPER_ID = 1" << true << false;
        QTest::newRow("password set, yes")
            << "update TABOPER set PASSW = '5A1B' where OPER_ID = 1" << true << true;
        QTest::newRow("enterprise renamed, no")
            << "update PLANTS set NAME = 'Завод' where PLANT_ID = 0" << true << false;
        // No question is expected here. The Yes is only a prepared answer that the run doesn't
        // use.
        QTest::newRow("seed rows as they were") << "" << false << true;
    }

    void changedSeedRowIsAskedAbout()
    {
        QFETCH(QString, change);
        QFETCH(bool, asked);
        QFETCH(bool, answerYes);
        testsupport::TestDb fixture;
        auto check = fixture.connect();
        firstrun::createPassOfficeSchema(*check);
        if (!change.isEmpty())
            check->execute(change);
        check->disconnect(); // its statements would keep the tables in use

        Run r(fixture.path());
        QVERIFY(r.run.startUp(r.exeDir.path()));
        r.messages.answers = {answerYes ? IMessages::Answer::Yes : IMessages::Answer::No};
        int runs = 0;
        r.run.hooks().withWait = [&](const std::function<void()>& work) {
            ++runs;
            work();
        };
        r.run.runScript();

        // The script runs when nothing was asked or the answer was Yes. For "password set, no"
        // this gives !true || false, so the wait hook must not be called at all.
        const bool rebuilt = !asked || answerYes;
        QCOMPARE(runs, rebuilt ? 1 : 0);
        if (asked) {
            // Only the first message is checked, because after a Yes the result message follows
            // the question.
            QCOMPARE(r.messages.shown.first().kind, IMessages::Kind::Question);
            QCOMPARE(r.messages.shown.first().text, firstrun::TFirstRun::dataQuestionText());
        } else {
            QCOMPARE(r.messages.shown.first().kind, IMessages::Kind::Information);
        }
        check->connect(fixture.params());
        // coalesce turns a null password into an empty string, which QCOMPARE treats as equal to
        // QString().
        const QString password =
            scalar(*check, QStringLiteral("select coalesce(PASSW, '') from TABOPER where OPER_ID = 1"))
                .toString();
        const QString plant =
            scalar(*check, QStringLiteral("select NAME from PLANTS where PLANT_ID = 0")).toString();
        if (rebuilt) {
            QCOMPARE(password, QString());
            QCOMPARE(plant, QStringLiteral("Не определено"));
        } else {
            // Joining both values also checks the seed row that wasn't changed: a new password
            // gives "5A1B/Не определено", a renamed enterprise gives "/Завод" with the empty
            // password before the slash.
            QCOMPARE(password + QLatin1Char('/') + plant, change.contains(QLatin1String("PASSW"))
                                                              ? QStringLiteral("5A1B/Не определено")
                                                              : QStringLiteral("/Завод"));
            // After a No the question stays the only message; no result is reported for a script
            // that didn't run.
            QCOMPARE(r.messages.shown.size(), 1);
        }
    }
};

// The guiless main creates no GUI application, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSequence)
#include "tst_sequence.moc"
