// The vehicle pass report made from its two windows and read back through a
// headless office: "Создать" of the report window with the keys it shows,
// and the journal's report command with the keys the journal applied, not
// the ones typed since, in the journal's order.

#include "tests/printing/sharedoffice.h"
#include "vehiclesupport.h"

#include "core/data/TMainDM.h"
#include "printing/spreadsheet.h"
#include "shared/datefield.h"
#include "shared/launcher.h"
#include "shared/querymodel.h"
#include "tests/printing/teststarter.h"
#include "vehicles/journal/TFLogAuto.h"
#include "vehicles/journal/TFRepAutoCard.h"
#include "vehicles/journal/autofilterpanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace vehicletest;

namespace
{

// The month is fixed to March 2026, so at(10, 12, 0) is noon on 10 March 2026. The passes and the
// fixed clock both use it, which keeps the expected texts independent of the day the test runs.
QDateTime at(int day, int h, int m)
{
    return {QDate(2026, 3, day), QTime(h, m)};
}

} // namespace

class TstLogAutoReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fromTheReportWindow();
    void fromAFilteredJournal();

private:
    // Dereferences m_db, so it can be called only after initTestCase has made the database.
    LogAutoContext context()
    {
        return LogAutoContext{*m_db->d, m_session, m_messages, m_errors, m_clock, m_starter};
    }
    // The report window's services: the main data module on the same database.
    ReportWindow::Services services() { return {*m_dm, m_session, m_messages, m_errors, m_clock, m_starter}; }
    // The test starter is told to save here and readBack opens the same path, so both sides must
    // go through this one function.
    QString saved() const { return m_exe.filePath(QStringLiteral("сохранённый отчёт.xls")); }
    // The first sheet of what the window left open, as saved on release.
    std::unique_ptr<printing::Sheet> readBack();

    std::unique_ptr<VehicleDb> m_db;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    // The report's file name takes its date from this clock: 10 March gives the "10.03.2026" that
    // fromTheReportWindow looks for.
    FixedClock m_clock{at(10, 12, 0)};
    testsupport::TestStarter m_starter;
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainDM> m_dm;
    QTemporaryDir m_exe;
    // Declared before the workbook it opens. Members are destroyed in reverse order, so the
    // workbook goes first even if cleanupTestCase did not run.
    std::unique_ptr<printing::Spreadsheet> m_reader;
    std::unique_ptr<printing::Workbook> m_book;
};

void TstLogAutoReport::initTestCase()
{
    QVERIFY(m_exe.isValid());
    // QTemporaryDir gives its path without a closing slash, so the slash is added here.
    m_session.ExeDir = m_exe.path() + QLatin1Char('/');
    m_session.OperPriv = QStringLiteral("YT");
    const QString source = QFINDTESTDATA("../../../vehicles/templates/Template_RepAutoCard.fods");
    QVERIFY(!source.isEmpty());
    // One headless office serves the whole run: it turns the template into a copy here and later
    // opens the saved reports for reading.
    m_reader = printing::startHeadlessOffice();
    {
        // The copy goes into the folder that ExeDir names, under the name the report code itself
        // uses for its template.
        testsupport::saveTemplateCopy(
            *m_reader, source, QDir(m_exe.path()).filePath(QString::fromUtf8(autoreport::TemplateName)));
    }
    m_db = std::make_unique<VehicleDb>();
    m_db->clear();
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_db->t->params());
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into CLITAB (N, CODE) values (6100, 515151)"));
    exec(d, QStringLiteral("insert into CLITAB (N, CODE) values (6101, 525252)"));
    const char* const ins =
        "insert into CARDLOG_AUTO (CODE, TP, NUMBER_, BLANK, MARK, NUM, DT, DT_START, "
        "DT_END, DT_RETURN, CLI_N, KPP, FIO_OPER) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QVariant null;
    // The rows are chosen so that each test keeps exactly two. Cards from КПП-1 since 2 March
    // leave passes 3 and 5: 1 is too early, 2 and 4 are paper. Passes of Петров not yet returned
    // leave 3 and 4: 2 has a return time, 1 and 5 belong to Иванов. Changing a row can shift the
    // expectations of both tests.
    const struct {
        int code;
        const char* tp;
        const char* number;
        QVariant blank;
        const char* mark;
        const char* num;
        QDateTime dt;
        QVariant back;
        QVariant cli;
        const char* kpp;
        const char* oper;
    } passes[] = {
        {1, "1", "101", null, "ГАЗ", "М100ММ", at(1, 8, 0), null, 6100, "КПП-1", "Иванов"},
        {2, "0", "102", 7, "ВАЗ", "Р200РР", at(2, 9, 0), at(2, 18, 0), null, "КПП-1", "Петров"},
        {3, "1", "103", null, "ГАЗ", "К300КК", at(3, 10, 0), null, 6101, "КПП-1", "Петров"},
        {4, "0", "104", 9, "КАМАЗ", "А400АА", at(4, 11, 0), null, null, "КПП-2", "Петров"},
        {5, "1", "105", null, "ВАЗ", "Т500ТТ", at(5, 12, 0), null, 5999, "КПП-1", "Иванов"},
    };
    // The start is the same moment as the issue and the end is one day later, so pass 3 runs from
    // 3 March 10:00 to 4 March 10:00.
    for (const auto& p : passes)
        exec(d, QString::fromUtf8(ins),
             {p.code, p.tp, p.number, p.blank, p.mark, p.num, p.dt, p.dt, p.dt.addDays(1), p.back, p.cli,
              p.kpp, p.oper});
}

