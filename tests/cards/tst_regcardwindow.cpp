// The registration window offscreen: manual entry and its key filter, the
// reader's tick with the hold time on a fixed clock, the HID order, the
// rights, the no-port messages, "Записать" and "Тест" with their messages,
// F9, and the replace mode closing after its one attempt.

#include "cards/cardregistry.h"
#include "core/coresupport.h"
#include "support/commandtable.h"

#include "cards/TFRegCard.h"
#include "cards/cardpolling.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace registrytest;

// Builds a real TFRegCard on a test database and works it by clicks, key presses and direct calls
// of its handlers, while the reader, the messages and the clock are scripted objects. The window
// takes port, hold time and HID order from the ini file and the rights from m_session, so a test
// sets these first and calls window() afterwards. What the window does is then read from its
// fields, from m_messages, from the notices in m_sent and from the card table. init() puts the
// lists, the rights and the port back before each test or data row.
class TstRegCardWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void manualEntryConvertsBothWays();
    void readerCodeHeldThenCleared();
    void hidReaderCodeIsRotated();
    void noPortMessages();
    void rights_data();
    void rights();
    void saveAndTestMessages();
    void badDecimalIsRefused();
    void replaceModeClosesAfterOneAttempt();
    void commandTable_data();
    void commandTable();

private:
    // The hold time is in milliseconds.
    void setPort(const QString& port, int hold = 10000, bool hid = false);
    std::unique_ptr<TFRegCard> window();

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // Declared before m_ini, so the directory is removed after the object that uses a file in it
    // is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    // Tests move it forward through its "at" field, and init() does not set it back, so they
    // should rely on time passed and not on the hour.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 10), QTime(15, 0))};
    // Its "waiting" field is the code a tick finds; the window empties it when the hold time is
    // over.
    ScriptedCardReader m_reader;
    QList<int> m_sent;
};

void TstRegCardWindow::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_ini = std::make_unique<IniFile>(m_dir.filePath(QStringLiteral("Velcora.INI")));
    // A plain pointer: m_ini keeps the ownership and has to stay alive as long as the session is
    // used.
    m_session.Ini = m_ini.get();
    m_session.OperFio = QStringLiteral("Петров П.П.");
}

// The starting point is both rights and no port. A window built without a further setPort()
// therefore has a closed reader and has already given one message about it.
void TstRegCardWindow::init()
{
    clearCards(*m_db);
    m_messages.clear();
    m_sent.clear();
    m_reader.waiting.clear();
    m_session.OperPriv = QStringLiteral("NK");
    setPort(QString());
}

// Writes all three settings on each call, so a hold time or HID order from an earlier test cannot
// carry over.
void TstRegCardWindow::setPort(const QString& port, int hold, bool hid)
{
    m_ini->writeString(readersettings::section(), readersettings::keyPort(), port);
    m_ini->writeInteger(readersettings::section(), readersettings::keyHold(), hold);
    m_ini->writeBool(readersettings::section(), readersettings::keyHid(), hid);
}

// Call it after the settings and rights are in place, as the window opens its reader while it is
// being built. Clock and reader may still be changed later: the window sees the new values.
std::unique_ptr<TFRegCard> TstRegCardWindow::window()
{
    return std::make_unique<TFRegCard>(CardDesk{*m_db, m_session, m_messages, m_clock,
                                                [this](int n) {
                                                    m_sent << n;
                                                    return 1;
                                                }},
                                       m_reader);
}

