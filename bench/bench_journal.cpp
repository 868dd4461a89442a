// Export of the operator-action journal to a headless office, end to end:
// the database read (done while the office starts, as far as it lasts
// longer than the start) and the export of the rows as whole ranges with
// the export's formats. Its anchor, measured in the same run: a raw
// whole-range write of the same number of text cells into a new workbook.
// Each round starts the office anew, as the export does; the two are
// measured alternately and the best round of each counts.
// A cell-by-cell write of a few rows is shown for comparison.
//
// Prints the figures, then "ratio journal VALUE goal 1.1" (our time divided
// by the anchor's).
//
// velcora_bench_journal [rows] [rounds] [cell-by-cell rows]

#include "core/journal/histuser.h"
#include "printing/libreoffice.h"
#include "schema/schema.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <future>

namespace
{

QTextStream out(stdout);

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

void fillJournal(db::Database& database, int count)
{
    const QStringList opers{QStringLiteral("Иванов И.И."), QStringLiteral("Сидорова А.А."),
                            QStringLiteral("Петренко В.В."), QStringLiteral("Кузнецов Д.С."),
                            QStringLiteral("Д'Артаньян")};
    const QStringList users{QStringLiteral("Петров Пётр Петрович"), QStringLiteral("Смирнова Анна Сергеевна"),
                            QStringLiteral("Волков Алексей Игоревич"), QStringLiteral("О'Брайен Шон"),
                            QStringLiteral("Николаева Мария Андреевна")};
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    db::Transaction tr(database);
    db::Query q(tr, QString::fromUtf8(histuser::QInsHUser));
    for (int i = 0; i < count; ++i) {
        const int event = i % 15 + 1;
        const bool vehicle = event == 7 || event == 8;
        q.exec({start.addSecs(qint64(i) * 317), event, histuser::decToHex(100000 + i % 5000),
                users.at(i % users.size()), QStringLiteral("Т-%1").arg(i % 9000), i % 5000 + 1,
                vehicle ? QStringLiteral("А%1ВС 77 Газель").arg(i % 1000, 3, 10, QChar(u'0')) : QString(),
                opers.at(i % opers.size()),
                histuser::HistUserEventName(event) + QStringLiteral(" по заявке №%1").arg(i),
                i % 10 == 0 ? QStringLiteral("проверено") : QString()});
    }
    tr.commit();
}

// The export's layout written one cell per call.
void exportCellByCell(printing::Spreadsheet& excel, const QList<QVariantList>& rows, const QString& title)
{
    using namespace printing;
    const QList<histuser::ProtoColumn> columns = histuser::protoColumns();
    const int k = static_cast<int>(columns.size());
    const QString last = columnLetters(k);
    const QString lastRow = QString::number(rows.size() + 3);
    auto wb = excel.addWorkbook();
    auto sh = wb->sheet(1);
    sh->setCell(1, 1, histuser::exportHeading(title));
    for (int j = 0; j < k; ++j)
        sh->setCell(3, j + 1, histuser::plainTitle(columns.at(j).title));
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < k; ++j) {
            const QVariant v = rows.at(i).value(j);
            const QVariant cell = v.isNull() ? QVariant()
                                  : j == 0   ? QVariant(v.toDateTime())
                                  : j == 1   ? QVariant(v.toInt())
                                             : QVariant(v.toString());
            sh->setCell(i + 4, j + 1, cell);
        }
    sh->setBold(QStringLiteral("A1:") + last + QStringLiteral("1"));
    sh->merge(QStringLiteral("A1:") + last + QStringLiteral("1"));
    sh->autoFitColumns(QStringLiteral("A3:") + last + lastRow);
    sh->setBorders(QStringLiteral("A3:") + last + QStringLiteral("3"), LineStyle::Continuous,
                   BorderWeight::Medium);
    sh->setBorders(QStringLiteral("A4:") + last + lastRow, LineStyle::Continuous, BorderWeight::Thin);
    sh->setOrientation(Orientation::Landscape);
    sh->deleteColumns(QStringLiteral("C"));
    wb->close();
}

