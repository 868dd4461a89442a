/*
 * Implements the Sheet interface on a spreadsheet that lives in a running office, through the
 * office's UNO interfaces. A method typically checks that office and book are still usable, parses
 * its address into a CellRange and does the office's part inside call(). Callers count rows and
 * columns from 1, while the office counts from 0 and takes the column first. Changes to lists of
 * ranges go through inBulk, which holds the document's locks for the whole list. Printing has a
 * static part for a whole document, and a sheet's own printing narrows the document to one sheet
 * or range before using it.
 */
#include "printing/officeclasses.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/PrinterServer.hpp>
#include <com/sun/star/awt/XPrinterServer2.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XActionLockable.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/CellDeleteMode.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellFormatRangesSupplier.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUniqueCellFormatRangesSupplier.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/CellVertJustify2.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <algorithm>
#include <map>
#include <mutex>

namespace printing::office
{

namespace document = ::com::sun::star::document;

namespace
{

// One sheet of an open book. It shares the office and the open flag with its maker, so the object
// may outlive the book: a call made after the flag has gone false ends in check() with a
// SpreadsheetError and does not reach the document.
class LoSheet final : public Sheet
{
public:
    LoSheet(std::shared_ptr<Office> office, std::shared_ptr<bool> open,
            Reference<sheet::XSpreadsheetDocument> doc, Reference<sheet::XSpreadsheet> sh)
        : m_office(std::move(office)), m_open(std::move(open)), m_doc(std::move(doc)), m_sheet(std::move(sh))
    {
    }

    QString name() const override
    {
        check();
        return call([&] {
            Reference<container::XNamed> named(m_sheet, UNO_QUERY_THROW);
            return qs(named->getName());
        });
    }

    // The value decides how it is written, tested in this order: empty, number, date, and text for
    // everything else. A value that fits several tests is taken by the first.
    void setCell(int row, int column, const QVariant& value) override
    {
        check();
        call([&] {
            Reference<table::XCell> c = cellAt(row, column);
            // A variant may have a type and still be null. Such a value clears the cell like an
            // invalid one; without the isNull test a null double would be written as 0.
            if (!value.isValid() || value.isNull()) {
                Reference<sheet::XSheetOperation>(c, UNO_QUERY_THROW)->clearContents(ContentFlags);
            } else if (isNumber(value)) {
                c->setValue(value.toDouble());
            } else if (const DateKind k = dateKind(value); k != DateKind::None) {
                // A date is stored as its serial number, and only the number format makes it show
                // as a date, so the two calls belong together.
                c->setValue(serialOf(value, k));
                applyDateFormat(Reference<uno::XInterface>(c, UNO_QUERY), k);
            } else {
                // setString enters the characters as text, so a string such as "12" or "=A1" is
                // not turned into a number or a formula. Formulas go through setFormula.
                Reference<text::XText>(c, UNO_QUERY_THROW)->setString(ou(textOf(value)));
            }
        });
    }

    // Gives the content without looking at the number format: an invalid variant for an empty
    // cell, a double for a number, a string for text. A date therefore comes back as its serial
    // number; typedCell builds on this and turns it into a date.
    QVariant cell(int row, int column) const override
    {
        check();
        return call([&]() -> QVariant {
            Reference<table::XCell> c = cellAt(row, column);
            switch (c->getType()) {
            case table::CellContentType_EMPTY:
                return {};
            case table::CellContentType_VALUE:
                return c->getValue();
            case table::CellContentType_TEXT:
                return qs(Reference<text::XText>(c, UNO_QUERY_THROW)->getString());
            case table::CellContentType_FORMULA: {
                sal_Int32 type = 0;
                // A formula cell says nothing about its result through getType(), so the result's
                // type is asked separately. Only a numeric result is returned as a double; a text
                // or an error comes back as the string the cell shows.
                props(c)->getPropertyValue(OUString("FormulaResultType2")) >>= type;
                if (type == sheet::FormulaResult::VALUE)
                    return c->getValue();
                return qs(Reference<text::XText>(c, UNO_QUERY_THROW)->getString());
            }
            default:
                return {};
            }
        });
    }

    // The text as the cell shows it, number format applied: 0.5 in a percent format gives "50%",
    // where cell() gives 0.5.
    QString cellText(int row, int column) const override
    {
        check();
        return call(
            [&] { return qs(Reference<text::XText>(cellAt(row, column), UNO_QUERY_THROW)->getString()); });
    }

    // cellText for a whole range, as one list per row. The texts are fetched cell by cell, so the
    // number of office calls grows with the area; values() gets its block in a single call but
    // without the formatting.
    QList<QStringList> cellTexts(const QString& address) const override
    {
        check();
        const CellRange r = parse(address);
        // Checked before the lists are sized, so an address beyond the sheet fails here and not
        // after memory was reserved for it.
        validate(r);
        return call([&] {
            const Reference<table::XCellRange> range = rangeAt(r);
            QList<QStringList> result;
            result.reserve(r.rowCount());
            for (int i = 0; i < r.rowCount(); ++i) {
                QStringList row;
                row.reserve(r.columnCount());
                // Positions count from the range's own top left cell and take the column first: in
                // C3:D5, j = 1 and i = 2 is D5.
                for (int j = 0; j < r.columnCount(); ++j)
                    row << qs(
                        Reference<text::XText>(range->getCellByPosition(j, i), UNO_QUERY_THROW)->getString());
                result << row;
            }
            return result;
        });
    }

    // cell() with dates recognised. Only a double can be a date, so text and empty cells return at
    // once and cost no question about the format. The check of office and book happens inside
    // cell().
    QVariant typedCell(int row, int column) const override
    {
        const QVariant value = cell(row, column);
        if (value.typeId() != QMetaType::Double)
            return value;
        return call([&] {
            const DateKind kind = dateKindOfFormatType(formatType(props(cellAt(row, column))));
            return kind == DateKind::None ? value : dateValue(value.toDouble(), kind);
        });
    }

    // values() with dates recognised. The block is read first as plain numbers and texts, then
    // corrected in place through the groups of equally formatted cells, which spares a format
    // question for each cell.
    QList<QVariantList> typedValues(const QString& address) const override
    {
        QList<QVariantList> result = values(address);
        const CellRange r = parse(address);
        call([&] {
            // The office tells the cells of the range that share one format,
            // each format once.
            Reference<container::XIndexAccess> formats(
                Reference<sheet::XUniqueCellFormatRangesSupplier>(rangeAt(r), UNO_QUERY_THROW)
                    ->getUniqueCellFormatRanges(),
                UNO_QUERY_THROW);
            for (sal_Int32 f = 0; f < formats->getCount(); ++f) {
                Reference<sheet::XSheetCellRanges> cells(formats->getByIndex(f), UNO_QUERY_THROW);
                sal_Int32 key = 0;
                props(cells)->getPropertyValue(OUString("NumberFormat")) >>= key;
                const DateKind kind = keyKind(key);
                if (kind == DateKind::None)
                    continue;
                for (const table::CellRangeAddress& a : cells->getRangeAddresses()) {
                    // The office's rows and columns count from 0 with both ends included, hence
                    // the + 1. For C3:D5 a part with StartRow 2 gives top 3, and i - r.top is 0,
                    // the first row of result. Clipping to r keeps these indices inside result.
                    const int top = std::max(a.StartRow + 1, r.top);
                    const int bottom = std::min(a.EndRow + 1, r.bottom);
                    const int left = std::max(a.StartColumn + 1, r.left);
                    const int right = std::min(a.EndColumn + 1, r.right);
                    for (int i = top; i <= bottom; ++i)
                        for (int j = left; j <= right; ++j) {
                            // A cell may have a date format and still hold text or nothing; only
                            // numbers are converted, the rest stays as values() gave it.
                            QVariant& v = result[i - r.top][j - r.left];
                            if (v.typeId() == QMetaType::Double)
                                v = dateValue(v.toDouble(), kind);
                        }
                }
            }
        });
        return result;
    }