void TstRegCardWindow::manualEntryConvertsBothWays()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The captions keep room on either side: "Записать - F9" is not cut.
    for (QPushButton* b : {w->BBSave, w->BBClear, w->BBTest, w->BBClose})
        QVERIFY2(b->width() >=
                     b->fontMetrics().horizontalAdvance(b->text()) + 2 * b->fontMetrics().averageCharWidth(),
                 qPrintable(b->text()));
    // Without manual entry the hex field is closed and shows a text in place of a code.
    QVERIFY(!w->EHex->isEnabled());
    QCOMPARE(w->EHex->text(), QStringLiteral("Нет карты"));
    w->ChManual->click();
    QVERIFY(w->EHex->isEnabled());
    QVERIFY(w->EHex->text().isEmpty());
    // Typed in lower case, taken in upper case.
    QTest::keyClicks(w->EHex, QStringLiteral("1f4"));
    QCOMPARE(w->EHex->text(), QStringLiteral("1F4"));
    // Hex to decimal follows the typing, and the typed hex stays unpadded; in the other direction,
    // below, the hex is filled up to eight digits.
    QCOMPARE(w->EDec->text(), QStringLiteral("500"));
    QVERIFY(w->BBSave->isEnabled());
    // Both fields are emptied so that the next digits start a new code instead of continuing the
    // old one.
    w->EHex->clear();
    w->EDec->clear();
    QTest::keyClicks(w->EDec, QStringLiteral("500"));
    QCOMPARE(w->EHex->text(), QStringLiteral("000001F4"));
    // Unticking closes the fields again; with no port the reader stays closed.
    w->ChManual->click();
    // Unticking goes back to the reader and tries to open it, which brings the message about the
    // missing port again.
    QVERIFY(!w->EHex->isEnabled());
    QCOMPARE(m_messages.last(), QStringLiteral("Порт считывателя не определен!"));
    QVERIFY(!w->FStart);
}

// The ticks are made by calling the handler, and time passes by moving the clock, so the test does
// not wait for the real timer.
void TstRegCardWindow::readerCodeHeldThenCleared()
{
    setPort(QStringLiteral("ttyFake"), 2000);
    auto w = window();
    QVERIFY(w->FStart);
    QCOMPARE(w->Timer1->interval(), 500);
    QVERIFY(w->Timer1->isActive());
    m_reader.waiting = QStringLiteral("000001F4");
    w->Timer1Timer();
    QCOMPARE(w->EHex->text(), QStringLiteral("000001F4"));
    QCOMPARE(w->EDec->text(), QStringLiteral("500"));
    QVERIFY(w->BBSave->isEnabled());
    // The tick keeps the reader's code; the same card shown again changes nothing.
    QCOMPARE(m_reader.waiting, QStringLiteral("000001F4"));
    // Exactly the hold time of 2000 ms later the code must still be there; one millisecond more
    // clears it. The limit itself belongs to the holding time.
    m_clock.at = m_clock.at.addMSecs(2000);
    w->Timer1Timer();
    QCOMPARE(w->EHex->text(), QStringLiteral("000001F4"));
    m_clock.at = m_clock.at.addMSecs(1);
    w->Timer1Timer();
    QCOMPARE(w->EHex->text(), QStringLiteral("Нет карты"));
    QVERIFY(w->EDec->text().isEmpty());
    // Clearing also empties the reader, so the next tick does not bring the same code back.
    QVERIFY(m_reader.waiting.isEmpty());
    QVERIFY(!w->BBSave->isEnabled());
}

// The HID order moves the last byte to the front: 01 F4 00 00 becomes 00 01 F4 00.
void TstRegCardWindow::hidReaderCodeIsRotated()
{
    setPort(QStringLiteral("ttyFake"), 10000, true);
    auto w = window();
    m_reader.waiting = QStringLiteral("01F40000");
    w->Timer1Timer();
    QCOMPARE(w->EHex->text(), QStringLiteral("0001F400"));
}

void TstRegCardWindow::noPortMessages()
{
    auto w = window();
    // The complete list is compared: opening the window without a port gives this one message and
    // no other.
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral(
                 "Порт считывателя не определен! Выполните настройки или воспользуйтесь ручным вводом.")});
    QVERIFY(!w->FStart);
    int shown = 0;
    // Takes the place of the settings dialog and just stores a port. The window has to read the
    // settings again after the call and open the reader by itself.
    w->readerSettings = [&] {
        ++shown;
        setPort(QStringLiteral("ttyFake"));
    };
    w->BBNastrClick();
    QCOMPARE(shown, 1);
    QVERIFY(w->FStart);
    // Still the message from the start; a reader that opens adds none.
    QCOMPARE(m_messages.texts().size(), 1);
}

