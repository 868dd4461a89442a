// The vehicle pass journal and report windows offscreen: opening on the
// newest pass, card rows in teal, the report command only with T, the filter
// buttons, a pass written by another connection, the time messages, sorting
// after a filter, and the report window's keys, couplings and report.

#include "vehiclesupport.h"

#include "core/data/TMainDM.h"
#include "shared/datefield.h"
#include "shared/launcher.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
#include "support/commandtable.h"
#include "tests/printing/teststarter.h"
#include "vehicles/journal/TFLogAuto.h"
#include "vehicles/journal/TFRepAutoCard.h"
#include "vehicles/journal/autofilterpanel.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>

using namespace vehicletest;

namespace
{

// Shorthand for a moment in March 2026, the month of the passes and of the fixed clock.
QDateTime at(int day, int h, int m)
{
    return {QDate(2026, 3, day), QTime(h, m)};
}

} // namespace

class TstLogAutoWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void opensOnTheNewestPass();
    void opensOnTheNewestOfManyPasses();
    void reportCommandOnlyWithT();
    void filterButtons();
    void commands_data();
    void commands();
    void laterPassAfterSetFilter();
    void badTimesChangeNothing_data();
    void badTimesChangeNothing();
    void typedDates_data();
    void typedDates();
    void typedTimes_data();
    void typedTimes();
    void sortKeepsTheFilter();
    void modelNarrowsThePlates();
    void typedKeysOutlastTheLists();
    void reportWindow();
    void reportCommands_data();
    void reportCommands();

private:
    // Dereferences m_db, so it works only once initTestCase has run.
    LogAutoContext context()
    {
        return LogAutoContext{*m_db->d, m_session, m_messages, m_errors, m_clock, m_starter};
    }
    // The report window's services: the main data module on the same database.
    ReportWindow::Services services() { return {*m_dm, m_session, m_messages, m_errors, m_clock, m_starter}; }
    // Gives -1 when the grid has no current row, which cannot be mistaken for the first row.
    int current(const TFLogAuto& w) const { return w.DBGrid->currentIndex().row(); }
    // Reads by field name from the rows behind the grid, so the result does not depend on the
    // order of the grid's columns.
    int codeAt(const TFLogAuto& w, int row) const
    {
        return w.work().valueAt(row, QStringLiteral("CODE")).toInt();
    }

    std::unique_ptr<VehicleDb> m_db;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    FixedClock m_clock{at(10, 12, 0)};
    testsupport::TestStarter m_starter;
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainDM> m_dm;
    QTemporaryDir m_exe;
};

void TstLogAutoWindows::initTestCase()
{
    m_db = std::make_unique<VehicleDb>();
    m_db->clear();
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_db->t->params());
    db::Database& d = *m_db->d;
    // The two plates have different model codes, which is what lets modelNarrowsThePlates tell
    // them apart: choosing ГАЗ must keep only А111АА.
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (1, 'А111АА', 7)"));
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (2, 'В222ВВ', 4)"));
    const char* const ins =
        "insert into CARDLOG_AUTO (CODE, TP, NUMBER_, MARK, NUM, DT, DT_START, KPP, FIO_OPER, "
        "DT_RETURN) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QVariant null;
    // These three passes are the base that most tests count on: two of ГАЗ (1 and 3), two of
    // Петров (2 and 3), and one with a return time (2). A test that adds passes has to delete them
    // again, since the database is shared by the whole run.
    exec(d, QString::fromUtf8(ins),
         {1, "0", "1", "ГАЗ", "А111АА", at(1, 8, 0), at(1, 8, 0), "КПП-1", "Иванов", null});
    exec(d, QString::fromUtf8(ins),
         {2, "1", "2", "ВАЗ", "В222ВВ", at(2, 9, 0), at(2, 9, 0), "КПП-2", "Петров", at(3, 9, 0)});
    exec(d, QString::fromUtf8(ins),
         {3, "0", "3", "ГАЗ", "С333СС", at(3, 10, 0), at(3, 10, 0), "КПП-1", "Петров", null});
    QVERIFY(m_exe.isValid());
    // No template is copied into this folder, unlike in the report test. The end of reportWindow
    // relies on that to get the message about the missing template.
    m_session.ExeDir = m_exe.path() + QLatin1Char('/');
}

void TstLogAutoWindows::init()
{
    m_messages.shown.clear();
    m_errors.reported.clear();
    // Restored before each test because reportCommandOnlyWithT and commands change the letters in
    // the shared session.
    m_session.OperPriv = QStringLiteral("YT");
}

