// The employee list window offscreen over a real database: rights letters,
// the filter's and the search's couplings, the search over rows far beyond
// those read, hostile search values, the card editor's request, refresh,
// deletion and the black list from the window.

#include "listusersdata.h"
#include "support/commandtable.h"
#include "support/secondpath.h"
#include "windowdoubles.h"

#include "cards/cardpolling.h"
#include "core/data/session.h"
#include "core/reader/cardreader.h"
#include "employees/list/TFFind.h"
#include "employees/list/TFListUsers.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "support/fakeoffice.h"
#include "tests/printing/officeprocesses.h"
#include "tests/printing/teststarter.h"
#include "tests/support/filtervalues.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <signal.h>

namespace
{

using windowtest::NoOffice;

// Surnames far down the list: more people than the first reads bring.
constexpr int Crowd = 1500;

} // namespace

// The people are filled in once and shared by the tests, so changes to them outlive a test. Slots
// run in the order of declaration: the tests that delete person 4 and clear the black-list mark of
// person 5 stand at the end, because earlier ones search for both. A test that changes a card code
// puts it back.
class TstListUsersWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void rightsLetters_data();
    void rightsLetters();
    void filterPresetForOperator();
    void filterCouplings();
    void filterTakesTypedDates_data();
    void filterTakesTypedDates();
    void filterRefusesWrongDate();
    void findCouplings();

    void enterInTheFindDialog();
    void dialogCommands_data();
    void dialogCommands();
    void findReadsTheReaderWhileShown();
    void lostConnectionAtClose();
    void opensOnTheFilter();
    void searchMessages();
    void searchFarBeyondTheRowsRead();
    void hostileSearchValues_data();
    void hostileSearchValues();
    void searchByCard();
    void titleSortKeepsTheFilter();
    void groupWorkRereadsAnEmptyList();
    void blackListedRowsAreRed();
    void exportAfterTheOfficeWasClosed();
    void failedOfficeIsLetGo();

    void editRequest();
    void doubleClickEditsOnlyWhileEditIsOn_data();
    void doubleClickEditsOnlyWhileEditIsOn();
    void addRequest();
    void deleteFromTheWindow();
    void blackListFromTheWindow();

private:
    // Gives each test a new window over the shared database. Without a starter the window gets
    // m_office.
    std::unique_ptr<TFListUsers> makeList(const QString& letters, bool superadmin, int plant = 0,
                                          printing::SpreadsheetStarter* starter = nullptr);

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    FixedClock m_clock{QDateTime(QDate(2024, 6, 7), QTime(11, 0))};
    NoOffice m_office;
    QList<int> m_sent;
};

