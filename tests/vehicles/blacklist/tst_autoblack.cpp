// The vehicle black list on a real database: entering and removing, the hit
// check and its dialog, the list window's commands and filter, and the
// workbook read back from what LibreOffice wrote.

#include "vehiclesupport.h"

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/inifile.h"
#include "support/commandtable.h"
#include "support/secondpath.h"
#include "vehicles/blacklist/TFAddAutoBlack.h"
#include "vehicles/blacklist/TFAutoBlackL.h"
#include "vehicles/blacklist/TFFAutoBL.h"
#include "vehicles/blacklist/TFFiltrAMod.h"
#include "vehicles/blacklist/autoblack.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace vehicletest;

// Checks the vehicle black list at three levels: the autoblack functions against real tables, the
// windows driven through their own actions and fields, and the workbook read back from disk. One
// database serves the whole run, and init() puts it back to two known vehicles before each test
// function and each data row. The tests then act and compare whole tables, so a stray row fails
// them. Modal dialogs are never run by hand: a callback takes the place of exec, plays the
// operator and returns the result. Questions are answered from m_messages, which also records the
// texts shown.
class TstAutoBlack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<VehicleDb>(); }
    void init();

    void reEntryKeepsOneRowAndReason();
    void removeByEntryAndByVehicle();
    void exactHits_data();
    void exactHits();
    void hitDialog_data();
    void hitDialog();
    void listWindowCommands();
    void doubleClickEditsOnlyWhileEditIsOn_data();
    void doubleClickEditsOnlyWhileEditIsOn();
    void listWindowCommandTable_data();
    void listWindowCommandTable();
    void filterByMakeWithApostrophe();
    void workbook_data();
    void workbook();
    void noOffice();
    void entryDialogKeepsItsPlace();
    void unchangedReasonIsWrittenBackAsStored_data();
    void unchangedReasonIsWrittenBackAsStored();

private:
    // The starter goes in by reference. Tests declare it before the window, so it is destroyed
    // after the window.
    std::unique_ptr<TFAutoBlackL> list(printing::SpreadsheetStarter& starter)
    {
        return std::make_unique<TFAutoBlackL>(
            TFAutoBlackL::Services{*m_db->d, m_session, m_messages, m_errors, m_clock, starter});
    }
    // Searches the list that autoblack::vehicles reads, so the tests pass on what the program
    // itself reads from the book. An unknown code gives an empty Vehicle and no failure; the tests
    // ask only for 20 and 21, which init() inserts.
    autoblack::Vehicle vehicle(int code)
    {
        for (const autoblack::Vehicle& v : autoblack::vehicles(*m_db->d))
            if (v.code == code)
                return v;
        return {};
    }

    std::unique_ptr<VehicleDb> m_db;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    // The time is fixed so that expected values can be written out: it reads as 06.05.2024 10:20
    // in the list window and comes back as the moment below the workbook's table.
    FixedClock m_clock{QDateTime(QDate(2024, 5, 6), QTime(10, 20))};
};

void TstAutoBlack::init()
{
    m_db->clear();
    m_messages.clear();
    // An answer one test left unused must not answer a question in the next.
    m_messages.answers.clear();
    m_session.OperFio = QStringLiteral("Петров П.П.");
    db::Database& d = *m_db->d;
    // The doubled apostrophe is SQL quoting; the stored name is Ford's. Vehicle 21 has this make,
    // so every test using it also carries an apostrophe through the queries and messages.
    exec(d, QStringLiteral("insert into MODEL_BOOK (CODE, NAME) values (50, 'Ford''s')"));
    // Model 3 is not inserted here, yet the tests expect vehicle 20 to read КАМАЗ, so the model
    // book must still hold it after clear().
    exec(d,
         QStringLiteral(
             "insert into AUTO_BOOK (CODE, NUM, FIO_OWN, COD_MOD) values (20, 'А123ВС', 'ООО Ромашка', 3)"));
    exec(d,
         QStringLiteral(
             "insert into AUTO_BOOK (CODE, NUM, FIO_OWN, COD_MOD) values (21, 'В777ОР', 'ИП Петров', 50)"));
}

