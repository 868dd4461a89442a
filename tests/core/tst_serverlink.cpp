// The ACS server link: the notice's bytes, the TCP link against the
// listener program on 127.0.0.1, the start-up connection, ipnsend's
// messages and the change sequence on a real fixture database.

#include "acslistener.h"
#include "coresupport.h"

#include "core/base/appexception.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/changesequence.h"
#include "core/cardchange/serverlink.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/startup.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <stdexcept>
#include <thread>

using coretest::AcsListener;

namespace
{

// Compared character for character, the \n\r order included. startupConnection expects it as the
// sole message when no server answers, and the workstation test requires its absence.
const QString kStartupLinkError =
    QStringLiteral("Связь с сервером ТАВРЕНа HE установлена!\n\r"
                   "Осмотрите сетевые соединения или обратитесь в службу поддержки");

// Short limits: everything runs on 127.0.0.1.
const TcpServerLink::Timeouts kTimeouts{2000, 2000};

// A port nothing listens on right now.
quint16 freePort()
{
    // Port 0 lets the system choose. The server closes when it leaves scope, which gives the port
    // back, so the number is free on return but not reserved. A failed listen gives 0.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

int commandRows(db::Database& database, int n)
{
    // The tests compare this count with exactly 1, so a command row written twice for a card shows
    // up as well as a missing one.
    return scalar(database, QStringLiteral("select count(*) from DBCMDS where TABN=3 and RECN=? and ACT=2"),
                  {n})
        .toInt();
}

// The suite's fixture database: cards 123 and 124 and the ACS server on
// the loopback host.
std::unique_ptr<testsupport::TestDb> makeSuiteDb()
{
    auto t = std::make_unique<testsupport::TestDb>();
    auto database = t->connect();
    for (int n : {123, 124})
        database->execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, LEVEL_KD) values (?, ?, ?, 1)"),
            {n, n, QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0'))});
    database->execute(QStringLiteral("update COMPTAB set COMPNAME='127.0.0.1'"));
    return t;
}

// One test's view of the suite's database: no command rows, both cards at
// level 1.
struct Db {
    // Resetting the rows here, not at the end of a test, gives each test the same start even when
    // the one before it failed halfway. The session gets its address directly, as no start-up code
    // runs to read it.
    explicit Db(const testsupport::TestDb& suite) : t(suite)
    {
        database = t.connect();
        database->execute(QStringLiteral("delete from DBCMDS"));
        database->execute(QStringLiteral("update CLITAB set LEVEL_KD=1"));
        session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
    }
    int level(int n)
    {
        return scalar(*database, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {n}).toInt();
    }
    // A card change: the card's new level, written in tr.
    void changeLevel(db::Transaction& tr, int n, int level) { cardrows::setLevel(tr, n, level); }

    // A reference: the suite's database must outlive this view, which owns just its connection.
    const testsupport::TestDb& t;
    std::unique_ptr<db::Database> database;
    TOperatorSession session;
    ScriptedMessages messages;
};

// Stands in for the link: at each send it reads, through a connection of
// its own, what the database shows other workstations.
class RecordingLink : public ServerLink
{
public:
    // The separate connection is the point of this class. Rows not yet committed by the sequence's
    // transaction are invisible here, so a command row or new level seen during a send proves that
    // the commit came first.
    explicit RecordingLink(const db::ConnectParams& params) { m_db.connect(params); }
    struct Seen {
        int card;
        int commandRows;
        int level;
    };
    QList<Seen> seen;

    // Registering and connecting succeed at once, so ConnectServer returns 1 without a socket.
    int registerClient(const RegistrationRecord&) override { return 1; }
    int connectTo(int, const QByteArray&) override { return 1; }
    int send(int, const SendHeader& header) override
    {
        // A notice that does not parse, or a header that is not valid, counts as not sent and
        // leaves no entry in seen, so the size checks in the tests catch it.
        const auto notice = CardChangedNotice::parse(header.body);
        if (!notice || !header.valid())
            return 0;
        seen.append(
            {notice->N, commandRows(m_db, notice->N),
             scalar(m_db, QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {notice->N}).toInt()});
        return 1;
    }
    void close(int) override {}

private:
    db::Database m_db;
};

// Lets a client register and connect but throws on each send, to show that ipnsend turns an
// exception into an ordinary result of 0.
class ThrowingLink : public ServerLink
{
public:
    int registerClient(const RegistrationRecord&) override { return 1; }
    int connectTo(int, const QByteArray&) override { return 1; }
    int send(int, const SendHeader&) override { throw std::runtime_error("link broke"); }
    void close(int) override {}
};

QByteArray hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

} // namespace

// The tests go from the notice's bytes and the settings, through connecting and closing, to whole
// card changes. They share one database, built once because that is slow work to repeat; those
// that change cards enter it through Db, which resets the rows. Each network test makes its own
// listener and link, so a stopped server or a dropped connection does not carry over to the next.
class TstServerLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = makeSuiteDb(); }
    void noticeBody_data();
    void noticeBody();
    void noticeParse();
    void hostOf_data();
    void hostOf();
    void serverPort_data();
    void serverPort();

    void startupConnection_data();
    void startupConnection();
    void connectClosesTheFormerLink();
    void workstationConnectsSendsAndCloses();

    void changeCommitsRowsThenNotifies();
    void linkSeesTheChangeCommitted();
    void failedChangeWritesNothingAndSendsNothing();
    void lostServerThenRestarted_data();
    void lostServerThenRestarted();
    void linkNeverUpConnectsOnSend();
    void linkDroppedOnTheWayConnectsAgainOnce();
    void exceptionMeansNoLink_data();
    void exceptionMeansNoLink();

    void listenerRefusesMalformedNotices();