// Adds 1500 people and one more to the six filled in, 1507 in total, in a single transaction.
void TstListUsersWindow::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    listtest::fill(*m_db);
    db::Transaction tr(*m_db);
    db::Query q(tr,
                QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, PLANT_ID, TABN) "
                               "values (?, '1', ?, 'Толпа', 0, ?)"));
    // Ids run from 1000 to 2499. The index is padded to four digits so that sorting by text
    // follows the number, and the surnames begin with letters that place the crowd ahead of the
    // other people.
    for (int i = 0; i < Crowd; ++i)
        q.exec({1000 + i, QStringLiteral("Аа%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("C%1").arg(i)});
    // This surname sorts behind the whole crowd, so finding person 5000 takes the search past
    // pages that have not been read yet.
    q.exec({5000, QStringLiteral("Яковлев"), QStringLiteral("Я1")});
    tr.commit();
    // One settings file in a temporary directory serves the tests of this class, so what a window
    // saves there is met by the next window.
    m_ini = std::make_unique<IniFile>(m_dir.filePath(QStringLiteral("Velcora.INI")));
    m_session.OperFio = QStringLiteral("Петров П.П.");
    m_session.OperNick = QStringLiteral("petrov");
}

// Resets the recorded messages, answers, errors and notices. The database and the settings file
// are left as the previous test left them.
void TstListUsersWindow::init()
{
    m_messages.clear();
    m_messages.answers.clear();
    m_errors.reported.clear();
    m_sent.clear();
}

// Writes the operator's letters, role and plant into the shared m_session before the window is
// built, because the window takes its rights and the filter's preset from there.
std::unique_ptr<TFListUsers> TstListUsersWindow::makeList(const QString& letters, bool superadmin, int plant,
                                                          printing::SpreadsheetStarter* starter)
{
    m_session.OperPriv = letters;
    m_session.IsSuperAdmin = superadmin;
    m_session.OperPlantId = plant;
    FiltrLookups lookups;
    // The tests choose by position in these lists: index 1 of the departments is code 11, and
    // index 1 of the plants is code 5.
    lookups.departments = {{10, QStringLiteral("Цех")}, {11, QStringLiteral("Участок")}};
    lookups.organisations = {{100, QStringLiteral("Подрядчик")}};
    lookups.plants = {{0, QStringLiteral("Не определено")}, {5, QStringLiteral("Завод")}};
    lookups.types = {{1, QStringLiteral("Сотрудник")}, {2, QStringLiteral("Подрядчик")}};
    // The designated fields have to stay in the order in which ListUsersContext declares them, or
    // this does not compile. The last one answers with the codes 10, 11 and 12 for department 10
    // and with nothing for another department.
    auto list = std::make_unique<TFListUsers>(ListUsersContext{
        .database = *m_db,
        .session = m_session,
        .messages = m_messages,
        .errors = m_errors,
        .clock = m_clock,
        .starter = starter ? *starter : static_cast<printing::SpreadsheetStarter&>(m_office),
        .send =
            [this](int n) {
                m_sent << n;
                return 1;
            },
        .ini = m_ini.get(),
        .reader = nullptr,
        .lookups = lookups,
        .plants = {{5, QStringLiteral("Завод")}},
        .depChildren = [](int dep) { return listusers::parseCodes(dep == 10 ? "10,11,12" : ""); }});
    // Accepts a dialog at once instead of running it, so a click that opens the filter or the
    // search does not block the test. No button of the dialog is pressed on the way, which is why
    // tests call BBSetClick or set TFind themselves.
    list->execDialog = [](QDialog& d) {
        d.accept();
        return int(QDialog::Accepted);
    };
    // The chosen search field is kept in the shared settings file, so a choice made by an earlier
    // test would otherwise be restored here. Index 0 is the surname.
    list->find()->ComboF->setCurrentIndex(0);
    return list;
}

// Each letter is tried alone, so a right that wrongly depends on a second letter is noticed.
void TstListUsersWindow::rightsLetters_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("superadmin");
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("U") << "U" << false;
    QTest::newRow("A") << "A" << false;
    QTest::newRow("E") << "E" << false;
    // This is the Cyrillic letter, a different character from the Latin U two rows above. The two
    // open different commands, and mixing them up would pass unnoticed by eye.
    QTest::newRow("У") << "У" << false;
    QTest::newRow("all, superadmin") << "UAEУSI" << true;
}

// Compares the state of buttons and menu items with the letters given, then presses the group
// commands to see that the state really decides whether they run.
void TstListUsersWindow::rightsLetters()
{
    QFETCH(QString, letters);
    QFETCH(bool, superadmin);
    auto list = makeList(letters, superadmin);
    QCOMPARE(list->SBEdit->isEnabled(), letters.contains(u'U'));
    QCOMPARE(list->NEdit->isEnabled(), letters.contains(u'U'));
    QCOMPARE(list->SBAdd->isEnabled(), letters.contains(u'A'));
    QCOMPARE(list->NAdd->isEnabled(), letters.contains(u'A'));
    QCOMPARE(list->NAddBlack->isEnabled(), letters.contains(u'E'));
    QCOMPARE(list->NDelBlack->isEnabled(), letters.contains(u'E'));
    // NDel depends on the role and not on a letter. An action's visibility is its own property, so
    // it can be asked although the window is not shown.
    QCOMPARE(list->NDel->isVisible(), superadmin);
    // The window has not been shown, so isVisible would be false for a button in each case.
    // isVisibleTo asks whether it would appear once its window does.
    QCOMPARE(list->SBStOrg->isVisibleTo(list.get()), letters.contains(u'У'));
    QCOMPARE(list->SBPropOrg->isVisibleTo(list.get()), letters.contains(u'У'));
    QCOMPARE(list->SBStOrg->isEnabled(), letters.contains(u'У'));
    QCOMPARE(list->SBPropOrg->isEnabled(), letters.contains(u'У'));
    QStringList commands;
    // The two hooks are replaced by recorders, so no group window opens and the order of the calls
    // can be compared.
    list->groupLoad = [&] { commands << QStringLiteral("load"); };
    list->groupExtend = [&] { commands << QStringLiteral("extend"); };
    // One command is run through its button and the other through its menu item. Neither click nor
    // trigger does anything on a disabled object, so the list stays empty without the letter.
    list->SBStOrg->click();
    list->NPropOrg->trigger();
    const QStringList expected = letters.contains(u'У')
                                     ? QStringList{QStringLiteral("load"), QStringLiteral("extend")}
                                     : QStringList{};
    QCOMPARE(commands, expected);
    QVERIFY(list->SBView->isEnabled());
    QCOMPARE(list->windowTitle(), QStringLiteral("Работа со списком пользователей"));
    QVERIFY(list->windowState() & Qt::WindowMaximized);
    QCOMPARE(list->NFiltr->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(list->NNoFiltr->shortcut(), QKeySequence(Qt::Key_F10));
    QCOMPARE(list->NFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(list->NNext->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(list->NAdd->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
}

// An operator bound to plant 5 starts with the filter set to that plant. A superadmin with the
// same plant starts with nothing chosen.
void TstListUsersWindow::filterPresetForOperator()
{
    auto op = makeList(QStringLiteral("S"), false, 5);
    QVERIFY(op->filter()->RBPlant->isChecked());
    QCOMPARE(op->filter()->ComboPlant->currentData().toInt(), 5);
    // The restriction sits in the base statement itself, so it holds even when no filter is set.
    // Besides plant 5 it admits people with plant 0, the undefined one.
    QCOMPARE(op->baseStatement().at(2), QStringLiteral("where (PLANT_ID in (5,0)) and (INDICATION=1)"));
    auto admin = makeList(QStringLiteral("S"), true, 5);
    QVERIFY(!admin->filter()->RBPlant->isChecked());
    QCOMPARE(admin->filter()->ComboPlant->currentIndex(), -1);
}

// The steps build on one another: each choice is made on the state left by the previous ones, so
// reordering them changes what is being checked.
void TstListUsersWindow::filterCouplings()
{
    auto list = makeList(QStringLiteral("SI"), true);
    TFFiltr* f = list->filter();
    QCOMPARE(f->windowTitle(), QStringLiteral("Фильтр"));
    QVERIFY(!f->RBDep->isChecked() && !f->RBOrg->isChecked());
    QVERIFY(f->RGUser.first()->isChecked());
    f->ComboPlant->setCurrentIndex(1);
    QVERIFY(f->RBPlant->isChecked());
    f->ComboDep->setCurrentIndex(0);
    QVERIFY(f->RBDep->isChecked());
    f->ComboOrg->setCurrentIndex(0);
    // Choosing an organisation excludes both department and plant: their boxes lose the selection
    // and the plant's mark goes out.
    QVERIFY(f->RBOrg->isChecked());
    QCOMPARE(f->ComboDep->currentIndex(), -1);
    QCOMPARE(f->ComboPlant->currentIndex(), -1);
    QVERIFY(!f->RBPlant->isChecked());
    // The exclusion works in the other direction too, as choosing a department drops the
    // organisation.
    f->ComboDep->setCurrentIndex(1);
    QVERIFY(f->RBDep->isChecked());
    QCOMPARE(f->ComboOrg->currentIndex(), -1);
    f->ComboTip->setCurrentIndex(1);
    QVERIFY(f->RBTip->isChecked());
    f->RBStaff->setChecked(true);
    QCOMPARE(f->ComboTip->currentIndex(), -1);
    // Plant and type are chosen again so that the next button has something to clear. Choosing
    // outsiders must drop both of them.
    f->ComboPlant->setCurrentIndex(1);
    f->ComboTip->setCurrentIndex(0);
    f->RBOutside->setChecked(true);
    QCOMPARE(f->ComboTip->currentIndex(), -1);
    QCOMPARE(f->ComboPlant->currentIndex(), -1);
    QVERIFY(!f->RBPlant->isChecked());
    f->SLevel->setValue(3);
    QVERIFY(f->ChLevel->isChecked());
    // Only the upper date is given, so the condition below has a single comparison with
    // GettingDATE and no lower bound.
    f->setDate(f->DE2, QDate(2024, 2, 1));
    QVERIFY(f->ChCard->isChecked());
    f->RGUser[4]->setChecked(true);
    f->BBSetClick();
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(f->SRes.text,
             QStringLiteral("(DEPARTMENT_ID = ?) and (INDICATION=0) and ((CARD_STS=0) or (CARD_STS is "
                            "null)) and (LREAL=?) and (GettingDATE <= ?)"));
    // The values stand in the order of the question marks: department 11 from index 1, level 3,
    // then the date. A changed order of conditions would have to change both lists together.
    QCOMPARE(f->SRes.params, (QVariantList{11, 3, QDate(2024, 2, 1)}));
    // Clearing must reach every part of the state, because a leftover value would silently narrow
    // the next list.
    f->BBClearClick();
    const listusers::FilterState s = f->state();
    QCOMPARE(s.RGDep, -1);
    QCOMPARE(s.RGTip, -1);
    QVERIFY(s.dep.isNull() && s.org.isNull() && s.plant.isNull() && s.tip.isNull());
    QVERIFY(!s.ChIn && !s.RBPlant && !s.ChLevel && !s.ChCard);
    QCOMPARE(s.SLevel, 0);
    QVERIFY(!s.DE1.isValid() && !s.DE2.isValid());
    QCOMPARE(s.RGUser, 0);
    // Ok with nothing chosen: the base statement.
    f->BBSetClick();
    QVERIFY(f->SRes.text.isEmpty());
    // An empty condition must add nothing at all, so the statement is compared line by line with
    // the base one.
    list->SBFiltrClick();
    QCOMPARE(list->statement().lines, list->baseStatement());
}

// Typing into one kind of search selects it and deselects the other, and the two forms of the card
// code replace each other. The second half checks what the buttons do with unusable input.
void TstListUsersWindow::findCouplings()
{
    auto list = makeList(QStringLiteral("SI"), true);
    TFFind* f = list->find();
    QCOMPARE(f->windowTitle(), QStringLiteral("Поиск"));
    f->ChCard->setChecked(true);
    f->EFind->setText(QStringLiteral("Ив"));
    QVERIFY(f->ChFld->isChecked());
    QVERIFY(!f->ChCard->isChecked());
    // Lower case is taken in upper case; other letters are not taken.
    QTest::keyClicks(f->EHex, QStringLiteral("1aG2F"));
    // Of the five keys typed, the small a became A and the G was dropped, which leaves four
    // digits.
    QCOMPARE(f->EHex->text(), QStringLiteral("1A2F"));
    QVERIFY(f->ChCard->isChecked());
    QVERIFY(!f->ChFld->isChecked());
    // Typing the hexadecimal code sets the decimal field to 0, and entering the decimal one
    // empties the hexadecimal field, so two different codes cannot be asked for at once.
    QCOMPARE(f->EDec->text(), QStringLiteral("0"));
    f->EDec->setText(QStringLiteral("77"));
    QVERIFY(f->ChCard->isChecked());
    QVERIFY(f->EHex->text().isEmpty());
    f->ComboF->setCurrentIndex(2);
    QVERIFY(f->ChFld->isChecked());
    // Changing the field ticks the search by field but leaves the card's tick in place, unlike
    // typing a value above.
    QVERIFY(f->ChCard->isChecked());
    // The choice is written as soon as it is made, without closing the dialog. The second dialog,
    // built over the same settings, then starts with it.
    QCOMPARE(m_ini->readInteger(QStringLiteral("TFFind"), QStringLiteral("ComboF.ItemIndex"), -1), 2);
    TFFind again(m_messages, m_clock, m_ini.get(), nullptr);
    QCOMPARE(again.ComboF->currentIndex(), 2);
    // Warnings keep the dialog open.
    f->EFind->clear();
    f->ChFld->setChecked(true);
    f->BBFindClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Укажите искомое значение!"));
    QCOMPARE(f->result(), int(QDialog::Rejected));
    f->ChFld->setChecked(false);
    f->ChCard->setChecked(true);
    // A decimal code of 0 counts as no code, so the warning comes although the field is not empty.
    f->EDec->setText(QStringLiteral("0"));
    f->BBNextClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Укажите код карты!"));
    // TFind tells which button was pressed, 2 for the next match and 1 for a new search. It is set
    // even though the warning kept the dialog open.
    QCOMPARE(f->TFind, 2);
    f->EHex->setText(QStringLiteral("1A2B"));
    f->BBFindClick();
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(f->TFind, 1);
    // Puts the saved choice back to the surname for the tests that share the settings file.
    f->ComboF->setCurrentIndex(0);
}

// The dialog is really shown here because a key press has to travel through the focused field to
// the default action.
void TstListUsersWindow::enterInTheFindDialog()
{
    TFFind find(m_messages, m_clock, nullptr, nullptr);
    find.show();
    // Keys are sent after the window is exposed, since focus on a window that is not yet up is not
    // reliable.
    QVERIFY(QTest::qWaitForWindowExposed(&find));
    find.ChFld->setChecked(true);
    find.EFind->setFocus();
    QTest::keyClick(find.EFind, Qt::Key_Return);
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите искомое значение!")});
    QVERIFY(find.isVisible());
    find.EFind->setText(QStringLiteral("Ив"));
    QTest::keyClick(find.EFind, Qt::Key_Return);
    QCOMPARE(find.result(), int(QDialog::Accepted));
    QCOMPARE(find.TFind, 1);
    // Still the one warning from the first press, so the second press searched once and said
    // nothing.
    QCOMPARE(m_messages.shown.size(), 1);
}

// The filter's and the find dialog's keys and buttons are one command each;
// no key or button runs one that is disabled or hidden.
void TstListUsersWindow::dialogCommands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<bool>("filter");
    testsupport::addCommandRows(
        {{"BBSet", Qt::Key_F9, "Установить", "BBSet"}, {"BBClear", Qt::Key_F12, "Очистить", "BBClear"}},
        "filter", true);
    testsupport::addCommandRows({{"BBNext", Qt::Key_F3, "Найти далее", "BBNext"}}, "find", false);
}

void TstListUsersWindow::dialogCommands()
{
    QFETCH(bool, filter);
    auto list = makeList(QStringLiteral("SI"), true);
    // The two dialogs are different classes, and the conditional operator needs both branches to
    // have one type, hence the casts to QDialog.
    QDialog* dialog = filter ? static_cast<QDialog*>(list->filter()) : static_cast<QDialog*>(list->find());
    testsupport::checkCommandRow(dialog, nullptr, &m_messages);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_messages.texts(), QStringList());
}

void TstListUsersWindow::findReadsTheReaderWhileShown()
{
    QTemporaryDir dir;
    // Settings of its own keep the reader's port and type out of the file shared by the other
    // tests.
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    ini.writeString(QStringLiteral("Считыватель"), QStringLiteral("Порт"), QStringLiteral("ttyS9"));
    ini.writeString(QStringLiteral("Считыватель"), QStringLiteral("HID"), QStringLiteral("1"));
    ScriptedCardReader reader;
    TFFind find(m_messages, m_clock, &ini, &reader);
    // Building the dialog must not touch the reader. It is opened on show and given back on close.
    QVERIFY(!find.polling());
    find.show();
    QCOMPARE(reader.opened, 1);
    QVERIFY(find.polling() && find.polling()->polling());
    // No timeout was written to the settings above, so this is the default value.
    QCOMPARE(find.polling()->settings().timeout, 3000);
    // A HID reader sends the last two digits first.
    reader.waiting = QStringLiteral("001A2B00");
    // The tick is called directly, so the test does not wait for a timer. The last two digits of
    // 001A2B00 move to the front and give 00001A2B, which is 6699.
    find.polling()->tick();
    QCOMPARE(find.EDec->text(), QString::number(0x1A2B));
    QVERIFY(find.ChCard->isChecked());
    QVERIFY(reader.waiting.isEmpty());
    // The top bit set: the reader's signed code ticks the card search too.
    find.ChCard->setChecked(false);
    reader.waiting = QStringLiteral("000000F0");
    find.polling()->tick();
    // 000000F0 becomes F0000000 after the same move. As an unsigned number that is 4026531840, and
    // less 4294967296 it is the signed value expected here.
    QCOMPARE(find.EDec->text(), QStringLiteral("-268435456"));
    QVERIFY(find.ChCard->isChecked());
    find.reject();
    QCOMPARE(reader.closed, 1);
    // The polling object goes away with the closing, so no later tick can reach a dialog that is
    // not shown.
    QVERIFY(!find.polling());
    // Shown again, the reader opens again.
    find.show();
    QCOMPARE(reader.opened, 2);
    find.reject();
}

void TstListUsersWindow::lostConnectionAtClose()
{
    // A connection of its own, because it is going to be killed and m_db must stay usable for the
    // tests that follow. It is declared before the list and therefore outlives it.
    auto database = m_t->connect();
    m_session.IsSuperAdmin = true;
    m_session.OperPriv = QStringLiteral("SI");
    TFListUsers list(ListUsersContext{.database = *database,
                                      .session = m_session,
                                      .messages = m_messages,
                                      .errors = m_errors,
                                      .clock = m_clock,
                                      .starter = m_office,
                                      .send = [](int) { return 1; }});
    list.open();
    // The connection breaks while the list is open, so the closing itself is what runs into the
    // error. It must end in a message to the operator, not in an escaping exception.
    testsupport::killConnection(*m_t, *database);
    list.reject();
    QCOMPARE(m_messages.last(), QStringLiteral("Потеря связи с БД! Перезапустите программу."));
}

void TstListUsersWindow::filterTakesTypedDates_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("people");
    // The same period is typed with and without dots and must give the same two people.
    QTest::newRow("dd.mm.yyyy") << QStringLiteral("01.02.2024") << QStringLiteral("31.03.2024")
                                << QList<int>{2, 3};
    QTest::newRow("ddmmyyyy") << QStringLiteral("01022024") << QStringLiteral("31032024") << QList<int>{2, 3};
    // An end left empty sets no bound on that side. Person 1, whose card was issued on 10 January
    // 2024, therefore appears only in the row with no lower date.
    QTest::newRow("from only") << QStringLiteral("20032024") << QString() << QList<int>{3, 6};
    QTest::newRow("to only") << QString() << QStringLiteral("15022024") << QList<int>{1, 2};
}

void TstListUsersWindow::filterTakesTypedDates()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, people);
    auto list = makeList(QStringLiteral("SI"), true);
    TFFiltr* f = list->filter();
    // The dates are typed key by key, because the handling of the keys is what is being tested. An
    // empty string types nothing and leaves the field untouched.
    QTest::keyClicks(f->DE1, from);
    QTest::keyClicks(f->DE2, to);
    // A typed date ticks its box.
    QVERIFY(f->ChCard->isChecked());
    // Replaces the dialog stub of makeList: here the condition has to be built from the typed
    // text, so the set button's handler runs and its result is returned.
    list->execDialog = [f](QDialog&) {
        f->BBSetClick();
        return f->result();
    };
    list->SBFiltrClick();
    QVERIFY(list->isOpen());
    // The model reads in batches, so the remaining rows must be fetched before the loop can see
    // the whole result.
    list->work().fetchAll();
    QList<int> shown;
    for (int r = 0; r < list->grid().rowCount(); ++r)
        shown << list->grid().row(r).value(QStringLiteral("USER_ID")).toInt();
    // The list is ordered by surname and the expected ids by number, so both are brought into one
    // order before comparing.
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, people);
    QVERIFY(m_messages.shown.isEmpty());
}

