// The visitor report with first entry and last exit over a month: 2,000
// guest-pass journal rows (cards returned, reissued, still out; paper
// passes) and 100,000 passage events, made into a headless office, against
// two anchors in the same run, each plus the same block written into a copy
// of the template by the same office: isql-fb running the per-row statements
// with their values, and isql-fb running the one statement that reads the
// same events (the report's event list over the span of its use windows),
// output discarded. Then the report again at four times the work (journal
// rows and events). The growth and the one statement's ratio set the best
// of three rounds against the best of three, the rounds taken in turn.
//
// velcora_bench_guestrep [journal rows] [events]
//
// Prints the figures, then "ratio guestrep VALUE goal 1.5",
// "ratio guestrep_onepass VALUE goal 1.5" and
// "ratio guestrep_growth VALUE goal 5".

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "reports/passages/passages.h"
#include "reports/visitors/repguest.h"
#include "schema/schema.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "support/testdb.h"
#include "visitors/TDMBuro.h"

#include "isqlscript.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace
{

QTextStream out(stdout);

const QDate March(2024, 3, 1);
constexpr int Cards = 300;
constexpr int Rounds = 3;

// The statements the report ran a row before it read the log once.
const char* const QFindEnd =
    "select DT from CARDLOG\nwhere (CARDCODE=?)\nand ((DT>?) and (DT<?))\norder by DT";
const char* const QLogShort = "select N, DT, EV_N, POBJ_N, CLI_TEXT from LOGTAB";
const char* const QLogTail = "and ((DT>=?) and (DT<=?))\nand (CLI_N=?)\norder by DT,N";

QDateTime moment(int minuteOfMonth)
{
    return QDateTime(March, QTime(0, 0)).addSecs(qint64(minuteOfMonth) * 60 + 17);
}

void fill(db::Database& database, int rows, int events)
{
    db::Transaction tr(database);
    const auto run = [&tr](const QString& sql, const QVariantList& params = {}) {
        db::Query q(tr, sql);
        q.exec(params);
    };
    run(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Завод')"));
    for (int d = 1; d <= 20; ++d)
        run(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (?, ?, 2)"),
            {d, QStringLiteral("Цех %1").arg(d)});
    for (int o = 1; o <= 20; ++o)
        run(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (?, ?)"),
            {o, QStringLiteral("ООО %1").arg(o)});
    for (int p = 1; p <= 50; ++p)
        run(QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME) "
                           "values (?, '1', ?, 'Иван', 'Иванович')"),
            {p, QStringLiteral("Сотрудник%1").arg(p)});
    for (int v = 1; v <= 200; ++v)
        run(QStringLiteral(
                "insert into VISITORS (N, FAMNAME, PASSPORT, NAMESPEC, APPLIER) values (?, ?, ?, ?, ?)"),
            {v, QStringLiteral("Гость%1").arg(v), QStringLiteral("45 %1").arg(v), QStringLiteral("Инженер"),
             v % 50 + 1});
    for (int z = 1; z <= 200; ++z)
        run(QStringLiteral("insert into BP_REQUEST (N, PASSPORT, JOB, APPLIER) values (?, ?, ?, ?)"),
            {z, QStringLiteral("46 %1").arg(z), QStringLiteral("Монтажник"), z % 50 + 1});
    run(QStringLiteral("insert into CARD_RETURN (SNSN, EV_N) values (900, 10)"));
    for (int d = 1; d <= 10; ++d)
        run(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN) values (?, ?, ?)"),
            {d, QStringLiteral("Проходная %1").arg(d), 100 + d});
    run(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN) values (11, 'Картоприемник', 900)"));
    db::Query card(
        tr,
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"));
    for (int c = 1; c <= Cards; ++c)
        card.exec({c, 5000 + c, QStringLiteral("%1").arg(5000 + c, 8, 16, QLatin1Char('0'))});

    // The journal: a card issued every ~22 minutes; every third returned
    // within hours, the others left out until the card's next issue; every
    // tenth row a paper pass.
    const int minutes = 31 * 24 * 60;
    db::Query log(
        tr, QStringLiteral("insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, "
                           "CARDCODE, REASON, REASON_ID, DEPARTMENT_ID, ORG_ID, PLANT_ID, Nickname, "
                           "DT_RETURN, FIO_OPER_RETURN, WRPHONE, COMM, BLANK) "
                           "values (?, ?, ?, ?, 'Имя', 'Отчество', ?, ?, ?, ?, ?, ?, 2, 'Оператор', ?, ?, "
                           "?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        const int at = (i - 1) * (minutes / rows);
        const bool paper = i % 10 == 0;
        const int c = (i * 7) % Cards + 1;
        const bool returned = i % 3 == 0;
        const int reason = i % 3;
        log.exec({i, moment(at), QStringLiteral("Организация %1").arg(i % 40),
                  QStringLiteral("Гость%1").arg(i % 500),
                  paper ? QStringLiteral("NoCard") : QString::number(100 + c), paper ? 90000 + i : 5000 + c,
                  reason, reason == 0 ? QVariant() : QVariant(i % 200 + 1),
                  i % 2 ? QVariant(i % 20 + 1) : QVariant(), i % 2 ? QVariant() : QVariant(i % 20 + 1),
                  returned ? QVariant(moment(at + 240)) : QVariant(),
                  returned ? QVariant(QStringLiteral("Оператор Б")) : QVariant(), i % 2 ? "W" : "P",
                  QStringLiteral("примечание %1").arg(i), i});
    }
    // The passage events: entries and exits of the cards, a few collectors.
    db::Query ev(tr, QStringLiteral("insert into LOGTAB (DT, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT) "
                                    "values (?, ?, ?, ?, ?, ?)"));
    quint32 seed = 11;
    for (int e = 0; e < events; ++e) {
        seed = seed * 1103515245u + 12345u;
        const int c = int(seed >> 8) % Cards + 1;
        const int kind = int(seed >> 4) % 41;
        const int evN = kind == 40 ? 10 : (kind % 2 ? 7 : 8);
        const int device = kind == 40 ? 900 : 101 + kind % 10;
        ev.exec({QDateTime(March, QTime(0, 0)).addSecs(qint64(e) * minutes * 60 / events), evN, device, c,
                 QStringLiteral("Проходная"), QStringLiteral("Карта %1").arg(c)});
    }
    tr.commit();
}

QString lit(const QDateTime& t)
{
    return QLatin1Char('\'') + t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'');
}