private:
    std::unique_ptr<testsupport::TestDb> m_db;
};

void TstServerLink::noticeBody_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("bytes");
    // After the first two bytes comes the card number in four bytes, lowest first: 123 is 7B 00 00
    // 00, -1 is FF FF FF FF and 2147483647 is FF FF FF 7F. The other bytes are the same in each
    // row.
    QTest::newRow("0") << 0 << hex("73 00 00 00 00 00 00 00 00 00 00 00 F0 3F");
    QTest::newRow("123") << 123 << hex("73 00 7B 00 00 00 00 00 00 00 00 00 F0 3F");
    QTest::newRow("-1") << -1 << hex("73 00 FF FF FF FF 00 00 00 00 00 00 F0 3F");
    QTest::newRow("2147483647") << 2147483647 << hex("73 00 FF FF FF 7F 00 00 00 00 00 00 F0 3F");
}

void TstServerLink::noticeBody()
{
    QFETCH(int, n);
    QFETCH(QByteArray, bytes);
    const QByteArray body = CardChangedNotice{n}.body();
    QCOMPARE(body.toHex(' '), bytes.toHex(' '));
    const SendHeader h = SendHeader::of(body);
    QCOMPARE(h.size, 16);
    QCOMPARE(h.length, 14);
    QCOMPARE(h.length2, 14);
    // The frame is three four-byte fields, lowest byte first, then the body: 16, 14 and 14 go out
    // as 10, 0E and 0E. Twelve bytes of header and 14 of body make 26.
    QCOMPARE(h.frame().toHex(' '), (hex("10 00 00 00 0E 00 00 00 0E 00 00 00") + bytes).toHex(' '));
}

void TstServerLink::noticeParse()
{
    QCOMPARE(CardChangedNotice::parse(CardChangedNotice{-7}.body())->N, -7);
    QByteArray otherKind = CardChangedNotice{5}.body();
    // Changes the first byte from 73, which each notice starts with, so the length is right and
    // the kind alone is wrong.
    otherKind[0] = 0x74;
    QVERIFY(!CardChangedNotice::parse(otherKind));
    // The length must be exact: 13 bytes are refused here and 15 below.
    QVERIFY(!CardChangedNotice::parse(CardChangedNotice{5}.body().left(13)));
    QVERIFY(!CardChangedNotice::parse(CardChangedNotice{5}.body() + '\0'));
}

void TstServerLink::hostOf_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("host");
    QTest::newRow("loopback") << QByteArray("127.0.0.1/tavren_srv") << QStringLiteral("127.0.0.1");
    QTest::newRow("name") << QByteArray("ACSSERVER/tavren_srv") << QStringLiteral("ACSSERVER");
    // Nothing before the slash gives an empty host, while an address without a slash, as in the
    // next row, is the host as a whole.
    QTest::newRow("no server name") << QByteArray("/tavren_srv") << QString();
    QTest::newRow("bare host") << QByteArray("acs.local") << QStringLiteral("acs.local");
}

void TstServerLink::hostOf()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, host);
    QCOMPARE(serverlink::hostOf(address), host);
}

