// The journal viewer and its filter dialog on a real database, and its
// export through a headless office.

#include "coresupport.h"

#include "core/base/appexception.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/TFFltrProto.h"
#include "core/journal/TFProto.h"
#include "core/journal/histuser.h"
#include "printing/libreoffice.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/fieldtext.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
#include "tests/printing/officeprocesses.h"
#include "tests/printing/teststarter.h"
#include "tests/support/commandtable.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace printing;
using testsupport::TestStarter;

namespace
{

// Works the journal viewer and its filter dialog the way an operator does, on a real database and
// with exports through a headless office. The five rows r1 to r5 written at the start are what the
// expected lists are built on, so a test that changes the table puts it back. A typical test makes
// a viewer, fills the dialog, presses its filter button, calls applyFilter() and reads the grid
// with shownEvents(). Messages are collected in m_messages instead of being shown, and the starter
// counts the starts of the office. Both are reset before each test.
void choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    // An empty text is let through even if it is not found. On a failure QVERIFY2 leaves only this
    // helper, and the calling test goes on with the old choice until it ends as failed.
    QVERIFY2(i >= 0 || text.isEmpty(), qPrintable(text));
    // findText() gives -1 for a missing text, and the larger of 0 and -1 selects the first entry.
    // The journal's values stand after that entry, as dialogStartsWithYesterdayAndToday() checks.
    combo->setCurrentIndex(std::max(0, i));
}

} // namespace

// A viewer lives only as long as its test, so what passes from one test to the next is the
// database, the saved files and the members below.
class TstTFProto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void dialogStartsWithYesterdayAndToday();
    void periodEndFollowsStart_data();
    void periodEndFollowsStart();
    void timeChecks_data();
    void timeChecks();
    void decimalCodeSelectsCard();
    void clearAndSelectAll();
    void filterButtonReadsPeriod();
    void filterTakesTimeWithoutLeadingZero();

    void viewerFilter_data();
    void viewerFilter();
    void noFilterListsEverything();
    void sortingByTitles_data();
    void sortingByTitles();
    void gridShowsNamesAndEditsComments();

    void exportThroughOffice();
    void exportNeedsRows();
    void exportCannotStart();
    void exportFailsMidway();
    void lostConnectionEndsTheProgram_data();
    void lostConnectionEndsTheProgram();
    void commandTables();

private:
    std::unique_ptr<TFProto> viewer();
    QStringList shownEvents(const TFProto& v);
    void write(const QDateTime& at, const QString& oper, int ev, const QString& hex, const QString& fio,
               const QString& autoNum, const QString& text);

    // Has to outlive m_db, which is a connection to this database, and so stands before it.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // Makes today 5 March 2024 for the dialog, so yesterday is 4 March. The dates of the written
    // rows and the expected titles depend on this day.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
    // Must stand before m_errors, whose initialiser takes it: members are set up in the order of
    // their declaration.
    ScriptedMessages m_messages;
    TAppException m_errors{m_messages};
    // Starts the office for the viewer. Its mode chooses between working and failing, saveTo names
    // a file for the finished report, and starts counts the calls.
    TestStarter m_starter;
    QTemporaryDir m_dir;
};

// Writes and commits one row as the given operator at the given moment. The text goes to EVENT_,
// by which the tests recognise the row.
void TstTFProto::write(const QDateTime& at, const QString& oper, int ev, const QString& hex,
                       const QString& fio, const QString& autoNum, const QString& text)
{
    FixedClock clock{at};
    TOperatorSession session;
    session.OperFio = oper;
    db::Transaction tr(*m_db);
    histuser::InsHistUser(tr, session, clock,
                          histuser::Row{.CEv = ev, .SHex = hex, .FIO = fio, .NAuto = autoNum, .Ev = text});
    tr.commit();
}

void TstTFProto::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    const QString ivanov = QStringLiteral("Иванов И.И.");
    // The rows are not written in order of time. By date they run r4, r5, r1, r2, r3, so a list
    // that came in the order of writing would be noticed.
    write(QDateTime(QDate(2024, 3, 4), QTime(10, 0)), ivanov, 1, QStringLiteral("0000001A"),
          QStringLiteral("Петров Пётр Петрович"), {}, QStringLiteral("r1"));
    // The card code is in small letters here, for the comparison without regard to case, and the
    // person's name contains a quote.
    write(QDateTime(QDate(2024, 3, 5), QTime(9, 30)), QStringLiteral("Сидорова А.А."), 9,
          QStringLiteral("00abcdef"), QStringLiteral("О'Брайен Шон"), {}, QStringLiteral("r2"));
    // Lies in the last minute of the period with which the dialog opens, and has a vehicle but
    // neither card nor person.
    write(QDateTime(QDate(2024, 3, 5), QTime(23, 59)), ivanov, 7, {}, {}, QStringLiteral("А123ВС 77 Газель"),
          QStringLiteral("r3"));
    // One day before the period with which the dialog opens, so it is missing there and appears
    // when the filter is cancelled or starts on 3 March.
    write(QDateTime(QDate(2024, 3, 3), QTime(12, 0)), ivanov, 9, QStringLiteral("0000001A"),
          QStringLiteral("Петров Пётр Петрович"), {}, QStringLiteral("r4"));
    // Has the same card as r1 and r4 but no person, and is the only row of an operator with a
    // quote in the name.
    write(QDateTime(QDate(2024, 3, 4), QTime(8, 0)), QStringLiteral("Д'Артаньян"), 14,
          QStringLiteral("0000001A"), {}, {}, QStringLiteral("r5"));
}

