// The card operations on the employee card editor's buttons, offscreen on a
// real database: the rights and the status enable them, and after each
// operation the window shows what is stored (after loss the pass number
// stays, after annulment it is cleared).

#include "core/coresupport.h"
#include "listcard.h"
#include "support/commandtable.h"

#include "cards/TFNewNumP.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "employees/cardeditor/TFUserCard.h"
#include "employees/cardeditor/TFViewHist.h"
#include "employees/cardeditor/usercarddialogs.h"
#include "employees/cardeditor/usercardops.h"
#include "passprint/TFPrintCard.h"
#include "shared/clock.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace
{

// Seeds a real test database, then builds the data modules and main window the editor runs on.
// Members are destroyed in reverse order of declaration, so the main window goes before the data
// modules it was built from, and the database goes last. Keep that order when adding a member.
struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<TMainDM> dm;
    std::unique_ptr<TDMFirm> firm;
    std::unique_ptr<TDMOper> oper;
    std::unique_ptr<TFMain> main;

    // The default rights are Latin V, Latin Z and Cyrillic З, three different characters; retyping
    // the string with a second Z would change the rights under test.
    explicit Fixture(const QString& rights = QStringLiteral("VZЗ"))
    {
        // The trailing slash matters, because the ini file name is appended to this directory
        // directly.
        session.ExeDir = t->folder() + QLatin1Char('/');
        ini = std::make_unique<IniFile>(session.ExeDir + QStringLiteral("Velcora.INI"));
        session.Ini = ini.get();
        session.IsSuperAdmin = true;
        session.OperId = 2;
        session.OperPlantId = 1;
        session.OperPriv = rights;
        session.OperFio = QStringLiteral("Петров П.П.");
        session.OperNick = QStringLiteral("petrov");
        session.TestMode = true;
        // The session is filled before the data module receives it, and the module must be
        // connected before the first exec(), which runs on its database.
        dm = std::make_unique<TMainDM>(session, messages, launcher, clock);
        dm->connect(t->params());
        // Lookup rows go in ahead of the persons that name them: employee 5 below uses plant 1,
        // department 10, profession 20 and kind 1.
        exec("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 7)");
        exec("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (10, 'Цех', 'Цех №1', 1)");
        exec("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (20, 'Токарь', 1)");
        exec("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, 'Штатный', '1', "
             "'П-')");
        exec("insert into DOORSTAB (N, OPIS) values (1, 'Проходная')");
        exec("insert into DOORSTAB (N, OPIS) values (2, 'Склад')");
        // Employee 5 holds card 100 with status 1, two lost cards and pass number П-15. LEVEL_KD
        // is not set here, which lets the blocking test see the level arrive in this row.
        exec("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, "
             "PROFESSION_ID, TABN, CLI_KIND, PLANT_ID, CLI_N, CARD_STS, LOST_KD, CELLPOSITION, DATE_BRS, "
             "GettingDATE) values (5, '1', 'Орлов', 'Олег', 'Олегович', 10, 20, 'Т-7', 1, 1, 100, 1, '2', "
             "'П-15', '01.02.1980', '01.01.2024')");
        // CODE and NUM_KD are one number in two notations: hex 1A2B is 4096 + 2560 + 43 = 6699.
        // Level 7 is what the editor shows until an operation changes it.
        exec("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND, CELLPOSITION) values (100, "
             "6699, "
             "'00001A2B', 'Орлов', 7, 1, 'П-15')");
        // The free card that the replacement test hands out; hex 1F40 is 8000. Its level of 32
        // differs from the level chosen there, so a level left over from this row would show up.
        exec("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (200, 8000, '00001F40', "
             "'Свободная карта', 32)");
        exec("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (100, '01.06.2025 17:45')");
        // Value 2 has just the second bit set, which the door list shows as door 1 unticked and
        // door 2 ticked.
        exec("insert into CLIDOORACCESS (CLI_N, DOORS) values (100, ?)", {QByteArray("\x02", 1)});
        // Taking the id from the generator moves it on, so history rows that draw from it later do
        // not collide with this one.
        exec("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER, CELLPOSITION) "
             "values (gen_id(GEN_HIST_PCARD, 1), 5, 100, '01.01.2024', 1, 'Старый О.О.', 'П-15')");
        // The last number given out for kind 1 is 15, so the next automatic pass number is 16.
        exec("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (1, 15)");
        // Staff employee 7 without a card; outside employee 6 without one.
        exec("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (2, 'Сторонний', '0', "
             "'С-')");
        exec("insert into AlienOrg (ORG_ID, NAME) values (30, 'ООО Ромашка')");
        exec("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, DEPARTMENT_ID, PROFESSION_ID, TABN, "
             "CLI_KIND, "
             "PLANT_ID, CARD_STS) values (7, '1', 'Сидоров', 10, 20, 'Т-9', 1, 1, 0)");
        exec("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, ORG_ID, JOB, NUM, CLI_KIND, PLANT_ID, "
             "CARD_STS) values (6, '0', 'Петрова', 30, 'Курьер', 'Н-55', 2, 1, 0)");
        firm = std::make_unique<TDMFirm>(*dm);
        oper = std::make_unique<TDMOper>(*dm);
        main = std::make_unique<TFMain>(*dm, *firm, *oper, session, messages, launcher, clock);
    }
    // The SQL literals contain Cyrillic text, so they are decoded as UTF-8 explicitly. Values for
    // placeholders go in params, in order.
    void exec(const char* sql, const QVariantList& params = {})
    {
        dm->database().execute(QString::fromUtf8(sql), params);
    }
    // Returns the QVariant unconverted, so a test can tell a stored NULL from zero or an empty
    // string.
    QVariant scalar(const char* sql, const QVariantList& params = {})
    {
        return db::scalar(dm->database(), QString::fromUtf8(sql), params);
    }
    // The editor as the employee list opens it for a person (5 by default).
    void load(TFUserCard& card, int uid = 5) { listcard::load(card, dm->database(), uid); }
};

} // namespace

