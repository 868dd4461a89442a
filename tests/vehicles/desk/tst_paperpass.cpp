// The paper vehicle pass with a headless office: the journal row, the
// filled copy read back at printing, the printed page without the office's
// header and footer, the working copy gone on every path,
// the printing failure and a second pass asked about.

#include "desksupport.h"

#include "passprint/paperprinter.h"
#include "passprint/printcard.h"
#include "passprint/printer.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "tests/printing/sharedoffice.h"
#include "vehicles/TFMess.h"
#include "vehicles/desk/paperpass.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace desktest;

namespace
{

// Sample pass shared by the tests, with in.o left unset on purpose or not, so the expected texts
// show what an empty third name part gives. The comment text is expected in the journal's COMM
// column but not among the cells read back from the sheet.
paperpass::Input input(const QString& plate = QStringLiteral("А123ВС"))
{
    paperpass::Input in;
    in.plate = plate;
    in.mark = QStringLiteral("КАМАЗ");
    in.f = QStringLiteral("Иванов");
    in.i = QStringLiteral("Петр");
    in.comment = QStringLiteral("Тр.средство из черного списка! рейс");
    in.start = QDateTime(QDate(2025, 3, 15), QTime(9, 5));
    in.end = QDateTime(QDate(2025, 3, 15), QTime(18, 0));
    in.kpp = QStringLiteral("КПП-1");
    in.purpose = QStringLiteral("Склад");
    return in;
}

// Copies into the printing view the same values the journal gets, with the purpose as a department
// destination. No pass number is set here: it is drawn inside issue(), which has to add it before
// the sheet is filled.
desk::PaperPassView view(const paperpass::Input& in)
{
    desk::PaperPassView v;
    v.start = in.start;
    v.end = in.end;
    v.f = in.f;
    v.i = in.i;
    v.o = in.o;
    v.mark = in.mark;
    v.plate = in.plate;
    v.dest = desk::PaperPassView::Dest::Department;
    v.destName = in.purpose;
    return v;
}

} // namespace

// One desk and one office process serve the whole class, so state left behind by a test reaches
// the next. Qt Test runs the slots in declaration order, and issuedAndPrinted must stay the first
// to issue a pass because it expects number 1, while init() empties the table without resetting
// the number generator.
class TstPaperPass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void issuedAndPrinted();
    void printedWithoutHeaderOrFooter();
    void formNumberStored();
    void noPrinter();
    void noPrinterAsksFirst_data();
    void noPrinterAsksFirst();
    void journalFailure();
    void missingTemplate();
    void secondPassAsks();

private:
    std::unique_ptr<Desk> m_desk;
    // Declared before m_excel, which is constructed from it, so that it is destroyed after it.
    printing::LibreOfficeStarter m_starter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    QStringList m_printed; // area, then the cells read back
    // Path of the working copy, noted by the print callback while the file exists and checked
    // again once issue() has returned.
    QString m_copySeen;
};

// Converts the template source into the file that issue() looks for under the desk's ExeDir, so it
// must succeed before any pass can be filled. The workbook is closed again because later tests
// expect an open workbook count of 0.
void TstPaperPass::initTestCase()
{
    m_desk = std::make_unique<Desk>();
    m_excel = std::make_unique<printing::ExcelTemplateReport>(m_starter, printing::ReleaseKind::Quit);
    QVERIFY(m_excel->ensureStarted());
    const QString source = QFINDTESTDATA("../../../vehicles/templates/Template_AutoCard.fods");
    QVERIFY(!source.isEmpty());
    auto wb = m_excel->Excel().open(source);
    wb->saveAs(paperpass::templatePath(m_desk->session.ExeDir));
    wb->close();
}

// Runs before each test function and each data row, so row counts and exact message lists start
// from nothing.
void TstPaperPass::init()
{
    exec(m_desk->d(), QStringLiteral("delete from CARDLOG_AUTO"));
    m_desk->messages.clear();
    m_printed.clear();
}

