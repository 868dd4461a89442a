// SIGTERM in the long phases of the reports, each in a child process
// (reportstop_child.cpp): the entries and exits report after its read, the
// system users report while it fills its workbook, the vehicle pass
// report while it reads its rows, and the exports of the card expiry list,
// of one person's entries and exits and of the operator journal while each
// reads its rows and while it fills its workbook. A signal in the first half of the phase
// ends the report: the program ends within 10 s, its office released with
// no workbook open, and no copy of the template is left in the program
// folder. A signal later may find the report done.

#include "core/coresupport.h"

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "reports/inout/inout.h"
#include "support/signalledchild.h"
#include "tests/printing/officeprocesses.h"
#include "tests/printing/sharedoffice.h"
#include "vehicles/journal/autoreport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>

namespace
{

constexpr int Rounds = 2;
constexpr int EndWithinMs = 10000;

using Round = testsupport::SignalledRun;

// The office let go with nothing open, or never started.
bool officeClosed(const Round& r)
{
    return r.said.contains("office released, 0 open\n") || !r.said.contains("office released");
}

Round signalled(const QStringList& args, const QByteArray& phase, int delayMs,
                const QByteArray& phaseEnd = {})
{
    return testsupport::signalled(QStringLiteral(REPORTSTOP_CHILD), args, phase, delayMs, phaseEnd,
                                  EndWithinMs);
}

// The department 10 of `people`, each holding his card since 2024, and
// `events` entries and exits over March spread over their cards.
void fillPassages(db::Database& d, int people, int events)
{
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (10, 'Цех')"));
    d.execute(QStringLiteral(
                  "execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do begin "
                  "insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, M_NAME, CARD_STS, "
                  "DEPARTMENT_ID) values (:i, '1', :i, 'Фамилия' || :i, 'Имя', 'Отчество', 1, 10); "
                  "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) values "
                  "(gen_id(GEN_HIST_PCARD, 1), :i, :i, '2024-01-01', 1); i = i + 1; end end"),
              {people});
    d.execute(QStringLiteral("execute block (n integer = ?, p integer = ?) as declare i integer = 0; "
                             "declare t timestamp = '2024-03-01 00:00'; begin while (i < n) do begin "
                             "insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT) "
                             "values (0, :t + (:i * 30.0 / :n), 'E', 7 + mod(:i, 2), 1, mod(:i, :p) + 1, "
                             "'Проходная', 'ok'); i = i + 1; end end"),
              {events, people});
}

// `cards` card holders and ten doors.
void fillUsers(db::Database& d, int cards)
{
    d.execute(
        QStringLiteral("execute block as declare i integer = 1; begin while (i <= 10) do begin "
                       "insert into DOORSTAB (N, OPIS) values (:i, 'Дверь ' || :i); i = i + 1; end end"));
    d.execute(QStringLiteral(
                  "execute block (n integer = ?) as declare i integer = 2; begin while (i < n + 2) do begin "
                  "insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, "
                  "LEVEL_KD, DATE_KD, SERNO, H_ADDR, H_PHONE) values (:i, 1000 + :i, :i, :i, "
                  "'Фамилия' || :i, 'Имя', 'Отчество', 'Цех ' || mod(:i, 20), 'Инженер', 3, "
                  "'2024-03-05 08:07', '45 01 ' || :i, 'ул. Мира, ' || :i, '123'); i = i + 1; end end"),
              {cards});
}

// `passes` vehicle passes of the journal.
void fillVehiclePasses(db::Database& d, int passes)
{
    d.execute(
        QStringLiteral("execute block (n integer = ?) as declare i integer = 1; "
                       "declare t timestamp = '2026-01-01 08:00'; begin while (i <= n) do begin "
                       "insert into CARDLOG_AUTO (CODE, TP, NUMBER_, BLANK, DT, NUM, MARK, FIO_DR, FIO_OWN, "
                       "DT_START, DT_END, PURPOSE, KPP, FIO_OPER) values (:i, '0', :i, :i, :t + :i / 288.0, "
                       "'А' || mod(:i, 1000) || 'ВС', 'ГАЗ', 'Водитель', 'Владелец', :t + :i / 288.0, "
                       ":t + :i / 288.0 + 1, 'Склад', 'КПП-1', 'Оператор'); i = i + 1; end end"),
        {passes});
}

// `holders` card holders whose cards expire on 11.03.2024.
void fillExpiring(db::Database& d, int holders)
{
    d.execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do begin "
            "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, DEPAR) values (:i, :i, :i, 'x', 5, "
            "'Цех'); insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (:i, '2024-03-11'); "
            "insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, M_NAME, TABN, CARD_STS) "
            "values (:i, '1', :i, 'Фамилия' || :i, 'Имя', 'Отчество', 'T' || :i, 1); "
            "i = i + 1; end end"),
        {holders});
}

