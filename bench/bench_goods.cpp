// The goods journal and the goods report over 50,000 documents with 150,000
// lines: the journal's first screen against isql-fb fetching "select first
// 100" of the same statement, and the whole report against a raw write of
// the same cells into a new workbook of the same office, in the same run.
//
// velcora_bench_goods [documents]
//
// Prints the figures, then "ratio goodsjournal VALUE goal 1.5" and
// "ratio goodsreport VALUE goal 1.5".

#include "isqlscript.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "schema/schema.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "support/testdb.h"
#include "vehicles/goods/goodsjournal.h"
#include "vehicles/goods/goodsreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace
{

// Fills a fresh database with generated freight documents and times two jobs on it, each set
// against a plainer way to the same data. The statement from goodsjournal goes to isql as literal
// text, then with its parameters through a QueryModel. The report is made from a template saved
// beforehand in a temporary folder, and its cells are then rebuilt and written into an empty
// workbook. From the journal on, the steps share one database connection, and both workbooks
// belong to one ExcelTemplateReport.
QTextStream out(stdout);

class HeadlessStarter : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override { return printing::startHeadlessOffice(); }
};

void fill(db::Database& database, int documents)
{
    // One transaction covers the whole fill, so isql and the grid's connection see the rows only
    // after the commit at the end. Documents and lines refer by code to the models, goods,
    // partners and cards put in before them.
    db::Transaction tr(database);
    db::Query model(
        tr, QStringLiteral("update or insert into MODEL_BOOK (CODE, NAME) values (?, ?) matching (CODE)"));
    for (int m = 1; m <= 20; ++m)
        model.exec({m, QStringLiteral("Марка %1").arg(m)});
    db::Query goods(tr, QStringLiteral("insert into FREIGHT_BOOK (CODE, NAME, UNITS) values (?, ?, 'т')"));
    for (int g = 1; g <= 100; ++g)
        goods.exec({g, QStringLiteral("Груз %1").arg(g)});
    db::Query partner(tr, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (?, ?)"));
    for (int p = 1; p <= 50; ++p)
        partner.exec({p, QStringLiteral("Контрагент %1").arg(p)});
    // NUM_KD is the card's CODE in eight upper-case hex digits: card 1 has CODE 1001 and NUM_KD
    // 000003E9.
    db::Query card(
        tr,
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"));
    for (int n = 1; n <= 500; ++n)
        card.exec({n, 1000 + n, QStringLiteral("%1").arg(1000 + n, 8, 16, QChar(u'0')).toUpper()});
    db::Query log(tr,
                  QStringLiteral("insert into CARDLOG_AUTO (CODE, DT, NUM, CLI_N, NUMBER_, REASON, BLANK) "
                                 "values (?, ?, ?, ?, ?, 'разгрузка', ?)"));
    // Log entries come 3000 seconds apart and documents 300, so 5000 entries and the default
    // 50,000 documents span the same 173 days or so. The qint64 casts keep the products from
    // overflowing int in a longer run.
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 1; i <= 5000; ++i) {
        // Every tenth entry has a number in NUMBER_ and no card; the others have a card from 1 to
        // 500 and a null NUMBER_.
        const bool paper = i % 10 == 0;
        log.exec({i, start.addSecs(qint64(i) * 3000),
                  QStringLiteral("А%1ВС").arg(i % 2000, 4, 10, QChar(u'0')),
                  paper ? QVariant() : QVariant(i % 500 + 1),
                  paper ? QVariant(QString::number(i)) : QVariant(), i});
    }
    db::Query doc(tr,
                  QStringLiteral("insert into IMP_EXP_FREIGHT (CODE, TP, DT, NUM_AUTO, COD_MOD, NUM_CARD, "
                                 "CLI_N, FIO_DR, COD_TYPE, NUM_DOC, COD_PART, BRUTTO, NETTO, PACK, "
                                 "FIO_OPER, KPP, RATIFY) values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, "
                                 "'Оператор', 'КПП-1', ?)"));
    db::Query line(
        tr, QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (?, ?, ?, ?)"));
    int l = 0;
    for (int i = 1; i <= documents; ++i) {
        const int kind = i % 10; // 0 paper, 1 no pass, else card
        const QString plate = QStringLiteral("А%1ВС").arg(i % 2000, 4, 10, QChar(u'0'));
        // COD_TYPE, FIO_OPER and KPP are fixed in the statement, so the values here skip them.
        // Document 10 gets paper number 11, document 11 neither number nor card, document 12 card
        // 13.
        doc.exec({i, QStringLiteral("0"), start.addSecs(qint64(i) * 300), plate, i % 20 + 1,
                  kind == 0 ? QString::number(i % 5000 + 1) : QString(),
                  kind >= 2 ? QVariant(i % 500 + 1) : QVariant(), QStringLiteral("Водитель %1").arg(i % 3000),
                  QString::number(i), i % 50 + 1, 10.5 + i % 7, 8.25, 2.25, QStringLiteral("%1").arg(i % 2)});
        // Goods codes wrap after 100: document 99 gets goods 100, 1 and 2, in quantities 1.5, 2.5
        // and 3.5.
        for (int k = 0; k < 3; ++k)
            line.exec({++l, i, (i + k) % 100 + 1, 1.5 + k});
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;

    testsupport::TestDb fixture;
    {
        auto database = fixture.connect();
        firstrun::createPassOfficeSchema(*database);
        fill(*database, documents);
    }
    out << "documents: " << documents << ", lines: " << documents * 3 << Qt::endl;

    // The journal: isql's first 100 of the same statement, then the grid's.
    const goodsfilter::Statement s = goodsjournal::headerStatement(goodsfilter::Keys{}, std::nullopt);
    // The script has no parameter values, so the condition on TP gets a literal. replace() does
    // nothing when the text is absent: a change to how headerStatement writes this condition has
    // to be followed here.
    QString literal = s.sql();
    literal.replace(QStringLiteral("(i.TP=?)"), QStringLiteral("(i.TP='0')"));
    // The statement must begin with "select" and one blank; those seven characters give way to the
    // same word with the row limit.
    literal.replace(0, 7, QStringLiteral("select first 100 "));
    const double isqlMs = benchsupport::isqlScript(fixture.path(), literal + QStringLiteral(";\n")) * 1000;
    out << "isql-fb first 100: " << isqlMs << " ms" << Qt::endl;
    QElapsedTimer t;

    auto database = fixture.connect();
    double journalMs = 0;
    {
        QueryModel grid(*database);
        t.restart();
        grid.setQuery(s.sql(), s.params);
        const int rows = grid.rowCount();
        // Row 99, counted from 0, is the hundredth; reading it inside the timed stretch takes the
        // grid as far as isql's first 100.
        const QVariant last = grid.valueAt(std::min(rows, 100) - 1, QStringLiteral("OFORM"));
        journalMs = t.nsecsElapsed() / 1e6;
        out << "journal first screen: " << journalMs << " ms, rows read " << rows << " (" << last.toString()
            << ")" << Qt::endl;
        grid.close();
    }

    // The report, then the raw write of the same cells.
    QTemporaryDir exe;
    const QString exeDir = exe.path() + u'/';
    {
        auto office = printing::startHeadlessOffice();
        auto wb = office->open(QStringLiteral(VELCORA_SOURCE_DIR "/vehicles/templates/Template_RepTMC.fods"));
        // The template is kept as .fods in the source tree; this office saves it under
        // goodsreport's own file name and is released before the report is made.
        wb->saveAs(exeDir + QString::fromUtf8(goodsreport::TemplateName));
        wb->close();
        office->release();
    }
    HeadlessStarter starter;
    printing::ExcelTemplateReport excel(starter, printing::ReleaseKind::Quit);
    ScriptedMessages messages;
    t.restart();
    auto report = goodsreport::make(*database, excel, exeDir, QDate::currentDate(), goodsfilter::Keys{},
                                    goodsfilter::allTicked(), messages);
    const double reportMs = t.nsecsElapsed() / 1e6;
    // A message counts as a failure even when a workbook came back, since the time of a report
    // that ran into trouble means nothing.
    if (!report || !messages.shown.isEmpty()) {
        out << "report failed: " << (messages.shown.isEmpty() ? QString() : messages.shown[0].text)
            << Qt::endl;
        return 1;
    }
    // Data begin in row 6, one row a document, so 50,000 documents end in row 50,005.
    const QString lastCell = report->sheet(1)->cellText(documents + 5, 1);
    out << "report: " << reportMs << " ms (last row " << lastCell << ")" << Qt::endl;

    t.restart();
    db::Transaction tr(*database, db::Transaction::ReadOnly);
    const QList<goodsfilter::ReportDoc> docs =
        goodsfilter::readReportDocs(tr, goodsfilter::Keys{}, std::nullopt, true, true);
    tr.commit();
    out << "documents read with their look-ups: " << t.nsecsElapsed() / 1e6 << " ms" << Qt::endl;
    const QList<QVariantList> cells = goodsreport::cells(docs, goodsfilter::allTicked(), 0);
    auto raw = excel.Excel().addWorkbook();
    // The clock restarts once the cells and the workbook are ready, so the anchor is the setValues
    // call alone. The read of the documents above is printed for information and enters neither
    // ratio.
    t.restart();
    raw->sheet(1)->setValues(6, 1, cells);
    const double rawMs = t.nsecsElapsed() / 1e6;
    out << "raw write of " << cells.size() << " x 32 cells: " << rawMs << " ms" << Qt::endl;

    out << "ratio goodsjournal " << journalMs / isqlMs << " goal 1.5" << Qt::endl;
    out << "ratio goodsreport " << reportMs / rawMs << " goal 1.5" << Qt::endl;
    // The workbook handles are dropped while the office behind them still runs; closing and
    // release follow.
    raw.reset();
    report.reset();
    excel.Excel().closeAll();
    excel.ReleaseExcel();
    return 0;
}
