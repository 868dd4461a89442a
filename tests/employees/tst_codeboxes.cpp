// Every box outside the vehicle windows that takes a typed card code, the
// codes typed key by key: hex in either case, codes of 80000000 and above,
// decimal codes beyond a signed 32-bit number, and codes that are no card.
// Each box keeps what a code may hold, drops what it may not, and the window
// reads the code the operator typed, never another card.

#include "core/coresupport.h"

#include "cards/TFFindCard.h"
#include "cards/TFRegCard.h"
#include "cards/cardreaderpanel.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/session.h"
#include "core/journal/TFFltrProto.h"
#include "core/reader/cardreader.h"
#include "employees/list/TFFind.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "visitors/desk/TFGReturn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace
{

// Matches rows to boxes: a row of typed_data() carries one kind, and typed() runs it through the
// boxes of that kind. The kind travels through the table as an int, so the enum needs no metatype
// registration.
enum class Kind { Hex, Dec };

// A box and how its window reads the code typed into it; none when the
// window refuses the text.
struct Box {
    // Goes only into the failure messages, where it tells which of the boxes broke, since one data
    // row runs through several.
    QString name;
    Kind kind;
    // Not owned: points into a window or field that lives on the stack of typed().
    QLineEdit* edit;
    // Called after the typing. It goes through the window's own reading path, so a box that holds
    // the right text but is read wrongly still fails.
    std::function<std::optional<qint32>()> code;
};

// Types text key by key as the keyboard does (QTest::keyClicks takes
// Latin-1 only).
void type(QLineEdit* edit, const QString& text)
{
    // The line edit inserts the text carried by the press event, so the key may stay Key_unknown
    // and Cyrillic passes as well as Latin. sendEvent() is synchronous: after the loop the box has
    // handled every character.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}

// Text of a hex field as a code, with empty text as no code. The result is signed 32-bit, so
// "FFFFFFFF" has to come back as -1. That makes -1 a real card, and only nullopt can stand for
// none.
std::optional<qint32> hexCode(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<qint32>(cardcode::fromHex(text));
}

} // namespace

// initTestCase() prepares the database, settings and session once, and typed() then runs once for
// each row of typed_data() on the same members. They are destroyed in reverse order, so the
// connection goes before the test database and the settings object before its temporary folder.
class TstCodeBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typed_data();
    void typed();

private:
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 10), QTime(15, 0))};
    ScriptedCardReader m_reader;
};

void TstCodeBoxes::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_ini = std::make_unique<IniFile>(m_dir.filePath(QStringLiteral("Velcora.INI")));
    // A plain pointer into m_ini, which is declared before the session and so outlives it.
    m_session.Ini = m_ini.get();
    m_session.OperPriv = QStringLiteral("NK");
    m_session.OperFio = QStringLiteral("Петров П.П.");
}