void TstAutoBlack::reEntryKeepsOneRowAndReason()
{
    db::Database& d = *m_db->d;
    autoblack::enter(d, vehicle(20), m_session.OperFio, QDateTime(QDate(2024, 1, 1), QTime(9, 0)),
                     QStringLiteral("угон"));
    // From the vehicle book: no reason given, the recorded one stays.
    autoblack::enter(d, vehicle(20), QStringLiteral("Сидоров С.С."), m_clock.at, std::nullopt);
    // A second entry takes the new date and operator but keeps the reason from the first.
    // Comparing the whole table also shows that no second row was added.
    QCOMPARE(rows(d, QStringLiteral(
                         "select COD_AUTO, NUM, MARK, FIO_OWN, DT, FIO_OPER, COMM from AUTO_BLACK_LIST")),
             (QList<QVariantList>{{20, QStringLiteral("А123ВС"), QStringLiteral("КАМАЗ"),
                                   QStringLiteral("ООО Ромашка"), m_clock.at, QStringLiteral("Сидоров С.С."),
                                   QStringLiteral("угон")}}));
    // Entering also sets the mark in the vehicle book, which removal has to take back.
    QCOMPARE(value(d, QStringLiteral("select BLACK_LIST from AUTO_BOOK where CODE=20")).toString(),
             QStringLiteral("1"));
    // A reason given replaces it.
    autoblack::enter(d, vehicle(20), m_session.OperFio, m_clock.at, QStringLiteral("долг"));
    QCOMPARE(rows(d, QStringLiteral("select COMM from AUTO_BLACK_LIST")),
             (QList<QVariantList>{{QStringLiteral("долг")}}));
}

void TstAutoBlack::removeByEntryAndByVehicle()
{
    db::Database& d = *m_db->d;
    // The marks and entries are written by hand, to have known codes and two entries for vehicle
    // 20, which enter() does not produce.
    exec(d, QStringLiteral("update AUTO_BOOK set BLACK_LIST='1'"));
    exec(d, QStringLiteral("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (1, 20, 'А123ВС')"));
    exec(d, QStringLiteral("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (2, 20, 'А123ВС')"));
    exec(d, QStringLiteral("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (3, 21, 'В777ОР')"));
    exec(d, QStringLiteral("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (4, null, 'С1')"));
    // By entry: that entry only.
    autoblack::removeEntry(d, autoblack::Entry{.code = 1, .codAuto = 20});
    QCOMPARE(rows(d, QStringLiteral("select CODE from AUTO_BLACK_LIST order by CODE")),
             (QList<QVariantList>{{2}, {3}, {4}}));
    // The mark is cleared to NULL, not to '0', and it goes although entry 2 of the same vehicle is
    // still in the list.
    QVERIFY(value(d, QStringLiteral("select BLACK_LIST from AUTO_BOOK where CODE=20")).isNull());
    // An entry of no vehicle: the book untouched.
    autoblack::removeEntry(d, autoblack::Entry{.code = 4});
    QCOMPARE(value(d, QStringLiteral("select BLACK_LIST from AUTO_BOOK where CODE=21")).toString(),
             QStringLiteral("1"));
    // By vehicle: every entry of it.
    exec(d, QStringLiteral("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (5, 21, 'В777ОР')"));
    // Entries 3 and 5 both belong to vehicle 21 and go together; entry 2 of vehicle 20 stays.
    autoblack::removeVehicle(d, 21);
    QCOMPARE(rows(d, QStringLiteral("select CODE from AUTO_BLACK_LIST order by CODE")),
             (QList<QVariantList>{{2}}));
    QVERIFY(value(d, QStringLiteral("select BLACK_LIST from AUTO_BOOK where CODE=21")).isNull());
}

// The plate must match exactly. Letter case and blanks count, % is an ordinary character, and the
// apostrophe row would match everything if the plate were pasted into the SQL text.
void TstAutoBlack::exactHits_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<int>("hits");
    QTest::newRow("as stored") << QStringLiteral("А123ВС") << 1;
    QTest::newRow("small letters") << QStringLiteral("а123вс") << 0;
    QTest::newRow("with a blank") << QStringLiteral("А123 ВС") << 0;
    QTest::newRow("a wildcard") << QStringLiteral("А123%") << 0;
    QTest::newRow("an apostrophe") << QStringLiteral("А1' or '1'='1") << 0;
}

