// The passage log move between two embedded databases: a source of events
// 1..COUNT (kinds 7-10 with 5, 11 and 131 between them, NULLs and
// full-length Cyrillic texts among them) copied into a fresh target by our
// move (check, windows, end step). Its anchor, in the same run, into a
// second fresh target: the engine copying the same windows itself, one
// `execute block` a window that reads it from the source with `for execute
// statement ... on external` and inserts each row, the trigger off, one
// transaction a window. Both targets must end identical.
//
// Prints both times and events per second, then "ratio logmove VALUE goal
// 1.1" (our time divided by the anchor's).
//
// Each is measured in alternating rounds; the best round counts.
//
// velcora_bench_logmove [count] [rounds]

#include "shared/messages.h"
#include "support/testdb.h"
#include "tools/yselde/logmove.h"
#include "yselde/logmovesupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <memory>

namespace
{

QTextStream out(stdout);

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// One window read from the source by the engine and inserted row by row; the
// source and its credentials are parameters.
const QString kEngineWindow = QStringLiteral(
    "execute block (lo integer = ?, hi integer = ?, src varchar(255) = ?, usr varchar(31) = ?, "
    "pwd varchar(31) = ?) as "
    "declare N integer; declare DT date; declare LOGTYPE char(1); declare EV_N integer; "
    "declare OBJ_N integer; declare POBJ_T integer; declare POBJ_N integer; declare CLI_N integer; "
    "declare EV_TEXT varchar(64); declare OBJ_TEXT varchar(64); declare POBJ_TEXT varchar(64); "
    "declare CLI_TEXT varchar(64); declare NUM_KD varchar(8); declare NUMBER_ varchar(6); declare DTNOW "
    "date; "
    "begin "
    "  for execute statement ('select N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, OBJ_TEXT, "
    "    POBJ_TEXT, CLI_TEXT, NUM_KD, NUMBER_, DTNOW from LOGTAB where N > :a and N <= :b and EV_N in "
    "(7,8,9,10)') "
    "    (a := :lo, b := :hi) on external :src as user :usr password :pwd "
    "    into :N, :DT, :LOGTYPE, :EV_N, :OBJ_N, :POBJ_T, :POBJ_N, :CLI_N, :EV_TEXT, :OBJ_TEXT, :POBJ_TEXT, "
    "      :CLI_TEXT, :NUM_KD, :NUMBER_, :DTNOW do "
    "    insert into LOGTAB (N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, OBJ_TEXT, "
    "POBJ_TEXT, "
    "      CLI_TEXT, NUM_KD, NUMBER_, DTNOW) values (:N, :DT, :LOGTYPE, :EV_N, :OBJ_N, :POBJ_T, :POBJ_N, "
    ":CLI_N, "
    "      :EV_TEXT, :OBJ_TEXT, :POBJ_TEXT, :CLI_TEXT, :NUM_KD, :NUMBER_, :DTNOW); "
    "end");

void engineCopy(db::Database& target, const db::ConnectParams& source, qint64 highest)
{
    logmovetest::setTrigger(target, false);
    for (qint64 p = 0; p <= highest; p += yselde::kWindow) {
        db::Transaction tr(target);
        db::Query q(tr, kEngineWindow);
        q.exec({p, p + yselde::kWindow, source.database, source.user, source.password});
        tr.commit();
    }
    target.execute(QStringLiteral("set generator G_LOGTAB_N to ") +
                   QString::number(logmovetest::count(target, QStringLiteral("select max(N) from LOGTAB"))));
    logmovetest::setTrigger(target, true);
}

// Both logs row by row, every column; the number of rows, or -1 when they differ.
qint64 sameLogs(db::Database& a, db::Database& b)
{
    const QString sql =
        QStringLiteral("select ") + logmovetest::allColumns() + QStringLiteral(" from LOGTAB order by N");
    db::Transaction ta(a, db::Transaction::ReadOnly);
    db::Transaction tb(b, db::Transaction::ReadOnly);
    db::Query qa(ta, sql);
    db::Query qb(tb, sql);
    qa.exec();
    qb.exec();
    qint64 n = 0;
    for (;;) {
        const bool more = qa.next();
        if (more != qb.next())
            return -1;
        if (!more)
            return n;
        for (int i = 0; i < 15; ++i)
            if (qa.value(i) != qb.value(i) || qa.isNull(i) != qb.isNull(i))
                return -1;
        ++n;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    try {
        testsupport::TestDb sourceDb;
        auto source = sourceDb.connect();
        QElapsedTimer fill;
        fill.start();
        for (qint64 lo = 1; lo <= total; lo += 100000)
            logmovetest::addEvents(*source, lo, std::min(total, lo + 99999), true);
        const qint64 moved = logmovetest::count(
            *source, QStringLiteral("select count(*) from LOGTAB where EV_N in (7,8,9,10)"));
        out << "source: " << total << " events, " << moved << " of kinds 7-10, made in " << seconds(fill)
            << " s\n";
        out.flush();

        // Alternating rounds into fresh targets; the best round of each counts.
        double oursTime = 0;
        double anchorTime = 0;
        std::unique_ptr<testsupport::TestDb> oursDb;
        std::unique_ptr<testsupport::TestDb> anchorDb;
        for (int round = 1; round <= rounds; ++round) {
            oursDb = std::make_unique<testsupport::TestDb>();
            auto ours = oursDb->connect();
            ScriptedMessages messages;
            QElapsedTimer t;
            t.start();
            const yselde::MoveResult result = yselde::moveLog(*ours, *source, messages);
            const double o = seconds(t);
            if (result != yselde::MoveResult::Done) {
                out << "our move failed: " << messages.texts().join(QLatin1Char('\n')) << "\n";
                return 1;
            }
            out << "round " << round << " our move:    " << o << " s, " << qint64(moved / o) << " events/s\n";
            out.flush();

            anchorDb = std::make_unique<testsupport::TestDb>();
            auto anchor = anchorDb->connect();
            t.restart();
            engineCopy(*anchor, sourceDb.params(), total);
            const double a = seconds(t);
            out << "round " << round << " engine copy: " << a << " s, " << qint64(moved / a) << " events/s\n";
            out.flush();
            oursTime = round == 1 ? o : std::min(oursTime, o);
            anchorTime = round == 1 ? a : std::min(anchorTime, a);
        }

        auto ours = oursDb->connect();
        auto anchor = anchorDb->connect();
        const qint64 same = sameLogs(*ours, *anchor);
        if (same != moved) {
            out << "the targets differ\n";
            return 1;
        }
        out << "targets identical: " << same << " rows\n";
        out << "our move:    " << oursTime << " s, " << qint64(moved / oursTime) << " events/s\n";
        out << "engine copy: " << anchorTime << " s, " << qint64(moved / anchorTime) << " events/s\n";
        out << "ratio logmove " << oursTime / anchorTime << " goal 1.1\n";
    } catch (const std::exception& e) {
        out << "bench failed: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return 0;
}
