// Free and lost cards on a real database: the guest conversion as one card
// change (pass number, name, doors, journal, command row, notice after the
// commit), its refusals, the list window with search, filter, sort and
// replacement, the search and type dialogs, and the Excel list read back
// from what LibreOffice wrote.

#include "cards/cardregistry.h"
#include "core/coresupport.h"
#include "support/cardinvariants.h"

#include "cards/TFChTpGuest.h"
#include "cards/TFFiltrCard.h"
#include "cards/TFFindCard.h"
#include "cards/TFFreeCard.h"
#include "cards/TFNewNumP.h"
#include "cards/TFRegCard.h"
#include "cards/freecards.h"
#include "core/data/TDMOper.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "support/fakeoffice.h"
#include "tests/printing/officeprocesses.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace registrytest;

// Runs the free card windows and the freecards functions on a schema database, with scripted
// messages, reader and clock, and checks the rows left behind. initTestCase() makes the database,
// two connections, ini file and session once; init() clears the cards before each test and
// cleanup() checks the card invariants after it. Replies to dialogs come from the exec hooks, so
// nothing modal blocks. Changes go through m_db, and the notice recorder looks at them through
// m_other to see whether they are committed. Session and ini file are shared, so a test that
// alters them puts them back.
class TstFreeCards : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void cleanupTestCase();
    void init();

    void guestNumber_data();
    void guestNumber();
    void makeGuest_data();
    void makeGuest();
    void lostCardIsNotMadeGuest();
    void cardTakenMeanwhileIsRefused();
    void listWindow();
    void toolBarAndNavigator();
    void replaceOnlyLostCards();
    void findDialog();
    void typeDialog();
    void captionsFit();
    void failedOfficeIsLetGo();
    void excelListOfFreeCardsOnly();

private:
    void cards();
    std::unique_ptr<TFFreeCard> window(printing::SpreadsheetStarter& starter);
    NoticeSender recorder();

    // Declared before the two connections, so it is destroyed after them.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // Sees the database as another user would: a change not yet committed through m_db does not
    // show here.
    std::unique_ptr<db::Database> m_other;
    QTemporaryDir m_dir;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 10), QTime(15, 0))};
    ScriptedCardReader m_reader;
    ScopedStatement m_plants{opersql::QMyPlant(), 1};
    // One entry per notice, made of the card's N, its number of command rows and its name. It
    // stays empty when a change is refused.
    QStringList m_seen;
};

void TstFreeCards::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_other = m_t->connect();
    m_ini = std::make_unique<IniFile>(m_dir.filePath(QStringLiteral("Velcora.INI")));
    // The session gets a plain pointer and does not own the ini file, so m_ini has to stay alive
    // as long as the session is used.
    m_session.Ini = m_ini.get();
    m_session.OperFio = QStringLiteral("Петров П.П.");
    // init() gives plant 5 the firm 50, which is where the FIRM_ID check in listWindow() gets its
    // value.
    m_session.OperPlantId = 5;
}

void TstFreeCards::cleanupTestCase()
{
    // Comes after all tests, so an office process that one of them started and did not let go
    // would be found here.
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TstFreeCards::init()
{
    clearCards(*m_db);
    m_db->execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (5, 'Завод 5', 50)"));
    // This plant has no firm; typeDialog() uses it to see the null turn into 0.
    m_db->execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (7, 'Завод 7', null)"));
    m_messages.clear();
    m_seen.clear();
}

// Adds three cards the list must show and one with a holder's name that it must not. The codes go
// in as 30, 10, 20, 40, so a list in code order proves a sort and not the order of insertion.
void TstFreeCards::cards()
{
    const QString free = CardStateName(CardState::Free);
    const QString lost = CardStateName(CardState::Lost);
    addCard(*m_db, 3, 30, free);
    addCard(*m_db, 1, 10, lost);
    addCard(*m_db, 2, 20, free);
    addCard(*m_db, 4, 40, QStringLiteral("Иванов"), 5);
}

NoticeSender TstFreeCards::recorder()
{
    // Called with the card's N. If the change is already committed, m_other finds its command row
    // and the new name; a notice sent too early would record 0 rows and the old name.
    return [this](int n) {
        m_seen << QStringLiteral("%1:%2:%3")
                      .arg(n)
                      .arg(count(*m_other, QStringLiteral("select count(*) from DBCMDS where RECN=?"), {n}))
                      .arg(value(*m_other, QStringLiteral("select F_NAME from CLITAB where N=?"), {n})
                               .toString());
        return 1;
    };
}

// The starter is taken by reference, so the tests declare it before the window and it outlives it.
std::unique_ptr<TFFreeCard> TstFreeCards::window(printing::SpreadsheetStarter& starter)
{
    return std::make_unique<TFFreeCard>(CardDesk{*m_db, m_session, m_messages, m_clock, recorder()}, m_reader,
                                        starter, m_plants);
}

void TstFreeCards::guestNumber_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("number");
    // Numbers are padded with zeros to four digits, so 7 gives 0007. A longer one such as 12345
    // stays whole.
    QTest::newRow("7") << qint64(7) << QStringLiteral("0007");
    QTest::newRow("123") << qint64(123) << QStringLiteral("0123");
    QTest::newRow("12345") << qint64(12345) << QStringLiteral("12345");
}