void TstAutoBlack::exactHits()
{
    QFETCH(QString, plate);
    QFETCH(int, hits);
    autoblack::enter(*m_db->d, vehicle(20), m_session.OperFio, m_clock.at, QStringLiteral("угон"));
    QCOMPARE(autoblack::hits(*m_db->d, plate).size(), hits);
}

void TstAutoBlack::hitDialog_data()
{
    QTest::addColumn<QString>("plate");
    // Empty where no dialog is expected, since the callback then never runs.
    QTest::addColumn<QString>("operatorDoes"); // go-yes, go-no-cancel, cancel
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("no hit") << QStringLiteral("В777ОР") << QString() << true << 0;
    QTest::newRow("go on, sure") << QStringLiteral("А123ВС") << QStringLiteral("go-yes") << true << 1;
    QTest::newRow("go on, not sure, then cancel")
        << QStringLiteral("А123ВС") << QStringLiteral("go-no-cancel") << false << 1;
    QTest::newRow("cancel") << QStringLiteral("А123ВС") << QStringLiteral("cancel") << false << 1;
}

void TstAutoBlack::hitDialog()
{
    QFETCH(QString, plate);
    QFETCH(QString, operatorDoes);
    QFETCH(bool, goesOn);
    QFETCH(int, dialogs);
    autoblack::enter(*m_db->d, vehicle(20), m_session.OperFio, m_clock.at, QStringLiteral("угон"));
    int shown = 0;
    // Plays the operator in place of the dialog's exec. The negative results mark a dialog that
    // did not look or behave as expected: -1 for a grid without the one entry and its reason, -2
    // for a dialog that closed too early.
    const auto exec = [&](TFFAutoBL& w) {
        ++shown;
        if (w.Grid->rowCount() != 1 || w.Grid->item(0, 3)->text() != QStringLiteral("угон"))
            return -1;
        if (operatorDoes == QLatin1String("go-yes")) {
            // The answer has to be ready before the click, because the question is asked while the
            // click is being handled.
            m_messages.answers = {IMessages::Answer::Yes};
            w.BBGo->click();
        } else if (operatorDoes == QLatin1String("go-no-cancel")) {
            m_messages.answers = {IMessages::Answer::No};
            w.BBGo->click();
            // After No to the question the result must still be 0, so the operator is back in the
            // dialog and can cancel.
            if (w.result() != 0)
                return -2; // the dialog must stay
            w.BBCancel->click();
        } else {
            w.reject();
        }
        return w.result();
    };
    QCOMPARE(checkAutoBlack(*m_db->d, m_messages, plate, exec), goesOn);
    QCOMPARE(shown, dialogs);
    // Only the go-on button asks for confirmation; the list compared holds one text, so the
    // question comes once.
    if (operatorDoes.startsWith(QLatin1String("go")))
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("Вы уверены, что необходимо продолжить операцию?")});
    // The comment is cut to 255 characters with the warning prefix counted in, so 300 letters do
    // not come through whole.
    QCOMPARE(autoblack::hitComment(QString(300, QLatin1Char('x'))).size(), 255);
    QVERIFY(autoblack::hitComment(QStringLiteral("рейс")) ==
            QStringLiteral("Тр.средство из черного списка! рейс"));
}

void TstAutoBlack::listWindowCommandTable_data()
{
    testsupport::addCommandColumns();
    testsupport::addCommandRows({
        {"NFilter", Qt::Key_F9, "Установить фильтр"},
        {"NNoFilter", Qt::Key_F10, "Отменить фильтр"},
    });
}

void TstAutoBlack::listWindowCommandTable()
{
    printing::NoOfficeStarter office;
    auto w = list(office);
    testsupport::checkCommandRow(w.get(), w->Grid, &m_messages);
    QVERIFY(m_messages.shown.isEmpty());
}