// `rows` persons in the visitors' black list.
void fillBlackList(db::Database& d, int rows)
{
    d.execute(QStringLiteral(
                  "execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do begin "
                  "insert into BP_Black_List (N, DT, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, NICKNAME, "
                  "COMMENT) values (:i, '2024-03-01', 'Фамилия' || :i, 'Имя', 'Отчество', 'ООО Ромашка', "
                  "'Инженер', '45 01 ' || :i, 'oper', 'причина'); i = i + 1; end end"),
              {rows});
}

// `rows` visitor requests over 2024.
void fillRequests(db::Database& d, int rows)
{
    d.execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do begin "
            "insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, "
            "JOB, PASSPORT, NICKNAME, COMMENT, PLANT_ID) values (:i, '2024-03-01', '2024-03-01', "
            "'2024-03-31', 'Фамилия' || :i, 'Имя', 'Отчество', 'ООО Ромашка', 'Инженер', '45 01 ' || :i, "
            "'oper', 'комментарий', 0); i = i + 1; end end"),
        {rows});
}

// `cards` issued cards of the transport type 3.
void fillVehicleCards(db::Database& d, int cards)
{
    d.execute(QStringLiteral("update or insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (3, "
                             "'Транспорт', '3') matching (CLI_KIND)"));
    d.execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do begin "
            "insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, CLI_KIND, "
            "LEVEL_KD, DATE_KD, H_ADDR, H_PHONE) values (:i, 1000 + :i, :i, 'Т' || :i, 'А' || :i || "
            "'ВС', 'Владелец', 'Водитель', 'ООО Ромашка', 'ГАЗ', 3, 3, '2024-03-05 08:07', 'договор', "
            "'Схема 1'); i = i + 1; end end"),
        {cards});
}

// An office process still there (a zombie aside).
bool officeRunning(qint64 pid)
{
    for (const testsupport::OfficeProc& p : testsupport::officeProcs())
        if (p.pid == pid && p.state != QLatin1String("Z"))
            return true;
    return false;
}

// `rows` rows of the operator journal.
void fillJournal(db::Database& d, int rows)
{
    d.execute(QStringLiteral(
                  "execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do begin "
                  "insert into HIST_USER (CODE, DT, COD_EVENT, NUM_KD, USER_ID, FIO_USER, UIN, FIO_OPER, "
                  "EVENT_, COMM) values (:i, '2024-03-01', 1, '0000000A', :i, 'Фамилия' || :i, 'T' || :i, "
                  "'Оператор', 'Выдана карта', 'примечание'); i = i + 1; end end"),
              {rows});
}

} // namespace

class TstReportStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void inOutAfterItsRead();
    void usersWhileFilling();
    void vehiclePassesWhileReading();
    void exportsWhileReadingAndFilling_data();
    void exportsWhileReadingAndFilling();
    void everyWindowStops_data();
    void everyWindowStops();

private:
    // Rounds signalled at random in the first half of a phase of phaseMs.
    QList<int> delays(qint64 phaseMs);
    // Measures the phase from the line `phase` to `phaseEnd`, then signals
    // each round within its first half: every one ends stopped, its office
    // closed, no reportFile left.
    void rounds(const QStringList& args, const QByteArray& phase, const QByteArray& phaseEnd,
                const QString& reportFile);

    // A mode's fixture database, made once for its rows.
    const testsupport::TestDb& database(const QString& mode);

    QRandomGenerator m_random;
    std::map<QString, std::unique_ptr<testsupport::TestDb>> m_databases;
    std::unique_ptr<printing::Spreadsheet> m_office;
    QTemporaryDir m_exe;
};

