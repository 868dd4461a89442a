// The editor's reader group with a fake reader and a fixed clock: set-up
// from the settings, the tick with HID rotation, "Нет карты" after the hold
// time (the hold rule itself: tst_cardpolling), manual entry on and off with
// its two conversions and key filter, and closing.

#include "cards/cardpolling.h"
#include "cards/cardreaderpanel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/reader/cardreader.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

// Drives a CardReaderPanel through its public fields and Timer1Timer(), calling the tick by hand
// instead of waiting for the timer, and checks what reaches the fake reader, the two code fields
// and the ini file. init() puts settings, session, reader and clock back to a known state. A test
// then changes what it needs and calls make() last, because setUp() acts on the port, the interval
// and the manual flag found at that moment. Time moves only when a test sets m_clock.at, with this
// moment as the starting value.
const QDateTime Start(QDate(2025, 3, 15), QTime(10, 0, 0));

} // namespace

class TstCardIssueReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readerOpensWithoutManualEntry();
    void noPortNoReader();
    void tickRotatesAndForgets();
    void manualEntryOnAndOff();
    void typedCodesConvert();
    void closingWritesManual();

private:
    void make();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedCardReader m_reader;
    FixedClock m_clock{Start};
    ScriptedMessages m_messages;
    // Parent of the two fields and the tick box below, which it deletes with itself. It is
    // declared after the ini file, session, reader, clock and messages so that it is destroyed
    // before them.
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_hex = nullptr;
    QLineEdit* m_dec = nullptr;
    QCheckBox* m_manual = nullptr;
    CardReaderPanel* m_panel = nullptr;
};

// A new directory gives a new ini file, so a flag saved by one test does not reach the next. Just
// the port is written, which leaves interval, hold time and HID order at their defaults until a
// test adds a key.
void TstCardIssueReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = std::make_unique<IniFile>(m_dir->filePath(QStringLiteral("Velcora.INI")));
    m_ini->writeString(readersettings::section(), readersettings::keyPort(), QStringLiteral("ttyUSB0"));
    m_session = TOperatorSession{};
    m_reader = ScriptedCardReader{};
    m_clock.at = Start;
    m_messages.clear();
}

void TstCardIssueReader::cleanup()
{
    // The window has to go while the ini file its panel was built with still exists, since init()
    // replaces m_ini before the next test.
    m_window.reset();
    m_panel = nullptr;
}

void TstCardIssueReader::make()
{
    m_window = std::make_unique<QWidget>();
    m_hex = new QLineEdit(m_window.get());
    m_dec = new QLineEdit(m_window.get());
    m_manual = new QCheckBox(QStringLiteral("Ручной ввод"), m_window.get());
    m_panel = new CardReaderPanel(&m_reader, m_clock, m_messages, *m_ini, m_session, m_hex, m_dec, m_manual,
                                  m_window.get());
    m_panel->setUp();
}

void TstCardIssueReader::readerOpensWithoutManualEntry()
{
    make();
    QCOMPARE(m_reader.ports, QStringList{QStringLiteral("ttyUSB0")});
    QVERIFY(m_panel->FStart);
    QVERIFY(m_panel->Timer1->isActive());
    // No timeout key is set, so 500 ms is the panel's own default, as 10000 ms is for the hold
    // time below.
    QCOMPARE(m_panel->Timer1->interval(), 500);
    QCOMPARE(m_panel->DHold, 10000);
    QVERIFY(!m_manual->isEnabled());
    QVERIFY(!m_hex->isEnabled());
    QVERIFY(!m_dec->isEnabled());
    const cards::ReaderInput in = m_panel->input();
    QCOMPARE(in.port, QStringLiteral("ttyUSB0"));
    QVERIFY(in.readerOpen);
    QVERIFY(!in.manual);
    m_panel->pause();
    QVERIFY(!m_panel->Timer1->isActive());
    m_panel->resume();
    QVERIFY(m_panel->Timer1->isActive());
}

void TstCardIssueReader::noPortNoReader()
{
    // An empty port means no open attempt and no warning either. The interval is still taken from
    // the settings, though the timer stays stopped.
    m_ini->writeString(readersettings::section(), readersettings::keyPort(), QString());
    m_ini->writeInteger(readersettings::section(), readersettings::keyTimeout(), 250);
    make();
    QVERIFY(m_reader.ports.isEmpty());
    QVERIFY(!m_panel->FStart);
    QVERIFY(!m_panel->Timer1->isActive());
    QCOMPARE(m_panel->Timer1->interval(), 250);
    QVERIFY(m_messages.texts().isEmpty());
}

void TstCardIssueReader::tickRotatesAndForgets()
{
    m_ini->writeBool(readersettings::section(), readersettings::keyHid(), true);
    make();
    QVERIFY(m_panel->HID);
    m_panel->Timer1Timer();
    QCOMPARE(m_hex->text(), QString()); // nothing before the first card
    // HID order moves the last two digits to the front, so ABCDEF12 becomes 12ABCDEF. The tick
    // also empties the reader, so the same code is not read again.
    m_reader.waiting = QStringLiteral("ABCDEF12");
    m_panel->Timer1Timer();
    QCOMPARE(m_hex->text(), QStringLiteral("12ABCDEF"));
    QCOMPARE(m_dec->text(), QString::number(TMainDM::Hex2Dec(QStringLiteral("12ABCDEF"))));
    QCOMPARE(m_reader.code(), QString());
    QCOMPARE(m_panel->DInp, Start);
    // The hold time must be exceeded, not just reached: 10000 ms after the read the card still
    // stands, at 10001 ms it is gone.
    m_clock.at = Start.addMSecs(10000);
    m_panel->Timer1Timer();
    QCOMPARE(m_hex->text(), QStringLiteral("12ABCDEF"));
    m_clock.at = Start.addMSecs(10001);
    m_panel->Timer1Timer();
    QCOMPARE(m_hex->text(), CardReaderPanel::noCardText());
    QCOMPARE(m_dec->text(), QString());
    // The next card shows again.
    m_reader.waiting = QStringLiteral("00001A2B");
    m_panel->Timer1Timer();
    QCOMPARE(m_hex->text(), QStringLiteral("2B00001A"));
}