void TstListUsersWindow::filterRefusesWrongDate()
{
    auto list = makeList(QStringLiteral("SI"), true);
    TFFiltr* f = list->filter();
    // The digits have the right form but 31 February does not exist, so checking the form alone
    // would let it pass.
    QTest::keyClicks(f->DE1, QStringLiteral("31022024"));
    f->BBSetClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Некорректная дата \"31022024\"")});
    QCOMPARE(f->result(), 0);
    // No condition may be built from the wrong date. The dialog has no result yet either, so the
    // operator can correct the entry.
    QVERIFY(f->SRes.text.isEmpty());
}

// Cancelling the filter must leave the list closed rather than open it on everyone. A direct open
// still works afterwards.
void TstListUsersWindow::opensOnTheFilter()
{
    auto list = makeList(QStringLiteral("SI"), true);
    list->execDialog = [](QDialog&) { return int(QDialog::Rejected); };
    list->SBFiltrClick();
    QVERIFY(!list->isOpen());
    list->open();
    QVERIFY(list->isOpen());
    // Exactly one batch is read at opening, although the table holds 1507 people.
    QCOMPARE(list->work().rowCount(), QueryModel::BatchSize);
    QCOMPARE(list->currentRow(), 0);
}

// A search that finds nothing must say so in the words of the chosen field and leave the current
// person where it was.
void TstListUsersWindow::searchMessages()
{
    auto list = makeList(QStringLiteral("SI"), true);
    list->open();
    // F3 before any search looks for the surname in the dialog.
    list->find()->EFind->setText(QStringLiteral("Жук"));
    list->SBNextClick();
    QCOMPARE(list->currentUserId(), 6);
    list->find()->EFind->setText(QStringLiteral("Нетакого"));
    list->SBFindClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Фамилия не найдена!"));
    QCOMPARE(list->currentUserId(), 6);
    list->find()->EFind->setText(QStringLiteral("Иванов"));
    list->SBFindClick();
    QCOMPARE(list->currentUserId(), 1);
    // Set by hand, as the stub accepts the dialog without pressing its buttons. With 2 the search
    // goes on from the current row, and as no further match follows, it reports the end instead of
    // starting over.
    list->find()->TFind = 2;
    list->SBNextClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Поиск закончен!"));
    QCOMPARE(list->currentUserId(), 1);
    // Back to a new search from the top. Otherwise the following searches would continue from the
    // current row.
    list->find()->TFind = 1;
    list->find()->ComboF->setCurrentIndex(1);
    // Typed in lower case and with an apostrophe, it must still find T'03 of person 3.
    list->find()->EFind->setText(QStringLiteral("t'03"));
    list->SBFindClick();
    QCOMPARE(list->NF, 1);
    QCOMPARE(list->currentUserId(), 3);
    list->find()->EFind->setText(QStringLiteral("НЕТ"));
    list->SBFindClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Табельный номер не найден!"));
    list->find()->ComboF->setCurrentIndex(2);
    list->find()->EFind->setText(QStringLiteral("55"));
    list->SBFindClick();
    QCOMPARE(list->currentUserId(), 5);
    list->find()->ComboF->setCurrentIndex(0);
}

