// The guest desk by request on the offscreen platform: its opening, the
// reader with a stand-in reader and a test clock (the hold wired, HID, typed
// codes), the list's filter with hostile inputs, the refresh that keeps a
// row far down a long list, the fill, an issue through F2 and a paper pass
// through F3 on a headless office.

#include "deskwindowtest.h"

#include "cards/cardpolling.h"
#include "cards/cardreaderpanel.h"
#include "passprint/printer.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/datefield.h"
#include "shared/errorreport.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
#include "tests/printing/sharedoffice.h"
#include "tests/support/filtervalues.h"
#include "tests/support/testdb.h"
#include "visitors/desk/TFVRequest.h"
#include "visitors/desk/paperpass.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace guesttest;

class TstTFVRequest : public DeskWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commands_data();
    void commands();
    void longNamesFit();
    void doubleClickEditsThroughTheCommand();

    void opening();
    void readerHoldAndHid();
    void readerIntervalAndSection();
    void typedCodes();
    void filter_data();
    void filter();
    void issueThroughF2();
    void issueThroughF2WithoutF7();
    void longTexts_data();
    void longTexts();
    void outsideRequestWithoutEnterprise();
    void paperPassThroughF3();
    void refreshKeepsTheRowFarDown();
    void periodCoupling();
    void photoAndEditor();
    void applierNamesComeWithTheList();

private:
    std::unique_ptr<TFVRequest> window(printing::SpreadsheetStarter* starter = nullptr);
    // Counts the rows the source model holds at the moment; filter() calls fetchAll() first so
    // that the whole result is counted and compared.
    int listed(TFVRequest& w) const { return w.grid().source()->rowCount(); }
};

// Runs once, before the first init(). AlienOrg and OperFactors are not among the tables init()
// empties, so what is written here lasts for the whole run and a test that changes it must restore
// it.
void TstTFVRequest::initTestCase()
{
    openStation();
    m_st->session.OperPlantId = Plant;
    // an outside organisation numbered as the department, with its own door
    exec(m_st->d(), QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DOORS) values (?, 'Соседи', ?)"),
         {Department, mask({2})});
    // One known row replaces whatever was there. Its hours 08:30 and 18:45 are the ones opening()
    // expects in MEStart and METime; the day 1899-12-30 is only the zero date that carries a time.
    // CliGuest is the switch longTexts() turns off for its "holder only" rows.
    exec(m_st->d(), QStringLiteral("delete from OperFactors"));
    exec(m_st->d(),
         QStringLiteral("insert into OperFactors (NameGuest, GetImit, CliGuest, GUEST_START, GUEST_END) "
                        "values ('Гостевая', '1', '1', '1899-12-30 08:30', '1899-12-30 18:45')"));
}