    // Writes the rows as one block, whose width is that of the longest row, and then gives date
    // formats to the cells that received dates. Dates are collected as vertical runs while the
    // block is built, so the second step sets one property per run and not per cell. No rows, or
    // only empty ones, change nothing.
    void setValues(int top, int left, const QList<QVariantList>& rows) override
    {
        check();
        if (rows.isEmpty())
            return;
        qsizetype width = 0;
        for (const QVariantList& row : rows)
            width = std::max(width, row.size());
        if (width == 0)
            return;
        // Both ends are included, hence the - 1: two rows at most four wide, written at row 2 and
        // column 3, cover rows 2 to 3 and columns 3 to 6.
        const CellRange r{top, left, top + static_cast<int>(rows.size()) - 1,
                          left + static_cast<int>(width) - 1};
        validate(r);

        // Dates keep a run per column and kind, so their format is set per run.
        struct Run {
            int column;
            int first;
            int last;
            DateKind kind;
        };
        std::vector<Run> runs;
        // For each column the position in runs of its latest run, or SIZE_MAX for none. Positions
        // are kept because push_back may move the elements, which would break pointers to them.
        std::vector<size_t> openIndex(static_cast<size_t>(width), SIZE_MAX);

        Sequence<Sequence<Any>> data(static_cast<sal_Int32>(rows.size()));
        Sequence<Any>* out = data.getArray();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariantList& row = rows.at(i);
            Sequence<Any> line(static_cast<sal_Int32>(width));
            Any* cells = line.getArray();
            for (qsizetype j = 0; j < width; ++j) {
                // The office takes only a full rectangle, so a short row is filled up with empty
                // strings.
                if (j >= row.size()) {
                    cells[j] <<= OUString();
                    continue;
                }
                const QVariant& v = row.at(j);
                cells[j] = anyOf(v);
                const DateKind k = dateKind(v);
                size_t& idx = openIndex[static_cast<size_t>(j)];
                // A value that is no date, or a null one, closes the column's run, so no date
                // format spreads over it.
                if (k == DateKind::None || v.isNull()) {
                    idx = SIZE_MAX;
                    continue;
                }
                // The test of last matters after a short row, where the loop goes on without
                // resetting idx. With dates in rows 0 and 2 and a short row 1, idx still names the
                // run of row 0, but its last is 0 and not 1, so a new run begins.
                if (idx != SIZE_MAX && runs[idx].kind == k && runs[idx].last == i - 1) {
                    runs[idx].last = static_cast<int>(i);
                } else {
                    // Dates in rows 0, 1 and 3 of a column with a number in row 2 give two runs, 0
                    // to 1 and 3 to 3. A change of the date kind starts a new run as well.
                    runs.push_back({static_cast<int>(j), static_cast<int>(i), static_cast<int>(i), k});
                    idx = runs.size() - 1;
                }
            }
            out[i] = std::move(line);
        }
        call([&] {
            // data and r were both made from the same row count and width; the call needs the two
            // to agree exactly.
            Reference<sheet::XCellRangeData>(rangeAt(r), UNO_QUERY_THROW)->setDataArray(data);
            if (runs.empty())
                return;
            // A run takes a date format when its first cell is general. The
            // formats of a column's cells are read in one call, each format
            // looked at once.
            std::map<sal_Int32, bool> general;
            // The format key for each date kind, looked up when the first run needs it and then
            // reused for the other runs of this call.
            std::map<DateKind, sal_Int32> wanted;
            // Runs were added row by row, so columns are mixed. Sorting brings each column
            // together, and the stable sort keeps its runs in row order; the code below relies on
            // that when it takes the first row from the first run and the last row from the last
            // run. The positions in openIndex no longer hold after this.
            std::stable_sort(runs.begin(), runs.end(),
                             [](const Run& a, const Run& b) { return a.column < b.column; });
            for (auto from = runs.begin(); from != runs.end();) {
                const auto to =
                    std::find_if(from, runs.end(), [&](const Run& x) { return x.column != from->column; });
                const int column = left + from->column;
                std::vector<std::pair<table::CellRangeAddress, sal_Int32>> parts;
                // The range asked about reaches from the column's first date to its last,
                // including the cells between runs. Runs 0 to 1 and 3 to 3 written at row 10 ask
                // about rows 10 to 13.
                Reference<container::XIndexAccess> ranges(
                    Reference<sheet::XCellFormatRangesSupplier>(
                        rangeAt({top + from->first, column, top + std::prev(to)->last, column}),
                        UNO_QUERY_THROW)
                        ->getCellFormatRanges(),
                    UNO_QUERY_THROW);
                for (sal_Int32 p = 0; p < ranges->getCount(); ++p) {
                    Reference<uno::XInterface> part(ranges->getByIndex(p), UNO_QUERY_THROW);
                    sal_Int32 key = 0;
                    props(part)->getPropertyValue(OUString("NumberFormat")) >>= key;
                    parts.emplace_back(
                        Reference<sheet::XCellRangeAddressable>(part, UNO_QUERY_THROW)->getRangeAddress(),
                        key);
                }
                for (auto run = from; run != to; ++run) {
                    const sal_Int32 row = top + run->first - 1; // as the office counts
                    // The part that holds the run's first cell decides for the whole run. parts
                    // covers one column only, so comparing rows is enough.
                    const auto part = std::find_if(parts.begin(), parts.end(), [&](const auto& x) {
                        return x.first.StartRow <= row && row <= x.first.EndRow;
                    });
                    // When no part covers the cell, it is asked directly. row counts from 0 here
                    // and cellAt from 1, hence the + 1.
                    if (part == parts.end()) {
                        if (!generalFormat(props(cellAt(row + 1, column))))
                            continue;
                    } else {
                        auto known = general.find(part->second);
                        if (known == general.end())
                            known = general.emplace(part->second, generalKey(part->second)).first;
                        if (!known->second)
                            continue;
                    }
                    // Looked up only now, so that a date format is not added to the document when
                    // the cells have formats of their own.
                    auto key = wanted.find(run->kind);
                    if (key == wanted.end())
                        key = wanted.emplace(run->kind, dateFormatKey(run->kind)).first;
                    props(rangeAt({top + run->first, column, top + run->last, column}))
                        ->setPropertyValue(OUString("NumberFormat"), Any(key->second));
                }
                from = to;
            }
        });
    }