void TstTFProto::cleanupTestCase()
{
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// Qt Test calls this before each test and each data row. A failing mode, a file to save to or a
// count of starts would otherwise carry over into the next one.
void TstTFProto::init()
{
    m_messages.clear();
    m_starter.mode = TestStarter::Works;
    m_starter.saveTo.clear();
    m_starter.starts = 0;
}

// Each call gives a new viewer with a new dialog, whose dates come from m_clock again. It shares
// the connection, the messages and the starter of the class.
std::unique_ptr<TFProto> TstTFProto::viewer()
{
    return std::make_unique<TFProto>(*m_db, m_messages, m_errors, m_clock, m_starter);
}

QStringList TstTFProto::shownEvents(const TFProto& v)
{
    // The list is read in batches, so without this a long one would be checked only as far as it
    // has been loaded.
    v.work().fetchAll();
    QStringList events;
    // The column is looked up by its field name, so the helper does not depend on the order of the
    // columns in the grid.
    const int column = v.grid().columnOf(QStringLiteral("EVENT_"));
    for (int row = 0; row < v.grid().rowCount(); ++row)
        events << v.grid().index(row, column).data().toString();
    return events;
}

void TstTFProto::dialogStartsWithYesterdayAndToday()
{
    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    QCOMPARE(d->DEn->date(), QDate(2024, 3, 4));
    QCOMPARE(d->DEk->date(), QDate(2024, 3, 5));
    QCOMPARE(d->MEn->text(), QStringLiteral("00:00"));
    QCOMPARE(d->MEk->text(), QStringLiteral("23:59"));
    QCOMPARE(d->ChEvent->count(), 15);
    // Position 9 holds event code 10, as the list begins with code 1.
    QCOMPARE(d->ChEvent->item(9)->text(), QStringLiteral("утеря/поломка карты"));
    // The look-ups hold the journal's distinct values.
    QVERIFY(d->ComboOper->findText(QStringLiteral("Д'Артаньян")) > 0);
    // Greater than 0 and not just found: the first place is kept for no choice, which is also what
    // the boxes show at the start.
    QVERIFY(d->ComboSotr->findText(QStringLiteral("О'Брайен Шон")) > 0);
    QVERIFY(d->ComboCard->findText(QStringLiteral("00abcdef")) > 0);
    QVERIFY(d->ComboAuto->findText(QStringLiteral("А123ВС 77 Газель")) > 0);
    QCOMPARE(d->ComboCard->currentText(), QString());
    // Making the viewer does not read the journal. The list opens with applyFilter() or when the
    // filter is cancelled.
    QVERIFY(!v->isOpen());
    QCOMPARE(v->windowTitle(), QStringLiteral("Протокол действий операторов"));
}

// The end moves only when the start has passed it: with a start on 10 March and an end on 5 March,
// the end becomes 10 March. Otherwise it is left alone, also when both are the same day.
void TstTFProto::periodEndFollowsStart_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("endAfter");
    QTest::newRow("start after end") << QDate(2024, 3, 10) << QDate(2024, 3, 5) << QDate(2024, 3, 10);
    QTest::newRow("start before end") << QDate(2024, 3, 1) << QDate(2024, 3, 5) << QDate(2024, 3, 5);
    QTest::newRow("same day") << QDate(2024, 3, 5) << QDate(2024, 3, 5) << QDate(2024, 3, 5);
}

void TstTFProto::periodEndFollowsStart()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QDate, endAfter);
    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    d->DEk->setDate(end);
    d->DEn->setDate(start);
    // The handler for leaving the field is called directly, since setting a date from code does
    // not move the focus.
    d->DEnExit();
    QCOMPARE(d->DEk->date(), endAfter);
}

void TstTFProto::timeChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::newRow("valid") << "07:45" << QString();
    QTest::newRow("midnight") << "00:00" << QString();
    QTest::newRow("hour 25") << "25:00" << QStringLiteral("Некорректно указано время 25:00!");
    QTest::newRow("minute 60") << "10:60" << QStringLiteral("Некорректно указано время 10:60!");
    // The field supplies the colon itself, so a single typed digit is reported as 1: and not as 1.
    QTest::newRow("unfinished") << "1" << QStringLiteral("Некорректно указано время 1:!");
    // Letters are rejected as they are typed, which leaves nothing but the colon in the message.
    QTest::newRow("letters are not taken") << "ab:cd" << QStringLiteral("Некорректно указано время :!");
}

void TstTFProto::timeChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    // Both time fields follow the same rule, but each has a handler of its own, so both are tried
    // with the same text.
    for (QLineEdit* edit : {d->MEn, d->MEk}) {
        m_messages.clear();
        edit->clear();
        edit->setFocus();
        // Real key presses are sent, because setText() would not show which characters the field
        // lets the operator type.
        QTest::keyClicks(edit, typed);
        if (edit == d->MEn)
            d->MEnExit();
        else
            d->MEkExit();
        QCOMPARE(m_messages.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
    }
}