void TstFreeCards::guestNumber()
{
    QFETCH(qint64, value);
    QFETCH(QString, number);
    QCOMPARE(freecards::guestNumber(value), number);
}

void TstFreeCards::makeGuest_data()
{
    QTest::addColumn<bool>("settingsRow");
    QTest::addColumn<QString>("nameGuest");
    QTest::addColumn<QByteArray>("gdoors");
    QTest::addColumn<QString>("fName");
    QTest::addColumn<QByteArray>("doors");
    // 64 bytes in all, the same length as the zero mask expected when GDOORS is null.
    const QByteArray mask = QByteArray::fromHex("98") + QByteArray(63, '\x01');
    QTest::newRow("guest name and doors")
        << true << QStringLiteral("Гость завода") << mask << QStringLiteral("Гость завода") << mask;
    QTest::newRow("empty GDOORS gives an empty mask")
        << true << QStringLiteral("Гость завода") << QByteArray() << QStringLiteral("Гость завода")
        << QByteArray(64, '\0');
    QTest::newRow("empty name") << true << QString() << mask << QStringLiteral("Разовый пропуск") << mask;
    QTest::newRow("no settings row") << false << QString() << QByteArray()
                                     << QStringLiteral("Разовый пропуск") << QByteArray(64, '\0');
}

