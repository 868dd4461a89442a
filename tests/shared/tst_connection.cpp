// Connecting at start-up from the settings file, asking once for the
// connection when it fails, on real embedded databases.

#include "shared/TFCParam.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace
{

// With the escapes resolved this is \\server\share\acs.fdb, a path on a network share. The rows
// that do try to connect to it expect a failure.
const QString kSharePath = QStringLiteral("\\\\server\\share\\acs.fdb");

// The calling thread stops bypassing file permissions, as a program that
// does not run as root (nothing changes for one that does not).
void dropFileCapabilities()
{
    // Process id 0 means the calling thread. Version 3 of the interface describes each capability
    // set with two 32-bit words, hence the two data elements below; a single one would be written
    // past its end.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // When the current sets can't be read nothing is changed, so capset is never given the zeroed
    // data, which would drop every capability.
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    // Both capabilities have numbers below 32, so their bits lie in the first word. Only the
    // effective set is cleared, and the raw system call acts on the calling thread alone, so the
    // caller runs this on a thread it can throw away.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    ::syscall(SYS_capset, &header, data);
}

} // namespace

// Each test writes its own settings file into a temporary directory, then runs the start-up code
// with hooks or a callback in place of the user, and with messages that are recorded instead of
// shown. Only the fixture database is shared: connectOrAsk attaches to it,
// reasonsByTheEnginesCodes works on a copy because it spoils the file, and the dialog test uses
// nothing but its path.
class TstConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_fixture = std::make_unique<testsupport::TestDb>(); }
    void cleanupTestCase() { m_fixture.reset(); }

    void connectOrAsk_data();
    void connectOrAsk();
    void dialogShowsTheSettingsAndTheError();
    void reasonsByTheEnginesCodes_data();
    void reasonsByTheEnginesCodes();

private:
    std::unique_ptr<testsupport::TestDb> m_fixture;
};

void TstConnection::connectOrAsk_data()
{
    // The stored and dialog values are keys of the path map in connectOrAsk, except for "none" and
    // "cancel", which decide how the ask hook behaves.
    QTest::addColumn<QString>("stored");     // "good", "bad" or "share"
    QTest::addColumn<QString>("dialog");     // "none", "cancel", "good", "bad", "share"
    QTest::addColumn<bool>("warnSharePath"); // the workstation's rule
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("asked");
    // The keys of the paths passed to the connect hook, in call order. A path that is warned about
    // and not tried must be missing here.
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<QStringList>("shown");

    const QString noConnection = connection::noConnectionText();
    const QString share = connection::sharePathText();
    // The dialog column is "cancel" although the dialog must stay closed: if it opened by mistake,
    // the count of 1 would differ from the expected 0.
    QTest::newRow("stored path works")
        << "good"
        << "cancel" << true << true << 0 << QStringList{"good"} << QStringList{};
    // With no ask hook the failure is told only by the result: nothing is asked and no message is
    // shown.
    QTest::newRow("no dialog to ask") << "bad"
                                      << "none" << false << false << 0 << QStringList{"bad"} << QStringList{};
    QTest::newRow("dialog cancelled")
        << "bad"
        << "cancel" << false << false << 1 << QStringList{"bad"} << QStringList{};
    QTest::newRow("dialog corrects it")
        << "bad"
        << "good" << false << true << 1 << QStringList{"bad", "good"} << QStringList{};
    // The first failure goes to the dialog and the second to an error message. That is why two
    // failed attempts give one message, and there is no second question.
    QTest::newRow("dialog still wrong")
        << "bad"
        << "bad" << false << false << 1 << QStringList{"bad", "bad"} << QStringList{noConnection};
    // The stored share path is warned about and skipped, so the only attempt is the one with the
    // path the dialog gave.
    QTest::newRow("share path asked at once")
        << "share"
        << "good" << true << true << 1 << QStringList{"good"} << QStringList{share};
    // The stored path brings a warning and the dialog without an attempt. The same path coming
    // from the dialog brings a second warning but is tried, and its failure brings the error: one
    // attempt, three messages.
    QTest::newRow("share path from the dialog is tried")
        << "share"
        << "share" << true << false << 1 << QStringList{"share"} << QStringList{share, share, noConnection};
    // With the rule off, a share path goes the way of any other bad path: it is tried, it fails,
    // the dialog is asked, and cancelling it shows nothing.
    QTest::newRow("share path tried where not warned")
        << "share"
        << "cancel" << false << false << 1 << QStringList{"share"} << QStringList{};
}

