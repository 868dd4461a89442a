// The import sheet read a block at a time on a real office: the read that
// hands each block to a step while the office reads the next gives the
// rows, the end row and the rows below as the plain read does, each block
// in order on the calling thread, checked on the reading thread before;
// the workbook closes while the last step runs; a failing step ends the
// read, and the file read closes its workbook after it.

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "tools/sheetimport/sheetrows.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <mutex>
#include <stdexcept>

class TstSheetRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void blocksReadAsThePlainRead_data();
    void blocksReadAsThePlainRead();
    void failingStepEndsTheRead();

private:
    // Rows 2..last hold a key in A and a number in B; A is blank in the
    // rows of blanks, B of errorRow holds a formula that fails.
    QString writeSheet(int last, const QList<int>& blanks, int errorRow);

    std::unique_ptr<printing::Spreadsheet> m_office;
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TstSheetRead::initTestCase()
{
    m_office = printing::startHeadlessOffice();
}

void TstSheetRead::cleanupTestCase()
{
    if (m_office)
        m_office->release();
}

void TstSheetRead::cleanup()
{
    if (m_office)
        m_office->closeAll();
}

QString TstSheetRead::writeSheet(int last, const QList<int>& blanks, int errorRow)
{
    QList<QVariantList> rows;
    for (int r = 2; r <= last; ++r)
        rows << QVariantList{blanks.contains(r) ? QVariant() : QVariant(QStringLiteral("K%1").arg(r)),
                             r * 10.0};
    auto wb = m_office->addWorkbook();
    auto sh = wb->sheet(1);
    sh->setValues(1, 1, {{QStringLiteral("Ключ"), QStringLiteral("Число")}});
    sh->setValues(2, 1, rows);
    if (errorRow > 0)
        sh->setFormula(errorRow, 2, QStringLiteral("=1/0"));
    sh.reset();
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("sheet%1.xls").arg(++m_files));
    wb->saveAs(path);
    wb->close();
    return path;
}

void TstSheetRead::blocksReadAsThePlainRead_data()
{
    constexpr int B = sheetimport::BlockRows;
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("blanks");
    QTest::addColumn<int>("errorRow");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("rowsBelow");
    QTest::newRow("one block") << 12 << QList<int>{} << 5 << 11 << 13 << 0;
    QTest::newRow("three blocks, ended by the used area")
        << 2 * B + 300 << QList<int>{} << B + 7 << 2 * B + 299 << 2 * B + 301 << 0;
    QTest::newRow("ended in the second block, rows below in two blocks")
        << 2 * B + 50 << QList<int>{B + 200, 2 * B + 10} << 3 << B + 198 << B + 200 << B - 150;
    QTest::newRow("ended on the first row") << 40 << QList<int>{2} << 0 << 0 << 2 << 38;
}

void TstSheetRead::blocksReadAsThePlainRead()
{
    QFETCH(int, last);
    QFETCH(QList<int>, blanks);
    QFETCH(int, errorRow);
    QFETCH(int, rows);
    QFETCH(int, endRow);
    QFETCH(int, rowsBelow);
    const QString path = writeSheet(last, blanks, errorRow);

    const sheetimport::SheetData plain =
        sheetimport::readFile(*m_office, path, 2, 2, 1, sheetimport::EndRule::Blank);
    QCOMPARE(plain.rows.size(), rows);
    QCOMPARE(plain.endRow, endRow);
    QCOMPARE(plain.rowsBelow, rowsBelow);

    QList<sheetimport::SheetRow> stepped;
    const int expectedBlocks = (rows + sheetimport::BlockRows - 1) / sheetimport::BlockRows;
    int blocks = 0;
    bool elsewhere = false;
    std::mutex lock;
    QList<QList<int>> checked; // the row numbers of each block checked, not yet stepped
    bool checkedHere = false;
    const sheetimport::SheetData data = sheetimport::readFile(
        *m_office, path, 2, 2, 1, sheetimport::EndRule::Blank,
        [&](QList<sheetimport::SheetRow>&& block) {
            ++blocks;
            elsewhere = elsewhere || QThread::currentThread() != thread();
            QVERIFY(!block.isEmpty() && block.size() <= sheetimport::BlockRows);
            QList<int> numbers;
            for (const sheetimport::SheetRow& r : block)
                numbers << r.row;
            {
                const std::lock_guard hold(lock);
                QVERIFY(!checked.isEmpty());
                QCOMPARE(checked.takeFirst(), numbers);
            }
            stepped += std::move(block);
            if (blocks == expectedBlocks)
                QTRY_COMPARE(m_office->workbookCount(), 0);
        },
        [&](const QList<sheetimport::SheetRow>& block) {
            QList<int> numbers;
            for (const sheetimport::SheetRow& r : block)
                numbers << r.row;
            const std::lock_guard hold(lock);
            checkedHere = checkedHere || QThread::currentThread() == thread();
            checked << numbers;
        });
    QVERIFY(!elsewhere);
    QVERIFY(!checkedHere);
    QVERIFY(checked.isEmpty());
    QVERIFY(data.rows.isEmpty());
    QCOMPARE(data.endRow, endRow);
    QCOMPARE(data.rowsBelow, rowsBelow);
    QCOMPARE(blocks, expectedBlocks);
    QCOMPARE(stepped.size(), plain.rows.size());
    for (qsizetype i = 0; i < stepped.size(); ++i) {
        const sheetimport::SheetRow& a = stepped[i];
        const sheetimport::SheetRow& b = plain.rows[i];
        QCOMPARE(a.row, int(2 + i));
        QCOMPARE(a.row, b.row);
        QCOMPARE(a.cells, b.cells);
        QCOMPARE(a.errorColumns, b.errorColumns);
        QCOMPARE(a.hasError(), a.row == errorRow);
    }
    QCOMPARE(m_office->workbookCount(), 0);
}

void TstSheetRead::failingStepEndsTheRead()
{
    const QString path = writeSheet(3 * sheetimport::BlockRows, {}, 0);
    int blocks = 0;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             sheetimport::readFile(*m_office, path, 2, 2, 1, sheetimport::EndRule::Blank,
                                                   [&](QList<sheetimport::SheetRow>&&) {
                                                       if (++blocks == 2)
                                                           throw std::runtime_error("step failed");
                                                   }));
    QCOMPARE(blocks, 2);
    QCOMPARE(m_office->workbookCount(), 0);
    // The office still answers.
    QCOMPARE(sheetimport::readFile(*m_office, path, 2, 2, 1, sheetimport::EndRule::Blank).rows.size(),
             3 * sheetimport::BlockRows - 1);
}

QTEST_GUILESS_MAIN(TstSheetRead)
#include "tst_sheetread.moc"
