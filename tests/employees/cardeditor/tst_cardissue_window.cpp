// "Выдать карту" in the employee card editor, offscreen on a real database
// with the listener on loopback: the button, its menu item and the reader
// group follow the rights; a typed free card is issued and shown; a failed
// issue shows the stored state; closing writes "Manual" and closes the
// reader.

#include "cards/holder.h"
#include "core/acslistener.h"
#include "core/coresupport.h"
#include "listcard.h"

#include "cards/cardpolling.h"
#include "cards/cardreaderpanel.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/serverlink.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/reader/cardreader.h"
#include "employees/cardeditor/TFUserCard.h"
#include "employees/cardeditor/usercarddialogs.h"
#include "employees/cardeditor/usercardissue.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/timefield.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

using coretest::AcsListener;

namespace
{

// Scripted messages that let a test look at the window when a box is shown.
struct WatchedMessages : ScriptedMessages {
    // Called just before the box text is recorded, so a test can read the window at the moment the
    // user would see the box.
    std::function<void(const QString&)> onInformation;
    void information(const QString& text) override
    {
        // Calling an empty std::function throws, so tests that set no hook must skip it.
        if (onInformation)
            onInformation(text);
        ScriptedMessages::information(text);
    }
};

// Holds one complete workstation: database, session, data modules, main window and a scripted
// reader. The declaration order matters because members are destroyed in reverse. The main window
// goes before the data modules, these go before the ini file that the session points to, and the
// database goes last.
struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    WatchedMessages messages;
    RecordingLauncher launcher;
    // The expected dates come from this moment: an issue gives the date 15.03.2025, the time 10:20
    // and the end of validity 15.03.2026.
    FixedClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20, 30))};
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<TMainDM> dm;
    std::unique_ptr<TDMFirm> firm;
    std::unique_ptr<TDMOper> oper;
    std::unique_ptr<TFMain> main;
    // The tests read three members: ports lists each port opened, closes counts the closings, and
    // waiting is the code that the next poll hands over.
    ScriptedCardReader reader;

    // Both arguments must be in place before a card window is built. The rights go into the
    // session and the manual flag into the ini file, and the editor takes its buttons and its
    // "Manual" box from there.
    explicit Fixture(const QString& rights, bool manual)
    {
        session.ExeDir = t->folder() + QLatin1Char('/');
        // The file name is appended directly to ExeDir, which is why the slash is added above.
        ini = std::make_unique<IniFile>(session.ExeDir + QStringLiteral("Velcora.INI"));
        // This port name is what the tests later look for in reader.ports when they check that the
        // reader was opened.
        ini->writeString(readersettings::section(), readersettings::keyPort(), QStringLiteral("ttyUSB0"));
        ini->writeBool(QStringLiteral("TFUserCard"), QStringLiteral("Manual"), manual);
        session.Ini = ini.get();
        // This flag alone does not open the card buttons: rights() expects them disabled when the
        // rights string is empty.
        session.IsSuperAdmin = true;
        session.OperPlantId = 1;
        session.OperPriv = rights;
        session.OperFio = QStringLiteral("Петров П.П.");
        session.ManualCardEntry = true;
        session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
        // The connection comes before the inserts below, because exec() goes through the database
        // of this module.
        dm = std::make_unique<TMainDM>(session, messages, launcher, clock);
        dm->connect(t->params());
        exec("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 7)");
        // DOORS is 64 bytes long with only the first one nonzero. After an issue to somebody of
        // this department, typedFreeCardIsIssued() expects door 1 unticked and door 2 ticked.
        exec("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID, DOORS) values (10, 'Цех', 'Цех №1', "
             "1, ?)",
             {QByteArray("\x02", 1) + QByteArray(63, '\0')});
        // PREFCARD supplies the first letter of the pass number, so the first staff pass issued
        // here is Ш0001.
        exec("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, 'Штатный', '1', "
             "'Ш')");
        exec("insert into DOORSTAB (N, OPIS) values (1, 'Проходная')");
        exec("insert into DOORSTAB (N, OPIS) values (2, 'Склад')");
        // Card 10 is the free card that can be issued. NUM_KD is CODE as eight hex digits: 6699 =
        // 0x1A2B, so 00001A2B. Level 32 differs from the levels the tests write, so a changed
        // level is visible.
        exec(
            "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (10, 6699, '00001A2B', 'Свободная "
            "карта', 32)");
        // Card 666 is just as free, but the trigger below refuses its command row. Its code 1638
        // is 0x666, so typing 1638 in the editor leads to a failing issue.
        exec("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (666, 1638, '00000666', "
             "'Свободная "
             "карта', 32)");
        // The exception has to exist before the trigger that raises it can be created.
        exec("create exception E_CMD_REFUSED 'command refused'");
        // Only command rows with RECN 666 are refused. An issue of card 666 therefore fails inside
        // the database, after the question was answered, while card 10 goes through.
        exec("create trigger T_DBCMDS_REFUSE for DBCMDS active before insert as "
             "begin if (new.RECN = 666) then exception E_CMD_REFUSED; end");
        firm = std::make_unique<TDMFirm>(*dm);
        oper = std::make_unique<TDMOper>(*dm);
        main = std::make_unique<TFMain>(*dm, *firm, *oper, session, messages, launcher, clock);
        // The reader is handed over before any card window exists, because an editor that may use
        // it opens the port while it is being built.
        main->setCardReader(reader);
    }
    void exec(const char* sql, const QVariantList& params = {})
    {
        // The statement runs on the connection the editor uses. The text is read as UTF-8 because
        // the literals contain Cyrillic.
        dm->database().execute(QString::fromUtf8(sql), params);
    }
    QVariant scalar(const char* sql, const QVariantList& params = {})
    {
        return db::scalar(dm->database(), QString::fromUtf8(sql), params);
    }
};