// N opens the settings and K allows saving. The last row has neither and must still be able to
// test a card.
void TstRegCardWindow::rights_data()
{
    QTest::addColumn<QString>("priv");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("save");
    QTest::newRow("N and K") << QStringLiteral("NK") << true << true;
    QTest::newRow("K alone") << QStringLiteral("K") << false << true;
    QTest::newRow("test right alone") << QStringLiteral("Ж") << false << false;
}

void TstRegCardWindow::rights()
{
    QFETCH(QString, priv);
    QFETCH(bool, settings);
    QFETCH(bool, save);
    m_session.OperPriv = priv;
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->BBNastr->isEnabled(), settings);
    QCOMPARE(w->BBSave->isVisible(), save);
    // "Настройка" with the right N only, from its button or its command.
    int settingsRun = 0;
    w->readerSettings = [&settingsRun] { ++settingsRun; };
    w->BBNastr->click();
    w->NNastr->trigger();
    // Qt ignores a click on a disabled button and a trigger of a disabled action, so without N
    // both attempts count nothing; with N each counts once.
    QCOMPARE(settingsRun, settings ? 2 : 0);
    w->ChManual->click();
    QTest::keyClicks(w->EHex, QStringLiteral("1F4"));
    m_messages.clear();
    // Shortcuts reach a window only while it is active, so F9 would be lost without this.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F9);
    // Without K the key must do nothing, not merely the button be hidden.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB where CODE=500")), save ? 1 : 0);
    // "Тест" needs no right.
    QTest::keyClicks(w->EHex, QStringLiteral("1F4"));
    QTest::keyClick(w.get(), Qt::Key_F5);
    QCOMPARE(m_messages.last(), save ? QStringLiteral("Это свободная карта.")
                                     : QStringLiteral("Карта не зарегистрирована в системе."));
}

// A successful save is silent: it sends one notice and empties the fields for the next card. A
// known code or a database failure gives a message and no notice.
void TstRegCardWindow::saveAndTestMessages()
{
    auto w = window();
    w->ChManual->click();
    QTest::keyClicks(w->EDec, QStringLiteral("500"));
    w->BBSaveClick();
    QCOMPARE(m_messages.texts().size(), 1); // the no-port message only
    QCOMPARE(m_sent.size(), 1);
    QVERIFY(w->EDec->text().isEmpty());
    QVERIFY(!w->BBSave->isEnabled());
    // Typed again because the save has emptied the field.
    QTest::keyClicks(w->EDec, QStringLiteral("500"));
    w->BBTestClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Это свободная карта."));
    QCOMPARE(w->EDec->text(), QStringLiteral("500")); // the test keeps the code shown
    w->BBSaveClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Ошибка! Карта с таким кодом уже зарегистрирована!"));
    QCOMPARE(m_sent.size(), 1);
    // A database failure is told with its prefix and the window stays.
    m_db->execute(QStringLiteral("create exception E_REG_REFUSED 'registration refused'"));
    // Refuses code 600 alone. For it to fire, the field must have been emptied by the refused save
    // above; otherwise the new digits would follow the old 500.
    m_db->execute(QStringLiteral("create trigger T_CLITAB_REFUSE for CLITAB active before insert as "
                                 "begin if (new.CODE = 600) then exception E_REG_REFUSED; end"));
    QTest::keyClicks(w->EDec, QStringLiteral("600"));
    w->BBSaveClick();
    // Dropped before the checks, so a failing check cannot leave the trigger in place for later
    // tests. The trigger goes first because it depends on the exception.
    m_db->execute(QStringLiteral("drop trigger T_CLITAB_REFUSE"));
    m_db->execute(QStringLiteral("drop exception E_REG_REFUSED"));
    QVERIFY(m_messages.last().startsWith(QStringLiteral("Ошибка при регистрации карты! ")));
    QVERIFY(m_messages.last().contains(QStringLiteral("registration refused")));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB where CODE=600")), 0);
    QCOMPARE(m_sent.size(), 1);
}

