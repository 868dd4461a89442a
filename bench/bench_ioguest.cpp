// The visitors' entries and exits report over a month of guest cards not
// given back: 50 cards issued on the 1st, the search bound at the month's
// end, 1,500,000 LOGTAB rows of the month (the fixture's table: no index on
// the card or the time), every fortieth a guest card's (37,500 event rows).
// The whole report into a headless office, against isql running the one
// statement that reads the same events (the report's event list over the
// span of its use windows, every card, by time), output discarded, plus the
// same cells written as one block into a copy of the template by the same
// office. Then the report at four times the cards and the events. Then a
// day of many small blocks: 3,000 passes with ten passages each (30,000
// events), against the same statement and the office writing the same
// cells with every block's merges and borders in one call each. Each
// measure is the best of three rounds, the rounds taken in turn so that a
// load on the machine falls on all of them.
//
// velcora_bench_ioguest [cards] [events] [passes]
//
// Prints the figures, then "ratio ioguest_onepass VALUE goal 1.5",
// "ratio ioguest_growth VALUE goal 5" and "ratio ioguest_blocks VALUE goal
// 1.5".

#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "reports/passages/passages.h"
#include "reports/visitors/repioguest.h"
#include "schema/schema.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "support/testdb.h"

#include "isqlscript.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>

namespace
{

QTextStream out(stdout);

constexpr int Rounds = 3;
// Every GuestShare-th event is a guest card's; the others go to 2,000 staff
// cards.
constexpr int GuestShare = 40;

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// The enterprise, department and checkpoint every fixture's passes name.
void fillPlace(db::Database& d)
{
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Завод')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (1, 'Цех', 2)"));
    d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN) values (1, 'Проходная', 101)"));
}

// Guest cards 1..cards (codes 5001..), issued on 1 March from 08:00 a
// second apart and never given back; staff cards from 100001. The events
// spread evenly from 1 March 09:00 to 31 March 21:00, two entries to an
// exit.
void fill(db::Database& d, int cards, int events)
{
    fillPlace(d);
    d.execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1; "
            "declare t timestamp = '2024-03-01 08:00'; begin "
            "while (i <= n) do begin "
            "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (:i, 5000 + :i, :i, 'x', 3); "
            "insert into CARDLOG (N, DT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, "
            "DEPARTMENT_ID, PLANT_ID, FIO_APPLIER) values (:i, :t + :i / 86400.0, 'Гость' || :i, 'Имя', "
            "'Отчество', 100 + :i, 5000 + :i, 1, 1, 2, "
            "'Петров П.П.'); "
            "i = i + 1; end end"),
        {cards});
    d.execute(
        QStringLiteral("execute block (n integer = ?, cards integer = ?, share integer = ?) as "
                       "declare i integer = 0; declare k integer; declare c integer; "
                       "declare t timestamp = '2024-03-01 09:00'; begin "
                       "while (i < n) do begin "
                       "k = (i - mod(i, share)) / share; "
                       "c = iif(mod(i, share) = 0, mod(k, cards) + 1, 100001 + mod(i, 2000)); "
                       "insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT) values "
                       "(0, :t + (:i * 30.5 / :n), 'E', iif(mod(:i, 3) = 0, 8, 7), 101, :c, "
                       "'Проходная', 'Карта ' || :c); i = i + 1; end end"),
        {events, cards, GuestShare});
}

// A day of many small blocks: passes 1..passes (codes 5001..) issued on
// 1 March from 07:00 five seconds apart, never given back; ten passages
// each, the first a minute after the issue, then every ten minutes, an
// entry and an exit in turn.
void fillDay(db::Database& d, int passes)
{
    fillPlace(d);
    d.execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1; declare k integer; "
            "declare t timestamp; begin "
            "while (i <= n) do begin "
            "t = dateadd(:i * 5 second to timestamp '2024-03-01 07:00'); "
            "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (:i, 5000 + :i, :i, 'x', 3); "
            "insert into CARDLOG (N, DT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, "
            "DEPARTMENT_ID, PLANT_ID, FIO_APPLIER) values (:i, :t, 'Гость' || :i, 'Имя', "
            "'Отчество', 100 + :i, 5000 + :i, 1, 1, 2, 'Петров П.П.'); "
            "k = 0; while (k < 10) do begin "
            "insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT) values "
            "(0, dateadd(60 + :k * 600 second to :t), 'E', 7 + mod(:k, 2), 101, :i, "
            "'Проходная', 'Карта ' || :i); k = k + 1; end "
            "i = i + 1; end end"),
        {passes});
}

