// The paper pass of the desk by the visitor list with a headless office and
// a recorded print step: the REASON 1 journal row with the visitor
// registered in the pass's transaction and the destination's cell; an end
// before the start and a new visitor without the right L refused with
// nothing written and no copy left.

#include "guestdesksupport.h"
#include "paperpasssupport.h"

#include "passprint/paperprinter.h"
#include "passprint/printcard.h"
#include "passprint/printer.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/timefield.h"
#include "visitors/desk/listdesk.h"

#include <QTest>

using namespace guesttest;

// Runs listdesk::paper from the typed form to the printed sheet and compares the tables, messages
// and printed cells with what is expected. The database, the station, the office and the saved
// template are made once in initTestCase. init then empties the tables and resets the rights, the
// messages and the recording before each test, so a test may change them freely. The tests start
// from the valid form of typed(), print through recording(), which fills m_printed, and prove a
// refusal by comparing footprint() before and after the call.
class TstListPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void issuedAndPrinted();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void noPrinterWritesNothing();

private:
    // The odd case of the names and the outer spaces of org and passport matter: issuedAndPrinted
    // expects "Сидоров", "Семен", "Лютик" and "4500 111111" in the tables.
    listdesk::Typed typed()
    {
        listdesk::Typed t;
        t.f = QStringLiteral("СИДОРОВ");
        t.s = QStringLiteral("семен");
        t.m = QStringLiteral("Семенович");
        t.org = QStringLiteral("Лютик ");
        t.passport = QStringLiteral(" 4500 111111");
        t.comm = QStringLiteral("к главному");
        t.wtIndex = 1;
        t.applier = 77;
        t.applierText = QStringLiteral("Петров Петр Петрович");
        // An organisation as destination is expected to give ORG_ID 20 with a NULL DEPARTMENT_ID
        // in the journal, and APPDEPT 20 with ISHOST 0 in VISITORS.
        t.dest = {listvisitor::DestKind::Organisation, Org};
        t.destName = QStringLiteral("Подрядчик");
        t.plant = Plant;
        t.startDate = QDate(2025, 3, 15);
        t.startTime = QTime(9, 0);
        t.endDate = QDate(2025, 3, 15);
        t.endTime = QTime(19, 0);
        t.blank = QStringLiteral("17");
        return t;
    }
    // The order of recording is the order issuedAndPrinted compares: the print area, the listed
    // cells, then the destination.
    guestpaper::Printing recording()
    {
        return {*m_excel, [this](printing::Sheet& sheet, const QString& area) {
                    m_printed << area;
                    // Only the positions of the cells are used, so an empty argument will do; the
                    // texts come from the sheet itself and so show what was really filled in.
                    for (const guestpaper::Cell& c : guestpaper::cells({}))
                        m_printed << sheet.cellText(c.row, c.column);
                    // The destination's cell, read apart from the list; it should hold destName,
                    // here "Подрядчик".
                    m_printed << sheet.cellText(10, 3);
                }};
    }
    // Two equal results mean that these five tables kept their rows in the columns selected.
    // PHOTOTAB is compared by its keys only, not by the picture.
    QStringList footprint()
    {
        QStringList out;
        for (const char* sql :
             {"select * from CLITAB order by N", "select * from CARDLOG", "select * from VISITORS",
              "select TAB_ID, REC_ID from PHOTOTAB", "select * from DBCMDS"})
            out << dump(m_st->d(), QString::fromUtf8(sql));
        return out;
    }

    // Members are destroyed in reverse order, so the station goes before its database and the
    // report before the starter it was given.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_st;
    printing::LibreOfficeStarter m_starter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    QStringList m_printed;
};