void TstServerLink::serverPort_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("port");
    QTest::newRow("unset") << QString() << 17115;
    QTest::newRow("set") << QStringLiteral("4000") << 4000;
    // Zero, a number above 65535 and text that is no number all fall back to the default, the same
    // as an unset key.
    QTest::newRow("zero") << QStringLiteral("0") << 17115;
    QTest::newRow("too big") << QStringLiteral("70000") << 17115;
    QTest::newRow("text") << QStringLiteral("порт") << 17115;
}

void TstServerLink::serverPort()
{
    QFETCH(QString, value);
    QFETCH(int, port);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(settings::fileName()));
    // A null value means the key is not written at all, so the unset case reads a settings file
    // that does not exist in the new folder.
    if (!value.isNull())
        ini.writeString(settings::sectionParams(), serverlink::keyServerPort(), value);
    QCOMPARE(int(serverlink::readServerPort(ini)), port);
}

void TstServerLink::startupConnection_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<bool>("told");
    QTest::newRow("server there") << true << false << false;
    QTest::newRow("no server") << false << false << true;
    QTest::newRow("no server, test mode") << false << true << false;
}

void TstServerLink::startupConnection()
{
    QFETCH(bool, listening);
    QFETCH(bool, testMode);
    QFETCH(bool, told);
    AcsListener listener;
    if (listening)
        QVERIFY(listener.start());
    // Without a listener the link gets a port where connecting fails, which is the lost server of
    // this test.
    TcpServerLink link(listening ? listener.port() : freePort(), kTimeouts);

    TOperatorSession session;
    session.TestMode = testMode;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(m_db->params());
    TAppException errors(messages, &dm);
    TStartup startup(dm, session, messages, launcher, errors);
    startup.hooks().connectServer = [&] { return ConnectServer(link, session); };
    // Must come before connectServerLink: the hook connects with the session, whose address is
    // filled in here.
    startup.readServerName();
    QCOMPARE(session.ServerAddress, QStringLiteral("127.0.0.1/tavren_srv"));
    startup.connectServerLink();

    QCOMPARE(messages.texts(), told ? QStringList{kStartupLinkError} : QStringList());
    // The handle is positive even with no server, because registering succeeds before connecting
    // fails. ipnsend can later connect through it, as linkNeverUpConnectsOnSend shows; isConnected
    // tells the two states apart.
    QVERIFY(session.LinkHandle > 0);
    QCOMPARE(link.isConnected(session.LinkHandle), listening);
}

void TstServerLink::connectClosesTheFormerLink()
{
    AcsListener listener;
    QVERIFY(listener.start());
    TcpServerLink link(listener.port(), kTimeouts);
    TOperatorSession session;
    session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
    QCOMPARE(ConnectServer(link, session), 1);
    const int first = session.LinkHandle;
    QVERIFY(link.isConnected(first));
    QCOMPARE(ConnectServer(link, session), 1);
    // The second connection gets a new handle, and the former one is closed rather than left open
    // beside it.
    QVERIFY(session.LinkHandle != first);
    QVERIFY(!link.isConnected(first));
    QVERIFY(link.isConnected(session.LinkHandle));
    // A closed handle sends nothing.
    QCOMPARE(link.send(first, SendHeader::of(CardChangedNotice{1}.body())), 0);
}

void TstServerLink::workstationConnectsSendsAndCloses()
{
    // A database of its own, since the main window runs its whole start-up on it. The inner block
    // closes this connection before the window opens one.
    auto t = coretest::schemaDb();
    {
        auto database = t->connect();
        database->execute(QStringLiteral("update COMPTAB set COMPNAME='127.0.0.1'"));
    }
    const QString exeDir = t->folder() + QLatin1Char('/');
    IniFile ini(exeDir + settings::fileName());
    settings::writeConnection(ini, {t->path(), QStringLiteral("SYSDBA"), QString()});

    AcsListener listener;
    QVERIFY(listener.start());
    // The listener's port reaches the link by way of the settings file, so reading the key is
    // tested along with the connection.
    ini.writeInteger(settings::sectionParams(), serverlink::keyServerPort(), listener.port());
    TcpServerLink link(serverlink::readServerPort(ini), kTimeouts);

    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm(session, messages, launcher, clock);
    TDMFirm firm(dm);
    TDMOper oper(dm);
    TFMain window(dm, firm, oper, session, messages, launcher, clock);
    window.setServerLink(link);
    // Stands in for the login, which would otherwise need an operator.
    window.startupHooks().login = [] { return true; };
    QVERIFY(window.FormCreate(exeDir));
    QVERIFY2(!messages.texts().contains(kStartupLinkError), qPrintable(messages.texts().join('|')));
    QVERIFY(session.LinkHandle > 0);
    QVERIFY(link.isConnected(session.LinkHandle));

    QCOMPARE(window.ipnsend(55), 1);
    QCOMPARE(listener.nextCard(), QStringLiteral("55"));

    // Kept beforehand, because FormClose sets the session's handle to 0 and the old one is needed
    // to ask whether its connection ended.
    const int handle = session.LinkHandle;
    // The answer must be in place before FormClose asks its question.
    messages.answers = {IMessages::Answer::Yes};
    QVERIFY(window.FormClose());
    QVERIFY(!link.isConnected(handle));
    QCOMPARE(session.LinkHandle, 0);
}

