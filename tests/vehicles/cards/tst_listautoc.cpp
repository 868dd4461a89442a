// The vehicle card list window offscreen: its columns and silver rows, the
// title sort, refresh on the current card, the find and filter dialogs as an
// operator fills them, and the message without a transport type.

#include "vehiclesupport.h"

#include "core/cardchange/cardmodel.h"
#include "printing/spreadsheet.h"
#include "shared/querymodel.h"
#include "support/commandtable.h"
#include "support/secondpath.h"
#include "vehicles/cards/TFFiltrAC.h"
#include "vehicles/cards/TFFindAC.h"
#include "vehicles/cards/TFListAutoC.h"
#include "vehicles/cards/vehicleeditor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

using namespace vehicletest;

namespace
{

// Kind number shared by the CLITYPES row and the three cards. What marks that row as the transport
// type is its INDICATION of '3', which noTransportType changes for a while.
constexpr int Transport = 9;

// Three cards picked so that each order and state differs: NUMBER_ falls as N rises, plates rise
// with N, and the validity is 2030 for card 1, 2020 for card 2 and absent for card 3. A change to
// any of these values shifts the row numbers the tests rely on.
struct ListDb : VehicleDb {
    ListDb()
    {
        exec(*d,
             QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (?, "
                            "'Транспорт', '3', 'Т')"),
             {Transport});
        // The doubled quote is SQL's way to write O'Brien; card 2 gets the same name below through
        // a bound value, where a single quote is enough.
        exec(*d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (1, 'O''Brien')"));
        const char* const plates[] = {"А123ВС", "В912ОР", "С120СС"};
        const char* const drivers[] = {"Иванов", "Петров", "иванова"};
        // NUMBER_ ends in 4 - n, so card 1 gets Т0003 and card 3 gets Т0001. Sorting by it
        // therefore lists N as 3, 2, 1, which can't be mistaken for insertion order.
        for (int n = 1; n <= 3; ++n)
            exec(*d,
                 QStringLiteral(
                     "insert into CLITAB (N, CODE, NUM_KD, F_NAME, M_NAME, FIRM_ID, CLI_KIND, NUMBER_, "
                     "DEPAR, JOB) values (?, ?, ?, ?, ?, 0, ?, ?, ?, 'КАМАЗ')"),
                 {n, n, QStringLiteral("0000000%1").arg(n), QString::fromUtf8(plates[n - 1]),
                  QString::fromUtf8(drivers[n - 1]), Transport, QStringLiteral("Т000%1").arg(4 - n),
                  n == 2 ? QStringLiteral("O'Brien") : QStringLiteral("Ромашка")});
        exec(*d, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (1, '01.01.2030')"));
        exec(*d, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (2, '01.01.2020')"));
    }
};

} // namespace

// Each test builds its own window through list() but works on one shared database, so a test that
// updates a row must put it back before its checks: a failed QCOMPARE or QVERIFY returns from the
// function at once.
class TstListAutoC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<ListDb>(); }
    void columnsAndSilverRows();
    void sortAndRefresh();
    void issueAndEditOpenTheEditor();
    void doubleClickEditsOnlyWhileEditIsOn_data();
    void doubleClickEditsOnlyWhileEditIsOn();
    void findAndF3();
    void findTypedCode_data();
    void findTypedCode();
    void filterByOrganisationWithApostrophe();
    void filterWithNothingChosenSetsNone();
    void noTransportType();
    void commands_data();
    void commands();

private:
    // Messages are cleared before the window is built, so whatever m_messages holds afterwards
    // comes from this window, including anything shown during construction.
    std::unique_ptr<TFListAutoC> list()
    {
        m_messages.clear();
        return std::make_unique<TFListAutoC>(
            TFListAutoC::Services{*m_db->d, m_session, m_messages, m_errors, m_clock, m_office});
    }
    // N of each row in the order shown, so one comparison checks both which cards are listed and
    // how they are sorted.
    QList<int> ns(TFListAutoC& w)
    {
        QList<int> out;
        for (int r = 0; r < w.model().rowCount(); ++r)
            out << w.model().valueAt(r, QStringLiteral("N")).toInt();
        return out;
    }

