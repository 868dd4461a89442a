// The two import tools at 10,000 rows, each into a fresh database and
// measured against an anchor in the same run (the office is started before
// both clocks):
//  - import_staff: Tessarin's employee import of a sheet with every column,
//    200 departments, 40 jobs and date cells, against the office reading
//    the same range in one block plus the engine writing the same
//    departments, jobs and people by "insert ... select" from a staging
//    table;
//  - import_cards: Lumbrik's issued-card import of a sheet with every
//    column (new cards, three doors ticked, blob form), against the office
//    reading the range in one block plus "insert ... select" of the cards,
//    their validity, doors and command rows; five alternating rounds, the
//    best of each counts.
// Prints the figures, then "ratio NAME VALUE goal GOAL" per measure.
//
// velcora_bench_import [rows]

#include "core/cardchange/carddesk.h"
#include "core/cardchange/doormask.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "support/testdb.h"
#include "tools/lumbrik/cardimport.h"
#include "tools/tessarin/staffimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>

namespace
{

// Shared by ratio() and main(); each printed line ends in Qt::endl, which flushes, so a figure is
// out before the next measurement starts.
QTextStream out(stdout);

// Reading the timer does not stop it, so a caller takes the figure first and runs its checks
// afterwards, outside the measured time.
double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// The value is our time over the anchor's, so lower is better: 3.0 s against 2.0 s prints 1.50.
// The goal is only printed as text; nothing here compares it, and the exit code does not depend on
// it.
void ratio(const char* name, double ours, double anchor, const char* goal)
{
    out << "ratio " << name << " " << QString::number(ours / anchor, 'f', 2) << " goal " << goal << Qt::endl;
}

// Makes a new database with the schema and ten doors for one side of a comparison. It disconnects
// before returning, so the caller opens its own connection. A non-empty result from the schema
// script counts as a failure and ends the run through the catch in main().
std::unique_ptr<testsupport::TestDb> schemaDb()
{
    auto t = std::make_unique<testsupport::TestDb>();
    auto d = t->connect();
    if (!firstrun::createPassOfficeSchema(*d).isEmpty())
        throw std::runtime_error("create script failed");
    // The loop runs inside the engine and gives doors 1 to 10 the SNSN values 1001 to 1010. The
    // card half ticks the fifth door, so at least five must exist.
    d->execute(QStringLiteral("execute block as declare i integer = 1; begin "
                              "while (i <= 10) do begin insert into DOORSTAB (N, OPIS, SNSN) values (:i, "
                              "'Турникет ' || :i, 1000 + :i); i = i + 1; end end"));
    d->disconnect();
    return t;
}

// Writes all rows in one call from the top left cell, so rows[0] lands on sheet row 1. The
// workbook is saved and closed here, so both sides later read it from the file. The path comes
// back for use in the caller's initialiser.
QString saveSheet(printing::Spreadsheet& office, const QString& path, const QList<QVariantList>& rows)
{
    auto wb = office.addWorkbook();
    auto sh = wb->sheet(1);
    sh->setValues(1, 1, rows);
    wb->saveAs(path);
    wb->close();
    return path;
}

QList<QVariantList> readBlock(printing::Spreadsheet& office, const QString& path, int width, int rows)
{
    auto wb = office.openToRead(path);
    auto sh = wb->sheet(1);
    // The range is built from numbers: width 13 and 10000 rows give "A1:M10000", width 16 and
    // 10001 rows give "A1:P10001".
    QList<QVariantList> block =
        sh->typedValues(QStringLiteral("A1:%1%2").arg(printing::columnLetters(width)).arg(rows));
    // The sheet handle is dropped before the workbook it came from is closed.
    sh.reset();
    wb->close();
    return block;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Without an argument 10000 rows are used; a smaller number, or text that toInt() turns into
    // 0, is raised to 100.
    const int n = std::max(100, args.size() > 1 ? args.at(1).toInt() : 10000);
    try {
        ScriptedMessages messages;
        auto office = printing::startHeadlessOffice();
        QTemporaryDir work;

        // Employees.
        {
            // No heading row here: sheet row i holds person i. The remainders set how often values
            // repeat, so at 10000 rows there are 200 departments and 40 jobs; row 201 has number
            // 100201, department 1 and job 1. The two QDate values are what make date cells.
            QList<QVariantList> rows;
            for (int i = 1; i <= n; ++i)
                rows.append({QString::number(100000 + i), QStringLiteral("Фамилия%1").arg(i),
                             QStringLiteral("Имя%1").arg(i % 50), QStringLiteral("Отчество%1").arg(i % 30),
                             QStringLiteral("Подразделение %1").arg(i % 200),
                             QStringLiteral("Должность %1").arg(i % 40), QDate(1960, 1, 1).addDays(i % 15000),
                             QString::number(200000 + i % 9999), QString::number(300000 + i % 9999),
                             QStringLiteral("45%1 %2").arg(i % 100).arg(i),
                             QStringLiteral("ОВД Центрального р-на"), QDate(2000, 1, 1).addDays(i % 7000),
                             QStringLiteral("ул. Ленина, %1").arg(i)});
            const QString path =
                saveSheet(*office, QDir(work.path()).filePath(QStringLiteral("staff.xls")), rows);

            auto ours = schemaDb();
            auto d = ours->connect();
            tessarin::Settings s;
            s.file = path;
            QElapsedTimer t;
            // The schema and the sheet are ready by now, so the clock covers the import call
            // alone. The office is lent through a callback returning a plain pointer; main() keeps
            // ownership.
            t.start();
            const tessarin::Outcome o = tessarin::run(
                *d, [&] { return office.get(); }, s, tessarin::Mode::Add, messages);
            const double mine = seconds(t);
            // A run that skipped rows would look fast, so the counts must match before its time is
            // used.
            if (o.rows != n ||
                db::scalar(*d, QStringLiteral("select count(*) from DEPARTMENT")).toInt() != 200)
                throw std::runtime_error("the employee import missed rows");

            auto anchorDb = schemaDb();
            auto a = anchorDb->connect();
            // The columns stand in the order of the sheet's columns, because the insert below has
            // no column list and binds each row by position. Changing the order in one place means
            // changing it in the other.
            a->execute(QStringLiteral(
                "recreate table STAGE (T varchar(32), F varchar(64), S varchar(64), M varchar(64), "
                "DEP varchar(64), JOB varchar(64), B date, W varchar(10), H varchar(10), P varchar(50), "
                "I varchar(50), ID date, A varchar(64))"));
            {
                // Staging is filled and committed before the clock is restarted, so its cost is
                // not charged to the anchor.
                db::Transaction tr(*a);
                db::Query q(
                    tr, QStringLiteral("insert into STAGE values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                for (const QVariantList& r : rows)
                    q.exec(r);
                tr.commit();
            }
            t.restart();
            const QList<QVariantList> block = readBlock(*office, path, 13, n);
            {
                db::Transaction tr(*a);
                // Departments and jobs go in before the people, whose insert looks their numbers
                // up by name. The distinct sits in the inner select so that gen_id runs once per
                // name; beside gen_id every row would differ and nothing would be merged.
                db::Query(tr,
                          QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME, DATE_START, CYPHER) "
                                         "select gen_id(GEN_DEPJOB, 1), DEP, DEP, '2003-01-01', '' from "
                                         "(select distinct DEP from STAGE)"))
                    .exec();
                db::Query(tr,
                          QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, CYPHER) "
                                         "select gen_id(GEN_DEPJOB, 1), JOB, JOB, '' from "
                                         "(select distinct JOB from STAGE)"))
                    .exec();
                // The select list must follow the column list, not the sheet: A goes to H_ADDR
                // before H goes to H_PHONE. Each name lookup may find one row at most, since a
                // scalar subquery returning several is an error.
                db::Query(tr,
                          QStringLiteral(
                              "insert into PERSONNEL (USER_ID, TABN, INDICATION, F_NAME, S_NAME, M_NAME, "
                              "CLI_KIND, DEPARTMENT_ID, PROFESSION_ID, DATE_BRS, W_PHONE, H_ADDR, H_PHONE, "
                              "LOST_KD, CARD_STS, P_NUM, P_ISSUED, P_ISSUEDAY) select gen_id(GEN_PERSONNEL, "
                              "1), T, '1', F, S, M, 1, (select CODE from DEPARTMENT where NAME=DEP), (select "
                              "PROFESSION_ID from PROFESSION where NAME=JOB), B, W, A, H, '0', 0, P, I, ID "
                              "from STAGE"))
                    .exec();
                // The commit falls inside the measured time.
                tr.commit();
            }
            const double anchor = seconds(t);
            // The block is used only for this check; the inserts took their data from STAGE.
            if (block.size() != n)
                throw std::runtime_error("the anchor read too few rows");
            out << "employees: " << n << " rows in " << mine << " s; the office reading the range and "
                << "insert ... select: " << anchor << " s" << Qt::endl;
            ratio("import_staff", mine, anchor, "1.5");
        }