// A staff employee stored through the editor.
void addPerson(TFUserCard& card, Fixture& f)
{
    // findData() looks the type up by its stored kind, not by its place in the list. The change
    // handler is then called directly, before the other fields are filled.
    card.ComboTip->setCurrentIndex(card.ComboTip->findData(1));
    card.ComboTipChange();
    card.EF_Name->setText(QStringLiteral("Сидоров"));
    card.ES_Name->setText(QStringLiteral("Олег"));
    card.ETabN->setText(QStringLiteral("55"));
    card.ComboDep->setCurrentIndex(card.ComboDep->findData(10));
    // After this save card.UID identifies the stored person, and the tests use it in their
    // queries.
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    // Cleared so that the tests compare only the messages of the card operation that follows.
    f.messages.clear();
}

// The editor as the employee list opens it for person uid.
void load(TFUserCard& card, Fixture& f, int uid)
{
    listcard::load(card, f.dm->database(), uid);
}

// Every row a card operation may write, as text.
QStringList footprint(Fixture& f)
{
    // Each row becomes one string with the table name in front. Comparing two of these lists shows
    // an added, removed or altered row in the listed tables.
    QStringList out;
    for (const char* table :
         {"PERSONNEL", "CLITAB", "CLI_EXPIRE", "HIST_USER", "HIST_PCARD", "DBCMDS", "CLIDOORACCESS"}) {
        // A read-only transaction is opened and closed for each table, so that none stays open
        // while the editor works.
        db::Transaction tr(f.dm->database(), db::Transaction::ReadOnly);
        for (const QVariantList& row :
             db::selectAll(tr, QStringLiteral("select * from %1").arg(QLatin1String(table)))) {
            QStringList cells;
            // NULL gets its own mark. Otherwise a column changed from NULL to an empty string
            // would look untouched.
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
        tr.commit();
    }
    return out;
}

} // namespace

