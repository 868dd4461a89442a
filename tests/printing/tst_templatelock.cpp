// A template copy against the lock file an office left beside its target:
// refused while the lock's office may still run, done (and the lock gone)
// once that office has ended. The running office is a stand-in process of
// the office's name holding the lock's profile; no office starts here.

#include "printing/spreadsheet.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/prctl.h>

using namespace printing;

namespace
{

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestTemplateLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lockedCopy_data();
    void lockedCopy();
    void staleLockWithoutTarget();

private:
    QTemporaryDir m_dir;
    QString m_template;
    QProcess m_office; // the stand-in office
    QString m_runningProfile;
};

void TestTemplateLock::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_template = m_dir.filePath(QStringLiteral("Template_RepOrg.xls"));
    write(m_template, QByteArrayLiteral("шаблон отчета"));

    // A process named like the office, on a profile of its own, waiting for
    // its input to close.
    const QString program = m_dir.filePath(QStringLiteral("soffice.bin"));
    write(program, QByteArrayLiteral("#!/bin/sh\nread line\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_runningProfile = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("running-profile"))).toString();
    m_office.setProgram(program);
    m_office.setArguments(
        {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=") + m_runningProfile});
    m_office.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_office.start();
    QVERIFY(m_office.waitForStarted(10000));
    // Its name is the office's once the shell runs it.
    QTRY_COMPARE_WITH_TIMEOUT(readAll(QStringLiteral("/proc/%1/comm").arg(m_office.processId())).trimmed(),
                              QByteArrayLiteral("soffice.bin"), 10000);
}

void TestTemplateLock::cleanupTestCase()
{
    m_office.closeWriteChannel();
    if (!m_office.waitForFinished(10000))
        m_office.kill();
}

void TestTemplateLock::lockedCopy_data()
{
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray gone = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("ended-profile"))).toEncoded();

    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("copied");
    QTest::newRow("office of this machine ended")
        << QByteArray(",operator," + host + ",14.12.2026 12:16," + gone + ";") << true;
    QTest::newRow("host in other letter case, office ended")
        << QByteArray(",operator," + host.toUpper() + ".office.local,14.12.2026 12:16," + gone + ";") << true;
    QTest::newRow("office still running")
        << QByteArray(",operator," + host + ",14.12.2026 12:16," + m_runningProfile.toUtf8() + ";") << false;
    QTest::newRow("another machine") << QByteArray(",operator,other-" + host + ",14.12.2026 12:16," + gone +
                                                   ";")
                                     << false;
    QTest::newRow("unreadable lock") << QByteArray("\x01\x02 garbage") << false;
}

void TestTemplateLock::lockedCopy()
{
    QFETCH(QByteArray, lock);
    QFETCH(bool, copied);

    const QString target = m_dir.filePath(QStringLiteral("Отчет по организациям.xls"));
    const QString lockPath = m_dir.filePath(QStringLiteral(".~lock.Отчет по организациям.xls#"));
    write(target, QByteArrayLiteral("заполненный отчет"));
    write(lockPath, lock);

    if (copied) {
        copyTemplate(m_template, target);
        QCOMPARE(readAll(target), readAll(m_template));
        QVERIFY(!QFileInfo::exists(lockPath));
    } else {
        try {
            copyTemplate(m_template, target);
            QFAIL("a report still open was replaced");
        } catch (const SpreadsheetError& e) {
            QCOMPARE(e.text(), QStringLiteral("Файл открыт в другом приложении: Отчет по организациям.xls"));
        }
        QCOMPARE(readAll(target), QByteArrayLiteral("заполненный отчет"));
        QCOMPARE(readAll(lockPath), lock);
    }
    QFile::remove(lockPath);
}

// A lock left without its file does not stay to trouble the office that
// opens the new copy.
void TestTemplateLock::staleLockWithoutTarget()
{
    const QString target = m_dir.filePath(QStringLiteral("Новый отчет.xls"));
    const QString lockPath = m_dir.filePath(QStringLiteral(".~lock.Новый отчет.xls#"));
    const QByteArray gone = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("ended-profile"))).toEncoded();
    write(lockPath, ",operator," + QSysInfo::machineHostName().toUtf8() + ",14.12.2026 12:16," + gone + ";");
    copyTemplate(m_template, target);
    QCOMPARE(readAll(target), readAll(m_template));
    QVERIFY(!QFileInfo::exists(lockPath));
}

QTEST_GUILESS_MAIN(TestTemplateLock)
#include "tst_templatelock.moc"
