// Export of the operator-action journal to a headless office: 100,000 rows
// from a real database written as whole ranges, and 10,000 rows written
// cell by cell for comparison. Prints rows per second for both.
//
// velcora_bench_journal [rows] [cell-by-cell rows]

#include "core/histuser.h"
#include "firstrun/schema.h"
#include "printing/libreoffice.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int total = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int cellRows = args.size() > 2 ? args.at(2).toInt() : 10000;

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

        QStringList lines = histuser::protoStatement();
        t.restart();
        const QList<QVariantList> rows = histuser::readProtoRows(*database, lines.join(u'\n'), {});
        const double read = seconds(t);
        out << "read from the database: " << rows.size() << " rows in " << read << " s" << Qt::endl;

        t.restart();
        auto excel = printing::startHeadlessOffice();
        out << "office started in " << seconds(t) << " s" << Qt::endl;

        t.restart();
        {
            auto wb = histuser::exportProto(*excel, rows, QString());
            wb->close();
        }
        const double block = seconds(t);
        out << "whole-range export: " << rows.size() << " rows in " << block
            << " s = " << qRound(rows.size() / block)
            << " rows/s (with the database read: " << qRound(rows.size() / (block + read)) << " rows/s)"
            << Qt::endl;

        const QList<QVariantList> some = rows.mid(0, cellRows);
        t.restart();
        exportCellByCell(*excel, some, QString());
        const double cells = seconds(t);
        out << "cell-by-cell export: " << some.size() << " rows in " << cells
            << " s = " << qRound(some.size() / cells) << " rows/s" << Qt::endl;

        // The same 10,000 rows as a whole range, for a like-for-like figure.
        t.restart();
        {
            auto wb = histuser::exportProto(*excel, some, QString());
            wb->close();
        }
        const double sameBlock = seconds(t);
        out << "whole-range export of the same " << some.size() << " rows: " << sameBlock
            << " s = " << qRound(some.size() / sameBlock) << " rows/s" << Qt::endl;
        excel->release();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
