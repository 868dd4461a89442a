#pragma once
// The spreadsheet application as the reports see it: an application that
// holds workbooks, workbooks that hold sheets, and sheets whose cells and
// ranges are written, formatted, printed and read back.
//
// Rows and columns count from 1, addresses are A1 notation ("A6:F6", "C:C",
// "W:Y", "3:5"). Formatting numbers follow the older constant set the reports
// are written in: horizontal 3 centres; vertical 1 top, 2 centre; border
// edge 3 top, 4 bottom; line style 1 continuous; weight 2 thin, 3 medium;
// orientation 2 landscape.
//
// Values: a null QVariant leaves a cell empty; numbers go in as numbers;
// QDate, QDateTime and QTime as date values (a cell still in the general
// format gets a date format, otherwise the cell's own format shows them);
// text as text. A leading apostrophe marks text and is not stored.
//
// Every call may throw SpreadsheetError (the application failed, stopped, or
// was given something it cannot do).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace printing
{

class SpreadsheetError : public std::runtime_error
{
public:
    explicit SpreadsheetError(const QString& text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Why a file opened to read is refused: a file the office can read only as
// text; a workbook file it cannot read (cut or damaged); one protected by a
// password.
// True when the file begins as a workbook file does: an OLE2 compound file
// (.xls), a zip (.xlsx, .ods) or an XML text (a flat workbook).
bool hasWorkbookSignature(const QString& path);
QString notSpreadsheetText();
QString workbookDamagedText(const QString& path);
QString workbookPasswordText(const QString& path);

// A rectangle of cells, 1-based and inclusive.
struct CellRange {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    int rowCount() const { return bottom - top + 1; }
    int columnCount() const { return right - left + 1; }
    bool wholeColumns() const;
    bool wholeRows() const;
    QString address() const;
    bool operator==(const CellRange&) const = default;

    // Parses "B3", "A6:F10", "C:C", "W:Y" or "3:5"; throws on anything else.
    static CellRange parse(const QString& address);
};

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// Column letters of column n (1 "A", 26 "Z", 27 "AA", 703 "AAA").
QString columnLetters(int column);
// "B3" for row 3, column 2.
QString cellAddress(int row, int column);

// Date values as the spreadsheet stores them: days since 30.12.1899.
double toSerial(const QDateTime& moment);
double toSerial(const QDate& date);
QDateTime fromSerial(double serial);

enum class HAlign { General = 1, Left = 2, Center = 3, Right = 4 };
enum class VAlign { Top = 1, Center = 2, Bottom = 3 };
enum class LineStyle { None = 0, Continuous = 1 };
enum class BorderWeight { Hairline = 1, Thin = 2, Medium = 3, Thick = 4 };
// All: every edge and the lines between the cells of the range.
enum class BorderEdge { All = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };
enum class Orientation { Portrait = 1, Landscape = 2 };
enum class Shift { Up, Left };

struct Margins { // points
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

struct PrintOptions {
    QString printer; // empty: the default printer
    int copies = 1;
};

// How a cell looks, as far as the reports set it.
struct CellFormat {
    bool bold = false;
    QString fontName;
    double fontSize = 0;
    bool wrap = false;
    bool merged = false; // part of a merged area
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    // Border weights; LineStyle::None shows as a missing edge.
    LineStyle topStyle = LineStyle::None;
    BorderWeight top = BorderWeight::Thin;
    LineStyle bottomStyle = LineStyle::None;
    BorderWeight bottom = BorderWeight::Thin;
    LineStyle leftStyle = LineStyle::None;
    BorderWeight left = BorderWeight::Thin;
    LineStyle rightStyle = LineStyle::None;
    BorderWeight right = BorderWeight::Thin;
    QString numberFormat;
};

// What formatEach() sets on each range; what is not given stays as it is.
struct FormatChange {
    std::optional<bool> bold;
    std::optional<bool> wrap;
    std::optional<VAlign> vertical;
};

class Sheet
{
public:
    virtual ~Sheet() = default;

    virtual QString name() const = 0;

    // Values.
    virtual void setCell(int row, int column, const QVariant& value) = 0;
    void setCell(const QString& address, const QVariant& value);
    // The stored value: null when empty, double for numbers and dates,
    // QString for text; a formula gives its result.
    virtual QVariant cell(int row, int column) const = 0;
    QVariant cell(const QString& address) const;
    // The text as displayed.
    virtual QString cellText(int row, int column) const = 0;
    QString cellText(const QString& address) const;
    // The texts of a range as displayed, row by row.
    virtual QList<QStringList> cellTexts(const QString& address) const = 0;
    // The stored value with dates as the cell shows them: as cell(), but a
    // number in a date format comes as QDate (QDateTime when it holds a
    // time of day too), in a date-and-time format as QDateTime and in a time
    // format as QTime. The cell's own format counts: a formula whose result
    // the office shows as a date of its own accord comes as a number.
    virtual QVariant typedCell(int row, int column) const = 0;
    QVariant typedCell(const QString& address) const;
    // The values of a range, dates typed as by typedCell.
    virtual QList<QVariantList> typedValues(const QString& address) const = 0;
    // Writes a block in one call; rows shorter than the longest leave the
    // rest of their row empty.
    virtual void setValues(int top, int left, const QList<QVariantList>& rows) = 0;
    // The block must have exactly the shape of the address.
    void setValues(const QString& address, const QList<QVariantList>& rows);
    virtual QList<QVariantList> values(const QString& address) const = 0;
    // The cells of the range whose formula gives an error ("#DIV/0!",
    // "#N/A"): values() and typedValues() read them as empty. Each as
    // {row, column} of the sheet.
    virtual QList<std::pair<int, int>> errorCells(const QString& address) const = 0;
    // The last row of the sheet's used area (cells with content or format);
    // 0 for a sheet with nothing in it.
    virtual int lastUsedRow() const = 0;
    // Formulas in the usual English notation with references on this sheet:
    // "=SUM(C6:C10)", "=ROUND(A1/3,2)".
    virtual void setFormula(int row, int column, const QString& formula) = 0;
    void setFormula(const QString& address, const QString& formula);
    virtual QString formula(int row, int column) const = 0;

    // Structure.
    // Copies contents and formats; a destination that is a whole multiple of
    // the source's size receives the source repeated.
    virtual void copy(const QString& source, const QString& destination) = 0;
    virtual void deleteRows(int first, int count = 1) = 0;
    virtual void deleteColumns(int first, int count = 1) = 0;
    // "C" or "W:Y".
    void deleteColumns(const QString& letters);
    virtual void deleteCells(const QString& address, Shift shift) = 0;
    // Contents and formats.
    virtual void clear(const QString& address) = 0;

    // Formats.
    virtual void setBold(const QString& address, bool bold = true) = 0;
    virtual void setFontName(const QString& address, const QString& font) = 0;
    virtual void setFontSize(const QString& address, double points) = 0;
    // A number format code in the usual English notation ("DD.MM.YY HH:MM",
    // "0.00"); format(row, column).numberFormat reads it back.
    virtual void setNumberFormat(const QString& address, const QString& code) = 0;
    virtual void merge(const QString& address) = 0;
    virtual void setWrapText(const QString& address, bool wrap = true) = 0;
    virtual void setHorizontalAlignment(const QString& address, HAlign align) = 0;
    virtual void setVerticalAlignment(const QString& address, VAlign align) = 0;
    virtual void setBorders(const QString& address, LineStyle style, BorderWeight weight,
                            BorderEdge edge = BorderEdge::All) = 0;
    // Many ranges in one call: each range of the list cleared, merged,
    // bordered or formatted on its own, as clear(), merge(), setBorders()
    // and the format setters do one (a report's blocks: one call for all of
    // them, not one a block).
    virtual void clearEach(const QStringList& addresses);
    virtual void mergeEach(const QStringList& addresses);
    virtual void setBordersEach(const QStringList& addresses, LineStyle style, BorderWeight weight,
                                BorderEdge edge = BorderEdge::All);
    virtual void formatEach(const QStringList& addresses, const FormatChange& change);
    // Widths in characters of the standard font, heights in points.
    virtual void setColumnWidth(const QString& address, double characters) = 0;
    virtual double columnWidth(int column) const = 0;
    virtual void setRowHeight(const QString& address, double points) = 0;
    virtual double rowHeight(int row) const = 0;
    virtual void autoFitColumns(const QString& address) = 0;
    virtual void autoFitRows(const QString& address) = 0;
    virtual CellFormat format(int row, int column) const = 0;

    // The sheet.
    virtual void activate() = 0;
    virtual void select(const QString& address) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setOrientation(Orientation orientation) = 0;
    virtual Orientation orientation() const = 0;
    virtual void setMargins(const Margins& margins) = 0;
    virtual Margins margins() const = 0;
    // Prints this sheet, or only the given range of it. Fails when there is
    // no such printer (none at all, or not the one named).
    virtual void printOut(const QString& address = {}, const PrintOptions& options = {}) = 0;
};

class Workbook
{
public:
    virtual ~Workbook() = default;

    virtual int sheetCount() const = 0;
    // 1-based.
    virtual std::unique_ptr<Sheet> sheet(int index) = 0;
    virtual std::unique_ptr<Sheet> sheet(const QString& name) = 0;
    // The file the workbook was opened from or saved to; empty for a new one.
    virtual QString path() const = 0;
    virtual bool isModified() const = 0;

    virtual void save() = 0;
    // The format follows the extension: ".xls" Excel 97-2003, ".xlsx", ".ods";
    // ".pdf" writes the printed pages and leaves the workbook's own file.
    virtual void saveAs(const QString& path) = 0;
    // The same, the file protected by a password (a workbook format only).
    virtual void saveWithPassword(const QString& path, const QString& password)
    {
        (void)path;
        (void)password;
        throw SpreadsheetError(QStringLiteral("Сохранение с паролем не поддерживается"));
    }
    virtual void printOut(const PrintOptions& options = {}) = 0;
    // Closes without saving; later calls on it or its sheets throw.
    virtual void close() = 0;
};

// A release never waits on the application's own questions (such as
// whether to save a workbook).
enum class ReleaseKind {
    // Shows the open workbooks to the operator and leaves them with him;
    // an application with nothing open is ended.
    ShowAndRelease,
    // Asks the application to end: the workbooks with nothing unsaved are
    // closed; one with unsaved changes is shown and left with the operator,
    // and the application with it.
    Quit,
};

// The spreadsheet application. A headless one (tests, batch work) is always
// ended on release, and so is its process; a visible one stays for the
// operator as the release kind says. The destructor releases what is not
// released yet (ShowAndRelease) and never throws.
class Spreadsheet
{
public:
    virtual ~Spreadsheet() = default;

    virtual bool headless() const = 0;

    virtual std::unique_ptr<Workbook> addWorkbook() = 0;
    virtual std::unique_ptr<Workbook> open(const QString& path) = 0;
    // Opens a file only to read it: read-only, without a lock of its own,
    // so a file another office holds open (and locked) is read as saved. A
    // file the office can read only as text (CSV, plain text) is refused as
    // no spreadsheet (workbookDamagedText() when it begins as a workbook
    // file: a cut or damaged one); a file protected by a password is
    // refused with workbookPasswordText(), nothing asked.
    virtual std::unique_ptr<Workbook> openToRead(const QString& path) = 0;
    virtual int workbookCount() const = 0;
    // One of the open workbooks, 1-based.
    virtual std::unique_ptr<Workbook> workbook(int index) = 0;
    // Closes every workbook without saving.
    virtual void closeAll() = 0;

    virtual bool visible() const = 0;
    virtual void setVisible(bool visible) = 0;

    // Never throws. True when open workbooks were made visible to the
    // operator by this release.
    virtual bool release(ReleaseKind kind = ReleaseKind::ShowAndRelease) = 0;
    virtual bool released() const = 0;
    // Never throws. False once the application is gone: released, or
    // closed by the operator (its link answers no more).
    virtual bool answers() const { return !released(); }
};

// Starts a new spreadsheet application; throws SpreadsheetError when it
// cannot. Given to the windows and reports, so tests choose a headless one.
class SpreadsheetStarter
{
public:
    virtual ~SpreadsheetStarter() = default;
    virtual std::unique_ptr<Spreadsheet> start() = 0;

    // Called after a window's release has shown workbooks to the operator,
    // for every window that starts its application here and has no
    // callback of its own (the workstation brings itself to the front).
    void setShownCallback(std::function<void()> shown) { m_shown = std::move(shown); }
    const std::function<void()>& shownCallback() const { return m_shown; }

private:
    std::function<void()> m_shown;
};

// A starter that never starts one (tests where no office may run).
class NoOfficeStarter : public SpreadsheetStarter
{
public:
    std::unique_ptr<Spreadsheet> start() override { throw SpreadsheetError(QStringLiteral("нет офиса")); }
};

// The program file the spreadsheet application is started from (the office
// in programDir; empty: the installed one); empty when there is none.
QString officeProgram(const QString& programDir = {});

// Copies a template byte for byte to a new file, replacing an existing one
// and keeping the template's file date. Fails (SpreadsheetError with the
// reason) when the template cannot be read, the target cannot be written, or
// the target is open in the spreadsheet application.
void copyTemplate(const QString& templatePath, const QString& copyPath);

// What a window holds of the application between its reports: the
// application object while held (`Excel`, `IXLS`), started on demand and
// released when the window closes or renews it.
class ExcelTemplateReport
{
public:
    explicit ExcelTemplateReport(SpreadsheetStarter& starter,
                                 ReleaseKind releaseKind = ReleaseKind::ShowAndRelease);
    ~ExcelTemplateReport();
    ExcelTemplateReport(const ExcelTemplateReport&) = delete;
    ExcelTemplateReport& operator=(const ExcelTemplateReport&) = delete;

    // Starts a hidden application; false (and lastError()) when it cannot.
    bool StartExcel();
    // Releases the held application by this window's release kind; the
    // shown callback runs when open workbooks were made visible.
    void ReleaseExcel();
    // StartExcel unless held; an application that no longer answers (the
    // operator closed it) is let go and a new one started, silently.
    bool ensureStarted();
    // ReleaseExcel when held, then StartExcel.
    bool renew();

    bool IXLS() const { return m_excel != nullptr; }
    Spreadsheet& Excel();
    QString lastError() const { return m_lastError; }
    // Called after a release has shown workbooks to the operator (the
    // window brings its own program to the front there); without one, the
    // starter's.
    void setShownCallback(std::function<void()> shown) { m_shown = std::move(shown); }

private:
    SpreadsheetStarter& m_starter;
    ReleaseKind m_releaseKind;
    std::unique_ptr<Spreadsheet> m_excel;
    QString m_lastError;
    std::function<void()> m_shown;
};

} // namespace printing