void TstTFVRequest::init()
{
    db::Database& d = m_st->d();
    for (const char* table :
         {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS", "CLIGRPIN", "BP_REQUEST", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    // Card 1 is the guest card the tests hold, read as 0000000A, and card 8 is of the staff type,
    // so that the reader has a card to turn down.
    addCard(d, 1);
    addCard(d, 8, StaffType);
    addRequest(d, {.n = 101});
    // The apostrophe and the name made only of wildcard characters give filter() one row that such
    // input may find, and only when it is taken literally.
    addRequest(d, {.n = 102, .f = QStringLiteral("О'Брайен"), .org = QStringLiteral("%_*")});
    // The multi-use request: opening() marks it used together with the single-use 101 and expects
    // only 101 to leave the list.
    addRequest(d, {.n = 103, .f = QStringLiteral("Петров"), .repeated = 1});
    resetDesk();
    // The hold is in milliseconds. It is fixed at 10 s here because readerHoldAndHid() moves the
    // clock to either side of it.
    m_ini->writeString(readersettings::section(), readersettings::keyHold(), QStringLiteral("10000"));
    m_st->session.ManualCardEntry = false;
}

// Qt Test calls this after every test function and every data row, so an error reported in passing
// fails the very test that caused it, even if all its own comparisons held.
void TstTFVRequest::cleanup()
{
    checkNothingReported();
}

// Each test owns its window and gets a new one, so settings written to the ini before this call
// are the ones the window starts with. Tests end with reject() rather than by just dropping the
// pointer, since closing is what closes the reader and saves the ticks they check.
std::unique_ptr<TFVRequest> TstTFVRequest::window(printing::SpreadsheetStarter* starter)
{
    auto w = std::make_unique<TFVRequest>(env(starter));
    w->paperPrinter = std::make_unique<passprint::RecordingPassPrinter>();
    return w;
}

void TstTFVRequest::commands_data()
{
    commandRows();
}

void TstTFVRequest::commands()
{
    // The shared check gets a factory and not a window, so it can build the window itself for each
    // command row.
    checkDeskCommand<TFVRequest>([this] { return window(); });
}

void TstTFVRequest::longNamesFit()
{
    checkLongNamesFit<TFVRequest>([this] { return window(); });
}

void TstTFVRequest::doubleClickEditsThroughTheCommand()
{
    auto w = window();
    w->show();
    w->activateWindow();
    // An active window is awaited, not merely an exposed one, as the mouse and focus events that
    // follow are meant for the active window; the next line waits for rows because a double click
    // needs one to land on.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTRY_VERIFY(listed(*w) > 0);
    testsupport::checkDoubleClick(w.get(), w->DBGridEh1, QStringLiteral("actEditRequest"), &m_st->messages);
    w->reject();
}

void TstTFVRequest::opening()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Выдача гостевых карт по заявке"));
    QVERIFY(w->BBImit->isVisible());
    QCOMPARE(w->LGuest(), 25);
    QCOMPARE(w->MEStart->text(), QStringLiteral("08:30"));
    QCOMPARE(w->METime->text(), QStringLiteral("18:45"));
    QCOMPARE(w->DZ1->date(), QDate(2025, 3, 15));
    // The period opens as the day of 15 March and the two after it; periodCoupling() starts from
    // these same days.
    QCOMPARE(w->DZ2->date(), QDate(2025, 3, 17));
    QCOMPARE(w->Timer2->interval(), 20000);
    QVERIFY(w->Timer2->isActive());
    QCOMPARE(listed(*w), 3);
    QCOMPARE(m_reader.opened, 1);
    // A used single-use request leaves the list; a used multi-use one stays.
    exec(m_st->d(), QStringLiteral("update BP_REQUEST set USE_DT='2025-03-15 10:00' where N in (101, 103)"));
    w->refresh();
    QCOMPARE(listed(*w), 2);
    // With 101 gone, row 0 is 102 and row 1 is the used multi-use request 103, which the list
    // shows in bold.
    QCOMPARE(w->grid().data(w->grid().index(1, 0), Qt::FontRole).value<QFont>().bold(), true);
    w->reject();
    // One opening and one closing: reject() has to give the reader back, or the next window could
    // not rely on getting it.
    QCOMPARE(m_reader.closed, 1);
}

void TstTFVRequest::readerHoldAndHid()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    m_reader.waiting = QStringLiteral("0000000A");
    // The timer's handler is called directly instead of waiting for the interval, so each poll
    // happens exactly at the time set on the test clock.
    w->reader()->Timer1Timer();
    QCOMPARE(w->ECard->text(), QStringLiteral("Г1"));
    QCOMPARE(w->EHex->text(), QStringLiteral("0000000A"));
    QCOMPARE(w->EDec->text(), QStringLiteral("10"));
    QCOMPARE(w->LGuest(), 5);
    // Held for the hold time, then dropped.
    m_readerClock.at = m_readerClock.at.addSecs(9);
    // 9 s is inside the 10 s hold, so card 1 stays. This poll does not prolong the hold: 2 s later
    // the reading is 11 s old and the card is dropped, with the three fields and LGuest() back at
    // their values for no card.
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 1);
    m_readerClock.at = m_readerClock.at.addSecs(2);
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 0);
    QCOMPARE(w->ECard->text(), QStringLiteral("нет карты"));
    QCOMPARE(w->EHex->text(), QStringLiteral("нет карты"));
    QCOMPARE(w->EDec->text(), QString());
    QCOMPARE(w->LGuest(), 25);
    // Not a guest card.
    m_reader.waiting = QStringLiteral("00000050");
    // Hexadecimal 50 is 80, a code that belongs to no guest card, so the window names the reason
    // but holds nothing.
    w->reader()->Timer1Timer();
    QCOMPARE(w->ECard->text(), QStringLiteral("не гостевая карта"));
    QCOMPARE(w->held().shown.cliN, 0);
    w->reject();

    // A HID reader's code is rotated.
    m_ini->writeString(readersettings::section(), readersettings::keyHid(), QStringLiteral("1"));
    // A second window is built after the setting is written. The code 00000A00 turned by one byte
    // is 0000000A, so the same card 1 must be found.
    auto hid = window();
    hid->show();
    QVERIFY(QTest::qWaitForWindowExposed(hid.get()));
    m_reader.waiting = QStringLiteral("00000A00");
    hid->reader()->Timer1Timer();
    QCOMPARE(hid->ECard->text(), QStringLiteral("Г1"));
    hid->reject();
}