// Each test builds its own Fixture and editor, so an operation in one does not change the starting
// rows of another. Dialogs are replaced by callbacks in dialogs(), which have to be set before the
// button that opens them is pressed.
class TstUserCardOpsWindow : public QObject
{
    Q_OBJECT

private slots:
    void rightsEnableTheButtons_data();
    void rightsEnableTheButtons();
    void annulmentClearsTheCard();
    void lossKeepsThePassNumber();
    void blockAndUnblock();
    void passNumberChange();
    void replacement();
    void history();
    void failureShowsTheStoredState();
    void passButtonOpensThePrinting_data();
    void passButtonOpensThePrinting();
    void commandTable_data();
    void commandTable();
};

// V alone opens annulment and loss; Z opens those and replacement too.
void TstUserCardOpsWindow::rightsEnableTheButtons_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("annul");
    QTest::newRow("none") << QString() << false << false;
    QTest::newRow("V") << QStringLiteral("V") << false << true;
    QTest::newRow("Z") << QStringLiteral("Z") << true << true;
}

// Checks the editor before and after a person is loaded. Menu items are compared along with their
// buttons, since both must follow the same right.
void TstUserCardOpsWindow::rightsEnableTheButtons()
{
    QFETCH(QString, rights);
    QFETCH(bool, change);
    QFETCH(bool, annul);
    Fixture f(rights);
    TFUserCard card(*f.main);
    QVERIFY(!card.BBHist->isEnabled()); // nobody stored yet
    QVERIFY(!card.BBBlock->isEnabled());
    f.load(card);
    QCOMPARE(card.BBChange->isEnabled(), change);
    QCOMPARE(card.NChange->isEnabled(), change);
    QCOMPARE(card.BBAnnul->isEnabled(), annul);
    QCOMPARE(card.NAnnul->isEnabled(), annul);
    QCOMPARE(card.BBBreak->isEnabled(), annul);
    // Blocking, history and printing are expected in the row without rights as well, so they
    // depend on the loaded person and not on V or Z.
    QVERIFY(card.BBBlock->isEnabled());
    QCOMPARE(card.BBBlock->text(), QStringLiteral("Заблокировать"));
    QVERIFY(card.BBHist->isEnabled());
    QVERIFY(card.BBPrint->isEnabled());
    QVERIFY(card.NPrint->isEnabled());
    QCOMPARE(card.NPrint->shortcut(), QKeySequence(Qt::Key_F5));
    // For a staff member with a card the request carries both ids, FPrint stays false, and Ind is
    // 1, matching INDICATION '1' in the person's row.
    const cards::PrintCardRequest p = card.ops().printRequest();
    QCOMPARE(p.CLI_N, 100);
    QCOMPARE(p.UID, 5);
    QVERIFY(!p.FPrint);
    QCOMPARE(p.Ind, 1);
}

