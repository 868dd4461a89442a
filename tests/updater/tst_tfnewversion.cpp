// The updater's window offscreen: the location from the database for each
// build, the edited location used, "Выполнить" off during a run and on after
// it whatever happened with the bar cleared after a refusal, the window kept
// open while a run goes on, a failed connection shown in Russian before the
// program ends, and one updater at a time in a program folder.
#include "schema/schema.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "support/commandtable.h"
#include "support/testdb.h"
#include "updater/TFNewVersion.h"
#include "updater/build.h"
#include "updater/install.h"
#include "updater/program.h"
#include "updatersupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;
using namespace updatertest;

namespace
{

// Records, with each message, whether the window let "Выполнить" and
// "Выход" be pressed and whether it could be closed.
class WindowMessages : public ScriptedMessages
{
public:
    TFNewVersion* window = nullptr;
    QList<bool> renewEnabled;
    QList<bool> closeEnabled;
    QList<bool> closed;

    void information(const QString& text) override
    {
        look();
        ScriptedMessages::information(text);
    }
    void error(const QString& text) override
    {
        look();
        ScriptedMessages::error(text);
    }

private:
    void look()
    {
        if (!window)
            return;
        renewEnabled << window->BBRenew->isEnabled();
        closeEnabled << window->BBClose->isEnabled();
        window->close();
        closed << !window->isVisible();
    }
};

} // namespace

class TstTFNewVersion : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    QTemporaryDir m_share;
    QString m_source;

    void makeProgramFolder(const QString& folder, const QString& database)
    {
        writeAll(QDir(folder).filePath(QStringLiteral("Velcora")), "program 2.3");
        IniFile ini(settings::filePath(folder));
        settings::writeConnection(ini, {database, settings::defaultUser(), QString()});
    }