void TstTFVRequest::readerIntervalAndSection()
{
    {
        auto w = window();
        // No timeout has been written yet, so this is the default interval; the second window
        // below must take the 700 from the ini instead.
        QCOMPARE(w->reader()->Timer1->interval(), 3000);
        QVERIFY(w->reader()->Timer1->isActive());
        w->reject();
    }
    m_ini->writeInteger(readersettings::section(), readersettings::keyTimeout(), 700);
    m_st->session.ManualCardEntry = true;
    // Another window's tick, set on purpose in a different section. TFVRequest must not take it
    // over, hence the unticked ChManual below, and must not overwrite it on closing.
    m_ini->writeBool(QStringLiteral("TFUserCard"), QStringLiteral("Manual"), true);
    auto w = window();
    QCOMPARE(w->reader()->Timer1->interval(), 700);
    QVERIFY(w->ChManual->isEnabled());
    QVERIFY(!w->ChManual->isChecked());
    QVERIFY(w->reader()->Timer1->isActive());
    w->ChManual->click();
    QVERIFY(!w->reader()->Timer1->isActive());
    // The first closing came from the first window's reject(), the second from ticking ChManual,
    // which stops the polling and lets go of the reader at once, not only when the window closes.
    QCOMPARE(m_reader.closed, 2);
    w->reject();
    // The default passed is the opposite of the expected value, so the check fails if the key was
    // never written.
    QCOMPARE(m_ini->readBool(QStringLiteral("TFVRequest"), QStringLiteral("Manual"), false), true);
    QCOMPARE(m_ini->readBool(QStringLiteral("TFUserCard"), QStringLiteral("Manual"), false), true);
}

void TstTFVRequest::typedCodes()
{
    m_st->session.ManualCardEntry = true;
    m_ini->writeBool(QStringLiteral("TFVRequest"), QStringLiteral("Manual"), true);
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->ChManual->isChecked());
    QVERIFY(w->EHex->isEnabled());
    // With the tick restored from the ini, the reader is not opened at all; it opens only when the
    // tick is taken off further down.
    QCOMPARE(m_reader.opened, 0);
    w->EHex->setFocus();
    // Key clicks raise the signals of real typing, textEdited included, which setText() would not
    // emit. The decimal field follows at once: hexadecimal a is 10.
    QTest::keyClicks(w->EHex, QStringLiteral("a"));
    QCOMPARE(w->EDec->text(), QStringLiteral("10"));
    // The card is looked up in this separate step; typing alone has so far only converted the
    // code.
    w->typedCode();
    QCOMPARE(w->ECard->text(), QStringLiteral("Г1"));
    QCOMPARE(w->held().code, 10);
    // Off: the reader opens; closing writes the tick.
    w->ChManual->click();
    QCOMPARE(m_reader.opened, 1);
    QVERIFY(!w->EHex->isEnabled());
    w->reject();
    QCOMPARE(m_ini->readBool(QStringLiteral("TFVRequest"), QStringLiteral("Manual"), true), false);
}

void TstTFVRequest::filter_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("none") << ""
                          << "" << QList<int>{101, 102, 103};
    QTest::newRow("prefix, any case") << "ив"
                                      << "" << QList<int>{101};
    // Taken literally: only O'Brien's surname and the organisation "%_*"
    // start with one of them.
    for (const auto& [name, value] : testsupport::hostileFilterValues()) {
        QTest::addRow("surname: %s", name)
            << value << "" << (value == testsupport::hostile::Apostrophe ? QList<int>{102} : QList<int>{});
        // The expected rows are worked out from the value: "%" is the start of "%_*" and finds
        // 102, while "_" is not and finds nothing. If "%" acted as a LIKE wildcard, 101 and 103
        // would be listed too.
        QTest::addRow("organisation: %s", name)
            << "" << value << (QStringLiteral("%_*").startsWith(value) ? QList<int>{102} : QList<int>{});
    }
}

