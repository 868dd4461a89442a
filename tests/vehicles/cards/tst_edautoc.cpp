// The permanent vehicle card editor offscreen: the reader's card and the
// firm check, the HID rotation, a card issued through the boxes and then
// saved and blocked, the validity's time, the lease rule, the scheme's doors
// and the card's own, "Заполнить поля" on another plate, the list's preset.

#include "../desk/desksupport.h"

#include "cards/cardpolling.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/data/TDMOper.h"
#include "core/reader/cardreader.h"
#include "shared/datefield.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "support/commandtable.h"
#include "support/screenfit.h"
#include "support/secondpath.h"
#include "vehicles/TFMess.h"
#include "vehicles/cards/TFEdAutoC.h"
#include "vehicles/cards/vehiclecard.h"
#include "vehicles/cards/vehicleeditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace desktest;

namespace
{

// The editor together with all it needs, built on the data of a Desk. The editor is declared last
// and so is destroyed first, while the objects it was given still exist. The callbacks capture
// this object, so it must stay where it was built. Pass printing and the date question are
// replaced by recorders, which lets a test see what was printed and asked without a dialog
// opening.
struct Window {
    explicit Window(Desk& f, CardReader* reader = nullptr, bool printing = true)
        : oper(f.dm), ini(f.t->folder() + "/Velcora.INI")
    {
        // The session holds a plain pointer to this window's settings, so it has to be set again
        // for each Window on the same Desk.
        f.session.Ini = &ini;
        if (reader) {
            // The reader's settings must be in the file before the editor is built below. The
            // second one switches on the byte order that hidRotation() relies on.
            ini.writeString(readersettings::section(), readersettings::keyPort(), QStringLiteral("COM7"));
            ini.writeInteger(readersettings::section(), readersettings::keyHid(), 1);
        }
        // Without pass printing F5 and its button are off.
        std::function<void(const cards::PrintCardRequest&, QWidget*)> print;
        // Left empty when printing is off: an empty function is how the editor learns that there
        // is no pass printing.
        if (printing)
            print = [this](const cards::PrintCardRequest& r, QWidget*) { printed << r.CLI_N; };
        w = std::make_unique<TFEdAutoC>(TFEdAutoC::Env{.oper = oper,
                                                       .autoDM = f.autoDM,
                                                       .errors = errors,
                                                       .clock = f.clock,
                                                       .desk = f.env(),
                                                       .reader = reader,
                                                       .openPrintCard = print});
        // Stands in for the date question: notes the text and accepts the date the editor offers.
        w->askDate = [this](const QString& text, const QDate& offered) {
            asked << text;
            return offered;
        };
    }
    TDMOper oper;
    IniFile ini;
    RecordingReporter errors;
    QList<int> printed;
    QStringList asked;
    std::unique_ptr<TFEdAutoC> w;
};

// A text that is not in the box gives index -1 and clears the choice without an error, so a
// misspelt name shows up only in a later check.
void choose(QComboBox* c, const QString& text)
{
    c->setCurrentIndex(c->findText(text));
}

QList<bool> ticks(const TFEdAutoC& w)
{
    return w.ChDoors->ticks();
}

// The boxes of an issue of card 5 to the book's vehicle 10.
void fillIssue(Desk& f, TFEdAutoC& w)
{
    // Card 5 carries code 50, which is 32 in hex, so the box shows 00000032. The read is stamped
    // with the desk's clock, the same clock the editor uses.
    w.cardRead({cardcode::toHex(50), 50, f.clock.now()});
    w.ENum->setText(QStringLiteral("А123ВС"));
    choose(w.ComboMod, QStringLiteral("КАМАЗ"));
    w.EFio->setText(QStringLiteral("ООО Ромашка"));
    w.EF_Name->setText(QStringLiteral("Иванов"));
    w.ES_Name->setText(QStringLiteral("Петр"));
    w.EM_Name->setText(QStringLiteral("Сергеевич"));
    w.EPass->setPlainText(QStringLiteral("4500 123456"));
    // The partner must already be in the book, or the box is left with no choice; the tests call
    // addOrgs before they open the window.
    choose(w.ComboPart, QStringLiteral("ООО Партнер"));
    w.DEExp->setDate(QDate(2025, 6, 1));
    w.METime->setText(QStringLiteral("12:00"));
}

// One partner and two tenants: the lease of 5 still runs, that of 6 is over. leaseTable() needs
// each of the three.
void addOrgs(db::Database& d)
{
    exec(d, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (4, 'ООО Партнер')"));
    exec(d, QStringLiteral(
                "insert into AlienOrg (ORG_ID, NAME, DATE_END) values (5, 'ООО Аренда', '01.01.2026')"));
    exec(d, QStringLiteral(
                "insert into AlienOrg (ORG_ID, NAME, DATE_END) values (6, 'ООО Ушли', '14.03.2025')"));
}

// Card 5 issued through the boxes to the book's vehicle 10 (`more` fills
// further boxes first); the card the editor then holds.
int issuedCard(Desk& f, const std::function<void(TFEdAutoC&)>& more = {})
{
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    // This editor is gone when the function returns, so a caller that opens the card again gets it
    // from the database and not from boxes still filled.
    Window win(f);
    fillIssue(f, *win.w);
    if (more)
        more(*win.w);
    win.w->BBGetClick();
    // Zero when the issue was refused, so callers compare the result with 5 before they go on.
    return win.w->CliN;
}

// What the list hands the editor for card 5.
std::optional<vehicleeditor::Preset> presetOf5(db::Database& d)
{
    // A transaction of its own, ended before the editor opens, so the editor works from the
    // returned values alone.
    db::Transaction tr(d, db::Transaction::ReadOnly);
    std::optional<vehicleeditor::Preset> p = vehicleeditor::preset(tr, 5);
    tr.commit();
    return p;
}

} // namespace

// Drives the card editor through its boxes, buttons and keys, then checks its fields, the
// messages, the tables and the list of cards sent on. Apart from the command rows, each test
// builds its own Desk, so tests share no data. The usual order is to add the cards, vehicles and
// organisations, open the Window, call fillIssue and then BBGetClick; after a successful issue
// CliN holds the card number, and zero means the editor has no card.
class TstEdAutoC : public QObject
{
    Q_OBJECT

private slots:
    void opens();
    void commands_data();
    void commands();
    void readerFirmCheck_data();
    void readerFirmCheck();
    void hidRotation();
    void typedCodeTakenOnLeaving_data();
    void typedCodeTakenOnLeaving();
    void issueSaveBlock();
    void validityTime();
    void typedTime_data();
    void typedTime();
    void ownerBoxLists_data();
    void ownerBoxLists();
    void leaseTable_data();
    void leaseTable();
    void schemeAndCardDoors();
    void fillOtherPlateClearsCard();
    void doubleClickFillsOnlyWhileFillIsOn_data();
    void doubleClickFillsOnlyWhileFillIsOn();
    void presetTakesBoundRow();
    void badValidityDate_data();
    void badValidityDate();
    void tabLeavesMultiLineBoxes();
    void fillTakesWholeBookTexts_data();
    void fillTakesWholeBookTexts();
    void unchangedSaveWithoutBookRow();
    void unchangedSaveKeepsStoredTexts_data();
    void unchangedSaveKeepsStoredTexts();
    void longNamesFit();

private:
    std::unique_ptr<Desk> m_commandsDesk; // one database for the command rows
};

// The state of an editor that has just been opened, before a card or a vehicle is chosen. The
// level and the door ticks are already set at this point, although the door list itself is
// disabled.
void TstEdAutoC::opens()
{
    Desk f;
    Window win(f);
    TFEdAutoC& w = *win.w;
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(w.TAuto, AutoType);
    QCOMPARE(w.ChDoors->ChDoors->count(), 3);
    QVERIFY(!w.ChDoors->isEnabled());
    QCOMPARE(w.SpinLevel->maximum(), 32);
    // The remembered scheme (1 by default) set the level and the doors.
    QCOMPARE(w.ComboSch->currentText(), QStringLiteral("Основная"));
    QCOMPARE(w.SpinLevel->value(), 7);
    QCOMPARE(ticks(w), (QList<bool>{true, false, true}));
    QCOMPARE(w.ECHex->text(), QStringLiteral("карта не выдана"));
    QCOMPARE(w.EHex->text(), QStringLiteral("нет карты"));
    QCOMPARE(w.BBBlock->text(), QStringLiteral("Заблокировать"));
    // The shortcuts are compared as an ordered list, so adding, dropping or moving an action fails
    // here.
    QStringList keys;
    for (const QAction* a : w.actions())
        keys << a->shortcut().toString();
    QCOMPARE(keys, (QStringList{QStringLiteral("F2"), QStringLiteral("Shift+Del"), QStringLiteral("F5"),
                                QStringLiteral("F9"), QStringLiteral("F7"), QStringLiteral("F12")}));

    // A second desk with the wider range of levels: the box must then go up to 256 instead of 32.
    Desk big({.levels256 = true});
    Window win256(big);
    QCOMPARE(win256.w->SpinLevel->maximum(), 256);
}

// The six commands are listed twice, with and without pass printing, so the rows also prove that
// the other five do not depend on it.
void TstEdAutoC::commands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<bool>("printing");
    for (const bool printing : {true, false})
        testsupport::addCommandRows(
            {
                {"BBGet", Qt::Key_F2, "Выдать карту - F2", "BBGet"},
                {"BBAnnul", QKeySequence(Qt::SHIFT | Qt::Key_Delete), "Аннулировать", "BBAnnul"},
                {"BBPrint", Qt::Key_F5, "Пропуск - F5", "BBPrint"},
                {"BBSave", Qt::Key_F9, "Записать - F9", "BBSave"},
                {"BBFill", Qt::Key_F7, "Заполнить поля - F7", "BBFill"},
                {"BBClear", Qt::Key_F12, "Очистить поля - F12", "BBClear"},
            },
            printing ? "printing" : "no printing", printing);
}