void TstCardIssueReader::manualEntryOnAndOff()
{
    m_session.ManualCardEntry = true;
    m_ini->writeBool(QStringLiteral("TFUserCard"), QStringLiteral("Manual"), true);
    make();
    QVERIFY(m_manual->isEnabled());
    QVERIFY(m_manual->isChecked());
    QVERIFY(m_hex->isEnabled());
    QVERIFY(m_dec->isEnabled());
    QVERIFY(m_reader.ports.isEmpty());
    QVERIFY(!m_panel->FStart);
    QVERIFY(!m_panel->Timer1->isActive());

    m_window->show();
    QTest::mouseClick(m_manual, Qt::LeftButton); // off
    QVERIFY(!m_manual->isChecked());
    QVERIFY(!m_hex->isEnabled());
    QVERIFY(!m_dec->isEnabled());
    QCOMPARE(m_reader.ports, QStringList{QStringLiteral("ttyUSB0")});
    QVERIFY(m_panel->FStart);
    QVERIFY(m_panel->Timer1->isActive());

    m_reader.waiting = QStringLiteral("00001A2B");
    m_panel->Timer1Timer();
    QCOMPARE(m_hex->text(), QStringLiteral("00001A2B"));
    // Switching back on closes the reader and empties both fields, so a code read from a card is
    // not left there as if it had been typed.
    QTest::mouseClick(m_manual, Qt::LeftButton); // on
    QVERIFY(m_manual->isChecked());
    QCOMPARE(m_hex->text(), QString());
    QCOMPARE(m_dec->text(), QString());
    QVERIFY(m_hex->isEnabled());
    QCOMPARE(m_reader.closes, 1);
    QVERIFY(!m_panel->FStart);
    QVERIFY(!m_panel->Timer1->isActive());
    // In manual entry there is no open reader to poll, so resume() must leave the timer stopped.
    m_panel->resume();
    QVERIFY(!m_panel->Timer1->isActive());
}

void TstCardIssueReader::typedCodesConvert()
{
    m_session.ManualCardEntry = true;
    m_ini->writeBool(QStringLiteral("TFUserCard"), QStringLiteral("Manual"), true);
    make();
    m_window->show();
    m_dec->setFocus();
    // 6699 is 0x1A2B, and the hex field receives it padded to eight digits.
    QTest::keyClicks(m_dec, QStringLiteral("6699"));
    QCOMPARE(m_dec->text(), QStringLiteral("6699"));
    QCOMPARE(m_hex->text(), QStringLiteral("00001A2B"));
    m_dec->clear();
    QTest::keyClicks(m_dec, QStringLiteral("4294967295"));
    QCOMPARE(m_hex->text(), QStringLiteral("FFFFFFFF"));

    m_hex->clear();
    m_hex->setFocus();
    // Lower case is taken in upper case; other letters are not taken.
    QTest::keyClicks(m_hex, QStringLiteral("1a2Bxg"));
    // Typed hex stays unpadded and the decimal follows each change: 1A2B gives 6699, and 1A2 after
    // Backspace gives 418.
    QCOMPARE(m_hex->text(), QStringLiteral("1A2B"));
    QCOMPARE(m_dec->text(), QStringLiteral("6699"));
    QTest::keyClick(m_hex, Qt::Key_Backspace);
    QCOMPARE(m_hex->text(), QStringLiteral("1A2"));
    QCOMPARE(m_dec->text(), QStringLiteral("418"));
    m_hex->clear();
    // Eight digits are the limit, so the trailing 0 is refused. The decimal comes out as a signed
    // 32-bit number: FFFFFFFF gives -1, although 4294967295 typed as decimal gave FFFFFFFF above.
    QTest::keyClicks(m_hex, QStringLiteral("FFFFFFFF0"));
    QCOMPARE(m_hex->text(), QStringLiteral("FFFFFFFF"));
    QCOMPARE(m_dec->text(), QStringLiteral("-1"));
    const cards::ReaderInput in = m_panel->input();
    QVERIFY(in.manual);
    QCOMPARE(in.hex, QStringLiteral("FFFFFFFF"));
    QCOMPARE(in.dec, QStringLiteral("-1"));
}

void TstCardIssueReader::closingWritesManual()
{
    m_session.ManualCardEntry = true;
    make();
    QVERIFY(!m_manual->isChecked());
    QVERIFY(m_panel->FStart);
    m_manual->setChecked(true);
    m_panel->close();
    QCOMPARE(m_reader.closes, 1);
    QVERIFY(!m_panel->FStart);
    QVERIFY(!m_panel->Timer1->isActive());
    // The default passed to readBool() is the opposite of the expected value, so a missing key
    // would fail the check. The second read below does the same.
    QVERIFY(m_ini->readBool(QStringLiteral("TFUserCard"), QStringLiteral("Manual"), false));
    m_manual->setChecked(false);
    m_panel->close();
    // The reader is already shut, so the second close() adds nothing to the count but still saves
    // the flag.
    QCOMPARE(m_reader.closes, 1);
    QVERIFY(!m_ini->readBool(QStringLiteral("TFUserCard"), QStringLiteral("Manual"), true));
}

QTEST_MAIN(TstCardIssueReader)
#include "tst_cardissue_reader.moc"