// There are no data members: each test builds its own Fixture, so tests can be run alone and in
// any order.
class TstCardIssueWindow : public QObject
{
    Q_OBJECT

private slots:
    void rights_data();
    void rights();
    void typedFreeCardIsIssued();
    void failureShowsTheStoredState();
    void refusalShowsTheCardGivenElsewhere();
    void closingWritesManualAndClosesTheReader();
    void writingKeysCheckTheFields_data();
    void writingKeysCheckTheFields();
    void issueKeepsTheStoredTexts();
};

// "issue" covers the button and its menu item, "reader" the whole reader group. They are separate
// columns because Z gives the reader without the right to issue.
void TstCardIssueWindow::rights_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("issue");
    QTest::addColumn<bool>("reader");
    QTest::newRow("none") << "" << false << false;
    QTest::newRow("V") << "V" << true << true;
    // Z is the letter for replacement, which needs a card code as well, hence a reader without the
    // issue button.
    QTest::newRow("Z") << "Z" << false << true;
}

void TstCardIssueWindow::rights()
{
    QFETCH(QString, rights);
    QFETCH(bool, issue);
    QFETCH(bool, reader);
    // Manual entry is off, so the port must open at once if the rights allow a reader.
    Fixture f(rights, false);
    TFUserCard card(*f.main);
    QCOMPARE(card.BBGet->isEnabled(), issue);
    QCOMPARE(card.NGet->isEnabled(), issue);
    // Without the rights the reader object is not created at all, so code that uses card.Reader
    // must expect null.
    QCOMPARE(card.Reader != nullptr, reader);
    QCOMPARE(card.ChManual->isEnabled(), reader);
    // Building the window opens the port exactly once, and without rights it is not touched.
    QCOMPARE(f.reader.ports, reader ? QStringList{QStringLiteral("ttyUSB0")} : QStringList());
    // FStart goes with the running reader: set here after the start, and expected to be cleared
    // once the editor is closed.
    QCOMPARE(card.FStart, reader);
}