void TstEdAutoC::commands()
{
    QFETCH(bool, printing);
    // Built by the first row and used again by the later ones. This works because a command row
    // leaves no message and no printed pass behind; the window itself is new for each row.
    if (!m_commandsDesk)
        m_commandsDesk = std::make_unique<Desk>();
    Desk& f = *m_commandsDesk;
    f.messages.clear();
    Window win(f, nullptr, printing);
    TFEdAutoC& w = *win.w;
    // In the vehicle list: a text box takes Shift+Del as cut.
    testsupport::checkCommandRow(&w, w.DBGridEh1, &f.messages);
    QCOMPARE(w.BBPrint->isEnabled(), printing);
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(win.printed.isEmpty());
    // The settings file belongs to the Window about to be destroyed, while the Desk lives on to
    // the next row; without this the session would keep a pointer to a dead object.
    f.session.Ini = nullptr;
}

// The operator belongs to firm 3. A card of firm 0 or 3 is accepted, one of firm 4 needs a
// superadmin, and an unregistered card is refused with a text of its own.
void TstEdAutoC::readerFirmCheck_data()
{
    QTest::addColumn<int>("cardFirm"); // -1: no such card
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("rCliN");
    QTest::newRow("firm 0") << 0 << false << "00000032" << 5;
    QTest::newRow("own firm") << 3 << false << "00000032" << 5;
    QTest::newRow("another firm") << 4 << false << "карта другого предприятия" << 0;
    QTest::newRow("another firm, superadmin") << 4 << true << "00000032" << 5;
    QTest::newRow("unregistered") << -1 << false << "карта не зарегистрирована" << 0;
}