    // Reads the whole block in one call, one list per row. Number formats play no part, so dates
    // arrive as serial numbers. rangeAt checks the limits of the sheet.
    QList<QVariantList> values(const QString& address) const override
    {
        check();
        const CellRange r = parse(address);
        return call([&] {
            const Sequence<Sequence<Any>> data =
                Reference<sheet::XCellRangeData>(rangeAt(r), UNO_QUERY_THROW)->getDataArray();
            QList<QVariantList> result;
            result.reserve(data.getLength());
            for (const Sequence<Any>& line : data) {
                QVariantList row;
                row.reserve(line.getLength());
                for (const Any& a : line)
                    row.append(variantOf(a));
                result.append(row);
            }
            return result;
        });
    }

    // The cells of the range whose formula ends in an error, as pairs of row and column counted
    // from 1. The office answers with ranges, which are unfolded here, so the pairs follow the
    // order of those ranges.
    QList<std::pair<int, int>> errorCells(const QString& address) const override
    {
        check();
        const CellRange r = parse(address);
        validate(r);
        return call([&] {
            const Reference<sheet::XSheetCellRanges> found =
                Reference<sheet::XCellRangesQuery>(rangeAt(r), UNO_QUERY_THROW)
                    ->queryFormulaCells(static_cast<sal_Int16>(sheet::FormulaResult::ERROR));
            QList<std::pair<int, int>> cells;
            for (const table::CellRangeAddress& a : found->getRangeAddresses())
                for (int i = a.StartRow + 1; i <= a.EndRow + 1; ++i)
                    for (int j = a.StartColumn + 1; j <= a.EndColumn + 1; ++j)
                        cells.append({i, j});
            return cells;
        });
    }

    // The number of the last used row counted from 1, or 0 for an empty sheet. A sheet with only
    // A1 filled gives 1; the extra look at A1 separates the two cases.
    int lastUsedRow() const override
    {
        check();
        return call([&] {
            Reference<sheet::XSheetCellCursor> cursor = m_sheet->createCursor();
            // false moves the cursor and does not stretch it, so the cursor's address is the
            // single end cell.
            Reference<sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
            const table::CellRangeAddress a =
                Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
            // An empty sheet's used area is its first cell.
            if (a.EndRow == 0 && a.EndColumn == 0 && cellAt(1, 1)->getType() == table::CellContentType_EMPTY)
                return 0;
            return static_cast<int>(a.EndRow) + 1;
        });
    }

    void setFormula(int row, int column, const QString& formula) override
    {
        check();
        call([&] { cellAt(row, column)->setFormula(ou(apiFormula(formula))); });
    }

    QString formula(int row, int column) const override
    {
        check();
        return call([&] {
            Reference<table::XCell> c = cellAt(row, column);
            // getFormula on a constant returns the constant as text, so cells without a formula
            // are sorted out first and give an empty string.
            if (c->getType() != table::CellContentType_FORMULA)
                return QString();
            return excelFormula(qs(c->getFormula()));
        });
    }

    // Copies source to destination and repeats it when the destination is a whole multiple of it
    // in both directions. Otherwise the source is copied once, at the destination's top left cell.
    void copy(const QString& source, const QString& destination) override
    {
        check();
        const CellRange src = parse(source);
        CellRange dst = parse(destination);
        validate(src);
        validate(dst);
        const int h = src.rowCount();
        const int w = src.columnCount();
        // For a source of 2 rows and 1 column, a destination of 6 rows and 1 column is filled with
        // three copies. With 7 rows the remainder is 1, so the destination shrinks to the source's
        // 2 rows and 1 column. A destination smaller than the source leaves a remainder too and
        // grows to its size.
        if (dst.rowCount() % h != 0 || dst.columnCount() % w != 0) {
            dst.bottom = dst.top + h - 1;
            dst.right = dst.left + w - 1;
        }
        call([&] {
            Reference<sheet::XCellRangeMovement> mover(m_sheet, UNO_QUERY_THROW);
            // When both begin at the same cell the first copy is already in place, and only the
            // repeating is left to do.
            if (src.top != dst.top || src.left != dst.left)
                mover->copyRange(address(dst.top, dst.left), rangeAddress(src));
            // Repeat by doubling what is already in place.
            for (int filled = h; filled < dst.rowCount();) {
                // With h = 2 and 6 rows to fill, the first turn copies 2 rows (filled is 4) and
                // the second the remaining min(4, 2) = 2. filled stays a multiple of h, so each
                // copy starts at the top of the pattern.
                const int n = std::min(filled, dst.rowCount() - filled);
                mover->copyRange(address(dst.top + filled, dst.left),
                                 rangeAddress({dst.top, dst.left, dst.top + n - 1, dst.left + w - 1}));
                filled += n;
            }
            for (int filled = w; filled < dst.columnCount();) {
                const int n = std::min(filled, dst.columnCount() - filled);
                // Runs after the rows are complete, because it takes blocks of the destination's
                // full height. Widths double in the same way as the heights above.
                mover->copyRange(address(dst.top, dst.left + filled),
                                 rangeAddress({dst.top, dst.left, dst.bottom, dst.left + n - 1}));
                filled += n;
            }
        });
    }

    // Removes whole rows, and the rows below move up. first = 5 with count = 3 takes rows 5 to 7;
    // a count below 1 does nothing.
    void deleteRows(int first, int count) override
    {
        check();
        if (count < 1)
            return;
        const CellRange r{first, 1, first + count - 1, MaxColumns};
        validate(r);
        call([&] {
            Reference<sheet::XCellRangeMovement>(m_sheet, UNO_QUERY_THROW)
                ->removeRange(rangeAddress(r), sheet::CellDeleteMode_ROWS);
        });
    }

    // Removes whole columns, and those to the right move left. first = 2 with count = 2 takes
    // columns B and C; a count below 1 does nothing.
    void deleteColumns(int first, int count) override
    {
        check();
        if (count < 1)
            return;
        const CellRange r{1, first, MaxRows, first + count - 1};
        validate(r);
        call([&] {
            Reference<sheet::XCellRangeMovement>(m_sheet, UNO_QUERY_THROW)
                ->removeRange(rangeAddress(r), sheet::CellDeleteMode_COLUMNS);
        });
    }