void TstTFProto::decimalCodeSelectsCard()
{
    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    // The decimal 26 is 1A in hex, filled up with zeros to eight digits, and that is the code of a
    // card in the journal.
    d->EDec->setText(QStringLiteral("26"));
    d->EDecExit();
    QCOMPARE(d->ComboCard->currentText(), QStringLiteral("0000001A"));
    QVERIFY(m_messages.shown.isEmpty());

    // Compared without regard to case.
    d->EDec->setText(QString::number(0xABCDEF));
    d->EDecExit();
    // The number typed is 11259375, hex 00ABCDEF, while the journal holds the code in small
    // letters. The stored spelling is what gets chosen, and the filter later compares with exactly
    // that.
    QCOMPARE(d->ComboCard->currentText(), QStringLiteral("00abcdef"));

    d->EDec->setText(QStringLiteral("27"));
    d->EDecExit();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Карты с таким dec-кодом нет в протоколе!")});
    // The code 27 belongs to no card of the journal. Besides the message, the card chosen before
    // must stay.
    QCOMPARE(d->ComboCard->currentText(), QStringLiteral("00abcdef"));

    m_messages.clear();
    // Zero counts as no code given, so it is passed over without a message.
    d->EDec->setText(QStringLiteral("0"));
    d->EDecExit();
    QVERIFY(m_messages.shown.isEmpty());

    // Choosing a card puts its decimal code beside it.
    choose(d->ComboCard, QStringLiteral("0000001A"));
    // The link works in both directions: above the number chose the card, and here the card fills
    // in the number.
    QCOMPARE(d->EDec->text(), QStringLiteral("26"));
}

void TstTFProto::clearAndSelectAll()
{
    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    d->SelectAll();
    for (int i = 0; i < d->ChEvent->count(); ++i)
        QCOMPARE(d->ChEvent->item(i)->checkState(), Qt::Checked);
    // All boxes ticked gives the full list of codes in its own order, and not an empty list
    // meaning no restriction.
    QCOMPARE(d->filter().events, histuser::HistUserEvents());
    // From here the fields are moved away from their starting values, so that clearing has
    // something to undo.
    d->DEn->setDate(QDate(2020, 1, 1));
    d->MEn->setText(QStringLiteral("08:00"));
    d->MEk->setText(QStringLiteral("18:00"));
    choose(d->ComboOper, QStringLiteral("Иванов И.И."));
    choose(d->ComboSotr, QStringLiteral("О'Брайен Шон"));
    choose(d->ComboCard, QStringLiteral("0000001A"));
    choose(d->ComboAuto, QStringLiteral("А123ВС 77 Газель"));

    d->BBClearClick();
    for (int i = 0; i < d->ChEvent->count(); ++i)
        QCOMPARE(d->ChEvent->item(i)->checkState(), Qt::Unchecked);
    QCOMPARE(d->DEn->date(), QDate(2024, 3, 4));
    QCOMPARE(d->DEk->date(), QDate(2024, 3, 5));
    QCOMPARE(d->MEn->text(), QStringLiteral("00:00"));
    QCOMPARE(d->MEk->text(), QStringLiteral("23:59"));
    for (QComboBox* c : {d->ComboOper, d->ComboSotr, d->ComboCard, d->ComboAuto})
        QCOMPARE(c->currentText(), QString());
    // The number was not typed here but filled in by choosing a card, and clearing must empty it
    // as well.
    QCOMPARE(d->EDec->text(), QString());
}

void TstTFProto::filterButtonReadsPeriod()
{
    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    // Neither text is a time, as an hour goes up to 23. The button replaces them with the start
    // and the end of the day and gives no message, unlike the handlers for leaving the fields.
    d->MEn->setText(QStringLiteral("99:99"));
    d->MEk->setText(QStringLiteral("24:00"));
    d->BBFiltrClick();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(d->MEn->text(), QStringLiteral("00:00"));
    QCOMPARE(d->MEk->text(), QStringLiteral("23:59"));
    // DN and DK are what the button makes of the two dates and times, so they must hold the
    // replaced times and not the typed ones.
    QCOMPARE(d->DN, QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    QCOMPARE(d->DK, QDateTime(QDate(2024, 3, 5), QTime(23, 59)));
    QVERIFY(m_messages.shown.isEmpty());

    // A reversed period keeps the dialog open.
    d->setResult(QDialog::Rejected);
    // Both ends now fall on 4 March, with 12:00 before 11:59, so the period is reversed by a
    // single minute.
    d->DEk->setDate(QDate(2024, 3, 4));
    d->MEn->setText(QStringLiteral("12:00"));
    d->MEk->setText(QStringLiteral("11:59"));
    d->BBFiltrClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Задан некорректный период!")});
    // The result was set to Rejected beforehand, because the first press had left it at Accepted
    // and the refusal could not be seen otherwise.
    QCOMPARE(d->result(), int(QDialog::Rejected));
}

void TstTFProto::filterTakesTimeWithoutLeadingZero()
{
    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    d->MEn->setText(QStringLiteral("9:30"));
    d->MEk->setText(QStringLiteral("9:45"));
    // Both handlers run before the button, as they would for an operator who leaves the fields,
    // and neither may object to a single digit for the hour.
    d->MEnExit();
    d->MEkExit();
    d->BBFiltrClick();
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(d->DN, QDateTime(QDate(2024, 3, 4), QTime(9, 30)));
    QCOMPARE(d->DK, QDateTime(QDate(2024, 3, 5), QTime(9, 45)));

    // A date that is no date keeps the dialog open.
    d->setResult(QDialog::Rejected);
    // February has no 31st day. The text is set directly, so the check by the button itself is
    // tried, and the message repeats the text as given.
    d->DEn->setText(QStringLiteral("31.02.2024"));
    d->BBFiltrClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Некорректная дата \"31.02.2024\"")});
    QCOMPARE(d->result(), int(QDialog::Rejected));
}

