// The entries and exits report's reading (inout::collect) for a month of a
// department of 50 people with two departments below it, over 1,000,000
// LOGTAB rows of a year on 2,000 cards (the fixture's table: no index on
// the card or the time), beside isql on the same file running the same
// statements with their values (the department's people, each person's
// cards, each person's passages), output discarded. Both are warmed once;
// each measure is the best of its rounds. Then the whole report into a
// headless office against isql running the one statement that reads the
// same events (the month's entries and exits of every card) plus the same
// cells written as one block by the same office; and the whole report for a
// shop of four times the people (200) over the same log. The whole reports
// and that anchor are each the best of three rounds taken in turn.
//
// Prints the figures, then "ratio inout_month VALUE goal 1.5",
// "ratio inout_onepass VALUE goal 1.5" and "ratio inout_growth VALUE goal 5".
//
// velcora_bench_inout [rounds]

#include "core/data/TMainDM.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "reports/inout/inout.h"
#include "reports/passages/passages.h"
#include "schema/schema.h"
#include "shared/messages.h"
#include "support/testdb.h"

#include "isqlscript.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>

namespace
{

QTextStream out(stdout);

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

constexpr int Cards = 2000;
constexpr int Rows = 1000000;

// People 1..2000 each holding card i from 2023-01-01; people 1..50 in the
// department 10 (20), 11 (15) and 12 (15), 51..250 in the shop 30 (80), 31
// (60) and 32 (60), the others in department 20.
// Every tenth card changed hands on 2024-03-10: its first holding closed,
// a second one for the same person opened (two card lines). A year of
// passages from 2023-06-01, spread evenly over the cards.
void fill(db::Database& d)
{
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (10, 'Цех')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (11, 'Участок 1')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (12, 'Участок 2')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (20, 'Прочие')"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (10, null, 0)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (11, 10, 1)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (12, 10, 2)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (20, null, 1)"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (30, 'Цех 2')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (31, 'Участок 3')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (32, 'Участок 4')"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (30, null, 2)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (31, 30, 1)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (32, 30, 2)"));
    d.execute(QStringLiteral(
                  "execute block (n integer = ?) as declare i integer = 1; declare dep integer; begin "
                  "while (i <= n) do begin "
                  "dep = iif(i <= 20, 10, iif(i <= 35, 11, iif(i <= 50, 12, iif(i <= 130, 30, "
                  "iif(i <= 190, 31, iif(i <= 250, 32, 20)))))); "
                  "insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, M_NAME, CARD_STS, "
                  "DEPARTMENT_ID) values (:i, '1', :i, 'Фамилия' || :i, 'Имя', 'Отчество', 1, :dep); "
                  "if (mod(i, 10) = 0) then begin "
                  "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, CARD_STS) values "
                  "(gen_id(GEN_HIST_PCARD, 1), :i, :i + 100000, '2023-01-01', '2024-03-10 10:00', 1); "
                  "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) values "
                  "(gen_id(GEN_HIST_PCARD, 1), :i, :i, '2024-03-10 10:00:30', 1); end else "
                  "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) values "
                  "(gen_id(GEN_HIST_PCARD, 1), :i, :i, '2023-01-01', 1); "
                  "i = i + 1; end end"),
              {Cards});
    // Rows spread over 365 days; card i%2000+1 (every tenth also under its old number).
    d.execute(
        QStringLiteral(
            "execute block (n integer = ?, cards integer = ?) as declare i integer = 0; declare c integer; "
            "declare t timestamp = '2023-06-01 00:00'; begin "
            "while (i < n) do begin c = mod(i, cards) + 1; "
            "if (mod(c, 10) = 0 and mod(i, 3) = 0) then c = c + 100000; "
            "insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT) values "
            "(0, :t + (:i * 365.0 / :n), 'E', iif(mod(:i, 11) = 0, 131, iif(mod(:i, 14) < 7, 7, 8)), 1, :c, "
            "'Проходная 1', 'ok'); i = i + 1; end end"),
        {Rows, Cards});
}

