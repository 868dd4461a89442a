// The start-up pass over blocked cards (checkblock::CheckBlock) on 50,000
// cardholders with 100,000 card-issue periods, beside isql in the same run:
//   nothing due: 5,000 blocked cards, validity ahead; the anchor is isql
//     running the pass's select (QSelBlock) on the same database;
//     connecting is counted on both sides;
//   5,000 due: the same cards with their validity passed, each on a fresh
//     copy; shown beside isql running one execute block with the same
//     writes (status, closed period, new period), on another copy.
// Each measure is the best of its rounds.
//
// Prints the figures, then "ratio expiry VALUE goal 1.5" (nothing due,
// divided by the select) and "ratio expiry_due VALUE goal 1" (5,000 due,
// divided by 2 seconds).
//
// velcora_bench_expiry [cardholders] [rounds]

#include "employees/expiry/checkblock.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "support/testdb.h"

#include "isqlscript.h"

#include <QCoreApplication>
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

const QDateTime benchNow(QDate(2024, 6, 1), QTime(12, 0));

// Persons 1..n each with card N=i (level 5, status 1), an expiry a year
// ahead and two periods (one closed, one open); every tenth person's card
// blocked (level 32, status 1 or 3).
void fill(db::Database& database, int n)
{
    database.execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1; declare lvl integer; declare sts "
            "integer; "
            "begin while (i <= n) do begin "
            "lvl = iif(mod(i, 10) = 0, 32, 5); sts = iif(mod(i, 20) = 0, 3, 1); "
            "insert into CLITAB (N, CODE, NUM_KD, F_NAME, S_NAME, LEVEL_KD, CLI_KIND, FIRM_ID) "
            "values (:i, :i, lpad(:i, 8, '0'), 'Фамилия' || :i, 'Имя', :lvl, 1, 0); "
            "insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, M_NAME, CARD_STS, PLANT_ID) "
            "values (:i, '1', :i, 'Фамилия' || :i, 'Имя', 'Отчество', :sts, 0); "
            "insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (:i, '2025-06-01 00:00'); "
            "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, CARD_STS, FIO_OPER) "
            "values (gen_id(GEN_HIST_PCARD, 1), :i, :i, '2020-01-01', '2021-01-01', 1, 'Оператор'); "
            "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER) "
            "values (gen_id(GEN_HIST_PCARD, 1), :i, :i, '2021-01-01', :sts, 'Оператор'); "
            "i = i + 1; end end"),
        {n});
}

void makeDue(const QString& path)
{
    db::Database d;
    db::ConnectParams p;
    p.database = path;
    d.connect(p);
    d.execute(QStringLiteral("update CLI_EXPIRE set EXPDATETIME='2024-01-01 00:00' where CLI_N in "
                             "(select N from CLITAB where LEVEL_KD = 32)"));
    d.disconnect();
}

double isql(const QString& path, const QString& script)
{
    return benchsupport::isqlScript(path, script, 600000);
}

double ours(const QString& path, int* blocked)
{
    FixedClock clock(benchNow);
    QElapsedTimer t;
    t.start();
    db::Database d;
    db::ConnectParams p;
    p.database = path;
    d.connect(p);
    const checkblock::Outcome o = checkblock::CheckBlock(d, clock);
    d.disconnect();
    const double s = seconds(t);
    if (blocked)
        *blocked = o.blocked;
    return s;
}

QString copyOf(const QString& path, const QString& name)
{
    const QString target = QFileInfo(path).dir().filePath(name);
    QFile::remove(target);
    if (!QFile::copy(path, target))
        throw std::runtime_error("cannot copy the database");
    return target;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = args.size() > 1 ? args[1].toInt() : 50000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;
    try {
        testsupport::TestDb fixture;
        {
            auto database = fixture.connect();
            const QList<atscript::Failure> failures = firstrun::createPassOfficeSchema(*database);
            if (!failures.isEmpty())
                throw std::runtime_error(failures.first().error.toStdString());
            QElapsedTimer t;
            t.start();
            fill(*database, n);
            out << "cardholders " << n << ", periods " << 2 * n << ", blocked " << n / 10 << ", filled in "
                << QString::number(seconds(t), 'f', 1) << " s" << Qt::endl;
        }
        const QString select = QStringLiteral("set heading off;\nset list on;\nout /dev/null;\n") +
                               QString::fromUtf8(checkblocksql::QSelBlock) + QStringLiteral(";\nout;\n");

        double bestOurs = 1e9;
        double bestSelect = 1e9;
        for (int r = 0; r < rounds; ++r) {
            int blocked = -1;
            bestOurs = std::min(bestOurs, ours(fixture.path(), &blocked));
            if (blocked != 0)
                throw std::runtime_error("a card was due");
            bestSelect = std::min(bestSelect, isql(fixture.path(), select));
        }
        out << "nothing due: pass " << QString::number(bestOurs * 1000, 'f', 0) << " ms, isql select "
            << QString::number(bestSelect * 1000, 'f', 0) << " ms" << Qt::endl;

        makeDue(fixture.path());
        const QString block = QStringLiteral(
            "set term ^;\n"
            "execute block as declare n integer; declare u integer; declare d timestamp = '2024-06-01 "
            "12:00'; "
            "declare h integer; begin "
            "for select c.N, p.USER_ID from CLITAB c join PERSONNEL p on p.CLI_N = c.N "
            "join CLI_EXPIRE e on e.CLI_N = c.N where c.LEVEL_KD = 32 and p.CARD_STS in (1, 3) "
            "and e.EXPDATETIME <= :d into :n, :u do begin "
            "update PERSONNEL set CARD_STS = 2 where USER_ID = :u; "
            "update HIST_PCARD set DATE_END = :d, REASON = null, FIO_OPER_END = 'истечение срока действия' "
            "where USER_ID = :u and CLI_N = :n and DATE_END is null; "
            "h = gen_id(GEN_HIST_PCARD, 1); "
            "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER) "
            "values (:h, :u, :n, :d, 2, 'истечение срока действия'); end end^\n"
            "commit^\n");
        double bestDue = 1e9;
        double bestBlock = 1e9;
        for (int r = 0; r < rounds; ++r) {
            int blocked = 0;
            const QString mine = copyOf(fixture.path(), QStringLiteral("due_ours.fdb"));
            bestDue = std::min(bestDue, ours(mine, &blocked));
            if (blocked != n / 10)
                throw std::runtime_error("not every due card was blocked");
            const QString theirs = copyOf(fixture.path(), QStringLiteral("due_isql.fdb"));
            bestBlock = std::min(bestBlock, isql(theirs, block));
        }
        out << n / 10 << " due: pass " << QString::number(bestDue * 1000, 'f', 0)
            << " ms, isql execute block " << QString::number(bestBlock * 1000, 'f', 0) << " ms" << Qt::endl;
        out << "ratio expiry " << QString::number(bestOurs / bestSelect, 'f', 2) << " goal 1.5" << Qt::endl;
        out << "ratio expiry_due " << QString::number(bestDue / 2.0, 'f', 2) << " goal 1" << Qt::endl;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
