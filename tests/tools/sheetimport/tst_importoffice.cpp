// The import tools' office on a failing office, one row a tool and way of
// failing: the import pressed twice, each press told once, each press
// starting its own office and letting it go before the next.

#include "core/coresupport.h"

#include "core/cardchange/carddesk.h"
#include "core/data/session.h"
#include "shared/TFErrList.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "support/fakeoffice.h"
#include "tools/lumbrik/TFMain.h"
#include "tools/sheetimport/importwidgets.h"
#include "tools/tessarin/TFMain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

// Each data row builds one of the two import windows on a fake office that fails in one of two
// ways, and presses its import button twice. The office's log counts starts and releases, while
// the scripted messages and the replaced error list gather what the user is told. Database, clock
// and sheet file are made once and shared by the rows; office, messages and window are new for
// each.
class TstImportOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedOfficeIsLetGo_data();
    void failedOfficeIsLetGo();

private:
    std::unique_ptr<testsupport::TestDb> m_t;
    // Declared after m_t, so the connection is destroyed before the test database it belongs to.
    std::unique_ptr<db::Database> m_db;
    QTemporaryDir m_dir;
    QString m_sheet;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 6), QTime(10, 0))};
};

void TstImportOffice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // A workbook by its signature and size, as the tools check before the
    // office; the fake office never reads it.
    m_sheet = m_dir.filePath(QStringLiteral("лист.xls"));
    QFile f(m_sheet);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\0')) > 0);
}

void TstImportOffice::failedOfficeIsLetGo_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("openFails"); // else the sheet reads empty
    for (const char* tool : {"lumbrik", "tessarin"}) {
        QTest::addRow("%s, workbook not opened", tool) << QString::fromLatin1(tool) << true;
        QTest::addRow("%s, sheet reads nothing", tool) << QString::fromLatin1(tool) << false;
    }
}

void TstImportOffice::failedOfficeIsLetGo()
{
    QFETCH(QString, tool);
    QFETCH(bool, openFails);
    testsupport::FakeOfficeStarter office;
    office.log.openFails = openFails;
    // Exactly one of the two failures is switched on in a row, so a wrong count points to one path
    // through the import.
    office.log.writesFail = !openFails;
    IniFile ini(QDir(m_dir.path()).filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TOperatorSession session;
    session.IsSuperAdmin = true;
    CardDesk desk{*m_db, session, messages, m_clock, {}};
    QStringList listed;
    // Stands in for the error list window: the lines are collected and the test goes on without
    // anyone closing a dialog.
    const auto showList = [&](TFErrList& list) { listed += list.lines(); };

    // Declared after the office, the ini file, the messages and the desk, so it is destroyed
    // before them, also when a failed check leaves the function early.
    std::unique_ptr<QDialog> window;
    std::function<void()> press;
    if (tool == u"lumbrik") {
        auto w = std::make_unique<lumbrik::TFMain>(desk, ini, office);
        // Called before the fields are filled, so the sheet and the column numbers set below are
        // the ones in force at the press.
        w->FormCreate();
        w->FE1->setText(m_sheet);
        w->CETabN->setValue(1);
        w->CEHex->setValue(2);
        w->CEFn->setValue(3);
        w->showErrorList = showList;
        // The raw pointer stays good after the move below: the move hands over ownership and
        // leaves the window where it is in memory.
        press = [p = w.get()] { p->BBGo->click(); };
        window = std::move(w);
    } else {
        auto w = std::make_unique<tessarin::TFMain>(*m_db, ini, messages, office);
        w->FEExc->setText(m_sheet);
        w->showErrorList = showList;
        press = [p = w.get()] { p->BBAdd->click(); };
        window = std::move(w);
    }

    // Messages and list are cleared before each press, but the office's log runs on. After press 1
    // it must show one start and one release, after press 2 two of each; a first office still held
    // at the second press gives a count that lags behind n.
    for (int n = 1; n <= 2; ++n) {
        messages.clear();
        listed.clear();
        press();
        // Built before the checks, so whichever of them fails prints the whole state after that
        // press.
        const QString at = QStringLiteral("press %1: starts %2, releases %3, said \"%4\", listed \"%5\"")
                               .arg(n)
                               .arg(office.log.starts)
                               .arg(office.log.releases.size())
                               .arg(messages.texts().join(u'|'), listed.join(u'|'));
        // The sum allows either way of telling, one message or one list line, but neither silence
        // nor both together.
        QVERIFY2(messages.texts().size() + listed.size() == 1, qPrintable(at));
        QVERIFY2(office.log.starts == n, qPrintable(at));
        QVERIFY2(office.log.releases.size() == n, qPrintable(at));
    }
    // Closing the window must not start another office or release one a second time, so the totals
    // are still 2 afterwards.
    window.reset();
    QCOMPARE(office.log.starts, 2);
    QCOMPARE(office.log.releases.size(), 2);
}

QTEST_MAIN(TstImportOffice)
#include "tst_importoffice.moc"
