// The employee group work at 10,000 people, each measured against an
// anchor in the same run:
//  - adddoor: one door granted to 10,000 cardholders in both forms of a
//    card's doors (a mask blob; a row a door), against isql running the
//    same per-card statements (lock, read, write, journal row, command row)
//    with a commit per card;
//  - load: 10,000 people in 20 file-forms loaded into a database of 50,000
//    people, then their cards extended, against the office reading the same
//    files (once for each command) plus "insert ... select" of the same
//    person rows and expiry rows; each side on a fresh database, three
//    alternating rounds, the best of each counts;
//  - duplicates: the duplicates report over 10,000 replacements, against
//    one ordered select of the same 14 values plus the office writing them
//    the way the report does into a copy of the template, row 6's formats
//    copied down as the report lays them out; ten alternating rounds on
//    one database, the best of each counts.
// Notices go to a sender that takes them at once (the network is not
// measured). Prints the figures, then "ratio NAME VALUE goal GOAL" per
// measure (1.1 for the duplicates, 1.5 for the others).
//
// velcora_bench_grpload [people] [--no-door]

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/doormask.h"
#include "core/data/session.h"
#include "employees/group/adddoor.h"
#include "employees/group/groupload.h"
#include "employees/group/listdubl.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "support/testdb.h"
#include "tests/printing/sharedoffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <exception>

namespace
{

// Generates people, cards and form files, runs the group commands of adddoor, groupload and
// listdubl on them, and divides their time by that of a plainer route to the same result. Set-up
// stays outside the clock wherever it is not part of the work compared. The door and load parts
// then check row counts, so that a side which did less work throws instead of looking fast. One
// ScriptedMessages serves all the commands, and one headless office serves the load and the
// duplicates. A standard exception ends the run with exit code 1.
QTextStream out(stdout);

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// A value below 1 means our side was the faster. The anchor must not be zero.
void ratio(const char* name, double ours, double anchor, double goal = 1.5)
{
    out << "ratio " << name << " " << QString::number(ours / anchor, 'f', 2) << " goal " << goal << Qt::endl;
}

// Hands the caller the owner of a new database with the schema in place. The connection used for
// the create script is closed here, so callers open their own. rowForm asks for the table that
// keeps a row a door.
std::unique_ptr<testsupport::TestDb> schemaDb(bool rowForm)
{
    auto t = std::make_unique<testsupport::TestDb>(testsupport::AcsOptions{.perDoorTable = rowForm});
    auto d = t->connect();
    if (!firstrun::createPassOfficeSchema(*d).isEmpty())
        throw std::runtime_error("create script failed");
    d->disconnect();
    return t;
}

// Doors 1..10; people 1..n of type 7 with cards 1..n holding doors 1 and 2.
void cardholders(db::Database& d, int n, bool rowForm)
{
    d.execute(QStringLiteral("execute block as declare i integer = 1; begin "
                             "while (i <= 10) do begin insert into DOORSTAB (N, OPIS, SNSN) values (:i, "
                             "'Турникет ' || :i, 1000 + :i); i = i + 1; end end"));
    // USER_ID, CLI_N and the card's N are all i, which lets the isql script further down address
    // person and card by one number. The loop runs inside the server, so the fill needs one call
    // and not one for each person.
    d.execute(
        QStringLiteral("execute block (n integer = ?) as declare i integer = 1; begin "
                       "while (i <= n) do begin "
                       "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND) values (:i, :i, "
                       "lpad(:i, 8, '0'), 'Фамилия' || :i, 3, 7); "
                       "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, TABN, CLI_KIND, "
                       "CLI_N, CARD_STS) values (:i, '0', 'Фамилия' || :i, 'Имя', 'Отчество', :i, 7, :i, 1); "
                       "i = i + 1; end end"),
        {n});
    // Either two rows a card or one mask of 64 bytes. Door n is bit n-1 counted from the lowest,
    // so doors 1 and 2 make 1 + 2 = 03 in the first byte, and the other 63 bytes stay zero.
    if (rowForm)
        d.execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) select N, 1 from CLITAB union all "
                                 "select N, 2 from CLITAB"));
    else
        d.execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) select N, ? from CLITAB"),
                  {QByteArray::fromHex("03") + QByteArray(63, '\0')});
}

