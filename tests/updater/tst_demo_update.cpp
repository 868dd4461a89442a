// The demo's update as an operator meets it: the demo database names the
// network folder demo/update/ while recording the workstation's own version;
// the updater started there shows the path, fetches and unpacks the archive.
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "updater/TFNewVersion.h"
#include "updater/build.h"

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;

// The test drives the update form over a folder that a separate builder program has just filled,
// so the settings file, database and update archive are the builder's real output. The steps form
// one chain: the recorded version is checked through a connection first, then the form is created
// on the same folder, and its button runs fetch and unpack.
class TstDemoUpdate : public QObject
{
    Q_OBJECT

private slots:
    void updaterUnpacksTheDemoUpdate()
    {
        QTemporaryDir demo;
        QProcess builder;
        // The folder is the only argument. The wait of 600000 ms is ten minutes, and it also fails
        // if the builder never started.
        builder.start(QStringLiteral(VELCORA_DEMO_DB), {demo.path()});
        QVERIFY(builder.waitForFinished(600000));
        QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());

        const settings::Connection c = settings::readConnection(IniFile(settings::filePath(demo.path())));
        db::Database database;
        database.connect(c.params());
        QCOMPARE(db::scalar(database, QStringLiteral("select LastMajVersion||'.'||LastMinVersion||'.'||"
                                                     "LastRelease||'.'||LastBuild from OperFactors"))
                     .toString(),
                 QStringLiteral(VELCORA_VERSION));
        database.disconnect();

        const QString source = demo.filePath(QStringLiteral("update/Velcora.zip"));
        ScriptedMessages messages;
        TFNewVersion w(brisgow(), messages, demo.path());
        QVERIFY(w.FormCreate());
        // The test sets neither mode nor path, so both must come from what the builder stored.
        QVERIFY(w.mode() == Mode::Folder);
        QCOMPARE(w.DENew->text(), source);
        w.BBRenewClick();
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Обновление получено."),
                                                QStringLiteral("Разархивация завершена.")}));
        QVERIFY(QFileInfo(demo.filePath(QStringLiteral("Демо-обновление.txt"))).size() > 0);
        QVERIFY(QFileInfo::exists(source));
        // After a successful unpack the fetched copy is gone from the program folder, while the
        // source under update/ stays.
        QVERIFY(!QFileInfo::exists(demo.filePath(QStringLiteral("Velcora.zip"))));
    }
};

QTEST_MAIN(TstDemoUpdate)
#include "tst_demo_update.moc"
