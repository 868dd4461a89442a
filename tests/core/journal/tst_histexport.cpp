// The journal export of many rows: its column widths are fitted on the
// widest rows only, and must come out as a fit over every row would make
// them; every row keeps its value and its date format.

#include "core/journal/histuser.h"
#include "printing/libreoffice.h"
#include "tests/printing/officeprocesses.h"

#include <QTest>

using namespace histuser;

class TstHistExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void widthsAsFittedOnEveryRow_data();
    void widthsAsFittedOnEveryRow();

private:
    std::unique_ptr<printing::Spreadsheet> m_excel;
};

void TstHistExport::initTestCase()
{
    m_excel = printing::startHeadlessOffice();
}

void TstHistExport::cleanupTestCase()
{
    if (m_excel)
        m_excel->release();
    m_excel.reset();
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TstHistExport::widthsAsFittedOnEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("widest");
    // The row of the widest texts; its description has as many letters as
    // many others, but wide ones.
    QTest::newRow("widest first") << 300 << 0;
    QTest::newRow("widest in the middle") << 300 << 151;
    QTest::newRow("widest last") << 300 << 299;
    QTest::newRow("few rows, fitted on every row") << 12 << 5;
}

void TstHistExport::widthsAsFittedOnEveryRow()
{
    QFETCH(int, rows);
    QFETCH(int, widest);

    // DT, COD_EVENT, FIO_OPER, NUM_KD, FIO_USER, UIN, AUTO_NUM, EVENT_, COMM
    QList<QVariantList> data;
    const QDateTime start(QDate(2024, 1, 15), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        const bool wide = i == widest;
        data << QVariantList{
            start.addSecs(qint64(i) * 600),
            i % 15 + 1,
            QStringLiteral("Иванов И.И."),
            decToHex(100000 + i),
            wide ? QStringLiteral("Шевчук-Жемчужникова Юлия Щедриновна") : QStringLiteral("Ли Ян"),
            QStringLiteral("Т-%1").arg(i),
            i % 7 == 0 ? QStringLiteral("А%1ВС 77").arg(i % 1000, 3, 10, QChar(u'0')) : QVariant(),
            wide ? QStringLiteral("ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ")
                 : QStringLiteral("выдача карты по заявке %1").arg(i),
            i % 10 == 0 ? QStringLiteral("проверено") : QVariant()};
    }
    std::unique_ptr<printing::Workbook> wb = exportProto(*m_excel, data, QString());
    auto sheet = wb->sheet(1);

    // The same cells fitted on every row.
    auto reference = m_excel->addWorkbook();
    auto ref = reference->sheet(1);
    const int k = static_cast<int>(protoColumns().size());
    const QString last = printing::columnLetters(k);
    ref->setCell(1, 1, exportHeading(QString()));
    QVariantList header;
    for (const ProtoColumn& c : protoColumns())
        header << plainTitle(c.title);
    ref->setValues(3, 1, {header});
    ref->setValues(4, 1, data);
    ref->merge(QStringLiteral("A1:") + last + QStringLiteral("1"));
    ref->autoFitColumns(QStringLiteral("A3:") + last + QString::number(rows + 3));
    ref->deleteColumns(QStringLiteral("C"));

    for (int column = 1; column < k; ++column)
        QCOMPARE(sheet->columnWidth(column), ref->columnWidth(column));
    QVERIFY(sheet->columnWidth(4) > ref->columnWidth(3));

    // Every row as given, the dates shown as dates down to the last row.
    for (int row : {0, widest, rows / 2, rows - 1}) {
        QCOMPARE(sheet->typedCell(row + 4, 1), QVariant(start.addSecs(qint64(row) * 600)));
        QCOMPARE(sheet->cellText(row + 4, 1),
                 start.addSecs(qint64(row) * 600).toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        QCOMPARE(sheet->cell(row + 4, 4), data.at(row).at(4));
        QCOMPARE(sheet->cell(row + 4, 7), data.at(row).at(7));
    }
    QCOMPARE(sheet->cell(rows + 4, 1), QVariant());
    QCOMPARE(sheet->format(rows + 3, 2).bottomStyle, printing::LineStyle::Continuous);
    reference->close();
    wb->close();
}

QTEST_GUILESS_MAIN(TstHistExport)
#include "tst_histexport.moc"