void TstTFVRequest::filter()
{
    QFETCH(QString, surname);
    QFETCH(QString, org);
    QFETCH(QList<int>, shown);
    auto w = window();
    // Setting the texts is enough to narrow the list; no refresh() is called, so the test also
    // covers the link from the fields to the list.
    w->EF_Name->setText(surname);
    w->ComboOrg->setEditText(org);
    QList<int> ns;
    w->grid().source()->fetchAll();
    for (int r = 0; r < listed(*w); ++r)
        ns << w->grid().value(r, "N").toInt();
    QCOMPARE(ns, shown);
    w->reject();
}

void TstTFVRequest::issueThroughF2()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->moveToN(101);
    QCOMPARE(w->currentN(), 101);
    // The fill puts the request's own values over the desk's defaults: the end time becomes 18:00
    // where opening() found 18:45. The surname and organisation fields it writes are also the
    // list's filter, which is why one row remains afterwards.
    w->NFill->trigger();
    QCOMPARE(w->EF_Name->text(), QStringLiteral("Иванов"));
    QCOMPARE(w->ComboOrg->currentText(), QStringLiteral("Ромашка"));
    QCOMPARE(w->ComboDep->currentText(), QStringLiteral("Цех"));
    QVERIFY(w->RBDep->isChecked());
    QCOMPARE(w->METime->text(), QStringLiteral("18:00"));
    QCOMPARE(w->DEExp->date(), QDate(2025, 3, 16));
    // The filter narrowed the list to the request's visitor.
    QCOMPARE(listed(*w), 1);
    // No card held: refused.
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Поднесите карту к считывателю!")});
    // Messages pile up in the recorder, so they are cleared before the second try; otherwise the
    // refusal would still stand before "Карта выдана.".
    m_st->messages.clear();
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(m_st->sent, QList<int>{1});
    QCOMPARE(dump(m_st->d(), QStringLiteral("select F_NAME, LEVEL_KD, PURPOSE from CLITAB where N=1")),
             QStringList{QStringLiteral("Иванов|5|2101")});
    // Issuing also stores the chosen door mask; -1 as the default tells a stored 0 from a missing
    // key.
    QCOMPARE(m_ini->readInteger(QStringLiteral("TFVRequest"), QStringLiteral("RGMask_ItemIndex"), -1), 0);
    // Cleared; the used request is gone from the list.
    QCOMPARE(w->EF_Name->text(), QString());
    QCOMPARE(w->held().shown.cliN, 0);
    QCOMPARE(w->ECard->text(), QStringLiteral("нет карты"));
    QCOMPARE(w->EDec->text(), QString());
    // The two rows are 102 and 103. They show both that 101 was marked used and that the filter
    // was emptied, because a filter still on "Иванов" would hide them.
    QCOMPARE(listed(*w), 2);
    w->reject();
}

