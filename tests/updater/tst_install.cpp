// An update cut short never leaves a mix of versions: a stand-in program
// folder of old files and an archive of new ones; a failure at each move
// puts the old folder back at once, a process killed after each move leaves
// the old workstation and the next start puts the old folder back; an
// undisturbed run gives the new folder.
#include "shared/messages.h"
#include "updater/build.h"
#include "updater/install.h"
#include "updater/updater.h"
#include "updatersupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using namespace updater;
using namespace updatertest;

namespace
{

// The new version: changes, new files in a new folder, the workstation.
const QList<Entry> kNew = {
    file(QStringLiteral("Velcora"), "program 2.4", 0755),
    file(QStringLiteral("Brisgow"), "updater 2.4", 0755),
    file(QStringLiteral("Template_RepDep.xls"), "template 2.4"),
    file(QStringLiteral("lib/libcore.so"), "core 2.4"),
    file(QStringLiteral("lib/libnew.so"), "new in 2.4"),
    file(QStringLiteral("help/2.4/index.html"), "help 2.4"),
};
constexpr int kFiles = 6;
constexpr int kRenames = 10; // four files replace old ones: two renames each

bool systemRename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

struct Folder {
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString archive() const { return dir.filePath(QStringLiteral("Velcora.zip")); }

    Folder()
    {
        writeAll(dir.filePath(QStringLiteral("Velcora")), "program 2.3");
        QFile::setPermissions(dir.filePath(QStringLiteral("Velcora")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup);
        writeAll(dir.filePath(QStringLiteral("Brisgow")), "updater 2.3");
        writeAll(dir.filePath(QStringLiteral("Template_RepDep.xls")), "template 2.3");
        writeAll(dir.filePath(QStringLiteral("Velcora.INI")), "[LoginK]\r\nDatabase=x\r\n");
        writeAll(dir.filePath(QStringLiteral("lib/libcore.so")), "core 2.3");
        writeAll(dir.filePath(QStringLiteral("lib/libold.so")), "only in 2.3");
    }
    // What the folder holds without its archive.
    QMap<QString, QString> files() const
    {
        QMap<QString, QString> s = snapshot(path());
        s.remove(QStringLiteral("Velcora.zip"));
        return s;
    }
};

} // namespace

class TstInstall : public QObject
{
    Q_OBJECT

    // The old folder with the new version laid over it.
    static QMap<QString, QString> expectedNew(const Folder& old)
    {
        QTemporaryDir over;
        for (const QString& name : old.files().keys()) {
            const QString from = QDir(old.path()).filePath(name);
            if (QFileInfo(from).isFile()) {
                writeAll(over.filePath(name), readAll(from));
                QFile::setPermissions(over.filePath(name), QFile::permissions(from));
            }
        }
        for (const Entry& e : kNew) {
            writeAll(over.filePath(e.name), e.data);
            if (e.perm & 0100)
                QFile::setPermissions(over.filePath(e.name),
                                      QFile::permissions(over.filePath(e.name)) | QFile::ExeOwner);
        }
        return snapshot(over.path());
    }

private slots:
    void undisturbedRunGivesTheNewFolder()
    {
        Folder f;
        const auto expected = expectedNew(f);
        makeArchive(f.archive(), kNew);
        ScriptedMessages messages;
        Updater u(brisgow(), f.path(), messages);
        QStringList order;
        u.hooks().install.rename = [&](const QString& from, const QString& to) {
            order << QDir(f.path()).relativeFilePath(to);
            return systemRename(from, to);
        };
        QVERIFY(u.unpack());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Разархивация завершена.")});
        QCOMPARE(snapshot(f.path()), expected);
        QCOMPARE(order.size(), kRenames);
        QCOMPARE(order.last(), QStringLiteral("Velcora")); // the workstation last
    }

    // A new file that replaces a program may still run, though the archive
    // (made on Windows) gives no such right.
    void replacedProgramStaysRunnable()
    {
        Folder f;
        makeArchive(f.archive(), {file(QStringLiteral("Velcora"), "program 2.4", 0644),
                                  file(QStringLiteral("Template_RepDep.xls"), "template 2.4", 0644)});
        ScriptedMessages messages;
        QVERIFY(Updater(brisgow(), f.path(), messages).unpack());
        QVERIFY(QFileInfo(QDir(f.path()).filePath(QStringLiteral("Velcora"))).isExecutable());
        QVERIFY(!QFileInfo(QDir(f.path()).filePath(QStringLiteral("Template_RepDep.xls"))).isExecutable());
    }