QString withValues(const char* sql, const QStringList& values)
{
    QString text = QString::fromUtf8(sql);
    for (const QString& v : values)
        text.replace(text.indexOf(QLatin1Char('?')), 1, v);
    return text + QStringLiteral(";\n");
}

// The per-row statements of the report with their values, worked out by the
// report's own reading (not timed).
QString anchorScript(guestlog::VisitorJournal& journal, const guestlog::JournalStatement& statement,
                     const guestlog::Period& period)
{
    guestlog::JournalRun run(journal);
    const QList<guestlog::JournalRow> rows = run.rows(statement);
    const QList<std::optional<guestlog::UseWindow>> windows = run.useWindows(rows, period.end);
    qsizetype i = -1;
    QString script = statement.sql();
    script.replace(script.indexOf(QLatin1Char('?')), 1, lit(period.start));
    script.replace(script.indexOf(QLatin1Char('?')), 1, lit(period.end));
    script.replace(script.indexOf(QLatin1Char('?')), 1, QStringLiteral("2"));
    script += QStringLiteral(";\n");
    for (const guestlog::JournalRow& row : rows) {
        ++i;
        if (row.REASON == 1)
            script += withValues(burosql::QFInList, {row.REASON_ID.toString()});
        if (row.REASON == 2)
            script += withValues(burosql::QFInZ, {row.REASON_ID.toString()});
        if (row.REASON == 1 || row.REASON == 2)
            script += withValues(burosql::QFindZ, {QString::number(row.REASON_ID.toInt() % 50 + 1)});
        if (!row.DEPARTMENT_ID.isNull())
            script += withValues(orgsql::QFNDep, {row.DEPARTMENT_ID.toString()});
        if (!row.ORG_ID.isNull())
            script += withValues(orgsql::QFNOrg, {row.ORG_ID.toString()});
        if (row.paper())
            continue;
        if (!row.DT_RETURN.isValid())
            script += withValues(QFindEnd, {row.CARDCODE.toString(), lit(row.DT), lit(period.end)});
        script += withValues(mdmsql::QFindCard, {row.CARDCODE.toString()});
        const std::optional<guestlog::UseWindow>& w = windows[i];
        if (!w)
            continue;
        script +=
            withValues((QString::fromUtf8(QLogShort) +
                        QStringLiteral("\nwhere (EV_N in (7,8,166,167,10))\n") + QString::fromUtf8(QLogTail))
                           .toUtf8()
                           .constData(),
                       {lit(w->start.toDateTime()), lit(w->end.toDateTime()), QString::number(w->cliN)});
        script += withValues(mdmsql::QNameTurn, {QStringLiteral("101")});
        script += withValues(mdmsql::QNameTurn, {QStringLiteral("102")});
    }
    return script;
}