    void deleteCells(const QString& addr, Shift shift) override
    {
        check();
        const CellRange r = parse(addr);
        validate(r);
        call([&] {
            Reference<sheet::XCellRangeMovement> mover(m_sheet, UNO_QUERY_THROW);
            if (shift == Shift::Left) {
                mover->removeRange(rangeAddress(r), sheet::CellDeleteMode_LEFT);
                return;
            }
            // The office's own shift-up removes more than asked (it takes
            // the rows above along), so the cells below are moved up instead.
            Reference<util::XMergeable>(rangeAt(r), UNO_QUERY_THROW)->merge(false);
            Reference<sheet::XSheetOperation>(rangeAt(r), UNO_QUERY_THROW)->clearContents(AllCellFlags);
            Reference<sheet::XSheetCellCursor> cursor = m_sheet->createCursor();
            Reference<sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
            const int lastUsed =
                Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress().EndRow +
                1;
            // Only the columns of the range move. For B2:C4 with row 10 as the last used one,
            // B5:C10 moves to B2. lastUsed is taken from the whole sheet, so it may lie below the
            // last filled cell of these columns, which just moves empty cells along.
            if (lastUsed > r.bottom)
                mover->moveRange(address(r.top, r.left),
                                 rangeAddress({r.bottom + 1, r.left, lastUsed, r.right}));
        });
    }