void TstAutoBlack::listWindowCommands()
{
    db::Database& d = *m_db->d;
    printing::NoOfficeStarter office;
    auto w = list(office);
    // Edit and remove on an empty list do nothing.
    int opened = 0;
    // Serves both adding and editing; InsMod tells which one the window opened. The counter shows
    // whether a dialog was opened at all.
    w->execAdd = [&](TFAddAutoBlack& a) {
        ++opened;
        if (a.InsMod) {
            // Saving with no vehicle chosen must be refused with a message and leave the result at
            // 0. The same dialog is then filled in and saved.
            a.BBSaveClick();
            if (a.result() != 0)
                return -1; // no vehicle chosen: refused, stays open
            // The combo box keeps the vehicle's code as item data, so the choice does not depend
            // on the text or order of its rows.
            a.ComboAuto->setCurrentIndex(a.ComboAuto->findData(21));
            // Longer than the reason may be: of these 300 letters, 255 are expected in the table.
            a.RERes->setPlainText(QString(300, QChar(u'п')));
        } else {
            // When editing, the vehicle is fixed: its group is disabled and only the reason can
            // change.
            if (a.GBAuto->isEnabled() ||
                a.windowTitle() != QStringLiteral("Редактирование записи в черном списке"))
                return -1;
            a.RERes->setPlainText(QStringLiteral("новая причина"));
        }
        a.BBSaveClick();
        return a.result();
    };
    // The handlers are called directly because trigger() does nothing on a disabled action; this
    // way they must cope with an empty list themselves. A Yes is waiting, so a removal that asked
    // would show up in the messages.
    w->NEditClick();
    m_messages.answers = {IMessages::Answer::Yes};
    w->NDelClick();
    QCOMPARE(opened, 0);
    QVERIFY(m_messages.shown.isEmpty());

    w->NAdd->trigger();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Выберите автомобиль из выпадающего списка!")});
    QCOMPARE(w->entries().size(), 1);
    // The new entry has to become the current row, since the edit and removal below act on it
    // without selecting anything.
    QCOMPARE(w->Grid->currentRow(), 0);
    QCOMPARE(value(d, QStringLiteral("select COMM from AUTO_BLACK_LIST")).toString(),
             QString(255, QChar(u'п')));
    QCOMPARE(w->Grid->item(0, 1)->text(), QStringLiteral("Ford's"));
    QCOMPARE(w->Grid->item(0, 3)->text(), QStringLiteral("06.05.2024 10:20"));

    w->NEdit->trigger();
    QCOMPARE(value(d, QStringLiteral("select COMM from AUTO_BLACK_LIST")).toString(),
             QStringLiteral("новая причина"));

    // The recorded texts pile up; without this the refusal from adding would still be in the list
    // compared below.
    m_messages.clear();
    // No comes first and must keep the entry; the same command with Yes then removes it and clears
    // the vehicle's mark.
    m_messages.answers = {IMessages::Answer::No};
    w->NDel->trigger();
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Удалить автомобиль Ford's В777ОР из черного списка?")});
    QCOMPARE(w->entries().size(), 1);
    m_messages.answers = {IMessages::Answer::Yes};
    w->NDel->trigger();
    QCOMPARE(w->entries().size(), 0);
    QVERIFY(value(d, QStringLiteral("select BLACK_LIST from AUTO_BOOK where CODE=21")).isNull());
}

void TstAutoBlack::doubleClickEditsOnlyWhileEditIsOn_data()
{
    testsupport::addOffRows();
}

void TstAutoBlack::doubleClickEditsOnlyWhileEditIsOn()
{
    QFETCH(QString, off);
    autoblack::enter(*m_db->d, vehicle(21), m_session.OperFio, m_clock.at, QStringLiteral("угон"));
    printing::NoOfficeStarter office;
    auto w = list(office);
    QCOMPARE(w->entries().size(), 1);
    int opened = 0;
    // Counts the opening and returns 0, as if the dialog had been cancelled.
    w->execAdd = [&opened](TFAddAutoBlack&) { return ++opened, 0; };
    testsupport::switchOff(w->NEdit, off);
    // A signal emitted by hand moves no selection as a real double click would, so the current row
    // is set first.
    w->Grid->setCurrentCell(0, 0);
    emit w->Grid->cellDoubleClicked(0, 0);
    // An empty value is the row where the edit action stays on; in the others the double click
    // must open nothing.
    QCOMPARE(opened, off.isEmpty() ? 1 : 0);
}