// Runs a script file to its end. Query output goes to /dev/null through -o, so text left on the
// merged channels is a complaint from isql, and its first 400 bytes are printed. The exit code is
// returned, but the door part judges success by the rows it finds in the database.
int runIsql(const QString& path, const QString& script)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
             QStringLiteral("UTF8"), QStringLiteral("-i"), script, QStringLiteral("-o"),
             QStringLiteral("/dev/null"), path});
    // -1 waits without limit; the default of 30 seconds could give up in the middle of thousands
    // of commits.
    p.waitForFinished(-1);
    const QByteArray o = p.readAll();
    if (!o.trimmed().isEmpty())
        out << "isql: " << QString::fromUtf8(o.left(400)) << Qt::endl;
    return p.exitCode();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The count is the first argument and never goes below 100, which leaves each of the 20 files
    // five people. A word that is not a number reads as 0 and so gives 100; --no-door therefore
    // has to follow a count.
    const int people = std::max(100, args.size() > 1 ? args.at(1).toInt() : 10000);
    const int loadRounds = 3;
    const int duplicateRounds = 10;
    try {
        TOperatorSession session;
        // The isql door script repeats this name, and the moment held by the clock below, in its
        // journal rows; change them together.
        session.OperFio = QStringLiteral("Петров П.П.");
        session.IsSuperAdmin = true;
        FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 20)));
        ScriptedMessages messages;
        messages.defaultAnswer = IMessages::Answer::No;
        const NoticeSender taken = [](int) { return 1; };

        // The door, both forms.
        double doorOurs = 0;
        double doorAnchor = 0;
        for (bool rowForm : {false, true}) {
            if (args.contains(QStringLiteral("--no-door")))
                break;
            // Each side writes to a database of its own with the same fill, so neither finds the
            // door already granted by the other.
            auto ours = schemaDb(rowForm);
            auto anchor = schemaDb(rowForm);
            {
                auto d = ours->connect();
                cardholders(*d, people, rowForm);
                auto a = anchor->connect();
                cardholders(*a, people, rowForm);
            }
            // The session's flag has to agree with the form the database was built with.
            session.HasUsrDoorAccess = rowForm;
            auto d = ours->connect();
            QElapsedTimer t;
            // The clock covers choosing the cardholders, reading the doors and the grant; opening
            // the connection is left out.
            t.start();
            const QList<adddoor::Cardholder> cards = adddoor::cardholders(*d, {adddoor::Choice::Type, 7, {}});
            // The lambda limits the life of the read-only transaction to this one read, so it is
            // gone before the grant starts.
            const QList<Door> doors = [&] {
                db::Transaction tr(*d, db::Transaction::ReadOnly);
                return doormask::readDoors(tr);
            }();
            // Door 5 is not among the doors 1 and 2 that the fill gave, so each card has to change
            // and o.changed must reach the full count.
            const adddoor::Outcome o = adddoor::grant(*d, session, clock, doors, 5, cards, taken, messages);
            const double s1 = seconds(t);
            if (o.changed != people)
                throw std::runtime_error("the door reached too few cards");

            // The same statements per card through isql, a commit each.
            QTemporaryDir dir;
            const QString script = QDir(dir.path()).filePath(QStringLiteral("door.sql"));
            {
                QFile f(script);
                f.open(QIODevice::WriteOnly);
                QTextStream w(&f);
                w.setEncoding(QStringConverter::Utf8);
                // Door 5 is bit 4, hex 10, added to the 03 of the fill: 13. The 64 bytes become
                // 128 hex digits for the x'...' literal.
                const QString mask =
                    QString::fromLatin1((QByteArray::fromHex("13") + QByteArray(63, '\0')).toHex());
                // Each pass writes one card's batch and ends it with a commit. The rows read "with
                // lock" stay locked until that commit, so the anchor pays for locking as well as
                // for the writes.
                for (int i = 1; i <= people; ++i) {
                    w << "select N, F_NAME, LEVEL_KD from CLITAB where N=" << i << " with lock;\n"
                      << "select USER_ID, CARD_STS from PERSONNEL where CLI_N=" << i << " order by USER_ID;\n"
                      << "select USER_ID from PERSONNEL where USER_ID=" << i << " with lock;\n";
                    // The row form deletes door 5 before adding it, so the insert cannot meet an
                    // older row for that door. The mask form replaces the whole blob, as one door
                    // is only a bit in it.
                    if (rowForm)
                        w << "delete from USRDOORACCESS where CLI_N=" << i << " and DOORN=5;\n"
                          << "insert into USRDOORACCESS (CLI_N, DOORN) values (" << i << ", 5);\n";
                    else
                        w << "select DOORS from CLIDOORACCESS where CLI_N=" << i << ";\n"
                          << "delete from CLIDOORACCESS where CLI_N=" << i << ";\n"
                          << "insert into CLIDOORACCESS (CLI_N, DOORS) values (" << i << ", x'" << mask
                          << "');\n";
                    // The padded number equals NUM_KD from the fill: card 42 gives 00000042 in
                    // both.
                    w << "insert into HIST_USER (CODE, DT, COD_EVENT, NUM_KD, FIO_USER, UIN, USER_ID, "
                         "FIO_OPER, "
                         "EVENT_) values (gen_id(GEN_HIST_User, 1), '2026-03-05 10:20', 4, '"
                      << QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')) << "', 'Фамилия" << i
                      << " Имя Отчество', '" << i << "', " << i
                      << ", 'Петров П.П.', '  разрешен доступ в Турникет 5');\n"
                      << "insert into DBCMDS (TABN, RECN, ACT) values (3, " << i << ", 2);\n"
                      << "commit;\n";
                }
                // At the closing brace w is destroyed before f, so the text is flushed and the
                // file closed before isql opens it.
                w << "quit;\n";
            }
            // Writing the script is not timed; isql's own start and its connecting are.
            t.restart();
            runIsql(anchor->path(), script);
            const double s2 = seconds(t);
            {
                auto a = anchor->connect();
                // Each batch adds one DBCMDS row just before its commit, so a script that stopped
                // early leaves fewer rows than people.
                if (db::scalar(*a, QStringLiteral("select count(*) from DBCMDS")).toInt() != people)
                    throw std::runtime_error("isql did not run the door's statements");
            }
            out << (rowForm ? "row form" : "mask form") << ": door to " << people << " cards in " << s1
                << " s; isql, the same statements with a commit per card, in " << s2 << " s" << Qt::endl;
            // The two forms add up to a single ratio, so the form that takes longer weighs more in
            // it.
            doorOurs += s1;
            doorAnchor += s2;
        }
        // With --no-door both sums stay 0, and the division is skipped.
        if (doorAnchor > 0)
            ratio("adddoor", doorOurs, doorAnchor);

        // The office starts here, outside every timed stretch, and stays up until the last report
        // is done.
        auto office = printing::startHeadlessOffice();
        QTemporaryDir work;

        // The load and the extension.
        {
            const int files = 20;
            // Integer division drops a remainder: 10,010 people make 500 a file and 10,000 in all,
            // which is why the checks below compare with files * perFile and not with people.
            const int perFile = people / files;
            const QString folder = QDir(work.path()).filePath(QStringLiteral("forms"));
            QDir().mkpath(folder);
            QList<QList<QVariantList>> blocks;
            for (int f = 0; f < files; ++f) {
                QList<QVariantList> rows;
                // A surname joins the file number and the row number, so no two loaded people
                // share one. Rows 0, 7, 14 and so on have no patronymic, which takes the empty
                // cell through the load as well.
                for (int i = 0; i < perFile; ++i)
                    rows.append(
                        {QStringLiteral("Фамилия%1_%2").arg(f).arg(i), QStringLiteral("Имя%1").arg(i % 50),
                         i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("Отчество%1").arg(i % 30)),
                         QStringLiteral("Монтажник"), 4500 + f, 100000 + i,
                         QStringLiteral("ОВД Центрального р-на"), QStringLiteral("ул. Ленина, %1").arg(i)});
                blocks.append(rows);
                auto wb = office->addWorkbook();
                auto sh = wb->sheet(1);
                // The layout of a form: the organisation in row 1, column 3, where readAll reads
                // it back, and the people from row 7, in eight columns starting at column 3. The
                // name is spelled as in the AlienOrg rows that fresh() inserts.
                sh->setCell(1, 3, QStringLiteral("Организация %1").arg(f));
                sh->setValues(7, 3, rows);
                wb->saveAs(
                    QDir(folder).filePath(QStringLiteral("org%1.xls").arg(f, 2, 10, QLatin1Char('0'))));
                wb->close();
            }
            // Each side on a database of its own, filled the same way.
            auto fresh = [&] {
                // The residents filled in here get no ORG_ID, which is how the later statements
                // tell the loaded people from them. The organisations have ids 100 to 119 and a
                // DATE_END of 30 June 2027, later than the 31 March used for the extension.
                auto t = schemaDb(false);
                auto d = t->connect();
                d->execute(QStringLiteral(
                               "execute block (n integer = ?) as declare i integer = 1; begin "
                               "while (i <= n) do begin "
                               "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, TABN, "
                               "CLI_KIND) values (gen_id(GEN_PERSONNEL, 1), '1', 'Житель' || :i, 'Имя', "
                               "'Отчество', :i, 1); i = i + 1; end end"),
                           {5 * people});
                for (int f = 0; f < files; ++f)
                    d->execute(
                        QStringLiteral("insert into AlienOrg (ORG_ID, NAME, DATE_END) values (?, ?, ?)"),
                        {100 + f, QStringLiteral("Организация %1").arg(f),
                         QDateTime(QDate(2027, 6, 30), QTime())});
                // The pair keeps the database's owner and its connection alive for the whole
                // round. Its members are destroyed in reverse, so the connection goes before the
                // database under it; keep this order.
                return std::pair{std::move(t), std::move(d)};
            };
            // Cards for the loaded people, so that the extension has work.
            auto giveCards = [](db::Database& d) {
                // The card takes the person's USER_ID as its N, so the update can set CLI_N
                // without a look-up. Both sides call this between their two timed stretches, and
                // neither pays for it.
                d.execute(QStringLiteral(
                    "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) select USER_ID, USER_ID, "
                    "lpad(USER_ID, 8, '0'), F_NAME, 3 from PERSONNEL where ORG_ID is not null"));
                d.execute(QStringLiteral(
                    "update PERSONNEL set CLI_N=USER_ID, CARD_STS=1 where ORG_ID is not null"));
            };
            // The office reading every file as the load reads it.
            auto readAll = [&] {
                // The anchor lists and reads the forms through groupload's own functions and
                // throws the values away, since only the time is wanted. The callers run closeAll
                // after they have read the clock, so closing is not counted on either side.
                for (const QString& name : groupload::formFiles(folder)) {
                    auto wb = office->openToRead(QDir(folder).filePath(name));
                    auto sh = wb->sheet(1);
                    (void)sh->cellText(1, 3);
                    (void)groupload::readRows(*sh);
                }
            };

            // load, extend and anchor hold the latest round for printing. The two best values hold
            // the smallest sum so far and start from a time that no round reaches.
            double load = 0;
            double extend = 0;
            double anchor = 0;
            double best = 1e9;
            double bestAnchor = 1e9;
            auto runOurs = [&] {
                auto [t, d] = fresh();
                QElapsedTimer timer;
                timer.start();
                // The 7 is the CLI_KIND that the anchor's insert writes too. The result counts
                // files, and a round in which one was refused is no measure.
                const int loaded = groupload::load(*d, office.get(), folder, 7, messages);
                load = seconds(timer);
                office->closeAll();
                if (loaded != files)
                    throw std::runtime_error("the load refused files");
                giveCards(*d);
                timer.restart();
                // The result counts files again. Nothing in the set-up writes to CLI_EXPIRE, so
                // afterwards it must hold one row for each loaded person.
                const int extended =
                    groupload::extend(*d, office.get(), folder, QDate(2027, 3, 31), taken, messages);
                extend = seconds(timer);
                office->closeAll();
                if (extended != files ||
                    db::scalar(*d, QStringLiteral("select count(*) from CLI_EXPIRE")).toInt() !=
                        files * perFile)
                    throw std::runtime_error("the extension missed cards");
                // The minimum is taken over the sum, so the best load and the best extension of
                // different rounds are never combined.
                best = std::min(best, load + extend);
            };
            // The anchor: the office reads the same files for each command,
            // the rows go in with one insert ... select each.
            auto runAnchor = [&] {
                auto [t, d] = fresh();
                // STAGE holds the form rows inside the database. It is created, filled and
                // committed before the clock starts, so the anchor does not pay for sending the
                // rows one by one.
                d->execute(QStringLiteral(
                    "recreate table STAGE (F varchar(64), S varchar(64), M varchar(64), "
                    "J varchar(64), P varchar(50), I varchar(50), A varchar(64), ORG integer)"));
                {
                    db::Transaction tr(*d);
                    db::Query q(tr, QStringLiteral("insert into STAGE values (?, ?, ?, ?, ?, ?, ?, ?)"));
                    for (int f = 0; f < files; ++f)
                        for (const QVariantList& r : blocks[f]) {
                            const groupload::FormRow row = groupload::formRow(r);
                            // The values follow the order of STAGE's columns, which is not the
                            // order of the insert into PERSONNEL below; that one names its
                            // columns.
                            q.exec({row.F_NAME, row.S_NAME, row.M_NAME, row.JOB, row.P_NUM, row.P_ISSUED,
                                    row.H_ADDR, 100 + f});
                        }
                    tr.commit();
                }
                QElapsedTimer timer;
                timer.start();
                readAll();
                {
                    db::Transaction tr(*d);
                    db::Query(tr,
                              QStringLiteral(
                                  "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, "
                                  "CLI_KIND, H_ADDR, P_NUM, P_ISSUED, CARD_STS, PLANT_ID, ORG_ID, JOB) "
                                  "select gen_id(GEN_PERSONNEL, 1), '0', F, S, M, 7, A, P, I, 0, 0, ORG, J "
                                  "from STAGE"))
                        .exec();
                    // The commit falls inside the timed stretch, so the cost of making the rows
                    // permanent is counted.
                    tr.commit();
                }
                anchor = seconds(timer);
                office->closeAll();
                giveCards(*d);
                timer.restart();
                readAll();
                {
                    db::Transaction tr(*d);
                    db::Query(tr, QStringLiteral(
                                      "insert into CLI_EXPIRE (CLI_N, EXPDATETIME) select CLI_N, "
                                      "'2027-03-31 00:01' from PERSONNEL where ORG_ID is not null and CLI_N "
                                      "is not null"))
                        .exec();
                    tr.commit();
                }
                anchor += seconds(timer);
                office->closeAll();
                // The anchor has to pass the same count as our side, or a run that did less would
                // spoil the ratio.
                if (db::scalar(*d, QStringLiteral("select count(*) from CLI_EXPIRE")).toInt() !=
                    files * perFile)
                    throw std::runtime_error("the anchor missed cards");
                bestAnchor = std::min(bestAnchor, anchor);
            };
            // Rounds alternate, each side first in every other round; the
            // best round of each counts.
            for (int r = 0; r < loadRounds; ++r) {
                if (r % 2 == 0) {
                    runOurs();
                    runAnchor();
                } else {
                    runAnchor();
                    runOurs();
                }
                out << "round " << r + 1 << ": load of " << files * perFile << " people in " << files
                    << " files into " << 5 * people << " people: " << load << " s, their extension " << extend
                    << " s; the office reading the files for each command and insert ... select: " << anchor
                    << " s" << Qt::endl;
            }
            out << "load best: " << best << " s; anchor best: " << bestAnchor << " s" << Qt::endl;
            ratio("load", best, bestAnchor);
        }

        // The duplicates report.
        {
            auto t = schemaDb(false);
            auto d = t->connect();
            // The path ends in a slash because file names are appended straight to it.
            const QString exe = QDir(work.path()).filePath(QStringLiteral("exe")) + QLatin1Char('/');
            QDir().mkpath(exe);
            {
                auto wb = office->open(
                    QStringLiteral(VELCORA_SOURCE_DIR "/employees/group/templates/Template_Doubl.fods"));
                wb->saveAs(exe + QStringLiteral("Template_Doubl.xls"));
                wb->close();
            }
            d->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (1, 'Цех')"));
            d->execute(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (1, 'Слесарь')"));
            d->execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (1, 'ООО Ромашка')"));
            // Person i has cards 2i and 2i+1 and two periods with those same ids. The first period
            // ends at noon on a day from 1 to 28 March, and the second starts at that moment:
            // person 5 gives up card 10 on 6 March with REASON 1 and gets card 11. Odd persons
            // have INDICATION 1 and show department and profession, even ones organisation and
            // JOB.
            d->execute(
                QStringLiteral(
                    "execute block (n integer = ?) as declare i integer = 1; begin "
                    "while (i <= n) do begin "
                    "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (2 * :i, 2 * :i, "
                    "lpad(2 * :i, 8, '0'), 'x', 3); "
                    "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (2 * :i + 1, 2 * :i + 1, "
                    "lpad(2 * :i + 1, 8, '0'), 'x', 3); "
                    "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, TABN, NUM, JOB, "
                    "DEPARTMENT_ID, PROFESSION_ID, ORG_ID, PLANT_ID) values (:i, mod(:i, 2), 'Фамилия' || "
                    ":i, "
                    "'Имя', 'Отчество', :i, 'N' || :i, 'Монтажник', 1, 1, 1, 0); "
                    "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, DATE_END, "
                    "REASON, "
                    "CELLPOSITION, FIO_OPER_END) values (2 * :i, :i, 2 * :i, '2026-01-01', 1, "
                    "dateadd(mod(:i, 28) day to cast('2026-03-01 12:00' as timestamp)), mod(:i, 4), 'П' || "
                    ":i, "
                    "'Петров П.П.'); "
                    "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, CELLPOSITION) "
                    "values (2 * :i + 1, :i, 2 * :i + 1, dateadd(mod(:i, 28) day to cast('2026-03-01 12:00' "
                    "as timestamp)), 1, 'П' || :i); i = i + 1; end end"),
                {people});
            session.ExeDir = exe;
            listdubl::Request r;
            // March holds all the closing dates of the fill, so each person gives one replacement.
            r.d1 = QDate(2026, 3, 1);
            r.d2 = QDate(2026, 3, 31);
            // Lends the report the office that is already running.
            testsupport::SharedStarter starter(*office);
            printing::ExcelTemplateReport excel(starter);
            double best = 1e9;
            double bestAnchor = 1e9;
            QString title;
            qsizetype lines = 0;
            auto runOurs = [&] {
                QElapsedTimer timer;
                timer.start();
                auto wb = listdubl::make(*d, session, excel, r, messages);
                // The clock is read before the title is fetched and the workbook closed. Row 6 is
                // the first line of the report, and column 4 holds the person's full name.
                const double ours = seconds(timer);
                if (!wb)
                    throw std::runtime_error("the report was refused");
                title = wb->sheet(1)->cellText(6, 4);
                wb->close();
                best = std::min(best, ours);
                return ours;
            };
            // The anchor: the same 14 values in one ordered select, written
            // as the report writes them (codes and numbers as text).
            auto runAnchor = [&] {
                QElapsedTimer timer;
                timer.start();
                QList<QVariantList> rows;
                {
                    db::Transaction tr(*d, db::Transaction::ReadOnly);
                    tr.start();
                    // A closed period pairs with the same person's next higher HIST_ID: for person
                    // 5, period 10 with 11. The inner join on n drops a closed period with none
                    // after it, while the left joins keep a line whose department, profession,
                    // organisation or card is missing. The order is place, full name, then the
                    // start of the new period.
                    db::Query q(tr,
                                QStringLiteral(
                                    "select n.DATE_START, "
                                    "case when p.INDICATION='1' then dep.NAME else org.NAME end as PLACE, "
                                    "p.F_NAME || ' ' || p.S_NAME || ' ' || p.M_NAME as FIO, "
                                    "case when p.INDICATION='1' then p.TABN else p.NUM end, "
                                    "case when p.INDICATION='1' then pr.NAME else p.JOB end, "
                                    "c.CODE, c.NUM_KD, h.CELLPOSITION, c2.CODE, c2.NUM_KD, n.CELLPOSITION, "
                                    "decode(h.REASON, '0', 'неисправность', '1', 'утеря', '2', 'изменение "
                                    "персональных "
                                    "данных', '3', 'изменение параметров доступа'), h.FIO_OPER_END "
                                    "from HIST_PCARD h join PERSONNEL p on p.USER_ID=h.USER_ID "
                                    "left join DEPARTMENT dep on dep.CODE=p.DEPARTMENT_ID "
                                    "left join PROFESSION pr on pr.PROFESSION_ID=p.PROFESSION_ID "
                                    "left join AlienOrg org on org.ORG_ID=p.ORG_ID "
                                    "left join CLITAB c on c.N=h.CLI_N "
                                    "join HIST_PCARD n on n.HIST_ID=(select min(x.HIST_ID) from HIST_PCARD x "
                                    "where x.USER_ID=h.USER_ID and x.HIST_ID>h.HIST_ID) "
                                    "left join CLITAB c2 on c2.N=n.CLI_N "
                                    "where h.REASON in ('0','1','2','3') and h.DATE_END>=? and h.DATE_END<=? "
                                    "order by 2, 3, 1"));
                    q.exec({listdubl::span(r.d1, r.d2).first, listdubl::span(r.d1, r.d2).second});
                    const QString a = QStringLiteral("'");
                    int n = 0;
                    // The running number makes 14 values of the 13 selected. A leading apostrophe
                    // has the sheet keep a value as text, so 00000010 does not lose its zeros.
                    while (q.next())
                        rows.append({++n, q.value(0).toDate(), q.value(1), q.value(2),
                                     a + q.value(3).toString(), q.value(4), a + q.value(5).toString(),
                                     a + q.value(6).toString(), a + q.value(7).toString(),
                                     a + q.value(8).toString(), a + q.value(9).toString(),
                                     a + q.value(10).toString(), q.value(11), q.value(12)});
                    tr.commit();
                }
                const QString copy = exe + QStringLiteral("anchor.xls");
                printing::copyTemplate(exe + QStringLiteral("Template_Doubl.xls"), copy);
                auto awb = office->open(copy);
                auto ash = awb->sheet(1);
                // Row 6 is copied before the block is written; afterwards, the copy would put the
                // first line's values over the others. With 10,000 lines the target is A7:N10005,
                // and the block then fills rows 6 to 10005.
                ash->copy(QStringLiteral("A6:N6"), QStringLiteral("A7:N%1").arg(rows.size() + 5));
                ash->setValues(6, 1, rows);
                // Closing is left out here as on our side; copying and opening the file are
                // counted.
                const double anchor = seconds(timer);
                awb->close();
                lines = rows.size();
                bestAnchor = std::min(bestAnchor, anchor);
                return anchor;
            };
            // Rounds alternate, each side first in every other round; the
            // best round of each counts (the first to run pays for the
            // database pages the fill left and the office's first big sheet).
            for (int round = 0; round < duplicateRounds; ++round) {
                double ours = 0;
                double anchor = 0;
                // Ten rounds give each side the first place five times.
                if (round % 2 == 0) {
                    ours = runOurs();
                    anchor = runAnchor();
                } else {
                    anchor = runAnchor();
                    ours = runOurs();
                }
                out << "round " << round + 1 << ": duplicates report over " << lines
                    << " replacements (first: " << title << "): " << ours
                    << " s; one select of the same values and the formatted block into a copy: " << anchor
                    << " s" << Qt::endl;
            }
            QElapsedTimer timer;
            timer.start();
            // Runs collect on its own to show how much of the report's time goes into reading and
            // ordering; this figure does not enter the ratio.
            const QList<listdubl::Line> again = listdubl::collect(*d, session, r);
            out << "  of it the database read and the order: " << seconds(timer) << " s" << Qt::endl;
            out << "duplicates best: " << best << " s; anchor best: " << bestAnchor << " s" << Qt::endl;
            ratio("duplicates", best, bestAnchor, 1.1);
        }
        // The starter and the report object that borrowed the office ended with the block above.
        office->release();
    } catch (const std::exception& e) {
        // The checks above throw to get here. Ratios printed earlier stand, and the later ones are
        // missing from the output.
        out << "bench failed: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}