void TstEdAutoC::readerFirmCheck()
{
    QFETCH(int, cardFirm);
    QFETCH(bool, superAdmin);
    QFETCH(QString, hex);
    QFETCH(int, rCliN);
    Desk f;
    f.session.OperFirmId = 3;
    f.session.IsSuperAdmin = superAdmin;
    // With -1 no card is added, so the code read below is unknown to the database.
    if (cardFirm >= 0)
        addCard(f.d(), 5, cardFirm, QStringLiteral("Т0042"));
    Window win(f);
    TFEdAutoC& w = *win.w;
    // A value planted beforehand: without it, a box left alone and a box emptied would look the
    // same after a refused read.
    w.EDec->setText(QStringLiteral("12"));
    w.cardRead({cardcode::toHex(50), 50, f.clock.now()});
    QCOMPARE(w.EHex->text(), hex);
    QCOMPARE(w.RCliN, rCliN);
    if (rCliN) {
        QCOMPARE(w.EDec->text(), QStringLiteral("50"));
        QCOMPARE(w.CardNum, QStringLiteral("Т0042"));
    } else {
        // Unregistered keeps the decimal box; another firm's card empties it.
        QCOMPARE(w.EDec->text(), cardFirm < 0 ? QStringLiteral("12") : QString());
        // An issue then asks for a card.
        w.BBGetClick();
        QCOMPARE(f.messages.last(), QStringLiteral("Поднесите карту к считывателю!"));
    }
}

void TstEdAutoC::typedCodeTakenOnLeaving_data()
{
    QTest::addColumn<bool>("inHex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    // Hex 32 is 3 * 16 + 2 = 50, so each row must find the same card 5.
    QTest::newRow("hex, Tab") << true << "32" << int(Qt::Key_Tab);
    QTest::newRow("dec, Tab") << false << "50" << int(Qt::Key_Tab);
    QTest::newRow("dec, Enter") << false << "50" << int(Qt::Key_Return);
}

// A code typed by hand is looked up when the box is left by Tab or Enter. Both boxes then show the
// same card, whichever was typed in, with the hex one filled up to eight digits.
void TstEdAutoC::typedCodeTakenOnLeaving()
{
    QFETCH(bool, inHex);
    QFETCH(QString, typed);
    QFETCH(int, key);
    Desk f;
    // The right to type codes is given before the editor is built; the boxes still wait for the
    // tick below.
    f.session.ManualCardEntry = true;
    addCard(f.d(), 5);
    Window win(f);
    TFEdAutoC& w = *win.w;
    w.show();
    // Typing and leaving a box depend on real focus, which needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Read-only until "Ручной ввод" is ticked.
    QVERIFY(w.EHex->isReadOnly() && w.EDec->isReadOnly());
    w.ChManual->click();
    QLineEdit* box = inHex ? w.EHex : w.EDec;
    QVERIFY(!box->isReadOnly());
    box->setFocus();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key(key));
    QCOMPARE(w.RCliN, 5);
    QCOMPARE(w.EHex->text(), QStringLiteral("00000032"));
    QCOMPARE(w.EDec->text(), QStringLiteral("50"));
    QVERIFY(f.messages.shown.isEmpty());
    w.reject();
}

void TstEdAutoC::hidRotation()
{
    Desk f;
    addCard(f.d(), 5);
    ScriptedCardReader reader;
    Window win(f, &reader);
    TFEdAutoC& w = *win.w;
    QVERIFY(w.polling());
    // The test calls tick itself and moves the clock by hand, so nothing here waits for real time.
    w.polling()->start();
    // The bytes 00 00 32 00 must be turned into 00 00 00 32, which is code 50 of card 5. Taken as
    // they stand they would be 0x3200 = 12800, a code no card has here.
    reader.waiting = QStringLiteral("00003200"); // a HID reader's order
    w.polling()->tick();
    QCOMPARE(w.EHex->text(), QStringLiteral("00000032"));
    QCOMPARE(w.RCliN, 5);
    // Forgotten after the hold time.
    f.clock.at = f.clock.at.addSecs(11);
    w.polling()->tick();
    QCOMPARE(w.EHex->text(), QStringLiteral("нет карты"));
    QCOMPARE(w.RCliN, 0);
    w.reject();
    // Closing the editor closes the reader, and does so exactly once.
    QCOMPARE(reader.closed, 1);
}

// Follows one card through issue, printing, save, blocking and a refused change of plate. The
// steps build on each other, so the order matters: each write adds a further 5 to the list of sent
// cards, and the final refusal is tested on the card as blocking left it.
void TstEdAutoC::issueSaveBlock()
{
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5, 0, QStringLiteral("Т0042"));
    addVehicle(d, 10);
    Window win(f);
    TFEdAutoC& w = *win.w;
    w.BBPrintClick(); // no card: nothing
    QVERIFY(win.printed.isEmpty());
    fillIssue(f, w);
    w.BBGetClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(w.CliN, 5);
    // After a write the Old fields hold what was stored, and later saves can be compared with
    // them.
    QCOMPARE(w.OldNum, QStringLiteral("А123ВС"));
    QCOMPARE(w.OldS, QStringLiteral("Основная"));
    QCOMPARE(w.OldT, QStringLiteral("Т0042"));
    QCOMPARE(w.OldLvl, 7);
    QCOMPARE(w.ECHex->text(), QStringLiteral("00000032"));
    QCOMPARE(w.ETabN->text(), QStringLiteral("Т0042"));
    QCOMPARE(w.DEGet->date(), f.clock.now().date());
    QCOMPARE(w.MEGet->text(), QStringLiteral("10:20"));
    QCOMPARE(value(d, QStringLiteral("select COD_PART from CARDLOG_AUTO")).toInt(), 4);
    QCOMPARE(f.sent, QList<int>{5});

    // F5 hands the card to the pass printing.
    QVERIFY(w.BBPrint->isEnabled());
    w.BBPrintClick();
    QCOMPARE(win.printed, QList<int>{5});

    // A save with a new level, then blocking.
    f.messages.clear();
    // The new level must reach both the table and OldLvl, so that the next save starts from 9 and
    // not from 7.
    w.SpinLevel->setValue(9);
    w.ETabN->setText(QStringLiteral("Т0042"));
    w.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    QCOMPARE(w.OldLvl, 9);
    QCOMPARE(value(d, QStringLiteral("select LEVEL_KD from CLITAB where N=5")).toInt(), 9);
    f.messages.clear();
    w.BBBlock->click();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Заблокировать пропуск?")});
    // Blocking shows as the highest level of the box, 32 on this desk, and the button changes to
    // the opposite action.
    QCOMPARE(w.SpinLevel->value(), 32);
    QCOMPARE(w.BBBlock->text(), QStringLiteral("Разблокировать"));
    // One entry each for the issue, the save and the blocking.
    QCOMPARE(f.sent, (QList<int>{5, 5, 5}));

    // A plate typed over: refused, the plate shown again.
    f.messages.clear();
    // A save cannot move a card to another vehicle: the text typed over is replaced by the plate
    // the card was issued for.
    w.ENum->setText(QStringLiteral("В777ОР"));
    w.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{vehiclecard::plateChangedText()});
    QCOMPARE(w.ENum->text(), QStringLiteral("А123ВС"));
}