// A value written into a statement's text for isql.
QString literal(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<db::Timestamp>()) {
        const db::Timestamp t = v.value<db::Timestamp>();
        return QLatin1Char('\'') + t.date.toString(QStringLiteral("yyyy-MM-dd ")) +
               db::Timestamp::timeOf(t.ticks).toString(QStringLiteral("hh:mm:ss.")) +
               QStringLiteral("%1").arg(t.ticks % db::Timestamp::TicksPerSecond, 4, 10, QLatin1Char('0')) +
               QLatin1Char('\'');
    }
    if (v.typeId() == QMetaType::QDateTime)
        return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
               QLatin1Char('\'');
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    return v.toString();
}

QString withValues(QString sql, const QVariantList& values)
{
    for (const QVariant& v : values) {
        const qsizetype at = sql.indexOf(QLatin1Char('?'));
        sql.replace(at, 1, literal(v));
    }
    return sql + QStringLiteral(";\n");
}

// The statements the report runs, with their values, in its order.
QString script(db::Database& d, const inout::Request& r)
{
    QString s = QStringLiteral("set heading off;\nout /dev/null;\n");
    db::Transaction tr(d, db::Transaction::ReadOnly);
    const passages::Period period = passages::days(r.d1, r.d2);
    const auto deps = inout::departments(tr, r, orgtree::Scope::all());
    for (const auto& [code, name] : deps) {
        s += withValues(QString::fromUtf8(inout::sql::QStDep), {code});
        for (const QVariantList& p : db::selectAll(tr, QString::fromUtf8(inout::sql::QStDep), {code})) {
            const int user = p[3].toInt();
            s += withValues(QString::fromUtf8(mdmsql::QFCard), {user, period.last(), period.start});
            const QList<passages::Holding> held = passages::cardsHeld(tr, user, period);
            if (!held.isEmpty())
                s += withValues(passages::statement(static_cast<int>(held.size()), false),
                                passages::params(held, period));
        }
    }
    tr.commit();
    return s + QStringLiteral("out;\n");
}

double isql(const QString& path, const QString& script)
{
    return benchsupport::isqlScript(path, script);
}

double ours(const QString& path, const inout::Request& r, int* moves)
{
    QElapsedTimer t;
    t.start();
    db::Database d;
    db::ConnectParams p;
    p.database = path;
    d.connect(p);
    ScriptedMessages messages;
    const QList<inout::Block> blocks = inout::collect(d, r, orgtree::Scope::all(), messages);
    d.disconnect();
    const double s = seconds(t);
    *moves = 0;
    for (const inout::Block& b : blocks)
        *moves += static_cast<int>(b.moves.size());
    return s;
}

// The one statement reading the events the report shows: the entries and
// exits of the period, every card, by time.
QString onePassScript(const inout::Request& r)
{
    const passages::Period period = passages::days(r.d1, r.d2);
    return QStringLiteral("set heading off;\nout /dev/null;\n") +
           withValues(QString::fromUtf8(passages::sql::QScanHeadWithPoint) +
                          QStringLiteral("\nwhere (EV_N in (7,8,166,167))\n") +
                          QString::fromUtf8(passages::sql::QScanSpanOpen),
                      {period.start, period.end}) +
           QStringLiteral("out;\n");
}

// Seconds of the whole report into a copy of the template in an office
// started for it.
double wholeReport(const testsupport::TestDb& fixture, const QString& exeDir, const inout::Request& r)
{
    TOperatorSession session;
    session.ExeDir = exeDir + QLatin1Char('/');
    session.IsSuperAdmin = true;
    db::Database d;
    d.connect(fixture.params());
    ScriptedMessages messages;
    printing::LibreOfficeStarter starter;
    printing::ExcelTemplateReport excel(starter);
    QElapsedTimer t;
    t.start();
    auto wb = inout::make(d, session, excel, r, orgtree::Scope::all(), messages);
    const double s = seconds(t);
    if (!wb)
        throw std::runtime_error("the report failed");
    wb->close();
    excel.ReleaseExcel();
    return s;
}

// The report's cells, read untimed.
QList<QVariantList> reportCells(const testsupport::TestDb& fixture, const inout::Request& r)
{
    QList<QVariantList> rows;
    db::Database d;
    d.connect(fixture.params());
    ScriptedMessages messages;
    for (const inout::Block& b : inout::collect(d, r, orgtree::Scope::all(), messages))
        rows += inout::cells(b);
    return rows;
}