// F2 on a request to an outside organisation chosen by typing its visitor's
// name (no "Заполнить поля"): the organisation's doors and ORG_ID, not those
// of the department with the same number.
void TstTFVRequest::issueThroughF2WithoutF7()
{
    addRequest(m_st->d(), {.n = 104,
                           .f = QStringLiteral("Сидоров"),
                           .org = QStringLiteral("Лютик"),
                           .indication = QStringLiteral("0"),
                           .plant = 0});
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Chooses the mask of the request's organisation instead of the enterprise's, so the doors
    // issued tell which table the number was looked up in.
    w->RGMask1->setChecked(true);
    w->EF_Name->setText(QStringLiteral("Сидоров"));
    w->ComboOrg->setEditText(QStringLiteral("Лютик"));
    QCOMPARE(w->currentN(), 104);
    // Without the fill the radio button still points to the department, although the request is to
    // an outside organisation. The issue must therefore go by the request and not by this button.
    QVERIFY(w->RBDep->isChecked());
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(dump(m_st->d(), QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=1")),
             dump(m_st->d(), QStringLiteral("select DOORS from AlienOrg where ORG_ID=?"), {Department}));
    // The number goes to ORG_ID and DEPARTMENT_ID stays null. As both tables have a row with this
    // number, a mix-up would raise no error and shows only here and in the doors.
    QCOMPARE(dump(m_st->d(), QStringLiteral("select DEPARTMENT_ID, ORG_ID from CARDLOG")),
             QStringList{QStringLiteral("<null>|%1").arg(Department)});
    w->reject();
}

void TstTFVRequest::longTexts_data()
{
    QTest::addColumn<int>("orgLength");
    QTest::addColumn<int>("surnameLength");
    QTest::addColumn<bool>("namesOnCard");
    QTest::addColumn<QString>("refusal"); // the start of the message; empty: issued
    // Names on the card: the request is corrected in the request editor.
    const QString org64 = guestdesk::requestOrgTooLongText();
    const QString name32 = QStringLiteral("Текст в поле \"Фамилия\" длиннее 32 символов");
    // Each length is tried with names written to the card and without. An organisation over 64
    // characters is refused only in the first case, a surname over 32 in both.
    for (const bool on : {true, false}) {
        const char* names = on ? ", names on card" : ", holder only";
        QTest::addRow("organisation 64%s", names) << 64 << 32 << on << QString();
        QTest::addRow("organisation 65%s", names) << 65 << 10 << on << (on ? org64 : QString());
        QTest::addRow("organisation 100%s", names) << 100 << 32 << on << (on ? org64 : QString());
        QTest::addRow("surname 33%s", names) << 20 << 33 << on << name32;
        // Both texts are too long here, which fixes the order of the checks: with names on the
        // card the organisation is named first, otherwise only the surname is at fault.
        QTest::addRow("surname 64, organisation 100%s", names) << 100 << 64 << on << (on ? org64 : name32);
    }
}

// A request of a long organisation or surname, filled by F7 and issued by
// F2: issued whole, or refused naming the field; the request row as stored.
void TstTFVRequest::longTexts()
{
    QFETCH(int, orgLength);
    QFETCH(int, surnameLength);
    QFETCH(bool, namesOnCard);
    QFETCH(QString, refusal);
    db::Database& d = m_st->d();
    exec(d, QStringLiteral("update OperFactors set CliGuest=?"),
         {namesOnCard ? QStringLiteral("1") : QStringLiteral("0")});
    // The fixed beginnings count towards the length: for 65 this is "ООО " with 61 letters after
    // it, and the surname of 33 is one capital with 32 letters.
    const QString org = QStringLiteral("ООО ") + QString(orgLength - 4, u'р');
    const QString surname = QStringLiteral("Д") + QString(surnameLength - 1, u'д');
    addRequest(d, {.n = 110, .f = surname, .org = org});
    const QString requestRow = QStringLiteral("select F_NAME, S_NAME, M_NAME, N_ORG, PASSPORT, COMMENT, "
                                              "USE_DT from BP_REQUEST where N=110");
    const QStringList before = dump(d, requestRow);
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->moveToN(110);
    w->NFill->trigger();
    QCOMPARE(w->ComboOrg->currentText(), org);
    QCOMPARE(w->EF_Name->text(), surname);
    QCOMPARE(w->currentN(), 110);
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    w->NGet->trigger();
    // Put back before the outcome is checked, because a failed comparison returns from the
    // function at once and the changed row would pass to the next tests.
    exec(d, QStringLiteral("update OperFactors set CliGuest='1'"));
    // A refusal has to come before anything is written: the request row is as it was, the journal
    // is empty, the card still bears its blank name and nothing was sent.
    if (!refusal.isEmpty()) {
        QCOMPARE(m_st->messages.shown.size(), 1);
        QVERIFY2(m_st->messages.last().startsWith(refusal), qPrintable(m_st->messages.last()));
        QCOMPARE(dump(d, requestRow), before);
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 0);
        QCOMPARE(dump(d, QStringLiteral("select F_NAME, DEPAR, LEVEL_KD from CLITAB where N=1")),
                 QStringList{QStringLiteral("Гостевая карта|Бюро|32")});
        QVERIFY(m_st->sent.isEmpty());
        w->reject();
        return;
    }
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    // The journal takes both texts whole, even the organisation of 100 characters that is accepted
    // when the card keeps its own name.
    QCOMPARE(dump(d, QStringLiteral("select DEPTORENT, FAMNAME from CARDLOG")),
             QStringList{org + QLatin1Char('|') + surname});
    QCOMPARE(
        dump(d, QStringLiteral("select F_NAME, DEPAR from CLITAB where N=1")),
        QStringList{namesOnCard ? surname + QLatin1Char('|') + org : QStringLiteral("Гостевая карта|Бюро")});
    // Only the use is written to the request.
    QStringList after = dump(d, requestRow);
    QCOMPARE(after.size(), 1);
    // USE_DT is the last column dumped, so an ending other than "<null>" means the use was
    // recorded. Cutting that last field from both rows leaves the part that must be equal.
    QVERIFY(!after[0].endsWith(QStringLiteral("<null>")));
    after[0] = after[0].section(QLatin1Char('|'), 0, -2);
    QCOMPARE(after[0], before[0].section(QLatin1Char('|'), 0, -2));
    w->reject();
}