void TstPaperPass::issuedAndPrinted()
{
    Desk& f = *m_desk;
    // The callback stands in for the printer and runs inside issue(), while the filled copy is
    // still open and on disk. That is the only moment when its cells and its file can be
    // inspected.
    paperpass::Printing p{*m_excel, [this, &f](printing::Sheet& sheet, const QString& area) {
                              m_printed << area;
                              // The empty view is enough here: only the row and column of each
                              // cell are used, and the text comes from the sheet itself.
                              for (const desk::Cell& c : desk::paperCells({}))
                                  m_printed << sheet.cellText(c.row, c.column);
                              m_copySeen = paperpass::copyPath(f.session.ExeDir, QStringLiteral("А123ВС"));
                              // A failed QVERIFY in the lambda leaves only the lambda. The failure
                              // is recorded, but issue() carries on.
                              QVERIFY(QFile::exists(m_copySeen));
                          }};
    const paperpass::Input in = input();
    const paperpass::Issued issued = paperpass::issue(f.d(), f.session, f.clock, f.messages, p, in, view(in));
    QCOMPARE(issued.number, QStringLiteral("1"));
    QVERIFY(issued.printed);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Бумажный пропуск выдан.")});
    // The area comes first, then the cells in paperCells() order. "Иванов", "Петр" and an empty
    // third part become "Иванов П. .", the last dot standing alone. The empty string is a cell
    // that must read back blank.
    QCOMPARE(m_printed, (QStringList{QStringLiteral("A1:E19"), QStringLiteral("пропуск № 1"),
                                     QStringLiteral("15.03.2025 09:05"), QStringLiteral("15.03.2025 18:00"),
                                     QStringLiteral("Иванов П. ."), QStringLiteral("КАМАЗ"),
                                     QStringLiteral("А123ВС"), QString(), QStringLiteral("Склад")}));
    QVERIFY(!QFile::exists(m_copySeen));
    // Unlike the sheet, the journal keeps the first name in full; the space after "Петр" is the
    // separator before the empty third part. BLANK is null because the input has no form number.
    QCOMPARE(
        dump(f.d(), QStringLiteral("select TP, NUMBER_, NUM, MARK, FIO_DR, CLI_N, CARDCODE, ORG_ID, BLANK, "
                                   "PLANT_ID, KPP, COMM, PURPOSE, FIO_OWN, COD_PART from CARDLOG_AUTO")),
        QStringList{QStringLiteral("0|1|А123ВС|КАМАЗ|Иванов Петр |<null>|<null>|<null>|<null>|0|КПП-1|"
                                   "Тр.средство из черного списка! рейс|Склад|<null>|<null>")});
}

// The page as printed: the pass alone, without the sheet's name on top nor
// a page number below.
void TstPaperPass::printedWithoutHeaderOrFooter()
{
    Desk& f = *m_desk;
    QString text;
    paperpass::Printing p{*m_excel, [&](printing::Sheet&, const QString&) {
                              printing::Spreadsheet& office = m_excel->Excel();
                              // The index equal to the count picks the last workbook in the list,
                              // which is the copy being printed. The text has to be taken here,
                              // since the copy is gone after issue() returns.
                              text = testsupport::printedText(*office.workbook(office.workbookCount()));
                          }};
    const paperpass::Input in = input();
    const paperpass::Issued issued = paperpass::issue(f.d(), f.session, f.clock, f.messages, p, in, view(in));
    QVERIFY(issued.printed);
    QVERIFY2(text.contains(QStringLiteral("пропуск № ") + issued.number), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("А123ВС")), qPrintable(text));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        l = l.trimmed();
    // On a list, contains() compares whole lines and respects case, so a line that is just
    // "Пропуск" fails while "пропуск № 1" is allowed. This is why the lines are trimmed first.
    QVERIFY2(!lines.contains(QStringLiteral("Пропуск")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Page")) && !text.contains(QStringLiteral("Страница")),
             qPrintable(text));
    // The template's own heading must be the very first line, which catches a header with any
    // other text too.
    QCOMPARE(lines.first(), QStringLiteral("Служба безопасности предприятия"));
}

// The form number is typed as text but stored as a number: "0042" gives 42, dropping the leading
// zeros, and an empty text gives no value rather than 0. Only the row built by journalRow() is
// examined; the table is not read.
void TstPaperPass::formNumberStored()
{
    Desk& f = *m_desk;
    paperpass::Input in = input();
    in.blank = QStringLiteral("0042");
    db::Transaction tr(f.d());
    QCOMPARE(paperpass::journalRow(in, QStringLiteral("7"), f.session, f.clock.now()).blank, 42);
    in.blank.clear();
    QVERIFY(!paperpass::journalRow(in, QStringLiteral("7"), f.session, f.clock.now()).blank);
    tr.commit();
}

// A printing failure comes after the journal row is written, so the pass still counts as issued:
// the number is returned and the row stays, with only printed left false. The copy must be closed
// and deleted on this path as well.
void TstPaperPass::noPrinter()
{
    Desk& f = *m_desk;
    paperpass::Printing p{*m_excel, paperpass::defaultPrinter()};
    const paperpass::Input in = input();
    const paperpass::Issued issued = paperpass::issue(f.d(), f.session, f.clock, f.messages, p, in, view(in));
    QVERIFY(!issued.number.isEmpty());
    QVERIFY(!issued.printed);
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY2(f.messages.last().startsWith(QStringLiteral("Ошибка печати! ")), qPrintable(f.messages.last()));
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 1);
    QVERIFY(!QFile::exists(paperpass::copyPath(f.session.ExeDir, in.plate)));
    QCOMPARE(m_excel->Excel().workbookCount(), 0);
}

// No printer: the operator is told and offered the set-up before anything
// is written. Declined: no row, no number drawn, nothing printed; a printer
// chosen there takes the pass.
void TstPaperPass::noPrinterAsksFirst_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("set-up declined") << false;
    QTest::newRow("printer chosen") << true;
}

