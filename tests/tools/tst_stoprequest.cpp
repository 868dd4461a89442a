// SIGTERM at random moments of the long runs of the tools and the vehicle
// desk, each in a child process: the goods report over 20,000 documents, the
// staff and card imports of 10,000 rows and the log move of 100,000 events.
// Every round ends within 10 s of the signal, and what the run leaves holds:
// the report's office is released with no workbook open and the report's
// file is the untouched template copy; an import is there whole or not at
// all, its card, door and command rows included; every window of the log move is in
// the target whole or not at all, the trigger is back on and the next run
// copies exactly the rest.

#include "core/coresupport.h"
#include "importsupport.h"
#include "vehicles/goods/goodssupport.h"
#include "yselde/logmovesupport.h"

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/messages.h"
#include "support/signalledchild.h"
#include "tests/support/filebytes.h"
#include "tools/yselde/logmove.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/goods/goodsreport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace
{

constexpr int Rounds = 3;
constexpr int EndWithinMs = 10000;

using Round = testsupport::SignalledRun;

// Sends SIGTERM delayMs after the child's "start" (none for a negative
// delay: the run's length up to "done" is measured instead).
Round signalled(const QStringList& args, int delayMs)
{
    return testsupport::signalled(QStringLiteral(STOPREQUEST_CHILD), args, "start", delayMs, "done",
                                  EndWithinMs);
}

using testsupport::fileBytes;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        QTest::qFail("database copy", __FILE__, __LINE__);
}

QStringList importTables()
{
    return {QStringLiteral("PERSONNEL"),     QStringLiteral("DEPARTMENT"), QStringLiteral("PROFESSION"),
            QStringLiteral("HIST_PCARD"),    QStringLiteral("CLITAB"),     QStringLiteral("CLI_EXPIRE"),
            QStringLiteral("CLIDOORACCESS"), QStringLiteral("DBCMDS")};
}

} // namespace

class TstStopRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void goodsReport();
    void import_data();
    void import();
    void logMove();
    void cardImportQuestionPending_data();
    void cardImportQuestionPending();
    void staffReplaceQuestionPending();

private:
    // The rounds' delays, spread over the run's length.
    QList<int> delays(qint64 duration);
    // The rows saved as a workbook of the test's folder; its path.
    QString saveSheet(const QString& name, const QList<QVariantList>& rows);
    QRandomGenerator m_random;
    std::unique_ptr<printing::Spreadsheet> m_office;
    QTemporaryDir m_dir;
};

void TstStopRequest::initTestCase()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    m_random.seed(seed);
    QVERIFY(m_dir.isValid());
    m_office = printing::startHeadlessOffice();
}

void TstStopRequest::cleanupTestCase()
{
    if (m_office)
        m_office->release();
}

QString TstStopRequest::saveSheet(const QString& name, const QList<QVariantList>& rows)
{
    const QString path = m_dir.path() + u'/' + name;
    auto wb = m_office->addWorkbook();
    wb->sheet(1)->setValues(1, 1, rows);
    wb->saveAs(path);
    wb->close();
    return path;
}

QList<int> TstStopRequest::delays(qint64 duration)
{
    QList<int> out;
    for (int round = 0; round < Rounds; ++round)
        out << m_random.bounded(static_cast<int>(std::max<qint64>(duration, 1)));
    return out;
}

void TstStopRequest::goodsReport()
{
    const QString exeDir = m_dir.path() + QStringLiteral("/goods/");
    QVERIFY(QDir().mkpath(exeDir));
    const QString templ = exeDir + QString::fromUtf8(goodsreport::TemplateName);
    {
        auto wb = m_office->open(QFINDTESTDATA("../../vehicles/templates/Template_RepTMC.fods"));
        wb->saveAs(templ);
        wb->close();
    }
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    {
        std::unique_ptr<db::Database> d = t->connect();
        goodstest::addBooks(*d);
        coretest::exec(*d, QStringLiteral("update or insert into MODEL_BOOK (CODE, NAME) values (1, 'ЗИЛ') "
                                          "matching (CODE)"));
        db::Transaction tr(*d);
        const QDateTime first(QDate(2026, 1, 1), QTime(8, 0));
        for (int i = 1; i <= 20000; ++i) {
            TDMAuto::GoodsDoc g;
            g.code = i;
            g.tp = QStringLiteral("0");
            g.dt = first.addSecs(qint64(i) * 300);
            g.numAuto = QStringLiteral("А%1ВС").arg(i % 1000, 3, 10, QChar(u'0'));
            g.codMod = 1;
            g.brutto = i;
            g.partner = 1;
            g.driver = QStringLiteral("Иванов И.И.");
            TDMAuto::QInsI(tr, g);
        }
        tr.commit();
    }
    const QStringList args{QStringLiteral("goods"), t->path(), exeDir};
    const Round whole = signalled(args, -1);
    QVERIFY2(whole.done(), whole.said.constData());
    qInfo("goods report of 20,000 documents: %lld ms", whole.phaseMs);

    const QString target = goodsreport::targetPath(exeDir, 0, QDate(2026, 3, 10));
    for (const int delay : delays(whole.phaseMs)) {
        const Round r = signalled(args, delay);
        if (QTest::currentTestFailed())
            return;
        const QString at = QStringLiteral("signal %1 ms after the start, ended after %2 ms:\n%3")
                               .arg(delay)
                               .arg(r.endedMs)
                               .arg(QString::fromUtf8(r.said));
        if (r.stopped()) {
            // No half-made report shown or saved, no office left running.
            QVERIFY2(r.said.contains("office released, 0 open\n") || !r.said.contains("office released"),
                     qPrintable(at));
            QVERIFY2(!QFileInfo::exists(target) || fileBytes(target) == fileBytes(templ), qPrintable(at));
        }
        QFile::remove(target);
    }
}