// The first nine columns are what is entered in the dialog, and the last four are what the viewer
// must make of it: the where line, its parameters, the title and the rows shown, in order of date.
void TstTFProto::viewerFilter_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("fromTime");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("toTime");
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("autoNum");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");

    const QDate d4(2024, 3, 4);
    const QDate d5(2024, 3, 5);
    const QDateTime dn(d4, QTime(0, 0));
    // The end minute counts whole: the bound is the minute after it.
    const QDateTime dk(QDate(2024, 3, 6), QTime(0, 0));
    const QString when = QStringLiteral("where ((DT >= ?) and (DT < ?))");
    const QString period = QStringLiteral(" c 04.03.2024 00:00 по 05.03.2024 23:59");

    // The period from yesterday to today leaves out r4 of 3 March. The rest come by date, with r5
    // at 08:00 before r1 at 10:00.
    QTest::newRow("as it opens") << d4 << "00:00" << d5 << "23:59" << QList<int>() << QString() << QString()
                                 << QString() << QString() << when << QVariantList{dn, dk} << period
                                 << QStringList{"r5", "r1", "r2", "r3"};
    QTest::newRow("operator only") << d4 << "00:00" << d5 << "23:59" << QList<int>() << "Иванов И.И."
                                   << QString() << QString() << QString() << when + " and (FIO_OPER=?)"
                                   << QVariantList{dn, dk, QStringLiteral("Иванов И.И.")}
                                   << QStringLiteral(" оператора Иванов И.И.") + period
                                   << QStringList{"r1", "r3"};
    // Code 9 belongs to r2 and r4 and code 14 to r5, but r4 lies before the period, so two rows
    // remain.
    QTest::newRow("events") << d4 << "00:00" << d5 << "23:59" << QList<int>{9, 14} << QString() << QString()
                            << QString() << QString() << when + " and (COD_EVENT in (?,?))"
                            << QVariantList{dn, dk, 9, 14} << period + QStringLiteral(" (выборочно)")
                            << QStringList{"r5", "r2"};
    QTest::newRow("person with a quote")
        << d4 << "00:00" << d5 << "23:59" << QList<int>() << QString() << "О'Брайен Шон" << QString()
        << QString() << when + " and (FIO_USER=?)" << QVariantList{dn, dk, QStringLiteral("О'Брайен Шон")}
        << QStringLiteral(" по пользователю О'Брайен Шон") + period << QStringList{"r2"};
    QTest::newRow("operator with a quote")
        << d4 << "00:00" << d5 << "23:59" << QList<int>() << "Д'Артаньян" << QString() << QString()
        << QString() << when + " and (FIO_OPER=?)" << QVariantList{dn, dk, QStringLiteral("Д'Артаньян")}
        << QStringLiteral(" оператора Д'Артаньян") + period << QStringList{"r5"};
    // Only the decimal number is entered and no card is chosen. The condition must still name the
    // card by its hex code.
    QTest::newRow("card by its decimal code")
        << d4 << "00:00" << d5 << "23:59" << QList<int>() << QString() << QString() << "26" << QString()
        << when + " and (NUM_KD=?)" << QVariantList{dn, dk, QStringLiteral("0000001A")}
        << QStringLiteral(" по карте с кодом 0000001A") + period << QStringList{"r5", "r1"};
    QTest::newRow("vehicle") << d4 << "00:00" << d5 << "23:59" << QList<int>() << QString() << QString()
                             << QString() << "А123ВС 77 Газель" << when + " and (AUTO_NUM=?)"
                             << QVariantList{dn, dk, QStringLiteral("А123ВС 77 Газель")}
                             << QStringLiteral(" по транспортному средству с №А123ВС 77 Газель") + period
                             << QStringList{"r3"};
    // The second bound is 10:01, one minute after the end entered, while the title shows 10:00.
    // The row r5 at 08:00 on the first day falls before the start.
    QTest::newRow("hours of the days")
        << d4 << "09:00" << d5 << "10:00" << QList<int>() << QString() << QString() << QString() << QString()
        << when << QVariantList{QDateTime(d4, QTime(9, 0)), QDateTime(d5, QTime(10, 1))}
        << QStringLiteral(" c 04.03.2024 09:00 по 05.03.2024 10:00") << QStringList{"r1", "r2"};
    // The start is moved to 3 March so that r4 can be found. Each of the conditions holds for it,
    // and the parameters follow the order of the clause, with the operator last.
    QTest::newRow("operator, person, card, events")
        << QDate(2024, 3, 3) << "00:00" << d5 << "23:59" << QList<int>{9} << "Иванов И.И."
        << "Петров Пётр Петрович"
        << "26" << QString()
        << when + " and (COD_EVENT in (?)) and (FIO_USER=?) and (NUM_KD=?) and (FIO_OPER=?)"
        << QVariantList{QDateTime(QDate(2024, 3, 3), QTime(0, 0)),
                        dk,
                        9,
                        QStringLiteral("Петров Пётр Петрович"),
                        QStringLiteral("0000001A"),
                        QStringLiteral("Иванов И.И.")}
        << QStringLiteral(
               " оператора Иванов И.И. по карте с кодом 0000001A по пользователю Петров Пётр Петрович"
               " c 03.03.2024 00:00 по 05.03.2024 23:59 (выборочно)")
        << QStringList{"r4"};
}

