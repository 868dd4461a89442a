// The paper guest pass with a headless office and a recorded print step:
// the journal row, the request completed and used in the same transaction,
// the cells read back at printing, the printed page without the office's
// header and footer, consecutive numbers, the blank number, and the failures that write nothing, print
// nothing and leave no copy.

#include "guestdesksupport.h"
#include "paperpasssupport.h"

#include "passprint/paperprinter.h"
#include "passprint/printcard.h"
#include "passprint/printer.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/timefield.h"
#include "visitors/desk/paperpass.h"

#include <QFile>
#include <QTest>

using namespace guesttest;

// Issues guest passes through guestpaper::issueByRequest against a schema database and an office
// started once, with a callback in place of the real printing. init() rebuilds the cards and
// requests before each test, input() builds what the desk would pass, and recording() supplies a
// print step that notes what the sheet holds at that moment. The refusal tests take footprint()
// before and after the issue and compare the two, and also check what the operator was told. The
// database, station and office are shared by the tests, so a test that changes the session or the
// template file has to put it back itself.
class TstGuestPaperPass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void issuedAndPrinted();
    void printedWithoutHeaderOrFooter();
    void consecutiveNumbers();
    void blankNumber_data();
    void blankNumber();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void missingTemplate();
    void noOffice();
    void noPrinterAsksFirst_data();
    void noPrinterAsksFirst();
    void failingJournal();
    void photoHeldElsewhereIsBusy();
    void usedMeanwhile();
    void destinationFromTheRequest();

private:
    guestpaper::RequestPaper input(int card, int request);
    guestpaper::Printing recording();
    QStringList footprint();

    // Members are destroyed in reverse order, so the report goes before the starter it was built
    // from, and the station before the database it works on. Keep this order when adding members.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_st;
    printing::LibreOfficeStarter m_starter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    // Grows with each print and is emptied only by init(), so a second pass in the same test
    // follows the first one's entries.
    QStringList m_printed; // the area, then the cells read back
    // Replaced at each print, not appended: it holds the file copies seen during the latest print
    // step.
    QStringList m_copiesAtPrint;
};

void TstGuestPaperPass::initTestCase()
{
    m_t = coretest::schemaDb();
    m_st = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
    // The program folder is pointed at the test database's own folder. The template is saved there
    // below, and copiesLeft() looks there for forgotten copies.
    m_st->session.ExeDir = m_t->folder() + QLatin1Char('/');
    prepare(m_st->d());
    // Makes the database itself refuse one journal row, chosen by surname: request 106 carries
    // Сбой, so failingJournal() meets an error in the insert while other surnames pass. The
    // exception must already exist when the trigger is created.
    exec(m_st->d(), QStringLiteral("create trigger T_CARDLOG_REFUSE for CARDLOG active before insert as "
                                   "begin if (new.FAMNAME = 'Сбой') then exception E_TEST_REFUSED; end"));
    m_excel = std::make_unique<printing::ExcelTemplateReport>(m_starter, printing::ReleaseKind::Quit);
    // A failed check in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // without a started office.
    QVERIFY(m_excel->ensureStarted());
    const QString source = QFINDTESTDATA("../../../visitors/templates/Template_GuestCard.fods");
    QVERIFY(!source.isEmpty());
    guesttest::saveGuestTemplate(m_excel->Excel(), source, m_st->session.ExeDir);
}

