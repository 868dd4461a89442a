// The XOR-hex codec.
#include "shared/codec.h"
#include "shared/db.h"

#include <QtTest>

// Pins down a codec that XORs bytes with a repeating key and writes them as hex digits. The byte
// functions take the key as an argument and are tested with small keys; the text functions use the
// built-in key and go through CP1251. Encoded values are compared literally, since a changed form
// could no longer be matched with values already stored.
class TestCodec : public QObject
{
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("encoded");
        // With an empty key the bytes pass unchanged, which leaves plain hex: "abc" is 61 62 63.
        QTest::newRow("empty key") << QByteArray() << QByteArray("abc") << "616263";
        QTest::newRow("empty source") << QByteArray("Key") << QByteArray() << "";
        // "a" is 61 in hex; XOR with 1 gives 60 and with 2 gives 63, and the third byte starts the
        // key again.
        QTest::newRow("key cycles") << QByteArray("\x01\x02", 2) << QByteArray("aaaa") << "60636063";
        // The length is given because the source holds a zero byte, where a plain C string would
        // stop.
        QTest::newRow("lower-case digits") << QByteArray() << QByteArray("\xAB\xFF\x00", 3) << "abff00";
    }
    void encode()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, source);
        QFETCH(QString, encoded);
        QCOMPARE(XorEncode(key, source), encoded);
        QCOMPARE(XorDecode(key, encoded), source);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("plain") << QByteArray() << "616263" << QByteArray("abc");
        // Seven digits make three pairs; the "6" left over is ignored.
        QTest::newRow("odd length ignores last") << QByteArray() << "6162636" << QByteArray("abc");
        QTest::newRow("invalid pair is a blank") << QByteArray() << "zz" << QByteArray(" ");
        QTest::newRow("half-valid pair is a blank") << QByteArray() << "6z41" << QByteArray(" A");
        // A number parser that accepts a sign would read "+1" as 1, so both characters must be
        // checked as digits.
        QTest::newRow("sign is not a digit") << QByteArray() << "+1" << QByteArray(" ");
        // The blank takes the place of the bad pair before the XOR: 20 hex with key 1 gives 21,
        // which is "!".
        QTest::newRow("invalid pair with key") << QByteArray("\x01", 1) << "zz" << QByteArray("!");
        QTest::newRow("upper case") << QByteArray("K") << "2A" << QByteArray("a");
        QTest::newRow("lower case") << QByteArray("K") << "2a" << QByteArray("a");
        QTest::newRow("empty") << QByteArray("K") << "" << QByteArray();
    }
    void decode()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, source);
        QFETCH(QByteArray, decoded);
        QCOMPARE(XorDecode(key, source), decoded);
    }

    // Covers all 256 byte values, so zero and bytes above 127 must survive as well.
    void roundTripAnyBytes()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += static_cast<char>(i);
        const QByteArray key = codecKey();
        QCOMPARE(key.size(), 12);
        QCOMPARE(XorDecode(key, XorEncode(key, all)), all);
        QCOMPARE(XorDecodeText(XorEncodeText(QStringLiteral("Пароль 1"))), QStringLiteral("Пароль 1"));
    }

    // The stored forms that the existing settings files and operator rows hold.
    void builtInKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("latin") << QStringLiteral("masterkey") << QStringLiteral("3c759911076add3800");
        // Eight characters give 16 digits, one byte for each Cyrillic letter.
        QTest::newRow("cyrillic") << QStringLiteral("Пароль 1") << QStringLiteral("9e98a49ca7917753");
    }
    void builtInKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        // The expected digits hold for this one key only.
        if (codecKey() != QByteArrayLiteral("QxTrLmWbKzEa"))
            QSKIP("built with a site's own codec key");
        QCOMPARE(XorEncodeText(text), encoded);
        QCOMPARE(XorDecodeText(encoded), text);
    }

    // The key is a constant: the environment does not change it.
    void keyIgnoresTheEnvironment()
    {
        // Taken before the variable is set, to compare with afterwards.
        const QByteArray key = codecKey();
        const QString encoded = XorEncodeText(QStringLiteral("masterkey"));
        qputenv("VELCORA_CODEC_KEY", "AbCdEfGhIjKl");
        QCOMPARE(codecKey(), key);
        QCOMPARE(XorEncodeText(QStringLiteral("masterkey")), encoded);
        qunsetenv("VELCORA_CODEC_KEY");
    }

    // A password CP1251 cannot hold is refused, never stored with a
    // substitute, and the refusal does not show it.
    void passwordOutsideTheCodePageIsRefused()
    {
        // Caught by hand because the error's content is checked too, not just its type.
        try {
            XorEncodeText(QStringLiteral("Geheimnis-ü"));
            QFAIL("encoded");
        } catch (const db::Error& e) {
            QVERIFY(e.isUnfitText());
            QVERIFY(!e.text().contains(QStringLiteral("Geheimnis")));
        }
    }
};

// Nothing here needs a window, so the test can run without a display.
QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