// The one statement reading the events the report shows: its event list
// over the span of its use windows, with their values (not timed).
QString onePassScript(guestlog::VisitorJournal& journal, const guestlog::JournalStatement& statement,
                      const guestlog::Period& period)
{
    guestlog::JournalRun run(journal);
    const QList<std::optional<guestlog::UseWindow>> windows = run.useWindows(run.rows(statement), period.end);
    std::optional<db::Timestamp> from, to;
    for (const std::optional<guestlog::UseWindow>& w : windows) {
        if (!w)
            continue;
        if (!from || passages::earlier(w->start, *from))
            from = w->start;
        if (!to || passages::earlier(*to, w->end))
            to = w->end;
    }
    if (!from)
        return {};
    return QStringLiteral("set heading off;\nout /dev/null;\n") +
           QString::fromUtf8(passages::sql::QScanHead) +
           QStringLiteral(
               "\nwhere (EV_N in (7,8,166,167,10))\nand (DT>='%1') and (DT<='%2')\norder by DT, N;\nout;\n")
               .arg(from->toString(), to->toString());
}

struct Fixture {
    testsupport::TestDb db;
    QTemporaryDir exe;
    QString templ;
};

// A fixture database of rows and events and the template in a program folder.
std::unique_ptr<Fixture> makeFixture(int rows, int events)
{
    auto f = std::make_unique<Fixture>();
    {
        auto database = f->db.connect();
        firstrun::createPassOfficeSchema(*database);
        fill(*database, rows, events);
    }
    f->templ = f->exe.filePath(QString::fromUtf8(repguest::TemplateName));
    const std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    auto wb = office->open(QStringLiteral(VELCORA_SOURCE_DIR "/reports/templates/Template_Guest.fods"));
    wb->saveAs(f->templ);
    wb->close();
    office->release();
    return f;
}

repguest::Request monthRequest()
{
    repguest::Request request;
    request.d1 = March;
    request.d2 = QDate(2024, 3, 31);
    return request;
}

TOperatorSession sessionOf(const Fixture& f)
{
    TOperatorSession session;
    session.IsSuperAdmin = true;
    session.ExeDir = f.exe.path() + QLatin1Char('/');
    return session;
}