    // Splits merged cells, then empties the range. The cells stay where they are, whereas
    // deleteCells closes the gap.
    void clear(const QString& addr) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] {
            Reference<util::XMergeable>(rangeAt(r), UNO_QUERY_THROW)->merge(false);
            Reference<sheet::XSheetOperation>(rangeAt(r), UNO_QUERY_THROW)->clearContents(AllCellFlags);
        });
    }

    void setBold(const QString& addr, bool bold) override { setProperty(addr, "CharWeight", weightOf(bold)); }

    void setFontName(const QString& addr, const QString& font) override
    {
        setProperty(addr, "CharFontName", Any(ou(font)));
    }

    void setFontSize(const QString& addr, double points) override
    {
        // CharHeight is a float property, and an Any carries its exact type, so the double is
        // converted first.
        setProperty(addr, "CharHeight", Any(static_cast<float>(points)));
    }

    // The code is read in the notation of US English, whatever language the office runs in. The
    // format is looked up in the document first and added only when the key comes back negative,
    // which means it is not known there.
    void setNumberFormat(const QString& addr, const QString& code) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] {
            const lang::Locale locale(OUString("en"), OUString("US"), OUString());
            const Reference<util::XNumberFormats> formats = numberFormats();
            sal_Int32 key = formats->queryKey(ou(code), locale, false);
            if (key < 0)
                key = formats->addNew(ou(code), locale);
            props(rangeAt(r))->setPropertyValue(OUString("NumberFormat"), Any(key));
        });
    }

    void merge(const QString& addr) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] { Reference<util::XMergeable>(rangeAt(r), UNO_QUERY_THROW)->merge(true); });
    }

    void setWrapText(const QString& addr, bool wrap) override
    {
        setProperty(addr, "IsTextWrapped", Any(wrap));
    }

    // HoriJustify takes an enum value, whereas VertJustify below takes a number, so the two Any
    // values are built from different types.
    void setHorizontalAlignment(const QString& addr, HAlign align) override
    {
        table::CellHoriJustify j = table::CellHoriJustify_STANDARD;
        switch (align) {
        case HAlign::General:
            j = table::CellHoriJustify_STANDARD;
            break;
        case HAlign::Left:
            j = table::CellHoriJustify_LEFT;
            break;
        case HAlign::Center:
            j = table::CellHoriJustify_CENTER;
            break;
        case HAlign::Right:
            j = table::CellHoriJustify_RIGHT;
            break;
        }
        setProperty(addr, "HoriJustify", Any(j));
    }

    void setVerticalAlignment(const QString& addr, VAlign align) override
    {
        setProperty(addr, "VertJustify", Any(vertJustifyOf(align)));
    }

    // Shared by setBold and formatEach, so the single and the bulk change write the same weight.
    static Any weightOf(bool bold) { return Any(bold ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL); }

    // Returns a number from the constants of CellVertJustify2, the type that format() reads back
    // too. A value outside the three cases gives STANDARD.
    static sal_Int32 vertJustifyOf(VAlign align)
    {
        switch (align) {
        case VAlign::Top:
            return table::CellVertJustify2::TOP;
        case VAlign::Center:
            return table::CellVertJustify2::CENTER;
        case VAlign::Bottom:
            return table::CellVertJustify2::BOTTOM;
        }
        return table::CellVertJustify2::STANDARD;
    }

    void setBorders(const QString& addr, LineStyle style, BorderWeight weight, BorderEdge edge) override
    {
        setProperty(addr, "TableBorder2", Any(borderOf(style, weight, edge)));
    }

    // Clears the contents of all the ranges with one call on a range list. Unlike clear(), it does
    // not split merged cells beforehand.
    void clearEach(const QStringList& addrs) override
    {
        inBulk(addrs, [&](const Sequence<table::CellRangeAddress>& list) {
            Reference<sheet::XSheetOperation>(rangesOf(list), UNO_QUERY_THROW)->clearContents(AllCellFlags);
        });
    }

    // Merging works on one range at a time, so the list is walked; the lock held by inBulk still
    // makes it one change for the display. The addresses were checked and already count from 0, so
    // they go to the office as they are.
    void mergeEach(const QStringList& addrs) override
    {
        inBulk(addrs, [&](const Sequence<table::CellRangeAddress>& list) {
            for (const table::CellRangeAddress& a : list)
                Reference<util::XMergeable>(
                    m_sheet->getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn, a.EndRow),
                    UNO_QUERY_THROW)
                    ->merge(true);
        });
    }

    void setBordersEach(const QStringList& addrs, LineStyle style, BorderWeight weight,
                        BorderEdge edge) override
    {
        inBulk(addrs, [&](const Sequence<table::CellRangeAddress>& list) {
            // The office frames each range of a range list on its own.
            props(rangesOf(list))
                ->setPropertyValue(OUString("TableBorder2"), Any(borderOf(style, weight, edge)));
        });
    }

    // Sets only those properties for which change holds a value; the others keep what each cell
    // has. Each property needs one call for the whole list.
    void formatEach(const QStringList& addrs, const FormatChange& change) override
    {
        inBulk(addrs, [&](const Sequence<table::CellRangeAddress>& list) {
            const Reference<beans::XPropertySet> ranges = props(rangesOf(list));
            if (change.bold)
                ranges->setPropertyValue(OUString("CharWeight"), weightOf(*change.bold));
            if (change.wrap)
                ranges->setPropertyValue(OUString("IsTextWrapped"), Any(*change.wrap));
            if (change.vertical)
                ranges->setPropertyValue(OUString("VertJustify"), Any(vertJustifyOf(*change.vertical)));
        });
    }

    // Builds the border description for setBorders and setBordersEach. The widths are in
    // hundredths of a millimetre: 0.75 pt is 0.75 * 35.28 = 26.5, written as 26. format() sorts
    // widths back into these classes, so a new width here must fit its limits.
    static table::TableBorder2 borderOf(LineStyle style, BorderWeight weight, BorderEdge edge)
    {
        table::BorderLine2 line;
        line.Color = 0;
        if (style == LineStyle::None) {
            line.LineStyle = table::BorderLineStyle::NONE;
            line.LineWidth = 0;
        } else {
            line.LineStyle = table::BorderLineStyle::SOLID;
            switch (weight) {
            case BorderWeight::Hairline:
                line.LineWidth = 1;
                break;
            case BorderWeight::Thin:
                line.LineWidth = 26; // 0.75 pt
                break;
            case BorderWeight::Medium:
                line.LineWidth = 62; // 1.75 pt
                break;
            case BorderWeight::Thick:
                line.LineWidth = 88; // 2.5 pt
                break;
            }
        }
        // The office applies a line only where its valid flag is set. All six lines are filled in,
        // but for BorderEdge::Top only the top flag is true, so the other edges keep their lines.
        // The inner horizontal and vertical lines are touched only by All. With LineStyle::None
        // the same flags choose which lines are removed.
        table::TableBorder2 border;
        const bool all = edge == BorderEdge::All;
        border.TopLine = line;
        border.IsTopLineValid = all || edge == BorderEdge::Top;
        border.BottomLine = line;
        border.IsBottomLineValid = all || edge == BorderEdge::Bottom;
        border.LeftLine = line;
        border.IsLeftLineValid = all || edge == BorderEdge::Left;
        border.RightLine = line;
        border.IsRightLineValid = all || edge == BorderEdge::Right;
        border.HorizontalLine = line;
        border.IsHorizontalLineValid = all;
        border.VerticalLine = line;
        border.IsVerticalLineValid = all;
        return border;
    }

    // The width belongs to whole columns: A1:B3 changes columns A and B over their full height.
    void setColumnWidth(const QString& addr, double characters) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] {
            props(columnsOf(r))->setPropertyValue(OUString("Width"), Any(widthFromCharacters(characters)));
        });
    }

    double columnWidth(int column) const override
    {
        check();
        return call([&] {
            // Row 1 is only there to form a range; its single column is item 0 of the collection.
            Reference<table::XTableColumns> cols = columnsOf({1, column, 1, column});
            sal_Int32 width = 0;
            props(Reference<uno::XInterface>(cols->getByIndex(0), UNO_QUERY))
                ->getPropertyValue(OUString("Width")) >>= width;
            return charactersFromWidth(width);
        });
    }

    // The height, given in points, belongs to whole rows: B2:C4 changes rows 2 to 4 over their
    // full width.
    void setRowHeight(const QString& addr, double points) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] { props(rowsOf(r))->setPropertyValue(OUString("Height"), Any(fromPoints(points))); });
    }

    double rowHeight(int row) const override
    {
        check();
        return call([&] {
            Reference<table::XTableRows> rows = rowsOf({row, 1, row, 1});
            sal_Int32 height = 0;
            props(Reference<uno::XInterface>(rows->getByIndex(0), UNO_QUERY))
                ->getPropertyValue(OUString("Height")) >>= height;
            return toPoints(height);
        });
    }

    // Fits every column the range touches, as whole columns and not just the part inside the
    // range.
    void autoFitColumns(const QString& addr) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] { props(columnsOf(r))->setPropertyValue(OUString("OptimalWidth"), Any(true)); });
    }

    // OptimalHeight is a lasting state of the rows: they go on adapting to their content until a
    // fixed height is set.
    void autoFitRows(const QString& addr) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] { props(rowsOf(r))->setPropertyValue(OUString("OptimalHeight"), Any(true)); });
    }

    // Reads the formatting of one cell in the terms the setters use. The office knows more
    // variants than CellFormat has, so some of them fall together, as noted below.
    CellFormat format(int row, int column) const override
    {
        check();
        return call([&] {
            CellFormat f;
            Reference<table::XCell> c = cellAt(row, column);
            Reference<beans::XPropertySet> ps = props(c);
            float weight = 0;
            ps->getPropertyValue(OUString("CharWeight")) >>= weight;
            // Weights come as numbers, and anything from semibold upwards counts as bold, not just
            // the exact value that setBold writes.
            f.bold = weight >= awt::FontWeight::SEMIBOLD;
            OUString font;
            ps->getPropertyValue(OUString("CharFontName")) >>= font;
            f.fontName = qs(font);
            float height = 0;
            ps->getPropertyValue(OUString("CharHeight")) >>= height;
            f.fontSize = height;
            ps->getPropertyValue(OUString("IsTextWrapped")) >>= f.wrap;
            f.merged = Reference<util::XMergeable>(rangeAt({row, column, row, column}), UNO_QUERY_THROW)
                           ->getIsMerged();
            table::CellHoriJustify hj = table::CellHoriJustify_STANDARD;
            ps->getPropertyValue(OUString("HoriJustify")) >>= hj;
            switch (hj) {
            case table::CellHoriJustify_LEFT:
                f.horizontal = HAlign::Left;
                break;
            case table::CellHoriJustify_CENTER:
                f.horizontal = HAlign::Center;
                break;
            case table::CellHoriJustify_RIGHT:
                f.horizontal = HAlign::Right;
                break;
            // Justified and repeated content has no counterpart in HAlign and is reported as
            // General.
            default:
                f.horizontal = HAlign::General;
                break;
            }
            sal_Int32 vj = 0;
            ps->getPropertyValue(OUString("VertJustify")) >>= vj;
            // STANDARD, the value of a cell whose alignment was not set, is reported as Bottom,
            // like any other value that is neither top nor centre.
            f.vertical = vj == table::CellVertJustify2::TOP      ? VAlign::Top
                         : vj == table::CellVertJustify2::CENTER ? VAlign::Center
                                                                 : VAlign::Bottom;
            table::TableBorder2 border;
            ps->getPropertyValue(OUString("TableBorder2")) >>= border;
            // Translates one line into a style and a weight. Where there is no line, only the
            // style is set and the weight keeps the value it had in f.
            const auto edge = [](const table::BorderLine2& line, LineStyle& style, BorderWeight& w) {
                sal_Int32 width = static_cast<sal_Int32>(line.LineWidth);
                // A line may come without LineWidth and only with its parts. Their sum then stands
                // for the width: outer 26, inner 0 and distance 0 give 26, a thin line.
                if (width == 0)
                    width = line.OuterLineWidth + line.InnerLineWidth + line.LineDistance;
                if (line.LineStyle == table::BorderLineStyle::NONE || width == 0) {
                    style = LineStyle::None;
                    return;
                }
                style = LineStyle::Continuous;
                // The limits lie between the widths borderOf writes (1, 26, 62 and 88), so these
                // come back as the weight they were set with, and a width from elsewhere falls
                // into the nearest class: 35 is Thin, 53 is Medium.
                w = width < 10   ? BorderWeight::Hairline
                    : width < 45 ? BorderWeight::Thin
                    : width < 80 ? BorderWeight::Medium
                                 : BorderWeight::Thick;
            };
            edge(border.TopLine, f.topStyle, f.top);
            edge(border.BottomLine, f.bottomStyle, f.bottom);
            edge(border.LeftLine, f.leftStyle, f.left);
            edge(border.RightLine, f.rightStyle, f.right);
            f.numberFormat = formatCode(ps);
            return f;
        });
    }

    void activate() override
    {
        check();
        call([&] {
            Reference<frame::XModel> model(m_doc, UNO_QUERY_THROW);
            // The query may come back empty, for a document without a controller or with one that
            // is no spreadsheet view. There is then no active sheet to set, and the call ends
            // without an error.
            Reference<sheet::XSpreadsheetView> v(model->getCurrentController(), UNO_QUERY);
            if (v.is())
                v->setActiveSheet(m_sheet);
        });
    }

    void select(const QString& addr) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] {
            Reference<frame::XModel> model(m_doc, UNO_QUERY_THROW);
            Reference<sheet::XSpreadsheetView> v(model->getCurrentController(), UNO_QUERY);
            if (!v.is())
                return;
            // The sheet comes to the front before the selection is made, because the selection
            // belongs to the view's active sheet.
            v->setActiveSheet(m_sheet);
            Reference<view::XSelectionSupplier>(v, UNO_QUERY_THROW)->select(Any(rangeAt(r)));
        });
    }

    void setVisible(bool visible) override
    {
        check();
        call([&] { props(m_sheet)->setPropertyValue(OUString("IsVisible"), Any(visible)); });
    }

    bool isVisible() const override
    {
        check();
        return call([&] {
            bool v = true;
            props(m_sheet)->getPropertyValue(OUString("IsVisible")) >>= v;
            return v;
        });
    }

    // The landscape flag and the paper size are separate properties of the page style and have to
    // agree, so both are set.
    void setOrientation(Orientation orientation) override
    {
        check();
        call([&] {
            Reference<beans::XPropertySet> ps = pageStyle();
            const bool landscape = orientation == Orientation::Landscape;
            sal_Int32 w = 0;
            sal_Int32 h = 0;
            ps->getPropertyValue(OUString("Width")) >>= w;
            ps->getPropertyValue(OUString("Height")) >>= h;
            ps->setPropertyValue(OUString("IsLandscape"), Any(landscape));
            // Width and height are exchanged only when they contradict the orientation. A4 with
            // 21000 by 29700 becomes 29700 by 21000 for landscape; a second call finds w > h and
            // leaves the size alone. A square page is not touched.
            if ((landscape && w < h) || (!landscape && w > h)) {
                ps->setPropertyValue(OUString("Width"), Any(h));
                ps->setPropertyValue(OUString("Height"), Any(w));
            }
        });
    }

    Orientation orientation() const override
    {
        check();
        return call([&] {
            bool landscape = false;
            pageStyle()->getPropertyValue(OUString("IsLandscape")) >>= landscape;
            return landscape ? Orientation::Landscape : Orientation::Portrait;
        });
    }

    // Margins come in points and are converted for the page style. As with the orientation, they
    // apply to the style and not to the sheet alone (see pageStyle).
    void setMargins(const Margins& m) override
    {
        check();
        call([&] {
            Reference<beans::XPropertySet> ps = pageStyle();
            ps->setPropertyValue(OUString("LeftMargin"), Any(fromPoints(m.left)));
            ps->setPropertyValue(OUString("RightMargin"), Any(fromPoints(m.right)));
            ps->setPropertyValue(OUString("TopMargin"), Any(fromPoints(m.top)));
            ps->setPropertyValue(OUString("BottomMargin"), Any(fromPoints(m.bottom)));
        });
    }

    Margins margins() const override
    {
        check();
        return call([&] {
            Reference<beans::XPropertySet> ps = pageStyle();
            const auto get = [&](const OUString& n) {
                sal_Int32 v = 0;
                ps->getPropertyValue(n) >>= v;
                return toPoints(v);
            };
            // The order has to follow the fields of Margins: left, right, top, bottom.
            return Margins{get(OUString("LeftMargin")), get(OUString("RightMargin")),
                           get(OUString("TopMargin")), get(OUString("BottomMargin"))};
        });
    }

    void printOut(const QString& addr, const PrintOptions& options) override;

    // For the workbook's printing.
    static void print(const Office& office, const Reference<sheet::XSpreadsheetDocument>& doc,
                      const PrintOptions& options);