void TstTFProto::viewerFilter()
{
    QFETCH(QDate, from);
    QFETCH(QString, fromTime);
    QFETCH(QDate, to);
    QFETCH(QString, toTime);
    QFETCH(QList<int>, events);
    QFETCH(QString, oper);
    QFETCH(QString, user);
    QFETCH(QString, dec);
    QFETCH(QString, autoNum);
    QFETCH(QString, where);
    QFETCH(QVariantList, params);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);

    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    d->DEn->setDate(from);
    d->MEn->setText(fromTime);
    d->DEk->setDate(to);
    d->MEk->setText(toTime);
    // Position i stands for event code i + 1. Boxes are also unticked here, so the result does not
    // depend on how the dialog opens.
    for (int i = 0; i < d->ChEvent->count(); ++i)
        d->ChEvent->item(i)->setCheckState(events.contains(i + 1) ? Qt::Checked : Qt::Unchecked);
    choose(d->ComboOper, oper);
    choose(d->ComboSotr, user);
    choose(d->ComboAuto, autoNum);
    // The handler for leaving this field is not called, so the filter button itself has to turn
    // the number into a card.
    d->EDec->setText(dec);
    d->BBFiltrClick();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // The test does not run the dialog modally, so it takes the step that follows an accepted
    // dialog by itself.
    v->applyFilter();

    QVERIFY(v->isOpen());
    QCOMPARE(v->statementLines().value(histuser::WhereLine), where);
    QCOMPARE(v->params(), params);
    QCOMPARE(v->title(), title);
    QCOMPARE(v->windowTitle(), QStringLiteral("Протокол действий операторов") + title);
    // Compared after the statement, so a wrong list with a right clause points to the reading and
    // not to the building of the condition.
    QCOMPARE(shownEvents(*v), rows);
    QVERIFY(m_messages.shown.isEmpty());
}

void TstTFProto::noFilterListsEverything()
{
    auto v = viewer();
    // A filter is applied first, and the title checked, so that there is something for the
    // cancelling to remove.
    v->filterDialog()->BBFiltrClick();
    v->applyFilter();
    QVERIFY(!v->title().isEmpty());
    v->SBNoFiltrClick();
    QCOMPARE(v->statementLines().value(histuser::WhereLine), QStringLiteral("where CODE>0"));
    QCOMPARE(v->params(), QVariantList());
    QCOMPARE(v->title(), QString());
    QCOMPARE(v->windowTitle(), QStringLiteral("Протокол действий операторов"));
    // All five rows, now with r4, which the period had left out.
    QCOMPARE(shownEvents(*v), (QStringList{"r4", "r5", "r1", "r2", "r3"}));
    // Index 4 is the last of the five rows, so the viewer places the operator on the newest entry.
    QCOMPARE(v->DBGridEh1->currentIndex().row(), 4);
}

void TstTFProto::sortingByTitles_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("rows");
    // The codes run 1, 7, 9, 9, 14. The two rows with code 9 are ordered by date, r4 of 3 March
    // before r2 of 5 March.
    QTest::newRow("Тип события") << "COD_EVENT"
                                 << "order by COD_EVENT, DT, CODE"
                                 << QStringList{"r1", "r3", "r4", "r2", "r5"};
    // Three rows have the same operator and come by date among themselves: r4, r1, r3.
    QTest::newRow("Выполнил оператор")
        << "FIO_OPER"
        << "order by FIO_OPER, DT, CODE" << QStringList{"r5", "r4", "r1", "r3", "r2"};
    QTest::newRow("Описание события")
        << "EVENT_"
        << "order by EVENT_, DT, CODE" << QStringList{"r1", "r2", "r3", "r4", "r5"};
    QTest::newRow("Дата") << "DT"
                          << "order by DT, CODE" << QStringList{"r4", "r5", "r1", "r2", "r3"};
    // A field without an order of its own leaves the current order by date as it was.
    QTest::newRow("ФИО пользователя does not sort")
        << "FIO_USER"
        << "order by DT, CODE" << QStringList{"r4", "r5", "r1", "r2", "r3"};
}

void TstTFProto::sortingByTitles()
{
    QFETCH(QString, field);
    QFETCH(QString, order);
    QFETCH(QStringList, rows);
    auto v = viewer();
    // Opens the list with all five rows, as sorting needs a list to work on.
    v->SBNoFiltrClick();
    // Through a click on the grid's title.
    const int section = v->grid().columnOf(field);
    QVERIFY(section >= 0);
    // The header's signal is sent by hand, which tests its connection to the viewer without
    // needing the place of the title on the screen.
    emit v->DBGridEh1->horizontalHeader()->sectionClicked(section);
    QCOMPARE(v->statementLines().value(histuser::OrderLine), order);
    QCOMPARE(shownEvents(*v), rows);
}