void TstListUsersWindow::searchFarBeyondTheRowsRead()
{
    auto list = makeList(QStringLiteral("SI"), true);
    list->open();
    // A precondition of the test: if the opening had read the whole crowd, the search below would
    // prove nothing about rows not yet read.
    QVERIFY(list->work().rowCount() < Crowd);
    list->find()->EFind->setText(QStringLiteral("яков"));
    list->SBFindClick();
    QCOMPARE(list->currentUserId(), 5000);
    // The 1500 people of the crowd stand ahead of this person, so the row number has to lie beyond
    // them.
    QVERIFY(list->currentRow() > Crowd);
    // The list holds a few pages, not every row it passed.
    QVERIFY(list->work().rowsHeld() <= 4 * QueryModel::BatchSize);
    // Back to the top and to a row whose page was dropped.
    list->find()->EFind->setText(QStringLiteral("Аа0003"));
    list->SBFindClick();
    QCOMPARE(list->currentUserId(), 1003);
    // Reading the text through the grid makes sure that the page was really fetched again and
    // belongs to the person found, not just that the id matches.
    QCOMPARE(list->grid().data(list->grid().index(list->currentRow(), 0)).toString(),
             QStringLiteral("Аа0003 Толпа"));
    // A refresh runs the query anew and has to find its way back to the same person far from the
    // first rows of the others.
    list->SBRefreshClick();
    QCOMPARE(list->currentUserId(), 1003);
    QVERIFY(m_errors.reported.isEmpty());
}