private slots:
    void initTestCase()
    {
        m_t = std::make_unique<testsupport::TestDb>();
        m_db = m_t->connect();
        QVERIFY(firstrun::createPassOfficeSchema(*m_db).isEmpty());
        m_source = m_share.filePath(QStringLiteral("Velcora.zip"));
        makeArchive(m_source, {file(QStringLiteral("Velcora"), "program 2.4", 0755)});
        m_db->execute(QStringLiteral("insert into OperFactors (DoUpdate, NewVersionPass, NewRequestPass) "
                                     "values ('2', ?, ?)"),
                      {m_source, m_share.filePath(QStringLiteral("Req.zip"))});
    }

    void formCreateShowsTheLocation_data()
    {
        QTest::addColumn<bool>("quellin");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("archive");
        QTest::newRow("Brisgow") << false << "Обновление программы \"Арвелит\""
                                 << "Velcora.zip";
        QTest::newRow("Quellin") << true << "Обновление программы \"АРМ Сервила\""
                                 << "Req.zip";
    }
    void formCreateShowsTheLocation()
    {
        QFETCH(bool, quellin);
        QFETCH(QString, caption);
        QFETCH(QString, archive);
        QTemporaryDir folder;
        makeProgramFolder(folder.path(), m_t->path());
        ScriptedMessages messages;
        TFNewVersion w(quellin ? updater::quellin() : brisgow(), messages, folder.path());
        QVERIFY(w.FormCreate());
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.Label7->text(), QStringLiteral("Путь к файлу обновлений:"));
        QCOMPARE(w.BBRenew->text(), QStringLiteral("Выполнить"));
        QCOMPARE(w.BBClose->text(), QStringLiteral("Выход"));
        QCOMPARE(w.DENew->text(), m_share.filePath(archive));
        QVERIFY(w.mode() == Mode::Folder);
        QCOMPARE(w.updater().archivePath(), QDir(folder.path()).filePath(archive));
        QVERIFY(w.font().bold());
    }

    void editedLocationIsUsed()
    {
        QTemporaryDir folder;
        makeProgramFolder(folder.path(), m_t->path());
        QTemporaryDir other;
        const QString edited = other.filePath(QStringLiteral("другое.zip"));
        makeArchive(edited, {file(QStringLiteral("Velcora"), "program 2.5", 0755)});
        WindowMessages messages;
        TFNewVersion w(brisgow(), messages, folder.path());
        QVERIFY(w.FormCreate());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        messages.window = &w;
        w.DENew->setText(edited);
        QTest::mouseClick(w.BBRenew, Qt::LeftButton);
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Обновление получено."),
                                                QStringLiteral("Разархивация завершена.")}));
        QCOMPARE(readAll(QDir(folder.path()).filePath(QStringLiteral("Velcora"))), QByteArray("program 2.5"));
        // During the run: no second press, no closing; after it both again.
        QCOMPARE(messages.renewEnabled, (QList<bool>{false, false}));
        QCOMPARE(messages.closeEnabled, (QList<bool>{false, false}));
        QCOMPARE(messages.closed, (QList<bool>{false, false}));
        QVERIFY(w.BBRenew->isEnabled());
        QVERIFY(w.BBClose->isEnabled());
        QVERIFY(w.PBar->value() > 0);
        QVERIFY(w.isVisible());
        w.BBClose->click();
        QVERIFY(!w.isVisible());
    }

    // A failed run, its archive kept: the button comes back all the same,
    // and the bar tells nothing of the refused run.
    void renewComesBackAfterAFailure()
    {
        QTemporaryDir folder;
        makeProgramFolder(folder.path(), m_t->path());
        QTemporaryDir other;
        const QString junk = other.filePath(QStringLiteral("Velcora.zip"));
        writeAll(junk, "no archive");
        // Damaged near its end: the test gets well under way first.
        const QString damaged = other.filePath(QStringLiteral("damaged.zip"));
        const QByteArray data = noise(400000);
        makeArchive(damaged, {file(QStringLiteral("Velcora"), data)}, "zip", "zip:compression=store");
        QByteArray bytes = readAll(damaged);
        const qsizetype at = bytes.indexOf(data.right(64));
        QVERIFY(at > 0);
        bytes[at] = char(bytes[at] ^ 0x01);
        writeAll(damaged, bytes);
        WindowMessages messages;
        TFNewVersion w(brisgow(), messages, folder.path());
        QVERIFY(w.FormCreate());
        w.show();
        messages.window = &w;
        QStringList starts;
        for (const QString& location : {QStringLiteral("/nonexistent/Velcora.zip"), junk, damaged}) {
            messages.clear();
            messages.renewEnabled.clear();
            w.DENew->setText(location);
            w.BBRenewClick();
            QVERIFY(!messages.renewEnabled.isEmpty());
            QVERIFY(!messages.renewEnabled.contains(true));
            QVERIFY(w.BBRenew->isEnabled());
            QVERIFY2(!w.PBar->isTextVisible(), qPrintable(w.PBar->text()));
            QCOMPARE(w.PBar->value(), 0);
            starts << messages.last().section(QLatin1Char(' '), 0, 1);
        }
        QCOMPARE(starts,
                 (QStringList{QStringLiteral("Не удалось"), QStringLiteral("Ошибка при"),
                              QStringLiteral("Архив ") + QDir(folder.path()).filePath("Velcora.zip")}));
    }

    // The workstation has already ended: the reason is shown in Russian with
    // the database, then the program ends.
    void failedConnectionIsShown()
    {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("missing.fdb"));
        makeProgramFolder(folder.path(), missing);
        ScriptedMessages messages;
        TFNewVersion w(brisgow(), messages, folder.path());
        QVERIFY(!w.FormCreate());
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
        QCOMPARE(messages.last(), QStringLiteral("Нет соединения с БД \"Таврен\"!\n"
                                                 "Файл базы данных не найден или не открывается.\n"
                                                 "База данных: ") +
                                      missing);
    }

    // A database without the settings row's table: the reason in Russian
    // before the program ends, the ACS without the pass office told apart
    // from a file of another kind. The database is only read: one in the
    // engine's read-only mode serves.
    void databaseOfAnotherKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: it serves
        QTest::newRow("no ACS tables") << "bare"
                                       << "Это не база данных системы Таврен: в ней нет таблиц CLITAB, "
                                          "OPERFACTORS. Проверьте параметры подключения к БД.";
        QTest::newRow("ACS without the pass office")
            << "acs"
            << "В базе данных нет таблицы OPERFACTORS. Запустите Ostrand.";
        QTest::newRow("read-only") << "readonly" << QString();
    }
    void databaseOfAnotherKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("base.fdb"));
        std::unique_ptr<testsupport::TestDb> acs;
        if (kind == QLatin1String("bare")) {
            db::ConnectParams p;
            p.database = path;
            db::Database::create(p);
        } else if (kind == QLatin1String("acs")) {
            acs = std::make_unique<testsupport::TestDb>();
            QVERIFY(QFile::copy(acs->path(), path));
        } else {
            m_db->disconnect();
            QVERIFY(QFile::copy(m_t->path(), path));
            m_db = m_t->connect();
            testsupport::setReadOnly(path);
        }
        makeProgramFolder(folder.path(), path);
        ScriptedMessages messages;
        TFNewVersion w(brisgow(), messages, folder.path());
        QCOMPARE(w.FormCreate(), reason.isEmpty());
        if (reason.isEmpty()) {
            QVERIFY(messages.shown.isEmpty());
            QCOMPARE(w.DENew->text(), m_source);
            return;
        }
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Нет соединения с БД \"Таврен\"!\n") + reason +
                                               QStringLiteral("\nБаза данных: ") + path});
    }

    // Two updaters started at once in one folder: the second is refused
    // before it touches anything (it would undo the first one's install);
    // once the first is gone, or was killed, the next one works.
    void secondUpdaterRefused_data()
    {
        QTest::addColumn<bool>("quellin"); // the second is the other build
        QTest::newRow("two of Brisgow") << false;
        QTest::newRow("Brisgow and Quellin") << true;
    }
    void secondUpdaterRefused()
    {
        QFETCH(bool, quellin);
        QTemporaryDir folder;
        makeProgramFolder(folder.path(), m_t->path());
        // The first one's install under way: its journal.
        const QString journal = QDir(folder.path()).filePath(journalName());
        {
            ScriptedMessages messages;
            auto first = std::make_unique<TFNewVersion>(brisgow(), messages, folder.path());
            QVERIFY(first->FormCreate());
            writeAll(journal, "dir %2E%2Fnew\n");
            const auto before = snapshot(folder.path());
            ScriptedMessages secondMessages;
            TFNewVersion second(quellin ? updater::quellin() : brisgow(), secondMessages, folder.path());
            QVERIFY(!second.FormCreate());
            QCOMPARE(secondMessages.texts(), QStringList{TFNewVersion::alreadyRunningText()});
            QCOMPARE(secondMessages.shown.first().kind, IMessages::Kind::Error);
            QCOMPARE(snapshot(folder.path()), before);
            QFile::remove(journal);
        }
        ScriptedMessages messages;
        TFNewVersion next(brisgow(), messages, folder.path());
        QVERIFY(next.FormCreate());
        QVERIFY(messages.shown.isEmpty());
    }

    // The program's start on a folder it cannot write: the folder is named
    // with the reason, not taken for one another updater holds (a lock file
    // left by a killed updater there included), nothing changes there and
    // the program ends.
    void readOnlyFolderIsNamed_data()
    {
        QTest::addColumn<bool>("quellin");
        QTest::addColumn<bool>("staleLock");
        QTest::newRow("Brisgow") << false << false;
        QTest::newRow("Quellin") << true << false;
        QTest::newRow("Brisgow, the lock of a killed updater there") << false << true;
    }
    void readOnlyFolderIsNamed()
    {
        QFETCH(bool, quellin);
        QFETCH(bool, staleLock);
        QTemporaryDir parent;
        // A blank and Cyrillic in the name, as "Program Files" and the like.
        const QString folder = parent.filePath(QStringLiteral("Пропуска АРМ"));
        QVERIFY(QDir().mkpath(folder));
        makeProgramFolder(folder, m_t->path());
        if (staleLock) {
            QProcess gone;
            gone.start(QStringLiteral("true"), {});
            QVERIFY(gone.waitForFinished());
            writeAll(QDir(folder).filePath(lockName()), QByteArray::number(gone.processId()) + "\nBrisgow\n" +
                                                            QSysInfo::machineHostName().toUtf8() + '\n' +
                                                            QSysInfo::machineUniqueId() + '\n' +
                                                            QSysInfo::bootUniqueId() + '\n');
        }
        const auto before = snapshot(folder);
        ScriptedMessages messages;
        int code = 0;
        {
            ReadOnlyFolder readOnly(folder);
            code = runProgram(quellin ? updater::quellin() : brisgow(), messages, folder);
        }
        QCOMPARE(code, kExitRefused);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
        QCOMPARE(messages.last(), QStringLiteral("Папка программы ") + folder +
                                      QStringLiteral(" недоступна для записи (нет доступа)!\nОбновление "
                                                     "невозможно: запустите программу обновления от имени "
                                                     "пользователя, которому разрешена запись в эту папку."));
        QCOMPARE(snapshot(folder), before);
    }

    // A program folder on a disk mounted read-only: no user can write it, so
    // the operator is told the disk, not advised another user.
    void readOnlyDiskIsNamed()
    {
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("Пропуска АРМ"));
        QVERIFY(QDir().mkpath(folder));
        makeProgramFolder(folder, m_t->path());
        const auto before = snapshot(folder);
        ReadOnlyMount readOnly(folder);
        if (!readOnly.mounted())
            QSKIP("no private mount namespace to mount the folder read-only in");
        ScriptedMessages messages;
        QCOMPARE(runProgram(brisgow(), messages, folder), kExitRefused);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
        QCOMPARE(messages.last(), QStringLiteral("Папка программы ") + folder +
                                      QStringLiteral(" находится на диске, доступном только для чтения!\n"
                                                     "Обновление невозможно, пока диск не подключен для "
                                                     "записи."));
        QCOMPARE(snapshot(folder), before);
    }

    // The program itself runs in a folder; a second updater started there
    // meanwhile is refused as another updater at work, and leaves the
    // folder as it was.
    void secondBesideTheRunningProgramRefused()
    {
        // A database of its own: the program's engine opens the file alone.
        testsupport::TestDb own;
        {
            std::unique_ptr<db::Database> d = own.connect();
            QVERIFY(firstrun::createPassOfficeSchema(*d).isEmpty());
            d->execute(QStringLiteral("insert into OperFactors (DoUpdate, NewVersionPass) values ('2', ?)"),
                       {m_source});
        }
        QTemporaryDir folder;
        makeProgramFolder(folder.path(), own.path());
        const QString program = folder.filePath(QStringLiteral("Brisgow"));
        QVERIFY(QFile::copy(QStringLiteral(BRISGOW_PROGRAM), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // Its lock names it once it holds the folder.
        const QString lock = QDir(folder.path()).filePath(lockName());
        QTRY_VERIFY_WITH_TIMEOUT(readAll(lock).startsWith(QByteArray::number(first.processId()) + '\n'),
                                 60000);
        const auto before = snapshot(folder.path());
        ScriptedMessages messages;
        QCOMPARE(runProgram(brisgow(), messages, folder.path()), kExitRefused);
        QCOMPARE(messages.texts(), QStringList{TFNewVersion::alreadyRunningText()});
        QCOMPARE(snapshot(folder.path()), before);
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }

    // The lock of an updater that was killed is taken over.
    void killedUpdatersLockTakenOver()
    {
        QTemporaryDir folder;
        makeProgramFolder(folder.path(), m_t->path());
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        // QLockFile's own form: process, program, host, machine, boot.
        writeAll(QDir(folder.path()).filePath(lockName()),
                 QByteArray::number(pid) + "\nBrisgow\n" + QSysInfo::machineHostName().toUtf8() + '\n' +
                     QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n');
        ScriptedMessages messages;
        TFNewVersion w(brisgow(), messages, folder.path());
        QVERIFY2(w.FormCreate(), qPrintable(messages.texts().join('\n')));
    }

    void commandTable()
    {
        QTemporaryDir folder;
        ScriptedMessages messages;
        TFNewVersion w(brisgow(), messages, folder.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        testsupport::checkCommands(&w,
                                   {
                                       {"BBRenew", {}, "Выполнить", "BBRenew"},
                                       {"BBClose", {}, "Выход", "BBClose"},
                                   },
                                   &messages);
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TstTFNewVersion)
#include "tst_tfnewversion.moc"