void TstTFProto::gridShowsNamesAndEditsComments()
{
    auto v = viewer();
    // Without a filter the list is by date, so index 0 below is r4, index 1 is r5 and index 2 is
    // r1. The reading at the end relies on this.
    v->SBNoFiltrClick();
    ProtoModel& g = v->grid();
    const int dt = g.columnOf(QStringLiteral("DT"));
    const int ev = g.columnOf(QStringLiteral("COD_EVENT"));
    const int comm = g.columnOf(QStringLiteral("COMM"));
    // The model keeps both fields, but the operator has no use for the numbers and does not see
    // them.
    QVERIFY(v->DBGridEh1->isColumnHidden(g.columnOf(QStringLiteral("CODE"))));
    QVERIFY(v->DBGridEh1->isColumnHidden(g.columnOf(QStringLiteral("USER_ID"))));
    QCOMPARE(g.index(0, dt).data().toString(), QStringLiteral("03.03.2024 12:00"));
    QCOMPARE(g.index(0, ev).data().toString(), QStringLiteral("выдача карты"));
    // The part before the line break is the heading of a group of columns, and the part after it
    // is the title of this one.
    QCOMPARE(g.headerData(g.columnOf(QStringLiteral("NUM_KD")), Qt::Horizontal).toString(),
             QStringLiteral("С чем связано событие\nHex-код карты"));
    QVERIFY(!(g.flags(g.index(0, ev)) & Qt::ItemIsEditable));
    // The model refuses the write itself and does not rely on the view respecting the flag.
    QVERIFY(!g.setData(g.index(0, ev), 3));
    QVERIFY(g.flags(g.index(0, comm)) & Qt::ItemIsEditable);

    // Through the navigator: edit, type, post.
    v->show();
    // The current cell is in the date column on purpose. The edit button has to open the comment
    // of that row whichever column is current.
    v->DBGridEh1->setCurrentIndex(g.index(1, dt));
    v->NavEdit->click();
    // The view creates the editor as a child of its viewport, which is the only way to reach it
    // from here.
    auto* line = v->DBGridEh1->viewport()->findChild<QLineEdit*>();
    QVERIFY(line);
    // With the old text selected, the insert replaces it, as typing would.
    line->selectAll();
    line->insert(QStringLiteral("Пропуск 'временный'"));
    v->NavPost->click();
    QCOMPARE(g.index(1, comm).data().toString(), QStringLiteral("Пропуск 'временный'"));
    // Cancel keeps what was stored.
    v->NavEdit->click();
    // Looked up again, because the editor of the first edit was closed when it was posted.
    line = v->DBGridEh1->viewport()->findChild<QLineEdit*>();
    QVERIFY(line);
    line->insert(QStringLiteral(" и ещё"));
    v->NavCancel->click();
    QCOMPARE(g.index(1, comm).data().toString(), QStringLiteral("Пропуск 'временный'"));

    // A comment longer than its column is refused naming it, nothing
    // written; one as long as the column is stored whole.
    QVERIFY(!g.setData(g.index(2, comm), QString(256, u'я')));
    QCOMPARE(m_messages.texts(),
             QStringList{fieldtext::tooLongText(QStringLiteral("Комментарий"), 255, QString(256, u'я'))});
    m_messages.clear();
    // The border from the other side: 256 letters were refused, and 255 must be accepted in full.
    QVERIFY(g.setData(g.index(2, comm), QString(255, u'я')));
    QCOMPARE(g.index(2, comm).data().toString(), QString(255, u'я'));

    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select COMM from HIST_USER where EVENT_=?"));
    // Read from the table and not from the grid, since a model could show a text that was not
    // stored. Row 1 of the grid was r5 and row 2 was r1.
    QCOMPARE(q.scalar({QStringLiteral("r5")}).toString(), QStringLiteral("Пропуск 'временный'"));
    QCOMPARE(q.scalar({QStringLiteral("r1")}).toString(), QString(255, u'я'));
    // Ends the reading before the model writes to the same rows again below.
    tr.commit();
    QVERIFY(m_messages.shown.isEmpty());

    // Put back for the other tests.
    QVERIFY(g.setData(g.index(1, comm), QString()));
    QVERIFY(g.setData(g.index(2, comm), QString()));
}