// Seconds of the report's cells written as one block into a copy of the
// template by an office started for it.
double officeBlock(const QList<QVariantList>& rows, const QString& templ, const QString& copy,
                   const inout::Request& r)
{
    QElapsedTimer t;
    t.start();
    const std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    printing::copyTemplate(templ, copy);
    auto book = office->open(copy);
    auto sheet = book->sheet(1);
    sheet->setCell(2, 1, inout::subject(r));
    sheet->copy(QStringLiteral("A6:E6"), QStringLiteral("A7:E%1").arg(rows.size() + 6));
    sheet->setValues(7, 1, rows);
    sheet->deleteCells(QStringLiteral("A6:E6"), printing::Shift::Up);
    book->close();
    office->release();
    return seconds(t);
}

constexpr int WholeRounds = 3;

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? args[1].toInt() : 2;
    try {
        testsupport::TestDb fixture;
        {
            auto database = fixture.connect();
            const QList<atscript::Failure> failures = firstrun::createPassOfficeSchema(*database);
            if (!failures.isEmpty())
                throw std::runtime_error(failures.first().error.toStdString());
            QElapsedTimer t;
            t.start();
            fill(*database);
            out << "LOGTAB rows " << Rows << " on " << Cards << " cards, filled in "
                << QString::number(seconds(t), 'f', 1) << " s" << Qt::endl;
        }
        inout::Request r;
        r.depCode = 10;
        r.depText = QStringLiteral("Цех");
        r.withSub = true;
        r.d1 = QDate(2024, 3, 1);
        r.d2 = QDate(2024, 3, 31);

        QString text;
        {
            auto database = fixture.connect();
            text = script(*database, r);
        }
        int moves = 0;
        ours(fixture.path(), r, &moves); // warm
        isql(fixture.path(), text);
        double bestOurs = 1e9;
        double bestIsql = 1e9;
        for (int i = 0; i < rounds; ++i) {
            bestOurs = std::min(bestOurs, ours(fixture.path(), r, &moves));
            bestIsql = std::min(bestIsql, isql(fixture.path(), text));
        }
        out << "a month of 50 people: " << moves << " passages, reading "
            << QString::number(bestOurs * 1000, 'f', 0) << " ms, isql "
            << QString::number(bestIsql * 1000, 'f', 0) << " ms" << Qt::endl;

        // The whole report into the office, against the one statement and
        // the same cells as one block.
        QTemporaryDir exe;
        const QString templ = QDir(exe.path()).filePath(QString::fromUtf8(inout::TemplateName));
        {
            const std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
            auto wb =
                office->open(QStringLiteral(VELCORA_SOURCE_DIR "/reports/templates/Template_RepInOut.fods"));
            wb->saveAs(templ);
            wb->close();
            office->release();
        }
        inout::Request four = r;
        four.depCode = 30;
        four.depText = QStringLiteral("Цех 2");
        // Each the best of its rounds, the 1x, 4x and anchor rounds taken in
        // turn so that a load on the machine falls on all of them.
        const QString onePassText = onePassScript(r);
        const QList<QVariantList> cells = reportCells(fixture, r);
        double report1 = 1e9;
        double report4 = 1e9;
        double onePass = 0;
        double block = 0;
        for (int i = 0; i < WholeRounds; ++i) {
            report1 = std::min(report1, wholeReport(fixture, exe.path(), r));
            report4 = std::min(report4, wholeReport(fixture, exe.path(), four));
            const double p = isql(fixture.path(), onePassText);
            const double b = officeBlock(cells, templ, exe.filePath(QStringLiteral("anchor.xls")), r);
            if (i == 0 || p + b < onePass + block) {
                onePass = p;
                block = b;
            }
        }
        out << "the whole report into the office: " << QString::number(report1 * 1000, 'f', 0)
            << " ms, for 200 people " << QString::number(report4 * 1000, 'f', 0) << " ms" << Qt::endl;
        out << "isql one statement " << QString::number(onePass * 1000, 'f', 0) << " ms, office block "
            << QString::number(block * 1000, 'f', 0) << " ms" << Qt::endl;
        out << "ratio inout_month " << QString::number(bestOurs / bestIsql, 'f', 2) << " goal 1.5"
            << Qt::endl;
        out << "ratio inout_onepass " << QString::number(report1 / (onePass + block), 'f', 2) << " goal 1.5"
            << Qt::endl;
        out << "ratio inout_growth " << QString::number(report4 / report1, 'f', 2) << " goal 5" << Qt::endl;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
