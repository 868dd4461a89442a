// The vehicle pass journal over 100,000 passes, half of them card passes:
// the time from opening the journal to its screen on the newest pass, as the
// operator sees it, against isql-fb doing the journal's own reads in the same
// run: the count of the passes and the last page of the journal's statement
// in CODE order, in one script (the first screen after a filter is shown
// beside, against isql's "select first 100"); the memory while it is
// scrolled to the end and back; and the full report against a raw write of
// the same typed cells into a copy of the template in one range, in the same
// run.
//
// velcora_bench_autojournal [passes [journal]]
//
// Prints the figures, then "ratio autojournal VALUE goal 1.3" and
// "ratio autoreport VALUE goal 1.3"; with "journal" the report is left out.

#include "isqlscript.h"

#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "support/procmemory.h"
#include "support/testdb.h"
#include "vehicles/journal/TFLogAuto.h"
#include "vehicles/journal/autoreport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace
{

QTextStream out(stdout);

class Reporter : public IErrorReporter
{
public:
    void report(const std::exception& e) override { out << "error: " << e.what() << Qt::endl; }
    bool connectionLost() const override { return false; }
};

class HeadlessStarter : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override { return printing::startHeadlessOffice(); }
};

double residentMb()
{
    return testsupport::processMemoryMb("VmRSS");
}