// The same wrong time is refused at two different places. An issue checks it first and answers
// with its own message, while a save runs into it during the write and shows the text of that
// error.
void TstEdAutoC::validityTime()
{
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    Window win(f);
    TFEdAutoC& w = *win.w;
    // The mask takes digits only.
    w.METime->clear();
    // The letters x and a are dropped and the digits fill the places on either side of the colon,
    // which gives 17:30.
    QTest::keyClicks(w.METime, QStringLiteral("1x7:3a0"));
    QCOMPARE(w.METime->text(), QStringLiteral("17:30"));

    fillIssue(f, w);
    // Four digits satisfy the mask, so only a check of the value can tell that this is no time of
    // day.
    w.METime->setText(QStringLiteral("25:99"));
    w.BBGetClick();
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Некорректно указано время окончания срока действия!")});
    QCOMPARE(w.CliN, 0);
    w.METime->setText(QStringLiteral("12:00"));
    f.messages.clear();
    w.BBGetClick();
    QCOMPARE(w.CliN, 5);
    // At save the time's error is the write's.
    f.messages.clear();
    w.METime->setText(QStringLiteral("25:99"));
    // Counted before the save, because a failed write must leave no command row behind.
    const int cmd = count(d, QStringLiteral("select count(*) from DBCMDS"));
    w.BBSaveClick();
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY2(f.messages.last().contains(QStringLiteral("'25:99' - неверное время")),
             qPrintable(f.messages.last()));
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), cmd);
}

void TstEdAutoC::typedTime_data()
{
    QTest::addColumn<QString>("typed"); // over "09:30", from the box's start
    QTest::addColumn<QTime>("end");     // null: refused
    // The character 0x7f stands for the Delete key. Pressed at the start of 09:30 it removes the
    // zero, and what is left must still be read as half past nine.
    QTest::newRow("leading zero deleted") << QStringLiteral("\x7f") << QTime(9, 30);
    QTest::newRow("09:30") << QString() << QTime(9, 30);
    // The digits typed from the start overwrite 09:30, as a box with an input mask does. The hour
    // 24 is refused, not taken as midnight.
    QTest::newRow("24:00") << QStringLiteral("2400") << QTime();
}

void TstEdAutoC::typedTime()
{
    QFETCH(QString, typed);
    QFETCH(QTime, end);
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    Window win(f);
    TFEdAutoC& w = *win.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window()));
    fillIssue(f, w);
    w.METime->setText(QStringLiteral("09:30"));
    w.METime->setFocus();
    w.METime->setCursorPosition(0);
    for (const QChar c : typed) {
        // Delete has to be sent as a key; the other characters are typed as they are.
        if (c == QChar(0x7f))
            QTest::keyClick(w.METime, Qt::Key_Delete);
        else
            QTest::keyClick(w.METime, c.toLatin1());
    }
    w.BBGetClick();
    if (!end.isValid()) {
        QCOMPARE(f.messages.texts(),
                 QStringList{QStringLiteral("Некорректно указано время окончания срока действия!")});
        QCOMPARE(w.CliN, 0);
        return;
    }
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    // The stored moment joins the date from fillIssue, 1 June 2025, with the time typed here.
    QCOMPARE(value(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=5")).toDateTime(),
             QDateTime(QDate(2025, 6, 1), end));
}

// An operator gets the enterprise of his own firm and the entry for none; the superadmin gets the
// foreign one as well.
void TstEdAutoC::ownerBoxLists_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("operator") << false << QStringList{"Не определено", "Свой завод"};
    QTest::newRow("superadmin") << true << QStringList{"Не определено", "Свой завод", "Чужой завод"};
}