void TstReportStop::initTestCase()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    m_random.seed(seed);
    QVERIFY(m_exe.isValid());
    m_office = printing::startHeadlessOffice();
    testsupport::saveTemplateCopy(*m_office, QFINDTESTDATA("../../reports/templates/Template_RepInOut.fods"),
                                  m_exe.filePath(QString::fromUtf8(inout::TemplateName)));
    testsupport::saveTemplateCopy(*m_office,
                                  QFINDTESTDATA("../../vehicles/templates/Template_RepAutoCard.fods"),
                                  m_exe.filePath(QString::fromUtf8(autoreport::TemplateName)));
}

void TstReportStop::cleanupTestCase()
{
    if (m_office)
        m_office->release();
}

QList<int> TstReportStop::delays(qint64 phaseMs)
{
    QList<int> out;
    for (int round = 0; round < Rounds; ++round)
        out << m_random.bounded(static_cast<int>(std::max<qint64>(phaseMs / 2, 1)));
    return out;
}

void TstReportStop::rounds(const QStringList& args, const QByteArray& phase, const QByteArray& phaseEnd,
                           const QString& reportFile)
{
    const Round whole = signalled(args, phase, -1, phaseEnd);
    if (QTest::currentTestFailed())
        return;
    qInfo("%s: %lld ms from \"%s\" to \"%s\"", qPrintable(args.first()), whole.phaseMs, phase.constData(),
          phaseEnd.constData());
    if (!reportFile.isEmpty())
        QFile::remove(reportFile);
    for (const int delay : delays(whole.phaseMs)) {
        const Round r = signalled(args, phase, delay);
        if (QTest::currentTestFailed())
            return;
        const QString at = QStringLiteral("signal %1 ms after \"%2\", ended after %3 ms:\n%4")
                               .arg(delay)
                               .arg(QString::fromUtf8(phase))
                               .arg(r.endedMs)
                               .arg(QString::fromUtf8(r.said));
        QVERIFY2(r.stopped(), qPrintable(at));
        QVERIFY2(officeClosed(r), qPrintable(at));
        QVERIFY2(!QFileInfo::exists(reportFile), qPrintable(at));
    }
}

void TstReportStop::inOutAfterItsRead()
{
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    {
        std::unique_ptr<db::Database> d = t->connect();
        fillPassages(*d, 100, 60000);
    }
    inout::Request r;
    r.depCode = 10;
    r.depText = QStringLiteral("Цех");
    rounds({QStringLiteral("inout"), t->path(), m_exe.path()}, "read", "done",
           inout::reportPath(m_exe.path() + u'/', r));
}

void TstReportStop::usersWhileFilling()
{
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    {
        std::unique_ptr<db::Database> d = t->connect();
        fillUsers(*d, 5000);
    }
    // The workbook is new: nothing of it may stay open.
    rounds({QStringLiteral("users"), t->path()}, "workbook added", "done", QString());
}

void TstReportStop::vehiclePassesWhileReading()
{
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    {
        std::unique_ptr<db::Database> d = t->connect();
        fillVehiclePasses(*d, 100000);
    }
    rounds({QStringLiteral("autocard"), t->path(), m_exe.path()}, "start", "read",
           QDir(m_exe.path()).filePath(autoreport::outputName(QDate(2026, 3, 10))));
}

// The exports of the windows that add a workbook, signalled while they read
// their rows ("start" to "read") and while they fill their workbook
// ("workbook added" to "done"): a new workbook, nothing of it may stay open.
void TstReportStop::exportsWhileReadingAndFilling_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("phase");
    QTest::addColumn<QByteArray>("phaseEnd");
    for (const char* mode : {"expiry", "travel", "journal"}) {
        QTest::addRow("%s, reading", mode) << mode << QByteArray("start") << QByteArray("read");
        QTest::addRow("%s, filling", mode) << mode << QByteArray("workbook added") << QByteArray("done");
    }
}

void TstReportStop::exportsWhileReadingAndFilling()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, phase);
    QFETCH(QByteArray, phaseEnd);
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    {
        std::unique_ptr<db::Database> d = t->connect();
        if (mode == QLatin1String("expiry"))
            fillExpiring(*d, 40000);
        else if (mode == QLatin1String("travel"))
            fillPassages(*d, 1, 100000);
        else
            fillJournal(*d, 40000);
    }
    rounds({mode, t->path()}, phase, phaseEnd, QString());
}