void fill(db::Database& database, int passes)
{
    db::Transaction tr(database);
    db::Query card(tr, QStringLiteral("insert into CLITAB (N, CODE) values (?, ?)"));
    db::Query pass(
        tr, QStringLiteral("insert into CARDLOG_AUTO (CODE, TP, NUMBER_, BLANK, DT, NUM, MARK, FIO_DR, "
                           "FIO_OWN, DT_START, DT_END, PURPOSE, PLANT_ID, CLI_N, FIO_OPER, KPP, COMP, "
                           "DT_RETURN) values (?, ?, ?, ?, ?, ?, 'ГАЗ', 'Водитель', 'Владелец', ?, ?, "
                           "'Склад', 0, ?, 'Оператор', 'КПП-1', 'PC1', ?)"));
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 1; i <= passes; ++i) {
        const bool isCard = i % 2 == 0;
        if (isCard)
            card.exec({i, 100000 + i});
        const QDateTime dt = base.addSecs(i * 300);
        pass.exec({i, isCard ? QStringLiteral("1") : QStringLiteral("0"), QString::number(i),
                   isCard ? QVariant() : i, dt, QStringLiteral("А%1ВС").arg(i % 1000, 3, 10, QChar(u'0')), dt,
                   dt.addDays(1), isCard ? QVariant(i) : QVariant(),
                   i % 3 == 0 ? QVariant(dt.addSecs(3600)) : QVariant()});
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int passes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const bool journalOnly = argc > 2 && QString::fromLocal8Bit(argv[2]) == u"journal";

    testsupport::TestDb fixture;
    {
        auto database = fixture.connect();
        firstrun::createPassOfficeSchema(*database);
        fill(*database, passes);
    }
    out << "passes: " << passes << Qt::endl;
    const autojournal::Statement statement = autojournal::unfiltered();

    // The anchor: isql-fb in its own process, the file opened embedded,
    // reading what the journal reads to open on its newest pass: the count
    // and the last page of the grid's statement.
    QElapsedTimer t;
    const int lastPage = std::max(0, passes - 1) / QueryModel::BatchSize;
    const QString anchorScript = autojournal::countText(statement) + QStringLiteral(";\n") +
                                 autojournal::gridText(statement) +
                                 QStringLiteral("\nrows %1 to %2;\n")
                                     .arg(lastPage * QueryModel::BatchSize + 1)
                                     .arg(std::max(1, passes));
    const double anchorMs = 1000 * benchsupport::isqlScript(fixture.path(), anchorScript);
    out << "isql-fb count and last page: " << anchorMs << " ms" << Qt::endl;
    // "first 100" on the outer select only; the sub-selects keep theirs.
    QString first100 = statement.text();
    first100.insert(int(QStringLiteral("select ").size()), QStringLiteral("first 100 "));
    const double isqlMs = 1000 * benchsupport::isqlScript(fixture.path(), first100 + QStringLiteral(";\n"));
    out << "isql-fb first 100: " << isqlMs << " ms" << Qt::endl;

    auto database = fixture.connect();
    TOperatorSession session;
    session.OperPriv = QStringLiteral("YT");
    QTemporaryDir exe;
    session.ExeDir = exe.path() + QLatin1Char('/');
    ScriptedMessages messages;
    Reporter errors;
    SystemClock clock;
    HeadlessStarter office;
    const double before = residentMb();
    t.restart();
    TFLogAuto journal(LogAutoContext{*database, session, messages, errors, clock, office});
    journal.resize(1400, 900);
    journal.show();
    // The window laid out and painted: the grid has read the rows it shows.
    app.processEvents();
    journal.DBGrid->viewport()->repaint();
    const double openMs = t.nsecsElapsed() / 1e6;
    const double atOpen = residentMb();
    out << "journal open on its last row: " << openMs << " ms, rows " << journal.work().rowCount()
        << ", current row " << journal.DBGrid->currentIndex().row() + 1 << ", rows held "
        << journal.work().rowsHeld() << ", memory before " << before << " MB, open " << atOpen << " MB"
        << Qt::endl;
    t.restart();
    journal.SetFilterClick();
    app.processEvents();
    journal.DBGrid->viewport()->repaint();
    const double firstMs = t.nsecsElapsed() / 1e6;
    const double atFirst = residentMb();
    out << "journal first screen (Установить фильтр): " << firstMs << " ms, " << atFirst << " MB, "
        << firstMs / isqlMs << " of isql-fb first 100" << Qt::endl;
    out << "journal open on its last row against isql-fb count and last page: " << openMs / anchorMs
        << Qt::endl;
    journal.work().fetchAll();
    for (int r = 0; r < journal.work().rowCount(); r += 5000) {
        journal.DBGrid->scrollTo(journal.DBGrid->model()->index(r, 0));
        journal.DBGrid->viewport()->repaint();
    }
    journal.DBGrid->scrollToBottom();
    journal.DBGrid->viewport()->repaint();
    const double atEnd = residentMb();
    journal.DBGrid->scrollToTop();
    journal.DBGrid->viewport()->repaint();
    out << "scrolled to row " << journal.work().rowCount() << ": " << atEnd << " MB, back: " << residentMb()
        << " MB, rows held " << journal.work().rowsHeld() << Qt::endl;

    if (journalOnly) {
        out << "ratio autojournal " << openMs / anchorMs << " goal 1.3" << Qt::endl;
        journal.reject();
        return 0;
    }

    // The report.
    {
        std::unique_ptr<printing::Spreadsheet> convert = printing::startHeadlessOffice();
        auto wb =
            convert->open(QStringLiteral(VELCORA_SOURCE_DIR "/vehicles/templates/Template_RepAutoCard.fods"));
        wb->saveAs(QDir(exe.path()).filePath(QString::fromUtf8(autoreport::TemplateName)));
        wb->close();
    }
    printing::ExcelTemplateReport excel(office, printing::ReleaseKind::Quit);
    excel.StartExcel();
    t.restart();
    const QList<autojournal::Row> rows = autojournal::readRows(*database, statement);
    auto book = autoreport::make(exe.path(), QDate::currentDate(), excel, {}, rows, messages);
    const double reportMs = t.nsecsElapsed() / 1e6;
    out << "report of " << rows.size() << " rows: " << reportMs << " ms" << (book ? "" : " (failed)")
        << Qt::endl;
    book->close();
    const QList<QVariantList> cells = autoreport::cells(rows);
    const QString raw = QDir(exe.path()).filePath(QStringLiteral("raw.xls"));
    t.restart();
    printing::copyTemplate(QDir(exe.path()).filePath(QString::fromUtf8(autoreport::TemplateName)), raw);
    auto rawBook = excel.Excel().open(raw);
    rawBook->sheet(1)->setValues(autoreport::FirstRow, 1, cells);
    const double rawMs = t.nsecsElapsed() / 1e6;
    out << "raw write of the same cells: " << rawMs << " ms" << Qt::endl;
    rawBook->close();

    out << "ratio autojournal " << openMs / anchorMs << " goal 1.3" << Qt::endl;
    out << "ratio autoreport " << reportMs / rawMs << " goal 1.3" << Qt::endl;
    journal.reject();
    return 0;
}