void TstEdAutoC::ownerBoxLists()
{
    QFETCH(bool, superAdmin);
    QFETCH(QStringList, listed);
    Desk f;
    exec(f.d(), QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Свой завод', 3)"));
    exec(f.d(), QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (4, 'Чужой завод', 4)"));
    f.session.OperFirmId = 3;
    f.session.OperPlantId = 2;
    f.session.IsSuperAdmin = superAdmin;
    Window win(f);
    QStringList shown;
    for (int i = 0; i < win.w->ComboPlant->count(); ++i)
        shown << win.w->ComboPlant->itemText(i);
    // Sorted before comparing, so the test fixes which entries are listed and not their order.
    shown.sort();
    QCOMPARE(shown, listed);
}

// With a partner the date and time in the boxes count, here 1 June 2025 at 12:00. With a tenant
// the end of the lease replaces them, at midnight: 1 January 2026 in the second row. In the third
// the lease is already over, so the editor asks and stores the date it offered, which the recorder
// in Window accepts.
void TstEdAutoC::leaseTable_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<bool>("tenant");
    QTest::addColumn<QDateTime>("expire");
    QTest::addColumn<bool>("asked");
    QTest::newRow("partner") << "ООО Партнер" << false << QDateTime(QDate(2025, 6, 1), QTime(12, 0)) << false;
    QTest::newRow("future lease") << "ООО Аренда" << true << QDateTime(QDate(2026, 1, 1), QTime(0, 0))
                                  << false;
    QTest::newRow("ended yesterday") << "ООО Ушли" << true << QDateTime(QDate(2026, 3, 15), QTime(0, 0))
                                     << true;
}

void TstEdAutoC::leaseTable()
{
    QFETCH(QString, org);
    QFETCH(bool, tenant);
    QFETCH(QDateTime, expire);
    QFETCH(bool, asked);
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    Window win(f);
    TFEdAutoC& w = *win.w;
    fillIssue(f, w);
    // The card is first issued to the partner, so that the save below has a stored validity to
    // replace.
    w.BBGetClick();
    QCOMPARE(w.CliN, 5);
    // Empties the record, so that only questions from the save are compared.
    win.asked.clear();
    // The choice in a box must also switch the radio button beside it; the test never clicks the
    // buttons.
    choose(tenant ? w.ComboOrg : w.ComboPart, org);
    QCOMPARE(w.RBAlOrg->isChecked(), tenant);
    QCOMPARE(w.RBPart->isChecked(), !tenant);
    w.BBSaveClick();
    QCOMPARE(value(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=5")).toDateTime(),
             expire);
    QCOMPARE(value(d, QStringLiteral("select DEPAR from CLITAB where N=5")).toString(), org);
    QCOMPARE(win.asked,
             asked
                 ? QStringList{QStringLiteral("Срок окончания аренды для организации ООО Ушли уже наступил.")}
                 : QStringList{});
}

// Shows where the ticks come from: choosing a scheme replaces them, an issue stores them with the
// card, and ManualCreate brings the card's own back after another scheme was chosen.
void TstEdAutoC::schemeAndCardDoors()
{
    Desk f;
    db::Database& d = f.d();
    QByteArray only2(64, '\0');
    // 0x02 is bit 1, the second door, so the ticks become off, on, off: the reverse of the default
    // scheme's on, off, on.
    only2[0] = char(0x02);
    exec(d,
         QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD, DOORS) values (2, 'Вторая', null, ?)"),
         {only2});
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    Window win(f);
    TFEdAutoC& w = *win.w;
    // A scheme without a level keeps the level and replaces the doors.
    choose(w.ComboSch, QStringLiteral("Вторая"));
    // Called by hand, because choose only sets the index and does not act as a user picking from
    // the list.
    w.ComboSchChange();
    QCOMPARE(w.SpinLevel->value(), 7);
    QCOMPARE(ticks(w), (QList<bool>{false, true, false}));
    // The ticks become the card's doors.
    fillIssue(f, w);
    w.BBGetClick();
    QCOMPARE(w.CliN, 5);
    QCOMPARE(value(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=5")).toByteArray().left(1),
             QByteArray(1, char(0x02)));
    // The card's own doors come back by ManualCreate.
    choose(w.ComboSch, QStringLiteral("Основная"));
    w.ComboSchChange();
    QCOMPARE(ticks(w), (QList<bool>{true, false, true}));
    w.ManualCreate();
    QCOMPARE(ticks(w), (QList<bool>{false, true, false}));
}

// Filling from the book row of the same plate leaves the issued card in the editor. Filling from
// another plate must drop it, or a save could write the card of one vehicle with the data of
// another.
void TstEdAutoC::fillOtherPlateClearsCard()
{
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    addVehicle(d, 11, QStringLiteral("В777ОР"), 1);
    Window win(f);
    TFEdAutoC& w = *win.w;
    fillIssue(f, w);
    w.BBGetClick();
    QCOMPARE(w.CliN, 5);
    // Finds a row by its plate, or gives -1 when it is not listed; the current cell is then not
    // set and the checks after the fill fail.
    const auto rowOf = [&](const QString& plate) {
        for (int r = 0; r < w.DBGridEh1->rowCount(); ++r)
            if (w.DBGridEh1->item(r, 0)->text() == plate)
                return r;
        return -1;
    };
    // The same plate keeps the card.
    w.DBGridEh1->setCurrentCell(rowOf(QStringLiteral("А123ВС")), 0);
    w.BBFillClick();
    QCOMPARE(w.CliN, 5);
    // Another plate: the card fields emptied, no card.
    w.ChFind->setChecked(false);
    w.DBGridEh1->setCurrentCell(rowOf(QStringLiteral("В777ОР")), 0);
    w.BBFillClick();
    QCOMPARE(w.CliN, 0);
    QCOMPARE(w.ECHex->text(), QStringLiteral("карта не выдана"));
    QCOMPARE(w.ENum->text(), QStringLiteral("В777ОР"));
    QCOMPARE(w.ComboMod->currentText(), QStringLiteral("ЗИЛ"));
    QCOMPARE(w.ComboPart->currentIndex(), -1);
    QVERIFY(w.ETabN->text().isEmpty());
}

// The shared rows give the ways an action can be switched off, together with an empty one in which
// it stays on.
void TstEdAutoC::doubleClickFillsOnlyWhileFillIsOn_data()
{
    testsupport::addOffRows();
}

void TstEdAutoC::doubleClickFillsOnlyWhileFillIsOn()
{
    QFETCH(QString, off);
    Desk f;
    addVehicle(f.d(), 11, QStringLiteral("В777ОР"), 1);
    Window win(f);
    TFEdAutoC& w = *win.w;
    testsupport::switchOff(buttonAction(w.BBFill), off);
    w.ChFind->setChecked(false);
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    w.DBGridEh1->setCurrentCell(0, 0);
    // The signal is sent directly, so the window need not be shown and the handler has to look at
    // the action's state itself.
    emit w.DBGridEh1->cellDoubleClicked(0, 0);
    // With the action on, the plate comes from the book row; switched off, the box stays empty.
    QCOMPARE(w.ENum->text(), off.isEmpty() ? QStringLiteral("В777ОР") : QString());
}

void TstEdAutoC::presetTakesBoundRow()
{
    Desk f;
    db::Database& d = f.d();
    QCOMPARE(issuedCard(f), 5);
    // Another book row of the plate, first by code: the card's row is taken.
    addVehicle(d, 9, QStringLiteral("А123ВС"), 1);
    // The issue has tied book row 10 to the card, and this link decides between the two rows with
    // the same plate.
    QCOMPARE(value(d, QStringLiteral("select CODE from AUTO_BOOK where CLI_N=5")).toInt(), 10);
    const std::optional<vehicleeditor::Preset> p = presetOf5(d);
    QVERIFY(p);
    QCOMPARE(p->vehicle, std::optional<int>(10));
    Window win(f);
    TFEdAutoC& w = *win.w;
    w.preset(*p);
    QCOMPARE(w.CliN, 5);
    // Row 9 was added with a different model, so КАМАЗ in the box proves that row 10 was used to
    // fill it.
    QCOMPARE(w.ComboMod->currentText(), QStringLiteral("КАМАЗ"));
    QCOMPARE(w.ComboPart->currentText(), QStringLiteral("ООО Партнер"));
    QCOMPARE(w.OldLvl, 7);
    QCOMPARE(w.ECHex->text(), QStringLiteral("00000032"));
    QCOMPARE(w.DEExp->date(), QDate(2025, 6, 1));
    QCOMPARE(w.METime->text(), QStringLiteral("12:00"));
    QCOMPARE(ticks(w), (QList<bool>{true, false, true}));
    QCOMPARE(w.BBBlock->text(), QStringLiteral("Заблокировать"));
}

// What the keys of the editor may write: the card, its validity, doors,
// journals, command rows and the vehicle book.
QStringList footprint(db::Database& d)
{
    // Tests take this before and after an action and compare the two lists. The card, validity,
    // door and book tables are dumped whole in a fixed order, so any changed value shows; the
    // journals and the command rows are only counted, so there a new or a removed row is what
    // shows.
    QStringList out;
    for (const char* sql :
         {"select * from CLITAB order by N", "select * from CLI_EXPIRE order by CLI_N",
          "select * from CLIDOORACCESS order by CLI_N", "select count(*) from HIST_USER",
          "select count(*) from DBCMDS", "select count(*) from LOGTAB",
          "select * from CARDLOG_AUTO order by CODE", "select * from AUTO_BOOK order by CODE"})
        out << dump(d, QString::fromLatin1(sql));
    return out;
}

void TstEdAutoC::badValidityDate_data()
{
    // One date is complete but not in the calendar, the other lacks its year. Both must be
    // refused, and the text must stay in the box as typed.
    QTest::addColumn<QString>("typed");
    QTest::newRow("31.02.2026") << QStringLiteral("31.02.2026");
    QTest::newRow("half typed") << QStringLiteral("01.06.");
}

// An unreadable date stops each writing command before it touches the database, printing and
// annulling included. The loop works on one editor: a refused issue, a proper one, then the
// remaining commands on the issued card, with Esc last because it closes the window.
void TstEdAutoC::badValidityDate()
{
    QFETCH(QString, typed);
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    Window win(f);
    TFEdAutoC& w = *win.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    fillIssue(f, w);
    // Each writing key with the date typed, unsaved: F2 before the issue,
    // then every key on the issued card; Esc closes writing nothing.
    const QStringList keys{QStringLiteral("F2"),      QStringLiteral("issue"), QStringLiteral("F2"),
                           QStringLiteral("F9"),      QStringLiteral("F5"),    QStringLiteral("Shift+Del"),
                           QStringLiteral("BBBlock"), QStringLiteral("Esc")};
    for (const QString& key : keys) {
        // Not a key but the step between: a valid date is set and the card is issued, so that the
        // later keys have a card to work on.
        if (key == QLatin1String("issue")) {
            w.DEExp->setDate(QDate(2025, 6, 1));
            w.BBGetClick();
            QCOMPARE(w.CliN, 5);
            continue;
        }
        // The state is noted before the date is typed, so that typing alone is also shown to write
        // nothing.
        const int cliN = w.CliN;
        f.messages.clear();
        const QStringList before = footprint(d);
        const qsizetype sent = f.sent.size();
        w.DEExp->clear();
        w.DEExp->setFocus();
        QTest::keyClicks(w.DEExp, typed);
        QCOMPARE(w.DEExp->text(), typed);
        // Blocking has no shortcut and is therefore clicked.
        if (key == QLatin1String("BBBlock")) {
            w.BBBlock->click();
        } else if (key == QLatin1String("Shift+Del")) {
            // A line edit takes Shift+Del as its cut: the key is pressed elsewhere.
            w.ChFind->setFocus();
            QTest::keySequence(w.ChFind, QKeySequence(key));
        } else {
            QTest::keySequence(w.DEExp, QKeySequence(key));
        }
        if (key == QLatin1String("Esc")) {
            QVERIFY(f.messages.shown.isEmpty());
            QVERIFY(!w.isVisible());
            QCOMPARE(w.result(), int(QDialog::Rejected));
        } else {
            QVERIFY2(f.messages.texts() == QStringList{vehiclecard::badDateText(typed)},
                     qPrintable(key + QLatin1String(": ") + f.messages.texts().join(u'|')));
            QVERIFY(f.messages.last().contains(QStringLiteral("\"Действителен до\"")));
            // The focus returns to the date, also when the command was given from another box or
            // by the button.
            QVERIFY(w.DEExp->hasFocus());
            QCOMPARE(w.CliN, cliN);
        }
        QCOMPARE(footprint(d), before);
        QCOMPARE(f.sent.size(), sent);
        QVERIFY(win.printed.isEmpty());
    }
}

// Left to itself a multi-line box takes Tab as text. Here it must move the focus on, and the text
// must come out without a tab character.
void TstEdAutoC::tabLeavesMultiLineBoxes()
{
    Desk f;
    Window win(f);
    TFEdAutoC& w = *win.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (QPlainTextEdit* box : {w.EPass, w.Memo1}) {
        box->setPlainText(QStringLiteral("текст"));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // With the cursor at the end, a tab that was inserted would change the text compared
        // below.
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->toPlainText(), QStringLiteral("текст"));
        QVERIFY2(!box->hasFocus(), qPrintable(box->objectName()));
    }
}

void TstEdAutoC::fillTakesWholeBookTexts_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("passport");
    QTest::addColumn<QString>("refusal"); // the issue's
    // 179 equal letters and a different last one make 180; a text cut anywhere would lose that
    // last letter and fail the comparison.
    const QString owner = QString(179, QChar(u'В')) + QStringLiteral("ы");
    const QString passport = QStringLiteral("паспорт\n") + QString(91, QChar(u'5'));
    // The book allows longer texts than the card: the issue accepts 64 characters for the owner
    // and 50 for the passport, and the refusal names the box and its limit.
    QTest::newRow("owner of 180") << owner << QStringLiteral("4500 123456")
                                  << fieldtext::tooLongText(QStringLiteral("Владелец"), 64, owner);
    QTest::newRow("passport of 100") << QStringLiteral("ООО Ромашка") << passport
                                     << fieldtext::tooLongText(QStringLiteral("Паспорт"), 50, passport);
}