// Qt Test calls this before each test function and each data row, so numbers, messages and printed
// cells from one row cannot reach the next. The session is not reset here.
void TstGuestPaperPass::init()
{
    db::Database& d = m_st->d();
    for (const char* table : {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "PHOTOTAB", "CLIGRPIN",
                              "BP_REQUEST", "BP_BLACK_LIST", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    addCard(d, 1);
    addRequest(d, {.n = 101, .applier = 77});
    // Repeated, so the same request can be issued twice in a row, as consecutiveNumbers() does.
    addRequest(d, {.n = 104, .repeated = 1});
    // No given name, patronymic or passport: the operator has to type them, and the issue is
    // expected to write them back into the request.
    addRequest(d, {.n = 105, .s = QString(), .m = QString(), .passport = QVariant()});
    addRequest(d, {.n = 106, .f = QStringLiteral("Сбой")});
    // Addressed to an outside organisation and without an enterprise (plant 0), for
    // destinationFromTheRequest().
    addRequest(d, {.n = 107, .indication = QStringLiteral("0"), .appDept = Org, .plant = 0});
    m_st->messages.clear();
    m_st->messages.answers.clear();
    m_st->sent.clear();
    m_printed.clear();
    m_copiesAtPrint.clear();
}

// Takes the card, request and typed fields of the plastic card's input and adds what only the
// paper pass needs: a start and a blank number. The leading zeros of 0042 are deliberate input for
// the journal check, which expects 42.
guestpaper::RequestPaper TstGuestPaperPass::input(int card, int request)
{
    const guestdesk::RequestIssue base = m_st->input(card, request);
    guestpaper::RequestPaper in;
    in.card = base.card;
    in.request = base.request;
    in.typed = base.typed;
    in.startDate = QDate(2025, 3, 15);
    in.startTime = QTime(9, 0);
    in.blank = QStringLiteral("0042");
    return in;
}

// The callback holds the test object and a reference to the running office, so the returned value
// may be copied or outlive this call. Each print adds seven entries: the area, five cells from
// guestpaper::cells() and the destination.
guestpaper::Printing TstGuestPaperPass::recording()
{
    return {*m_excel, [this](printing::Sheet& sheet, const QString& area) {
                m_printed << area;
                // Called with empty values because only the row and column of each cell matter
                // here; the text is read from the sheet, so the test sees what was really put
                // there.
                for (const guestpaper::Cell& c : guestpaper::cells({}))
                    m_printed << sheet.cellText(c.row, c.column);
                // Row 10, column 3 holds the destination. It is read last so that tests can find
                // it with m_printed.last().
                m_printed << sheet.cellText(10, 3);
                // Must be looked up inside the print step: the working copy exists only while the
                // pass is being made and is gone once the issue returns.
                m_copiesAtPrint = copiesLeft(m_st->session.ExeDir);
            }};
}

// A flat text picture of the tables an issue could change, read through the desk's own connection.
// Two equal pictures mean that a refused issue left no row, no used request and no changed card.
// LOGTAB is compared by row count alone, so a changed log row would go unnoticed.
QStringList TstGuestPaperPass::footprint()
{
    QStringList out;
    for (const char* sql :
         {"select N, F_NAME, LEVEL_KD, DATE_KD, PURPOSE from CLITAB order by N", "select * from CLI_EXPIRE",
          "select * from CARDLOG order by N", "select * from DBCMDS", "select count(*) from LOGTAB",
          "select N, S_NAME, M_NAME, PASSPORT, USE_DT from BP_REQUEST "
          "order by N",
          "select CLI_N, STS from CLIGRPIN", "select TAB_ID, REC_ID from PHOTOTAB"})
        out << dump(m_st->d(), QString::fromUtf8(sql));
    return out;
}

void TstGuestPaperPass::issuedAndPrinted()
{
    db::Database& d = m_st->d();
    guestpaper::RequestPaper in = input(1, 105);
    // The spaces around the name and passport are part of the test: the printed cells, the journal
    // and the request must all have them trimmed.
    in.typed.s = QStringLiteral(" Иван ");
    in.typed.m = QStringLiteral("Иванович");
    in.typed.passport = QStringLiteral("4500 654321 ");
    const QStringList cardRows = dump(d, QStringLiteral("select * from CLITAB"));
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    const guestpaper::Issued issued = guestpaper::issueByRequest(desk, p, in, {});
    QVERIFY(issued.printed);
    const QString number = issued.number;
    QCOMPARE(m_st->messages.texts(), QStringList{guestpaper::issuedText()});
    QCOMPARE(m_printed, (QStringList{QStringLiteral("A1:E16"), QStringLiteral("Разовый пропуск № ") + number,
                                     QStringLiteral("15.03.2025 09:00"), QStringLiteral("15.03.2025 19:00"),
                                     QStringLiteral("Иванов Иван Иванович"), QStringLiteral("4500 654321"),
                                     QStringLiteral("Цех")}));
    // Exactly one copy, named after the visitor, is open at printing, and the next check finds
    // none afterwards.
    QCOMPARE(m_copiesAtPrint.size(), 1);
    QVERIFY(m_copiesAtPrint[0].startsWith(QStringLiteral("Временный пропуск_Иванов_")));
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());

    // The pass number stands in CARDCODE where a plastic card would have its code, and CARDNUM
    // holds the word NoCard. DT and the request's USE_DT below must both equal the station's
    // clock, so one moment is recorded in both tables.
    QCOMPARE(
        dump(d, QStringLiteral(
                    "select DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, "
                    "REASON_ID, NICKNAME, DEPARTMENT_ID, ORG_ID, WRPHONE, PLANT_ID, COMM, COMP, BLANK, "
                    "FIO_APPLIER, DT_RETURN from CARDLOG")),
        QStringList{m_st->clock.at.toString(Qt::ISODateWithMs) +
                    QStringLiteral("|Ромашка|Иванов|Иван|Иванович|NoCard|%1|2|105|petrov|10|<null>|W|1|к "
                                   "директору|bp-1|42|<null>|<null>")
                        .arg(number)});
    // The request had these three fields empty; they now hold the trimmed typed values, and USE_DT
    // marks it used.
    QCOMPARE(dump(d, QStringLiteral("select S_NAME, M_NAME, PASSPORT, USE_DT from BP_REQUEST where N=105")),
             QStringList{QStringLiteral("Иван|Иванович|4500 654321|") +
                         m_st->clock.at.toString(Qt::ISODateWithMs)});
    // The card is not touched.
    QCOMPARE(dump(d, QStringLiteral("select * from CLITAB")), cardRows);
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 0);
    QCOMPARE(count(d, QStringLiteral("select count(*) from CLI_EXPIRE")), 0);
    QVERIFY(m_st->sent.isEmpty());
}