// A superadmin without an enterprise at a request to an outside
// organisation without one: the enterprise's mask gives no doors, and the
// refusal says what to choose or set; the organisation's mask issues.
void TstTFVRequest::outsideRequestWithoutEnterprise()
{
    db::Database& d = m_st->d();
    addRequest(d, {.n = 104,
                   .f = QStringLiteral("Сидоров"),
                   .org = QStringLiteral("Лютик"),
                   .indication = QStringLiteral("0"),
                   .appDept = Org,
                   .plant = 0});
    // The session is shared, so both values are put back at the end of the test.
    m_st->session.IsSuperAdmin = true;
    m_st->session.OperPlantId = 0;
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->RGMask0->setChecked(true);
    w->moveToN(104);
    w->NFill->trigger();
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{guestdesk::noPlantText()});
    QVERIFY(guestdesk::noPlantText().contains(QStringLiteral("\"по подразделению\"")));
    QVERIFY(guestdesk::noPlantText().contains(QStringLiteral("\"Операторы\"")));
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 0);
    m_st->messages.clear();
    // What the message says to choose: the organisation's doors.
    w->RGMask1->setChecked(true);
    // The refusal left the filled fields and the held card in place, so after the change of mask
    // F2 can be pressed again without another fill or reading.
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(dump(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=1")),
             dump(d, QStringLiteral("select DOORS from AlienOrg where ORG_ID=?"), {Org}));
    w->reject();
    m_st->session.IsSuperAdmin = false;
    m_st->session.OperPlantId = Plant;
}

// F3 with a request chosen and a card held: the number drawn, the journal
// row and the used request, the template's copy filled and printed, the card
// untouched, no notice, the window cleared.
void TstTFVRequest::paperPassThroughF3()
{
    db::Database& d = m_st->d();
    // The office and its starter are declared before the window, so they are destroyed after it
    // and outlive any use the window makes of them while closing.
    const std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    const QString exeDir = m_dir.path() + QLatin1Char('/');
    // The template is saved to this folder and the filled copies are made in it. The path ends
    // with a slash because file names are appended to it.
    m_st->session.ExeDir = exeDir;
    guesttest::saveGuestTemplate(
        *office, QFINDTESTDATA("../../../visitors/templates/Template_GuestCard.fods"), exeDir);
    testsupport::SharedStarter starter(*office);
    auto w = window(&starter);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QStringList printed;
    QStringList copiesAtPrint;
    const QStringList copyPattern{QStringLiteral("Временный пропуск_*")};
    // Takes the place of real printing and reads the cells on the spot, while the copy is still
    // open. The empty argument to cells() is enough, since only the positions are used; the texts
    // come from the sheet itself.
    w->printPass = [&](printing::Sheet& sheet, const QString& area) {
        printed << area;
        for (const guestpaper::Cell& c : guestpaper::cells({}))
            printed << sheet.cellText(c.row, c.column);
        printed << sheet.cellText(10, 3);
        copiesAtPrint = QDir(exeDir).entryList(copyPattern, QDir::Files);
    };
    w->moveToN(101);
    w->NFill->trigger();
    w->EBlank->setText(QStringLiteral("0042"));
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 1);
    const QStringList cardRows = dump(d, QStringLiteral("select * from CLITAB order by N"));
    // In Firebird gen_id with a step of 0 reads the generator without moving it, so the pass drawn
    // next must bear last + 1.
    const int last = value(d, QStringLiteral("select gen_id(GEN_BP_NUM, 0) from RDB$DATABASE")).toInt();

    w->NImit->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{guestpaper::issuedText()});
    const QString number = QString::number(last + 1);
    QCOMPARE(printed, (QStringList{QStringLiteral("A1:E16"), QStringLiteral("Разовый пропуск № ") + number,
                                   QStringLiteral("15.03.2025 08:30"), QStringLiteral("16.03.2025 18:00"),
                                   QStringLiteral("Иванов Иван Иванович"), QStringLiteral("4500 123456"),
                                   QStringLiteral("Цех")}));
    // Exactly one copy existed during printing and none is left afterwards, so the pass cleans up
    // its file.
    QCOMPARE(copiesAtPrint.size(), 1);
    QVERIFY(QDir(exeDir).entryList(copyPattern, QDir::Files).isEmpty());
    // The journal row has no card: CARDNUM is "NoCard", CARDCODE bears the drawn number, REASON_ID
    // the request 101, and the blank typed as 0042 is stored as the number 42.
    QCOMPARE(dump(d, QStringLiteral("select FAMNAME, CARDNUM, CARDCODE, REASON, REASON_ID, BLANK, DT_RETURN "
                                    "from CARDLOG")),
             QStringList{QStringLiteral("Иванов|NoCard|%1|2|101|42|<null>").arg(number)});
    QCOMPARE(count(d, QStringLiteral("select count(*) from BP_REQUEST where N=101 and USE_DT is not null")),
             1);
    // The held card is not touched and nothing is told.
    QCOMPARE(dump(d, QStringLiteral("select * from CLITAB order by N")), cardRows);
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 0);
    QVERIFY(m_st->sent.isEmpty());
    // Cleared; the used request is gone from the list.
    QCOMPARE(w->EF_Name->text(), QString());
    QCOMPARE(w->EBlank->text(), QString());
    QCOMPARE(w->held().shown.cliN, 0);
    QCOMPARE(listed(*w), 2);
    // The office stays with the desk, hidden, until it closes.
    QCOMPARE(starter.starts, 1);
    QVERIFY(!starter.last->released());
    QVERIFY(!starter.last->visible());
    w->reject();
    m_st->session.ExeDir.clear();
}