// The fill shows the book's texts in full, even when they are too long for a card. The issue then
// refuses them, leaves the boxes untouched and writes nothing, so the operator can shorten them
// himself.
void TstEdAutoC::fillTakesWholeBookTexts()
{
    QFETCH(QString, owner);
    QFETCH(QString, passport);
    QFETCH(QString, refusal);
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    exec(d, QStringLiteral("update AUTO_BOOK set FIO_OWN=?, PASSPORT=? where CODE=10"), {owner, passport});
    // Makes sure that the book itself has kept both texts whole; otherwise a cut in the table
    // would be taken for one in the editor.
    QCOMPARE(value(d, QStringLiteral("select char_length(FIO_OWN) + char_length(PASSPORT) from AUTO_BOOK "
                                     "where CODE=10"))
                 .toInt(),
             owner.size() + passport.size());
    Window win(f);
    TFEdAutoC& w = *win.w;
    int asked = 0;
    // Replaces the running of the TFMess dialog and counts the calls. The count must stay 0,
    // because the length is checked before anything is asked.
    w.execMess = [&](TFMess&) {
        ++asked;
        return int(QDialog::Accepted);
    };
    // Fills the boxes with short texts first; the fill from the book then has to replace the owner
    // and the passport.
    fillIssue(f, w);
    w.ChFind->setChecked(false);
    w.DBGridEh1->setCurrentCell(0, 0);
    w.BBFillClick();
    QCOMPARE(w.EFio->text(), owner);
    QCOMPARE(w.EPass->toPlainText(), passport);
    const QStringList before = footprint(d);
    w.BBGetClick();
    QCOMPARE(f.messages.texts(), QStringList{refusal});
    QCOMPARE(asked, 0);
    QCOMPARE(w.CliN, 0);
    QCOMPARE(footprint(d), before);
    QCOMPARE(w.EFio->text(), owner);
    QCOMPARE(w.EPass->toPlainText(), passport);
}

