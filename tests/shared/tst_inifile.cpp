// The shared settings file.
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Checks reading and writing of the settings file: Cyrillic names in CP1251, matching of names
// regardless of case, defaults for what is absent, and writes that either succeed or leave the old
// bytes alone. The tests lay out a file, act through IniFile or the settings functions, then look
// at the raw bytes as well as the values read back. Failing machines are played in forked
// children, because a file-size limit or a dropped root identity could not be undone in the test
// process. A child reports only by its exit code, and the parent then inspects the folder it left.
QByteArray cp1251(const char* utf8)
{
    return db::toCp1251(QString::fromUtf8(utf8));
}

// Gives an empty array when the file cannot be opened, so a caller cannot tell an unreadable file
// from an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The checks return from this helper only: after a failed one the calling test is marked failed
// but still runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
    f.close();
}

// How a write in a child process ended.
enum Written { Done = 0, Refused = 1, OtherError = 2, Crashed = 3 };

// Writes one key into the settings file from a child process that first
// limits itself as a failing machine would: a file-size limit stands for a
// full disk; when run as root the child gives up root's right to ignore
// file modes.
int writeInChild(const QString& path, const QString& value, bool fullDisk, bool asNobody)
{
    // The limits and the changed user apply to the child alone and vanish with it. The child
    // leaves through _exit on each path, so it never returns into its copy of the test runner and
    // runs none of the exit handlers inherited from the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        if (fullDisk) {
            // By default the signal for passing the size limit kills the process. Ignored, it lets
            // the write call fail with an error instead, which is how a full disk shows itself.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{16, 16};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The group goes first, since after setuid the process no longer has the right to change
        // it. A user other than root skips this, being bound by file modes already. If the rights
        // cannot be given up the row would prove nothing, so the child ends with Crashed, a result
        // no row expects.
        if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(Crashed);
        try {
            IniFile(path).writeString(QStringLiteral("LoginK"), QStringLiteral("Database"), value);
        } catch (const IniWriteError&) {
            _exit(Refused);
        } catch (...) {
            _exit(OtherError);
        }
        _exit(Done);
    }
    int status = 0;
    // The fork result is tested first because waitpid with -1 would wait for whichever child ends
    // next. A child killed by a signal has no exit code and counts as Crashed too.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return Crashed;
    return WEXITSTATUS(status);
}
} // namespace