void TstLogAutoReport::cleanupTestCase()
{
    // The workbook is released before the office that opened it.
    m_book.reset();
    m_reader.reset();
}

void TstLogAutoReport::init()
{
    m_messages.shown.clear();
    m_errors.reported.clear();
    m_starter.starts = 0;
    m_starter.saveTo = saved();
    // Both tests save to the same path, so the book read by the previous one is closed before its
    // file is deleted. Deleting the file keeps readBack from finding an old report when a test
    // saves nothing.
    if (m_book) {
        m_book->close();
        m_book.reset();
    }
    QFile::remove(saved());
}

// Returns null when no report was saved, which the callers turn into a failure with QVERIFY. The
// workbook is kept in a member so that it stays open while the caller reads the returned sheet.
std::unique_ptr<printing::Sheet> TstLogAutoReport::readBack()
{
    if (!QFile::exists(saved()))
        return nullptr;
    m_book = m_reader->openToRead(saved());
    return m_book->sheet(1);
}

void TstLogAutoReport::fromTheReportWindow()
{
    {
        // The window lives in a block of its own, so it is gone and what it left open has been
        // released before readBack looks for the file.
        TFRepAutoCard w(services());
        QVERIFY(m_errors.reported.isEmpty());
        w.Keys->CBTpP->setCurrentIndex(1);
        w.Keys->DBLCBKpp->setCurrentIndex(w.Keys->DBLCBKpp->findText(QStringLiteral("КПП-1")));
        w.Keys->DTPStart->setDate(QDate(2026, 3, 2));
        w.BCreate->click();
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(m_starter.starts, 1);
        // The report is also expected in the program folder under its dated name, apart from the
        // copy the starter saves for reading.
        QVERIFY(QFile::exists(
            QDir(m_exe.path())
                .filePath(QStringLiteral("Отчет о выдаче транспортных пропусков_10.03.2026.xls"))));
        w.BExit->click();
    }
    auto sheet = readBack();
    QVERIFY(sheet);
    QCOMPARE(sheet->cell(QStringLiteral("A2")).toString(),
             QStringLiteral("пластиковые пропуска выданные на КПП-1 за период с 02.03.2026 00:00"));
    // Three rows are read although two are expected: the third must be empty, which proves that no
    // further pass got through the keys.
    const QList<QVariantList> v = sheet->typedValues(QStringLiteral("A6:S8"));
    QCOMPARE(v[0][0], QVariant(QStringLiteral("103")));
    QCOMPARE(v[0][1], QVariant(QStringLiteral("Карточка")));
    // The number comes from CLITAB: pass 3 points to row 6101, whose CODE is 525252. Pass 5 points
    // to 5999, which was not inserted, so its cell stays empty while the pass is still listed.
    QCOMPARE(v[0][2].toDouble(), 525252.0);
    QCOMPARE(v[1][0], QVariant(QStringLiteral("105")));
    QVERIFY(v[1][2].isNull()); // its card is gone
    QVERIFY(v[2][0].isNull());
}

void TstLogAutoReport::fromAFilteredJournal()
{
    {
        TFLogAuto w(context());
        QVERIFY(m_errors.reported.isEmpty());
        w.Keys->DBLCBOper->setEditText(QStringLiteral("Петров"));
        w.Keys->RBOut->setChecked(true);
        w.BSetFilter->click();
        // Of the three passes of Петров, number 102 has a return time and drops out, leaving 103
        // and 104.
        QCOMPARE(w.work().rowCount(), 2);
        w.titleClick(QStringLiteral("NUM"));
        // Typed after the filter: neither the rows nor the sentence take it.
        w.ClearClick();
        // Number 101 belongs to a pass of Иванов. If the report took the keys as they stand now
        // instead of those applied, its rows and its sentence would both change.
        w.Keys->ENumber->setText(QStringLiteral("101"));
        w.Keys->CBTpP->setCurrentIndex(0);
        w.NReport->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(m_starter.starts, 1);
        w.NExit->trigger();
    }
    auto sheet = readBack();
    QVERIFY(sheet);
    QCOMPARE(sheet->cell(QStringLiteral("A2")).toString(),
             QStringLiteral("только не изъятые пропуска выданные оператором Петров"));
    const QList<QVariantList> v = sheet->typedValues(QStringLiteral("A6:S8"));
    // Ordered by plate as the journal showed them: А400АА, К300КК.
    QCOMPARE(v[0][0], QVariant(QStringLiteral("104")));
    QCOMPARE(v[0][1], QVariant(QStringLiteral("Разовый")));
    // Index 15 is column P, which holds the blank number 9 given to pass 4.
    QCOMPARE(v[0][15].toDouble(), 9.0);
    QCOMPARE(v[1][0], QVariant(QStringLiteral("103")));
    QCOMPARE(v[1][3], QVariant(QStringLiteral("К300КК - ГАЗ")));
    QCOMPARE(v[1][6].toDateTime(), at(3, 10, 0));
    QVERIFY(v[2][0].isNull());
}

QTEST_MAIN(TstLogAutoReport)
#include "tst_logautoreport.moc"