// Runs the operation from the menu item and checks the database first, then the widgets. The
// editor is not loaded again in between, so the cleared fields prove that the operation refreshed
// the window itself.
void TstUserCardOpsWindow::annulmentClearsTheCard()
{
    Fixture f;
    TFUserCard card(*f.main);
    f.load(card);
    card.NAnnul->trigger();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Аннулировать карту?")});
    QVERIFY(f.scalar("select CLI_N from PERSONNEL where USER_ID=5").isNull());
    // Annulment leaves one row in DBCMDS for the withdrawn card; a second one would mean the
    // command was queued twice.
    QCOMPARE(f.scalar("select count(*) from DBCMDS where RECN=100").toInt(), 1);
    QCOMPARE(card.CliN, 0);
    QCOMPARE(card.ECHex->text(), QString());
    QCOMPARE(card.status(), 0);
    QCOMPARE(card.ENumProp->text(), QString());
    QCOMPARE(card.SpinLost->value(), 0);
    // Without a card the level shows 1, not 0, while the lost count drops from 2 to 0.
    QCOMPARE(card.SpinLevel->value(), 1);
    QCOMPARE(card.DEExp->text(), card.NullDt);
    QVERIFY(!card.Doors->ChDoors->isEnabled());
    QVERIFY(!card.BBBlock->isEnabled());
    // The level box has just moved from 7 to 1, yet FLevel must be false afterwards: the operation
    // set the value, not the user.
    QVERIFY(!card.FLevel);
}

// Same starting data as the annulment, but here the card's own row is renamed as lost and П-15
// stays in the pass number box.
void TstUserCardOpsWindow::lossKeepsThePassNumber()
{
    Fixture f;
    TFUserCard card(*f.main);
    f.load(card);
    card.BBBreak->click();
    QCOMPARE(f.scalar("select F_NAME from CLITAB where N=100").toString(),
             QStringLiteral("Карта утеряна (неисправна)"));
    QCOMPARE(card.CliN, 0);
    QCOMPARE(card.status(), 0);
    QCOMPARE(card.ENumProp->text(), QStringLiteral("П-15"));
    QCOMPARE(card.SpinLost->value(), 0);
    QCOMPARE(card.SpinLevel->value(), 1);
}

// One button does both directions, and its caption follows the status: 1 offers blocking, 2 offers
// unblocking.
void TstUserCardOpsWindow::blockAndUnblock()
{
    Fixture f;
    TFUserCard card(*f.main);
    f.load(card);
    card.BBBlock->click();
    QCOMPARE(card.status(), 2);
    QCOMPARE(card.BBBlock->text(), QStringLiteral("Разблокировать"));
    QCOMPARE(card.SpinLevel->value(), 32);
    QVERIFY(!card.FLevel);
    // While the card is blocked at level 32, its former level waits in the person's row. The
    // second click brings it back, so the level goes 7, 32, 7; without this copy the 7 would be
    // lost.
    QCOMPARE(f.scalar("select LEVEL_KD from PERSONNEL where USER_ID=5").toInt(), 7);
    card.BBBlock->click();
    QCOMPARE(card.status(), 1);
    QCOMPARE(card.BBBlock->text(), QStringLiteral("Заблокировать"));
    QCOMPARE(card.SpinLevel->value(), 7);
    QCOMPARE(f.messages.texts(), (QStringList{"Заблокировать пропуск?", "Снять блокировку пропуска?"}));
    // The save after it is not taken for a change elsewhere.
    f.messages.clear();
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
}