void TstLogAutoWindows::opensOnTheNewestPass()
{
    TFLogAuto w(context());
    QVERIFY(m_errors.reported.isEmpty());
    QCOMPARE(w.work().rowCount(), 3);
    // Without a filter the window stands on the last row, which is pass 3.
    QCOMPARE(codeAt(w, current(w)), 3);
    QCOMPARE(w.DBGrid->model()->columnCount(), 25);
    QCOMPARE(w.DBGrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Пропуск\n№"));
    // Row 1 is pass 2, the only one of the three stored as a card.
    const QModelIndex card = w.DBGrid->model()->index(1, 1);
    QCOMPARE(card.data().toString(), QStringLiteral("Карточка"));
    QCOMPARE(card.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 128));
    // A paper pass gives no colour of its own, so the view falls back to its default text colour.
    QVERIFY(!w.DBGrid->model()->index(0, 1).data(Qt::ForegroundRole).isValid());
    QCOMPARE(w.DBGrid->model()->index(0, 1).data().toString(), QStringLiteral("Бумажный"));
    // Pass 2 was returned on 3 March at 09:00. The cell shows day, month, year and minutes,
    // without seconds.
    QCOMPARE(w.DBGrid->model()->index(1, 18).data().toString(), QStringLiteral("03.03.2026 09:00"));
}

// The block inserts codes 10 to 2009, that is 2000 passes, which with the three base ones makes
// 2003. Odd codes are paper and even ones are cards. Codes divisible by ten go to Сидоров: 10, 20
// and so on up to 2000, 200 passes in all.
void TstLogAutoWindows::opensOnTheNewestOfManyPasses()
{
    // More passes than the grid holds: it opens on the newest without
    // reading the rest, and every row stays reachable.
    exec(*m_db->d, QStringLiteral("execute block as declare i integer = 10; begin "
                                  "while (i < 2010) do begin "
                                  "insert into CARDLOG_AUTO (CODE, TP, NUMBER_, NUM, FIO_OPER) "
                                  "values (:i, iif(mod(:i, 2) = 0, '1', '0'), :i, 'Х' || :i, "
                                  "iif(mod(:i, 10) = 0, 'Сидоров', 'Кузнецов')); "
                                  "i = i + 1; end end"));
    {
        TFLogAuto w(context());
        QVERIFY(m_errors.reported.isEmpty());
        QCOMPARE(w.work().rowCount(), 2003);
        // Rows count from 0, so the last of 2003 is row 2002, and it holds the highest code, 2009.
        QCOMPARE(current(w), 2002);
        QCOMPARE(codeAt(w, current(w)), 2009);
        QCOMPARE(w.DBGrid->model()->index(2002, 0).data().toString(), QStringLiteral("2009"));
        // The row count covers the whole journal while the rows kept in memory stay within
        // RowLimit. The same check is repeated after scrolling back, when other rows have been
        // read.
        QVERIFY(w.work().rowsHeld() <= TFLogAuto::RowLimit);
        w.DBGrid->scrollToTop();
        QCOMPARE(codeAt(w, 0), 1);
        // Rows 0 to 2 are the base passes, so row 3 is the first inserted one, code 10.
        QCOMPARE(codeAt(w, 3), 10);
        QCOMPARE(w.DBGrid->model()->index(1000, 1).data().toString(), QStringLiteral("Бумажный"));
        // Row 1000 is 997 rows after row 3, so its code is 10 + 997 = 1007. That is odd, hence the
        // paper kind checked just above.
        QCOMPARE(codeAt(w, 1000), 1007);
        QVERIFY(w.work().rowsHeld() <= TFLogAuto::RowLimit);
        // Another filter reads its rows anew, from the first.
        w.Keys->DBLCBOper->setEditText(QStringLiteral("Сидоров"));
        w.BSetFilter->click();
        QCOMPARE(w.work().rowCount(), 200);
        // Setting a filter moves to the first row, while opening the window or cancelling the
        // filter moves to the newest pass.
        QCOMPARE(current(w), 0);
        // Row 199 is the last of the 200 passes of Сидоров, and 200 times ten is code 2000.
        QCOMPARE(codeAt(w, 199), 2000);
        w.BNoFilter->click();
        QCOMPARE(w.work().rowCount(), 2003);
        QCOMPARE(codeAt(w, current(w)), 2009);
    }
    // Later tests expect the three base passes only. The inserted codes start at 10 so that this
    // one condition removes them and spares the base.
    exec(*m_db->d, QStringLiteral("delete from CARDLOG_AUTO where CODE >= 10"));
}