    std::unique_ptr<ListDb> m_db;
    TOperatorSession m_session{.IsSuperAdmin = true};
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    // Lies between the two expiry dates of ListDb, which keeps card 2 expired and card 1 valid on
    // whatever day the tests run.
    FixedClock m_clock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    printing::NoOfficeStarter m_office;
};

void TstListAutoC::columnsAndSilverRows()
{
    auto w = list();
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(ns(*w), (QList<int>{3, 2, 1})); // by NUMBER_
    QAbstractItemModel* m = w->Grid->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("№ пропуска"));
    QCOMPARE(m->headerData(14, Qt::Horizontal).toString(), QStringLiteral("Предприятие - владелец карты"));
    // Columns 0 to 14 are visible and those from 15 on are hidden; column 15 carries N, which
    // issueAndEditOpenTheEditor reads by that index.
    for (int c = 0; c < m->columnCount(); ++c)
        QCOMPARE(w->Grid->isColumnHidden(c), c >= 15);
    // Row 2 is card 1. Its stored 01.01.2030 is displayed with a two-digit year and a time.
    QCOMPARE(m->index(2, 12).data().toString(), QStringLiteral("01.01.30 00:00"));
    QVERIFY(!m->index(2, 0).data(Qt::BackgroundRole).isValid()); // valid till 2030
    QVERIFY(m->index(1, 0).data(Qt::BackgroundRole).isValid());  // expired
    QVERIFY(m->index(0, 0).data(Qt::BackgroundRole).isValid());  // no validity
}

void TstListAutoC::sortAndRefresh()
{
    auto w = list();
    // Card 3 has no date, card 2 ends in 2020 and card 1 in 2030, so the missing date comes first
    // and the rest ascend.
    w->sortBy(QStringLiteral("DATE_EXP"));
    QCOMPARE(ns(*w), (QList<int>{3, 2, 1}));
    // Row 1 is card 2. After the title click reloads the order by plate, the current card must
    // still be card 2, found by its N.
    w->setCurrentRow(1);
    w->Grid->horizontalHeader()->sectionClicked(1); // "№ автомобиля"
    QCOMPARE(ns(*w), (QList<int>{1, 2, 3}));
    QCOMPARE(w->currentN(), 2);
    w->setCurrentRow(2);
    w->NRefresh->trigger();
    QCOMPARE(w->currentN(), 3);
    // The navigator moves in the list.
    w->NavFirst->click();
    QCOMPARE(w->currentN(), 1);
    // At the first row a step back stays put, as a step forward does at the last row below.
    w->NavPrior->click();
    QCOMPARE(w->currentN(), 1);
    w->NavNext->click();
    QCOMPARE(w->currentN(), 2);
    w->NavLast->click();
    QCOMPARE(w->currentN(), 3);
    w->NavNext->click();
    QCOMPARE(w->currentN(), 3);
    w->NavPrior->click();
    QCOMPARE(w->currentN(), 2);
}

void TstListAutoC::issueAndEditOpenTheEditor()
{
    auto w = list();
    QList<int> opened; // 0: an empty editor
    int back = 0;      // the editor's CliN after it closed
    // Stands in for the modal editor. It captures by reference, so setting back later changes what
    // the next call returns. Issue passes no preset and logs 0; edit logs the card's N, then 1 if
    // plate and organisation match or -1 if not. Issue followed by editing card 2 thus gives 0, 2,
    // 1.
    w->openEditor = [&](const vehicleeditor::Preset* p) {
        opened << (p ? p->n : 0);
        if (p)
            opened << (p->plate == QStringLiteral("В912ОР") && p->org == QStringLiteral("O'Brien") ? 1 : -1);
        return back;
    };
    w->setCurrentRow(0);
    // An issue that issued card 3: the list goes to it.
    back = 3;
    w->NGet->trigger();
    QCOMPARE(w->currentN(), 3);
    // An edit of card 2 presets the editor on it; the list goes where the
    // editor ended.
    for (int r = 0; r < w->model().rowCount(); ++r)
        if (w->model().valueAt(r, 15).toInt() == 2)
            w->setCurrentRow(r);
    back = 2;
    w->NEdit->trigger();
    QCOMPARE(opened, (QList<int>{0, 2, 1}));
    QCOMPARE(w->currentN(), 2);
}