void TstCardIssueWindow::typedFreeCardIsIssued()
{
    // Manual entry comes from the ini file as on, so the box is ticked and the port stays closed.
    Fixture f(QStringLiteral("V"), true);
    AcsListener listener;
    // The listener starts first because the link below needs its port number.
    QVERIFY(listener.start());
    TcpServerLink link(listener.port(), {2000, 2000});
    // The session must be connected before the link is given to the main window; 1 is the expected
    // result for a connection made.
    QCOMPARE(ConnectServer(link, f.session), 1);
    f.main->setServerLink(link);

    TFUserCard card(*f.main);
    card.show();
    QVERIFY(card.ChManual->isChecked());
    QVERIFY(f.reader.ports.isEmpty());
    addPerson(card, f);
    QList<cardissue::GetCardRequest> asked;
    // Replaces the modal question. It records each request and answers with the proposed date but
    // level 3, so the 3 found later in the editor and in CLITAB can only come from the answer.
    card.dialogs().execGetCard = [&](const cardissue::GetCardRequest& r) {
        asked << r;
        return std::optional<cardissue::GetCardAnswer>(cardissue::GetCardAnswer{r.date, 3, {}});
    };

    // No code typed: the focus goes to the decimal field, nothing asked.
    card.BBGet->click();
    QVERIFY(asked.isEmpty());
    QCOMPARE(f.messages.texts(), QStringList());

    card.EDec->setFocus();
    // Real key presses go through the field's own handling. The hex field must follow at once:
    // 6699 becomes 00001A2B.
    QTest::keyClicks(card.EDec, QStringLiteral("6699"));
    QCOMPARE(card.EHex->text(), QStringLiteral("00001A2B"));
    // "Карта выдана." comes when the editor already shows the issued card.
    QStringList shownAtMessage;
    // Set only after addPerson(), whose own "Запись выполнена." would otherwise be caught as well.
    f.messages.onInformation = [&](const QString&) {
        shownAtMessage << card.ECHex->text() << QString::number(card.status());
    };
    // The menu item is used here and the button above, so both ways into the issue are exercised.
    card.NGet->trigger();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    // Both values were taken while the box was being shown. An editor refreshed only after the
    // message would give an empty code and status 0.
    QCOMPARE(shownAtMessage, (QStringList{QStringLiteral("00001A2B"), QStringLiteral("1")}));
    QCOMPARE(asked.size(), 1);
    // The question is built from the fields shown. addPerson() fills neither a middle name nor a
    // job, hence the double space and the empty "должность".
    QCOMPARE(asked.first().question,
             QStringLiteral("Выдать пользователю Сидоров Олег  (подразделение: Цех, "
                            "должность: ) карту с кодом 00001A2B (hex), 6699 (dec)?"));
    // The server is told the card's record number N, which is 10, and not the code 6699.
    QCOMPARE(listener.nextCard(), QStringLiteral("10"));

    QCOMPARE(card.CliN, 10);
    QCOMPARE(card.CliTp, 1);
    QCOMPARE(card.ECHex->text(), QStringLiteral("00001A2B"));
    QCOMPARE(card.ECDec->text(), QStringLiteral("6699"));
    QCOMPARE(card.status(), 1);
    QCOMPARE(card.DEGet->text(), QStringLiteral("15.03.2025"));
    QCOMPARE(card.SpinLevel->value(), 3);
    QCOMPARE(card.SpinLost->value(), 0);
    // The letter is PREFCARD of the person's type and the four digits are a running number.
    QCOMPARE(card.ENumProp->text(), QStringLiteral("Ш0001"));
    // One year after the issue date taken from the fixed clock.
    QCOMPARE(card.DEExp->text(), QStringLiteral("15.03.2026"));
    QCOMPARE(card.METime->text(), QStringLiteral("10:20"));
    QVERIFY(card.Doors->ChDoors->isEnabled());
    // The ticks come from the DOORS value of department 10.
    QCOMPARE(card.Doors->ticks(), (QList<bool>{false, true}));
    // From here on the database is checked as well, so that the editor cannot merely show an issue
    // that was not stored.
    QCOMPARE(f.scalar("select CLI_N from PERSONNEL where USER_ID=?", {card.UID}).toInt(), 10);
    QCOMPARE(f.scalar("select LEVEL_KD from CLITAB where N=10").toInt(), 3);
    QCOMPARE(f.scalar("select DEPAR from CLITAB where N=10").toString(), QStringLiteral("Цех"));
    // One issue leaves exactly one command row for the card.
    QCOMPARE(f.scalar("select count(*) from DBCMDS where RECN=10").toInt(), 1);

    // The person holds a card now: a second issue is refused before the dialog.
    f.messages.clear();
    card.BBGet->click();
    // The count stays at 1: the refusal came before the dialog was asked for.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Данному пользователю уже выдана карта с кодом 00001A2B (hex), 6699 "
                                        "(dec)! Для замены используйте кнопку \"Замена карты\".")});
}

void TstCardIssueWindow::failureShowsTheStoredState()
{
    // No server link is set, as the issue is meant to fail in the database.
    Fixture f(QStringLiteral("V"), true);
    TFUserCard card(*f.main);
    addPerson(card, f);
    // The question is answered with the proposed values, so nothing but the database can stop the
    // issue.
    card.dialogs().execGetCard = [](const cardissue::GetCardRequest& r) {
        return std::optional<cardissue::GetCardAnswer>(cardissue::GetCardAnswer{r.date, r.level, {}});
    };
    // 1638 is the code of card 666, whose command row the trigger refuses.
    card.EDec->setText(QStringLiteral("1638"));
    card.BBGet->click();
    // A single box, the error, and no "Карта выдана." before it.
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Error);
    QVERIFY(f.messages.last().startsWith(QStringLiteral("Ошибка при выдаче карты:\n")));
    // The editor must fall back to what is stored, a person without a card, and keep nothing of
    // the attempted issue.
    QCOMPARE(card.CliN, 0);
    QCOMPARE(card.ECHex->text(), QString());
    QCOMPARE(card.ENumProp->text(), QString());
    QCOMPARE(card.status(), 0);
    QVERIFY(f.scalar("select CLI_N from PERSONNEL where USER_ID=?", {card.UID}).isNull());
    // Event 1 is left out of the count. A row with another code would be a trace of the failed
    // issue that survived the rollback.
    QCOMPARE(f.scalar("select count(*) from HIST_USER where COD_EVENT<>1").toInt(), 0);
}