void TstTFProto::exportThroughOffice()
{
    // The file name has a space and Cyrillic letters in it, so saving and opening have to cope
    // with both.
    const QString saved = m_dir.filePath(QStringLiteral("протокол оператора.xls"));
    m_starter.saveTo = saved;
    auto v = viewer();
    TFFltrProto* d = v->filterDialog();
    // With an operator chosen, the heading of the report changes to the singular, which is checked
    // in the first cell.
    choose(d->ComboOper, QStringLiteral("Иванов И.И."));
    d->BBFiltrClick();
    v->applyFilter();
    v->SBPrintClick();
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(m_starter.starts, 1);
    // The report ended: the application is let go, nothing keeps running.
    QCOMPARE(testsupport::childOffices(), QList<qint64>());

    // The report is read by a second office started by the test itself, since the one that made it
    // has already ended.
    auto office = startHeadlessOffice();
    auto wb = office->open(saved);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cellText(1, 1),
             QStringLiteral("Протокол действий оператора Иванов И.И. c 04.03.2024 00:00 по "
                            "05.03.2024 23:59"));
    // The hex code follows the event type directly: the operator's column, which stands between
    // them in the grid, is not in the report.
    QCOMPARE(sh->values(QStringLiteral("A3:C3")),
             (QList<QVariantList>{
                 {QStringLiteral("Дата"), QStringLiteral("Тип события"), QStringLiteral("Hex-код карты")}}));
    QCOMPARE(sh->cellText(4, 1), QStringLiteral("04.03.2024 10:00"));
    // The report holds the number of the event, although the grid shows its name, and a number
    // from the sheet comes back as a double.
    QCOMPARE(sh->cell(4, 2), QVariant(1.0));
    QCOMPARE(sh->cell(4, 3), QVariant(QStringLiteral("0000001A")));
    QCOMPARE(sh->cell(4, 7), QVariant(QStringLiteral("r1")));
    // Column 6 is the vehicle and column 7 the description, counted without the operator's column.
    // The second row is r3, as r4 lies before the period.
    QCOMPARE(sh->cell(5, 6), QVariant(QStringLiteral("А123ВС 77 Газель")));
    QCOMPARE(sh->cell(5, 7), QVariant(QStringLiteral("r3")));
    QCOMPARE(sh->cell(6, 1), QVariant());
    QCOMPARE(sh->orientation(), Orientation::Landscape);
    // This office is a child process too, and must be gone before the list of offices is checked
    // again at the end.
    office->release();

    // The next export starts the application anew.
    m_starter.saveTo.clear();
    v->SBPrintClick();
    // The starter is called a second time, so the viewer does not hold on to the application of
    // the first report.
    QCOMPARE(m_starter.starts, 2);
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TstTFProto::exportNeedsRows()
{
    auto v = viewer();
    v->SBPrintClick(); // the list is not open yet
    TFFltrProto* d = v->filterDialog();
    d->DEn->setDate(QDate(2020, 1, 1));
    d->DEk->setDate(QDate(2020, 1, 2));
    d->BBFiltrClick();
    v->applyFilter();
    // This is the second case: the list is open but no row lies in the two days of 2020. Pressing
    // the button must do as little as it did with a closed list.
    QVERIFY(v->isOpen());
    QCOMPARE(v->grid().rowCount(), 0);
    v->SBPrintClick();
    // Covers both presses, the one before the list was opened and the one with an empty list. The
    // office is not started just to find that there is nothing to write.
    QCOMPARE(m_starter.starts, 0);
    QVERIFY(m_messages.shown.isEmpty());
}

void TstTFProto::exportCannotStart()
{
    // The starter fails before there is an application, which gives a message of its own,
    // different from that of a failure while the report is being made.
    m_starter.mode = TestStarter::CannotStart;
    auto v = viewer();
    v->SBNoFiltrClick();
    v->SBPrintClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Нет связи с MS Excel!")});
}

void TstTFProto::exportFailsMidway()
{
    // The application starts, but work on its workbooks fails. The count of one start below shows
    // that the failure came after the start.
    m_starter.mode = TestStarter::BrokenWorkbooks;
    auto v = viewer();
    v->SBNoFiltrClick();
    v->SBPrintClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Ошибка MS Excel!")});
    QCOMPARE(m_starter.starts, 1);
    // Released on failure too.
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// The names are matched in the chain of conditions of the test. A new name needs a branch there,
// since what matches none is treated as scrolling.
void TstTFProto::lostConnectionEndsTheProgram_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("filter") << "filter";
    QTest::newRow("no filter") << "no filter";
    QTest::newRow("sorting") << "sorting";
    QTest::newRow("comment") << "comment";
    QTest::newRow("export") << "export";
    QTest::newRow("scrolling") << "scrolling";
}