void TstServerLink::changeCommitsRowsThenNotifies()
{
    Db d(*m_db);
    AcsListener listener;
    QVERIFY(listener.start());
    TcpServerLink link(listener.port(), kTimeouts);
    QCOMPARE(ConnectServer(link, d.session), 1);

    db::Transaction tr(*d.database);
    d.changeLevel(tr, 123, 7);
    d.changeLevel(tr, 124, 8);
    // The sequence writes a command row for each card, commits, and then calls the sender card by
    // card. The results follow the order of the cards, so {1, 1} means that both notices were
    // acknowledged.
    const QList<int> results = changesequence::commitAndNotify(
        tr, {123, 124}, [&](int n) { return ipnsend(link, d.session, d.messages, n); });
    QCOMPARE(results, (QList<int>{1, 1}));
    QVERIFY(!tr.active());
    QCOMPARE(commandRows(*d.database, 123), 1);
    QCOMPARE(commandRows(*d.database, 124), 1);
    QCOMPARE(d.level(123), 7);
    QCOMPARE(listener.nextCard(), QStringLiteral("123"));
    QCOMPARE(listener.nextCard(), QStringLiteral("124"));
    QVERIFY(d.messages.shown.isEmpty());
}

void TstServerLink::linkSeesTheChangeCommitted()
{
    Db d(*m_db);
    RecordingLink link(d.t.params());
    QCOMPARE(ConnectServer(link, d.session), 1);
    db::Transaction tr(*d.database);
    // Card 124 goes first, against the order of the numbers, so the checks below prove that
    // notices follow the caller's list and are not sorted.
    d.changeLevel(tr, 124, 5);
    d.changeLevel(tr, 123, 6);
    changesequence::commitAndNotify(tr, {124, 123},
                                    [&](int n) { return ipnsend(link, d.session, d.messages, n); });
    QCOMPARE(link.seen.size(), 2);
    QCOMPARE(link.seen[0].card, 124);
    QCOMPARE(link.seen[0].commandRows, 1);
    QCOMPARE(link.seen[0].level, 5);
    QCOMPARE(link.seen[1].card, 123);
    QCOMPARE(link.seen[1].commandRows, 1);
    QCOMPARE(link.seen[1].level, 6);
}

void TstServerLink::failedChangeWritesNothingAndSendsNothing()
{
    Db d(*m_db);
    // The second card's command row fails: the whole change goes back.
    d.database->execute(QStringLiteral("alter table DBCMDS add constraint CK_DBCMDS_RECN check (RECN > 0)"));
    // The constraint would break later tests on the shared database, so a destructor drops it even
    // when a failed check returns early. Declared after d and before the link and the transaction,
    // it runs when those two are gone and d's connection is still open.
    struct DropCheck {
        db::Database& database;
        ~DropCheck()
        {
            database.execute(QStringLiteral("alter table DBCMDS drop constraint CK_DBCMDS_RECN"));
        }
    } dropCheck{*d.database};
    RecordingLink link(d.t.params());
    QCOMPARE(ConnectServer(link, d.session), 1);
    db::Transaction tr(*d.database);
    d.changeLevel(tr, 123, 9);
    // Card 123 passes the constraint and -5 breaks it. The error reaches the caller with the
    // transaction already ended, and the row and level of 123 are undone with it: no command rows,
    // level still 1.
    QVERIFY_THROWS_EXCEPTION(db::Error, changesequence::commitAndNotify(tr, {123, -5}, [&](int n) {
                                 return ipnsend(link, d.session, d.messages, n);
                             }));
    QVERIFY(!tr.active());
    QVERIFY(link.seen.isEmpty());
    QCOMPARE(scalar(*d.database, QStringLiteral("select count(*) from DBCMDS")).toInt(), 0);
    QCOMPARE(d.level(123), 1);
    QVERIFY(d.messages.shown.isEmpty());

    // A change rolled back by its window never reaches the sequence: no row.
    db::Transaction other(*d.database);
    d.changeLevel(other, 124, 9);
    other.rollback();
    QCOMPARE(scalar(*d.database, QStringLiteral("select count(*) from DBCMDS")).toInt(), 0);
    QCOMPARE(d.level(124), 1);
}