void TstConnection::connectOrAsk()
{
    QFETCH(QString, stored);
    QFETCH(QString, dialog);
    QFETCH(bool, warnSharePath);
    QFETCH(bool, connected);
    QFETCH(int, asked);
    QFETCH(QStringList, attempts);
    QFETCH(QStringList, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Read in both directions: by key to fill the settings, and by value in the connect hook to
    // name the path that was tried. The three paths must therefore differ.
    const QMap<QString, QString> paths{{QStringLiteral("good"), m_fixture->path()},
                                       {QStringLiteral("bad"), dir.filePath(QStringLiteral("missing.fdb"))},
                                       {QStringLiteral("share"), kSharePath}};
    IniFile ini(dir.filePath(settings::fileName()));
    settings::writeConnection(ini, {paths[stored], QStringLiteral("SYSDBA"), QString()});

    db::Database database;
    ScriptedMessages messages;
    QStringList tried;
    int askedCount = 0;
    connection::Hooks h;
    // The hook returns nothing, so a failed connection can reach connectOrAsk only as an
    // exception. The attempt is recorded before connecting, so that failed ones are counted too.
    h.connect = [&](const db::ConnectParams& p) {
        tried << paths.key(p.database);
        database.disconnect();
        database.connect(p);
    };
    // For "none" the hook stays empty, which is how a program without a dialog presents itself.
    if (dialog != QLatin1String("none"))
        h.ask = [&](const QString&) {
            ++askedCount;
            if (dialog == QLatin1String("cancel"))
                return false;
            // The answer travels through the settings file, not through the return value: true
            // only says that there is something new to try. The row "dialog corrects it" expects
            // its second attempt to use this path.
            settings::writeConnection(ini, {paths[dialog], QStringLiteral("SYSDBA"), QString()});
            return true;
        };
    h.warnSharePath = warnSharePath;

    QCOMPARE(connection::connectOrAsk(ini, messages, h), connected);
    // The result is checked against the real connection too, so a true returned without an
    // attached database would fail here.
    QCOMPARE(database.connected(), connected);
    QCOMPARE(askedCount, asked);
    QCOMPARE(tried, attempts);
    // The error names the reason of the failure on its second line.
    QCOMPARE(messages.texts().size(), shown.size());
    // The sizes were compared first, so the index is valid in both lists.
    for (int i = 0; i < shown.size(); ++i) {
        const auto& s = messages.shown[i];
        if (shown[i] == connection::noConnectionText()) {
            // Besides the fixed first line there must be a line break and at least one more
            // character. The wording of the reason is left to reasonsByTheEnginesCodes.
            QVERIFY2(s.text.startsWith(shown[i] + QLatin1Char('\n')) && s.text.size() > shown[i].size() + 1,
                     qPrintable(s.text));
            QCOMPARE(s.kind, IMessages::Kind::Error);
        } else {
            QCOMPARE(s.text, shown[i]);
            QCOMPARE(s.kind, IMessages::Kind::Warning);
        }
    }
}

// The reason the dialog and the error give for four ordinary failures,
// told by the engine's codes: the database held by another process, a file
// the user may not read, one he may read but not write, a file of an older
// on-disk structure.
void TstConnection::reasonsByTheEnginesCodes_data()
{
    // The kind selects how the test spoils or occupies the copied file; the reason is the whole
    // text that the ask hook must receive.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("in use by another process")
        << "in use"
        << QStringLiteral("База данных используется другой программой: её файл открыт другим процессом "
                          "этого компьютера. Закройте ту программу и подключитесь снова.");
    QTest::newRow("file without read permission")
        << "no permission"
        << QStringLiteral("Нет прав на чтение файла базы данных у пользователя, под которым работает "
                          "программа или сервер базы данных. Проверьте права доступа к файлу.");
    QTest::newRow("file without write permission")
        << "read only"
        << QStringLiteral("Нет прав на запись в файл базы данных у пользователя, под которым работает "
                          "программа или сервер базы данных: файл можно только читать. Проверьте права "
                          "доступа к файлу.");
    // The 11.0 in the text comes from the bytes the test writes into the header. The 12.2 is the
    // structure expected of the engine the tests run with, so this row is tied to that engine.
    QTest::newRow("older on-disk structure")
        << "older"
        << QStringLiteral("Файл базы данных старого формата (ODS 11.0): его создала прежняя версия сервера "
                          "Firebird, а эта работает с форматом ODS 12.2. Переведите базу на новый формат: "
                          "сделайте резервную копию утилитой gbak прежней версии и восстановите её этой.");
}

void TstConnection::reasonsByTheEnginesCodes()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("acs.fdb"));
    // Each row gets a fresh copy, since changed permissions or a changed header would spoil the
    // shared fixture for the rows that follow.
    QVERIFY(QFile::copy(m_fixture->path(), path));
    // A copied file takes over the permissions of its source. Setting them gives all rows the same
    // start, and the owner's write right is needed to patch the header.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // Declared outside the branch so that the process keeps the database open until the connection
    // attempt is over.
    QProcess holder;
    if (kind == QLatin1String("in use")) {
        // Another program works on the database with its own engine.
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
        QVERIFY(holder.waitForStarted());
        // A started process has not necessarily opened the database yet. The answer to a query
        // proves that it has, so the attempt below can't come too early.
        holder.write("select 'attached' from RDB$DATABASE;\n");
        QByteArray said;
        // Output may arrive in pieces, so it is collected until the word stands at the start of a
        // line, as a result row does. The loop also ends when nothing more comes for 30 seconds or
        // the process quits; the check after it then prints what was said.
        while (!said.contains("\nattached") && holder.waitForReadyRead(30000))
            said += holder.readAll();
        QVERIFY2(said.contains("\nattached"), said.constData());
    } else if (kind == QLatin1String("no permission")) {
        // An empty set takes away all rights, the owner's included.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    } else if (kind == QLatin1String("read only")) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    } else {
        // The header's on-disk structure as an older engine wrote it: 11.0.
        QFile file(path);
        // ReadWrite keeps the existing contents, where WriteOnly alone would truncate the file.
        // The file object is closed at the end of this branch, so the bytes are written out before
        // the engine opens the database.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(18));
        QCOMPARE(file.write(QByteArray::fromHex("0b80")), qint64(2));
    }

    IniFile ini(dir.filePath(settings::fileName()));
    settings::writeConnection(ini, {path, QStringLiteral("SYSDBA"), QString()});
    ScriptedMessages messages;
    QStringList reasons;
    // Starts as true so that the final check can pass only if the call really returned false.
    bool connected = true;
    // On a thread of its own: a file the user may not read stays so for a
    // test run as root.
    std::thread([&] {
        // This has to come before the engine opens the file and on the same thread, because the
        // capabilities are dropped for this thread only. The other two rows don't depend on
        // permissions.
        if (kind == QLatin1String("no permission") || kind == QLatin1String("read only"))
            dropFileCapabilities();
        db::Database database;
        connection::Hooks h;
        h.connect = [&](const db::ConnectParams& p) { database.connect(p); };
        // Keeps the reason and declines, which ends connectOrAsk after a single attempt. That is
        // why the connect hook needs no disconnect here.
        h.ask = [&](const QString& why) {
            reasons << why;
            return false;
        };
        connected = connection::connectOrAsk(ini, messages, h);
    }).join();
    // The thread has been joined, so the variables it filled by reference can be read without a
    // lock. The checks stand here because a failing one returns from the function it is in, which
    // inside the thread would be the lambda.
    QVERIFY(!connected);
    QCOMPARE(reasons, QStringList{reason});
    // Only the "in use" row started the process. Closing its input lets it end by itself, and
    // waiting for that releases the database before the temporary directory is removed.
    if (holder.state() != QProcess::NotRunning) {
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
    }
}