        // Issued cards.
        {
            // Row 0 is a heading with a single cell, so the sheet has n + 1 rows and card i is at
            // rows[i]. The third column is left empty, and the last one holds 2 for every card.
            QList<QVariantList> rows{{QStringLiteral("Таб. №")}};
            for (int i = 1; i <= n; ++i)
                rows.append(
                    {QString::number(100000 + i), 5000000 + i, QVariant(), QStringLiteral("Фамилия%1").arg(i),
                     QStringLiteral("Имя%1").arg(i % 50), QStringLiteral("Отчество%1").arg(i % 30),
                     QStringLiteral("Подразделение %1").arg(i % 200),
                     QStringLiteral("Должность %1").arg(i % 40), QDate(1960, 1, 1).addDays(i % 15000),
                     QString::number(200000 + i % 9999), QString::number(300000 + i % 9999),
                     QStringLiteral("45%1 %2").arg(i % 100).arg(i), QStringLiteral("ОВД Центрального р-на"),
                     QDate(2000, 1, 1).addDays(i % 7000), QStringLiteral("ул. Ленина, %1").arg(i), 2});
            const QString path =
                saveSheet(*office, QDir(work.path()).filePath(QStringLiteral("cards.xls")), rows);

            // The first, second and fifth door ticked.
            auto doorsOf = [](db::Database& database) {
                db::Transaction tr(database, db::Transaction::ReadOnly);
                return doormask::readDoors(tr);
            };
            auto ticksOf = [](const QList<Door>& doors) {
                // The ticks run parallel to the door list, one per door, and index 4 needs a list
                // of at least five.
                QList<bool> ticks(doors.size(), false);
                ticks[0] = ticks[1] = ticks[4] = true;
                return ticks;
            };
            // Each side imports into a fresh database; rounds alternate, each
            // side first in every other round, and the best round counts.
            auto runOurs = [&] {
                // The database is declared before its connection, so the connection is destroyed
                // first when the round ends.
                auto ours = schemaDb();
                auto d = ours->connect();
                TOperatorSession session;
                session.IsSuperAdmin = true;
                // A fixed time keeps every round alike; the anchor's expiry date, 2027-03-05, is
                // one year after this day.
                FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 20)));
                CardDesk desk{*d, session, messages, clock, {}};
                const QList<Door> doors = doorsOf(*d);
                lumbrik::Settings s;
                s.file = path;
                // The sixteen numbers follow the order in which the sheet's columns were written.
                s.columns = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
                QElapsedTimer t;
                t.start();
                const lumbrik::Outcome o = lumbrik::import(
                    desk, doors, ticksOf(doors), [&] { return office.get(); }, s);
                const double mine = seconds(t);
                // Each card must also have left one DBCMDS row, the same number the anchor writes.
                // The last message shown goes into the error text.
                if (o.cards != n ||
                    db::scalar(*d, QStringLiteral("select count(*) from DBCMDS")).toInt() != n)
                    throw std::runtime_error("the card import missed rows: " + messages.last().toStdString());
                return mine;
            };
            auto runAnchor = [&] {
                auto anchorDb = schemaDb();
                auto a = anchorDb->connect();
                // X only takes up the empty third column so that the positions match the sheet;
                // the inserts below do not read it.
                a->execute(QStringLiteral(
                    "recreate table STAGE (T varchar(32), C integer, X varchar(8), F varchar(64), S "
                    "varchar(64), "
                    "M varchar(64), DEP varchar(64), JOB varchar(64), B date, W varchar(10), H varchar(10), "
                    "P varchar(50), I varchar(50), ID date, A varchar(64), L integer)"));
                {
                    db::Transaction tr(*a);
                    db::Query q(
                        tr, QStringLiteral(
                                "insert into STAGE values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                    // Starts at 1 to pass over the heading, whose single value would not fill the
                    // sixteen placeholders.
                    for (qsizetype i = 1; i < rows.size(); ++i)
                        q.exec(rows[i]);
                    tr.commit();
                }
                const QList<Door> doors = doorsOf(*a);
                // The door mask comes from the import tool's own function, so both sides use the
                // same form. It is built before the clock starts and bound once for all cards.
                const QByteArray mask = lumbrik::sMask(doors, ticksOf(doors));
                QElapsedTimer t;
                t.start();
                const QList<QVariantList> block = readBlock(*office, path, 16, n + 1);
                {
                    db::Transaction tr(*a);
                    // This insert must come first, because the next three take N from CLITAB and
                    // not from STAGE. NUM_KD is the code padded to eight characters: 5000001
                    // becomes '05000001'.
                    db::Query(
                        tr,
                        QStringLiteral(
                            "insert into CLITAB (N, NUMBER_, LEVEL_KD, BLOCK, CLI_KIND, OFF_KD, DEPAR, JOB, "
                            "F_NAME, S_NAME, M_NAME, DATE_BRS, DATE_KD, SERNO, ISSUED, ISSUEDAY, CODE, "
                            "NUM_KD, W_PHON, H_PHONE, H_ADDR) select 0, T, L, 0, 1, 'Сотрудник', DEP, JOB, "
                            "F, S, M, B, '2000-01-01', P, I, ID, C, lpad(C, 8, '0'), W, H, A from STAGE"))
                        .exec();
                    // There is no where clause here or in the two inserts after it: they cover
                    // every CLITAB row, which is right only because each round starts with a fresh
                    // database.
                    db::Query(tr, QStringLiteral(
                                      "insert into CLI_EXPIRE (CLI_N, EXPDATETIME) select N, '2027-03-05' "
                                      "from CLITAB"))
                        .exec();
                    db::Query(tr, QStringLiteral(
                                      "insert into CLIDOORACCESS (CLI_N, DOORS) select N, ? from CLITAB"))
                        .exec({mask});
                    db::Query(
                        tr, QStringLiteral("insert into DBCMDS (TABN, RECN, ACT) select 3, N, 2 from CLITAB"))
                        .exec();
                    tr.commit();
                }
                const double anchor = seconds(t);
                if (block.size() != n + 1)
                    throw std::runtime_error("the anchor read too few rows");
                return anchor;
            };
            // Both start far above any real time, so the first round replaces them.
            double mine = 1e9;
            double anchor = 1e9;
            for (int round = 0; round < 5; ++round) {
                const bool oursFirst = round % 2 == 0;
                // Separate statements fix the order of the two runs; o and a then put the times
                // back under their own side, whichever ran first.
                const double first = oursFirst ? runOurs() : runAnchor();
                const double second = oursFirst ? runAnchor() : runOurs();
                const double o = oursFirst ? first : second;
                const double a = oursFirst ? second : first;
                out << "cards, round " << round + 1 << ": " << n << " rows in " << o
                    << " s; the office reading the range and insert ... select: " << a << " s" << Qt::endl;
                // The two minimums are independent and may come from different rounds: ours at 4
                // and 3 s with anchors at 2 and 2.5 s gives 3 against 2.
                mine = std::min(mine, o);
                anchor = std::min(anchor, a);
            }
            out << "cards best: " << mine << " s; anchor best: " << anchor << " s" << Qt::endl;
            ratio("import_cards", mine, anchor, "1.5");
        }
        // Released only after both halves, since every round's callback and block reading use this
        // one office.
        office->release();
    } catch (const std::exception& e) {
        // Failed checks and errors from either half end up here with exit code 1; a ratio already
        // printed for the first half stays in the output.
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