// Codes are stored signed, so a number from 2147483648 up is expected as itself minus 4294967296:
// 4026531840 becomes -268435456, the bits F0000000.
void TstCodeBoxes::typed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");  // what the box holds after the keys
    QTest::addColumn<bool>("accepted"); // the window takes a code
    // Compared only when `accepted` is true; a refused row leaves it at 0.
    QTest::addColumn<int>("code");
    const int hex = int(Kind::Hex);
    const int dec = int(Kind::Dec);
    QTest::newRow("hex 0030d46a") << hex << "0030d46a"
                                  << "0030D46A" << true << 0x0030D46A;
    QTest::newRow("hex FFFFFFFF") << hex << "FFFFFFFF"
                                  << "FFFFFFFF" << true << -1;
    QTest::newRow("hex 80000000") << hex << "80000000"
                                  << "80000000" << true << int(0x80000000u);
    QTest::newRow("hex 7FFFFFFF") << hex << "7FFFFFFF"
                                  << "7FFFFFFF" << true << 0x7FFFFFFF;
    // The letters are raised to upper case, but the text is not padded to eight digits: the box
    // keeps "1A2B", read as 6699.
    QTest::newRow("hex short, lower case") << hex << "1a2b"
                                           << "1A2B" << true << 0x1A2B;
    // The bad key is skipped and the typing goes on after it, so the 4 still lands: "124", which
    // is 292 in decimal.
    QTest::newRow("hex G dropped") << hex << "12G4"
                                   << "124" << true << 0x124;
    // The Cyrillic letter looks like the Latin hex digit A but is another character, so the box
    // must not take it for one.
    QTest::newRow("hex Cyrillic А dropped") << hex << QStringLiteral("1А") << "1" << true << 1;
    QTest::newRow("hex ninth digit dropped") << hex << "123456789"
                                             << "12345678" << true << 0x12345678;
    QTest::newRow("dec 4026531840") << dec << "4026531840"
                                    << "4026531840" << true << int(0xF0000000u);
    QTest::newRow("dec 4294967295") << dec << "4294967295"
                                    << "4294967295" << true << -1;
    QTest::newRow("dec 2147483648") << dec << "2147483648"
                                    << "2147483648" << true << int(0x80000000u);
    QTest::newRow("dec 2147483647") << dec << "2147483647"
                                    << "2147483647" << true << 0x7FFFFFFF;
    // The minus is allowed because a stored code may be negative. It is the same card as
    // 4294967295 above.
    QTest::newRow("dec -1 as stored") << dec << "-1"
                                      << "-1" << true << -1;
    // Eleven characters, all kept, while the last row drops an eleventh digit: the limit is ten
    // digits with the sign not counted.
    QTest::newRow("dec -2147483648") << dec << "-2147483648"
                                     << "-2147483648" << true << int(0x80000000u);
    // The same card as the first hex row: 3200106 is 30D46A.
    QTest::newRow("dec 3200106") << dec << "3200106"
                                 << "3200106" << true << 0x0030D46A;
    // Two to the power of 32 has ten digits, so the box keeps it and the refusal must come from
    // the reading. Cut to 32 bits it would turn into 0.
    QTest::newRow("dec 4294967296 is no card") << dec << "4294967296"
                                               << "4294967296" << false << 0;
    QTest::newRow("dec letters dropped") << dec << "12a3"
                                         << "123" << true << 123;
    QTest::newRow("dec eleventh digit dropped") << dec << "40265318401"
                                                << "4026531840" << true << int(0xF0000000u);
}

