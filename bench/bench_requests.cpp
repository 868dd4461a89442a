// The request list over 100,000 requests spread over a year: the time from
// opening the list on the year to its last row shown, against isql-fb
// fetching the same select whole in the same run.
//
// velcora_bench_requests [requests]
//
// Prints the figures, then "ratio requests VALUE goal 1.5".

#include "benchwindows.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "support/testdb.h"
#include "visitors/requests/TFPRequest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace
{

QTextStream out(stdout);

// Every value comes from the row number or from one generator with a fixed start, so each run
// fills the same rows and its figures can be compared with those of another run. All inserts share
// one transaction and become visible at the single commit.
void fill(db::Database& database, int requests)
{
    db::Transaction tr(database);
    db::Query dep(tr, QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (?, ?, 0)"));
    for (int d = 1; d <= 50; ++d)
        dep.exec({d, QStringLiteral("Подразделение %1").arg(d)});
    db::Query person(tr, QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, "
                                        "DEPARTMENT_ID) values (?, '1', ?, 'Имя', 'Отчество', ?)"));
    // Person 449 lands in department 449 % 50 + 1 = 50. The requests below work out APPDEPT with
    // the same formula, so it agrees with the applicant's own department; change both together.
    for (int p = 1; p <= 1000; ++p)
        person.exec({p, QStringLiteral("Сотрудник%1").arg(p), p % 50 + 1});
    db::Query req(tr,
                  QStringLiteral("insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, "
                                 "M_NAME, N_ORG, JOB, PASSPORT, APPLIER, APPDEPT, INDICATION, NICKNAME, "
                                 "REPEATED, PLANT_ID, VIS) values (?, ?, ?, ?, ?, 'Иван', 'Петрович', ?, "
                                 "'водитель', 'ПС', ?, ?, '1', 'petrov', ?, 0, ?)"));
    quint32 seed = 11;
    for (int i = 1; i <= requests; ++i) {
        // Unsigned arithmetic wraps at 2^32, which the generator relies on. From 11 the first
        // value is 3548745448: % 360 gives 88, so the request starts on 29 March, and % 1000 gives
        // 448, so the applicant is person 449.
        seed = seed * 1103515245u + 12345u;
        // The largest offset, 359 days, is 25 December 2024, and a request ends at most four days
        // after its start, so all of them stay inside the year that both sides read.
        const QDateTime start(QDate(2024, 1, 1).addDays(int(seed % 360u)), QTime(9, 0));
        const int applier = int(seed % 1000u) + 1;
        req.exec({i, start.addDays(-1), start, start.addDays(int(seed % 5u)).addSecs(10 * 3600),
                  QStringLiteral("Фамилия%1").arg(seed % 100000u, 5, 10, QChar(u'0')),
                  QStringLiteral("Организация %1").arg(seed % 300u), applier, applier % 50 + 1,
                  int(seed % 7u == 0), QString::number(seed % 3u)});
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // Has to be set before QApplication is constructed, because that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    testsupport::TestDb fixture;
    {
        auto database = fixture.connect();
        firstrun::createPassOfficeSchema(*database);
        // the start-up upgrade's column QParam reads
        database->execute(QStringLiteral("alter table OperFactors add ShowNotice char(1)"));
        fill(*database, count);
    }
    out << "requests: " << count << Qt::endl;

    TOperatorSession session;
    session.IsSuperAdmin = true;
    session.OperPriv = QStringLiteral("QJXC");
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock(QDateTime(QDate(2024, 12, 29), QTime(12, 0)));
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    // The window gets its start date through this ini entry. It must stay equal to state.D1 below,
    // or the list and isql would read different intervals.
    ini.writeString(QStringLiteral("Заявки"), QStringLiteral("Начало интервала"),
                    QStringLiteral("01.01.2024"));

    // the same select, the two dates written in for isql
    requests::ListState state;
    state.D1 = QDate(2024, 1, 1);
    state.D2 = QDate(2024, 12, 31);
    QString sql = requests::listStatement(session, state).sql;
    // Each replace takes the first question mark still left, so the order matters: the statement's
    // first parameter is the upper bound and its second the lower. The upper bound runs to
    // 23:59:59 to take in the whole last day.
    sql.replace(sql.indexOf(u'?'), 1, QStringLiteral("'31.12.2024 23:59:59'"));
    sql.replace(sql.indexOf(u'?'), 1, QStringLiteral("'01.01.2024 00:00:00'"));

    QElapsedTimer t;
    QProcess isql;
    // With the channels merged, isql's error text arrives in the same output, where the check for
    // zero rows below can print it.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // The clock starts before the process does, so isql's start-up and connection count in its
    // time.
    t.start();
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1251"), QStringLiteral("-u"),
                QStringLiteral("SYSDBA"), fixture.path()});
    // The script is sent in the code page named by -ch; in another encoding the Cyrillic text
    // would be misread.
    isql.write(db::toCp1251(sql + QStringLiteral(";\nquit;\n")));
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    const double isqlMs = t.nsecsElapsed() / 1e6;
    const QByteArray isqlOut = isql.readAll();
    // Each filled request has this job and no other filled text contains the word, so its
    // occurrences give the number of rows.
    const int isqlRows = int(isqlOut.count(db::toCp1251(QStringLiteral("водитель"))));
    if (isqlRows == 0)
        out << db::fromCp1251(isqlOut.left(2000)) << Qt::endl;
    out << "isql-fb whole select: " << isqlMs << " ms (" << isqlRows << " rows)" << Qt::endl;

    TMainDM dm(session, messages, launcher, clock);
    dm.connect(fixture.params());
    TDMFirm firm(dm);
    TDMOper oper(dm);
    benchsupport::Reporter errors(out);
    benchsupport::NoOffice office;
    // The window is declared after everything handed to it. Locals are destroyed in reverse order,
    // so it goes before the data modules, and the fixture goes last.
    TFPRequest list({dm.database(), firm, oper, session, clock, messages, errors, office, &ini, nullptr});

    list.resize(1400, 900);
    list.show();
    // Handles the events of the first showing now, so that they do not fall into the measured
    // time.
    app.processEvents();
    t.restart();
    const bool opened = list.openList();
    // repaint() draws at once, where update() would only queue the drawing and leave it out of the
    // time.
    list.DBGrid1->viewport()->repaint();
    const double ourMs = t.nsecsElapsed() / 1e6;
    out << "list on the year, last row shown: " << ourMs << " ms, opened " << opened << ", rows "
        << list.grid().rowCount() << ", current row " << list.currentRow() << Qt::endl;

    out << "ratio requests " << ourMs / isqlMs << " goal 1.5" << Qt::endl;
    list.reject();
    return 0;
}