// With no book row left, the preset has no vehicle and the editor must rebuild its boxes from the
// card alone. Saving them unchanged must give back the same card row, which proves that reading
// and writing use the same columns.
void TstEdAutoC::unchangedSaveWithoutBookRow()
{
    Desk f;
    db::Database& d = f.d();
    QCOMPARE(issuedCard(f,
                        [](TFEdAutoC& w) {
                            // The note and the reason are filled as well, so that their columns
                            // hold something that could get lost.
                            w.Memo1->setPlainText(QStringLiteral("рейс"));
                            w.ERes->setText(QStringLiteral("поставка"));
                        }),
             5);
    QCOMPARE(value(d, QStringLiteral("select ISSUED from CLITAB where N=5")).toString(),
             QStringLiteral("4500 123456"));
    // The plate's book row is gone: the boxes are filled from the card.
    exec(d, QStringLiteral("delete from AUTO_BOOK"));
    const std::optional<vehicleeditor::Preset> p = presetOf5(d);
    QVERIFY(p && !p->vehicle);
    const QString card =
        QStringLiteral("select F_NAME, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, H_ADDR, REGISTRATION, "
                       "ISSUED, NUMBER_, CELLPOSITION, CLI_KIND, LEVEL_KD, FIRM_ID from CLITAB "
                       "where N=5");
    const QStringList before = dump(d, card);
    Window win(f);
    TFEdAutoC& w = *win.w;
    w.preset(*p);
    QCOMPARE(w.EPass->toPlainText(), QStringLiteral("4500 123456"));
    f.messages.clear();
    w.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    QCOMPARE(dump(d, card), before);
}