void TstStopRequest::import_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("staff (Tessarin)") << "staff";
    QTest::newRow("cards (Lumbrik)") << "cards";
}

void TstStopRequest::import()
{
    QFETCH(QString, tool);
    constexpr int Rows = 10000;
    QList<QVariantList> rows;
    for (int i = 1; i <= Rows; ++i)
        rows.append(tool == QLatin1String("staff")
                        ? QVariantList{QString::number(i), QStringLiteral("Фамилия%1").arg(i),
                                       QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                       QStringLiteral("Цех %1").arg(i % 7)}
                        : QVariantList{QString::number(i), 1000 + i, QStringLiteral("Фамилия%1").arg(i)});
    if (tool == QLatin1String("cards"))
        rows.prepend({QStringLiteral("Таб. №")});
    const QString sheet = saveSheet(tool + QStringLiteral(".xls"), rows);
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    QStringList before;
    {
        std::unique_ptr<db::Database> d = t->connect();
        d->execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (1, 'Проходная')"));
        d->execute(QStringLiteral(
            "insert into CLITAB (N, CODE, F_NAME, LEVEL_KD) values (5, 5, 'Свободная карта', 32)"));
        before = importtest::footprint(*d, importTables());
    }
    const QByteArray fresh = fileBytes(t->path());
    const QStringList args{tool, t->path(), sheet};
    const Round whole = signalled(args, -1);
    QVERIFY2(whole.done(), whole.said.constData());
    qInfo("%s import of %d rows: %lld ms", qPrintable(tool), Rows, whole.phaseMs);
    QStringList after;
    {
        std::unique_ptr<db::Database> d = t->connect();
        after = importtest::footprint(*d, importTables());
    }
    QVERIFY(after.size() > before.size() + Rows);

    for (const int delay : delays(whole.phaseMs)) {
        writeFile(t->path(), fresh);
        const Round r = signalled(args, delay);
        if (QTest::currentTestFailed())
            return;
        const QString at = QStringLiteral("signal %1 ms after the start, ended after %2 ms:\n%3")
                               .arg(delay)
                               .arg(r.endedMs)
                               .arg(QString::fromUtf8(r.said));
        std::unique_ptr<db::Database> d = t->connect();
        const QStringList now = importtest::footprint(*d, importTables());
        // Whole or not at all: rows carry no moment of their own but the
        // import's, so a whole import has the whole run's row count.
        QVERIFY2(r.done() ? now.size() == after.size() : now == before, qPrintable(at));
    }
}

void TstStopRequest::logMove()
{
    testsupport::TestDb targetDb;
    testsupport::TestDb sourceDb;
    {
        std::unique_ptr<db::Database> source = sourceDb.connect();
        logmovetest::addEvents(*source, 1, 100000, true);
    }
    const QByteArray freshTarget = fileBytes(targetDb.path());
    const QStringList args{QStringLiteral("logmove"), targetDb.path(), sourceDb.path()};
    const Round whole = signalled(args, -1);
    QVERIFY2(whole.done(), whole.said.constData());
    qInfo("log move of 100,000 events: %lld ms", whole.phaseMs);

    for (const int delay : delays(whole.phaseMs)) {
        writeFile(targetDb.path(), freshTarget);
        const Round r = signalled(args, delay);
        if (QTest::currentTestFailed())
            return;
        const QString at = QStringLiteral("signal %1 ms after the start, ended after %2 ms:\n%3")
                               .arg(delay)
                               .arg(r.endedMs)
                               .arg(QString::fromUtf8(r.said));
        std::unique_ptr<db::Database> target = targetDb.connect();
        std::unique_ptr<db::Database> source = sourceDb.connect();
        for (qint64 p = 0; p < 100000; p += yselde::kWindow) {
            const QString range = QStringLiteral("where N > ? and N <= ?");
            const QList<QVariantList> got = logmovetest::rows(*target, range, {p, p + yselde::kWindow});
            QVERIFY2(got.isEmpty() ||
                         got == logmovetest::rows(*source, range + QStringLiteral(" and EV_N in (7,8,9,10)"),
                                                  {p, p + yselde::kWindow}),
                     qPrintable(at + QStringLiteral("\nwindow from %1: %2 rows").arg(p).arg(got.size())));
        }
        QVERIFY2(logmovetest::triggerInactive(*target) == 0, qPrintable(at));
        ScriptedMessages messages;
        QCOMPARE(yselde::moveLog(*target, *source, messages), yselde::MoveResult::Done);
        QCOMPARE(logmovetest::rows(*target), logmovetest::movable(*source));
    }
}