void TstListUsersWindow::hostileSearchValues_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("found");
    // Each value by surname, tab number and work phone: only the surname
    // O'Brien is held.
    const char* const fields[] = {"surname", "tab number", "work phone"};
    for (int field = 0; field < 3; ++field) {
        for (const auto& [name, value] : testsupport::hostileFilterValues()) {
            // 0 stands for not found. Of these values just the apostrophe one matches, and just as
            // a surname, where it is person 3.
            const int found = field == 0 && value == testsupport::hostile::Apostrophe ? 3 : 0;
            QTest::addRow("%s: %s", fields[field], name) << field << value << found;
        }
    }
    QTest::newRow("apostrophe number") << 1 << "T'03" << 3;
}

void TstListUsersWindow::hostileSearchValues()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(int, found);
    auto list = makeList(QStringLiteral("SI"), true);
    list->open();
    // The text of the query is kept to be compared after the search. Equal texts show that the
    // typed value was not built into it.
    const QString sql = list->work().sql();
    list->find()->ComboF->setCurrentIndex(field);
    list->find()->EFind->setText(value);
    list->SBFindClick();
    QCOMPARE(list->work().sql(), sql);
    if (found) {
        QCOMPARE(list->currentUserId(), found);
    } else {
        // Exactly one message, and an information one: the value was simply not found. An error
        // here would mean that it had upset the query.
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Information);
    }
    // 6 filled in, 1500 of the crowd and 1 more make 1507. The number holds because the test that
    // deletes person 4 runs later.
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select count(*) from PERSONNEL")).toInt(), 6 + Crowd + 1);
    list->find()->ComboF->setCurrentIndex(0);
}