void TstLogAutoWindows::reportCommandOnlyWithT()
{
    m_session.OperPriv = QStringLiteral("Y");
    TFLogAuto w(context());
    QVERIFY(!w.NReport->isVisible());
    QVERIFY(!w.NReport->isEnabled());
    // The window is not shown here, so isVisible would be false for any of its buttons. isHidden
    // tells whether the button itself was hidden.
    QVERIFY(w.BReport->isHidden());
    // Calls the handler directly, past the hidden command, to prove that it checks the letter
    // itself.
    w.ReportClick();
    // init does not reset this counter, so zero also depends on no earlier test of the run having
    // started a report.
    QCOMPARE(m_starter.starts, 0);
    QVERIFY(m_messages.shown.isEmpty());
}

void TstLogAutoWindows::filterButtons()
{
    TFLogAuto w(context());
    QCOMPARE(w.NFilter->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(w.NNoFilter->shortcut(), QKeySequence(Qt::Key_F10));
    // No key: the whole journal from its first row.
    w.BSetFilter->click();
    QCOMPARE(w.work().rowCount(), 3);
    // The window opened on the last row, so row 0 shows that setting a filter moved it even though
    // no key was given.
    QCOMPARE(current(w), 0);
    w.Keys->DBLCBOper->setEditText(QStringLiteral("Петров"));
    w.Keys->RBOut->setChecked(true);
    w.BSetFilter->click();
    QCOMPARE(w.work().rowCount(), 1);
    // Петров has passes 2 and 3. Pass 2 has a return time, so the key for passes not returned
    // leaves only 3.
    QCOMPARE(codeAt(w, 0), 3);
    QCOMPARE(w.applied().oper, QStringLiteral("Петров"));
    // Clearing the keys keeps the filter applied.
    w.BClear->click();
    QVERIFY(w.Keys->DBLCBOper->currentText().isEmpty());
    QVERIFY(!w.Keys->RBOut->isChecked());
    // The row count still follows the filter applied earlier, not the emptied keys.
    QCOMPARE(w.work().rowCount(), 1);
    // This key is typed but not applied. Cancelling the filter must empty it as well, or the next
    // filter would pick it up unnoticed.
    w.Keys->ENumber->setText(QStringLiteral("1"));
    w.BNoFilter->click();
    QCOMPARE(w.work().rowCount(), 3);
    QCOMPARE(current(w), 2);
    QVERIFY(w.Keys->ENumber->text().isEmpty());
    QVERIFY(!w.applied().any());
}

void TstLogAutoWindows::commands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("letters");
    // The table is added once for an operator with T and once without. The letters are put into
    // the row names too, so that the two sets do not share names.
    for (const char* letters : {"YT", "Y"})
        testsupport::addCommandRows({{"NFilter", Qt::Key_F9, "Установить фильтр", "BSetFilter"},
                                     {"NNoFilter", Qt::Key_F10, "Отменить фильтр", "BNoFilter"},
                                     {"NReport", {}, " Отчет ", "BReport"},
                                     {"NExit", {}, "Выход "}},
                                    letters, QString::fromLatin1(letters));
}

void TstLogAutoWindows::commands()
{
    QFETCH(QString, letters);
    m_session.OperPriv = letters;
    TFLogAuto w(context());
    testsupport::checkCommandRow(&w, w.DBGrid, &m_messages);
    // The command follows the letters: shown for "YT", hidden for "Y".
    QCOMPARE(w.NReport->isVisible(), letters.contains(QLatin1Char('T')));
    // No key is typed in this test, so setting the filter still leaves nothing applied.
    QCOMPARE(w.applied().any(), false);
    QVERIFY(m_messages.shown.isEmpty());
}

void TstLogAutoWindows::laterPassAfterSetFilter()
{
    TFLogAuto w(context());
    QCOMPARE(w.work().rowCount(), 3);
    {
        // A second connection stands for another workplace. Its block ends before the filter is
        // set, so the connection is closed by then.
        const std::unique_ptr<db::Database> other = m_db->t->connect();
        exec(*other, QStringLiteral("insert into CARDLOG_AUTO (CODE, TP, NUM) values (4, '0', 'Е444ЕЕ')"));
    }
    w.BSetFilter->click();
    // The window was open before the insert. The fourth row appears only if the button reads the
    // journal again, even with unchanged keys and in a transaction that can see the new pass.
    QCOMPARE(w.work().rowCount(), 4);
    // Puts the shared journal back to its three passes.
    exec(*m_db->d, QStringLiteral("delete from CARDLOG_AUTO where CODE=4"));
}

