// The card windows' reader part with a stand-in reader and a fixed clock:
// settings, opening, the tick's rotation and conversion, the hold rule (here
// only; each window shows it is wired) and the reader's close with the window.

#include "cards/cardpolling.h"
#include "core/reader/cardreader.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

struct Fixture {
    Fixture() : ini(dir.filePath(settings::fileName()))
    {
        ini.writeString(readersettings::section(), readersettings::keyPort(), QStringLiteral("ttyS0"));
    }
    void set(const QString& key, const QString& value)
    {
        ini.writeString(readersettings::section(), key, value);
    }
    // The first option is the interval used when none is set. The second leaves a read code in the
    // reader, as keptCodeIsReportedOnce() shows.
    std::unique_ptr<CardPolling> poller(CardPolling::Options options = {})
    {
        auto p = std::make_unique<CardPolling>(reader, clock, messages, ini, options);
        p->onCard = [this](const CardRead& r) { reads.append(r); };
        p->onHoldExpired = [this] { ++forgotten; };
        return p;
    }

    // Comes before ini because members are built in this order and the ini path is taken from the
    // directory.
    QTemporaryDir dir;
    IniFile ini;
    ScriptedCardReader reader;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 0))};
    ScriptedMessages messages;
    QList<CardRead> reads;
    int forgotten = 0;
};

} // namespace

class TstCardPolling : public QObject
{
    Q_OBJECT

private slots:
    void settingsAtCreation_data();
    void settingsAtCreation();
    void emptyPortOpensNothing();
    void tick_data();
    void tick();
    void holdTimeForgetsTheCard();
    void holdTimeOfDay_data();
    void holdTimeOfDay();
    void keptCodeIsReportedOnce();
    void unopenablePortToldOnce();
    void closingTheWindowClosesTheReader();
    void destroyedWindowClosesTheReader();
};

void TstCardPolling::settingsAtCreation_data()
{
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("hold");
    QTest::addColumn<int>("windowDefault");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("holdMs");
    // A null text leaves the key out of the ini file altogether, which is a different case from a
    // value that cannot be used.
    QTest::newRow("defaults") << QString() << QString() << 3000 << 3000 << 10000;
    QTest::newRow("window's own default") << QString() << QString() << 500 << 500 << 10000;
    QTest::newRow("set") << QStringLiteral("700") << QStringLiteral("2500") << 500 << 700 << 2500;
    // An unreadable timeout falls back to the window's default, and a negative hold to 10000. That
    // is the hold field; holdTime turns the same -4 into 20000, see holdTimeOfDay_data().
    QTest::newRow("not numbers") << QStringLiteral("быстро") << QStringLiteral("-4") << 3000 << 3000 << 10000;
}

void TstCardPolling::settingsAtCreation()
{
    QFETCH(QString, timeout);
    QFETCH(QString, hold);
    QFETCH(int, windowDefault);
    QFETCH(int, interval);
    QFETCH(int, holdMs);
    Fixture f;
    if (!timeout.isNull())
        f.set(readersettings::keyTimeout(), timeout);
    if (!hold.isNull())
        f.set(readersettings::keyHold(), hold);
    auto p = f.poller({windowDefault, false});
    // Read once, at creation.
    f.set(readersettings::keyTimeout(), QStringLiteral("9999"));
    QCOMPARE(p->timer()->interval(), interval);
    QCOMPARE(p->settings().hold, holdMs);
    QCOMPARE(p->settings().port, QStringLiteral("ttyS0"));
}

void TstCardPolling::emptyPortOpensNothing()
{
    Fixture f;
    f.set(readersettings::keyPort(), QString());
    auto p = f.poller();
    p->start();
    QCOMPARE(f.reader.opened, 0);
    QVERIFY(!p->polling());
    // A tick without an open reader must not touch it: the waiting code is still there afterwards.
    f.reader.waiting = QStringLiteral("1A2B3C4D");
    p->tick();
    QVERIFY(f.reads.isEmpty());
    QCOMPARE(f.reader.waiting, QStringLiteral("1A2B3C4D"));
    // Nothing was opened, so stop() has nothing to close and the count stays at zero.
    p->stop();
    QCOMPARE(f.reader.closed, 0);
    QVERIFY(f.messages.shown.isEmpty());
}