// The page as printed: the pass alone, without the sheet's name on top nor
// a page number below.
void TstGuestPaperPass::printedWithoutHeaderOrFooter()
{
    QString text;
    guestpaper::Printing p{*m_excel, [&](printing::Sheet&, const QString&) {
                               printing::Spreadsheet& office = m_excel->Excel();
                               // Workbooks are counted from one, so the count is also the index of
                               // the last one opened, which is the pass's copy. The text has to be
                               // taken here, while that copy is still open.
                               text = testsupport::printedText(*office.workbook(office.workbookCount()));
                           }};
    CardDesk desk = m_st->env();
    const guestpaper::Issued issued = guestpaper::issueByRequest(desk, p, input(1, 104), {});
    QVERIFY(issued.printed);
    QVERIFY2(text.contains(QStringLiteral("Разовый пропуск № ") + issued.number), qPrintable(text));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        l = l.trimmed();
    // Compares whole trimmed lines, so the sheet's name is found only when it stands alone, as a
    // header would print it, and not inside a longer line of the pass.
    QVERIFY2(!lines.contains(QStringLiteral("Пропуск")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Page")) && !text.contains(QStringLiteral("Страница")),
             qPrintable(text));
    // The pass's own heading must be the first line, which rules out any other text printed above
    // it.
    QCOMPARE(lines.first(), QStringLiteral("Служба безопасности предприятия"));
}

void TstGuestPaperPass::consecutiveNumbers()
{
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    const guestpaper::Issued a = guestpaper::issueByRequest(desk, p, input(1, 104), {});
    const guestpaper::Issued b = guestpaper::issueByRequest(desk, p, input(1, 104), {});
    QVERIFY(a.printed && b.printed);
    QCOMPARE(b.number.toInt(), a.number.toInt() + 1);
    QCOMPARE(dump(m_st->d(), QStringLiteral("select CARDNUM, CARDCODE from CARDLOG order by N")),
             (QStringList{QStringLiteral("NoCard|") + a.number, QStringLiteral("NoCard|") + b.number}));
    // Seven entries per print put the first pass at 0 to 6 and the second pass's area at 7, so
    // index 8 is the second pass's title line.
    QCOMPARE(m_printed.value(8), QStringLiteral("Разовый пропуск № ") + b.number);
}

// Only an empty blank number raises the question, so the answer column matters in the first two
// rows alone. Spaces count as empty, and " 17 " is stored as 17.
void TstGuestPaperPass::blankNumber_data()
{
    QTest::addColumn<QString>("blank");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("stored"); // "-": nothing written
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("empty, go on") << "  " << true << "<null>"
                                  << QStringList{guestpaper::blankQuestion(), guestpaper::issuedText()};
    QTest::newRow("empty, stop") << "" << false << "-" << QStringList{guestpaper::blankQuestion()};
    QTest::newRow("digits") << " 17 " << true << "17" << QStringList{guestpaper::issuedText()};
    QTest::newRow("letter") << "x" << true << "-" << QStringList{guestpaper::blankDigitsText()};
    QTest::newRow("sign") << "-5" << true << "-" << QStringList{guestpaper::blankDigitsText()};
    // Digits only, yet it is refused with the same text as a letter: eleven digits are too many
    // for a blank number.
    QTest::newRow("too long") << "99999999999" << true << "-" << QStringList{guestpaper::blankDigitsText()};
}

void TstGuestPaperPass::blankNumber()
{
    QFETCH(QString, blank);
    QFETCH(bool, answer);
    QFETCH(QString, stored);
    QFETCH(QStringList, texts);
    guestpaper::RequestPaper in = input(1, 101);
    in.blank = blank;
    m_st->messages.answers = {answer ? IMessages::Answer::Yes : IMessages::Answer::No};
    const QStringList before = footprint();
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    const guestpaper::Issued issued = guestpaper::issueByRequest(desk, p, in, {});
    QCOMPARE(m_st->messages.texts(), texts);
    // Both a declined question and a bad number must stop before the journal and the printer, with
    // no pass number returned.
    if (stored == QLatin1String("-")) {
        QVERIFY(issued.number.isEmpty());
        QCOMPARE(footprint(), before);
        QVERIFY(m_printed.isEmpty());
    } else {
        QCOMPARE(dump(m_st->d(), QStringLiteral("select BLANK from CARDLOG")), QStringList{stored});
    }
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

void TstGuestPaperPass::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    QTest::newRow("no card") << "card" << guestdesk::noCardText();
    QTest::newRow("no request") << "request" << guestdesk::noRequestText();
    QTest::newRow("surname") << "surname" << guestdesk::surnameText();
    QTest::newRow("start time") << "start" << guestpaper::startTimeText();
    QTest::newRow("end time") << "end" << guestpaper::endTimeText();
    QTest::newRow("expired") << "expired" << guestdesk::expiredText();
}

void TstGuestPaperPass::refusalsWriteNothing()
{
    QFETCH(QString, what);
    QFETCH(QString, text);
    guestpaper::RequestPaper in = input(1, 101);
    if (what == QLatin1String("card"))
        in.card = {};
    else if (what == QLatin1String("request"))
        in.request.reset();
    else if (what == QLatin1String("surname"))
        in.typed.f = QStringLiteral("ИВАНОВ");
    else if (what == QLatin1String("start"))
        in.startTime = timefield::read(QStringLiteral("25:00")).time;
    else if (what == QLatin1String("end"))
        in.typed.endTime = timefield::read(QStringLiteral("9:75")).time;
    else
        in.typed.endTime = QTime(10, 0);
    const QStringList before = footprint();
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    QVERIFY(guestpaper::issueByRequest(desk, p, in, {}).number.isEmpty());
    QCOMPARE(m_st->messages.texts(), QStringList{text});
    QCOMPARE(footprint(), before);
    QVERIFY(m_printed.isEmpty());
}

void TstGuestPaperPass::missingTemplate()
{
    const QString path = guestpaper::templatePath(m_st->session.ExeDir);
    const QString aside = path + QStringLiteral(".aside");
    QVERIFY(QFile::rename(path, aside));
    const QStringList before = footprint();
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    const guestpaper::Issued issued = guestpaper::issueByRequest(desk, p, input(1, 101), {});
    // The template is put back before any check on the result, because a failing QVERIFY or
    // QCOMPARE leaves the function at once and the later tests would then run without it.
    QVERIFY(QFile::rename(aside, path));
    QVERIFY(issued.number.isEmpty());
    QCOMPARE(m_st->messages.texts(),
             QStringList{QStringLiteral("Шаблон пропуска (Template_GuestCard.xls) не найден!")});
    QCOMPARE(footprint(), before);
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

void TstGuestPaperPass::noOffice()
{
    // A separate report with a starter that provides no office; the shared m_excel stays running
    // for the other tests.
    printing::NoOfficeStarter none;
    printing::ExcelTemplateReport excel(none, printing::ReleaseKind::Quit);
    guestpaper::Printing p{excel, [this](printing::Sheet&, const QString& area) { m_printed << area; }};
    const QStringList before = footprint();
    CardDesk desk = m_st->env();
    QVERIFY(guestpaper::issueByRequest(desk, p, input(1, 101), {}).number.isEmpty());
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Нет связи с MS Excel!")});
    QCOMPARE(footprint(), before);
    QVERIFY(m_printed.isEmpty());
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

// No printer: the operator is told and offered the set-up before anything
// is written. Declined: no row, no number drawn, nothing printed; a printer
// chosen there takes the pass.
void TstGuestPaperPass::noPrinterAsksFirst_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("set-up declined") << false;
    QTest::newRow("printer chosen") << true;
}

void TstGuestPaperPass::noPrinterAsksFirst()
{
    QFETCH(bool, chosen);
    db::Database& d = m_st->d();
    // The print step taken from the temporary recording() refers to the test object, not to that
    // temporary. The paper used below belongs to this object, which therefore has to live through
    // the issue.
    AbsentPrinter none(*m_excel, m_st->messages, recording().print, chosen);
    guestpaper::Printing& p = none.paper;
    const QStringList before = footprint();
    // The last number is read beforehand to show when numbers are drawn: after a declined set-up
    // it is unchanged, and with a chosen printer the pass gets exactly the next one.
    const qint64 last = lastPassNumber(d);
    CardDesk desk = m_st->env();
    const guestpaper::Issued issued = guestpaper::issueByRequest(desk, p, input(1, 101), {});
    QCOMPARE(none.printer.setups, 1);
    if (!chosen) {
        QVERIFY(issued.number.isEmpty());
        QCOMPARE(m_st->messages.texts(), QStringList{passprint::noPrinterText()});
        QCOMPARE(footprint(), before);
        QCOMPARE(lastPassNumber(d), last);
        QVERIFY(m_printed.isEmpty());
    } else {
        QVERIFY(issued.printed);
        QCOMPARE(issued.number, QString::number(last + 1));
        QCOMPARE(m_st->messages.texts(), (QStringList{passprint::noPrinterText(), guestpaper::issuedText()}));
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 1);
        QCOMPARE(m_printed.value(0), QStringLiteral("A1:E16"));
    }
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

void TstGuestPaperPass::failingJournal()
{
    const QStringList before = footprint();
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    const guestpaper::Issued issued = guestpaper::issueByRequest(desk, p, input(1, 106), {});
    QVERIFY(issued.number.isEmpty());
    QCOMPARE(m_st->messages.shown.size(), 1);
    // Only the beginning is compared, since the database's own error text follows it.
    QVERIFY2(m_st->messages.last().startsWith(QStringLiteral("Ошибка записи в архив! ")),
             qPrintable(m_st->messages.last()));
    QCOMPARE(footprint(), before);
    QVERIFY(m_printed.isEmpty());
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

// Another desk writes the request's photo row and has not committed: the
// pass is told as a busy card operation, in Russian; nothing is written or
// printed.
void TstGuestPaperPass::photoHeldElsewhereIsBusy()
{
    const auto other = m_t->connect();
    // This transaction stays open across the issue, so the desk runs into the uncommitted photo
    // row of request 101.
    db::Transaction held(*other);
    held.start();
    db::Query(held, QStringLiteral("insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (2, 101, 'other')"))
        .exec();
    guestpaper::RequestPaper in = input(1, 101);
    in.photo = {guestdesk::Photo::Store, QByteArray("\xFF\xD8jpeg")};
    const QStringList before = footprint();
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    QVERIFY(guestpaper::issueByRequest(desk, p, in, {}).number.isEmpty());
    QCOMPARE(m_st->messages.texts(), QStringList{CardChange::busyText()});
    QCOMPARE(m_st->messages.shown.first().kind, IMessages::Kind::Warning);
    // Rolled back before the last comparison, so any photo row found there could only come from
    // the desk.
    held.rollback();
    QCOMPARE(footprint(), before);
    QVERIFY(m_printed.isEmpty());
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

void TstGuestPaperPass::usedMeanwhile()
{
    // The input is built before the request is marked used, as when another desk uses it while
    // this window is open. The issue must go by the table, not by the request it was handed.
    const guestpaper::RequestPaper in = input(1, 101);
    exec(m_st->d(), QStringLiteral("update BP_REQUEST set USE_DT='2025-03-15 10:00' where N=101"));
    const QStringList before = footprint();
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    QVERIFY(guestpaper::issueByRequest(desk, p, in, {}).number.isEmpty());
    QCOMPARE(m_st->messages.texts(), QStringList{guestdesk::usedText()});
    QCOMPARE(footprint(), before);
    QVERIFY(m_printed.isEmpty());
    QVERIFY(copiesLeft(m_st->session.ExeDir).isEmpty());
}

void TstGuestPaperPass::destinationFromTheRequest()
{
    // A request to an outside organisation, issued without "Заполнить поля":
    // the pass and its row name the organisation, not a department.
    db::Database& d = m_st->d();
    // The operator has an enterprise and the request has none. The journal row is expected to keep
    // the request's 0, not take the operator's.
    m_st->session.OperPlantId = Plant;
    guestpaper::Printing p = recording();
    CardDesk desk = m_st->env();
    const guestpaper::Issued issued = guestpaper::issueByRequest(desk, p, input(1, 107), {});
    // Reset before the checks, since init() leaves the session alone and a failed check would
    // carry this enterprise into later tests.
    m_st->session.OperPlantId = 0;
    QVERIFY(issued.printed);
    QCOMPARE(m_printed.last(), QStringLiteral("Подрядчик"));
    QCOMPARE(dump(d, QStringLiteral("select DEPARTMENT_ID, ORG_ID, PLANT_ID from CARDLOG")),
             QStringList{QStringLiteral("<null>|%1|0").arg(Org)});
}

QTEST_MAIN(TstGuestPaperPass)
#include "tst_guestpaperpass.moc"