// SIGTERM while the card import's question about a card another name holds
// waits in its box, new cards before it (and after it unless it is the
// last): the run ends within 10 s and writes nothing, no answer taken for
// the operator's.
void TstStopRequest::cardImportQuestionPending_data()
{
    QTest::addColumn<int>("asking"); // the asking row among 2,000
    QTest::newRow("the middle row asks") << 1000;
    QTest::newRow("the last row asks") << 2000;
}

void TstStopRequest::cardImportQuestionPending()
{
    QFETCH(int, asking);
    constexpr int Rows = 2000;
    // New cards before and after the asking row: those before are written
    // while the sheet is still read.
    QList<QVariantList> rows{{QStringLiteral("Таб. №")}};
    for (int i = 1; i <= Rows; ++i)
        rows.append({QString::number(i), 1000 + i,
                     i == asking ? QStringLiteral("Новый") : QStringLiteral("Фамилия%1").arg(i)});
    const QString sheet = saveSheet(QStringLiteral("asked.xls"), rows);
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    QStringList before;
    {
        std::unique_ptr<db::Database> d = t->connect();
        d->execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (1, 'Проходная')"));
        d->execute(
            QStringLiteral("insert into CLITAB (N, CODE, F_NAME, LEVEL_KD) values (5, ?, 'Прежний', 32)"),
            {1000 + asking});
        before = importtest::footprint(*d, importTables());
    }
    const Round r = testsupport::signalled(QStringLiteral(STOPREQUEST_CHILD),
                                           {QStringLiteral("cardsask"), t->path(), sheet}, "question", 0,
                                           "done", EndWithinMs);
    if (QTest::currentTestFailed())
        return;
    const QString at = QStringLiteral("ended after %1 ms:\n%2").arg(r.endedMs).arg(QString::fromUtf8(r.said));
    QVERIFY2(r.stopped(), qPrintable(at));
    std::unique_ptr<db::Database> d = t->connect();
    QCOMPARE(importtest::footprint(*d, importTables()), before);
}

// SIGTERM while the staff import's replace mode asks whether to clear the
// register: the run ends within 10 s, the register and its books as before.
void TstStopRequest::staffReplaceQuestionPending()
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 500; ++i)
        rows.append({QString::number(i), QStringLiteral("Фамилия%1").arg(i), QStringLiteral("Имя"),
                     QStringLiteral("Отчество"), QStringLiteral("Цех %1").arg(i % 7)});
    const QString sheet = saveSheet(QStringLiteral("replace.xls"), rows);
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    QStringList before;
    {
        std::unique_ptr<db::Database> d = t->connect();
        d->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (1, 'Отдел')"));
        d->execute(QStringLiteral(
            "execute block as declare i integer = 1; begin while (i <= 300) do begin insert into PERSONNEL "
            "(USER_ID, INDICATION, TABN, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID) values (:i, '1', 'T' || :i, "
            "'Прежний' || :i, 'Имя', 'Отчество', 1); i = i + 1; end end"));
        before = importtest::footprint(*d, importTables());
    }
    const Round r = testsupport::signalled(QStringLiteral(STOPREQUEST_CHILD),
                                           {QStringLiteral("staffask"), t->path(), sheet}, "question", 0,
                                           "done", EndWithinMs);
    if (QTest::currentTestFailed())
        return;
    const QString at = QStringLiteral("ended after %1 ms:\n%2").arg(r.endedMs).arg(QString::fromUtf8(r.said));
    QVERIFY2(!r.done(), qPrintable(at));
    std::unique_ptr<db::Database> d = t->connect();
    QCOMPARE(importtest::footprint(*d, importTables()), before);
}

QTEST_MAIN(TstStopRequest)
#include "tst_stoprequest.moc"