private:
    // Comes before the work on the office in the public methods. The office is tested first, then
    // the flag shared with the book, so a lost office is reported as such even when the book is
    // closed too.
    void check() const
    {
        m_office->check();
        if (!*m_open)
            throw SpreadsheetError(QStringLiteral("Книга закрыта"));
    }

    static CellRange parse(const QString& addr) { return CellRange::parse(addr); }

    // Tests the top left corner against the sheet's start and the bottom right one against its
    // end. That is enough only when the corners are in order, top not below bottom and left not
    // beyond right.
    static void validate(const CellRange& r)
    {
        if (r.top < 1 || r.left < 1 || r.bottom > MaxRows || r.right > MaxColumns)
            throw SpreadsheetError(QStringLiteral("Диапазон выходит за пределы листа"));
    }

    // Asked of the office each time and not stored, because the index changes when sheets are
    // added, removed or moved before this one.
    sal_Int16 sheetIndex() const
    {
        return Reference<sheet::XCellRangeAddressable>(m_sheet, UNO_QUERY_THROW)->getRangeAddress().Sheet;
    }

    // UNO puts the column before the row, the reverse of this class: row 3 and column 2 (B3)
    // become (sheet, 1, 2).
    table::CellAddress address(int row, int column) const
    {
        return table::CellAddress(sheetIndex(), column - 1, row - 1);
    }

    table::CellRangeAddress rangeAddress(const CellRange& r) const
    {
        return table::CellRangeAddress(sheetIndex(), r.left - 1, r.top - 1, r.right - 1, r.bottom - 1);
    }

    // Checks its own limits, since a row and column given by a caller have passed neither parse
    // nor validate.
    Reference<table::XCell> cellAt(int row, int column) const
    {
        if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
            throw SpreadsheetError(
                QStringLiteral("Недопустимая ячейка: строка %1, столбец %2").arg(row).arg(column));
        return m_sheet->getCellByPosition(column - 1, row - 1);
    }

    // Validates on its own, so methods that only parse their address are covered once they come
    // through here. Those that build addresses by other means, such as copy and deleteRows, call
    // validate themselves.
    Reference<table::XCellRange> rangeAt(const CellRange& r) const
    {
        validate(r);
        return m_sheet->getCellRangeByPosition(r.left - 1, r.top - 1, r.right - 1, r.bottom - 1);
    }

    // The ranges of the list as this sheet's addresses; each checked.
    Sequence<table::CellRangeAddress> addressesOf(const QStringList& addrs) const
    {
        Sequence<table::CellRangeAddress> list(static_cast<sal_Int32>(addrs.size()));
        table::CellRangeAddress* out = list.getArray();
        // The index is asked once for the whole list, as each question is a call to the office. An
        // empty list asks nothing.
        const sal_Int16 index = addrs.isEmpty() ? 0 : call([&] { return sheetIndex(); });
        for (qsizetype i = 0; i < addrs.size(); ++i) {
            const CellRange r = parse(addrs.at(i));
            validate(r);
            out[i] = table::CellRangeAddress(index, r.left - 1, r.top - 1, r.right - 1, r.bottom - 1);
        }
        return list;
    }

    // A range list of the document holding the ranges apart (not joined).
    Reference<sheet::XSheetCellRangeContainer> rangesOf(const Sequence<table::CellRangeAddress>& list) const
    {
        Reference<sheet::XSheetCellRangeContainer> ranges(
            Reference<lang::XMultiServiceFactory>(m_doc, UNO_QUERY_THROW)
                ->createInstance(OUString("com.sun.star.sheet.SheetCellRanges")),
            UNO_QUERY_THROW);
        // false keeps neighbouring ranges apart. Joined, A1:A2 and A3:A4 would become A1:A4, and
        // setBordersEach would draw one frame in place of two.
        ranges->addRangeAddresses(list, false);
        return ranges;
    }

    // work(list) on the ranges of addrs, one bulk change under one lock;
    // nothing for an empty list.
    template <class Work> void inBulk(const QStringList& addrs, Work&& work)
    {
        check();
        // Every address is parsed and checked before the lock is taken and the work begins, so one
        // bad address in the list fails the call with no range changed.
        const Sequence<table::CellRangeAddress> list = addressesOf(addrs);
        if (!list.hasElements())
            return;
        call([&] {
            // Has to be declared before the work runs: its destructor lifts the locks when the
            // lambda is left, whether normally or by an exception.
            const BulkLock lock(m_doc);
            work(list);
        });
    }

    // Held over a bulk change: the document repaints and adjusts its rows
    // once, when the lock goes, and keeps no undo step for each range.
    class BulkLock
    {
    public:
        // The interfaces are queried without throwing. A document that lacks one of them is simply
        // worked on without that lock, and the destructor tests the same references again.
        explicit BulkLock(const Reference<sheet::XSpreadsheetDocument>& doc)
            : m_lockable(doc, UNO_QUERY), m_model(doc, UNO_QUERY)
        {
            if (Reference<document::XUndoManagerSupplier> undo{doc, UNO_QUERY}; undo.is())
                m_undo = undo->getUndoManager();
            if (m_lockable.is())
                m_lockable->addActionLock();
            if (m_model.is())
                m_model->lockControllers();
            if (m_undo.is())
                m_undo->lock();
        }
        // Lifts the locks in the reverse order of taking them. It may run while an exception from
        // the work is on its way, and a second one leaving a destructor would end the program, so
        // errors from the office stop here.
        ~BulkLock()
        {
            try {
                if (m_undo.is())
                    m_undo->unlock();
                if (m_model.is())
                    m_model->unlockControllers();
                if (m_lockable.is())
                    m_lockable->removeActionLock();
            } catch (const uno::Exception&) {
                // An office gone meanwhile holds no lock any more.
            }
        }
        // A copy would lift the same locks a second time.
        BulkLock(const BulkLock&) = delete;
        BulkLock& operator=(const BulkLock&) = delete;

    private:
        Reference<document::XActionLockable> m_lockable;
        Reference<frame::XModel> m_model;
        Reference<document::XUndoManager> m_undo;
    };

    Reference<table::XTableColumns> columnsOf(const CellRange& r) const
    {
        return Reference<table::XColumnRowRange>(rangeAt(r), UNO_QUERY_THROW)->getColumns();
    }

    Reference<table::XTableRows> rowsOf(const CellRange& r) const
    {
        return Reference<table::XColumnRowRange>(rangeAt(r), UNO_QUERY_THROW)->getRows();
    }

    // Common path of the setters that write one cell property. name has to be plain ASCII, and
    // value has to carry exactly the type the property expects.
    void setProperty(const QString& addr, const char* name, const Any& value)
    {
        check();
        const CellRange r = parse(addr);
        call([&] { props(rangeAt(r))->setPropertyValue(OUString::createFromAscii(name), value); });
    }

    // The page style is found by the name the sheet holds and belongs to the document. Sheets that
    // use the same style share it, so a change of orientation or margins through one sheet shows
    // on the others as well.
    Reference<beans::XPropertySet> pageStyle() const
    {
        OUString styleName;
        props(m_sheet)->getPropertyValue(OUString("PageStyle")) >>= styleName;
        Reference<style::XStyleFamiliesSupplier> families(m_doc, UNO_QUERY_THROW);
        Reference<container::XNameAccess> pages(
            families->getStyleFamilies()->getByName(OUString("PageStyles")), UNO_QUERY_THROW);
        return Reference<beans::XPropertySet>(pages->getByName(styleName), UNO_QUERY_THROW);
    }

    // The formats belong to the document, so a key got here means nothing in another document.
    Reference<util::XNumberFormats> numberFormats() const
    {
        return Reference<util::XNumberFormatsSupplier>(m_doc, UNO_QUERY_THROW)->getNumberFormats();
    }

    // The format code of the cells of a property set.
    QString formatCode(const Reference<beans::XPropertySet>& cells) const
    {
        sal_Int32 key = 0;
        cells->getPropertyValue(OUString("NumberFormat")) >>= key;
        OUString code;
        props(numberFormats()->getByKey(key))->getPropertyValue(OUString("FormatString")) >>= code;
        return qs(code);
    }

    // Whether the cells of a property set are in the general format, in
    // whatever language the format is.
    bool generalFormat(const Reference<beans::XPropertySet>& cells) const
    {
        sal_Int32 key = 0;
        cells->getPropertyValue(OUString("NumberFormat")) >>= key;
        return generalKey(key);
    }

    // Each language has a general format with a key of its own, so the key is compared with the
    // standard one of the format's own locale. If they differ, the text of the code is judged
    // instead.
    bool generalKey(sal_Int32 key) const
    {
        const Reference<util::XNumberFormats> formats = numberFormats();
        Reference<beans::XPropertySet> format = props(formats->getByKey(key));
        lang::Locale locale;
        format->getPropertyValue(OUString("Locale")) >>= locale;
        if (Reference<util::XNumberFormatTypes>(formats, UNO_QUERY_THROW)->getStandardIndex(locale) == key)
            return true;
        OUString code;
        format->getPropertyValue(OUString("FormatString")) >>= code;
        return isGeneralFormat(qs(code));
    }

    // The number-format type flags of the cells of a property set.
    sal_Int16 formatType(const Reference<beans::XPropertySet>& cells) const
    {
        sal_Int32 key = 0;
        cells->getPropertyValue(OUString("NumberFormat")) >>= key;
        return keyType(key);
    }

    // The type flags of a number format.
    sal_Int16 keyType(sal_Int32 key) const
    {
        sal_Int16 type = 0;
        props(numberFormats()->getByKey(key))->getPropertyValue(OUString("Type")) >>= type;
        return type;
    }

    // The date kind of a number format, asked of the office once: a key
    // keeps its format.
    DateKind keyKind(sal_Int32 key) const
    {
        {
            // The lock covers only the lookup and is free while the office is asked, so a slow
            // answer does not hold up other threads.
            const std::lock_guard lock(m_kindsLock);
            if (const auto known = m_kinds.find(key); known != m_kinds.end())
                return known->second;
        }
        const DateKind kind = dateKindOfFormatType(keyType(key));
        const std::lock_guard lock(m_kindsLock);
        // Two threads may have asked about the same key at once. emplace then keeps the first
        // entry, and as both got the same answer it does not matter which.
        m_kinds.emplace(key, kind);
        return kind;
    }

    // A date written into a cell still in the general format gets a date
    // format; a cell formatted by its template keeps its own.
    void applyDateFormat(const Reference<uno::XInterface>& target, DateKind kind) const
    {
        if (kind == DateKind::None || !generalFormat(props(target)))
            return;
        props(target)->setPropertyValue(OUString("NumberFormat"), Any(dateFormatKey(kind)));
    }

    // The document's key of the date format of a kind, added when missing.
    sal_Int32 dateFormatKey(DateKind kind) const
    {
        // The same steps as in setNumberFormat: look the code up in US English notation and add it
        // only when the document lacks it.
        const OUString wanted = ou(dateFormatCode(kind));
        const lang::Locale locale(OUString("en"), OUString("US"), OUString());
        const Reference<util::XNumberFormats> formats = numberFormats();
        const sal_Int32 key = formats->queryKey(wanted, locale, false);
        return key < 0 ? formats->addNew(wanted, locale) : key;
    }

    // Shared ownership keeps the office object alive for as long as a sheet made from it exists.
    std::shared_ptr<Office> m_office;
    // Shared with the maker of the sheet and read by check(). It must point to a bool, as check()
    // reads it without testing the pointer.
    std::shared_ptr<bool> m_open;
    Reference<sheet::XSpreadsheetDocument> m_doc;
    Reference<sheet::XSpreadsheet> m_sheet;
    // Guards m_kinds. Both are mutable because the reading methods, which are const, fill the
    // cache.
    mutable std::mutex m_kindsLock;
    mutable std::map<sal_Int32, DateKind> m_kinds;
};