void TstUserCardOpsWindow::passNumberChange()
{
    Fixture f;
    TFUserCard card(*f.main);
    f.load(card);
    QVERIFY(card.BNewNum->isEnabled());
    QStringList seen;
    // Stands in for the modal run of the dialog, which would otherwise wait for a user. It saves
    // through the dialog's own button and returns the dialog's result, so the editor learns the
    // outcome as it would from a real run.
    card.dialogs().execNewNum = [&](TFNewNumP& d) {
        seen << d.windowTitle() << d.ENumProp->text();
        d.ENumProp->setText(QStringLiteral("П-20"));
        d.BBSave->click();
        return d.result();
    };
    card.BNewNum->click();
    QCOMPARE(seen, (QStringList{"Изменение номера прпуска", "П-15"}));
    QCOMPARE(card.ENumProp->text(), QStringLiteral("П-20"));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Номер пропуска изменен.")});
    // The counter follows the number typed by hand: П-20 moves it from 15 to 20, so automatic
    // numbering continues after it.
    QCOMPARE(f.scalar("select LASTNUM from GEN_NUMCARD").toInt(), 20);
    // A new pass number leaves the card itself alone, so unlike annulment it queues nothing in
    // DBCMDS.
    QCOMPARE(f.scalar("select count(*) from DBCMDS").toInt(), 0);
}

// Replaces card 100 by the free card 200, entered by hand. The callback answers the issue dialog
// with the proposed date, level 4 and reason "0", values that are then looked for in the window
// and the history.
void TstUserCardOpsWindow::replacement()
{
    Fixture f;
    TFUserCard card(*f.main);
    f.load(card);
    UserCardDialogs* ops = &card.dialogs();
    QList<cardissue::GetCardRequest> asked;
    ops->execGetCard = [&](const cardissue::GetCardRequest& r) {
        asked << r;
        cardissue::GetCardAnswer a;
        a.date = r.date;
        a.level = 4;
        a.reason = QStringLiteral("0");
        return std::optional<cardissue::GetCardAnswer>(a);
    };
    card.ChManual->setChecked(true);
    card.EHex->setText(QStringLiteral("00001F40"));
    card.EDec->setText(QStringLiteral("8000"));
    card.NChange->trigger();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].replacement);
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(card.CliN, 200);
    QCOMPARE(card.ECHex->text(), QStringLiteral("00001F40"));
    // The replaced card counts as lost: 2 stored before, 3 now.
    QCOMPARE(card.SpinLost->value(), 3);
    // The level is the one from the dialog's answer, neither the old card's 7 nor the free card's
    // 32.
    QCOMPARE(card.SpinLevel->value(), 4);
    // Prefix П- comes from the card kind, and the counter's 15 + 1 is padded to four digits.
    QCOMPARE(card.ENumProp->text(), QStringLiteral("П-0016"));
    QCOMPARE(card.status(), 1);
    // The reason is written to the history row of the old card, 100, not of the new one.
    QCOMPARE(f.scalar("select REASON from HIST_PCARD where CLI_N=100").toString(), QStringLiteral("0"));
    QCOMPARE(f.scalar("select F_NAME from CLITAB where N=100").toString(),
             QStringLiteral("Карта утеряна (неисправна)"));
    // The shown doors went onto the new card.
    QCOMPARE(card.Doors->ticks(), (QList<bool>{false, true}));
}

void TstUserCardOpsWindow::history()
{
    Fixture f;
    TFUserCard card(*f.main);
    f.load(card);
    // Starting values no real run would give: -1 rows means the callback never ran, while 0 would
    // mean an empty grid.
    int rows = -1;
    int uid = 0;
    card.dialogs().execViewHist = [&](TFViewHist& w) {
        uid = w.UID;
        rows = w.GridHist->rowCount();
    };
    card.BBHist->click();
    QCOMPARE(uid, 5);
    QCOMPARE(rows, 1);
}