void TstFreeCards::makeGuest()
{
    QFETCH(bool, settingsRow);
    QFETCH(QString, nameGuest);
    QFETCH(QByteArray, gdoors);
    QFETCH(QString, fName);
    QFETCH(QByteArray, doors);
    // Empty values are stored as null, so these rows test nulls in the table and not empty texts.
    if (settingsRow)
        m_db->execute(
            QStringLiteral("insert into OperFactors (NameGuest, GDOORS) values (?, ?)"),
            {nameGuest.isEmpty() ? QVariant() : QVariant(nameGuest), gdoors.isEmpty() ? QVariant() : gdoors});
    addCard(*m_db, 5, 0x1F4, CardStateName(CardState::Free));
    addExpiry(*m_db, 5, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    // The card already has a door mask, so the test shows that the old mask is replaced, also by
    // the all-zero one that two of the data rows expect.
    m_db->execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (5, ?)"),
                  {QByteArray(64, '\xFF')});
    // The next value taken from the generator is 7, which comes back below as pass number 0007.
    m_db->execute(QStringLiteral("set generator GEN_GuestCard to 6"));

    // The settings are read in a transaction of their own, which ends before makeGuest() starts
    // its change on the same connection.
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const freecards::GuestSettings settings = freecards::readGuestSettings(tr);
    tr.commit();
    QCOMPARE(settings.NGuest, fName);
    // The row expected below takes its kind, type text and firm from this choice, its name from
    // the settings and its number from the generator.
    const QString number = freecards::makeGuest(*m_db, recorder(), m_session, m_clock, 5,
                                                {4, QStringLiteral("Гость"), 50}, settings);
    QCOMPARE(number, QStringLiteral("0007"));
    db::Transaction check(*m_db, db::Transaction::ReadOnly);
    QCOMPARE(
        db::selectAll(
            check, QStringLiteral("select CLI_KIND, OFF_KD, F_NAME, NUMBER_, FIRM_ID, LEVEL_KD from CLITAB")),
        (QList<QVariantList>{{4, QStringLiteral("Гость"), fName, QStringLiteral("0007"), 50, 32}}));
    // The expiry set before the change has to stand untouched.
    QCOMPARE(
        db::scalar(check, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=5")).toDateTime(),
        QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    // The journal gets a single row, with the card code as eight hex digits: 0x1F4 becomes
    // 000001F4.
    QCOMPARE(db::selectAll(check, QStringLiteral("select COD_EVENT, NUM_KD, EVENT_, USER_ID from HIST_USER")),
             (QList<QVariantList>{{14, QStringLiteral("000001F4"),
                                   QStringLiteral("превращение карты в гостевую"), QVariant()}}));
    check.commit();
    db::Transaction raw(*m_db, db::Transaction::ReadOnly);
    db::Query q(raw, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=5"));
    q.setRawBlobs(true);
    QCOMPARE(q.scalar().toByteArray(), doors);
    raw.commit();
    // One notice, sent after the commit: the other connection already sees the command row and the
    // new name.
    QCOMPARE(m_seen, QStringList{QStringLiteral("5:1:") + fName});
}

void TstFreeCards::lostCardIsNotMadeGuest()
{
    addCard(*m_db, 6, 60, CardStateName(CardState::Lost));
    try {
        freecards::makeGuest(*m_db, recorder(), m_session, m_clock, 6, {4, QStringLiteral("Гость"), 0}, {});
        QFAIL("a lost card was made a guest card");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), QStringLiteral("Карту нельзя сделать гостевой, т.к. она неисправна!"));
    }
    // A refusal must leave no trace: the name is unchanged, and there is no journal row, command
    // row or notice.
    QCOMPARE(value(*m_db, QStringLiteral("select F_NAME from CLITAB where N=6")).toString(),
             CardStateName(CardState::Lost));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(m_seen, QStringList());
}

void TstFreeCards::cardTakenMeanwhileIsRefused()
{
    // The card already bears the one-time pass name, as when someone else has issued it since the
    // list was read. makeGuest() has to check the state in the database itself and not rely on
    // what a window showed.
    addCard(*m_db, 7, 70, QStringLiteral("Разовый пропуск"), 32, 4);
    QVERIFY_THROWS_EXCEPTION(Refusal, freecards::makeGuest(*m_db, recorder(), m_session, m_clock, 7,
                                                           {4, QStringLiteral("Гость"), 0}, {}));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from CLIDOORACCESS")), 0);
}

void TstFreeCards::listWindow()
{
    cards();
    printing::LibreOfficeStarter starter;
    auto w = window(starter);
    QCOMPARE(w->windowTitle(), QStringLiteral("Свободные карты"));
    QCOMPARE(w->DBGrid1->rowCount(), 3);
    // The list opens in code order, so card 1 is first although it was added second. Its code 10
    // is 0000000A in hex.
    QCOMPARE(w->DBGrid1->item(0, 0)->text(), QStringLiteral("10"));
    QCOMPARE(w->DBGrid1->item(0, 1)->text(), QStringLiteral("0000000A"));
    QCOMPARE(w->DBGrid1->item(0, 2)->text(), QStringLiteral("Штатный"));
    QCOMPARE(w->DBGrid1->item(0, 3)->text(), CardStateName(CardState::Lost));
    QCOMPARE(w->StatusBar1->text(), QStringLiteral("  Всего: 3"));

    // Filter, then a sort that keeps it.
    w->execFiltr = [](TFFiltrCard& d) {
        d.RBFree->setChecked(true);
        return int(QDialog::Accepted);
    };
    w->SBFiltrClick();
    QCOMPARE(w->DBGrid1->rowCount(), 2);
    w->titleClick(3);
    QCOMPARE(w->DBGrid1->rowCount(), 2);
    QCOMPARE(w->StatusBar1->text(), QStringLiteral("  Всего: 2"));
    w->SBCancelFiltrClick();
    QCOMPARE(w->DBGrid1->rowCount(), 3);
    // Back to code order, so that rows 0, 1 and 2 are again codes 10, 20 and 30 for the selections
    // further down.
    w->titleClick(0);

    // Search by hexadecimal and by decimal code.
    QString hex;
    QString dec;
    // Both texts are captured by reference, so this one hook serves all three searches with
    // whatever is set before the press. Hex is typed when it is not empty, otherwise decimal.
    w->execFind = [&](TFFindCard& d) {
        if (!hex.isEmpty()) {
            QTest::keyClicks(d.EHex, hex);
        } else {
            QTest::keyClicks(d.EDec, dec);
        }
        return int(QDialog::Accepted);
    };
    // 1E is 30, the code of card 3.
    hex = QStringLiteral("1E");
    w->SBFindClick();
    QCOMPARE(w->current()->N, 3);
    hex.clear();
    dec = QStringLiteral("20");
    w->SBFindClick();
    QCOMPARE(w->current()->N, 2);
    // Card 4 has code 40 but is not in the list, so the search covers the listed cards and not the
    // whole table.
    dec = QStringLiteral("40");
    w->SBFindClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Карта не найдена!"));

    // A lost card is not made a guest card; a free one is and leaves the list.
    w->DBGrid1->selectRow(0);
    int asked = 0;
    w->execChTpGuest = [&](TFChTpGuest& d) {
        ++asked;
        d.BBNextClick();
        return d.result();
    };
    w->NGuestClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Карту нельзя сделать гостевой, т.к. она неисправна!"));
    // The refusal comes before the type dialog opens, so nobody chooses a type for nothing.
    QCOMPARE(asked, 0);
    w->DBGrid1->selectRow(1);
    QCOMPARE(w->current()->N, 2);
    // A card made a guest card is no longer free, so the list has to be read again and drops from
    // 3 rows to 2.
    w->NGuestClick();
    QCOMPARE(asked, 1);
    QCOMPARE(w->DBGrid1->rowCount(), 2);
    QCOMPARE(w->StatusBar1->text(), QStringLiteral("  Всего: 2"));
    QCOMPARE(value(*m_db, QStringLiteral("select F_NAME from CLITAB where N=2")).toString(),
             QStringLiteral("Разовый пропуск"));
    // The type dialog was accepted just as it opened, so firm 50 comes from the operator's own
    // plant 5.
    QCOMPARE(value(*m_db, QStringLiteral("select FIRM_ID from CLITAB where N=2")).toInt(), 50);
    QCOMPARE(m_seen, QStringList{QStringLiteral("2:1:Разовый пропуск")});
}

void TstFreeCards::toolBarAndNavigator()
{
    cards();
    printing::LibreOfficeStarter starter;
    auto w = window(starter);
    // The tool bar takes the menu's commands: one action each.
    QStringList hints;
    for (QAction* a : w->ToolBar->actions())
        if (!a->isSeparator() && !a->toolTip().isEmpty())
            hints << a->toolTip();
    QCOMPARE(hints, (QStringList{QStringLiteral("Создать отчет в формате MSExcel"), QStringLiteral("Поиск"),
                                 QStringLiteral("Фильтр"), QStringLiteral("Отменить фильтр"),
                                 QStringLiteral("Первая запись"), QStringLiteral("Предыдущая запись"),
                                 QStringLiteral("Следующая запись"), QStringLiteral("Последняя запись"),
                                 QStringLiteral("Выход")}));
    // The bar holds the window's own action objects, so triggering them below runs the same code
    // as a press on the bar.
    QVERIFY(w->ToolBar->actions().contains(w->NExcel));
    QVERIFY(w->ToolBar->actions().contains(w->NFiltr));
    w->execFiltr = [](TFFiltrCard& d) {
        d.RBFree->setChecked(true);
        return int(QDialog::Accepted);
    };
    w->NFiltr->trigger();
    QCOMPARE(w->DBGrid1->rowCount(), 2);
    w->NCancelFiltr->trigger();
    QCOMPARE(w->DBGrid1->rowCount(), 3);

    // The navigator moves through the list and stays within it.
    w->NavLast->trigger();
    QCOMPARE(w->DBGrid1->currentRow(), 2);
    // Row 2 is the last of three, so a further step stays there, just as a step back from row 0
    // does below.
    w->NavNext->trigger();
    QCOMPARE(w->DBGrid1->currentRow(), 2);
    w->NavPrior->trigger();
    QCOMPARE(w->DBGrid1->currentRow(), 1);
    w->NavFirst->trigger();
    QCOMPARE(w->DBGrid1->currentRow(), 0);
    w->NavPrior->trigger();
    QCOMPARE(w->DBGrid1->currentRow(), 0);
}

void TstFreeCards::replaceOnlyLostCards()
{
    cards();
    printing::LibreOfficeStarter starter;
    // Set for this test and cleared at its end, since init() leaves the session as it is.
    m_session.OperPriv = QStringLiteral("FK");
    auto w = window(starter);
    QStringList opened;
    // Notes the title, FReg and NCli as the dialog opens, then does the operator's part: manual
    // entry, the new code 99, save.
    w->execRegCard = [&](TFRegCard& reg) {
        opened << QStringLiteral("%1 %2 %3").arg(reg.windowTitle()).arg(reg.FReg).arg(reg.NCli);
        reg.ChManual->click();
        QTest::keyClicks(reg.EDec, QStringLiteral("99"));
        reg.BBSaveClick();
        return reg.result();
    };
    w->DBGrid1->selectRow(1); // free
    w->NReplaceClick();
    // For a free card the command ends before the hook is called, so no dialog opens at all.
    QCOMPARE(opened, QStringList());
    w->DBGrid1->selectRow(0); // lost, N 1
    w->NReplaceClick();
    QCOMPARE(opened, QStringList{QStringLiteral("Замена карты 0 1")});
    QCOMPARE(value(*m_db, QStringLiteral("select CODE from CLITAB where N=1")).toInt(), 99);
    // Card 1 went from code 10 to 99 and so moves from first place to last, which shows that the
    // list was read and sorted anew.
    QCOMPARE(w->items().first().CODE, 20);
    QCOMPARE(w->items().last().CODE, 99);
    m_session.OperPriv.clear();
}

void TstFreeCards::findDialog()
{
    // The port has to be set before the dialog is made, because FStart is checked right after
    // construction.
    m_ini->writeString(QStringLiteral("Считыватель"), QStringLiteral("Порт"), QStringLiteral("ttyFake"));
    {
        TFFindCard d(m_ini.get(), m_messages, m_reader);
        QVERIFY(d.FStart);
        QVERIFY(d.GBFio->isHidden());
        QTest::keyClicks(d.EHex, QStringLiteral("1aF"));
        QCOMPARE(d.EHex->text(), QStringLiteral("1AF"));
        // 0 stands for a search by hex and 1 for one by decimal. Unlike in the reader panel,
        // typing hex here does not convert: the decimal stays 0.
        QCOMPARE(d.RGch(), 0);
        QCOMPARE(d.EDec->text(), QStringLiteral("0"));
        // A card read becomes a decimal search: 000001F4 arrives as 500, the choice goes to 1 and
        // the hex typed before is wiped.
        m_reader.waiting = QStringLiteral("000001F4");
        d.Timer1Timer();
        QCOMPARE(d.EDec->text(), QStringLiteral("500"));
        QCOMPARE(d.RGch(), 1);
        QVERIFY(d.EHex->text().isEmpty());
        QVERIFY(m_reader.waiting.isEmpty());
        // Chooses hex while its field is empty, which is the case the message is for.
        d.RBHex->setChecked(true);
        d.BBFindClick();
        QCOMPARE(m_messages.last(), QStringLiteral("Укажите код карты!"));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The surname group a caller may show.
        d.GBFio->setVisible(true);
        d.show();
        // Typing a surname ticks its box. From then on the surname is what has to be filled in,
        // and the last press is accepted with hex still chosen and empty.
        QTest::keyClicks(d.EFio, QStringLiteral("Iv"));
        QVERIFY(d.ChFio->isChecked());
        d.EFio->clear();
        d.BBFindClick();
        QCOMPARE(m_messages.last(), QStringLiteral("Укажите фамилию посетителя!"));
        QTest::keyClicks(d.EFio, QStringLiteral("Iv"));
        d.BBFindClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    // The dialog was destroyed at the end of the block, and that alone has to close the reader.
    QVERIFY(!m_reader.isOpen());
    // The ini file is shared, so without this the tests that follow would find a port set.
    m_ini->writeString(QStringLiteral("Считыватель"), QStringLiteral("Порт"), QString());
}

void TstFreeCards::typeDialog()
{
    m_session.OperPlantId = 7;
    TFChTpGuest d(*m_db, m_session, m_plants, m_messages);
    QCOMPARE(d.CBType->count(), 2);
    QCOMPARE(d.CBType->currentText(), QStringLiteral("Арендатор"));
    QCOMPARE(d.CBPlant->currentText(), QStringLiteral("Завод 7"));
    d.BBNextClick();
    QCOMPARE(d.choice().TP, 5);
    QCOMPARE(d.choice().NTip, QStringLiteral("Арендатор"));
    QCOMPARE(d.choice().Frm, 0); // an enterprise without a firm
    // Wipes the result of the first press, so that the 0 checked below speaks for the second press
    // alone.
    d.setResult(0);
    d.CBPlant->setCurrentIndex(-1);
    d.BBNextClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Укажите предприятие-владельца карты!"));
    QCOMPARE(d.result(), 0);
    m_session.OperPlantId = 5;
}

// The type and pass number dialogs are wide enough for their captions in
// a title bar (bold there), so the window manager does not cut them.
void TstFreeCards::captionsFit()
{
    TFChTpGuest type(*m_db, m_session, m_plants, m_messages);
    TFNewNumP number(*m_db, m_messages);
    for (QDialog* d : std::initializer_list<QDialog*>{&type, &number}) {
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QFont bold = d->font();
        bold.setBold(true);
        // The caption is measured in the dialog's own font made bold, and the width has to exceed
        // it by more than 100 pixels.
        QVERIFY2(d->width() > QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + 100,
                 qPrintable(d->windowTitle()));
    }
}

void TstFreeCards::excelListOfFreeCardsOnly()
{
    cards();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("free.xls"));
    {
        printing::LibreOfficeStarter starter;
        auto w = window(starter);
        w->execFiltr = [](TFFiltrCard& d) {
            d.RBFree->setChecked(true);
            return int(QDialog::Accepted);
        };
        w->SBFiltrClick();
        w->NExcelClick();
        QVERIFY(w->lastWorkbook());
        // Saved and closed inside the block, so that the window and its starter are gone before a
        // second office opens the file.
        w->lastWorkbook()->saveAs(path);
        w->lastWorkbook()->close();
    }
    std::unique_ptr<printing::Spreadsheet> excel = printing::startHeadlessOffice();
    auto wb = excel->open(path);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cellText(QStringLiteral("A1")), QStringLiteral("Список свободных карт"));
    // The lost card with code 10 is missing, so the sheet follows the window's filter. The hex
    // column has eight digits: 20 is 00000014 and 30 is 0000001E.
    QCOMPARE(sh->cellTexts(QStringLiteral("A3:C5")),
             (QList<QStringList>{
                 {QStringLiteral("Код карты (dec)"), QStringLiteral("Код карты (hex)"),
                  QStringLiteral("Тип карты")},
                 {QStringLiteral("20"), QStringLiteral("00000014"), QStringLiteral("Свободная карта")},
                 {QStringLiteral("30"), QStringLiteral("0000001E"), QStringLiteral("Свободная карта")}}));
    // The date is that of the fixed clock and is stored as a date, not as text. The empty A6
    // separates it from the list.
    QCOMPARE(sh->typedCell(QStringLiteral("A7")), QVariant(QDate(2024, 3, 10)));
    QVERIFY(sh->cellText(QStringLiteral("A6")).isEmpty());
    QVERIFY(sh->format(3, 1).bold);
    QVERIFY(sh->format(1, 1).merged);
    wb->close();
    // This office was started by the test itself and has to be let go here, as cleanupTestCase()
    // expects none to be left.
    excel->release();
}

// Runs after a failed test too, while the rows it left are still there; init() clears them just
// before the next one.
void TstFreeCards::cleanup()
{
    testsupport::verifyCardInvariants(*m_db);
}

// The Excel list on an office that refuses every write: nothing said, and
// the office let go each time, so the next press starts a new one.
void TstFreeCards::failedOfficeIsLetGo()
{
    cards();
    testsupport::FakeOfficeStarter office;
    office.log.writesFail = true;
    m_messages.clear();
    {
        auto w = window(office);
        for (int press = 1; press <= 2; ++press) {
            w->NExcel->trigger();
            // Starts and releases keep pace with the presses, 1 and 1, then 2 and 2. An office
            // kept after the failure would show as a missing second start.
            QCOMPARE(office.log.starts, press);
            QCOMPARE(office.log.releases.size(), press);
        }
    }
    QCOMPARE(m_messages.texts(), QStringList());
    // Still two after the window is gone, so destroying it does not release an office a second
    // time.
    QCOMPARE(office.log.releases.size(), 2);
}

QTEST_MAIN(TstFreeCards)
#include "tst_freecards.moc"
