// The tools in the demo folder of `make demo`: Wintrop and Pomarel work on
// the demo database from the demo's Velcora.INI without the connection
// dialog; the card import's types are the demo's staff and visitor types.

#include "core/base/appexception.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/toolconnection.h"
#include "tools/pomarel/TForm1.h"
#include "tools/wintrop/TForm1.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Exercises the demo folder end to end. The first slot builds the demo database once into m_demo,
// and the later slots share that folder: each finds the ini file there and opens its own Database
// on it. The slots that drive a tool's window give it scripted messages and compare what was
// shown, so a click stands in for a user's whole run.
class TstToolsDemo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_demo;

private slots:
    void initTestCase()
    {
        QVERIFY(m_demo.isValid());
        QProcess builder;
        // start only launches the builder. The wait below also returns false when the program
        // could not be started or is still running after 600000 ms, ten minutes, well over Qt's
        // default of 30 seconds.
        builder.start(QStringLiteral(VELCORA_DEMO_DB), {m_demo.path()});
        QVERIFY(builder.waitForFinished(600000));
        QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());
    }

    // The card import gives a row with a personnel number type 1 and one
    // without type 3: the demo's type 3 is a visitors' type, not transport.
    void cardImportTypesAreTheDemos()
    {
        db::Database database;
        database.connect(settings::readConnection(IniFile(settings::filePath(m_demo.path()))).params());
        db::Transaction tr(database, db::Transaction::ReadOnly);
        // The order by fixes the row order, since the lists are compared element by element.
        QCOMPARE(db::selectAll(tr, QStringLiteral("select CLI_KIND, INDICATION, KIND_OPIS from CLITYPES "
                                                  "where CLI_KIND in (1, 3) order by CLI_KIND")),
                 (QList<QVariantList>{{1, QStringLiteral("1"), QStringLiteral("Сотрудники")},
                                      {3, QStringLiteral("4"), QStringLiteral("Посетители")}}));
    }

    void wintropRunsWithoutTheDialog()
    {
        IniFile ini(settings::filePath(m_demo.path()));
        ScriptedMessages messages;
        db::Database database;
        toolconnection::Hooks h;
        // Opens the real database with the parameters connectAll read from the ini.
        h.connect = [&](const QString&, const db::ConnectParams& p) { database.connect(p); };
        h.ask = [](const connection::Form&) {
            // QFAIL expands to a plain return, which does not compile in a lambda returning bool,
            // so it sits in a void one of its own. The failure is recorded and the outer lambda
            // still returns false.
            [] { QFAIL("the dialog was offered"); }();
            return false;
        };
        QVERIFY(toolconnection::connectAll(ini, messages, wintrop::connectionForms(), h));
        TAppException errors(messages);
        wintrop::TForm1 window(database, messages, errors);
        window.Button1->click();
        QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    }

    void pomarelConnectsFromItsEdits()
    {
        IniFile ini(settings::filePath(m_demo.path()));
        ScriptedMessages messages;
        TAppException errors(messages);
        db::Database database;
        pomarel::TForm1 window(database, ini, messages, errors);
        QVERIFY(window.EServ->text().isEmpty());
        const QString script = m_demo.filePath(QStringLiteral("demo.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("select count(*) from PERSONNEL\n@\n");
        // Closing flushes the buffered text to disk, so the click below finds the whole script.
        f.close();
        window.FESkr->setText(script);
        window.BBSkript->click();
        QVERIFY(database.connected());
        QCOMPARE(messages.texts().size(), 1);
        // Only the opening sentence is compared; the text after it may vary.
        QVERIFY(messages.texts().first().startsWith(QStringLiteral("Выполнение скрипта завершено.")));
    }
};

QTEST_MAIN(TstToolsDemo)
#include "tst_toolsdemo.moc"