void TstListAutoC::doubleClickEditsOnlyWhileEditIsOn_data()
{
    testsupport::addOffRows();
}

void TstListAutoC::doubleClickEditsOnlyWhileEditIsOn()
{
    QFETCH(QString, off);
    auto w = list();
    int opened = 0;
    // The comma expression counts the call and returns 0 as the editor's card.
    w->openEditor = [&opened](const vehicleeditor::Preset*) { return ++opened, 0; };
    w->setCurrentRow(0);
    testsupport::switchOff(w->NEdit, off);
    // Emitting the signal directly needs no shown window or mouse position. An empty off is the
    // row where the command stays on, so only there is one opening expected.
    emit w->Grid->doubleClicked(w->Grid->currentIndex());
    QCOMPARE(opened, off.isEmpty() ? 1 : 0);
}

void TstListAutoC::findAndF3()
{
    auto w = list();
    // Replaces running the dialog modally: the handler fills it in, presses the button and hands
    // back the result, so the test never blocks. setText doesn't emit textEdited, so the signal is
    // raised by hand; it is what selects the matching radio button checked below.
    w->execFind = [](TFFindAC& d) {
        d.ENum->setText(QStringLiteral("12"));
        d.ENum->textEdited(QStringLiteral("12"));
        d.BBFind->click();
        return d.result();
    };
    // All three plates contain 12, so the search visits the rows from top to bottom: 3, 2, 1. The
    // fourth step finds nothing more, reports the end and leaves the current card alone.
    w->NFind->trigger();
    QVERIFY(w->findDialog().RBItem[3]->isChecked());
    QCOMPARE(w->currentN(), 3); // С120СС, the first row
    w->NFindNext->trigger();
    QCOMPARE(w->currentN(), 2); // В912ОР
    w->NFindNext->trigger();
    QCOMPARE(w->currentN(), 1); // А123ВС
    w->NFindNext->trigger();
    QCOMPARE(m_messages.texts(), QStringList{"Поиск закончен!"});
    QCOMPARE(w->currentN(), 1);

    // An empty field keeps the dialog open with its message.
    m_messages.clear();
    w->execFind = [](TFFindAC& d) {
        // The signal selects the driver's name as the search field, and clear() then empties the
        // box without emitting textEdited, so the choice stands with nothing to look for.
        d.EFio->textEdited(QStringLiteral("x"));
        d.EFio->clear();
        d.BBFind->click();
        return d.result();
    };
    w->NFind->trigger();
    QCOMPARE(m_messages.texts(), QStringList{"Укажите ФИО водителя!"});
}

void TstListAutoC::findTypedCode_data()
{
    QTest::addColumn<QString>("hex");   // card 2's code
    QTest::addColumn<bool>("typedHex"); // else the decimal box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: card 2 found
    QTest::newRow("hex in lower case") << "0030D46A" << true << "0030d46a"
                                       << "";
    // 4026531840 is F0000000, above the signed 32-bit range; the row below with -1 reaches
    // FFFFFFFF from the negative side. Both spellings must lead to the stored code.
    QTest::newRow("decimal past 2147483647") << "F0000000" << false << "4026531840"
                                             << "";
    QTest::newRow("FFFFFFFF") << "FFFFFFFF" << true << "ffffffff"
                              << "";
    QTest::newRow("signed decimal") << "FFFFFFFF" << false << "-1"
                                    << "";
    // 4294967296 is one more than the largest accepted value, FFFFFFFF.
    QTest::newRow("decimal past 32 bits")
        << "FFFFFFFF" << false << "4294967296"
        << "Код карты вне допустимых пределов (от -2147483648 до 4294967295)!";
}