void TstLogAutoWindows::badTimesChangeNothing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    // Only one of the two times is wrong in each row, so the message tells which field was
    // refused.
    QTest::newRow("start") << "25:00"
                           << "23:59"
                           << "Некорректно указано время начала периода!";
    QTest::newRow("end") << "00:00"
                         << "1"
                         << "Некорректно указано время окончания периода!";
}

void TstLogAutoWindows::badTimesChangeNothing()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    TFLogAuto w(context());
    w.Keys->DBLCBOper->setEditText(QStringLiteral("Петров"));
    w.BSetFilter->click();
    // A copy taken before the refused filter, to compare with what the window holds afterwards.
    const autojournal::Statement before = w.statement();
    // The dates alone would narrow the journal to passes 1 and 2, so a filter applied in spite of
    // the bad time would show in the statement.
    w.Keys->DTPStart->setDate(QDate(2026, 3, 1));
    w.Keys->DTPEnd->setDate(QDate(2026, 3, 2));
    w.Keys->METStart->setText(start);
    w.Keys->METEnd->setText(end);
    w.BSetFilter->click();
    QTEST(m_messages.texts().join(u'\n'), "message");
    QCOMPARE(w.statement().lines, before.lines);
    // Still the two passes of Петров from the first filter.
    QCOMPARE(w.work().rowCount(), 2);
}

void TstLogAutoWindows::typedDates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    // Rows start on the 1st, 2nd and 3rd of March 2026; "Петров" holds two.
    QTest::newRow("both typed") << "02.03.2026"
                                << "02032026"
                                << "" << 1;
    // From 3 March on only pass 3 of Петров is left. An empty end adds no message.
    QTest::newRow("start only") << "03.03.2026"
                                << ""
                                << "" << 1;
    // The date has the right form but February has no 31st day. The filter is refused as a whole,
    // so the two rows found before remain.
    QTest::newRow("no such day") << "31.02.2026"
                                 << ""
                                 << "Некорректная дата \"31.02.2026\"" << 2;
    // A year of two digits is reported as typed rather than completed to a guessed century.
    QTest::newRow("end cut short") << ""
                                   << "01.03.26"
                                   << "Некорректная дата \"01.03.26\"" << 2;
}

void TstLogAutoWindows::typedDates()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    TFLogAuto w(context());
    w.show();
    // Focus and the Tab key work as for an operator only in a window that is on screen, so the
    // test waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Keys->DBLCBOper->setEditText(QStringLiteral("Петров"));
    w.BSetFilter->click();
    QCOMPARE(w.work().rowCount(), 2);
    // Typed as an operator does, each field left with Tab.
    for (const auto& [field, text] : {std::pair{w.Keys->DTPEnd, end}, std::pair{w.Keys->DTPStart, start}}) {
        // Tab takes the focus away, so the field handles its text as finished before the filter is
        // set. An empty text types nothing, but the field is still entered and left.
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    w.BSetFilter->click();
    QCOMPARE(m_messages.texts().join(u'\n'), message);
    QTEST(w.work().rowCount(), "rows");
}

void TstLogAutoWindows::typedTimes_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    // "Петров" has a pass starting on 2 March at 09:00.
    QTest::newRow("hour without its zero") << "9:00"
                                           << "" << 1;
    // The pass starts at 09:00, half an hour too early for this key, so the filter is accepted and
    // finds nothing.
    QTest::newRow("after it") << "9:30"
                              << "" << 0;
    // A single digit for the minutes is accepted, and the time falls before 09:00, so the pass is
    // found.
    QTest::newRow("minutes without their zero") << "8:5"
                                                << "" << 1;
    // The hour must be below 24. The filter is refused and the two rows of the first filter stay.
    QTest::newRow("no such hour") << "24:00"
                                  << "Некорректно указано время начала периода!" << 2;
}