void TstServerLink::lostServerThenRestarted_data()
{
    QTest::addColumn<bool>("testMode");
    QTest::newRow("operator told") << false;
    QTest::newRow("test mode") << true;
}

void TstServerLink::lostServerThenRestarted()
{
    QFETCH(bool, testMode);
    Db d(*m_db);
    d.session.TestMode = testMode;
    AcsListener listener;
    QVERIFY(listener.start());
    // Kept because the listener must come back on the same port; the link was given this number
    // once and goes on using it.
    const quint16 port = listener.port();
    TcpServerLink link(port, kTimeouts);
    QCOMPARE(ConnectServer(link, d.session), 1);
    auto send = [&](int n) { return ipnsend(link, d.session, d.messages, n); };

    listener.stop();
    db::Transaction tr(*d.database);
    d.changeLevel(tr, 123, 4);
    // The result 0 concerns the notice alone. The change was committed before the send, so its
    // command row and the level 4 stay although the server is gone.
    QCOMPARE(changesequence::commitAndNotify(tr, {123}, send), QList<int>{0});
    QCOMPARE(commandRows(*d.database, 123), 1);
    QCOMPARE(d.level(123), 4);
    QCOMPARE(d.messages.texts(), testMode ? QStringList() : QStringList{serverlink::notSentText()});
    QVERIFY(serverlink::notSentText().contains(QStringLiteral("HE установлена!\n\rИнформация")));
    // Cleared so that the last check sees just the messages of the second send.
    d.messages.clear();

    QVERIFY(listener.start(port));
    QCOMPARE(listener.port(), port);
    db::Transaction again(*d.database);
    d.changeLevel(again, 124, 4);
    // No ConnectServer is called after the restart: the send itself finds the old connection dead
    // and makes a new one.
    QCOMPARE(changesequence::commitAndNotify(again, {124}, send), QList<int>{1});
    QCOMPARE(listener.nextCard(), QStringLiteral("124"));
    QVERIFY(d.messages.shown.isEmpty());
}

void TstServerLink::linkNeverUpConnectsOnSend()
{
    TOperatorSession session;
    session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
    ScriptedMessages messages;
    const quint16 port = freePort();
    TcpServerLink link(port, kTimeouts);
    // Connecting fails with 0, yet the session keeps a usable handle. Once the listener is up, the
    // first ipnsend connects through it without telling the operator anything.
    QCOMPARE(ConnectServer(link, session), 0);
    QVERIFY(session.LinkHandle > 0);

    AcsListener listener;
    QVERIFY(listener.start(port));
    QCOMPARE(ipnsend(link, session, messages, 31), 1);
    QCOMPARE(listener.nextCard(), QStringLiteral("31"));
    QVERIFY(messages.shown.isEmpty());
}