void TstListUsersWindow::searchByCard()
{
    auto list = makeList(QStringLiteral("SI"), true);
    list->open();
    list->find()->EHex->setText(QStringLiteral("0000FF"));
    list->SBFindClick();
    QCOMPARE(list->NF, 6);
    QCOMPARE(list->currentUserId(), 2);
    // Entering the decimal code empties the hexadecimal field of the previous search, so this
    // search goes by 6699 alone.
    list->find()->EDec->setText(QString::number(0x1A2B));
    list->SBFindClick();
    QCOMPARE(list->NF, 7);
    QCOMPARE(list->currentUserId(), 1);
    list->find()->EDec->setText(QStringLiteral("999999"));
    list->SBFindClick();
    QCOMPARE(m_messages.last(), QStringLiteral("Карта не найдена!"));

    // A code with the top bit set, stored negative: typed unsigned, or as the
    // reader writes it.
    m_db->execute(QStringLiteral("update CLITAB set CODE=-268435456, NUM_KD='F0000000' where N=3"));
    // A new window is opened after the update, so its rows are read with the changed code.
    auto again = makeList(QStringLiteral("SI"), true);
    again->open();
    // Both texts mean the same 32 bits, F0000000, read once as unsigned and once as signed. Each
    // has to find person 3.
    for (const QString& typed : {QStringLiteral("4026531840"), QStringLiteral("-268435456")}) {
        // Starts each round with a hexadecimal code and without the tick, so entering the decimal
        // code has to set the tick and replace the other field by itself.
        again->find()->EHex->setText(QStringLiteral("1"));
        again->find()->ChCard->setChecked(false);
        again->find()->EDec->setText(typed);
        QVERIFY2(again->find()->ChCard->isChecked(), qPrintable(typed));
        again->SBFindClick();
        QCOMPARE(again->NF, 7);
        QCOMPARE(again->currentUserId(), 3);
    }
    // Gives card 3 the code 51, hexadecimal 33, again, because the database is shared with the
    // other tests.
    m_db->execute(QStringLiteral("update CLITAB set CODE=51, NUM_KD='00000033' where N=3"));
}

// The operator closes the exported sheet and its office: the next export
// starts a new office, without a word.
void TstListUsersWindow::exportAfterTheOfficeWasClosed()
{
    QTemporaryDir out;
    testsupport::TestStarter starter;
    auto list = makeList(QStringLiteral("U"), false, 0, &starter);
    list->SBNoFiltrClick();
    list->SBExcelClick();
    QCOMPARE(starter.starts, 1);
    // The process list is read to learn which office to end, and exactly one may be running after
    // the first export.
    const QList<qint64> offices = testsupport::childOffices();
    QCOMPARE(offices.size(), 1);
    // Killing the process stands in for the operator closing the office: the window is not told
    // and still holds its connection to it.
    for (qint64 pid : offices)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // A killed process disappears with some delay. The second export must not begin while the old
    // one is still listed.
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::childOffices().isEmpty(), 10000);

    starter.saveTo = out.filePath(QStringLiteral("second.xls"));
    list->SBExcelClick();
    QCOMPARE(starter.starts, 2);
    QCOMPARE(m_messages.texts(), QStringList());
    QCOMPARE(m_errors.reported, QStringList());
    // Closing the list lets the second office go, after which the file must exist and no child
    // process may remain.
    list->reject();
    QVERIFY(QFileInfo::exists(starter.saveTo));
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// The export on an office that refuses every write: nothing said, and the
// office let go each time, so the next press starts a new one.
void TstListUsersWindow::failedOfficeIsLetGo()
{
    testsupport::FakeOfficeStarter office;
    office.log.writesFail = true;
    {
        // The inner block destroys the window before the last checks, so the count of two releases
        // also shows that neither closing nor destruction released an office again.
        auto list = makeList(QStringLiteral("U"), false, 0, &office);
        list->SBNoFiltrClick();
        // After the first press one start and one release are expected, after the second two of
        // each. A release left out would make the counts differ at that press.
        for (int press = 1; press <= 2; ++press) {
            list->SBExcel->click();
            QCOMPARE(office.log.starts, press);
            QCOMPARE(office.log.releases.size(), press);
        }
        list->reject();
    }
    QCOMPARE(m_messages.texts(), QStringList());
    QCOMPARE(m_errors.reported, QStringList());
    QCOMPARE(office.log.releases.size(), 2);
}