void TstListPaper::initTestCase()
{
    m_t = coretest::schemaDb();
    // The station's name is expected again in the journal's COMP column.
    m_st = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
    // The template saved below and the copies that copiesLeft looks for share the database's own
    // folder.
    m_st->session.ExeDir = m_t->folder() + QLatin1Char('/');
    prepare(m_st->d());
    m_excel = std::make_unique<printing::ExcelTemplateReport>(m_starter, printing::ReleaseKind::Quit);
    // The office must run before Excel() is used to save the template. A failure here ends the
    // set-up, and Qt Test then skips the tests.
    QVERIFY(m_excel->ensureStarted());
    const QString source = QFINDTESTDATA("../../../visitors/templates/Template_GuestCard.fods");
    // QFINDTESTDATA returns an empty string when it finds no file.
    QVERIFY(!source.isEmpty());
    guesttest::saveGuestTemplate(m_excel->Excel(), source, m_st->session.ExeDir);
}

void TstListPaper::init()
{
    db::Database& d = m_st->d();
    for (const char* table : {"CARDLOG", "DBCMDS", "PHOTOTAB", "CLIGRPIN", "VISITORS", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    // CLITAB has just been emptied, so the card has to be added anew for each test.
    addCard(d, 1);
    // The "noL" row of the refusals takes L away, so it is given back here.
    m_st->session.OperPriv = QStringLiteral("DL");
    m_st->messages.clear();
    // An answer left unused by one data row must not answer a question in the next.
    m_st->messages.answers.clear();
    m_printed.clear();
}

void TstListPaper::issuedAndPrinted()
{
    db::Database& d = m_st->d();
    // Kept to show at the end that a paper pass leaves the cards as they were.
    const QStringList cards = dump(d, QStringLiteral("select * from CLITAB"));
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    listdesk::Typed t = typed();
    const listdesk::Context context =
        listdesk::context(m_st->session, ScopedStatement{opersql::QFindList(), 0}, false, QString());
    const guestpaper::Issued issued = listdesk::paper(desk, p, context, m_st->held(1), t,
                                                      {guestdesk::Photo::Store, QByteArray("jpeg")}, {});
    QVERIFY(issued.printed);
    QCOMPARE(m_st->messages.texts(), QStringList{guestpaper::issuedText()});
    // init emptied VISITORS, so this is the one visitor just registered; its N must come back as
    // REASON_ID in the journal and as REC_ID of the photo.
    const int n = value(d, QStringLiteral("select N from VISITORS")).toInt();
    QVERIFY(n > 0);
    // %1 is the pass number, stored as CARDCODE beside the CARDNUM "NoCard", and %2 is the
    // visitor's N. The arg calls bind to the literal alone, before the +, so the time in front is
    // not touched by them. DT can be compared exactly because it comes from the station's own
    // clock.
    QCOMPARE(dump(d, QStringLiteral(
                         "select DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, "
                         "REASON_ID, NICKNAME, DEPARTMENT_ID, ORG_ID, WRPHONE, PLANT_ID, COMM, COMP, "
                         "BLANK, FIO_APPLIER, DT_RETURN from CARDLOG")),
             QStringList{m_st->clock.at.toString(Qt::ISODateWithMs) +
                         QStringLiteral("|Лютик|Сидоров|Семен|Семенович|NoCard|%1|1|%2|petrov|<null>|20|P|1|"
                                        "к главному|bp-1|17|Петров Петр Петрович|<null>")
                             .arg(issued.number)
                             .arg(n)});
    QCOMPARE(dump(d, QStringLiteral(
                         "select FAMNAME, GIVENNAME, DEPTORENT, PASSPORT, APPDEPT, ISHOST from VISITORS")),
             QStringList{"Сидоров|Семен|Лютик|4500 111111|20|0"});
    QCOMPARE(dump(d, QStringLiteral("select TAB_ID, REC_ID from PHOTOTAB")),
             QStringList{QStringLiteral("1|%1").arg(n)});
    QCOMPARE(m_printed,
             (QStringList{QStringLiteral("A1:E16"), QStringLiteral("Разовый пропуск № ") + issued.number,
                          QStringLiteral("15.03.2025 09:00"), QStringLiteral("15.03.2025 19:00"),
                          QStringLiteral("Сидоров Семен Семенович"), QStringLiteral("4500 111111"),
                          QStringLiteral("Подрядчик")}));
    QCOMPARE(dump(d, QStringLiteral("select * from CLITAB")), cards);
    // No command row and nothing sent: the pass exists on paper and in the journal only.
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 0);
    QVERIFY(m_st->sent.isEmpty());
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

// change names the one thing altered in the form or the session; texts holds all messages
// expected, in order.
void TstListPaper::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("end before start") << "period" << QStringList{guestpaper::periodText()};
    QTest::newRow("new visitor without L") << "noL" << QStringList{listvisitor::noRightText()};
    QTest::newRow("no surname") << "surname" << QStringList{listdesk::noSurnameText()};
    QTest::newRow("start 25:00") << "start" << QStringList{guestpaper::startTimeText()};
    // This one is a question, not a refusal: answering No ends the pass without a further message.
    QTest::newRow("no destination, no")
        << "destination" << QStringList{listdesk::noDestinationPassQuestion()};
}

void TstListPaper::refusalsWriteNothing()
{
    QFETCH(QString, change);
    QFETCH(QStringList, texts);
    listdesk::Typed t = typed();
    // The form ends at 19:00 on the same day, so a start at 19:30 puts the end half an hour before
    // it.
    if (change == u"period")
        t.startTime = QTime(19, 30);
    else if (change == u"noL")
        m_st->session.OperPriv = QStringLiteral("D");
    else if (change == u"surname")
        t.f.clear();
    else if (change == u"start")
        t.startTime = timefield::read(QStringLiteral("25:00")).time;
    else if (change == u"destination") {
        t.dest = {};
        m_st->messages.answers = {IMessages::Answer::No};
    }
    // Taken after the change above, so that only the call itself can make a difference.
    const QStringList before = footprint();
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    const listdesk::Context context =
        listdesk::context(m_st->session, ScopedStatement{opersql::QFindList(), 0}, false, QString());
    const guestpaper::Issued issued = listdesk::paper(desk, p, context, m_st->held(1), t,
                                                      {guestdesk::Photo::Store, QByteArray("jpeg")}, {});
    // An empty number is how the caller learns that no pass was issued.
    QVERIFY(issued.number.isEmpty());
    QVERIFY(m_printed.isEmpty());
    QCOMPARE(m_st->messages.texts(), texts);
    QCOMPARE(footprint(), before);
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

// No printer and none chosen in the set-up offered: nothing asked further,
// no visitor, no row, no number drawn, nothing printed.
void TstListPaper::noPrinterWritesNothing()
{
    db::Database& d = m_st->d();
    // It gets the recording print step, so a print made all the same would show in m_printed.
    AbsentPrinter none(*m_excel, m_st->messages, recording().print, false);
    guestpaper::Printing& p = none.paper;
    const QStringList before = footprint();
    // A number drawn and then dropped leaves no row, so footprint() would miss it; the last number
    // is compared as well.
    const qint64 last = lastPassNumber(d);
    CardDesk desk = m_st->env();
    listdesk::Typed t = typed();
    const listdesk::Context context =
        listdesk::context(m_st->session, ScopedStatement{opersql::QFindList(), 0}, false, QString());
    const guestpaper::Issued issued = listdesk::paper(desk, p, context, m_st->held(1), t, {}, {});
    QVERIFY(issued.number.isEmpty());
    // The set-up is offered once and not repeated after it brings no printer.
    QCOMPARE(none.printer.setups, 1);
    QCOMPARE(m_st->messages.texts(), QStringList{passprint::noPrinterText()});
    QCOMPARE(footprint(), before);
    QCOMPARE(lastPassNumber(d), last);
    QVERIFY(m_printed.isEmpty());
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_GUILESS_MAIN(TstListPaper)
#include "tst_listpaper.moc"