void TstServerLink::linkDroppedOnTheWayConnectsAgainOnce()
{
    // A service on a thread of its own: it drops the first connection when
    // the notice arrives and answers on the second.
    std::promise<quint16> listening;
    std::promise<QList<QByteArray>> received;
    // The server is created inside the thread because Qt sockets belong to the thread that makes
    // them. The promises are declared before the thread and so outlive it: if a check returns
    // early, the thread's destructor joins before they go.
    std::jthread service([&] {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            listening.set_value(0);
            return;
        }
        // Set before waiting for a connection, as the test needs the port to connect. The 0 set on
        // a failed listen makes the test stop before it waits for frames that never come.
        listening.set_value(server.serverPort());
        QList<QByteArray> frames;
        const int frameSize = SendHeader::WireSize + CardChangedNotice::Size;
        for (int connection = 0; connection < 2; ++connection) {
            if (!server.waitForNewConnection(10000))
                break;
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            // TCP may deliver the 26 bytes in pieces, so this waits for a whole frame. After a
            // timeout the loop ends and the read below takes whatever has arrived.
            while (s->bytesAvailable() < frameSize)
                if (!s->waitForReadyRead(10000))
                    break;
            frames << s->read(frameSize);
            if (connection == 0) {
                // Dropped after the notice was read but before an answer, so the sender cannot
                // know whether it arrived.
                s->abort();
                continue;
            }
            s->putChar(noticewire::Ack);
            s->waitForBytesWritten(10000);
            // Waits for the link to close its end, so the socket is not destroyed while the answer
            // is still on its way.
            s->waitForDisconnected(10000);
        }
        received.set_value(frames);
    });
    const quint16 port = listening.get_future().get();
    QVERIFY(port != 0);

    {
        TOperatorSession session;
        session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
        ScriptedMessages messages;
        TcpServerLink link(port, kTimeouts);
        QCOMPARE(ConnectServer(link, session), 1);
        // One call, one result: the link meets the dropped connection, connects again and repeats
        // the notice without a message to the operator.
        QCOMPARE(ipnsend(link, session, messages, 77), 1);
        QVERIFY(messages.shown.isEmpty());
        // Ends the service's last wait; it hands over its frames only after that, so this comes
        // before they are asked for below.
        link.close(session.LinkHandle);
    }
    auto frames = received.get_future();
    const QList<QByteArray> got = frames.get();
    service.join();
    const QByteArray frame = SendHeader::of(CardChangedNotice{77}.body()).frame();
    // The same complete frame twice: the notice is sent again from its first byte, not continued.
    // A server may therefore see one card change two times.
    QCOMPARE(got, (QList<QByteArray>{frame, frame}));
}

void TstServerLink::exceptionMeansNoLink_data()
{
    QTest::addColumn<bool>("testMode");
    QTest::newRow("operator told") << false;
    QTest::newRow("test mode") << true;
}

void TstServerLink::exceptionMeansNoLink()
{
    QFETCH(bool, testMode);
    ThrowingLink link;
    TOperatorSession session;
    session.TestMode = testMode;
    ScriptedMessages messages;
    QCOMPARE(ipnsend(link, session, messages, 8), 0);
    // An exception has a text of its own, unlike notSentText for a lost server. Test mode silences
    // it too, while the result stays 0.
    QCOMPARE(messages.texts(),
             testMode ? QStringList()
                      : QStringList{QStringLiteral("Нет связи с сервером ТАВРЕН по сетевому протоколу!")});
}

void TstServerLink::listenerRefusesMalformedNotices()
{
    AcsListener listener;
    QVERIFY(listener.start());
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, listener.port());
    QVERIFY(s.waitForConnected(5000));
    // Sends one frame and returns the one-byte answer; 0 means that none came within five seconds.
    auto answer = [&](const QByteArray& frame) {
        s.write(frame);
        while (s.bytesAvailable() < 1)
            if (!s.waitForReadyRead(5000))
                return char(0);
        char c = 0;
        s.getChar(&c);
        return c;
    };

    QByteArray otherKind = CardChangedNotice{5}.body();
    otherKind[0] = 0x74;
    QCOMPARE(answer(SendHeader::of(otherKind).frame()), noticewire::Refused);
    // The header is right for its ten-byte body, so it is the body's length that is refused. The
    // connection survives both refusals, since the good notice below goes through the same socket.
    QCOMPARE(answer(SendHeader::of(QByteArray(10, 'x')).frame()), noticewire::Refused);
    QCOMPARE(answer(SendHeader::of(CardChangedNotice{7}.body()).frame()), noticewire::Ack);
    QCOMPARE(listener.nextCard(), QStringLiteral("7"));

    // A broken header also ends the connection.
    SendHeader broken = SendHeader::of(CardChangedNotice{8}.body());
    // The field is 16 in a good header.
    broken.size = 15;
    QCOMPARE(answer(broken.frame()), noticewire::Refused);
    // The state is asked first because waitForDisconnected returns false on a socket that has
    // already closed.
    QVERIFY(s.state() == QAbstractSocket::UnconnectedState || s.waitForDisconnected(5000));

    auto refused = [&] {
        int n = 0;
        for (const QString& line : listener.told())
            n += line.startsWith(QLatin1String("refused")) ? 1 : 0;
        return n;
    };
    // Three refusals: the other kind, the short body and the broken header. The listener is a
    // separate program whose lines may arrive late, so the count is tried again for up to ten
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(refused(), 3, 10000);
}

QTEST_MAIN(TstServerLink)
#include "tst_serverlink.moc"