void TstListUsersWindow::groupWorkRereadsAnEmptyList()
{
    // The blocked ones: nobody, until a group load blocks person 2.
    m_db->execute(QStringLiteral("update PERSONNEL set CARD_STS=1 where USER_ID=2"));
    auto list = makeList(QStringLiteral("SI"), true);
    list->filter()->RGUser[1]->setChecked(true);
    list->filter()->BBSetClick();
    list->SBFiltrClick();
    QCOMPARE(list->work().rowCount(), 0);
    m_db->execute(QStringLiteral("update PERSONNEL set CARD_STS=2 where USER_ID=2"));
    // There is no current person to return to in an empty list. Rereading must run the same filter
    // again all the same, and then stand on the row that appeared.
    list->reread();
    QCOMPARE(list->work().rowCount(), 1);
    QCOMPARE(list->currentUserId(), 2);
    // A list with rows returns to the person shown.
    list->SBNoFiltrClick();
    QVERIFY(list->moveToUser(6));
    list->reread();
    QCOMPARE(list->currentUserId(), 6);
}

void TstListUsersWindow::titleSortKeepsTheFilter()
{
    auto list = makeList(QStringLiteral("SI"), true);
    list->filter()->RGUser[3]->setChecked(true);
    list->filter()->BBSetClick();
    list->SBFiltrClick();
    QCOMPARE(list->work().rowCount(), 2);
    list->titleClick(QStringLiteral("TN"));
    // Sorting replaces the last line of the statement. The two rows counted after it show that the
    // filter's condition was kept.
    QCOMPARE(list->statement().lines.last(), QStringLiteral("order by NUM, TABN"));
    QCOMPARE(list->work().rowCount(), 2);
    QCOMPARE(list->work().valueAt(0, QStringLiteral("USER_ID")).toInt(), 6); // "0042" before "T001"
    list->SBNoFiltrClick();
    // Removing the filter takes the sorting away as well, as the lines equal the base statement
    // including its own order.
    QCOMPARE(list->statement().lines, list->baseStatement());
    list->filter()->BBClearClick();
}

void TstListUsersWindow::blackListedRowsAreRed()
{
    auto list = makeList(QStringLiteral("SI"), true);
    list->open();
    list->find()->EFind->setText(QStringLiteral("Козлов"));
    list->SBFindClick();
    const int r = list->currentRow();
    // The colour comes from the model's foreground role, so it can be checked without painting
    // anything.
    QCOMPARE(list->grid().data(list->grid().index(r, 0), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));
    QCOMPARE(list->grid().data(list->grid().index(r, 1)).toString(), QStringLiteral("N005"));
    QCOMPARE(list->grid().data(list->grid().index(r, 2)).toString(), QStringLiteral("Арендатор"));
    QCOMPARE(list->grid().data(list->grid().index(r, 5)).toString(), QStringLiteral("не выдан"));
    QCOMPARE(list->grid().data(list->grid().index(r, 10)).toString(), QStringLiteral("Завод"));
    // The first row belongs to the crowd and is not black-listed. It must give no colour at all,
    // so that the view uses its usual one.
    QVERIFY(!list->grid().data(list->grid().index(0, 0), Qt::ForegroundRole).isValid());
    QCOMPARE(list->grid().headerData(0, Qt::Horizontal).toString(), QStringLiteral("ФИО"));
}

void TstListUsersWindow::editRequest()
{
    auto list = makeList(QStringLiteral("SIU"), true);
    QList<UserCardRequest> requests;
    // Stands in for the card editor and keeps its requests. Returning 0 leaves the list on the
    // person it stood on, as the checks of the current person show.
    list->openCard = [&requests](const UserCardRequest& r) {
        requests << r;
        return 0;
    };
    list->open();
    list->find()->EFind->setText(QStringLiteral("Иванов"));
    list->SBFindClick();
    // The signal is emitted directly, so the test does not depend on where the row lies on the
    // screen.
    emit list->DBGrid1->doubleClicked(list->DBGrid1->currentIndex());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].mode, UserCardMode::Edit);
    QCOMPARE(requests[0].UID, 1);
    QCOMPARE(requests[0].CliN, 1);
    QCOMPARE(requests[0].CliTp, 1);
    QVERIFY(!requests[0].FBlack);
    QCOMPARE(requests[0].row.value(QStringLiteral("F_NAME")).toString(), QStringLiteral("Иванов"));
    // The request carries the row as the list shows it, with the name of the type and the card's
    // level besides the person's own fields.
    QCOMPARE(requests[0].row.value(QStringLiteral("KIND_OPIS")).toString(), QStringLiteral("Сотрудник"));
    QCOMPARE(requests[0].row.value(QStringLiteral("LREAL")).toInt(), 5);
    QCOMPARE(list->currentUserId(), 1);
    list->find()->EFind->setText(QStringLiteral("Козлов"));
    list->SBFindClick();
    list->SBViewClick();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].mode, UserCardMode::View);
    QVERIFY(requests[1].FBlack);
    // A person with no card is passed with the card number 0.
    QCOMPARE(requests[1].CliN, 0);
    QCOMPARE(list->currentUserId(), 5);
    // Without U a double click does nothing.
    auto viewer = makeList(QStringLiteral("SI"), true);
    int opened = 0;
    // The comma expression counts the call and then returns 0, as an editor that gives back no
    // person.
    viewer->openCard = [&opened](const UserCardRequest&) { return ++opened, 0; };
    viewer->open();
    emit viewer->DBGrid1->doubleClicked(viewer->DBGrid1->currentIndex());
    QCOMPARE(opened, 0);
}

