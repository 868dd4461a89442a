// Fetching the archive: over HTTP from a responder on 127.0.0.1 (good,
// missing, redirected, cut short, no archive) and from a network folder
// (missing, present, over a kept failed archive), wherever the working
// directory is; a full disk and a read-only program folder. A failed fetch
// leaves the program folder byte for byte as it was.
#include "shared/messages.h"
#include "updater/build.h"
#include "updater/updater.h"
#include "updatersupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <sys/socket.h>

using namespace updater;
using namespace updatertest;

namespace
{

// A small HTTP responder on 127.0.0.1: each path has its answer, sent whole
// or cut after some bytes of its body.
class Responder : public QObject
{
public:
    // The order of the fields matters, because the answers are written as brace lists: head, body,
    // cutAfter, reset. Fields left out keep their defaults, so a plain answer goes out whole and
    // ends in an orderly way.
    struct Answer {
        QByteArray head; // status line and headers, without the empty line
        QByteArray body;
        qsizetype cutAfter = -1; // bytes of the body sent before the connection is closed
        bool reset = false;      // closed by a reset, not by an orderly end
    };
    // Keyed by the path as it stands in the request line, leading slash included. A path without
    // an entry gets the 404 built in serve().
    QHash<QByteArray, Answer> answers;
    // Raw request heads in order of arrival, so after a run the last one belongs to that run's
    // final request, redirects included.
    QList<QByteArray> requests;

    Responder()
    {
        // Port 0 lets the system pick a free port, which url() then asks the server for.
        m_server.listen(QHostAddress::LocalHost, 0);
        // One signal may stand for several waiting connections, hence the loop. The responder has
        // no thread of its own: it answers only while the fetch under test keeps this thread's
        // events running.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        });
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }

    // The length is taken from the whole body. Setting cutAfter on the result later therefore
    // makes the answer promise more than it sends, which the /short and /cut answers rely on.
    static Answer ok(const QByteArray& body, const QByteArray& type = "application/octet-stream")
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: " + type +
                    "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close",
                body};
    }