void TstCardIssueWindow::refusalShowsTheCardGivenElsewhere()
{
    Fixture f(QStringLiteral("V"), true);
    TFUserCard card(*f.main);
    addPerson(card, f);
    card.dialogs().execGetCard = [](const cardissue::GetCardRequest& r) {
        return std::optional<cardissue::GetCardAnswer>(cardissue::GetCardAnswer{r.date, r.level, {}});
    };
    // Another workstation gives the person card 10 while the editor shows none.
    f.exec("update CLITAB set F_NAME='Сидоров', LEVEL_KD=4 where N=10");
    // Written past the editor, which still believes that the person has no card. Level 4 and the
    // number Ш0009 occur nowhere else, so seeing them later proves a reload.
    f.exec("update PERSONNEL set CLI_N=10, CARD_STS=1, CELLPOSITION='Ш0009' where USER_ID=?", {card.UID});
    // Card 666 would also fail at the trigger. Getting the stale-data text instead shows that the
    // stored state is compared before the command row is written.
    card.EDec->setText(QStringLiteral("1638"));
    card.BBGet->click();
    QCOMPARE(f.messages.texts(), QStringList{cards::staleText()});
    // After the refusal the editor shows the card given by the other workstation, so the operator
    // decides on current data.
    QCOMPARE(card.CliN, 10);
    QCOMPARE(card.ECHex->text(), QStringLiteral("00001A2B"));
    QCOMPARE(card.status(), 1);
    QCOMPARE(card.SpinLevel->value(), 4);
    QCOMPARE(card.ENumProp->text(), QStringLiteral("Ш0009"));
    QCOMPARE(f.scalar("select count(*) from PERSONNEL where CLI_N=666").toInt(), 0);
}

void TstCardIssueWindow::closingWritesManualAndClosesTheReader()
{
    // The flag starts as false, so the true read at the end must have been written by the editor.
    Fixture f(QStringLiteral("V"), false);
    {
        // The inner block destroys the window before the last checks, which therefore cover the
        // destructor too.
        TFUserCard card(*f.main);
        card.show();
        QCOMPARE(f.reader.ports, QStringList{QStringLiteral("ttyUSB0")});
        QVERIFY(card.Reader->Timer1->isActive());
        f.reader.waiting = QStringLiteral("00001A2B");
        // The handler is called directly, so the test need not wait for the timer. The waiting
        // code must fill both fields: 00001A2B in hex, 6699 in decimal.
        card.Reader->Timer1Timer();
        QCOMPARE(card.EHex->text(), QStringLiteral("00001A2B"));
        QCOMPARE(card.EDec->text(), QStringLiteral("6699"));
        // Ticking the box closes the port, and unticking it below opens the port a second time.
        QTest::mouseClick(card.ChManual, Qt::LeftButton);
        QCOMPARE(f.reader.closes, 1);
        QTest::mouseClick(card.ChManual, Qt::LeftButton);
        QCOMPARE(f.reader.ports.size(), 2);
        // Ticked once more, so that true is the state to be stored. With the exit the closings
        // come to two, matching the two openings.
        card.ChManual->setChecked(true);
        card.BBExit->click();
        QCOMPARE(f.reader.closes, 2);
        QVERIFY(!card.FStart);
    }
    // The default is false, so a key that was not written fails the check too.
    QVERIFY(f.ini->readBool(QStringLiteral("TFUserCard"), QStringLiteral("Manual"), false));
    // Destroying the window after the exit must not close the reader again.
    QCOMPARE(f.reader.closes, 2);
}

