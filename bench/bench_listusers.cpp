// The employee list over 100,000 people: the time from opening the list to
// its first screen against isql-fb fetching "select first 100" of the same
// statement in the same run, and the memory of the list while it is
// scrolled to its last row and back.
//
// velcora_bench_listusers [people]
//
// Prints the figures, then "ratio firstscreen VALUE goal 1.5" and
// "ratio memory VALUE goal 1.1" (resident memory after the scroll divided by
// that at the first screen).

#include "benchwindows.h"
#include "core/data/session.h"
#include "employees/list/TFFind.h"
#include "employees/list/TFListUsers.h"
#include "printing/spreadsheet.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "support/procmemory.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTextStream>

namespace
{

QTextStream out(stdout);

double residentMb()
{
    // VmRSS covers this process alone, so the memory of the separate isql-fb process never enters
    // the figures.
    return testsupport::processMemoryMb("VmRSS");
}

void fill(db::Database& database, int people)
{
    // One transaction spans all the inserts, so other connections see none of the rows until the
    // commit at the end.
    db::Transaction tr(database);
    db::Query dep(
        tr, QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (?, ?, ?, 0)"));
    // Codes 1 to 200 are exactly the range that i % 200 + 1 yields for the people below.
    for (int d = 1; d <= 200; ++d)
        dep.exec({d, QStringLiteral("Подразделение %1").arg(d), QStringLiteral("Подразделение %1").arg(d)});
    db::Query card(
        tr, QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, ?, 5)"));
    db::Query person(
        tr, QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, "
                           "DEPARTMENT_ID, TABN, W_PHONE, CLI_N, CARD_STS, GettingDATE) "
                           "values (?, '1', ?, ?, 'Петрович', 0, ?, ?, ?, ?, ?, ?)"));
    // The fixed seed gives the same surnames on every run. The unsigned arithmetic wraps modulo
    // 2^32: for the first person 7 becomes 3429651764, hence Фамилия651764. Surnames therefore
    // don't follow USER_ID, and ordering by them differs from insertion order.
    quint32 seed = 7;
    for (int i = 1; i <= people; ++i) {
        seed = seed * 1103515245u + 12345u;
        const QString surname = QStringLiteral("Фамилия%1").arg(seed % 1000000u, 6, 10, QChar(u'0'));
        QVariant cli;
        // Every second person gets a card, inserted before the person row that refers to it. For i
        // = 2 the card has N 2, CODE 100002 and NUM_KD 000186A2; for odd i, cli stays null and
        // CARD_STS is 0.
        if (i % 2 == 0) {
            cli = i;
            card.exec(
                {i, 100000 + i, QStringLiteral("%1").arg(100000 + i, 8, 16, QChar(u'0')).toUpper(), surname});
        }
        person.exec({i, surname, QStringLiteral("Имя%1").arg(i % 97), i % 200 + 1,
                     QStringLiteral("T%1").arg(i), QStringLiteral("%1").arg(i % 100000), cli,
                     cli.isNull() ? 0 : 1, QDateTime(QDate(2024, 1, 1).addDays(i % 300), QTime(0, 0))});
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering lets each line through at once even into a pipe; it must be set before
    // anything is written to stdout.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // The platform plugin is chosen while QApplication is constructed, so this has to come first;
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int people = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    testsupport::TestDb fixture;
    {
        // The filling connection is confined to this block, so it is gone before isql-fb opens the
        // same file.
        auto database = fixture.connect();
        firstrun::createPassOfficeSchema(*database);
        fill(*database, people);
    }
    out << "people: " << people << Qt::endl;
    const QString sql = QStringLiteral("select *\nfrom ListUsers\norder by F_Name, S_Name");

    // The anchor: isql-fb in its own process, the file opened embedded.
    QElapsedTimer t;
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // The anchor's time includes starting the process and opening the database, not just the
    // fetch.
    t.start();
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1251"), QStringLiteral("-u"),
                QStringLiteral("SYSDBA"), fixture.path()});
    isql.write(("select first 100 * from ListUsers order by F_Name, S_Name;\nquit;\n"));
    // Closing the channel after the queued text gives isql-fb end of input, and the wait that
    // follows has no time limit.
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    const double isqlMs = t.nsecsElapsed() / 1e6;
    const QByteArray isqlOut = isql.readAll();
    // Every person was filled with this patronymic, so its occurrences stand for rows; it is
    // searched as CP1251 bytes because isql-fb was started with WIN1251. On zero matches the start
    // of the output is printed, error text included since the channels are merged.
    const int isqlRows = int(isqlOut.count(db::toCp1251(QStringLiteral("Петрович"))));
    if (isqlRows == 0)
        out << db::fromCp1251(isqlOut.left(2000)) << Qt::endl;
    out << "isql-fb first 100: " << isqlMs << " ms (" << isqlRows << " rows)" << Qt::endl;