void LoSheet::print(const Office& office, const Reference<sheet::XSpreadsheetDocument>& doc,
                    const PrintOptions& options)
{
    // The office drops a job for a printer it does not know without a word,
    // so the printer is looked up first.
    // Without a print system the office offers a stand-in queue of its own
    // whose jobs go nowhere: it is no printer.
    const OUString standIn("Generic Printer");
    Reference<awt::XPrinterServer2> server = awt::PrinterServer::create(office.context);
    OUString printer = ou(options.printer);
    if (printer.isEmpty())
        printer = server->getDefaultPrinterName();
    std::vector<OUString> known;
    for (const OUString& name : server->getPrinterNames())
        if (name != standIn)
            known.push_back(name);
    if (printer == standIn && options.printer.isEmpty())
        printer.clear();
    // With no default left, the first real printer is taken. A printer that was named explicitly
    // is never replaced by another one.
    if (printer.isEmpty() && !known.empty())
        printer = known.front();
    if (printer.isEmpty())
        throw SpreadsheetError(QStringLiteral("Принтер не установлен"));
    // A default printer has to pass this test too, so the job goes only to a printer the office
    // has listed.
    if (std::find(known.begin(), known.end(), printer) == known.end())
        throw SpreadsheetError(QStringLiteral("Принтер \"%1\" не найден").arg(qs(printer)));

    Reference<view::XPrintable> printable(doc, UNO_QUERY_THROW);
    // The printer is a setting of the document and has to be in place before print starts the job.
    printable->setPrinter(seq({prop("Name", Any(printer))}));
    // Wait makes the call return only when the job has been handed on. printOut depends on it: it
    // shows the hidden sheets again right after, and they could otherwise get into the job. A copy
    // count below 1 is raised to 1, and the number goes over as a 16-bit value, the type of
    // CopyCount.
    printable->print(seq({prop("Wait", Any(true)),
                          prop("CopyCount", Any(static_cast<sal_Int16>(std::max(1, options.copies))))}));
}