struct Fixture {
    testsupport::TestDb db;
    QTemporaryDir exe;
    int cards = 0;
    int events = 0;
    bool day = false;     // the day of many small blocks
    int expectedLast = 0; // the report's last row
};

std::unique_ptr<Fixture> makeFixture(int cards, int events, bool day = false)
{
    auto f = std::make_unique<Fixture>();
    f->cards = cards;
    f->events = events;
    f->day = day;
    f->expectedLast = (day ? events : events / GuestShare) + 4;
    QElapsedTimer t;
    t.start();
    {
        auto database = f->db.connect();
        const QList<atscript::Failure> failures = firstrun::createPassOfficeSchema(*database);
        if (!failures.isEmpty())
            throw std::runtime_error(failures.first().error.toStdString());
        if (day)
            fillDay(*database, cards);
        else
            fill(*database, cards, events);
    }
    const std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    auto wb = office->open(QStringLiteral(VELCORA_SOURCE_DIR "/reports/templates/Template_IOGuest.fods"));
    wb->saveAs(f->exe.filePath(QString::fromUtf8(repioguest::TemplateName)));
    wb->close();
    office->release();
    out << cards << " cards, " << events << " LOGTAB rows, made in " << QString::number(seconds(t), 'f', 1)
        << " s" << Qt::endl;
    return f;
}

repioguest::Request requestOf(const Fixture& f)
{
    repioguest::Request r;
    r.d1 = QDate(2024, 3, 1);
    r.d2 = QDate(2024, 3, 1);
    r.dEnd = f.day ? QDate(2024, 3, 1) : QDate(2024, 3, 31);
    r.tEnd = QTime(23, 59);
    return r;
}

TOperatorSession sessionOf(const Fixture& f)
{
    TOperatorSession session;
    session.IsSuperAdmin = true;
    session.ExeDir = f.exe.path() + QLatin1Char('/');
    return session;
}

// Seconds of the whole report into an office started for it; with cells,
// the report's cells below the header are read back (untimed).
double wholeReport(const Fixture& f, QList<QVariantList>* cells = nullptr)
{
    auto database = f.db.connect();
    const TOperatorSession session = sessionOf(f);
    guestlog::VisitorJournal journal(*database, session, {{2, QStringLiteral("Завод")}});
    ScriptedMessages messages;
    printing::LibreOfficeStarter starter;
    printing::ExcelTemplateReport excel(starter);
    QElapsedTimer t;
    t.start();
    const std::unique_ptr<printing::Workbook> wb = repioguest::make(journal, excel, requestOf(f), messages);
    const double s = seconds(t);
    if (!wb || !messages.shown.isEmpty())
        throw std::runtime_error(
            ("the report failed " + (messages.shown.isEmpty() ? QString() : messages.shown.first().text))
                .toStdString());
    const std::unique_ptr<printing::Sheet> sheet = wb->sheet(1);
    const int last = sheet->lastUsedRow();
    const int expected = f.expectedLast;
    if (last != expected)
        out << "the report ends in row " << last << ", not " << expected << Qt::endl;
    if (cells)
        *cells = sheet->values(QStringLiteral("A5:H%1").arg(last));
    wb->close();
    excel.ReleaseExcel();
    return s;
}

