// Hadrell in the demo's move folder (as `make demo` builds it): it connects
// both databases from the folder's Velcora.INI without the dialog, repairs
// the demo's employees after their cards were renumbered and lists them; a
// second run lists nothing.

#include "shared/clock.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/toolconnection.h"
#include "tools/hadrell/TFMain.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TstHadrellDemo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_demo;

    static bool build(const char* program, const QString& folder)
    {
        QProcess p;
        p.start(QString::fromLocal8Bit(program), {folder});
        return p.waitForFinished(600000) && p.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_demo.isValid());
        QVERIFY(build(VELCORA_DEMO_DB, m_demo.path()));
        QVERIFY(build(VELCORA_DEMO_MOVE, m_demo.path()));
    }

    void repairsTheDemoOnce()
    {
        IniFile ini(settings::filePath(QDir(m_demo.path()).filePath(QStringLiteral("move"))));
        ScriptedMessages messages;
        db::Database newDb;
        db::Database oldDb;
        toolconnection::Hooks h;
        h.connect = [&](const QString& section, const db::ConnectParams& p) {
            (section == toolconnection::sectionLoginOld() ? oldDb : newDb).connect(p);
        };
        h.ask = [](const connection::Form&) {
            [] { QFAIL("the dialog was offered"); }();
            return false;
        };
        QVERIFY(toolconnection::connectAll(ini, messages, hadrell::connectionForms(), h));
        QVERIFY(newDb.params().database != oldDb.params().database);

        SystemClock clock;
        hadrell::TFMain window(newDb, oldDb, messages, clock);
        QStringList listed;
        window.showList = [&](const QStringList& l) { listed = l; };
        window.BSkript->click();
        QCOMPARE(messages.texts(), QStringList{"Переиндексация выполнена."});
        QVERIFY(listed.filter(QStringLiteral(" - ошибка исправлена")).size() >= 3);
        QVERIFY2(listed.filter(QStringLiteral(" не ")).isEmpty(), qPrintable(listed.join(QLatin1Char('\n'))));

        listed.clear();
        messages.clear();
        window.BSkript->click();
        QCOMPARE(messages.texts(), QStringList{"Переиндексация выполнена."});
        QVERIFY2(listed.isEmpty(), qPrintable(listed.join(QLatin1Char('\n'))));
        // Every holder on one card, the card with the code of the old one.
        QCOMPARE(
            db::scalar(newDb, QStringLiteral("select count(*) from (select CLI_N from PERSONNEL where CLI_N "
                                             "> 0 group by CLI_N having count(*) > 1)"))
                .toInt(),
            0);
    }
};

QTEST_MAIN(TstHadrellDemo)
#include "tst_hadrelldemo.moc"