// "Выдать карту" (F2) and "Заменить карту" (F3) write the person's fields as
// shown: they check them as "Записать" (F9) does, before any question, and
// refuse naming the field with nothing written.
void TstCardIssueWindow::writingKeysCheckTheFields_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    // Three keys with three faulty entries each give nine rows, named for example "F2 date".
    const std::pair<const char*, int> keys[] = {{"F2", Qt::Key_F2}, {"F3", Qt::Key_F3}, {"F9", Qt::Key_F9}};
    for (const auto& [name, key] : keys) {
        const QString prefix = QLatin1String(name) + QLatin1Char(' ');
        // February has no 31st, so the date is complete in form but impossible.
        QTest::newRow(qPrintable(prefix + QStringLiteral("date")))
            << key << QStringLiteral("date")
            << QStringLiteral("Некорректная дата \"31.02.1980\" в поле \"Дата рождения\"");
        // The expected text comes from the same function the program has for it, so the row fixes
        // the named field and character, not the wording.
        QTest::newRow(qPrintable(prefix + QStringLiteral("tab")))
            << key << QStringLiteral("tab")
            << fieldtext::badCharactersText(QStringLiteral("Регистрация"), QStringLiteral("\t"));
        QTest::newRow(qPrintable(prefix + QStringLiteral("ESC")))
            << key << QStringLiteral("ESC")
            << fieldtext::badCharactersText(QStringLiteral("Фамилия"), QString(QChar(0x1B)));
    }
}

void TstCardIssueWindow::writingKeysCheckTheFields()
{
    QFETCH(int, key);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    // V and Z together allow issue as well as replacement, so no key is stopped by missing rights.
    Fixture f(QStringLiteral("VZ"), true);
    // Person 7 holds no card (issue), person 8 holds card 20 (replacement, save).
    f.exec(
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, DEPARTMENT_ID, TABN, CLI_KIND, "
        "PLANT_ID, CARD_STS, DATE_BRS, REGISTRATION) values (7, '1', 'Сидоров', 'Олег', 10, '55', 1, 1, 0, "
        "'01.02.1980', 'г. Тверь')");
    // Same rule for the code as above: 7000 = 0x1B58.
    f.exec("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND) values (20, 7000, '00001B58', "
           "'Орлов', 5, 1)");
    f.exec(
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, DEPARTMENT_ID, TABN, CLI_KIND, "
        "PLANT_ID, CLI_N, CARD_STS, LOST_KD, DATE_BRS, REGISTRATION, GettingDATE) values (8, '1', 'Орлов', "
        "'Иван', 10, '56', 1, 1, 20, 1, '0', '01.02.1980', 'г. Тверь', '01.01.2025')");
    TFUserCard card(*f.main);
    // F2 needs a person without a card and F3 one who has a card. With the wrong person the key
    // could be refused for that reason before the fields matter.
    load(card, f, key == Qt::Key_F2 ? 7 : 8);
    card.dialogs().execGetCard = [](const cardissue::GetCardRequest& r) {
        return std::optional<cardissue::GetCardAnswer>(cardissue::GetCardAnswer{r.date, r.level, {}});
    };
    // A valid free card is typed, so the spoiled field is the only reason left to refuse.
    card.EDec->setText(QStringLiteral("6699")); // the free card 10
    card.show();
    // Qt delivers shortcuts only in the active window, so the key press must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&card));
    // Taken after loading, right before the key, so any difference comes from the key press.
    const QStringList before = footprint(f);
    QVERIFY(!before.isEmpty());

    // One field is spoiled per row, so the single message must name that very field.
    if (entry == QLatin1String("date"))
        card.DEBrs->setText(QStringLiteral("31.02.1980"));
    else if (entry == QLatin1String("tab"))
        card.REReg->setPlainText(QStringLiteral("г.\tТверь"));
    else
        card.EF_Name->setText(QStringLiteral("Ив") + QChar(0x1B) + QStringLiteral("анов"));
    // ES_Name is spoiled in none of the rows, so the key is pressed away from the faulty field.
    card.ES_Name->setFocus();
    QTest::keyClick(&card, Qt::Key(key));

    QCOMPARE(f.messages.texts(), QStringList{message});
    // Covers the person, the card, both histories, the commands and the door rights in one
    // comparison.
    QCOMPARE(footprint(f), before);
    QCOMPARE(f.scalar("select DATE_BRS from PERSONNEL where USER_ID=8").toDate(), QDate(1980, 2, 1));
}