void TstLogAutoWindows::typedTimes()
{
    QFETCH(QString, start);
    QFETCH(QString, message);
    TFLogAuto w(context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Keys->DBLCBOper->setEditText(QStringLiteral("Петров"));
    w.BSetFilter->click();
    QCOMPARE(w.work().rowCount(), 2);
    // Both dates are 2 March, which leaves only pass 2 as a candidate. The typed time alone then
    // decides between one row and none.
    w.Keys->DTPStart->setDate(QDate(2026, 3, 2));
    w.Keys->DTPEnd->setDate(QDate(2026, 3, 2));
    w.Keys->METStart->setFocus();
    // The field is emptied and the cursor put at its front, so the typed characters start at the
    // first position whatever the field held.
    w.Keys->METStart->clear();
    w.Keys->METStart->setCursorPosition(0);
    QTest::keyClicks(w.Keys->METStart, start);
    QTest::keyClick(w.Keys->METStart, Qt::Key_Tab);
    w.BSetFilter->click();
    QCOMPARE(m_messages.texts().join(u'\n'), message);
    QTEST(w.work().rowCount(), "rows");
}

void TstLogAutoWindows::sortKeepsTheFilter()
{
    TFLogAuto w(context());
    w.Keys->DBLCBModel->setEditText(QStringLiteral("ГАЗ"));
    w.BSetFilter->click();
    // The column is looked up by field name, so the test still clicks the right title if the
    // columns are reordered.
    const int numColumn = int(LogAutoModel::fields().indexOf(QStringLiteral("NUM")));
    // Emits the header's own signal to check that it is connected; the later sorts call titleClick
    // directly.
    emit w.DBGrid->horizontalHeader()->sectionClicked(numColumn);
    // CODE follows the plate to give passes with equal plates a fixed order.
    QCOMPARE(w.statement().lines.last(), QStringLiteral("order by NUM, CODE"));
    QCOMPARE(w.work().rowCount(), 2);
    // This title does not sort: the order set by the previous click stays as it was.
    w.titleClick(QStringLiteral("REASON"));
    QCOMPARE(w.statement().lines.last(), QStringLiteral("order by NUM, CODE"));
    // The title's name differs from the column sorted by, which is TP. The filter on ГАЗ keeps its
    // two rows through the change of order.
    w.titleClick(QStringLiteral("TpP"));
    QCOMPARE(w.statement().lines.last(), QStringLiteral("order by TP"));
    QCOMPARE(w.work().rowCount(), 2);
}

void TstLogAutoWindows::modelNarrowsThePlates()
{
    TFLogAuto w(context());
    QComboBox* model = w.Keys->DBLCBModel;
    // The lists come in on their own once the window runs.
    QTRY_COMPARE(w.Keys->DBLCBNAuto->count(), 2);
    model->setCurrentIndex(model->findText(QStringLiteral("ГАЗ")));
    // The book has one vehicle for each of two models, so choosing ГАЗ drops В222ВВ from the list.
    QCOMPARE(w.Keys->DBLCBNAuto->count(), 1);
    QCOMPARE(w.Keys->DBLCBNAuto->itemText(0), QStringLiteral("А111АА"));
    // Narrowing the list must not choose the only plate left, since that would add a key nobody
    // entered.
    QVERIFY(w.Keys->DBLCBNAuto->currentText().isEmpty());
    // An emptied model brings back the plates of both models.
    model->setEditText({});
    QCOMPARE(w.Keys->DBLCBNAuto->count(), 2);
}

void TstLogAutoWindows::typedKeysOutlastTheLists()
{
    TFLogAuto w(context());
    w.Keys->DBLCBModel->setEditText(QStringLiteral("ГАЗ"));
    // A name cut short that matches no operator of the three passes. It must survive the filling
    // of the list as free text.
    w.Keys->DBLCBOper->setEditText(QStringLiteral("Сид"));
    // Takes the lists at once instead of waiting for the event loop, so the keys above are in
    // place before the lists arrive.
    w.takeLookups();
    QCOMPARE(w.Keys->DBLCBModel->currentText(), QStringLiteral("ГАЗ"));
    // The typed model is now tied to its entry in the list, and for that reason the plates are
    // narrowed to one as well.
    QVERIFY(w.Keys->DBLCBModel->currentIndex() >= 0);
    QCOMPARE(w.Keys->DBLCBNAuto->count(), 1);
    QCOMPARE(w.Keys->DBLCBOper->currentText(), QStringLiteral("Сид"));
    QVERIFY(w.Keys->DBLCBOper->count() > 0);
    // Taken once: what the reading thread posts later changes nothing.
    w.Keys->DBLCBOper->setEditText(QStringLiteral("Петров"));
    // Runs the event loop for 50 ms so that anything posted by the reading thread is delivered
    // before the check.
    QTest::qWait(50);
    QCOMPARE(w.Keys->DBLCBOper->currentText(), QStringLiteral("Петров"));
}

void TstLogAutoWindows::reportCommands_data()
{
    testsupport::addCommandColumns();
    testsupport::addCommandRows({{"BCreate", {}, "Создать", "BCreate"},
                                 {"BClear", {}, "Очистить условия", "BClear"},
                                 {"BExit", {}, "Выход", "BExit"}});
}

void TstLogAutoWindows::reportCommands()
{
    TFRepAutoCard w(services());
    // No grid is passed, since this window has none; the journal's test hands over its grid here.
    testsupport::checkCommandRow(&w, nullptr, &m_messages);
    w.reject();
}

void TstLogAutoWindows::reportWindow()
{
    TFRepAutoCard w(services());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The times are shown whole in the window as it opens.
    for (QLineEdit* time : {w.Keys->METStart, w.Keys->METEnd}) {
        // The text needs its own width plus the frame on both sides. Four more pixels are asked
        // for, so a field that only just fits the digits fails.
        const int frame = time->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, time);
        QVERIFY(time->width() >= time->fontMetrics().horizontalAdvance(time->text()) + 2 * frame + 4);
    }
    // An empty date's calendar opens at today's month.
    w.Keys->DTPStart->setFocus();
    QTest::keyClick(w.Keys->DTPStart, Qt::Key_F4);
    // The calendar may not exist until F4 has opened it, so the pointer is tested before its
    // visibility and the pair is retried until the popup is up.
    QTRY_VERIFY(w.Keys->DTPStart->calendar() && w.Keys->DTPStart->calendar()->isVisible());
    // Compared with the machine's date, not with the fixed clock of the services.
    QCOMPARE(w.Keys->DTPStart->calendar()->yearShown(), QDate::currentDate().year());
    QCOMPARE(w.Keys->DTPStart->calendar()->monthShown(), QDate::currentDate().month());
    QTest::keyClick(w.Keys->DTPStart->calendar(), Qt::Key_Escape);
    // Closing the calendar with Escape chooses nothing, so the field stays empty.
    QVERIFY(!w.Keys->DTPStart->date().isValid());
    // The date couplings.
    w.Keys->DTPStart->setDate(QDate(2026, 3, 5));
    // Setting the date from code does not count as leaving the field, so the signal that runs the
    // coupling is emitted by hand.
    emit w.Keys->DTPStart->editingFinished();
    // An empty end takes over the start date.
    QCOMPARE(w.Keys->DTPEnd->date(), QDate(2026, 3, 5));
    w.Keys->DTPEnd->setDate(QDate(2026, 3, 1));
    emit w.Keys->DTPEnd->editingFinished();
    // An end earlier than the start pulls the start back: 5 March becomes 1 March, so the period
    // does not run backwards.
    QCOMPARE(w.Keys->DTPStart->date(), QDate(2026, 3, 1));
    // A wrong date typed in the other field stays to be told, not replaced.
    w.Keys->DTPEnd->setText(QStringLiteral("31.02.2026"));
    emit w.Keys->DTPStart->editingFinished();
    // An unreadable end is not the same as an empty one. Replacing it with the start date would
    // hide the mistake from the operator.
    QCOMPARE(w.Keys->DTPEnd->text(), QStringLiteral("31.02.2026"));
    w.BCreate->click();
    QCOMPARE(m_messages.texts(), QStringList{"Некорректная дата \"31.02.2026\""});
    // init empties the messages only between tests, so they are cleared here for the exact
    // comparison further down.
    m_messages.clear();
    w.BClear->click();
    QVERIFY(!w.Keys->DTPStart->date().isValid());
    // Clearing empties the dates but gives the end time its full-day value instead of an empty
    // text.
    QCOMPARE(w.Keys->METEnd->text(), QStringLiteral("23:59"));
    // No template in the program folder.
    w.Keys->CBTpP->setCurrentIndex(1);
    w.BCreate->click();
    // The keys are valid now, so the missing template is the only message.
    QCOMPARE(m_messages.texts(), QStringList{"Шаблон отчета (Template_RepAutoCard.xls) не найден!"});
    w.reject();
}

QTEST_MAIN(TstLogAutoWindows)
#include "tst_logautowindows.moc"