const testsupport::TestDb& TstReportStop::database(const QString& mode)
{
    std::unique_ptr<testsupport::TestDb>& t = m_databases[mode];
    if (t)
        return *t;
    t = coretest::schemaDb();
    std::unique_ptr<db::Database> d = t->connect();
    if (mode == QLatin1String("inout"))
        fillPassages(*d, 100, 60000);
    else if (mode == QLatin1String("users"))
        fillUsers(*d, 5000);
    else if (mode == QLatin1String("autocard"))
        fillVehiclePasses(*d, 100000);
    else if (mode == QLatin1String("expiry") || mode == QLatin1String("listusers"))
        fillExpiring(*d, 40000);
    else if (mode == QLatin1String("travel"))
        fillPassages(*d, 1, 100000);
    else if (mode == QLatin1String("journal"))
        fillJournal(*d, 40000);
    else if (mode == QLatin1String("blacklist"))
        fillBlackList(*d, 40000);
    else if (mode == QLatin1String("requests"))
        fillRequests(*d, 40000);
    else if (mode == QLatin1String("vehiclecards"))
        fillVehicleCards(*d, 40000);
    return *t;
}

// Every window that opens an office, signalled as its read begins and as
// its fill begins, one child a row. Windows that go through one read and
// fill are one row: the report windows' template reports fill through
// templatereport::run (the entries and exits and the vehicle pass reports
// stand for them), the list windows lay their lists out through
// core/office/listsheet.h (the visitors' black list stands for them and,
// with its rows read as theirs, for the visitors' registers); the visitor
// requests and the issued vehicle cards lay theirs out themselves. Each run ends
// stopped within 10 s, its office released with nothing open and its
// processes gone; a signal in a read ends the run before the office is
// given a workbook.
void TstReportStop::everyWindowStops_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("phase");
    QTest::addColumn<bool>("exeDir");
    const auto row = [](const char* mode, const char* phase, const char* line, bool exeDir = false) {
        QTest::addRow("%s, %s", mode, phase) << mode << QByteArray(line) << exeDir;
    };
    row("inout", "reading", "start", true);
    row("inout", "filling", "workbook opened", true);
    row("autocard", "reading", "start", true);
    row("autocard", "filling", "workbook opened", true);
    row("users", "filling", "workbook added");
    for (const char* mode :
         {"expiry", "travel", "journal", "blacklist", "listusers", "requests", "vehiclecards"}) {
        row(mode, "reading", "start");
        row(mode, "filling", "workbook added");
    }
}

void TstReportStop::everyWindowStops()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, phase);
    QFETCH(bool, exeDir);
    QStringList args{mode, database(mode).path()};
    if (exeDir)
        args << m_exe.path();
    const Round r = signalled(args, phase, 0);
    if (QTest::currentTestFailed())
        return;
    const QString at = QStringLiteral("ended after %1 ms:\n%2").arg(r.endedMs).arg(QString::fromUtf8(r.said));
    QVERIFY2(r.stopped(), qPrintable(at));
    QVERIFY2(officeClosed(r), qPrintable(at));
    if (phase == "start")
        QVERIFY2(!r.said.contains("workbook"), qPrintable(at));
    QList<qint64> offices;
    for (const QByteArray& line : r.said.split('\n'))
        if (line.startsWith("office pid "))
            offices << line.mid(11).toLongLong();
    QVERIFY2(!offices.isEmpty() || !r.said.contains("office released"), qPrintable(at));
    for (const qint64 pid : offices)
        QTRY_VERIFY2_WITH_TIMEOUT(!officeRunning(pid), qPrintable(at), EndWithinMs);
    qInfo("ended %lld ms after the signal, %lld office process(es) gone", r.endedMs,
          static_cast<long long>(offices.size()));
    // The copies of the templates go with a stopped report.
    QCOMPARE(QDir(m_exe.path()).entryList(QDir::Files).size(), 2);
}

QTEST_MAIN(TstReportStop)
#include "tst_reportstop.moc"