// The anchor's cells: the journal's own values as texts (empty stays empty),
// the same number of rows and columns.
QList<QVariantList> textBlock(const QList<QVariantList>& rows)
{
    QList<QVariantList> block;
    block.reserve(rows.size());
    for (const QVariantList& row : rows) {
        QVariantList line;
        line.reserve(row.size());
        for (const QVariant& v : row)
            line << v.toString();
        block << line;
    }
    return block;
}

struct Read {
    QList<QVariantList> rows;
    double seconds = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int total = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int rounds = std::max(1, args.size() > 2 ? args.at(2).toInt() : 9);
    const int cellRows = args.size() > 3 ? args.at(3).toInt() : 300;

    try {
        QElapsedTimer t;
        t.start();
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        const auto failures = firstrun::createPassOfficeSchema(*database);
        if (!failures.isEmpty()) {
            out << "schema failed: " << failures.first().error << Qt::endl;
            return 1;
        }
        fillJournal(*database, total);
        out << "journal rows written: " << total << " in " << seconds(t) << " s" << Qt::endl;
        const QStringList statement = histuser::protoStatement();

        // Each round starts the office as the export does, the read running
        // meanwhile; only what the read lasts beyond the start is waited for.
        // The export and the raw write then alternate, each first in every
        // other round; the best round of each counts.
        QList<QVariantList> rows;
        QList<QVariantList> texts;
        qsizetype cells = 0;
        std::unique_ptr<printing::Spreadsheet> excel;
        double anchor = 0;
        double best = 0;
        double exportAlone = 0;
        for (int round = 1; round <= rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            std::future<Read> reading = std::async(std::launch::async, [&] {
                QElapsedTimer r;
                r.start();
                Read read;
                read.rows = histuser::readProtoRows(*database, statement, {});
                read.seconds = seconds(r);
                return read;
            });
            try {
                excel = printing::startHeadlessOffice();
            } catch (...) {
                reading.wait();
                throw;
            }
            const double started = seconds(clock);
            Read read = reading.get();
            const double beyond = std::max(0.0, seconds(clock) - started);
            out << "round " << round << ": office started in " << started << " s; database read of "
                << read.rows.size() << " rows in " << read.seconds << " s, " << beyond
                << " s of it beyond the start" << Qt::endl;
            rows = std::move(read.rows);
            if (round == 1) {
                texts = textBlock(rows);
                cells = rows.size() * histuser::protoColumns().size();
            }
            auto raw = [&] {
                t.restart();
                auto wb = excel->addWorkbook();
                wb->sheet(1)->setValues(1, 1, texts);
                const double s = seconds(t);
                anchor = round == 1 ? s : std::min(anchor, s);
                out << "round " << round << ": raw whole-range write of " << cells << " text cells in " << s
                    << " s = " << qRound(rows.size() / s) << " rows/s" << Qt::endl;
                wb->close();
            };
            auto journal = [&] {
                t.restart();
                auto wb = histuser::exportProto(*excel, rows, QString());
                const double s = seconds(t);
                best = round == 1 ? beyond + s : std::min(best, beyond + s);
                exportAlone = round == 1 ? s : std::min(exportAlone, s);
                out << "round " << round << ": journal export of " << rows.size() << " rows in " << s
                    << " s = " << qRound(rows.size() / s) << " rows/s; with the read beyond the start "
                    << beyond + s << " s" << Qt::endl;
                wb->close();
            };
            if (round % 2 == 1) {
                journal();
                raw();
            } else {
                raw();
                journal();
            }
            if (round < rounds) {
                excel->release();
                excel.reset();
            }
        }
        out << "anchor (raw write): " << anchor << " s = " << qRound(rows.size() / anchor) << " rows/s"
            << Qt::endl;
        out << "journal export end to end (read beyond the office start + export): " << best
            << " s = " << qRound(rows.size() / best) << " rows/s; the export alone: " << exportAlone << " s"
            << Qt::endl;

        if (cellRows > 0) {
            const QList<QVariantList> some = rows.mid(0, cellRows);
            t.restart();
            exportCellByCell(*excel, some, QString());
            const double s = seconds(t);
            out << "for comparison, cell by cell: " << some.size() << " rows in " << s
                << " s = " << qRound(some.size() / s) << " rows/s" << Qt::endl;
        }
        excel->release();
        out << "ratio journal " << QString::number(best / anchor, 'f', 2) << " goal 1.1" << Qt::endl;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