void TstUserCardOpsWindow::failureShowsTheStoredState()
{
    Fixture f;
    TFUserCard card(*f.main);
    f.load(card);
    // Another workstation blocked the card meanwhile.
    f.exec("update PERSONNEL set CARD_STS=2, LEVEL_KD=7 where USER_ID=5");
    // Together the two updates leave the rows as a block does: status 2, level 7 kept with the
    // person, level 32 on the card. The window still holds status 1 and level 7 when the button is
    // pressed.
    f.exec("update CLITAB set LEVEL_KD=32 where N=100");
    card.BBAnnul->click();
    // Only the last message is compared, since the confirmation question comes before the refusal.
    QCOMPARE(f.messages.last(),
             QStringLiteral("Карта изменена на другом рабочем месте! Операция не выполнена."));
    QCOMPARE(card.CliN, 100);
    QCOMPARE(card.status(), 2);
    QCOMPARE(card.BBBlock->text(), QStringLiteral("Разблокировать"));
    QCOMPARE(card.SpinLevel->value(), 32);
    // The refusal must come before anything is queued, or the card would be withdrawn despite the
    // message.
    QCOMPARE(f.scalar("select count(*) from DBCMDS").toInt(), 0);
}

// FPrint is true exactly where there is no card, and ind repeats the person's INDICATION: 1 for
// staff, 0 for outside employees.
void TstUserCardOpsWindow::passButtonOpensThePrinting_data()
{
    QTest::addColumn<int>("uid");
    QTest::addColumn<int>("cliN");
    QTest::addColumn<bool>("fPrint");
    QTest::addColumn<int>("ind");
    QTest::newRow("staff with a card") << 5 << 100 << false << 1;
    QTest::newRow("staff without a card") << 7 << 0 << true << 1;
    QTest::newRow("outside employee") << 6 << 0 << true << 0;
}

void TstUserCardOpsWindow::passButtonOpensThePrinting()
{
    QFETCH(int, uid);
    QFETCH(int, cliN);
    QFETCH(bool, fPrint);
    QFETCH(int, ind);
    // The braces are needed: with parentheses this line would declare a function named f. Empty
    // rights show that printing needs none.
    Fixture f{QString()};
    TFUserCard card(*f.main);
    f.load(card, uid);
    QVERIFY(card.NPrint->isEnabled());
    QVERIFY(card.BBHist->isEnabled());
    // A failed QCOMPARE inside the callback leaves the callback only, so the count is checked
    // separately; it also catches a callback that never ran or ran twice.
    int opened = 0;
    card.dialogs().execPrintCard = [&](TFPrintCard& w) {
        ++opened;
        QCOMPARE(w.windowTitle(), QStringLiteral("Печать пропуска"));
        QCOMPARE(help::helpContext(&w), 118);
        QCOMPARE(w.CLI_N, cliN);
        QCOMPARE(w.UID, uid);
        QCOMPARE(w.FPrint, fPrint);
        QCOMPARE(w.Ind, ind);
    };
    card.NPrint->trigger();
    QCOMPARE(opened, 1);
    QVERIFY(f.messages.shown.isEmpty());
}

// Each key, its button and its pop-up item are one command, in every state
// of the card that switches commands: the commands of the state are enabled,
// the others disabled with their buttons, and no key or button runs one
// that is disabled or hidden.
void TstUserCardOpsWindow::commandTable_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("uid"); // 0: a new holder
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QStringList>("enabled");
    const QString get = QStringLiteral("Выдать карту");
    const QString change = QStringLiteral("Заменить карту");
    const QString photo = QStringLiteral("Назначить фото");
    const QString print = QStringLiteral("Печать пропуска");
    const QString annul = QStringLiteral("Аннулировать");
    const QString save = QStringLiteral("Записать");
    const QString exit = QStringLiteral("Выход");
    // Captions stand in the order of the command table in commandTable(), because the final
    // comparison of the lists is sensitive to order. The two door commands have no button and are
    // left out.
    QTest::newRow("new holder") << QStringLiteral("VZЗ") << 0 << false
                                << QStringList{get, change, photo, annul, save, exit};
    QTest::newRow("holder without a card")
        << QStringLiteral("VZЗ") << 7 << false << QStringList{get, change, photo, print, annul, save, exit};
    QTest::newRow("holder with a card")
        << QStringLiteral("VZЗ") << 5 << false << QStringList{get, change, photo, print, annul, save, exit};
    QTest::newRow("blocked card") << QStringLiteral("VZЗ") << 5 << true
                                  << QStringList{get, change, photo, print, annul, save, exit};
    QTest::newRow("operator without the right")
        << QString() << 5 << false << QStringList{photo, print, save, exit};
}

