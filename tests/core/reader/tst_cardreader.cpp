// The serial card reader over a pseudo-terminal pair: what the reader sends
// on the terminal's far side, and the code the worker thread leaves.

#include "core/reader/cardreader.h"

#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace
{

// A pseudo-terminal pair: the program opens the slave's path as its serial
// port; the test writes as the reader on the master.
struct Pty {
    // If openpty fails, the path stays empty and both descriptors stay -1, which the destructor
    // skips; codes() checks the path before it opens the reader.
    Pty()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // True only when one write call takes all the bytes; a short write and an error (-1) both
    // count as failure.
    bool send(const QByteArray& bytes) const
    {
        return ::write(master, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }
    int master = -1;
    // Held open for the life of the pair, so the terminal still has an open slave side after the
    // reader closes its own, as between the two openings in closeWhileWaitingReturns().
    int slave = -1;
    QString path;
};

} // namespace

class TstCardReader : public QObject
{
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
    void takeClearsTheCode();
    void closeWhileWaitingReturns();
    void unopenablePort();
    void assemblerKeepsWhatFollowsTheLastReturn();
};

void TstCardReader::codes_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QString>("code");
    // Names the list type, because a bare braced list cannot be the right operand of <<.
    auto rows = [](std::initializer_list<QByteArray> l) { return QList<QByteArray>(l); };
    QTest::newRow("8 digits") << rows({"1A2B3C4D\r"}) << QStringLiteral("1A2B3C4D");
    QTest::newRow("leading line feed") << rows({"\n1A2B3C4D\r"}) << QStringLiteral("1A2B3C4D");
    QTest::newRow("short code") << rows({"12AB\r"}) << QStringLiteral("12AB");
    // Twelve characters come before the return and only the first eight are kept.
    QTest::newRow("longer than 8") << rows({"1A2B3C4D5E6F\r"}) << QStringLiteral("1A2B3C4D");
    // A later code replaces one that nobody has taken, whether the two come in separate writes or,
    // as in the next row, in one.
    QTest::newRow("two codes before one tick")
        << rows({"11111111\r", "22222222\r"}) << QStringLiteral("22222222");
    QTest::newRow("two codes in one read") << rows({"11111111\r22222222\r"}) << QStringLiteral("22222222");
    QTest::newRow("code in two parts") << rows({"1A2B", "3C4D\r"}) << QStringLiteral("1A2B3C4D");
    QTest::newRow("reader ending lines with CR LF")
        << rows({"1A2B3C4D\r\n", "55667788\r\n"}) << QStringLiteral("55667788");
    // 300 sevens and the return make 301 bytes in one line; it still ends as a single code of
    // eight characters.
    QTest::newRow("more than 255 bytes") << rows({QByteArray(300, '7') + "\r"}) << QStringLiteral("77777777");
    // The length 6 is given explicitly, since a plain conversion from the literal would stop at
    // the zero byte. The reader's code ends there too, so AB is lost.
    QTest::newRow("zero byte") << rows({QByteArray("12\0AB\r", 6)}) << QStringLiteral("12");
    QTest::newRow("noise") << rows({"Z?Q\r"}) << QStringLiteral("Z?Q");
    QTest::newRow("empty line keeps the code") << rows({"0000ABCD\r", "\r"}) << QStringLiteral("0000ABCD");
}

void TstCardReader::codes()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QString, code);
    Pty pty;
    QVERIFY(!pty.path.isEmpty());
    SerialCardReader reader;
    QString reason;
    QVERIFY2(reader.open(pty.path, reason), qPrintable(reason));
    QVERIFY(reader.isOpen());
    QCOMPARE(reader.code(), QString());
    for (const QByteArray& w : writes)
        QVERIFY(pty.send(w));
    // The worker thread stores the code in its own time, so the value is polled for up to 10
    // seconds. In rows with two codes the first may be seen for a while; polling goes on until the
    // last one appears.
    QTRY_COMPARE_WITH_TIMEOUT(reader.code(), code, 10000);
    reader.close();
    QVERIFY(!reader.isOpen());
}

void TstCardReader::takeClearsTheCode()
{
    Pty pty;
    SerialCardReader reader;
    QString reason;
    QVERIFY2(reader.open(pty.path, reason), qPrintable(reason));
    QVERIFY(pty.send("00A1B2C1\r"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.code(), QStringLiteral("00A1B2C1"), 10000);
    // Taking returns the code and empties the store in one call, so the same card is not handed
    // out twice: the second takeCode() below gives an empty string.
    QCOMPARE(reader.takeCode(), QStringLiteral("00A1B2C1"));
    QCOMPARE(reader.code(), QString());
    QCOMPARE(reader.takeCode(), QString());
    QVERIFY(pty.send("00A1B2C2\r"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.code(), QStringLiteral("00A1B2C2"), 10000);
    // Drops the stored code without returning it; the reader stays open.
    reader.clearCode();
    QCOMPARE(reader.code(), QString());
}

void TstCardReader::closeWhileWaitingReturns()
{
    Pty pty;
    SerialCardReader reader;
    QString reason;
    QVERIFY2(reader.open(pty.path, reason), qPrintable(reason));
    // Half a code: the worker waits for its carriage return.
    QVERIFY(pty.send("1A2B"));
    // Must return although the line is unfinished and no more bytes will come. The second close()
    // below finds the reader already closed and must do nothing harmful.
    reader.close();
    QVERIFY(!reader.isOpen());
    reader.close();

    // The port is free again: a new opening reads on.
    QVERIFY2(reader.open(pty.path, reason), qPrintable(reason));
    // The half code sent before the close must not survive it: joined to these bytes it would give
    // 1A2B3C4D after the cut to eight, not 3C4D5E6F.
    QVERIFY(pty.send("3C4D5E6F\r"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.code(), QStringLiteral("3C4D5E6F"), 10000);
}

void TstCardReader::unopenablePort()
{
    SerialCardReader reader;
    QString reason;
    // A failed open returns false, fills the reason with a text for the user and leaves the reader
    // closed; close() must then still be allowed.
    QVERIFY(!reader.open(QStringLiteral("/dev/velcora-no-such-port"), reason));
    QCOMPARE(reason, QStringLiteral("порт не найден"));
    QVERIFY(!reader.isOpen());
    reader.close();
}

void TstCardReader::assemblerKeepsWhatFollowsTheLastReturn()
{
    // Fed directly, without a port or a thread. The first call returns AB and holds CD, the second
    // adds EF and returns nothing. In the third, the first return ends CDEF, the second ends an
    // empty line that is dropped, and the line feed before 01 is skipped.
    cardreader::CodeAssembler a;
    QCOMPARE(a.feed("AB\rCD"), QStringList{QStringLiteral("AB")});
    QCOMPARE(a.feed("EF"), QStringList());
    QCOMPARE(a.feed("\r\r\n01\r"), (QStringList{QStringLiteral("CDEF"), QStringLiteral("01")}));
}

QTEST_GUILESS_MAIN(TstCardReader)
#include "tst_cardreader.moc"