void TstCardPolling::tick_data()
{
    QTest::addColumn<bool>("hid");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("code");
    QTest::newRow("plain") << false << QStringLiteral("4D3C2B1A") << QStringLiteral("4D3C2B1A") << 0x4D3C2B1A;
    QTest::newRow("HID") << true << QStringLiteral("4D3C2B1A") << QStringLiteral("1A4D3C2B") << 0x1A4D3C2B;
    QTest::newRow("HID, ABCDEF12") << true << QStringLiteral("ABCDEF12") << QStringLiteral("12ABCDEF")
                                   << 0x12ABCDEF;
    QTest::newRow("short code") << false << QStringLiteral("12AB") << QStringLiteral("12AB") << 0x12AB;
    // Text that is not hexadecimal is still reported, with the code 0, so a receiver of onCard
    // cannot take the number for a valid one.
    QTest::newRow("noise") << false << QStringLiteral("Z?Q") << QStringLiteral("Z?Q") << 0;
}

void TstCardPolling::tick()
{
    QFETCH(bool, hid);
    QFETCH(QString, waiting);
    QFETCH(QString, hex);
    QFETCH(int, code);
    Fixture f;
    f.set(readersettings::keyHid(), hid ? QStringLiteral("1") : QStringLiteral("0"));
    auto p = f.poller();
    p->start();
    QCOMPARE(f.reader.opened, 1);
    QCOMPARE(f.reader.ports, QStringList{QStringLiteral("ttyS0")});
    QVERIFY(p->polling());
    p->tick();
    QVERIFY(f.reads.isEmpty());

    f.reader.waiting = waiting;
    p->tick();
    QCOMPARE(f.reads.size(), 1);
    QCOMPARE(f.reads[0].hex, hex);
    QCOMPARE(f.reads[0].code, code);
    QCOMPARE(f.reads[0].moment, f.clock.at);
    // Reading takes the code out of the reader, which is why the next tick adds no second entry.
    QCOMPARE(f.reader.waiting, QString());
    p->tick();
    QCOMPARE(f.reads.size(), 1);
}

void TstCardPolling::holdTimeForgetsTheCard()
{
    Fixture f;
    f.set(readersettings::keyHold(), QStringLiteral("4000"));
    auto p = f.poller();
    p->start();
    const QDateTime t0 = f.clock.at;
    f.reader.waiting = QStringLiteral("00A1B2C1");
    p->tick();
    QVERIFY(p->hasShownCard());

    // At exactly 4000 ms the card is still shown; forgetting needs at least one millisecond more.
    f.clock.at = t0.addMSecs(4000);
    p->tick();
    QVERIFY(p->hasShownCard());
    QCOMPARE(f.forgotten, 0);

    // A new code starts the hold time again.
    f.reader.waiting = QStringLiteral("00A1B2C2");
    p->tick();
    // The second code came at 4000 ms, so the limit is now 8000. Counted from the first card, the
    // hold would have run out at 4001.
    f.clock.at = t0.addMSecs(8000);
    p->tick();
    QVERIFY(p->hasShownCard());
    f.clock.at = t0.addMSecs(8001);
    p->tick();
    QVERIFY(!p->hasShownCard());
    QCOMPARE(f.forgotten, 1);
    // With the card forgotten there is nothing left to expire, so the callback is not repeated.
    f.clock.at = t0.addMSecs(20000);
    p->tick();
    QCOMPARE(f.forgotten, 1);
}

void TstCardPolling::holdTimeOfDay_data()
{
    QTest::addColumn<QString>("hold");
    QTest::addColumn<int>("holdMs");
    QTest::newRow("set") << QStringLiteral("2500") << 2500;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    // The largest value that is still a time of day, 24 hours less 1 ms. One more falls out of the
    // range and gives 20000, and so do two whole days, which are not wrapped round to zero.
    QTest::newRow("last moment of a day") << QStringLiteral("86399999") << 86399999;
    QTest::newRow("a day") << QStringLiteral("86400000") << 20000;
    QTest::newRow("two days") << QStringLiteral("172800000") << 20000;
    QTest::newRow("negative") << QStringLiteral("-4") << 20000;
    // Texts that do not make an int, by content or by size, count as not set and give 10000, while
    // a readable number out of range gives 20000.
    QTest::newRow("not a number") << QStringLiteral("x") << 10000;
    QTest::newRow("too big for a number") << QStringLiteral("99999999999") << 10000;
    QTest::newRow("not set") << QString() << 10000;
}