void TstConnection::dialogShowsTheSettingsAndTheError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile ini(dir.filePath(settings::fileName()));
    settings::writeConnection(
        ini, {QStringLiteral("10.0.0.1:/acs.fdb"), QStringLiteral("OPER"), QStringLiteral("секрет")});
    ScriptedMessages messages;
    QString label, base, user, password, section;
    // The callback takes the user's place: it receives the filled dialog, reads the fields before
    // changing any of them, then edits the path and presses OK. Its result tells askConnection
    // whether the dialog was accepted.
    const bool ok = connection::askConnection(ini, messages, nullptr, [&](TFCParam& dlg) {
        label = dlg.LError->text();
        base = dlg.EBase->text();
        user = dlg.EUser->text();
        password = dlg.EPass->text();
        section = dlg.Sect;
        dlg.EBase->setText(m_fixture->path());
        dlg.BBOK->click();
        return dlg.result() == QDialog::Accepted;
    });
    QVERIFY(ok);
    QCOMPARE(label, QStringLiteral("Нет соединения с БД \"Таврен\"!  Укажите параметры подключения:"));
    QCOMPARE(base, QStringLiteral("10.0.0.1:/acs.fdb"));
    QCOMPARE(user, QStringLiteral("OPER"));
    QCOMPARE(password, QStringLiteral("секрет"));
    QCOMPARE(section, QStringLiteral("LoginK"));
    // Read back from the settings and not from the dialog, which proves that accepting it stored
    // the edited path.
    QCOMPARE(settings::readConnection(ini).database, m_fixture->path());
    QVERIFY(messages.shown.isEmpty());
}

QTEST_MAIN(TstConnection)
#include "tst_connection.moc"