void TstUserCardOpsWindow::commandTable()
{
    QFETCH(QString, rights);
    QFETCH(int, uid);
    QFETCH(bool, blocked);
    QFETCH(QStringList, enabled);
    Fixture f(rights);
    TFUserCard card(*f.main);
    if (uid != 0)
        f.load(card, uid);
    // Blocking goes through the button, so the window reaches the state as it does in use. The
    // question it asks is cleared, because the test ends by expecting no messages.
    if (blocked) {
        card.BBBlock->click();
        QCOMPARE(card.status(), 2);
        f.messages.clear();
    }
    card.show();
    // Key presses and focus need an active window, so nothing is pressed before this succeeds.
    QVERIFY(QTest::qWaitForWindowActive(&card));
    card.EF_Name->setFocus();

    const std::initializer_list<testsupport::Command> commands = {
        {"NGet", Qt::Key_F2, "Выдать карту", "BBGet"},
        {"NChange", Qt::Key_F3, "Заменить карту", "BBChange"},
        {"NPhoto", Qt::Key_F4, "Назначить фото", "BBPhoto"},
        {"NPrint", Qt::Key_F5, "Печать пропуска", "BBPrint"},
        {"NAnnul", QKeySequence(Qt::SHIFT | Qt::Key_Delete), "Аннулировать", "BBAnnul"},
        {"NCheckAll", Qt::Key_F7, "Выделить все турникеты"},
        {"NUnCheckAll", Qt::Key_F8, "Снять все турникеты"},
        {"NSave", Qt::Key_F9, "Записать", "BBSave"},
        {"NExit", Qt::Key_Escape, "Выход", "BBExit"},
    };
    // The name box takes Shift+Del itself, so the annulment and the door
    // keys are pressed in the door list, or in the window while the list is
    // off (a holder without a card).
    QWidget* doors = card.Doors->ChDoors->isEnabled() ? static_cast<QWidget*>(card.Doors->ChDoors) : &card;
    // Each is checked where its key works; every one of them stays named.
    testsupport::nameCommands(commands);
    for (const testsupport::Command& c : commands) {
        // The suffix matches both NCheckAll and NUnCheckAll.
        const bool inDoors = QByteArray(c.action) == "NAnnul" || QByteArray(c.action).endsWith("CheckAll");
        QWidget* focus = inDoors ? doors : card.EF_Name;
        focus->setFocus();
        // Focus may arrive only after events are processed, hence the retrying check.
        QTRY_VERIFY(focus->hasFocus());
        // Commands are passed one at a time because the widget that must hold the focus changes
        // from one to the next.
        testsupport::checkCommands(&card, {c}, &f.messages);
        // A failure inside the helper returns only from the helper, so the loop has to stop
        // itself.
        if (QTest::currentTestFailed())
            return;
    }
    QStringList shown;
    for (const testsupport::Command& c : commands)
        if (*c.button && testsupport::findCommand(&card, QString::fromLatin1(c.action))->isEnabled())
            shown << QString::fromUtf8(c.caption);
    QCOMPARE(shown, enabled);
    // No command may have left a question or report behind, and the window must still be open
    // although the exit command was among those checked.
    QCOMPARE(f.messages.texts(), QStringList());
    QVERIFY(card.isVisible());
}

QTEST_MAIN(TstUserCardOpsWindow)
#include "tst_usercardops_window.moc"