void TstRegCardWindow::badDecimalIsRefused()
{
    auto w = window();
    w->ChManual->click();
    // One more than 4294967295, the largest code that fits in 32 bits, so no hex value appears.
    QTest::keyClicks(w->EDec, QStringLiteral("4294967296"));
    QVERIFY(w->EHex->text().isEmpty());
    w->EHex->setText(QStringLiteral("x")); // as if typed before: "Записать" checks the decimal field
    w->BBSaveClick();
    QCOMPARE(m_messages.last(),
             QStringLiteral("Код карты вне допустимых пределов (от -2147483648 до 4294967295)!"));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB")), 0);
}

// The first code, 500, belongs to card 71 and is turned down; the second, 800, goes to card 70.
// The window closes itself in both cases, so each pass builds a new one.
void TstRegCardWindow::replaceModeClosesAfterOneAttempt()
{
    addCard(*m_db, 70, 5, CardStateName(CardState::Lost));
    addCard(*m_db, 71, 500, CardStateName(CardState::Free));
    for (const QString& code : {QStringLiteral("500"), QStringLiteral("800")}) {
        auto w = window();
        w->setReplaceMode(70);
        QCOMPARE(w->windowTitle(), QStringLiteral("Замена карты"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->ChManual->click();
        QTest::keyClicks(w->EDec, code);
        w->BBSaveClick();
        QVERIFY(!w->isVisible());
    }
    // Filtered by text, because the messages about the missing port are in the same list.
    QCOMPARE(m_messages.texts().filter(QStringLiteral("уже зарегистрирована")).size(), 1);
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=70")).toInt(), 800);
    // Only the second pass sends a notice, for the card that was replaced.
    QCOMPARE(m_sent, QList<int>{70});
}

// Each key and its button are one command, with the save switched by the
// right and by a card being there; no key or button runs a command that is
// disabled or hidden.
void TstRegCardWindow::commandTable_data()
{
    QTest::addColumn<QString>("priv");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("saveShown");
    QTest::addColumn<bool>("saveEnabled");
    QTest::newRow("no card yet") << QStringLiteral("NK") << false << true << false;
    QTest::newRow("card typed") << QStringLiteral("NK") << true << true << true;
    // A code is typed here as well, so the missing right alone keeps the save hidden and disabled.
    QTest::newRow("without the right to register") << QStringLiteral("Ж") << true << false << false;
}

void TstRegCardWindow::commandTable()
{
    QFETCH(QString, priv);
    QFETCH(bool, typed);
    QFETCH(bool, saveShown);
    QFETCH(bool, saveEnabled);
    m_session.OperPriv = priv;
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    if (typed) {
        w->ChManual->click();
        QTest::keyClicks(w->EHex, QStringLiteral("1F4"));
    }
    // Removes the message about the missing port, so that the list below holds just what the
    // command check adds.
    m_messages.clear();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(w->NSave->isVisible(), saveShown);
    QCOMPARE(w->NSave->isEnabled(), saveEnabled);
    testsupport::checkCommands(w.get(),
                               {
                                   {"BBSave", Qt::Key_F9, "Записать", "BBSave"},
                                   {"BBTest", Qt::Key_F5, "Тест", "BBTest"},
                                   {"BBClear", Qt::Key_F12, "Очистить", "BBClear"},
                                   {"BBClose", Qt::Key_Escape, "Выход", "BBClose"},
                               },
                               &m_messages);
    // A failed check inside the helper returns from the helper alone, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    // The table includes saving and closing, yet no card is stored, no message is given and the
    // window stays open: the check must not set off the real work of the commands.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLITAB where CODE=500")), 0);
    QCOMPARE(m_messages.texts(), QStringList());
    QVERIFY(w->isVisible());
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TstRegCardWindow)
#include "tst_regcardwindow.moc"