void TstListAutoC::findTypedCode()
{
    QFETCH(QString, hex);
    QFETCH(bool, typedHex);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Card 2 takes the code under test in both forms, the number and its hex text, before the
    // window loads the list.
    exec(*m_db->d, QStringLiteral("update CLITAB set CODE=?, NUM_KD=? where N=2"),
         {cardcode::fromHex(hex), hex});
    auto w = list();
    w->execFind = [&](TFFindAC& d) {
        QLineEdit* box = typedHex ? d.EHex : d.EDec;
        box->clear();
        // Real key events pass through the box's own input handling and emit textEdited, unlike
        // setText.
        QTest::keyClicks(box, typed);
        d.BBFind->click();
        return d.result();
    };
    w->NFind->trigger();
    // The original code goes back before the first check, so a failing row can't leave card 2
    // altered for the next one.
    exec(*m_db->d, QStringLiteral("update CLITAB set CODE=2, NUM_KD='00000002' where N=2"));
    if (!message.isEmpty()) {
        QCOMPARE(m_messages.texts(), QStringList{message});
        return;
    }
    QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join('\n')));
    // The hex box ends up in upper case, 0030d46a becoming 0030D46A, while the decimal box keeps
    // what was typed, such as -1.
    QCOMPARE((typedHex ? w->findDialog().EHex : w->findDialog().EDec)->text(), typedHex ? hex : typed);
    QCOMPARE(w->currentN(), 2);
}

void TstListAutoC::filterByOrganisationWithApostrophe()
{
    auto w = list();
    w->execFilter = [](TFFiltrAC& d) {
        d.ComboPart->setCurrentIndex(d.ComboPart->findText(QStringLiteral("O'Brien")));
        // setCurrentIndex doesn't emit activated, which a user's choice would, so it is raised by
        // hand.
        d.ComboPart->activated(d.ComboPart->currentIndex());
        d.BBSet->click();
        return d.result();
    };
    w->NFilter->trigger();
    QVERIFY(m_messages.shown.isEmpty());
    // Only card 2 has this DEPAR. The quote in the name must reach the database as data, not end
    // the condition early.
    QCOMPARE(ns(*w), QList<int>{2});
    w->NNoFilter->trigger();
    QCOMPARE(ns(*w), (QList<int>{3, 2, 1}));
}

void TstListAutoC::filterWithNothingChosenSetsNone()
{
    auto w = list();
    w->execFilter = [](TFFiltrAC& d) {
        d.BBSet->click();
        return d.result();
    };
    w->NFilter->trigger();
    QCOMPARE(ns(*w), (QList<int>{3, 2, 1}));
    QVERIFY(m_messages.shown.isEmpty());
}

void TstListAutoC::noTransportType()
{
    exec(*m_db->d, QStringLiteral("update CLITYPES set INDICATION='1' where CLI_KIND=?"), {Transport});
    auto w = list();
    // The type is missing only while the window is being built. It is restored before the checks
    // so that later tests find it again even if one fails here.
    exec(*m_db->d, QStringLiteral("update CLITYPES set INDICATION='3' where CLI_KIND=?"), {Transport});
    QCOMPARE(m_messages.texts(), QStringList{vehiclelist::noTypeText()});
    QCOMPARE(ns(*w), (QList<int>{3, 2, 1})); // by the letter
}

// The main function can precede the last two definitions because the class already declares them.
QTEST_MAIN(TstListAutoC)
void TstListAutoC::commands_data()
{
    testsupport::addCommandColumns();
    // Each row gives a command's name, shortcut and caption; the navigator rows leave the shortcut
    // empty and add a fourth value.
    testsupport::addCommandRows({{"NFind", QKeySequence(Qt::CTRL | Qt::Key_F), "Найти"},
                                 {"NFindNext", Qt::Key_F3, "Найти далее  "},
                                 {"NFilter", Qt::Key_F9, "Установить фильтр"},
                                 {"NNoFilter", Qt::Key_F10, "Отменить фильтр"},
                                 {"NavFirst", {}, "Перейти к первой записи", "NavFirst"},
                                 {"NavPrior", {}, "Перейти к предыдущей записи", "NavPrior"},
                                 {"NavNext", {}, "Перейти к следующей записи", "NavNext"},
                                 {"NavLast", {}, "Перейти к последней записи", "NavLast"}});
}

void TstListAutoC::commands()
{
    auto w = list();
    // Runs once per row above, each time on a new window, and going through the command must leave
    // no message behind.
    testsupport::checkCommandRow(w.get(), w->Grid, &m_messages);
    QVERIFY(m_messages.shown.isEmpty());
}

#include "tst_listautoc.moc"