void TstListUsersWindow::doubleClickEditsOnlyWhileEditIsOn_data()
{
    testsupport::addOffRows();
}

// The double click is tied to the edit action and not just to the operator's letter: the operator
// has U here, and switching the action off must still stop it.
void TstListUsersWindow::doubleClickEditsOnlyWhileEditIsOn()
{
    QFETCH(QString, off);
    auto list = makeList(QStringLiteral("SIU"), true);
    int opened = 0;
    list->openCard = [&opened](const UserCardRequest&) { return ++opened, 0; };
    list->open();
    testsupport::switchOff(list->NEdit, off);
    emit list->DBGrid1->doubleClicked(list->DBGrid1->currentIndex());
    // An empty name is the control row in which nothing is switched off, so one opening is
    // expected there and none in the others.
    QCOMPARE(opened, off.isEmpty() ? 1 : 0);
}

void TstListUsersWindow::addRequest()
{
    // The type and organisation saved from the previous new card. They must come back as the
    // preset values of the next one.
    m_ini->writeInteger(QStringLiteral("TFUserCard"), QStringLiteral("NewCliTp"), 2);
    m_ini->writeInteger(QStringLiteral("TFUserCard"), QStringLiteral("NewOrg"), 100);
    auto list = makeList(QStringLiteral("SIA"), true);
    UserCardRequest seen;
    list->openCard = [&seen](const UserCardRequest& r) {
        seen = r;
        // The id of the person just added. The list has to move to it after the editor closes.
        return 4;
    };
    list->open();
    list->SBAddClick();
    QCOMPARE(seen.mode, UserCardMode::Add);
    QCOMPARE(seen.UID, 0);
    QCOMPARE(seen.row.value(QStringLiteral("CLI_KIND")).toInt(), 2);
    QCOMPARE(seen.row.value(QStringLiteral("ORG_ID")).toInt(), 100);
    QCOMPARE(list->currentUserId(), 4);
    // Removes the saved presets, so later windows over the same settings file do not meet them.
    m_ini->eraseSection(QStringLiteral("TFUserCard"));
}

void TstListUsersWindow::deleteFromTheWindow()
{
    auto op = makeList(QStringLiteral("SI"), false);
    op->open();
    // The handler is called directly, past the hidden menu item, so the refusal has to come from
    // the deletion and not from the menu.
    op->NDelClick();
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().kind, IMessages::Kind::Error);
    m_messages.clear();

    auto list = makeList(QStringLiteral("SI"), true);
    list->open();
    list->find()->EFind->setText(QStringLiteral("Сидоров"));
    list->SBFindClick();
    const int row = list->currentRow();
    // The person in the row above is remembered because the list is expected to stand there once
    // the deleted row is gone.
    const int before = list->work().valueAt(row - 1, QStringLiteral("USER_ID")).toInt();
    m_messages.clear();
    // The first answer is No: the question must name the person, and the row must stay in the
    // database.
    m_messages.answers = {IMessages::Answer::No};
    list->NDelClick();
    QCOMPARE(m_messages.texts(),
             QStringList{listusers::deleteQuestion(QStringLiteral("Сидоров Сидор Отчество"))});
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select count(*) from PERSONNEL where USER_ID=4")).toInt(), 1);
    m_messages.answers = {IMessages::Answer::Yes};
    list->NDelClick();
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select count(*) from PERSONNEL where USER_ID=4")).toInt(), 0);
    QCOMPARE(list->currentUserId(), before);
    // Person 4 has no card, so there is nothing to notify anyone about.
    QVERIFY(m_sent.isEmpty());
}

void TstListUsersWindow::blackListFromTheWindow()
{
    auto list = makeList(QStringLiteral("SIE"), true);
    QList<int> asked;
    // Records the person for whom the black-list window would be opened, so nothing is added to
    // the database by the first half of the test.
    list->openAddBlack = [&asked](int uid) { asked << uid; };
    list->open();
    list->find()->EFind->setText(QStringLiteral("Петров"));
    list->SBFindClick();
    list->NAddBlackClick();
    QCOMPARE(asked, QList<int>{2});
    QCOMPARE(list->currentUserId(), 2);
    list->find()->EFind->setText(QStringLiteral("Козлов"));
    list->SBFindClick();
    list->NDelBlackClick();
    // The mark is checked in the database first and on the screen after that, since the list must
    // reread the row to lose its red colour while staying on person 5.
    QVERIFY(db::scalar(*m_db, QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=5")).isNull());
    QCOMPARE(list->currentUserId(), 5);
    QVERIFY(!list->grid().data(list->grid().index(list->currentRow(), 0), Qt::ForegroundRole).isValid());
}

// This test builds widgets and therefore needs the full application object, unlike the two tests
// with a GUI-less main.
QTEST_MAIN(TstListUsersWindow)
#include "tst_listusers_window.moc"