void TstTFVRequest::refreshKeepsTheRowFarDown()
{
    // One block on the server inserts the 100000 rows, far quicker than as many statements from
    // here. N and the zero-padded surname grow together, so sorting by either gives the same
    // order.
    exec(m_st->d(),
         QStringLiteral("execute block as declare i integer = 0; begin while (i < 100000) do begin "
                        "insert into BP_REQUEST (N, DATE_START, DATE_END, F_NAME, S_NAME, N_ORG, PLANT_ID) "
                        "values (:i + 1000, '2025-03-15', '2025-03-16', 'Ш' || lpad(:i, 6, '0'), 'А', 'Б', "
                        "0); i = i + 1; end end"));
    auto w = window();
    w->moveToN(1000 + 99000);
    QCOMPARE(w->currentN(), 1000 + 99000);
    w->refresh();
    QCOMPARE(w->currentN(), 1000 + 99000);
    // The request has i = 99000, so 99000 inserted rows come before it. The looser bound checks
    // that the row was found again far down, without fixing its exact place.
    QVERIFY(w->currentRow() > 98000);
    w->reject();
}

void TstTFVRequest::periodCoupling()
{
    const QDate a(2025, 3, 10), b(2025, 3, 20);
    using P = std::pair<QDate, QDate>;
    // The field just changed wins and drags the other along: a start of the 21st against an end of
    // the 20th gives the 21st twice. Below, an end of the 9th pulls back a start of the 10th, an
    // empty start takes the end's day, and days in order stay as they are.
    QCOMPARE(requestlist::afterDZ1(b.addDays(1), b), P(b.addDays(1), b.addDays(1)));
    QCOMPARE(requestlist::afterDZ1(a, b), P(a, b));
    QCOMPARE(requestlist::afterDZ2(a, a.addDays(-1)), P(a.addDays(-1), a.addDays(-1)));
    QCOMPARE(requestlist::afterDZ2(QDate(), b), P(b, b));
    QCOMPARE(requestlist::afterDZ2(a, b), P(a, b));
    // The list reopens over the new days.
    auto w = window();
    w->DZ1->setDate(QDate(2025, 3, 18));
    // Setting the date from code is not the end of an edit, so the signal is raised by hand. The
    // 18th is past the old end, the 17th, and DZ2 has to follow; the list is then empty.
    emit w->DZ1->editingFinished();
    QCOMPARE(w->DZ2->date(), QDate(2025, 3, 18));
    QCOMPARE(listed(*w), 0);
    w->reject();
}

