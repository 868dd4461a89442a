/*
 * Reads the first sheet of a workbook into rows, up to the row whose end column is empty, and
 * counts the filled rows below it. readFile opens and closes the workbook and picks one of two
 * ways: without a step, readSheet gathers every row in memory; with one, it hands over block after
 * block while another thread reads ahead. Both draw on BlockReader, whose next() must be called
 * until it comes back empty before data() is complete. The rest are cell conversions, the workbook
 * test and message texts.
 */
#include "tools/sheetimport/sheetrows.h"

#include "printing/spreadsheet.h"
#include "printing/valuetext.h"
#include "shared/fieldtext.h"

#include <QFileInfo>

#include <algorithm>
#include <future>

namespace sheetimport
{

namespace
{

QString rangeOf(int top, int bottom, int width)
{
    // Top 2, bottom 257 and width 5 give "A2:E257".
    return QStringLiteral("A%1:%2%3").arg(top).arg(printing::columnLetters(width)).arg(bottom);
}

bool ends(const SheetRow& r, int endColumn, EndRule rule)
{
    // A cell with a formula error is not an empty one, so it never ends the list, whatever its
    // text is.
    if (r.errorColumns.contains(endColumn))
        return false;
    const QString t = r.text(endColumn);
    // Under EndRule::Empty a cell holding a single space keeps the list going; under the other
    // rule it ends it.
    return rule == EndRule::Empty ? t.isEmpty() : t.trimmed().isEmpty();
}

bool holdsAnything(const SheetRow& r)
{
    if (r.hasError())
        return true;
    // The text is not trimmed, so a cell of spaces counts as filled.
    return std::any_of(r.cells.begin(), r.cells.end(),
                       [](const QVariant& v) { return !cellText(v).isEmpty(); });
}

// Rows top..bottom of columns 1..width.
QList<SheetRow> readBlock(printing::Sheet& sheet, int top, int bottom, int width)
{
    const QString range = rangeOf(top, bottom, width);
    const QList<QVariantList> block = sheet.typedValues(range);
    QList<SheetRow> rows;
    rows.reserve(block.size());
    for (int i = 0; i < block.size(); ++i)
        rows.append(SheetRow{top + i, block[i], {}});
    // Error cells come with sheet row numbers: in a block starting at row 257, row 260 marks
    // rows[3]. Positions outside the block are dropped.
    for (const auto& [row, column] : sheet.errorCells(range))
        if (row - top >= 0 && row - top < rows.size())
            rows[row - top].errorColumns.insert(column);
    return rows;
}

// The rows a block at a time, up to the end row. The progress, when given,
// tells each phase and stands at the rows read of the used area.
class BlockReader
{
public:
    BlockReader(printing::Sheet& sheet, int first, int width, int endColumn, EndRule rule,
                const Progress& progress = {})
        : m_sheet(sheet), m_top(first), m_width(width), m_endColumn(endColumn), m_rule(rule),
          m_lastUsed(sheet.lastUsedRow()), m_first(first), m_progress(progress)
    {
        // A first row below the used area would give a negative count, as with first 5 and last
        // used 3, so it is held at 0.
        m_progress.begin(std::max(m_lastUsed - m_first + 1, 0));
        m_progress.item(readingText());
    }

    // The next block's rows above the end row; empty once the list has
    // ended. The call that finds the end row counts the rows below it.
    QList<SheetRow> next()
    {
        // Sheet rows count from 1, so an endRow above 0 doubles as the mark that the list has
        // ended, and further calls read nothing.
        if (m_data.endRow > 0)
            return {};
        // Nothing is stored past the used area: its next row ends the list.
        if (m_top > m_lastUsed) {
            // With 10 used rows and no empty one among them the end row becomes 11, and nothing is
            // counted below it.
            m_data.endRow = m_top;
            return {};
        }
        const int bottom = std::min(m_top + BlockRows - 1, m_lastUsed);
        QList<SheetRow> rows = readBlock(m_sheet, m_top, bottom, m_width);
        m_top = bottom + 1;
        m_progress.at(bottom - m_first + 1);
        const auto end = std::find_if(rows.begin(), rows.end(),
                                      [&](const SheetRow& r) { return ends(r, m_endColumn, m_rule); });
        if (end != rows.end()) {
            // The row number is taken before the erase, which removes the end row itself and makes
            // the iterator invalid. If the end row opens the block, the result is empty and the
            // caller stops at once.
            m_data.endRow = end->row;
            rows.erase(end, rows.end());
            countBelow();
        }
        return rows;
    }

