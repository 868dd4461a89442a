// The demo's move folder: Yselde connects both databases from its
// Velcora.INI without the dialog, copies the demo's passages into the
// reloaded copy window by window, and a second run copies nothing.

#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/toolconnection.h"
#include "support/demochecks.h"
#include "tools/yselde/TFMain.h"
#include "tools/yselde/logmove.h"
#include "yselde/logmovesupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The folder is built once by initTestCase() and shared by both tests. passagesGoTheirDoorsWay()
// only reads the demo database at its top; movesThePassagesOnce() writes to the target in its move
// sub-folder and expects that log empty at first, so it passes once per built folder.
class TstYseldeDemo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_demo;

    void run(const char* program)
    {
        QProcess builder;
        builder.start(QString::fromUtf8(program), {m_demo.path()});
        // Ten minutes in milliseconds: the default limit of 30 seconds could cut off a long build.
        QVERIFY(builder.waitForFinished(600000));
        QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_demo.isValid());
        run(VELCORA_DEMO_DB);
        run(VELCORA_DEMO_MOVE);
    }

    void passagesGoTheirDoorsWay()
    {
        db::ConnectParams p;
        p.database = QDir(m_demo.path()).filePath(QStringLiteral("velcora.fdb"));
        db::Database demo;
        demo.connect(p);
        db::Transaction tr(demo, db::Transaction::ReadOnly);
        // Without a single passage the check for wrong ones below would pass on an empty log.
        QVERIFY(db::scalar(tr, QStringLiteral("select count(*) from LOGTAB where EV_N = 8")).toInt() > 0);
        const QList<QVariantList> wrong = db::selectAll(tr, QString::fromUtf8(demochecks::WrongWayPassages));
        tr.commit();
        // value() instead of an index keeps this expression valid when the list is empty.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.value(0).value(2).toString()));
    }

    void movesThePassagesOnce()
    {
        IniFile ini(settings::filePath(QDir(m_demo.path()).filePath(QStringLiteral("move"))));
        ScriptedMessages messages;
        db::Database target;
        db::Database source;
        toolconnection::Hooks h;
        // The section alone decides the side: the old login's section opens source, another one
        // target.
        h.connect = [&](const QString& section, const db::ConnectParams& p) {
            (section == toolconnection::sectionLoginOld() ? source : target).connect(p);
        };
        h.ask = [](const connection::Form&) {
            // QFAIL ends in a plain return, which a lambda returning bool cannot hold, hence the
            // inner one.
            [] { QFAIL("the dialog was offered"); }();
            return false;
        };
        QVERIFY(toolconnection::connectAll(ini, messages, yselde::connectionForms(), h));
        // Empty at first, so the rows compared after the copy can only come from it.
        QCOMPARE(logmovetest::count(target, QStringLiteral("select count(*) from LOGTAB")), 0);
        const QList<QVariantList> passages = logmovetest::movable(source);
        QVERIFY(passages.size() >= 2000);
        // The source must also hold events the copy leaves out, or the comparison with movable()
        // would not show the selection.
        QVERIFY(logmovetest::count(source, QStringLiteral("select count(*) from LOGTAB where EV_N = 5")) > 0);

        int windows = 0;
        int copied = 0;
        yselde::MoveHooks hooks;
        hooks.windowCommitted = [&](qint64) { ++windows; };
        hooks.progress.step = [&] { ++copied; };
        QCOMPARE(yselde::moveLog(target, source, messages, hooks), yselde::MoveResult::Done);
        QVERIFY(windows >= 1);
        QCOMPARE(logmovetest::rows(target), passages);

        // The source's last events are door alarms: the rerun looks at the
        // window above the last passage and finds nothing to copy.
        windows = 0;
        // The hooks hold both counters by reference, so setting them to zero readies the same
        // hooks for the second run.
        copied = 0;
        messages.clear();
        QCOMPARE(yselde::moveLog(target, source, messages, hooks), yselde::MoveResult::Done);
        QVERIFY(windows <= 1);
        QCOMPARE(copied, 0);
        QCOMPARE(messages.texts(), QStringList{"Выполнено."});
        QCOMPARE(logmovetest::rows(target), passages);
    }
};

QTEST_MAIN(TstYseldeDemo)
#include "tst_yseldedemo.moc"
