// The entries and exits report's reading (inout::collect) for a month of a
// department of 50 people with two departments below it, over 1,000,000
// LOGTAB rows of a year on 2,000 cards (the fixture's table: no index on
// the card or the time), beside isql on the same file running the same
// statements with their values (the department's people, each person's
// cards, each person's passages), output discarded. Both are warmed once;
// each measure is the best of its rounds. The filled copy of the template in
// a headless office is timed apart.
//
// Prints the figures, then "ratio inout_month VALUE goal 1.5".
//
// velcora_bench_inout [rounds]

#include "core/TMainDM.h"
#include "core/org/orgtree.h"
#include "core/session.h"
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
// department 10 (20), 11 (15) and 12 (15), the others in department 20.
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
    d.execute(QStringLiteral(
                  "execute block (n integer = ?) as declare i integer = 1; declare dep integer; begin "
                  "while (i <= n) do begin "
                  "dep = iif(i <= 20, 10, iif(i <= 35, 11, iif(i <= 50, 12, 20))); "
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
            const int user = p[4].toInt();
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

        // The office apart: the whole report into a copy of the template.
        QTemporaryDir exe;
        TOperatorSession session;
        session.ExeDir = exe.path() + QLatin1Char('/');
        session.IsSuperAdmin = true;
        printing::LibreOfficeStarter starter;
        printing::ExcelTemplateReport excel(starter);
        if (excel.ensureStarted()) {
            auto templ = excel.Excel().open(
                QStringLiteral(VELCORA_SOURCE_DIR "/reports/templates/Template_RepInOut.fods"));
            templ->saveAs(QDir(exe.path()).filePath(QString::fromUtf8(inout::TemplateName)));
            templ->close();
            db::Database d;
            d.connect(fixture.params());
            ScriptedMessages messages;
            QElapsedTimer t;
            t.start();
            auto wb = inout::make(d, session, excel, r, orgtree::Scope::all(), messages);
            out << "the whole report into the office " << QString::number(seconds(t) * 1000, 'f', 0) << " ms"
                << Qt::endl;
            if (wb)
                wb->close();
        }
        out << "ratio inout_month " << QString::number(bestOurs / bestIsql, 'f', 2) << " goal 1.5"
            << Qt::endl;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