// The whole report into a headless office, in ms; -1 when it failed.
double timedReport(const Fixture& f, int rows)
{
    auto database = f.db.connect();
    const TOperatorSession session = sessionOf(f);
    guestlog::VisitorJournal journal(*database, session, {{2, QStringLiteral("Завод")}});
    ScriptedMessages messages;
    printing::LibreOfficeStarter starter;
    printing::ExcelTemplateReport excel(starter);
    QElapsedTimer t;
    t.start();
    const std::unique_ptr<printing::Workbook> wb = repguest::make(journal, excel, monthRequest(), messages);
    const double ms = t.nsecsElapsed() / 1e6;
    if (!wb || !messages.shown.isEmpty()) {
        out << "the report failed " << (messages.shown.isEmpty() ? QString() : messages.shown.first().text)
            << Qt::endl;
        return -1;
    }
    const bool full = !wb->sheet(1)->cellText(rows + 4, 1).isEmpty();
    out << "report of " << rows << " rows: " << ms << " ms" << (full ? "" : " (lines missing)") << Qt::endl;
    excel.ReleaseExcel();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int events = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;

    const std::unique_ptr<Fixture> fixture = makeFixture(rows, events);
    out << "journal rows: " << rows << ", events: " << events << Qt::endl;
    const QString templ = fixture->templ;
    QTemporaryDir& exe = fixture->exe;

    // Ours: the whole report into a headless office (this first sample is
    // the one set against the per-row statements, run once).
    const double firstMs = timedReport(*fixture, rows);
    if (firstMs < 0)
        return 1;

    // The anchors' values and block, read untimed.
    auto database = fixture->db.connect();
    const TOperatorSession session = sessionOf(*fixture);
    guestlog::VisitorJournal journal(*database, session, {{2, QStringLiteral("Завод")}});
    const repguest::Request request = monthRequest();
    const guestlog::PeriodResult period = guestlog::reportPeriod(request);
    guestlog::JournalStatement statement;
    statement.period = period.period;
    statement.filter.add(QStringLiteral(") and (PLANT_ID in (?))"), {2});
    statement.order = repguest::orderLine(0);
    const QString script = anchorScript(journal, statement, period.period);
    const QString onePass = onePassScript(journal, statement, period.period);
    QList<QVariantList> block;
    {
        guestlog::JournalRun run(journal);
        int n = 0;
        for (const QVariantList& line : repguest::collect(run, request, period.period))
            block.append(QVariantList{++n} + line);
    }
    const int lines = static_cast<int>(block.size());
    QFile scriptFile(exe.filePath(QStringLiteral("anchor.sql")));
    scriptFile.open(QIODevice::WriteOnly);
    scriptFile.write(db::toCp1251(QStringLiteral("set heading off;\n") + script + QStringLiteral("quit;\n")));
    scriptFile.close();
    database->disconnect();

    QElapsedTimer t;
    t.start();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1251"), QStringLiteral("-u"),
                QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptFile.fileName(), fixture->db.path()});
    isql.waitForFinished(-1);
    const double isqlMs = t.nsecsElapsed() / 1e6;
    const QByteArray isqlErrors = isql.readAllStandardError();
    if (!isqlErrors.isEmpty())
        out << "isql-fb: " << db::fromCp1251(isqlErrors.left(1000)) << Qt::endl;
    const auto blockTime = [&] {
        QElapsedTimer bt;
        bt.start();
        const std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
        const QString copy = exe.filePath(QStringLiteral("anchor.xls"));
        printing::copyTemplate(templ, copy);
        auto book = office->open(copy);
        auto sheet = book->sheet(1);
        sheet->setCell(1, 1, sheet->cell(1, 1).toString() + QStringLiteral(" период"));
        sheet->copy(QStringLiteral("A5:Q5"), QStringLiteral("A5:Q%1").arg(block.size() + 4));
        sheet->setValues(5, 1, block);
        book->close();
        office->release();
        return bt.nsecsElapsed() / 1e6;
    };
    const double firstBlockMs = blockTime();

    // Four times the work; then the report at both sizes and the one
    // statement's anchor each the best of its rounds, taken in turn so that
    // a load on the machine falls on all of them.
    const std::unique_ptr<Fixture> four = makeFixture(rows * 4, events * 4);
    out << "journal rows: " << rows * 4 << ", events: " << events * 4 << Qt::endl;
    double oursMs = firstMs;
    double fourMs = -1;
    double onePassMs = 0;
    double blockMs = 0;
    for (int i = 0; i < Rounds; ++i) {
        const double f = timedReport(*four, rows * 4);
        if (f < 0)
            return 1;
        fourMs = i == 0 ? f : std::min(fourMs, f);
        const double p = benchsupport::isqlScript(fixture->db.path(), onePass) * 1000;
        const double b = blockTime();
        if (i == 0 || p + b < onePassMs + blockMs) {
            onePassMs = p;
            blockMs = b;
        }
        if (i + 1 < Rounds) {
            const double o = timedReport(*fixture, rows);
            if (o < 0)
                return 1;
            oursMs = std::min(oursMs, o);
        }
    }
    out << "isql-fb per-row statements: " << isqlMs << " ms (exit " << isql.exitCode() << ")" << Qt::endl;
    out << "isql-fb one statement over the span: " << onePassMs << " ms" << Qt::endl;
    out << "office block into a template copy: " << blockMs << " ms (" << lines << " rows)" << Qt::endl;
    out << "best report of " << rows << " rows: " << oursMs << " ms, of " << rows * 4 << " rows: " << fourMs
        << " ms" << Qt::endl;

    out << "ratio guestrep " << firstMs / (isqlMs + firstBlockMs) << " goal 1.5" << Qt::endl;
    out << "ratio guestrep_onepass " << oursMs / (onePassMs + blockMs) << " goal 1.5" << Qt::endl;
    out << "ratio guestrep_growth " << fourMs / oursMs << " goal 5" << Qt::endl;
    return 0;
}