// "Выдать карту" (F2) on a person whose texts hold NULL, '' and CR LF, left
// as loaded: the person's texts stay byte for byte.
void TstCardIssueWindow::issueKeepsTheStoredTexts()
{
    Fixture f(QStringLiteral("VZ"), true);
    // Optional texts alternate between NULL and '', and two texts hold CR LF, one inside and one
    // at the end. These are what a trip through an edit field loses most easily.
    f.exec(
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, TABN, CLI_KIND, "
        "PLANT_ID, CARD_STS, DATE_BRS, REGISTRATION, H_ADDR, H_PHONE, M_PHONE, W_PHONE, P_NUM, P_ISSUED, "
        "Decision, JOB) values (7, '1', 'Сидоров', 'Олег', null, 10, '55', 1, 1, 0, '01.02.1980', "
        "'г. Тверь,\r\nул. Мира', '', null, '', null, '', null, 'Решение\r\n', null)");
    // The "is null" columns tell NULL from ''. The octet lengths reveal a CR LF turned into LF,
    // which is one byte shorter, or a trailing line break cut off.
    const QString texts = QStringLiteral(
        "select F_NAME, S_NAME, M_NAME, M_NAME is null, REGISTRATION, octet_length(REGISTRATION), H_ADDR, "
        "H_ADDR is null, H_PHONE is null, M_PHONE is null, W_PHONE is null, P_NUM is null, P_ISSUED is null, "
        "Decision, octet_length(Decision), JOB is null, TABN from PERSONNEL where USER_ID=7");
    // Opens a new transaction on each call, so the second reading is not tied to the state seen by
    // the first.
    const auto read = [&] {
        db::Transaction tr(f.dm->database(), db::Transaction::ReadOnly);
        const QList<QVariantList> rows = db::selectAll(tr, texts);
        tr.commit();
        return rows;
    };
    const QList<QVariantList> before = read();
    TFUserCard card(*f.main);
    load(card, f, 7);
    card.dialogs().execGetCard = [](const cardissue::GetCardRequest& r) {
        return std::optional<cardissue::GetCardAnswer>(cardissue::GetCardAnswer{r.date, r.level, {}});
    };
    card.EDec->setText(QStringLiteral("6699")); // the free card 10
    card.show();
    QVERIFY(QTest::qWaitForWindowActive(&card));
    card.ES_Name->setFocus();
    QTest::keyClick(&card, Qt::Key_F2);
    // Checked first: without a completed issue, unchanged texts would prove nothing.
    QCOMPARE(f.scalar("select CLI_N from PERSONNEL where USER_ID=7").toInt(), 10);
    QCOMPARE(read(), before);
}

// The class with Q_OBJECT stands in this source file, so the generated moc code has to be included
// after it.
QTEST_MAIN(TstCardIssueWindow)
#include "tst_cardissue_window.moc"