// A card whose note, passport, reason and owner hold CR LF (a lone CR), NULL
// or '', or fill their columns, opened from the list and saved unchanged
// (F9): the card row stays byte for byte; a field retyped is written as typed.
void TstEdAutoC::unchangedSaveKeepsStoredTexts_data()
{
    // The columns are variants, so that a row can pass a real NULL: QVariant() is stored as NULL,
    // while an empty QString is stored as ''.
    QTest::addColumn<QVariant>("comm");
    QTest::addColumn<QVariant>("passport");
    QTest::addColumn<QVariant>("reason");
    QTest::addColumn<QVariant>("owner");
    QTest::newRow("CR LF") << QVariant(QStringLiteral("рейс\r\nобратно\r\n"))
                           << QVariant(QStringLiteral("4500\r\n123456"))
                           << QVariant(QStringLiteral("поставка")) << QVariant(QStringLiteral("ООО Лютик"));
    QTest::newRow("NULL") << QVariant() << QVariant() << QVariant() << QVariant();
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""))
                           << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    QTest::newRow("CR LF in single-line fields")
        << QVariant(QStringLiteral("рейс")) << QVariant(QStringLiteral("4500 123456"))
        << QVariant(QStringLiteral("поставка\r\nугля")) << QVariant(QStringLiteral("ООО\r\nЛютик"));
    QTest::newRow("lone CR") << QVariant(QStringLiteral("рейс\rобратно"))
                             << QVariant(QStringLiteral("4500\r1"))
                             << QVariant(QStringLiteral("поставка\rугля"))
                             << QVariant(QStringLiteral("ООО\rЛютик"));
    // Each text fills its column with the CR LF counted as two characters: 6 + 94 = 100 for the
    // note, 4 + 46 = 50 for the passport, 4 + 60 = 64 for the reason and 5 + 59 = 64 for the
    // owner. A save that made the text even one character longer would no longer fit.
    QTest::newRow("columns filled") << QVariant(QStringLiteral("рейс\r\n") + QString(94, u'р'))
                                    << QVariant(QStringLiteral("45\r\n") + QString(46, u'4'))
                                    << QVariant(QStringLiteral("по\r\n") + QString(60, u'п'))
                                    << QVariant(QStringLiteral("ООО\r\n") + QString(59, u'л'));
}

// A box may show a stored text differently, for example with a plain line feed for CR LF, so
// writing back what it shows would change the card. The test first saves without a change, then
// retypes the note, and last the reason and the owner.
void TstEdAutoC::unchangedSaveKeepsStoredTexts()
{
    QFETCH(QVariant, comm);
    QFETCH(QVariant, passport);
    QFETCH(QVariant, reason);
    QFETCH(QVariant, owner);
    Desk f;
    db::Database& d = f.d();
    QCOMPARE(issuedCard(f), 5);
    // Without a book row the boxes take their texts from the card, including the ones set by the
    // next statement.
    exec(d, QStringLiteral("delete from AUTO_BOOK"));
    // The columns by box: REGISTRATION is the note, ISSUED the passport, H_ADDR the reason and
    // S_NAME the owner.
    exec(d, QStringLiteral("update CLITAB set REGISTRATION=?, ISSUED=?, H_ADDR=?, S_NAME=? where N=5"),
         {comm, passport, reason, owner});
    // The null flags keep NULL and '' apart, and the lengths in bytes reveal a lost CR that a
    // printed text might hide.
    const QString card = QStringLiteral(
        "select F_NAME, S_NAME, S_NAME is null, M_NAME, DEPAR, JOB, H_PHONE, H_ADDR, H_ADDR is null, "
        "REGISTRATION, REGISTRATION is null, octet_length(REGISTRATION), ISSUED, ISSUED is null, "
        "octet_length(ISSUED), NUMBER_, CELLPOSITION, CLI_KIND, LEVEL_KD, FIRM_ID from CLITAB where N=5");
    const QStringList before = dump(d, card);
    const std::optional<vehicleeditor::Preset> p = presetOf5(d);
    QVERIFY(p);
    Window win(f);
    TFEdAutoC& w = *win.w;
    w.preset(*p);
    f.messages.clear();
    w.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    QCOMPARE(dump(d, card), before);
    // A note changed is written as the box shows it.
    w.Memo1->setPlainText(QStringLiteral("новый\nрейс"));
    f.messages.clear();
    w.BBSaveClick();
    QCOMPARE(value(d, QStringLiteral("select REGISTRATION from CLITAB where N=5")).toString(),
             QStringLiteral("новый\nрейс"));
    // So are the reason and the owner retyped; the passport left stays.
    w.ERes->setText(QStringLiteral("ремонт"));
    w.EFio->setText(QStringLiteral("ООО Ромашка"));
    f.messages.clear();
    w.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    QCOMPARE(value(d, QStringLiteral("select H_ADDR from CLITAB where N=5")).toString(),
             QStringLiteral("ремонт"));
    QCOMPARE(value(d, QStringLiteral("select S_NAME from CLITAB where N=5")).toString(),
             QStringLiteral("ООО Ромашка"));
    // The passport box was not touched in any of the three saves, so the value from the data row
    // must still be there.
    QCOMPARE(value(d, QStringLiteral("select ISSUED from CLITAB where N=5")), passport);
}

// With the enterprise, the organisation, the partner and the model named as
// long as their columns allow, the editor fits the small screen, every
// button in view.
void TstEdAutoC::longNamesFit()
{
    Desk f;
    db::Database& d = f.d();
    const QString name = testsupport::longName();
    // The long names are stored before the editor opens, so its boxes already list them when their
    // sizes are worked out. Firm 0 is used for the enterprise, and the three other books get names
    // of 64 characters.
    exec(d, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (9, ?, 0)"), {name});
    exec(d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (9, ?)"), {testsupport::longName(64)});
    exec(d, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (9, ?)"),
         {testsupport::longName(64)});
    exec(d, QStringLiteral("insert into MODEL_BOOK (CODE, NAME) values (9, ?)"), {testsupport::longName(64)});
    Window win(f);
    testsupport::checkFitsWith(win.w.get(), name);
}

QTEST_MAIN(TstEdAutoC)
#include "tst_edautoc.moc"