// The windows are built anew for each data row, so no text typed for one code is left for the
// next. QVERIFY2 returns at the first failure, and the boxes after the failing one are then not
// tried for that row.
void TstCodeBoxes::typed()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, accepted);
    QFETCH(int, code);

    // The employee list's search.
    TFFind find(m_messages, m_clock, m_ini.get(), nullptr);
    // The card search of the card office (free cards, guest cards).
    TFFindCard findCard(m_ini.get(), m_messages, m_reader);
    // Card registration, typed by hand.
    const CardDesk desk{*m_db, m_session, m_messages, m_clock, [](int) { return 1; }};
    TFRegCard reg(desk, m_reader);
    // Switches the window to typing by hand before its fields are used.
    reg.ChManual->click();
    // The reader group of the card desks (employee card editor, guest desks).
    QLineEdit panelHex;
    QLineEdit panelDec;
    QCheckBox panelManual;
    // Set before the panel is built and set up with this session.
    m_session.ManualCardEntry = true;
    CardReaderPanel panel(nullptr, m_clock, m_messages, *m_ini, m_session, &panelHex, &panelDec,
                          &panelManual);
    panel.setUp();
    // click() toggles, so it is sent only when setUp() has left the box unchecked; otherwise it
    // would switch typing by hand off.
    if (!panelManual.isChecked())
        panelManual.click();
    // The guest card return.
    TFGReturn ret(desk, nullptr, m_clock);
    // The event journal's filter, with the card among its cards.
    TFFltrProto::Lookups lookups;
    // The filter's answer is read from its card list, so the code of each accepted decimal row has
    // to be here, 123 as 0000007B for instance. The empty first entry is the state without a card,
    // which hexCode() reads as none.
    lookups.cards = {QString(),
                     QStringLiteral("0030D46A"),
                     QStringLiteral("FFFFFFFF"),
                     QStringLiteral("80000000"),
                     QStringLiteral("7FFFFFFF"),
                     QStringLiteral("00001A2B"),
                     QStringLiteral("00000124"),
                     QStringLiteral("00000001"),
                     QStringLiteral("12345678"),
                     QStringLiteral("F0000000"),
                     QStringLiteral("0000007B")};
    TFFltrProto filter(lookups, m_messages, m_clock);

    // The lambdas hold the windows by reference, and the list is declared after them so that it
    // never outlives them.
    const QList<Box> boxes{
        {QStringLiteral("TFFind.EHex"), Kind::Hex, find.EHex, [&] { return hexCode(find.state().hex); }},
        {QStringLiteral("TFFind.EDec"), Kind::Dec, find.EDec,
         [&]() -> std::optional<qint32> {
             const listusers::FindState s = find.state();
             // The state carries a plain number, so no code shows as 0 or as an unset ChCard; both
             // are turned into nullopt here.
             return s.ChCard && s.dec != 0 ? std::optional<qint32>(s.dec) : std::nullopt;
         }},
        {QStringLiteral("TFFindCard.EHex"), Kind::Hex, findCard.EHex,
         [&] { return hexCode(findCard.EHex->text()); }},
        {QStringLiteral("TFFindCard.EDec"), Kind::Dec, findCard.EDec,
         [&] { return cardcode::fromDecimal(findCard.EDec->text()).code; }},
        // Each field converts into the other; the save reads EDec.
        {QStringLiteral("TFRegCard.EHex"), Kind::Hex, reg.EHex,
         [&] { return cardcode::fromDecimal(reg.EDec->text()).code; }},
        {QStringLiteral("TFRegCard.EDec"), Kind::Dec, reg.EDec,
         [&]() -> std::optional<qint32> {
             const std::optional<qint32> c = cardcode::fromDecimal(reg.EDec->text()).code;
             // The two fields must name the same card. A mismatch is returned as no code, which
             // fails the `accepted` check of a row that expects one.
             if (c && reg.EHex->text() != cardcode::toHex(*c))
                 return std::nullopt;
             return c;
         }},
        {QStringLiteral("CardReaderPanel.EHex"), Kind::Hex, &panelHex,
         [&] {
             // An output of typedCode() that this test does not look at.
             bool focusDec = false;
             return cards::typedCode(panel.input(), m_messages, focusDec);
         }},
        {QStringLiteral("CardReaderPanel.EDec"), Kind::Dec, &panelDec,
         [&] {
             bool focusDec = false;
             return cards::typedCode(panel.input(), m_messages, focusDec);
         }},
        {QStringLiteral("TFGReturn.CEFind"), Kind::Dec, ret.CEFind,
         [&] { return cardcode::fromDecimal(ret.CEFind->text().trimmed()).code; }},
        {QStringLiteral("TFFltrProto.EDec"), Kind::Dec, filter.EDec,
         [&] {
             // The typed number reaches the card list when the field is left, so the exit handler
             // is called by hand before the list is read.
             filter.EDecExit();
             return hexCode(filter.ComboCard->currentText());
         }},
    };
    for (const Box& box : boxes) {
        if (int(box.kind) != kind)
            continue;
        box.edit->clear();
        type(box.edit, typed);
        // Compared before code() is called, because a reader may act on the window, as EDecExit()
        // does.
        QVERIFY2(box.edit->text() == kept, qPrintable(box.name + QStringLiteral(": ") + box.edit->text()));
        const std::optional<qint32> read = box.code();
        QVERIFY2(read.has_value() == accepted, qPrintable(box.name));
        if (accepted)
            QVERIFY2(*read == code, qPrintable(box.name + QStringLiteral(": %1").arg(*read, 0, 16)));
    }
}

QTEST_MAIN(TstCodeBoxes)
#include "tst_codeboxes.moc"