void TstAutoBlack::filterByMakeWithApostrophe()
{
    db::Database& d = *m_db->d;
    autoblack::enter(d, vehicle(20), m_session.OperFio, m_clock.at, QString());
    autoblack::enter(d, vehicle(21), m_session.OperFio, m_clock.at, QString());
    // The make stored here is Ford's' or 1=1. It begins like the make filtered for, so a filter by
    // prefix or by badly quoted text would show more than the one entry expected.
    exec(d, QStringLiteral(
                "insert into AUTO_BLACK_LIST (CODE, NUM, MARK) values (900, 'Е1', 'Ford''s'' or 1=1')"));
    printing::NoOfficeStarter office;
    auto w = list(office);
    QCOMPARE(w->shown().size(), 3);
    w->execFilter = [](TFFiltrAMod& f) {
        f.CBModel->setCurrentIndex(f.CBModel->findText(QStringLiteral("Ford's")));
        f.BBSetClick();
        return f.result();
    };
    w->NFilter->trigger();
    QCOMPARE(w->shown().size(), 1);
    QCOMPARE(w->shown().first().num, QStringLiteral("В777ОР"));
    // The search moves among the entries shown.
    w->EFind->setText(QStringLiteral("в7"));
    // The grid row also serves as the index into entries(), and this must hold while the filter is
    // on. The search text is in small letters, yet the current entry has to be В777ОР.
    QCOMPARE(w->current(), w->Grid->currentRow());
    QCOMPARE(w->entries()[w->current()].num, QStringLiteral("В777ОР"));
    w->NNoFilter->trigger();
    QCOMPARE(w->shown().size(), 3);
}

void TstAutoBlack::workbook_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("none") << 0;
    QTest::newRow("three") << 3;
}

void TstAutoBlack::workbook()
{
    QFETCH(int, entries);
    db::Database& d = *m_db->d;
    if (entries > 0) {
        // The reason 0012 further down must come back with its zeros, not as the number 12.
        autoblack::enter(d, vehicle(20), m_session.OperFio, QDateTime(QDate(2024, 1, 2), QTime(8, 0)),
                         QStringLiteral("угон"));
        autoblack::enter(d, vehicle(21), m_session.OperFio, QDateTime(QDate(2024, 1, 3), QTime(8, 0)),
                         QStringLiteral("0012"));
        // This entry has no vehicle, owner, reason or operator; its row must still be written,
        // with those cells blank.
        exec(d, QStringLiteral("insert into AUTO_BLACK_LIST (CODE, NUM, MARK, DT) values (900, 'Е1', 'ГАЗ', "
                               "'2024-01-04 08:00')"));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("black.xls"));
    {
        // The inner block ends the window and its starter before the saved file is opened again,
        // by an office of the test's own. The checks below thus see what reached the disk.
        printing::LibreOfficeStarter starter;
        auto w = list(starter);
        w->NExcel->trigger();
        QVERIFY(m_messages.shown.isEmpty());
        QVERIFY(w->lastWorkbook());
        w->lastWorkbook()->saveAs(path);
        w->lastWorkbook()->close();
    }
    std::unique_ptr<printing::Spreadsheet> excel = printing::startHeadlessOffice();
    auto wb = excel->open(path);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cellText(QStringLiteral("A1")), QStringLiteral("Черный список транспортных средств"));
    QVERIFY(sh->format(1, 1).merged);
    QCOMPARE(sh->cellTexts(QStringLiteral("A3:F3")),
             (QList<QStringList>{{QStringLiteral("Номер"), QStringLiteral("Марка"),
                                  QStringLiteral("Владелец"), QStringLiteral("Дата занесения"),
                                  QStringLiteral("Причина занесения в черный список"),
                                  QStringLiteral("Выполнил оператор")}}));
    QVERIFY(sh->format(3, 1).bold);
    if (entries > 0) {
        QCOMPARE(sh->cellTexts(QStringLiteral("A4:F6")),
                 (QList<QStringList>{
                     {QStringLiteral("А123ВС"), QStringLiteral("КАМАЗ"), QStringLiteral("ООО Ромашка"),
                      QStringLiteral("02.01.2024"), QStringLiteral("угон"), QStringLiteral("Петров П.П.")},
                     {QStringLiteral("В777ОР"), QStringLiteral("Ford's"), QStringLiteral("ИП Петров"),
                      QStringLiteral("03.01.2024"), QStringLiteral("0012"), QStringLiteral("Петров П.П.")},
                     {QStringLiteral("Е1"), QStringLiteral("ГАЗ"), QString(), QStringLiteral("04.01.2024"),
                      QString(), QString()}}));
    }
    // The table starts at row 4, so the row after the last entry is entries + 4. It stays blank
    // and the moment stands one lower, in column 5: row 8 with three entries, row 5 with none.
    const QVariant moment = sh->typedCell(entries + 5, 5);
    QCOMPARE(moment.toDateTime(), m_clock.at);
    QVERIFY(sh->cellText(entries + 4, 1).isEmpty());
    wb->close();
    excel->release();
}