// The one statement reading the events the report shows: its event list
// over the span of its use windows (from the first issue's minute to the
// bound), every card, by time.
QString onePassScript(const Fixture& f)
{
    const repioguest::Request r = requestOf(f);
    const QDateTime from(r.d1, QTime(f.day ? 7 : 8, 0));
    const QDateTime to = guestlog::afterMinute(QDateTime(r.dEnd, r.tEnd));
    return QStringLiteral("set heading off;\nout /dev/null;\n") +
           QString::fromUtf8(passages::sql::QScanHeadWithPoint) +
           QStringLiteral(
               "\nwhere (EV_N in (7,8,166,167))\nand (DT>='%1') and (DT<'%2')\norder by DT, N;\nout;\n")
               .arg(from.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                    to.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// Seconds of the report's cells written as one block into a copy of the
// template by an office started for it; with merged, each pass's block of
// several rows is then laid out as the report lays it, every block's
// ranges in one call of each kind.
double officeBlock(const Fixture& f, const QList<QVariantList>& cells, bool merged = false)
{
    QStringList plain;
    QStringList columns;
    if (merged) {
        // A block starts at a row with its card number (column B).
        QList<int> starts;
        for (qsizetype i = 0; i < cells.size(); ++i)
            if (cells.at(i).size() > 1 && !cells.at(i).at(1).isNull())
                starts << static_cast<int>(i);
        starts << static_cast<int>(cells.size());
        for (qsizetype b = 0; b + 1 < starts.size(); ++b) {
            const int top = starts.at(b) + 6;
            const int bottom = starts.at(b + 1) + 5;
            if (bottom == top)
                continue;
            plain << QStringLiteral("A%1:E%2").arg(top + 1).arg(bottom);
            for (const char* col : {"A", "B", "C", "D", "E"})
                columns << QStringLiteral("%1%2:%1%3").arg(QLatin1String(col)).arg(top).arg(bottom);
        }
    }
    QElapsedTimer t;
    t.start();
    const std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    const QString copy = f.exe.filePath(QStringLiteral("anchor.xls"));
    printing::copyTemplate(f.exe.filePath(QString::fromUtf8(repioguest::TemplateName)), copy);
    auto book = office->open(copy);
    auto sheet = book->sheet(1);
    sheet->setCell(1, 1, QStringLiteral("Входы-выходы посетителей"));
    sheet->copy(QStringLiteral("A5:H5"), QStringLiteral("A6:H%1").arg(cells.size() + 5));
    sheet->setValues(6, 1, cells);
    if (merged) {
        sheet->clearEach(plain);
        sheet->mergeEach(columns);
        sheet->setBordersEach(columns, printing::LineStyle::Continuous, printing::BorderWeight::Thin);
    }
    sheet->deleteCells(QStringLiteral("A5:H5"), printing::Shift::Up);
    book->close();
    office->release();
    return seconds(t);
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    const int events = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1500000;
    const int passes = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 3000;
    try {
        const std::unique_ptr<Fixture> one = makeFixture(cards, events);
        const std::unique_ptr<Fixture> four = makeFixture(cards * 4, events * 4);
        const std::unique_ptr<Fixture> day = makeFixture(passes, passes * 10, true);
        const QString onePass = onePassScript(*one);
        const QString dayPass = onePassScript(*day);
        QList<QVariantList> cells;
        QList<QVariantList> dayCells;
        double report1 = 1e9;
        double report4 = 1e9;
        double reportDay = 1e9;
        double read = 0;
        double block = 0;
        double dayRead = 0;
        double dayBlock = 0;
        for (int i = 0; i < Rounds; ++i) {
            report1 = std::min(report1, wholeReport(*one, i == 0 ? &cells : nullptr));
            report4 = std::min(report4, wholeReport(*four));
            reportDay = std::min(reportDay, wholeReport(*day, i == 0 ? &dayCells : nullptr));
            const double p = benchsupport::isqlScript(one->db.path(), onePass);
            const double b = officeBlock(*one, cells);
            if (i == 0 || p + b < read + block) {
                read = p;
                block = b;
            }
            const double dp = benchsupport::isqlScript(day->db.path(), dayPass);
            const double dbl = officeBlock(*day, dayCells, true);
            if (i == 0 || dp + dbl < dayRead + dayBlock) {
                dayRead = dp;
                dayBlock = dbl;
            }
        }
        out << "the whole report of " << cards << " cards: " << QString::number(report1 * 1000, 'f', 0)
            << " ms (" << cells.size() << " rows), of " << cards * 4
            << " cards: " << QString::number(report4 * 1000, 'f', 0) << " ms" << Qt::endl;
        out << "isql one statement " << QString::number(read * 1000, 'f', 0) << " ms, office block "
            << QString::number(block * 1000, 'f', 0) << " ms" << Qt::endl;
        out << "ratio ioguest_onepass " << QString::number(report1 / (read + block), 'f', 2) << " goal 1.5"
            << Qt::endl;
        out << "a day of " << passes << " passes: " << QString::number(reportDay * 1000, 'f', 0) << " ms ("
            << dayCells.size() << " rows); isql one statement " << QString::number(dayRead * 1000, 'f', 0)
            << " ms, office block with merges and borders " << QString::number(dayBlock * 1000, 'f', 0)
            << " ms" << Qt::endl;
        out << "ratio ioguest_growth " << QString::number(report4 / report1, 'f', 2) << " goal 5" << Qt::endl;
        out << "ratio ioguest_blocks " << QString::number(reportDay / (dayRead + dayBlock), 'f', 2)
            << " goal 1.5" << Qt::endl;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