// Tests that put files straight into m_dir share it for the whole run, so each takes a file name
// of its own. Tests that change modes or count what lies in a folder make a separate temporary
// folder.
class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void missingFileGivesDefaults()
    {
        const QString path = m_dir.filePath(QStringLiteral("none.ini"));
        IniFile ini(path);
        const auto c = settings::readConnection(ini);
        QCOMPARE(c.database, QStringLiteral("localhost:C:\\ZRN\\SKD\\tavren_db\\tavren.gdb"));
        QCOMPARE(c.user, QStringLiteral("SYSDBA"));
        QCOMPARE(c.password, QString());
        const auto p = settings::readParams(ini);
        QCOMPARE(p.manualCardEntry, false);
        QCOMPARE(p.testMode, false);
        QCOMPARE(p.photo, 0);
        QCOMPARE(p.service, QString());
        QCOMPARE(p.dismissedCardType, 4);
        QCOMPARE(settings::noStruct(ini), false);
        // Reading alone must not create the file, so this check has to stand before the first
        // write.
        QVERIFY(!QFile::exists(path));
        // The first write creates it.
        ini.writeString(QStringLiteral("Login"), QStringLiteral("Operator"), QStringLiteral("admin"));
        // A new IniFile is opened here so that the value comes from the disk and not from what the
        // writing object may hold.
        QCOMPARE(settings::lastOperator(IniFile(path)), QStringLiteral("admin"));
    }

    void cyrillicFileIsChangedAndKeepsTheRest()
    {
        const QString path = m_dir.filePath(QStringLiteral("Velcora.INI"));
        QByteArray text;
        text += "[LoginK]\r\nDatabase=srv:/db/acs.fdb\r\nUserName=SYSDBA\r\n";
        text += cp1251("[Считыватель]\r\nПорт=COM3\r\n");
        text += cp1251("[Params]\r\nРучной ввод=1\r\nТест=0\r\nPhoto=2\r\nВыбыл=7\r\n");
        text += cp1251("[ЧужаяСекция]\r\nКлюч=Значение с пробелами\r\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();

        IniFile ini(path);
        // Names match regardless of case, Cyrillic too.
        QCOMPARE(ini.readString(QStringLiteral("считыватель"), QStringLiteral("ПОРТ")),
                 QStringLiteral("COM3"));
        // The file spells these LoginK and Database; both the section and the key are asked for in
        // another case.
        QCOMPARE(ini.readString(QStringLiteral("loginK"), QStringLiteral("DATABASE")),
                 QStringLiteral("srv:/db/acs.fdb"));
        const auto p = settings::readParams(ini);
        QVERIFY(p.manualCardEntry);
        QCOMPARE(p.photo, 2);
        QCOMPARE(p.dismissedCardType, 7);

        // The letters before the S are Cyrillic, so this name only looks like Params and must not
        // match the Latin section.
        ini.writeString(QStringLiteral("ПАРАМS"), QStringLiteral("x"), QStringLiteral("y")); // a new section
        // The key is found under its other spelling and changed in place: the file's own Тест
        // stays, its value goes from 0 to 1, and no second line ТЕСТ= appears. The checks on the
        // raw bytes below rely on this.
        ini.writeBool(QStringLiteral("params"), QStringLiteral("ТЕСТ"), true); // existing key, other case
        ini.writeString(QStringLiteral("Считыватель"), QStringLiteral("Скорость"), QStringLiteral("9600"));

        const QByteArray after = readAll(path);
        QVERIFY(after.contains(cp1251("[ЧужаяСекция]")));
        QVERIFY(after.contains(cp1251("Ключ=Значение с пробелами")));
        QVERIFY(after.contains(cp1251("Скорость=9600")));
        QVERIFY(after.contains(cp1251("Тест=1")));
        QVERIFY(!after.contains(cp1251("ТЕСТ=")));
        QCOMPARE(after.count(cp1251("[Params]")), 1);
        // Sections keep their order.
        QVERIFY(after.indexOf("[LoginK]") < after.indexOf(cp1251("[Считыватель]")));
        QVERIFY(after.indexOf(cp1251("[Считыватель]")) < after.indexOf(cp1251("[ЧужаяСекция]")));
        // Four sections from the prepared text and the look-alike one added above make five.
        QCOMPARE(IniFile(path).sections().size(), 5);
        QCOMPARE(IniFile(path).readString(QStringLiteral("чужаясекция"), QStringLiteral("КЛЮЧ")),
                 QStringLiteral("Значение с пробелами"));
    }

    void connectionPasswordIsEncoded()
    {
        const QString path = m_dir.filePath(QStringLiteral("conn.ini"));
        IniFile ini(path);
        settings::writeConnection(
            ini, {QStringLiteral("/tmp/a.fdb"), QStringLiteral("SYSDBA"), QStringLiteral("masterkey")});
        const QString stored = ini.readString(QStringLiteral("LoginK"), QStringLiteral("Password"));
        // The nine characters of the password are stored as eighteen, two for one. The raw file is
        // then searched for the plain word, and reading the connection must give the word back.
        QCOMPARE(stored.size(), 18);
        QVERIFY(!readAll(path).contains("masterkey"));
        QCOMPARE(settings::readConnection(ini).password, QStringLiteral("masterkey"));
    }

    // A write that cannot finish leaves the old file whole and is reported;
    // a file that cannot be read is never written over.
    void safeSave_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<int>("written");
        QTest::newRow("writable") << 0777 << 0666 << false << int(Done);
        QTest::newRow("read-only folder") << 0555 << 0666 << false << int(Refused);
        // The folder would allow a new file to be put in place of the old one, yet the mode of the
        // file itself has to be respected.
        QTest::newRow("read-only file") << 0777 << 0444 << false << int(Refused);
        QTest::newRow("full disk") << 0777 << 0666 << true << int(Refused);
        QTest::newRow("unreadable file, writable folder") << 0777 << 0000 << false << int(Refused);
        QTest::newRow("unreadable file, read-only folder") << 0555 << 0000 << false << int(Refused);
    }

    void safeSave()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(bool, fullDisk);
        QFETCH(int, written);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        // A temporary folder is open to its owner only. When the tests run as root the child
        // becomes another user and must still pass through this folder, or even the writable row
        // would be refused.
        QVERIFY(chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
        const QString folder = top.filePath(QStringLiteral("exe"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/Velcora.INI");
        QByteArray old = "[LoginK]\r\nDatabase=srv:/db/acs.fdb\r\nUserName=SYSDBA\r\nPassword=3c19\r\n";
        old += cp1251("[Params]\r\nТест=1\r\nPhoto=2\r\n");
        writeFile(path, old);
        // Modes are set only after the content is written, the folder last, since a read-only mode
        // would stop an ordinary user from preparing the file.
        QVERIFY(chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(fileMode)) == 0);
        QVERIFY(chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(folderMode)) == 0);

        // The value has 212 characters, far above the 16 bytes the child may write, so in the full
        // disk row the write is cut off part way.
        const QString value = QStringLiteral("/новая/база/") + QString(200, QLatin1Char('x'));
        const int result = writeInChild(path, value, fullDisk, true);

        // The modes are put back before the first comparison of results: a failed comparison
        // leaves the function at once, and the folder must be readable for the checks and
        // removable afterwards.
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QCOMPARE(result, written);
        // Nothing is left beside the file.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Velcora.INI")});
        IniFile ini(path);
        if (written == Done) {
            QCOMPARE(ini.readString(QStringLiteral("LoginK"), QStringLiteral("Database")), value);
            QCOMPARE(ini.readString(QStringLiteral("Params"), QStringLiteral("Photo")), QStringLiteral("2"));
            QCOMPARE(QFileInfo(path).permissions() & QFileDevice::WriteOwner, QFileDevice::WriteOwner);
        } else {
            QCOMPARE(readAll(path), old);
        }
    }

    // An unreadable file gives the defaults to reads and refuses every kind
    // of write, in this process too.
    void unreadableFileIsNeverWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Velcora.INI"));
        // A folder under the file's name cannot be opened for reading even by root, so this case
        // needs neither modes nor a child process.
        QVERIFY(QDir().mkdir(path)); // there, but no file to read
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("LoginK"), QStringLiteral("UserName"), QStringLiteral("def")),
                 QStringLiteral("def"));
        QVERIFY_THROWS_EXCEPTION(
            IniWriteError, ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
        // Removing is refused as well, though no such key is known to exist: without the old
        // content there is nothing correct to write back.
        QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.deleteKey(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.eraseSection(QStringLiteral("a")));
        QVERIFY_THROWS_EXCEPTION(
            IniWriteError, settings::writeConnection(ini, {QStringLiteral("x"), QStringLiteral("y"), {}}));
        QVERIFY(QFileInfo(path).isDir());
    }

    // The connection is written in one go: a refused write changes none of
    // its keys.
    void connectionIsWrittenWhole()
    {
        QTemporaryDir top;
        QVERIFY(chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
        const QString path = top.filePath(QStringLiteral("Velcora.INI"));
        IniFile ini(path);
        settings::writeConnection(ini,
                                  {QStringLiteral("/a.fdb"), QStringLiteral("SYSDBA"), QStringLiteral("k")});
        const QByteArray before = readAll(path);
        // A full disk in a child: the whole new connection is refused.
        const pid_t pid = fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            // Eight bytes is just the length of the line [LoginK], so no whole connection can fit
            // under this limit.
            const rlimit limit{8, 8};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                IniFile child(path);
                settings::writeConnection(
                    child, {QStringLiteral("/b.fdb"), QStringLiteral("U"), QStringLiteral("p")});
            } catch (const IniWriteError&) {
                _exit(Refused);
            }
            _exit(Done);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), int(Refused));
        // The bytes are compared first, then the value through the object opened before the fork,
        // so neither a partly written file nor a changed database name passes.
        QCOMPARE(readAll(path), before);
        QCOMPARE(settings::readConnection(ini).database, QStringLiteral("/a.fdb"));
    }

    // The settings file of a folder is found in any letter case.
    void filePathInAnyCase_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("found");
        // With no file present the answer is the default name, the path where a first write would
        // put it.
        QTest::newRow("none yet") << QStringList() << "Velcora.INI";
        QTest::newRow("exact") << QStringList{QStringLiteral("Velcora.INI")} << "Velcora.INI";
        QTest::newRow("lower case") << QStringList{QStringLiteral("velcora.ini")} << "velcora.ini";
        QTest::newRow("upper case") << QStringList{QStringLiteral("VELCORA.INI")} << "VELCORA.INI";
        QTest::newRow("mixed case") << QStringList{QStringLiteral("VelCora.Ini")} << "VelCora.Ini";
        // Two files differing only in case need a file system that tells cases apart; the exact
        // name then wins over the other.
        QTest::newRow("exact beside another case")
            << QStringList{QStringLiteral("velcora.ini"), QStringLiteral("Velcora.INI")} << "Velcora.INI";
        // The whole name has to match: a longer name that merely contains it is passed over and
        // the default is given.
        QTest::newRow("other files only")
            << QStringList{QStringLiteral("Velcora.INI.bak"), QStringLiteral("xVelcora.INI")}
            << "Velcora.INI";
    }

    void filePathInAnyCase()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        QTemporaryDir dir;
        // Each file stores its own name as UserName, so the value read at the end tells which file
        // was really opened.
        for (const QString& name : present)
            writeFile(dir.filePath(name), "[LoginK]\r\nUserName=" + name.toLatin1() + "\r\n");
        QCOMPARE(settings::filePath(dir.path()), dir.filePath(found));
        // A folder given with a trailing slash must lead to the same path, without a doubled
        // slash.
        QCOMPARE(settings::filePath(dir.path() + QLatin1Char('/')), dir.filePath(found));
        // In the rows where the default name is given for lack of a file there is nothing to open,
        // so only the path is checked.
        if (present.contains(found))
            QCOMPARE(IniFile(settings::filePath(dir.path()))
                         .readString(QStringLiteral("loginK"), QStringLiteral("username")),
                     found);
    }

    void failedWriteThrows()
    {
        // Opening an object on a path with missing folders is no error; the first write reports
        // it.
        IniFile ini(m_dir.filePath(QStringLiteral("no/such/folder/x.ini")));
        QVERIFY_THROWS_EXCEPTION(
            IniWriteError, ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