// The shown card is forgotten after "Задержка" as a time of day, 20 s when
// the value makes none.
void TstCardPolling::holdTimeOfDay()
{
    QFETCH(QString, hold);
    QFETCH(int, holdMs);
    Fixture f;
    if (!hold.isNull())
        f.set(readersettings::keyHold(), hold);
    auto p = f.poller();
    QCOMPARE(p->settings().holdTime, holdMs);
    p->start();
    const QDateTime t0 = f.clock.at;
    f.reader.waiting = QStringLiteral("00A1B2C1");
    p->tick();
    // With a hold of 0 the card survives a tick at the same moment and goes 1 ms later. With
    // 86399999 the last step lands on 10:00 of the next day, so the comparison must include the
    // date: by time of day alone, no time would seem to have passed.
    f.clock.at = t0.addMSecs(holdMs);
    p->tick();
    QVERIFY(p->hasShownCard());
    f.clock.at = t0.addMSecs(holdMs + 1);
    p->tick();
    QVERIFY(!p->hasShownCard());
    QCOMPARE(f.forgotten, 1);
}

void TstCardPolling::keptCodeIsReportedOnce()
{
    Fixture f;
    auto p = f.poller({500, true});
    p->start();
    f.reader.waiting = QStringLiteral("00A1B2C1");
    p->tick();
    // The code is still in the reader, so this tick meets it again and has to recognise it as
    // already reported.
    p->tick();
    QCOMPARE(f.reads.size(), 1);
    QCOMPARE(f.reader.waiting, QStringLiteral("00A1B2C1"));

    // The operator acted: the code is emptied, the next card comes through.
    p->clearCode();
    QCOMPARE(f.reader.waiting, QString());
    f.reader.waiting = QStringLiteral("00A1B2C1");
    // It is the same code as before, so clearCode() must also drop the memory of it, or this read
    // would be swallowed as a repeat.
    p->tick();
    QCOMPARE(f.reads.size(), 2);

    // The hold time also empties the kept code.
    f.clock.at = f.clock.at.addMSecs(10001);
    // Both reads happened at the fixed starting moment, so 10001 ms is just past the default hold
    // of 10000.
    p->tick();
    QCOMPARE(f.forgotten, 1);
    QCOMPARE(f.reader.waiting, QString());
}

void TstCardPolling::unopenablePortToldOnce()
{
    Fixture f;
    f.set(readersettings::keyPort(), QStringLiteral("COM1"));
    f.reader.refuse = true;
    f.reader.why = QStringLiteral("порт не найден");
    QDialog window;
    auto p = f.poller();
    p->attach(&window);
    // Two showings and a start() by hand give three chances to open the port, and together they
    // must bring one warning.
    window.show();
    window.hide();
    window.show();
    p->start();
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].kind, IMessages::Kind::Warning);
    QCOMPARE(f.messages.shown[0].text,
             QStringLiteral("Не удалось открыть порт считывателя \"COM1\": порт не найден.\n"
                            "Считыватель карт работать не будет."));
    QVERIFY(!p->polling());
    p->tick();
    QVERIFY(f.reads.isEmpty());
    // The port was refused, so closing the window must not close a reader that never opened.
    window.reject();
    QCOMPARE(f.reader.closed, 0);
}

void TstCardPolling::closingTheWindowClosesTheReader()
{
    Fixture f;
    QDialog window;
    auto p = f.poller();
    // attach() alone opens nothing; the reader waits for the window to be shown.
    p->attach(&window);
    QCOMPARE(f.reader.opened, 0);
    window.show();
    QCOMPARE(f.reader.opened, 1);
    QVERIFY(p->polling());
    QVERIFY(f.reader.isOpen());
    window.close();
    QCOMPARE(f.reader.closed, 1);
    QVERIFY(!f.reader.isOpen());
    QVERIFY(!p->polling());
    // Opened once per window.
    window.show();
    QCOMPARE(f.reader.opened, 1);
}

void TstCardPolling::destroyedWindowClosesTheReader()
{
    Fixture f;
    auto window = std::make_unique<QDialog>();
    // The window owns the poller here as its parent, so no smart pointer may hold it as well.
    auto* p = new CardPolling(f.reader, f.clock, f.messages, f.ini, window.get());
    p->attach(window.get());
    window->show();
    QCOMPARE(f.reader.opened, 1);
    // No close() or reject() comes before the window is deleted, so the reader has to be closed on
    // destruction too.
    window.reset();
    QCOMPARE(f.reader.closed, 1);
}

QTEST_MAIN(TstCardPolling)
#include "tst_cardpolling.moc"