void TstPaperPass::noPrinterAsksFirst()
{
    QFETCH(bool, chosen);
    Desk& f = *m_desk;
    passprint::RecordingPassPrinter printer;
    printer.present = false;
    printer.chooseOnSetup = chosen;
    // paperPrinting() adds the question about a missing printer, and the last argument replaces
    // the actual printing, so a recorded area means that the pass got that far.
    paperpass::Printing p =
        passprint::paperPrinting(*m_excel, printer, f.messages, nullptr,
                                 [this](printing::Sheet&, const QString& area) { m_printed << area; });
    // A step of 0 reads the generator's current value without advancing it.
    const QString generator = QStringLiteral("select gen_id(GEN_AUTO_BP_NUM, 0) from RDB$DATABASE");
    const qint64 last = value(f.d(), generator).toLongLong();
    const paperpass::Input in = input();
    const paperpass::Issued issued = paperpass::issue(f.d(), f.session, f.clock, f.messages, p, in, view(in));
    QCOMPARE(printer.setups, 1);
    if (!chosen) {
        QVERIFY(issued.number.isEmpty());
        QCOMPARE(f.messages.texts(), QStringList{passprint::noPrinterText()});
        QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
        // Firebird does not roll generators back with a transaction, so an unchanged value shows
        // that no number was drawn at all, not merely that the row was undone.
        QCOMPARE(value(f.d(), generator).toLongLong(), last);
        QVERIFY(m_printed.isEmpty());
    } else {
        QVERIFY(issued.printed);
        // Compared with the value read beforehand, as earlier tests have already used numbers: if
        // last is 3, this pass must get 4.
        QCOMPARE(issued.number, QString::number(last + 1));
        QCOMPARE(f.messages.texts(),
                 (QStringList{passprint::noPrinterText(), QStringLiteral("Бумажный пропуск выдан.")}));
        QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 1);
        QCOMPARE(m_printed, QStringList{QStringLiteral("A1:E19")});
    }
    QVERIFY(!QFile::exists(paperpass::copyPath(f.session.ExeDir, in.plate)));
}

// The input differs from the default only in its plate, and with it the journal write fails. The
// callback must then never run, since a pass without a journal row may not be printed, and an
// empty number tells the caller that nothing was issued.
void TstPaperPass::journalFailure()
{
    Desk& f = *m_desk;
    bool printed = false;
    paperpass::Printing p{*m_excel, [&](printing::Sheet&, const QString&) { printed = true; }};
    const paperpass::Input in = input(QStringLiteral("СБОЙ"));
    QVERIFY(paperpass::issue(f.d(), f.session, f.clock, f.messages, p, in, view(in)).number.isEmpty());
    QVERIFY(!printed);
    QVERIFY2(f.messages.last().startsWith(QStringLiteral("Ошибка записи в архив! ")),
             qPrintable(f.messages.last()));
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
    QVERIFY(!QFile::exists(paperpass::copyPath(f.session.ExeDir, in.plate)));
    QCOMPARE(m_excel->Excel().workbookCount(), 0);
}

void TstPaperPass::missingTemplate()
{
    Desk& f = *m_desk;
    // A copy of the session, so that the changed folder does not affect the shared desk or the
    // template prepared in initTestCase().
    TOperatorSession elsewhere = f.session;
    elsewhere.ExeDir = QDir::tempPath() + QStringLiteral("/no-such-folder/");
    paperpass::Printing p{*m_excel, paperpass::defaultPrinter()};
    const paperpass::Input in = input();
    QVERIFY(paperpass::issue(f.d(), elsewhere, f.clock, f.messages, p, in, view(in)).number.isEmpty());
    // The exact list matters: the default printer would add its own error here, so a single
    // message shows that the template is checked before printing is tried.
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Шаблон пропуска (Template_AutoCard.xls) не найден!")});
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
}

// Issues a pass, then asks about the same plate and mark as a second issue would. The row from the
// first pass has to be in the journal for CheckNoReturn() to find it.
void TstPaperPass::secondPassAsks()
{
    Desk& f = *m_desk;
    paperpass::Printing p{*m_excel, [](printing::Sheet&, const QString&) {}};
    const paperpass::Input in = input();
    const QString number = paperpass::issue(f.d(), f.session, f.clock, f.messages, p, in, view(in)).number;
    QVERIFY(!number.isEmpty());
    QStringList lines;
    // Replaces showing the dialog: keeps its lines for the checks below and answers Cancel, which
    // must make CheckNoReturn() return false.
    f.autoDM.execMess = [&](TFMess& mess) {
        lines = mess.lines();
        return int(TFMess::Cancel);
    };
    QVERIFY(!f.autoDM.CheckNoReturn(in.plate, in.mark));
    QCOMPARE(lines.size(), 2);
    // The space after the number closes it off, so that number 1 is not matched by a line about
    // pass 12.
    QVERIFY(lines.last().startsWith(QStringLiteral("Бумажный пропуск № ") + number + QLatin1Char(' ')));
}

QTEST_MAIN(TstPaperPass)
#include "tst_paperpass.moc"