private:
    void serve(QTcpSocket* s)
    {
        // Each connection serves one request.
        QByteArray got = m_got.take(s) + s->readAll();
        if (!got.contains("\r\n\r\n")) {
            m_got.insert(s, got);
            return;
        }
        requests << got;
        // "GET /good.zip HTTP/1.1" split at spaces has the path as its second piece. With no
        // second piece value() gives an empty path, which ends in the 404 as well.
        const QByteArray path = got.split(' ').value(1);
        const Answer a = answers.value(
            path, {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close", "not found"});
        // Only the body is cut; the status line and headers go out in full, so the client learns
        // the announced length before the connection ends.
        s->write(a.head + "\r\n\r\n" + (a.cutAfter < 0 ? a.body : a.body.left(a.cutAfter)));
        if (a.reset) {
            // abort() throws away what Qt still buffers, so the bytes are handed to the system
            // first. Linger switched on with a time of zero then turns the close into a reset
            // instead of an orderly end.
            s->flush();
            const linger now{1, 0};
            ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            s->abort();
            s->deleteLater();
            return;
        }
        // Unlike abort(), this closes only after the buffered answer has been written, so a short
        // body here is short by cutAfter alone.
        s->disconnectFromHost();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    QTcpServer m_server;
    // Holds unfinished request heads only; serve() removes an entry as soon as more bytes arrive
    // for its socket.
    QHash<QTcpSocket*, QByteArray> m_got;
};

// A stand-alone program folder for one test, removed with the object. The text "program 2.3" is
// what a successful update turns into "program 2.4", and what snapshots must find unchanged after
// a failure.
struct Program {
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString archive() const { return dir.filePath(QStringLiteral("Velcora.zip")); }
    Program()
    {
        writeAll(dir.filePath(QStringLiteral("Velcora")), "program 2.3");
        writeAll(dir.filePath(QStringLiteral("Velcora.INI")), "[LoginK]\r\n");
    }
};

// Built in a temporary folder and handed out as bytes, so one archive serves both the responder
// and the network folder tests. unwritableFolder() counts on it being larger than 64 KiB, or its
// full disk would not be hit.
QByteArray goodArchive()
{
    QTemporaryDir d;
    const QString path = d.filePath(QStringLiteral("a.zip"));
    makeArchive(path, {file(QStringLiteral("Velcora"), "program 2.4", 0755),
                       file(QStringLiteral("data/блок.bin"), noise(200000))});
    return readAll(path);
}

const QString kGot = QStringLiteral("Обновление получено.");
const QString kDone = QStringLiteral("Разархивация завершена.");
// Stands alone when kNotFound was shown before it; otherwise a line break and the reason follow in
// the same message.
const QString kFailed = QStringLiteral("Не удалось обновить файл!");
const QString kNotFound = QStringLiteral("Файл обновления по указанному пути не найден!");

} // namespace

class TstFetch : public QObject
{
    Q_OBJECT

    Responder m_http;
    // Made with the test object, before any test function runs. The data rows and answers take
    // their sizes from it, so expected counts match what is sent.
    QByteArray m_archive = goodArchive();

private slots:
    // Runs once before the tests and their data functions. The answers are only read afterwards,
    // so the order of the tests does not matter.
    void initTestCase()
    {
        using A = Responder::Answer;
        m_http.answers["/good.zip"] = Responder::ok(m_archive);
        // The target is relative and has to be resolved against the responder's own address;
        // /twice below gives an absolute one and leads here, making a chain of two.
        m_http.answers["/moved"] = A{"HTTP/1.1 302 Found\r\nLocation: /good.zip\r\nContent-Length: 0", {}};
        m_http.answers["/twice"] =
            A{"HTTP/1.1 301 Moved Permanently\r\nLocation: " + m_http.url("/moved").toUtf8() +
                  "\r\nContent-Length: 0",
              {}};
        m_http.answers["/302"] = A{"HTTP/1.1 302 Found\r\nContent-Length: 5\r\nConnection: close", "moved"};
        // The target leaves HTTP, so the redirect must not be followed and the 302 itself is
        // reported.
        m_http.answers["/302-ftp"] =
            A{"HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x.zip\r\nContent-Length: 0", {}};
        m_http.answers["/500"] =
            A{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close", "error"};
        m_http.answers["/short"] = Responder::ok(m_archive);
        // Half the body and then an orderly close, while /cut below sends a third and ends in a
        // reset: two different ways for a transfer to break off.
        m_http.answers["/short"].cutAfter = m_archive.size() / 2;
        // One chunk holds the whole archive: its size in hexadecimal, the bytes, then the zero
        // chunk that marks the end. A body of 200000 bytes would begin with "30d40".
        QByteArray chunked = QByteArray::number(m_archive.size(), 16) + "\r\n" + m_archive + "\r\n0\r\n\r\n";
        m_http.answers["/cut"] = Responder::ok(m_archive);
        m_http.answers["/cut"].cutAfter = m_archive.size() / 3;
        m_http.answers["/cut"].reset = true;
        // The third value is cutAfter. It counts bytes of the framed text, so the cut falls inside
        // the only chunk and the closing zero chunk is never sent.
        m_http.answers["/cut-chunked"] =
            A{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked", chunked, chunked.size() / 2};
        m_http.answers["/chunked"] =
            A{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close", chunked};
        m_http.answers["/page"] =
            Responder::ok("<html><body><h1>Moved</h1><a href=\"/x\">here</a></body></html>", "text/html");
        m_http.answers["/empty"] = Responder::ok({});
    }

    void httpGood_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("200") << m_http.url("/good.zip");
        QTest::newRow("a redirect to 200") << m_http.url("/moved");
        QTest::newRow("two redirects") << m_http.url("/twice");
        QTest::newRow("chunked") << m_http.url("/chunked");
        // The scheme of an address is not case-sensitive, so capitals must work like the usual
        // form.
        QTest::newRow("HTTP in capitals") << m_http.url("/good.zip").replace(QStringLiteral("http"), "HTTP");
        QTest::newRow("no scheme") << m_http.url("/good.zip").mid(7);
    }
    void httpGood()
    {
        QFETCH(QString, location);
        Program p;
        // The working directory is elsewhere: nothing lands there.
        QTemporaryDir elsewhere;
        // The working directory belongs to the whole process, so it is remembered here and put
        // back after the run.
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        ScriptedMessages messages;
        Updater u(brisgow(), p.path(), messages);
        // The bytes the fetch stage reached.
        QString stage;
        qint64 last = 0;
        u.hooks().progress.caption = [&](const QString& caption) { stage = caption; };
        // Progress is counted only under the fetch caption, so values reported in another stage
        // cannot overwrite the count. The last one must equal the archive's full size.
        u.hooks().progress.value = [&](qint64 done) {
            if (stage == QStringLiteral("Получение файла"))
                last = done;
        };
        const bool done = u.run(Mode::Http, location);
        // Put back before the first check on the result: a failed QVERIFY returns at once and
        // would leave later tests in a folder that is about to be deleted.
        QDir::setCurrent(cwd);
        QVERIFY2(done, qPrintable(messages.texts().join('\n')));
        QCOMPARE(messages.texts(), (QStringList{kGot, kDone}));
        QCOMPARE(last, qint64(m_archive.size()));
        QCOMPARE(readAll(QDir(p.path()).filePath(QStringLiteral("Velcora"))), QByteArray("program 2.4"));
        QVERIFY(!QFileInfo::exists(p.archive()));
        QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // The request names the program.
        QVERIFY(
            m_http.requests.last().contains("User-Agent: " + QCoreApplication::applicationName().toUtf8()));
    }

    // The reason follows on the next line, in Russian. A body cut short is
    // told by Qt as a closed connection or not at all (then by its length):
    // which of the two is the race's, so a row takes both. A reset may
    // drop bytes already sent: the count received is then any.
    void httpFailed_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("keptArchive"); // an earlier failed archive lies there
        // The reason, or reasons between "|"; "#" stands for any count.
        QTest::addColumn<QString>("reason");
        QTest::newRow("404") << m_http.url("/none.zip") << false
                             << QStringLiteral("Файл на сервере не найден (HTTP 404).");
        QTest::newRow("500") << m_http.url("/500") << false
                             << QStringLiteral("Ошибка на сервере (HTTP 500).");
        QTest::newRow("302 without a target")
            << m_http.url("/302") << false << QStringLiteral("Сервер ответил кодом 302 вместо файла.");
        QTest::newRow("302 to ftp") << m_http.url("/302-ftp") << false
                                    << QStringLiteral("Сервер ответил кодом 302 вместо файла.");
        QTest::newRow("cut mid-body") << m_http.url("/cut") << false
                                      << QStringLiteral("Сервер закрыл соединение до конца передачи.|"
                                                        "Получено # байт из %1.")
                                             .arg(m_archive.size());
        // The halves use the same integer division as cutAfter, so the count is exact: an archive
        // of 200501 bytes would give "Получено 100250 байт из 200501." The kept archive must
        // outlive the broken transfer.
        QTest::newRow("shorter than its length")
            << m_http.url("/short") << true
            << QStringLiteral("Сервер закрыл соединение до конца передачи.|Получено %1 байт из %2.")
                   .arg(m_archive.size() / 2)
                   .arg(m_archive.size());
        QTest::newRow("empty location") << QString() << false << QStringLiteral("Неверный адрес: http://");
        // The ending .invalid is reserved and never names a real host, so the lookup fails on any
        // network.
        QTest::newRow("unknown host") << QStringLiteral("http://update.invalid/Velcora.zip") << true
                                      << QStringLiteral("Сервер update.invalid не найден.");
        // Port 1 on the local machine is expected to have no listener, so the connection is
        // refused without leaving the machine.
        QTest::newRow("nothing listens") << QStringLiteral("http://127.0.0.1:1/Velcora.zip") << false
                                         << QStringLiteral("Сервер 127.0.0.1 отказал в соединении.");
    }
    void httpFailed()
    {
        QFETCH(QString, location);
        QFETCH(bool, keptArchive);
        QFETCH(QString, reason);
        Program p;
        if (keptArchive)
            writeAll(p.archive(), "a damaged archive of an earlier try");
        // Taken after the kept archive is written, so the final comparison also proves that a
        // failed fetch neither replaces nor removes it.
        const auto before = snapshot(p.path());
        ScriptedMessages messages;
        QVERIFY(!Updater(brisgow(), p.path(), messages).run(Mode::Http, location));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
        const QString said = messages.last();
        QVERIFY2(said.startsWith(kFailed + QLatin1Char('\n')), qPrintable(said));
        // Skips the fixed first line and its line break, leaving the reason alone to be matched as
        // a whole.
        const QString why = said.mid(kFailed.size() + 1);
        const QStringList reasons = reason.split(QLatin1Char('|'));
        QVERIFY2(std::any_of(reasons.cbegin(), reasons.cend(),
                             [&](const QString& r) {
                                 // Escaping comes first, so that dots and brackets as in "(HTTP
                                 // 404)." match only themselves. It also turns "#" into "\#",
                                 // which is why that form is replaced. "Получено # байт из 900."
                                 // then accepts "Получено 300 байт из 900." but no other text
                                 // around it.
                                 QString pattern = QRegularExpression::escape(r);
                                 pattern.replace(QStringLiteral("\\#"), QStringLiteral("\\d+"));
                                 return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                                     .match(why)
                                     .hasMatch();
                             }),
                 qPrintable(said));
        QCOMPARE(snapshot(p.path()), before);
    }

    // A page or an empty body that came with 200 is fetched; as an archive it
    // does not open, and it stays until the next fetch replaces it.
    void httpNoArchive_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("an HTML page") << m_http.url("/page");
        QTest::newRow("an empty body") << m_http.url("/empty");
    }
    void httpNoArchive()
    {
        QFETCH(QString, location);
        Program p;
        auto before = snapshot(p.path());
        ScriptedMessages messages;
        Updater u(brisgow(), p.path(), messages);
        QVERIFY(!u.run(Mode::Http, location));
        // Two messages show where the run stopped: the fetch reported success, then opening the
        // archive failed.
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(messages.texts().first(), kGot);
        QVERIFY(messages.last().startsWith(QStringLiteral("Ошибка при открытии архива ") + p.archive()));
        auto after = snapshot(p.path());
        // Removing the entry both proves that the fetched file was kept and leaves the rest of the
        // folder to be compared with the earlier state.
        QVERIFY(after.remove(QStringLiteral("Velcora.zip")));
        QCOMPARE(after, before);

        messages.clear();
        // The same Updater runs again over the kept file, so neither that file nor the earlier
        // failure may stand in the way. The messages were cleared to count this run alone.
        QVERIFY(u.run(Mode::Http, m_http.url("/good.zip")));
        QCOMPARE(messages.texts(), (QStringList{kGot, kDone}));
    }

    // A chunked body has no announced length, and Qt does not always tell a
    // connection closed before the last chunk from a finished body. What is
    // fetched then is a cut archive that does not open: the program's files
    // stay as they were either way.
    void httpChunkedCut()
    {
        Program p;
        const auto before = snapshot(p.path());
        ScriptedMessages messages;
        QVERIFY(!Updater(brisgow(), p.path(), messages).run(Mode::Http, m_http.url("/cut-chunked")));
        // Either the fetch noticed the break and failed, or it took the body as finished and the
        // archive would not open.
        QVERIFY2(messages.last().startsWith(kFailed + QLatin1Char('\n')) ||
                     messages.last().startsWith(QStringLiteral("Ошибка при открытии архива ") + p.archive()),
                 qPrintable(messages.last()));
        auto after = snapshot(p.path());
        // The result is not checked here, because the archive is present only in the second of the
        // two outcomes.
        after.remove(QStringLiteral("Velcora.zip"));
        QCOMPARE(after, before);
    }

    void folder_data()
    {
        QTest::addColumn<bool>("keptArchive");
        QTest::newRow("present") << false;
        QTest::newRow("over a kept failed archive") << true;
    }
    void folder()
    {
        QFETCH(bool, keptArchive);
        Program p;
        QTemporaryDir share;
        // The source has a subfolder, Cyrillic letters, a space and another ending, so the run has
        // to use the path as given and cannot count on the name Velcora.zip.
        const QString source = share.filePath(QStringLiteral("обновление/Velcora 2.4.rar"));
        writeAll(source, m_archive);
        if (keptArchive)
            writeAll(p.archive(), "a damaged archive of an earlier try");
        QTemporaryDir elsewhere;
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        ScriptedMessages messages;
        const bool done = Updater(brisgow(), p.path(), messages).run(Mode::Folder, source);
        QDir::setCurrent(cwd);
        QVERIFY(done);
        QCOMPARE(messages.texts(), (QStringList{kGot, kDone}));
        QCOMPARE(readAll(QDir(p.path()).filePath(QStringLiteral("Velcora"))), QByteArray("program 2.4"));
        QVERIFY(!QFileInfo::exists(p.archive()));
        // The source is copied, not moved: other workstations may need the same file.
        QCOMPARE(readAll(source), m_archive);
        QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void folderSourceMissing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/share/Velcora.zip");
        // This path exists but is no file, and must be reported just like a missing one.
        QTest::newRow("a folder") << QDir::tempPath();
        QTest::newRow("empty") << QString();
    }
    void folderSourceMissing()
    {
        QFETCH(QString, source);
        Program p;
        // An older archive lies ready, yet the run must stop at the failed fetch: it may neither
        // unpack this file nor touch it.
        writeAll(p.archive(), "a damaged archive of an earlier try");
        const auto before = snapshot(p.path());
        ScriptedMessages messages;
        QVERIFY(!Updater(brisgow(), p.path(), messages).run(Mode::Folder, source));
        QCOMPARE(messages.texts(), (QStringList{kNotFound, kFailed}));
        QCOMPARE(snapshot(p.path()), before);
    }

    void unwritableFolder_data()
    {
        QTest::addColumn<bool>("http");
        QTest::addColumn<bool>("full"); // else read-only
        QTest::newRow("download, full disk") << true << true;
        QTest::newRow("copy, full disk") << false << true;
        QTest::newRow("download, read-only folder") << true << false;
        QTest::newRow("copy, read-only folder") << false << false;
    }
    void unwritableFolder()
    {
        QFETCH(bool, http);
        QFETCH(bool, full);
        Program p;
        QTemporaryDir share;
        const QString source = share.filePath(QStringLiteral("Velcora.zip"));
        writeAll(source, m_archive);
        const auto before = snapshot(p.path());
        ScriptedMessages messages;
        Updater u(brisgow(), p.path(), messages);
        {
            // Only one of the two limits is wanted, and which one is known at run time, hence the
            // optionals. The inner scope destroys it before the checks and before the temporary
            // folders are removed.
            std::optional<FullDisk> fullDisk;
            std::optional<ReadOnlyFolder> readOnly;
            if (full)
                fullDisk.emplace(64 * 1024);
            else
                readOnly.emplace(p.path());
            // The source and the program files were written before the limit began, so only the
            // updater's own writing can fail.
            QVERIFY(!(http ? u.run(Mode::Http, m_http.url("/good.zip")) : u.run(Mode::Folder, source)));
        }
        // A single message means that the run ended in the fetch; kGot was never shown.
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.last().startsWith(kFailed + QLatin1Char('\n')), qPrintable(messages.last()));
        // The system's reason in Russian.
        const QString reason =
            full ? QStringLiteral(": на диске нет места") : QStringLiteral(": нет доступа");
        QVERIFY2(messages.last().endsWith(reason), qPrintable(messages.last()));
        QCOMPARE(snapshot(p.path()), before);
    }

    // The archive arrives, its files do not fit: all stays as it was, the
    // archive kept.
    void fullDiskWhileUnpacking()
    {
        Program p;
        QTemporaryDir share;
        const QString source = share.filePath(QStringLiteral("Velcora.zip"));
        // Two mebibytes of zeros pack down to a few kilobytes but need their full size when
        // unpacked. The archive thus passes the 256 KiB limit set below, and zeros.bin does not.
        makeArchive(source, {file(QStringLiteral("Velcora"), "program 2.4"),
                             file(QStringLiteral("zeros.bin"), QByteArray(2 * 1024 * 1024, '\0'))});
        // Guards that premise: were the archive itself too large, the fetch would fail and the
        // unpacking would not be tested.
        QVERIFY(QFileInfo(source).size() < 64 * 1024);
        auto before = snapshot(p.path());
        ScriptedMessages messages;
        Updater u(brisgow(), p.path(), messages);
        {
            FullDisk full(256 * 1024);
            QVERIFY(!u.run(Mode::Folder, source));
        }
        QCOMPARE(messages.texts().first(), kGot);
        QVERIFY2(
            messages.last().startsWith(QStringLiteral("Ошибка при распаковке архива ") + p.archive() + ":\n"),
            qPrintable(messages.last()));
        // The reason in Russian; the library's own words only as the detail.
        QVERIFY2(messages.last().contains(QStringLiteral("zeros.bin: на диске нет места\nПодробности: ")),
                 qPrintable(messages.last()));
        // The archive lists Velcora before the file that does not fit, so equality here shows that
        // no part of a failed unpack remains, not even a file that would have fitted.
        auto after = snapshot(p.path());
        QVERIFY(after.remove(QStringLiteral("Velcora.zip")));
        QCOMPARE(after, before);
    }

    // An archive that lies in a folder that cannot be written any more.
    void readOnlyFolderWhileUnpacking()
    {
        Program p;
        // Written straight into the program folder, because a fetch would already fail once the
        // folder is read-only. unpack() is then called on its own, without run().
        writeAll(p.archive(), m_archive);
        const auto before = snapshot(p.path());
        ScriptedMessages messages;
        {
            ReadOnlyFolder readOnly(p.path());
            QVERIFY(!Updater(brisgow(), p.path(), messages).unpack());
        }
        QVERIFY2(
            messages.last().startsWith(QStringLiteral("Ошибка при распаковке архива ") + p.archive() + ":\n"),
            qPrintable(messages.last()));
        QVERIFY2(messages.last().endsWith(QStringLiteral(": нет доступа")), qPrintable(messages.last()));
        QCOMPARE(snapshot(p.path()), before);
    }
};

// No windows are used here, but the sockets need an application object with an event loop, which
// this main provides without a display.
QTEST_GUILESS_MAIN(TstFetch)
#include "tst_fetch.moc"