    // The end row and the rows below it, once next() came back empty.
    const SheetData& data() const { return m_data; }

private:
    // The rows below the end row up to the last used one: a stray value far
    // down makes this the long part of a read.
    void countBelow()
    {
        if (m_data.endRow + 1 <= m_lastUsed)
            m_progress.item(checkingBelowText(m_data.endRow, m_lastUsed));
        // Starts after the end row and keeps just a count, so a long tail costs time but holds one
        // block in memory at a time.
        for (int top = m_data.endRow + 1; top <= m_lastUsed; top += BlockRows) {
            const int bottom = std::min(top + BlockRows - 1, m_lastUsed);
            for (const SheetRow& r : readBlock(m_sheet, top, bottom, m_width))
                if (holdsAnything(r))
                    ++m_data.rowsBelow;
            m_progress.at(bottom - m_first + 1);
        }
    }

    printing::Sheet& m_sheet;
    // The next row to read. It moves on a block at a time, while m_first stays put as the base for
    // the progress.
    int m_top;
    int m_width;
    int m_endColumn;
    EndRule m_rule;
    int m_lastUsed;
    int m_first;
    Progress m_progress;
    SheetData m_data;
};

} // namespace

SheetData readSheet(printing::Sheet& sheet, int first, int width, int endColumn, EndRule rule,
                    const Progress& progress)
{
    BlockReader reader(sheet, first, width, endColumn, rule, progress);
    SheetData data;
    for (QList<SheetRow> rows; !(rows = reader.next()).isEmpty();)
        data.rows += std::move(rows);
    // These two are final only now, after the loop has seen an empty block.
    data.endRow = reader.data().endRow;
    data.rowsBelow = reader.data().rowsBelow;
    return data;
}

SheetData readSheet(printing::Sheet& sheet, int first, int width, int endColumn, EndRule rule,
                    const BlockStep& step, const BlockCheck& check, const std::function<void()>& atEnd)
{
    BlockReader reader(sheet, first, width, endColumn, rule);
    // Runs on the reading thread, and so do check and atEnd; only step runs on the caller's
    // thread. A block is checked before it is handed over, and atEnd follows the one empty result.
    const auto read = [&reader, &check, &atEnd] {
        QList<SheetRow> rows = reader.next();
        if (!rows.isEmpty() && check)
            check(rows);
        if (rows.isEmpty() && atEnd)
            atEnd();
        return rows;
    };
    std::future<QList<SheetRow>> next = std::async(std::launch::async, read);
    for (;;) {
        // Waits for the read in flight and rethrows here whatever it threw, including a refusal
        // thrown by check. As the next read starts only after this, two never use the reader at
        // once and it needs no lock.
        QList<SheetRow> rows = next.get();
        if (rows.isEmpty())
            break;
        // Reading ahead means check may already be working on the next block while step handles
        // this one. If step throws, the destructor of this future waits for the read to finish, so
        // the thread never outlives the reader it refers to.
        next = std::async(std::launch::async, read);
        step(std::move(rows));
    }
    // The rows went to step, so only the end row and the count below it are returned.
    return reader.data();
}

SheetData readFile(printing::Spreadsheet& excel, const QString& path, int first, int width, int endColumn,
                   EndRule rule, const BlockStep& step, const BlockCheck& check, const Progress& progress,
                   const HeaderCheck& atHeader)
{
    requireWorkbookFile(path);
    // Progress is reported only when there is no step; a stepped read makes no use of it.
    if (!step) {
        progress.begin(-1);
        progress.item(openingText());
    }
    std::unique_ptr<printing::Workbook> wb = excel.openToRead(path);
    std::unique_ptr<printing::Sheet> sheet;
    bool open = true;
    const auto close = [&] {
        // Cleared before the closing itself, so a close that fails is not tried again by the
        // handler below. The sheet is released ahead of its workbook.
        open = false;
        sheet.reset();
        wb->close();
    };
    SheetData data;
    try {
        sheet = wb->sheet(1);
        SheetRow header;
        // For first 1 there is no row above and the header stays as constructed; value(0) gives
        // the same when the block comes back empty.
        if (first > 1)
            header = readBlock(*sheet, first - 1, first - 1, width).value(0);
        // Called before any data row is read, so a caller can refuse the sheet by throwing; the
        // workbook is then closed by the handler below.
        if (step && atHeader)
            atHeader(header);
        // Stepped, the reading thread closes the workbook once it has found
        // the end, while the last block's step runs.
        data = step ? readSheet(*sheet, first, width, endColumn, rule, step, check, close)
                    : readSheet(*sheet, first, width, endColumn, rule, progress);
        data.header = std::move(header);
    } catch (...) {
        if (open) {
            try {
                close();
            } catch (const printing::SpreadsheetError&) {
                // The first failure is the one to report.
            }
        }
        // Stands outside the inner handler, so it passes on the original exception and not one
        // from closing.
        throw;
    }
    // Closes after a plain read; a stepped one has already cleared the flag on its reading thread.
    if (open)
        close();
    return data;
}

QString cellText(const QVariant& value)
{
    return printing::valueText(value);
}

QDate textDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

QDate cellDate(const QVariant& value)
{
    QDate d;
    switch (value.typeId()) {
    case QMetaType::QDate:
        d = value.toDate();
        break;
    case QMetaType::QDateTime:
        d = value.toDateTime().date();
        break;
    case QMetaType::QString:
        d = textDate(value.toString());
        break;
    default:
        break;
    }
    // 30.12.1899 is day 0 of spreadsheet serial dates, so it and anything earlier counts as no
    // date; 31.12.1899 is the first one accepted. Callers test the result with isValid().
    return d.isValid() && d > QDate(1899, 12, 30) ? d : QDate();
}

QString storedText(const QVariant& value)
{
    QString s = value.toString();
    // Only trailing spaces go: leading ones, tabs and inner spaces stay.
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

QString unfitCharacters(const QString& text, fieldtext::Lines lines)
{
    const QString c = fieldtext::composed(text);
    // Both checks look at the composed text, not the raw one. An empty result means that every
    // character fits.
    return fieldtext::controlCharacters(c, lines) + fieldtext::outsideCp1251(c);
}

QString notWorkbookText(const QString& path)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не является книгой Excel!");
}

void requireWorkbookFile(const QString& path)
{
    // The smallest workbook is far longer than one sector of 512 bytes.
    constexpr qint64 shortest = 512;
    const QFileInfo info(path);
    // The tests run from left to right, so the signature is looked for only in an existing file of
    // at least 513 bytes.
    if (!(info.isFile() && info.size() > shortest && printing::hasWorkbookSignature(path)))
        throw printing::SpreadsheetError(notWorkbookText(path));
}

QString openingText()
{
    return QStringLiteral("Открытие файла...");
}

QString readingText()
{
    return QStringLiteral("Чтение строк файла...");
}

QString checkingBelowText(int endRow, int lastRow)
{
    // The end row itself is left out: end row 10 and last row 40 read as 11-40.
    return QStringLiteral("Проверка строк %1-%2 ниже конца списка...").arg(endRow + 1).arg(lastRow);
}

QString errorCellText(int row)
{
    return QStringLiteral("В строке №%1 ячейка с ошибкой в формуле! Строка пропущена.").arg(row);
}

QString unfitText(int row, const QString& characters)
{
    return QStringLiteral("В строке №%1 есть недопустимые символы: %2. Строка пропущена.")
        .arg(row)
        .arg(fieldtext::characterNames(characters));
}

QString stoppedText(const SheetData& data)
{
    // An empty text tells the caller that nothing was left behind, so there is nothing to report.
    if (data.rowsBelow == 0)
        return {};
    return QStringLiteral(
               "Перенос остановлен на пустой строке №%1; ниже неё не перенесено непустых строк: %2.")
        .arg(data.endRow)
        .arg(data.rowsBelow);
}

} // namespace sheetimport