void TstTFProto::lostConnectionEndsTheProgram()
{
    // The viewer of the program: on the main data module's connection, its
    // errors told through the program's one reporter. The connection is cut
    // under it; whatever the operator does next ends in the message and the
    // end of the program, told once, and nothing is shown as a plain error.
    QFETCH(QString, action);
    if (action == u"scrolling") {
        // More rows than one batch, so that scrolling reads.
        db::Transaction tr(*m_db);
        // Ten rows more than a batch, so that something is left to read after the first batch when
        // the connection is cut.
        for (int i = 0; i < QueryModel::BatchSize + 10; ++i)
            histuser::InsHistUser(tr, TOperatorSession(),
                                  FixedClock{QDateTime(QDate(2019, 1, 1), QTime(9, 0))},
                                  histuser::Row{.CEv = 1, .Ev = QStringLiteral("scroll")});
        // Committed before the viewer opens, because the viewer reads over another connection.
        tr.commit();
    }
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    // The data module opens a connection of its own to the same database. Cutting it leaves m_db
    // alive for the cleaning up below and for the tests that follow.
    TMainDM dm(session, messages, launcher, m_clock);
    dm.connect(m_t->params());
    int terminated = 0;
    // Counts the calls instead of ending the program, which would end the test run as well.
    dm.terminateApplication = [&] { ++terminated; };
    TAppException errors(messages, &dm);
    errors.install();
    TFProto v(dm.database(), messages, errors, m_clock, m_starter);
    // The list is opened while the connection still works, so the action after the cut is the
    // first thing to meet the loss.
    v.applyFilter();
    QVERIFY(v.isOpen());

    testsupport::killConnection(*m_t, dm.database());
    if (action == u"filter") {
        v.applyFilter();
    } else if (action == u"no filter") {
        v.SBNoFiltrClick();
    } else if (action == u"sorting") {
        v.titleClick(QStringLiteral("FIO_OPER"));
    } else if (action == u"comment") {
        const QModelIndex at = v.grid().index(0, v.grid().columnOf(QStringLiteral("COMM")));
        // The write must report failure, so that the grid does not take the new comment as stored.
        QVERIFY(!v.grid().setData(at, QStringLiteral("после обрыва")));
    } else if (action == u"export") {
        v.SBPrintClick();
    } else {
        QVERIFY(v.work().canFetchMore());
        v.DBGridEh1->scrollToBottom();
        // Asks for the remaining rows over the dead connection as well. However many times reading
        // is tried, the loss may be told only once.
        v.work().fetchAll();
        // After the failure the model must say that there is nothing more to read, or the view
        // would go on asking at each scroll.
        QVERIFY(!v.work().canFetchMore());
    }
    // The whole list is compared, so a second message or a plain database error beside this one
    // fails the test.
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу")});
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
    QCOMPARE(terminated, 1);
    QVERIFY(errors.connectionLost());

    // The added rows are taken out over m_db, whose connection was not cut, so the table again
    // holds the five rows the other tests expect.
    if (action == u"scrolling") {
        db::Transaction tr(*m_db);
        db::Query(tr, QStringLiteral("delete from HIST_USER where EVENT_='scroll'")).exec();
        tr.commit();
    }
}

void TstTFProto::commandTables()
{
    auto v = viewer();
    v->show();
    // Shortcuts reach only the active window, so the test waits until the window system has made
    // it active.
    QVERIFY(QTest::qWaitForWindowActive(v.get()));
    // Commands listed with empty braces have no key in the table. Only setting and cancelling the
    // filter have one here.
    testsupport::checkCommands(v.get(), {
                                            {"SBFiltr", Qt::Key_F9, "Установить фильтр", "SBFiltr"},
                                            {"SBNoFiltr", Qt::Key_F10, "Отменить фильтр", "SBNoFiltr"},
                                            {"SBPrint", {}, "Создать отчет в формате MSExcel", "SBPrint"},
                                            {"SBExit", {}, "Выход", "SBExit"},
                                            {"NavFirst", {}, "Первая запись", "NavFirst"},
                                            {"NavPrior", {}, "Предыдущая запись", "NavPrior"},
                                            {"NavNext", {}, "Следующая запись", "NavNext"},
                                            {"NavLast", {}, "Последняя запись", "NavLast"},
                                            {"NavEdit", {}, "Изменить", "NavEdit"},
                                            {"NavPost", {}, "Сохранить", "NavPost"},
                                            {"NavCancel", {}, "Отменить", "NavCancel"},
                                        });

    // The filter opens over the viewer, which takes no key meanwhile.
    TFFltrProto* d = v->filterDialog();
    // open() returns at once, whereas exec() would hold the test until the dialog is closed. The
    // dialog is still modal to the viewer, which matters because F9 is used in both windows.
    d->open();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // The keys go to the dialog's own focus.
    d->nextInFocusChain()->setFocus();
    // The focus may change with some delay, so this is tried repeatedly for a while instead of
    // being checked once.
    QTRY_VERIFY(d->isAncestorOf(QApplication::focusWidget()));
    testsupport::checkCommands(d, {
                                      {"BBFiltr", Qt::Key_F9, "Установить фильтр", "BBFiltr"},
                                      {"BBClear", Qt::Key_F12, "Очистить", "BBClear"},
                                      {"BBCancel", Qt::Key_Escape, "Отмена", "BBCancel"},
                                      {"actSelectAll", {}, "Выделить все"},
                                  });
    // The pop-up menu lists the four commands.
    QCOMPARE(d->contextMenuPolicy(), Qt::ActionsContextMenu);
    // With this menu policy Qt builds the pop-up menu from the actions of the widget, so their
    // order here is the order the operator sees.
    QStringList popup;
    for (const QAction* a : d->actions())
        popup << a->text();
    QCOMPARE(popup, (QStringList{"Выделить все", "Установить фильтр", "Очистить", "Отмена"}));
    // Esc and the cancel button close it once each.
    int rejected = 0;
    // The signal is counted and not just noted, since a button wired twice would close the dialog
    // and still announce it two times.
    connect(d, &QDialog::rejected, this, [&rejected] { ++rejected; });
    d->BBCancel->click();
    QCOMPARE(rejected, 1);
    QVERIFY(d->isHidden());
    d->hide();
}

// A full QApplication is needed here, as the tests create windows and send keys to them.
QTEST_MAIN(TstTFProto)
#include "tst_tfproto.moc"