    auto database = fixture.connect();
    TOperatorSession session;
    session.IsSuperAdmin = true;
    session.OperPriv = QStringLiteral("SI");
    ScriptedMessages messages;
    benchsupport::Reporter errors(out);
    SystemClock clock;
    benchsupport::NoOffice office;
    TFListUsers list(ListUsersContext{.database = *database,
                                      .session = session,
                                      .messages = messages,
                                      .errors = errors,
                                      .clock = clock,
                                      .starter = office,
                                      .send = [](int) { return 1; }});
    // Dialogs run through this hook are accepted at once without a modal loop, so nothing waits
    // for a user.
    list.execDialog = [](QDialog& d) {
        d.accept();
        return int(QDialog::Accepted);
    };
    list.resize(1200, 800);
    list.show();
    // Handling the pending show events here keeps them out of both the first-screen time and the
    // memory baseline.
    app.processEvents();
    const double before = residentMb();
    t.restart();
    list.open();
    // repaint() paints synchronously, so the measured time includes drawing the rows; update()
    // would only queue it.
    list.DBGrid1->viewport()->repaint();
    const double firstMs = t.nsecsElapsed() / 1e6;
    const double atFirst = residentMb();
    out << "list first screen: " << firstMs << " ms, rows read " << list.work().rowCount() << Qt::endl;
    out << "memory: before " << before << " MB, first screen " << atFirst << " MB" << Qt::endl;

    t.restart();
    // Everything is fetched first so that rowCount() - 1 on the next line is the last row of the
    // whole list.
    list.work().fetchAll();
    list.moveTo(list.work().rowCount() - 1);
    list.DBGrid1->viewport()->repaint();
    const double atLast = residentMb();
    const double lastMs = t.nsecsElapsed() / 1e6;
    list.moveTo(0);
    list.DBGrid1->viewport()->repaint();
    // With 100,000 rows this stops at 0, 5000 and so on to 95,000, twenty positions, painting at
    // each so the view really asks for its rows.
    for (int r = 0; r < list.work().rowCount(); r += 5000) {
        list.moveTo(r);
        list.DBGrid1->viewport()->repaint();
    }
    list.moveTo(0);
    list.DBGrid1->viewport()->repaint();
    const double back = residentMb();
    out << "scrolled to row " << list.work().rowCount() << " in " << lastMs << " ms: " << atLast
        << " MB; through the list and back: " << back << " MB; rows held " << list.work().rowsHeld()
        << Qt::endl;
    // Surnames carry six zero-padded digits, so those starting with 999 sort at the end, roughly
    // one person in a thousand.
    list.find()->EFind->setText(QStringLiteral("Фамилия999"));
    t.restart();
    list.SBFindClick();
    out << "search near the end: " << t.nsecsElapsed() / 1e6 << " ms, row " << list.currentRow() << Qt::endl;

    out << "ratio firstscreen " << firstMs / isqlMs << " goal 1.5" << Qt::endl;
    // The larger reading counts: 120 MB at the first screen, 126 at the last row and 132 after
    // returning give 1.1.
    out << "ratio memory " << std::max(atLast, back) / atFirst << " goal 1.1" << Qt::endl;
    list.reject();
    return 0;
}