void TstAutoBlack::noOffice()
{
    printing::NoOfficeStarter office;
    auto w = list(office);
    w->NExcel->trigger();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Нет связи с MS Excel!")});
    QVERIFY(!w->lastWorkbook());
}

void TstAutoBlack::entryDialogKeepsItsPlace()
{
    QTemporaryDir folder;
    IniFile ini(folder.filePath(QStringLiteral("Velcora.INI")));
    // The session outlives this test while ini does not, so the pointer is set back to null at the
    // end.
    m_session.Ini = &ini;
    {
        // The first window is moved, closed and destroyed inside the block; the second must then
        // open at the place read from the file.
        TFAddAutoBlack w(*m_db->d, m_session, m_messages, m_errors, m_clock);
        w.move(123, 145);
        w.reject();
    }
    QCOMPARE(ini.readInteger(QStringLiteral("FAddAutoBlack"), QStringLiteral("Left"), 0), 123);
    TFAddAutoBlack w(*m_db->d, m_session, m_messages, m_errors, m_clock);
    QCOMPARE(w.pos(), QPoint(123, 145));
    m_session.Ini = nullptr;
}

// The reason opened for editing and saved unchanged: the row stays byte for
// byte (CR LF, a lone CR, NULL and '' alike, the column filled); a reason
// changed is written as typed.
void TstAutoBlack::unchangedReasonIsWrittenBackAsStored_data()
{
    // A QVariant column, because a QString could not tell NULL from an empty text when the value
    // is bound.
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("CR LF") << QVariant(QStringLiteral("угон\r\nи долг\r\n"));
    QTest::newRow("NULL") << QVariant();
    QTest::newRow("empty") << QVariant(QStringLiteral(""));
    QTest::newRow("blanks") << QVariant(QStringLiteral("  долг  "));
    // A text edit hands back every kind of line break as a plain \n, so a reason read from it and
    // saved would lose its CR characters.
    QTest::newRow("lone CR") << QVariant(QStringLiteral("угон\rи долг"));
    // 4 letters, CR LF and 249 more letters make 255 characters, so not one character may be added
    // on the way.
    QTest::newRow("column filled") << QVariant(QStringLiteral("угон\r\n") + QString(249, u'д'));
}

void TstAutoBlack::unchangedReasonIsWrittenBackAsStored()
{
    QFETCH(QVariant, stored);
    db::Database& d = *m_db->d;
    exec(d,
         QStringLiteral("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM, MARK, FIO_OWN, DT, FIO_OPER, "
                        "COMM) values (7, 20, 'А123ВС', 'КАМАЗ', 'ООО Ромашка', '01.01.2024', 'Петров', ?)"),
         {stored});
    // The second column tells NULL from an empty text, and the byte count shows a lost CR or
    // blank.
    const QString raw = QStringLiteral("select COMM, COMM is null, octet_length(COMM) from AUTO_BLACK_LIST");
    const QList<QVariantList> before = rows(d, raw);
    const QList<autoblack::Entry> entries = autoblack::read(d);
    QCOMPARE(entries.size(), 1);
    {
        TFAddAutoBlack w(d, m_session, m_messages, m_errors, m_clock);
        w.setEdit(entries.first());
        w.BBSaveClick();
    }
    QVERIFY2(m_messages.texts().isEmpty(), qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(rows(d, raw), before);
    TFAddAutoBlack w(d, m_session, m_messages, m_errors, m_clock);
    w.setEdit(autoblack::read(d).first());
    // A real change is written with the \n as typed, even where the stored reason had CR LF.
    w.RERes->setPlainText(QStringLiteral("новая\nпричина"));
    w.BBSaveClick();
    QCOMPARE(value(d, QStringLiteral("select COMM from AUTO_BLACK_LIST")).toString(),
             QStringLiteral("новая\nпричина"));
}

// Makes the application object the windows need and runs the slots in the order declared. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstAutoBlack)
#include "tst_autoblack.moc"