void TstTFVRequest::photoAndEditor()
{
    auto w = window();
    int res = 0;
    // Takes the place of the photo dialog. It captures res by reference, so each trigger below
    // returns the value set just before it, and it fills the picture only for 1.
    w->choosePhoto = [&res](QImage& picture) {
        if (res == 1) {
            picture = QImage(10, 10, QImage::Format_RGB32);
            picture.fill(Qt::red);
        }
        return res;
    };
    w->NPhoto->trigger();
    QVERIFY(!w->FPhoto());
    res = 2;
    w->NPhoto->trigger();
    QVERIFY(w->FPhoto());
    res = 1;
    w->NPhoto->trigger();
    QVERIFY(w->FPhoto());
    w->NClear->trigger();
    QVERIFY(!w->FPhoto());

    // The editor opens for an operator with the letter Q only.
    int edited = 0;
    w->editRequest = [&edited](int n) {
        edited = n;
        return false;
    };
    w->moveToN(103);
    w->editCurrent();
    QCOMPARE(edited, 103);
    w->reject();
    // The letter is taken away before a second window is built, so that window works from the
    // start for an operator without Q.
    m_st->session.OperPriv = QStringLiteral("W");
    auto noQ = window();
    edited = 0;
    noQ->editRequest = [&edited](int n) {
        edited = n;
        return false;
    };
    noQ->moveToN(103);
    noQ->editCurrent();
    QCOMPARE(edited, 0);
    noQ->reject();
    // Restored for the tests that follow, as the session outlives this one.
    m_st->session.OperPriv = QStringLiteral("WQ");
}

void TstTFVRequest::applierNamesComeWithTheList()
{
    db::Database& d = m_st->d();
    // Person 78 has no middle name, so the joined name must end without a stray space: "Сидорова
    // Анна".
    exec(d, QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME) values "
                           "(78, '1', 'Сидорова', 'Анна')"));
    // Two appliers, one without a middle name; one gone from the staff; none.
    addRequest(d, {.n = 104, .f = QStringLiteral("Аверин"), .applier = 77});
    addRequest(d, {.n = 105, .f = QStringLiteral("Борисов"), .applier = 78});
    addRequest(d, {.n = 106, .f = QStringLiteral("Васильев"), .applier = 79});
    const QHash<int, QString> expected{{104, QStringLiteral("Петров Петр Петрович")},
                                       {105, QStringLiteral("Сидорова Анна")},
                                       {106, QString()},
                                       {101, QString()}};
    {
        // First the name is read for single requests inside a transaction; the expected names are
        // then used again for the list, so both ways must agree. A missing person and no applier
        // both give an empty name.
        db::Transaction tr(d, db::Transaction::ReadOnly);
        for (int n : {104, 105, 106, 101})
            QCOMPARE(guestdesk::applierName(tr, guestdesk::readRequest(tr, n)->APPLIER), expected.value(n));
        tr.commit();
    }

    // The window on a connection of its own, cut once the list is open and
    // before any row is drawn.
    const std::unique_ptr<db::Database> own = m_t->connect();
    // The loss of connection is provoked, so it goes to a recorder of its own and stays apart from
    // the errors that cleanup() checks.
    RecordingReporter errors;
    guestdesk::DeskEnv e = env();
    guestdesk::DeskEnv mine{.oper = e.oper,
                            .errors = errors,
                            .clock = e.clock,
                            .desk = CardDesk{*own, m_st->session, m_st->messages, m_st->clock, e.desk.send},
                            .reader = e.reader,
                            .starter = e.starter,
                            .ini = e.ini};
    auto w = std::make_unique<TFVRequest>(mine);
    QCOMPARE(listed(*w), 6);
    // From here a query would fail. Names still shown in column 5, with nothing reported, prove
    // that they came with the list and are not looked up row by row while drawing.
    testsupport::killConnection(*m_t, *own);
    QCOMPARE(w->grid().headerData(5, Qt::Horizontal).toString(), QStringLiteral("Заявитель"));
    QHash<int, QString> shown;
    for (int row = 0; row < listed(*w); ++row)
        shown.insert(w->grid().value(row, "N").toInt(), w->grid().data(w->grid().index(row, 5)).toString());
    QCOMPARE(shown.size(), 6);
    for (int n : {104, 105, 106, 101})
        QCOMPARE(shown.value(n), expected.value(n));
    QVERIFY2(errors.reported.isEmpty(), qPrintable(errors.reported.join(QLatin1Char('\n'))));
    // A list that cannot be read again is reported, not shown empty in silence.
    w->refresh();
    QVERIFY(!errors.reported.isEmpty());
    QVERIFY(errors.connectionLost());
    w->reject();
    // The separate desk was given the shared message recorder, so whatever the lost connection put
    // there is removed before the test ends.
    m_st->messages.clear();
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstTFVRequest)
#include "tst_tfvrequest.moc"