// An empty addr prints the sheet with the print areas it already has. The document itself is
// changed for the time of the job, so other users of the same document see the sheets disappear
// and return.
void LoSheet::printOut(const QString& addr, const PrintOptions& options)
{
    check();
    const bool hasArea = !addr.isEmpty();
    // Parsed before anything is changed, so a bad address fails while the document is still as it
    // was.
    const CellRange area = hasArea ? parse(addr) : CellRange{};
    call([&] {
        // Only this sheet prints: the others are hidden for the job, and
        // the given range becomes the print area; all is put back after.
        Reference<container::XIndexAccess> sheets(m_doc->getSheets(), UNO_QUERY_THROW);
        struct Saved {
            Reference<beans::XPropertySet> ps;
            bool visible;
        };
        std::vector<Saved> hidden;
        const sal_Int16 me = sheetIndex();
        for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
            if (i == me)
                continue;
            Reference<beans::XPropertySet> ps(sheets->getByIndex(i), UNO_QUERY_THROW);
            bool visible = true;
            ps->getPropertyValue(OUString("IsVisible")) >>= visible;
            // Only sheets that were visible are hidden and noted. A sheet the user had hidden
            // before is left out, so restore does not bring it to light.
            if (visible) {
                ps->setPropertyValue(OUString("IsVisible"), Any(false));
                hidden.push_back({ps, visible});
            }
        }
        Reference<sheet::XPrintAreas> areas(m_sheet, UNO_QUERY_THROW);
        // Read before the new area is set, as setPrintAreas replaces the whole list.
        const Sequence<table::CellRangeAddress> before = areas->getPrintAreas();
        if (hasArea)
            areas->setPrintAreas(seq({rangeAddress(area)}));
        const auto restore = [&] {
            areas->setPrintAreas(before);
            for (const Saved& s : hidden)
                s.ps->setPropertyValue(OUString("IsVisible"), Any(s.visible));
        };
        try {
            print(*m_office, m_doc, options);
        } catch (...) {
            // A failed job, for instance for want of a printer, must not leave the sheets hidden.
            // The document is put back first, and then the same error goes on to the caller.
            restore();
            throw;
        }
        restore();
    });
}

} // namespace

// The only way to get a LoSheet from outside, as the class is local to this file; callers see just
// the Sheet interface. open has to be the flag that turns false when the book closes.
std::unique_ptr<Sheet> makeSheet(std::shared_ptr<Office> office, std::shared_ptr<bool> open,
                                 Reference<sheet::XSpreadsheetDocument> doc,
                                 Reference<sheet::XSpreadsheet> sh)
{
    return std::make_unique<LoSheet>(std::move(office), std::move(open), std::move(doc), std::move(sh));
}

// Prints the document as it stands, without hiding sheets or changing print areas. It has no open
// flag to test, so the caller has to know that the book is still open.
void printDocument(const Office& office, const Reference<sheet::XSpreadsheetDocument>& doc,
                   const PrintOptions& options)
{
    LoSheet::print(office, doc, options);
}

} // namespace printing::office