    void failureAtAMovePutsTheOldFolderBack_data()
    {
        QTest::addColumn<int>("failAt");
        for (int n = 1; n <= kRenames; ++n)
            QTest::addRow("rename %d", n) << n;
    }
    void failureAtAMovePutsTheOldFolderBack()
    {
        QFETCH(int, failAt);
        Folder f;
        const auto expected = expectedNew(f);
        makeArchive(f.archive(), kNew);
        const auto before = snapshot(f.path());
        ScriptedMessages messages;
        Updater u(brisgow(), f.path(), messages);
        int calls = 0;
        u.hooks().install.rename = [&](const QString& from, const QString& to) {
            if (++calls == failAt) {
                errno = EIO;
                return false;
            }
            return systemRename(from, to);
        };
        QVERIFY(!u.unpack());
        QCOMPARE(messages.shown.size(), 1);
        const QString head =
            QStringLiteral("Ошибка при распаковке архива ") + f.archive() + QStringLiteral(":\n");
        QVERIFY2(messages.last().startsWith(head), qPrintable(messages.last()));
        QVERIFY2(messages.last().contains(QStringLiteral(": ошибка ввода-вывода")),
                 qPrintable(messages.last()));
        // At once the old folder, the archive kept for another try.
        QCOMPARE(snapshot(f.path()), before);

        messages.clear();
        u.hooks().install.rename = {};
        QVERIFY(u.unpack());
        QCOMPARE(snapshot(f.path()), expected);
    }

    void killedRunLeavesTheOldFolder_data()
    {
        QTest::addColumn<int>("stopAt");
        for (int n = 1; n <= kFiles; ++n)
            QTest::addRow("after file %d", n) << n;
    }
    void killedRunLeavesTheOldFolder()
    {
        QFETCH(int, stopAt);
        Folder f;
        const auto expected = expectedNew(f);
        makeArchive(f.archive(), kNew);
        const auto before = snapshot(f.path());

        QProcess child;
        child.start(QStringLiteral(UPDATE_CHILD),
                    {f.path(), QStringLiteral("unpack"), QString::number(stopAt)});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        QCOMPARE(out, QByteArray("placed ") + QByteArray::number(stopAt) + " of " +
                          QByteArray::number(kFiles) + "\n");
        // Until the very last move the old workstation is in place: it
        // starts and hands over to the updater again.
        if (stopAt < kFiles)
            QCOMPARE(readAll(QDir(f.path()).filePath(QStringLiteral("Velcora"))), QByteArray("program 2.3"));
        child.kill();
        QVERIFY(child.waitForFinished());
        QVERIFY(QFileInfo::exists(QDir(f.path()).filePath(journalName())));

        QProcess again;
        again.start(QStringLiteral(UPDATE_CHILD), {f.path(), QStringLiteral("start")});
        QVERIFY(again.waitForFinished(60000));
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(snapshot(f.path()), before);

        // And the update can run again to its end.
        QProcess rerun;
        rerun.start(QStringLiteral(UPDATE_CHILD), {f.path(), QStringLiteral("unpack"), QStringLiteral("0")});
        QVERIFY(rerun.waitForFinished(60000));
        QCOMPARE(rerun.readAllStandardOutput(), QByteArray("Разархивация завершена.\n"));
        QCOMPARE(rerun.exitCode(), 0);
        QCOMPARE(snapshot(f.path()), expected);
    }

    // A journal that records the end belongs to a complete update: the next
    // start only clears what is left.
    void finishedJournalIsOnlyCleared()
    {
        Folder f;
        const auto expected = expectedNew(f);
        makeArchive(f.archive(), kNew);
        ScriptedMessages messages;
        QVERIFY(Updater(brisgow(), f.path(), messages).unpack());
        // As if killed after the end was written: kept files and a journal.
        writeAll(QDir(f.path()).filePath(keptName() + QStringLiteral("/Velcora")), "program 2.3");
        writeAll(QDir(f.path()).filePath(journalName()), "keep Velcora\nplace Velcora\ndone \n");
        recover(f.path());
        QCOMPARE(snapshot(f.path()), expected);
    }
};

QTEST_GUILESS_MAIN(TstInstall)
#include "tst_install.moc"
