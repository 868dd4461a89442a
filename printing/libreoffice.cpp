/*
 * Drives LibreOffice Calc over UNO, so that callers fill, format, print and save workbooks through
 * the Spreadsheet, Workbook and Sheet interfaces. LibreOfficeStarter::start() prepares a temporary
 * profile, launches soffice.bin on it, connects through a named pipe and returns a LoSpreadsheet,
 * which hands out LoWorkbook objects, which in turn hand out LoSheet objects. They share one
 * Office record and, per workbook object, an open flag; both are checked before a call goes out,
 * because release() drops the remote references. Rows, columns, sheets and workbooks count from 1
 * at the interfaces and from 0 in UNO. UNO exceptions are turned into SpreadsheetError by call(),
 * or by start() while connecting.
 */
#include "printing/libreoffice.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <cppuhelper/bootstrap.hxx>
#include <rtl/ustring.hxx>

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/PrinterServer.hpp>
#include <com/sun/star/awt/XPrinterServer2.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/CellDeleteMode.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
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
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace printing
{

namespace
{

namespace uno = ::com::sun::star::uno;
namespace beans = ::com::sun::star::beans;
namespace container = ::com::sun::star::container;
namespace frame = ::com::sun::star::frame;
namespace lang = ::com::sun::star::lang;
namespace sheet = ::com::sun::star::sheet;
namespace table = ::com::sun::star::table;
namespace util = ::com::sun::star::util;
namespace awt = ::com::sun::star::awt;
namespace view = ::com::sun::star::view;
namespace style = ::com::sun::star::style;
namespace text = ::com::sun::star::text;

using rtl::OUString;

using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

// Both string types hold UTF-16, so the code units are copied without conversion. The explicit
// length keeps embedded null characters.
OUString ou(const QString& s)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), static_cast<sal_Int32>(s.size()));
}

// The reverse of ou(): copies the code units by length, so the result does not depend on the
// lifetime of the UNO string.
QString qs(const OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

OUString fileUrl(const QString& path)
{
    return ou(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

// A document that was never saved has an empty location, which gives an empty path here. So does a
// URL that is not a file URL.
QString localPath(const OUString& url)
{
    if (url.isEmpty())
        return {};
    return QUrl(qs(url)).toLocalFile();
}

// Lets a UNO sequence be written inline as seq({a, b}), with the element type deduced from the
// items.
template <class T> Sequence<T> seq(std::initializer_list<T> items)
{
    return Sequence<T>(items.begin(), static_cast<sal_Int32>(items.size()));
}

// Builds one named argument for the UNO calls that take a list of them. The name must be plain
// ASCII, as createFromAscii() requires; the other members of the struct keep their defaults.
beans::PropertyValue prop(const char* name, const Any& value)
{
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// UNO_QUERY_THROW raises a UNO runtime exception when the object is null or has no properties, so
// this belongs inside call(), which translates it.
Reference<beans::XPropertySet> props(const Reference<uno::XInterface>& object)
{
    return Reference<beans::XPropertySet>(object, UNO_QUERY_THROW);
}

// Finds the folder of soffice.bin in three steps: the configured folder, then the soffice found on
// the PATH, then the folder fixed at build time. The configured one is returned unchecked; start()
// and officeProgram() test afterwards that the binary there can be executed.
QString officeProgramDir(const QString& configured)
{
    if (!configured.isEmpty())
        return configured;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        // The soffice on the PATH is usually a symbolic link into the installation, so it is
        // resolved first. The folder counts only if soffice.bin lies beside the resolved file; a
        // wrapper script stored elsewhere does not qualify and the search goes on.
        const QFileInfo real(QFileInfo(soffice).canonicalFilePath());
        if (QFileInfo::exists(real.dir().filePath(QStringLiteral("soffice.bin"))))
            return real.absolutePath();
    }
    return QStringLiteral(VELCORA_OFFICE_PROGRAM_DIR);
}

// The local UNO runtime, made once per process from the office's own
// bootstrap settings.
Reference<uno::XComponentContext> localContext(const QString& programDir)
{
    // The static is filled by the first call that succeeds, so a different programDir passed later
    // has no effect in this process. If the bootstrap throws, the static stays unset and the next
    // call tries again.
    static const Reference<uno::XComponentContext> context = [&] {
        // The bootstrap finds the UNO libraries and types through this variable, so it must be set
        // before the context is created. A value already given from outside is kept.
        if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
            qputenv("URE_BOOTSTRAP",
                    QByteArray("vnd.sun.star.pathname:") +
                        QFile::encodeName(QDir(programDir).filePath(QStringLiteral("fundamentalrc"))));
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

// Picks the text for a translated UNO exception. A message such as "at /src/a.cxx:12" tells the
// operator nothing and is replaced by a general one, as is an empty message; "No file at
// /src/a.cxx:12" does not begin with the position and is kept.
SpreadsheetError unoError(const uno::Exception& e)
{
    QString text = qs(e.Message).trimmed();
    // Some failures carry only the office's source position.
    static const QRegularExpression positionOnly(QStringLiteral("^at \\S+:\\d+$"));
    if (text.isEmpty() || positionOnly.match(text).hasMatch())
        text = QStringLiteral("ошибка приложения электронных таблиц");
    return SpreadsheetError(text);
}

// Runs a call into the office, turning its exceptions into ours.
template <class F> auto call(F&& f) -> decltype(f())
{
    // The order of the handlers matters: DisposedException derives from uno::Exception and would
    // otherwise lose its own message about the lost connection. A SpreadsheetError thrown inside f
    // passes through unchanged, so the lambdas below can report their own errors.
    try {
        return f();
    } catch (const lang::DisposedException&) {
        throw SpreadsheetError(QStringLiteral("Нет связи с приложением электронных таблиц"));
    } catch (const uno::Exception& e) {
        throw unoError(e);
    }
}

// Shared by the application and the workbooks and sheets it handed out.
struct Office {
    // The remote component context and the desktop made from it. Both are cleared on release, so
    // they may be used only after check() has passed.
    Reference<uno::XComponentContext> context;
    Reference<frame::XDesktop2> desktop;
    // With headless set, visible is only remembered and no window is touched. Otherwise visible
    // also decides whether load() opens a document hidden.
    bool headless = true;
    bool visible = false;
    // Goes from true to false once, in LoSpreadsheet::release(). Since the record is shared,
    // workbooks and sheets still held by callers then fail in check() instead of using cleared
    // references.
    bool alive = true;

    void check() const
    {
        if (!alive)
            throw SpreadsheetError(QStringLiteral("Приложение электронных таблиц закрыто"));
    }
};

// Lists the open spreadsheets in the order the desktop enumerates them. The list is built anew for
// every call, so a workbook's number can change when another document is opened or closed.
std::vector<Reference<sheet::XSpreadsheetDocument>> spreadsheetDocuments(const Office& office)
{
    std::vector<Reference<sheet::XSpreadsheetDocument>> docs;
    Reference<container::XEnumeration> e = office.desktop->getComponents()->createEnumeration();
    while (e->hasMoreElements()) {
        // The desktop also holds components of other kinds. UNO_QUERY yields an empty reference
        // for those instead of throwing, and they are skipped.
        Reference<sheet::XSpreadsheetDocument> doc(e->nextElement(), UNO_QUERY);
        if (doc.is())
            docs.push_back(doc);
    }
    return docs;
}

// Walks from the document to its controller, frame and container window, and quietly does nothing
// if one of them is missing. A window being shown is also brought to the front; one being hidden
// is not.
void showDocument(const Reference<uno::XInterface>& document, bool visible)
{
    Reference<frame::XModel> model(document, UNO_QUERY);
    if (!model.is())
        return;
    Reference<frame::XController> controller = model->getCurrentController();
    if (!controller.is())
        return;
    Reference<frame::XFrame> fr = controller->getFrame();
    if (!fr.is())
        return;
    Reference<awt::XWindow> window = fr->getContainerWindow();
    if (!window.is())
        return;
    window->setVisible(visible);
    if (visible) {
        Reference<awt::XTopWindow> top(window, UNO_QUERY);
        if (top.is())
            top->toFront();
    }
}

// Used where cells are to be emptied completely, with formatting, notes and drawing objects, as in
// clear() and deleteCells().
constexpr sal_Int32 AllCellFlags = sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME |
                                   sheet::CellFlags::STRING | sheet::CellFlags::ANNOTATION |
                                   sheet::CellFlags::FORMULA | sheet::CellFlags::HARDATTR |
                                   sheet::CellFlags::STYLES | sheet::CellFlags::OBJECTS |
                                   sheet::CellFlags::EDITATTR | sheet::CellFlags::FORMATTED;
// Used by setCell() for an empty value: what the cell holds goes, but formatting and notes stay,
// so a prepared template keeps its look.
constexpr sal_Int32 ContentFlags = sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME |
                                   sheet::CellFlags::STRING | sheet::CellFlags::FORMULA;

// Column widths in characters of the standard font, as the reports give
// them: a character is 7 pixels plus 5 pixels of padding, at 96 per inch.
sal_Int32 widthFromCharacters(double characters)
{
    // A width of 10 characters gives floor(10 * 7 + 5.5) = 75 pixels, and 75 * 2540 / 96 = 1984
    // hundredths of a millimetre, the unit of the office. Zero or less becomes 0 without the
    // padding.
    if (characters <= 0)
        return 0;
    const double px = std::floor(characters * 7.0 + 5.0 + 0.5);
    return static_cast<sal_Int32>(std::lround(px * 2540.0 / 96.0));
}

// The reverse of widthFromCharacters(): 1984 is 74.99 pixels, less 5 of padding and divided by 7
// is 9.998, rounded to 10. The rounding to two decimals hides what was lost on the way there. A
// width of 5 pixels or less is padding alone and counts as 0.
double charactersFromWidth(sal_Int32 width)
{
    const double px = width * 96.0 / 2540.0;
    if (px <= 5.0)
        return 0;
    return std::round((px - 5.0) / 7.0 * 100.0) / 100.0;
}

// An inch is 72 points or 2540 hundredths of a millimetre, so a row height of 15 points becomes
// 529.
sal_Int32 fromPoints(double points)
{
    return static_cast<sal_Int32>(std::lround(points * 2540.0 / 72.0));
}

// Two decimals are enough to undo the rounding of fromPoints(): 529 is 14.995 points and reads
// back as 15.
double toPoints(sal_Int32 hundredthMm)
{
    return std::round(hundredthMm * 72.0 / 2540.0 * 100.0) / 100.0;
}

// Which date or time type a QVariant holds. It decides how the value becomes a serial number and
// which number format the cell gets.
enum class DateKind { None, Date, DateTime, Time };

// Looks at the stored type and converts nothing, so a string that reads like a date stays None and
// is written as text.
DateKind dateKind(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return DateKind::Date;
    case QMetaType::QDateTime:
        return DateKind::DateTime;
    case QMetaType::QTime:
        return DateKind::Time;
    default:
        return DateKind::None;
    }
}

// True for the built-in number types and for bool, so true is stored as 1. Strings of digits are
// not numbers here: an article code "007" stays text and keeps its zeros.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Turns a date or time into the number a cell stores. A time is the fraction of a day: 06:00 is
// 21600000 ms out of 86400000, which is 0.25. Callers test for DateKind::None first; the 0 at the
// end only completes the function.
double serialOf(const QVariant& v, DateKind kind)
{
    switch (kind) {
    case DateKind::Date:
        return toSerial(v.toDate());
    case DateKind::DateTime:
        return toSerial(v.toDateTime());
    case DateKind::Time:
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case DateKind::None:
        break;
    }
    return 0;
}

// Text as stored: a leading apostrophe only marks text.
QString textOf(const QVariant& v)
{
    // One apostrophe is removed: "'007" is stored as "007" and "''a" as "'a".
    QString s = v.toString();
    if (s.startsWith(u'\''))
        s.remove(0, 1);
    return s;
}

// Value of one array element for a block write.
Any anyOf(const QVariant& v)
{
    // The order of the tests matches setCell(), so a block write and a single write treat a value
    // alike. Missing values go out as an empty string.
    if (!v.isValid() || v.isNull())
        return Any(OUString());
    if (isNumber(v))
        return Any(v.toDouble());
    if (const DateKind k = dateKind(v); k != DateKind::None)
        return Any(serialOf(v, k));
    return Any(ou(textOf(v)));
}

// The reverse for reading: numbers come back as double, dates included, since only their serial
// number is stored. An empty string becomes an invalid QVariant, so an empty cell and an empty
// text cannot be told apart in the result.
QVariant variantOf(const Any& a)
{
    double d = 0;
    if (a >>= d)
        return d;
    OUString s;
    if (a >>= s)
        return s.isEmpty() ? QVariant() : QVariant(qs(s));
    return {};
}

class LoWorkbook;

// One sheet of an open document. The overrides call check() first, directly or through
// setProperty(), and then do their remote work inside call(). Rows and columns stay counted from 1
// with inclusive ends until address(), rangeAddress(), cellAt() or rangeAt() subtracts 1; new code
// should use those helpers and not convert by itself.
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

    // Chooses the UNO call by the type of the value. An invalid or null value empties the cell but
    // leaves its formatting.
    void setCell(int row, int column, const QVariant& value) override
    {
        check();
        call([&] {
            Reference<table::XCell> c = cellAt(row, column);
            if (!value.isValid() || value.isNull()) {
                Reference<sheet::XSheetOperation>(c, UNO_QUERY_THROW)->clearContents(ContentFlags);
            } else if (isNumber(value)) {
                c->setValue(value.toDouble());
            } else if (const DateKind k = dateKind(value); k != DateKind::None) {
                c->setValue(serialOf(value, k));
                // The serial number alone would show as a plain number, so a cell in the general
                // format is given a date format as well.
                applyDateFormat(Reference<uno::XInterface>(c, UNO_QUERY), k);
            } else {
                // setString() stores the characters as text without interpreting them, so neither
                // a number nor a formula comes out of a string.
                Reference<text::XText>(c, UNO_QUERY_THROW)->setString(ou(textOf(value)));
            }
        });
    }

    // Reads a cell as a double, a QString or, when empty, an invalid QVariant. A date comes back
    // as its serial number.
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
                // A formula cell reports FORMULA as its type whatever it computes, so the type of
                // the result is asked for separately. A numeric result is returned as a double;
                // text and errors come back as the text the cell shows.
                sal_Int32 type = 0;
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

    // Gives the text as displayed, with the number format applied, unlike cell(), which returns
    // the number behind it.
    QString cellText(int row, int column) const override
    {
        check();
        return call(
            [&] { return qs(Reference<text::XText>(cellAt(row, column), UNO_QUERY_THROW)->getString()); });
    }

    // Writes a block in one remote call, which is far cheaper than a round trip per cell, and then
    // formats the dates in it. Cells of the rectangle that have no value are overwritten as empty.
    void setValues(int top, int left, const QList<QVariantList>& rows) override
    {
        check();
        if (rows.isEmpty())
            return;
        // The block is as wide as its longest row, because setDataArray() needs a rectangle of
        // exactly the size of the range. Rows of 3 and 2 values at row 5, column 2 cover rows 5 to
        // 6 and columns 2 to 4.
        qsizetype width = 0;
        for (const QVariantList& row : rows)
            width = std::max(width, row.size());
        if (width == 0)
            return;
        const CellRange r{top, left, top + static_cast<int>(rows.size()) - 1,
                          left + static_cast<int>(width) - 1};
        // Tested before the data is built, so a block that does not fit on the sheet fails with
        // nothing written.
        validate(r);

        // Dates keep a run per column and kind, so their format is set per run.
        struct Run {
            // The column and both rows are offsets into the block, counted from 0; top and left
            // are added only when the format is set.
            int column;
            int first;
            int last;
            DateKind kind;
        };
        std::vector<Run> runs;
        // For each column, the index in runs of its latest run, or SIZE_MAX when there is none to
        // extend.
        std::vector<size_t> openIndex(static_cast<size_t>(width), SIZE_MAX);

        Sequence<Sequence<Any>> data(static_cast<sal_Int32>(rows.size()));
        Sequence<Any>* out = data.getArray();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariantList& row = rows.at(i);
            Sequence<Any> line(static_cast<sal_Int32>(width));
            Any* cells = line.getArray();
            for (qsizetype j = 0; j < width; ++j) {
                if (j >= row.size()) {
                    // A short row is filled up with empty strings. The entry in openIndex is left
                    // alone here; the test of last == i - 1 below keeps a run from reaching across
                    // such a gap.
                    cells[j] <<= OUString();
                    continue;
                }
                const QVariant& v = row.at(j);
                cells[j] = anyOf(v);
                const DateKind k = dateKind(v);
                size_t& idx = openIndex[static_cast<size_t>(j)];
                if (k == DateKind::None || v.isNull()) {
                    idx = SIZE_MAX;
                    continue;
                }
                // A run grows only if the same kind of date stood in the row directly above. Dates
                // in offsets 0 to 2 followed by a date with time in offset 3 give two runs, 0 to 2
                // and 3 to 3.
                if (idx != SIZE_MAX && runs[idx].kind == k && runs[idx].last == i - 1) {
                    runs[idx].last = static_cast<int>(i);
                } else {
                    runs.push_back({static_cast<int>(j), static_cast<int>(i), static_cast<int>(i), k});
                    idx = runs.size() - 1;
                }
            }
            out[i] = std::move(line);
        }
        call([&] {
            // Values first, formats second. With top 5 and left 2, a run in column offset 1 over
            // offsets 0 to 2 is formatted as rows 5 to 7 of column 3.
            Reference<sheet::XCellRangeData>(rangeAt(r), UNO_QUERY_THROW)->setDataArray(data);
            for (const Run& run : runs) {
                const CellRange rr{top + run.first, left + run.column, top + run.last, left + run.column};
                // The run takes a date format when its first cell is general.
                applyDateFormat(Reference<uno::XInterface>(rangeAt(rr), UNO_QUERY), run.kind,
                                Reference<uno::XInterface>(cellAt(rr.top, rr.left), UNO_QUERY));
            }
        });
    }

    // Reads the range in one remote call and returns it row by row. Each row has the full width of
    // the range, with invalid values for empty cells.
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

    // The formula is expected with English function names and commas; apiFormula() changes the
    // separators to the semicolons that XCell::setFormula() reads.
    void setFormula(int row, int column, const QString& formula) override
    {
        check();
        call([&] { cellAt(row, column)->setFormula(ou(apiFormula(formula))); });
    }

    // Returns an empty string for a cell without a formula. Testing the type is necessary because
    // getFormula() also returns something for plain values and texts.
    QString formula(int row, int column) const override
    {
        check();
        return call([&] {
            Reference<table::XCell> c = cellAt(row, column);
            if (c->getType() != table::CellContentType_FORMULA)
                return QString();
            return excelFormula(qs(c->getFormula()));
        });
    }

    // Copies a range and, when the destination is a whole multiple of it in both directions, fills
    // the destination with repeats. A first copy puts the block in the top left corner, then rows
    // and afterwards columns are filled from what is already there.
    void copy(const QString& source, const QString& destination) override
    {
        check();
        const CellRange src = parse(source);
        CellRange dst = parse(destination);
        validate(src);
        validate(dst);
        const int h = src.rowCount();
        const int w = src.columnCount();
        // If the destination is no whole multiple, it is set to the size of the source and one
        // copy is made. A source of 2 rows copied to a single cell therefore covers 2 rows, and
        // copied to 5 rows also covers just the first 2.
        if (dst.rowCount() % h != 0 || dst.columnCount() % w != 0) {
            dst.bottom = dst.top + h - 1;
            dst.right = dst.left + w - 1;
        }
        call([&] {
            Reference<sheet::XCellRangeMovement> mover(m_sheet, UNO_QUERY_THROW);
            // A source that already sits in the destination's corner needs no first copy; it is
            // only repeated from there.
            if (src.top != dst.top || src.left != dst.left)
                mover->copyRange(address(dst.top, dst.left), rangeAddress(src));
            // Repeat by doubling what is already in place.
            for (int filled = h; filled < dst.rowCount();) {
                // With a source of 2 rows and a destination of 6, the first pass copies 2 rows and
                // the second min(4, 2) = 2, so the last copy never runs past the end. The number
                // of remote calls grows with the logarithm of the repeats.
                const int n = std::min(filled, dst.rowCount() - filled);
                mover->copyRange(address(dst.top + filled, dst.left),
                                 rangeAddress({dst.top, dst.left, dst.top + n - 1, dst.left + w - 1}));
                filled += n;
            }
            // Columns come second and take the full height of the destination, so the rows
            // repeated above are carried along.
            for (int filled = w; filled < dst.columnCount();) {
                const int n = std::min(filled, dst.columnCount() - filled);
                mover->copyRange(address(dst.top, dst.left + filled),
                                 rangeAddress({dst.top, dst.left, dst.bottom, dst.left + n - 1}));
                filled += n;
            }
        });
    }

    // Removes whole rows, and those below move up. A count below 1 does nothing. The range is made
    // as wide as the sheet: first 3 and count 2 give rows 3 to 4 over all columns.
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

    // The counterpart of deleteRows(): the range takes the full height of the sheet, and the
    // columns to the right move left.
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

    // Removes a block of cells and closes the gap from the right or from below, leaving cells
    // outside the affected rows or columns where they are.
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
            // What the block held is cleared explicitly, because the move below does not cover it
            // when little or nothing lies beneath.
            Reference<sheet::XSheetOperation>(rangeAt(r), UNO_QUERY_THROW)->clearContents(AllCellFlags);
            Reference<sheet::XSheetCellCursor> cursor = m_sheet->createCursor();
            // The cursor collapses onto the last cell the sheet uses in any column. EndRow counts
            // from 0, so adding 1 gives the row number in this class's counting.
            Reference<sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
            const int lastUsed =
                Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress().EndRow +
                1;
            // Only the columns of the block move. Deleting B3:C4 on a sheet used down to row 10
            // moves B5:C10 to B3, which leaves B9:C10 empty. If the block reaches the last used
            // row, there is nothing to move.
            if (lastUsed > r.bottom)
                mover->moveRange(address(r.top, r.left),
                                 rangeAddress({r.bottom + 1, r.left, lastUsed, r.right}));
        });
    }

    // Splits merged areas in the range first and then removes contents and formatting, so the
    // cells end as single, unformatted ones.
    void clear(const QString& addr) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] {
            Reference<util::XMergeable>(rangeAt(r), UNO_QUERY_THROW)->merge(false);
            Reference<sheet::XSheetOperation>(rangeAt(r), UNO_QUERY_THROW)->clearContents(AllCellFlags);
        });
    }

    // Like the other short setters, this goes through setProperty(), which does the checks, the
    // parsing of the address and the error translation.
    void setBold(const QString& addr, bool bold) override
    {
        setProperty(addr, "CharWeight", Any(bold ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL));
    }

    void setFontName(const QString& addr, const QString& font) override
    {
        setProperty(addr, "CharFontName", Any(ou(font)));
    }

    // CharHeight is a float property, hence the cast before the value goes into the Any.
    void setFontSize(const QString& addr, double points) override
    {
        setProperty(addr, "CharHeight", Any(static_cast<float>(points)));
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

    // Translates the interface's alignment into the enum of the office. The default, STANDARD,
    // aligns by content: texts to the left, numbers to the right.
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

    // VertJustify is passed as one of the integer constants of CellVertJustify2, not as an enum
    // value as in the horizontal case.
    void setVerticalAlignment(const QString& addr, VAlign align) override
    {
        sal_Int32 j = table::CellVertJustify2::STANDARD;
        switch (align) {
        case VAlign::Top:
            j = table::CellVertJustify2::TOP;
            break;
        case VAlign::Center:
            j = table::CellVertJustify2::CENTER;
            break;
        case VAlign::Bottom:
            j = table::CellVertJustify2::BOTTOM;
            break;
        }
        setProperty(addr, "VertJustify", Any(j));
    }

    // Draws or removes lines on the chosen edge of the range. The edges are those of the range as
    // a whole, not of each cell; BorderEdge::All adds the lines between the cells. The weight has
    // no effect with LineStyle::None.
    void setBorders(const QString& addr, LineStyle style, BorderWeight weight, BorderEdge edge) override
    {
        table::BorderLine2 line;
        line.Color = 0;
        if (style == LineStyle::None) {
            line.LineStyle = table::BorderLineStyle::NONE;
            line.LineWidth = 0;
        } else {
            // Line widths are in hundredths of a millimetre: 0.75 points are 0.75 * 2540 / 72 =
            // 26. format() turns widths back into weights by limits lying between these values, so
            // the two must be changed together.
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
        table::TableBorder2 border;
        // The same line goes into every slot, and the IsValid flags decide which slots are
        // applied. An edge that is not flagged keeps the line it has, so top and bottom can be set
        // by separate calls.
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
        setProperty(addr, "TableBorder2", Any(border));
    }

    // The width applies to every column the address touches, whatever rows it names.
    void setColumnWidth(const QString& addr, double characters) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] {
            props(columnsOf(r))->setPropertyValue(OUString("Width"), Any(widthFromCharacters(characters)));
        });
    }

    // The column collection is limited to the range it was asked from, so the wanted column has
    // index 0 in it.
    double columnWidth(int column) const override
    {
        check();
        return call([&] {
            Reference<table::XTableColumns> cols = columnsOf({1, column, 1, column});
            sal_Int32 width = 0;
            props(Reference<uno::XInterface>(cols->getByIndex(0), UNO_QUERY))
                ->getPropertyValue(OUString("Width")) >>= width;
            return charactersFromWidth(width);
        });
    }

    // The height is given in points and applies to every row the address touches.
    void setRowHeight(const QString& addr, double points) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] { props(rowsOf(r))->setPropertyValue(OUString("Height"), Any(fromPoints(points))); });
    }

    // As with columnWidth(), the collection holds one row here, at index 0.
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

    // Fits the width once to the present contents, so it belongs after the values and fonts have
    // been written.
    void autoFitColumns(const QString& addr) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] { props(columnsOf(r))->setPropertyValue(OUString("OptimalWidth"), Any(true)); });
    }

    void autoFitRows(const QString& addr) override
    {
        check();
        const CellRange r = parse(addr);
        call([&] { props(rowsOf(r))->setPropertyValue(OUString("OptimalHeight"), Any(true)); });
    }

    // Collects the formatting of one cell in the terms of the interface. The operator >>= leaves
    // its target alone when the property holds no value of that type, so each variable starts with
    // a usable default.
    CellFormat format(int row, int column) const override
    {
        check();
        return call([&] {
            CellFormat f;
            Reference<table::XCell> c = cellAt(row, column);
            Reference<beans::XPropertySet> ps = props(c);
            float weight = 0;
            ps->getPropertyValue(OUString("CharWeight")) >>= weight;
            // Weights are a scale, not a switch, so semibold and anything heavier counts as bold.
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
            // Alignments that the interface cannot express, such as justified or repeated, are
            // reported as General.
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
            default:
                f.horizontal = HAlign::General;
                break;
            }
            sal_Int32 vj = 0;
            ps->getPropertyValue(OUString("VertJustify")) >>= vj;
            // Everything but top and centre is reported as Bottom, including the standard setting,
            // which places the text at the bottom of the cell.
            f.vertical = vj == table::CellVertJustify2::TOP      ? VAlign::Top
                         : vj == table::CellVertJustify2::CENTER ? VAlign::Center
                                                                 : VAlign::Bottom;
            table::TableBorder2 border;
            ps->getPropertyValue(OUString("TableBorder2")) >>= border;
            // Sets a style and, only when there is a line, a weight; without a line the weight
            // keeps the default of CellFormat.
            const auto edge = [](const table::BorderLine2& line, LineStyle& style, BorderWeight& w) {
                sal_Int32 width = static_cast<sal_Int32>(line.LineWidth);
                // A line may carry its size only in the older parts, outer line, inner line and
                // the gap between them; their sum then stands in for the missing width.
                if (width == 0)
                    width = line.OuterLineWidth + line.InnerLineWidth + line.LineDistance;
                if (line.LineStyle == table::BorderLineStyle::NONE || width == 0) {
                    style = LineStyle::None;
                    return;
                }
                style = LineStyle::Continuous;
                // The limits lie between the widths written by setBorders(): 1 reads as Hairline,
                // 26 as Thin, 62 as Medium and 88 as Thick, and other widths fall to the nearest
                // class.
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

    // Does nothing if the document has no spreadsheet view at the moment, since then there is no
    // active sheet to change.
    void activate() override
    {
        check();
        call([&] {
            Reference<frame::XModel> model(m_doc, UNO_QUERY_THROW);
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
            // The view selects cells of its active sheet, so this sheet is activated before the
            // range is selected.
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

    // Orientation belongs to the page style, not to the sheet, so other sheets using the same
    // style turn with it. The same goes for the margins.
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
            // IsLandscape by itself does not turn the paper, so width and height are exchanged
            // when they contradict it. For 21000 by 29700 and landscape, the width becomes 29700
            // and the height 21000; a page that already lies the right way is left alone.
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

    // Reads the margins back in points. The values in the braces follow the order of the members
    // of Margins: left, right, top, bottom.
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
            return Margins{get(OUString("LeftMargin")), get(OUString("RightMargin")),
                           get(OUString("TopMargin")), get(OUString("BottomMargin"))};
        });
    }

    void printOut(const QString& addr, const PrintOptions& options) override;

    // For the workbook's printing.
    static void print(const Office& office, const Reference<sheet::XSpreadsheetDocument>& doc,
                      const PrintOptions& options);

private:
    // The office is tested first, so after a release the message names the closed application, not
    // the workbook.
    void check() const
    {
        m_office->check();
        if (!*m_open)
            throw SpreadsheetError(QStringLiteral("Книга закрыта"));
    }

    static CellRange parse(const QString& addr) { return CellRange::parse(addr); }

    // Guards the conversion to UNO addresses: rows and columns must lie between 1 and the limits
    // of the sheet.
    static void validate(const CellRange& r)
    {
        if (r.top < 1 || r.left < 1 || r.bottom > MaxRows || r.right > MaxColumns)
            throw SpreadsheetError(QStringLiteral("Диапазон выходит за пределы листа"));
    }

    // Asked from the office on each use, because the index changes when sheets before this one are
    // added, moved or removed. It counts from 0.
    sal_Int16 sheetIndex() const
    {
        return Reference<sheet::XCellRangeAddressable>(m_sheet, UNO_QUERY_THROW)->getRangeAddress().Sheet;
    }

    // The UNO struct takes sheet, column, row, so the column comes before the row, contrary to the
    // parameters here.
    table::CellAddress address(int row, int column) const
    {
        return table::CellAddress(sheetIndex(), column - 1, row - 1);
    }

    // Both ends stay inclusive and only the counting changes: B3:C4, which is top 3, left 2,
    // bottom 4, right 3, becomes columns 1 to 2 and rows 2 to 3.
    table::CellRangeAddress rangeAddress(const CellRange& r) const
    {
        return table::CellRangeAddress(sheetIndex(), r.left - 1, r.top - 1, r.right - 1, r.bottom - 1);
    }

    // Tests the position itself, so the error can name the row and column; UNO would only report
    // an index out of bounds.
    Reference<table::XCell> cellAt(int row, int column) const
    {
        if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
            throw SpreadsheetError(
                QStringLiteral("Недопустимая ячейка: строка %1, столбец %2").arg(row).arg(column));
        return m_sheet->getCellByPosition(column - 1, row - 1);
    }

    // The common way from a CellRange to a remote range, with the limits tested. Its errors pass
    // through the surrounding call() unchanged.
    Reference<table::XCellRange> rangeAt(const CellRange& r) const
    {
        validate(r);
        return m_sheet->getCellRangeByPosition(r.left - 1, r.top - 1, r.right - 1, r.bottom - 1);
    }

    // Returns the columns the range touches as one collection: a property set on it applies to all
    // of them.
    Reference<table::XTableColumns> columnsOf(const CellRange& r) const
    {
        return Reference<table::XColumnRowRange>(rangeAt(r), UNO_QUERY_THROW)->getColumns();
    }

    Reference<table::XTableRows> rowsOf(const CellRange& r) const
    {
        return Reference<table::XColumnRowRange>(rangeAt(r), UNO_QUERY_THROW)->getRows();
    }

    // The shared path of the formatting setters: check, parse, then one property set on the whole
    // range. The Any must hold exactly the type the property expects, or the office rejects it.
    void setProperty(const QString& addr, const char* name, const Any& value)
    {
        check();
        const CellRange r = parse(addr);
        call([&] { props(rangeAt(r))->setPropertyValue(OUString::createFromAscii(name), value); });
    }

    // The sheet knows its page style by name only; the settings are in the document's "PageStyles"
    // family under that name.
    Reference<beans::XPropertySet> pageStyle() const
    {
        OUString styleName;
        props(m_sheet)->getPropertyValue(OUString("PageStyle")) >>= styleName;
        Reference<style::XStyleFamiliesSupplier> families(m_doc, UNO_QUERY_THROW);
        Reference<container::XNameAccess> pages(
            families->getStyleFamilies()->getByName(OUString("PageStyles")), UNO_QUERY_THROW);
        return Reference<beans::XPropertySet>(pages->getByName(styleName), UNO_QUERY_THROW);
    }

    // Number formats belong to the document, so a key obtained here is valid only for cells of the
    // same document.
    Reference<util::XNumberFormats> numberFormats() const
    {
        return Reference<util::XNumberFormatsSupplier>(m_doc, UNO_QUERY_THROW)->getNumberFormats();
    }

    // The format code of the cells of a property set.
    QString formatCode(const Reference<beans::XPropertySet>& cells) const
    {
        // A cell stores only the key of its format. The key leads to the format's entry in the
        // document, and that entry holds the code as text.
        sal_Int32 key = 0;
        cells->getPropertyValue(OUString("NumberFormat")) >>= key;
        OUString code;
        props(numberFormats()->getByKey(key))->getPropertyValue(OUString("FormatString")) >>= code;
        return qs(code);
    }

    // A date written into a cell still in the general format gets a date
    // format; a cell formatted by its template keeps its own.
    void applyDateFormat(const Reference<uno::XInterface>& target, DateKind kind,
                         const Reference<uno::XInterface>& probe = {}) const
    {
        Reference<beans::XPropertySet> ps = props(target);
        // One cell stands for the whole target: the probe if given, otherwise the target itself. A
        // run of dates passes its first cell, since cells with different formats have no single
        // one to report. The code is compared in upper case, under either of the two names of the
        // general format.
        const QString current = formatCode(props(probe.is() ? probe : target)).toUpper();
        if (current != u"GENERAL" && current != u"STANDARD")
            return;
        OUString wanted;
        switch (kind) {
        case DateKind::Date:
            wanted = OUString("DD.MM.YYYY");
            break;
        case DateKind::DateTime:
            wanted = OUString("DD.MM.YYYY HH:MM");
            break;
        case DateKind::Time:
            wanted = OUString("HH:MM");
            break;
        case DateKind::None:
            return;
        }
        // The codes above use the English letters for day, month, year, hour and minute, so they
        // are looked up and added under an English locale, whatever language the office runs in.
        const lang::Locale locale(OUString("en"), OUString("US"), OUString());
        const Reference<util::XNumberFormats> formats = numberFormats();
        // queryKey() returns -1 for a code the document does not know yet. Only then is it added,
        // so repeated writes share one format.
        sal_Int32 wantedKey = formats->queryKey(wanted, locale, false);
        if (wantedKey < 0)
            wantedKey = formats->addNew(wanted, locale);
        ps->setPropertyValue(OUString("NumberFormat"), Any(wantedKey));
    }

    // Formulas are given as the reports write them (English names, commas
    // between arguments); the office's own notation separates by semicolons.
    static QString swapSeparator(const QString& formula, QChar from, QChar to)
    {
        QString out;
        out.reserve(formula.size());
        // Separators inside double quotes are text and stay: =IF(A1>0,"a,b",1) becomes
        // =IF(A1>0;"a,b";1). A doubled quote within a text flips the flag twice and so changes
        // nothing.
        bool quoted = false;
        for (QChar c : formula) {
            if (c == u'"')
                quoted = !quoted;
            out.append(!quoted && c == from ? to : c);
        }
        return out;
    }
    static QString apiFormula(const QString& formula) { return swapSeparator(formula, u',', u';'); }
    static QString excelFormula(const QString& formula) { return swapSeparator(formula, u';', u','); }

    std::shared_ptr<Office> m_office;
    // Shared with the workbook object that created this sheet. When that object is closed the flag
    // turns false, and the sheet refuses further work.
    std::shared_ptr<bool> m_open;
    Reference<sheet::XSpreadsheetDocument> m_doc;
    Reference<sheet::XSpreadsheet> m_sheet;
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
    // An empty name in the options asks for the default printer.
    if (printer.isEmpty())
        printer = server->getDefaultPrinterName();
    std::vector<OUString> known;
    for (const OUString& name : server->getPrinterNames())
        if (name != standIn)
            known.push_back(name);
    if (printer == standIn && options.printer.isEmpty())
        printer.clear();
    if (printer.isEmpty() && !known.empty())
        printer = known.front();
    if (printer.isEmpty())
        throw SpreadsheetError(QStringLiteral("Принтер не установлен"));
    if (std::find(known.begin(), known.end(), printer) == known.end())
        throw SpreadsheetError(QStringLiteral("Принтер \"%1\" не найден").arg(qs(printer)));

    Reference<view::XPrintable> printable(doc, UNO_QUERY_THROW);
    // The printer is set on the document before printing; print() then receives only the options
    // of the job.
    printable->setPrinter(seq({prop("Name", Any(printer))}));
    // Wait makes the call return only after the job has been handed over. printOut() depends on
    // it, because it shows the hidden sheets again right afterwards. A copy count below 1 prints
    // one copy, and the property is a short, hence the cast.
    printable->print(seq({prop("Wait", Any(true)),
                          prop("CopyCount", Any(static_cast<sal_Int16>(std::max(1, options.copies))))}));
}

void LoSheet::printOut(const QString& addr, const PrintOptions& options)
{
    check();
    const bool hasArea = !addr.isEmpty();
    // Parsed before anything in the document changes, so a malformed address fails with all sheets
    // still visible.
    const CellRange area = hasArea ? parse(addr) : CellRange{};
    call([&] {
        // Only this sheet prints: the others are hidden for the job, and
        // the given range becomes the print area; all is put back after.
        Reference<container::XIndexAccess> sheets(m_doc->getSheets(), UNO_QUERY_THROW);
        // The property set of a sheet hidden for the job, with the state to give back to it.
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
            // Sheets that were hidden already are not recorded, so they stay hidden after the job.
            if (visible) {
                ps->setPropertyValue(OUString("IsVisible"), Any(false));
                hidden.push_back({ps, visible});
            }
        }
        Reference<sheet::XPrintAreas> areas(m_sheet, UNO_QUERY_THROW);
        // Kept so that the print areas of the document survive the job. Without an address they
        // are not changed, and the sheet prints with its own.
        const Sequence<table::CellRangeAddress> before = areas->getPrintAreas();
        if (hasArea)
            areas->setPrintAreas(seq({rangeAddress(area)}));
        const auto restore = [&] {
            areas->setPrintAreas(before);
            for (const Saved& s : hidden)
                s.ps->setPropertyValue(OUString("IsVisible"), Any(s.visible));
        };
        // The state is put back on failure too, for instance when print() finds no printer.
        // Rethrowing leaves the original error to the surrounding call().
        try {
            print(*m_office, m_doc, options);
        } catch (...) {
            restore();
            throw;
        }
        restore();
    });
}

// One open document. The sheets it creates share its office record, its document reference and its
// open flag, so they may outlive this object. Destroying it does not close the document; that
// takes close() or LoSpreadsheet::closeAll().
class LoWorkbook final : public Workbook
{
public:
    LoWorkbook(std::shared_ptr<Office> office, Reference<sheet::XSpreadsheetDocument> doc)
        : m_office(std::move(office)), m_doc(std::move(doc)), m_open(std::make_shared<bool>(true))
    {
    }

    int sheetCount() const override
    {
        check();
        return call([&] {
            return static_cast<int>(
                Reference<container::XIndexAccess>(m_doc->getSheets(), UNO_QUERY_THROW)->getCount());
        });
    }

    // Sheets count from 1 here and from 0 in UNO. The index is tested first to give an error that
    // names the number.
    std::unique_ptr<Sheet> sheet(int index) override
    {
        check();
        return call([&] {
            Reference<container::XIndexAccess> sheets(m_doc->getSheets(), UNO_QUERY_THROW);
            if (index < 1 || index > sheets->getCount())
                throw SpreadsheetError(QStringLiteral("Нет листа с номером %1").arg(index));
            Reference<sheet::XSpreadsheet> sh(sheets->getByIndex(index - 1), UNO_QUERY_THROW);
            return std::unique_ptr<Sheet>(std::make_unique<LoSheet>(m_office, m_open, m_doc, sh));
        });
    }

    // The name is looked up before it is fetched, so a missing sheet gives a clear message instead
    // of a translated UNO exception.
    std::unique_ptr<Sheet> sheet(const QString& name) override
    {
        check();
        return call([&] {
            Reference<container::XNameAccess> sheets(m_doc->getSheets(), UNO_QUERY_THROW);
            if (!sheets->hasByName(ou(name)))
                throw SpreadsheetError(QStringLiteral("Нет листа \"%1\"").arg(name));
            Reference<sheet::XSpreadsheet> sh(sheets->getByName(ou(name)), UNO_QUERY_THROW);
            return std::unique_ptr<Sheet>(std::make_unique<LoSheet>(m_office, m_open, m_doc, sh));
        });
    }

    // Empty for a workbook that has not been saved to a file.
    QString path() const override
    {
        check();
        return call(
            [&] { return localPath(Reference<frame::XStorable>(m_doc, UNO_QUERY_THROW)->getLocation()); });
    }

    bool isModified() const override
    {
        check();
        return call([&] { return Reference<util::XModifiable>(m_doc, UNO_QUERY_THROW)->isModified(); });
    }

    // Writes back to the file the document came from or was last saved to, in its present format.
    // A new workbook has no such place and must go through saveAs() first.
    void save() override
    {
        check();
        call([&] {
            Reference<frame::XStorable> storable(m_doc, UNO_QUERY_THROW);
            if (!storable->hasLocation())
                throw SpreadsheetError(QStringLiteral("Книга ещё не сохранялась в файл"));
            storable->store();
        });
    }

    // The suffix alone decides the format, in upper or lower case: "Report.XLS" is written as xls.
    // An unknown suffix fails before the office is asked.
    void saveAs(const QString& path) override
    {
        check();
        const QString suffix = QFileInfo(path).suffix().toLower();
        OUString filter;
        if (suffix == u"xls")
            filter = OUString("MS Excel 97");
        else if (suffix == u"xlsx")
            filter = OUString("Calc MS Excel 2007 XML");
        else if (suffix == u"ods")
            filter = OUString("calc8");
        else
            throw SpreadsheetError(QStringLiteral("Неизвестный формат файла: %1").arg(path));
        call([&] {
            // storeAsURL() makes the new file the document's location, so a later save() writes
            // there and path() returns it. An existing file is replaced without a question.
            Reference<frame::XStorable>(m_doc, UNO_QUERY_THROW)
                ->storeAsURL(fileUrl(path),
                             seq({prop("FilterName", Any(filter)), prop("Overwrite", Any(true))}));
        });
    }

    void printOut(const PrintOptions& options) override
    {
        check();
        call([&] { LoSheet::print(*m_office, m_doc, options); });
    }

    // The flag is cleared before the remote call, so this object and its sheets count as closed
    // even if that call fails. Changes that were not saved are dropped without a question.
    void close() override
    {
        check();
        *m_open = false;
        call([&] { Reference<util::XCloseable>(m_doc, UNO_QUERY_THROW)->close(true); });
    }

private:
    void check() const
    {
        m_office->check();
        if (!*m_open)
            throw SpreadsheetError(QStringLiteral("Книга закрыта"));
    }

    std::shared_ptr<Office> m_office;
    Reference<sheet::XSpreadsheetDocument> m_doc;
    std::shared_ptr<bool> m_open;
};

// The running office as the caller sees it, and the owner of its process and profile folder. For a
// headless office the process is a child of this program; for one with windows m_process is null,
// because that office was started detached.
class LoSpreadsheet final : public Spreadsheet
{
public:
    LoSpreadsheet(std::shared_ptr<Office> office, std::unique_ptr<QProcess> process,
                  std::unique_ptr<QTemporaryDir> profile, QString pipe, QString profileUrl)
        : m_office(std::move(office)), m_process(std::move(process)), m_profile(std::move(profile)),
          m_pipe(std::move(pipe)), m_profileUrl(std::move(profileUrl))
    {
    }

    // Ends as an explicit release would: a headless office is shut down, one with open workbooks
    // is left to the operator. After an earlier release() this does nothing.
    ~LoSpreadsheet() override { release(ReleaseKind::ShowAndRelease); }

    bool headless() const override { return m_office->headless; }

    // The factory URL makes the office create an empty spreadsheet instead of loading a file.
    std::unique_ptr<Workbook> addWorkbook() override { return load(OUString("private:factory/scalc")); }

    std::unique_ptr<Workbook> open(const QString& path) override
    {
        m_office->check();
        // Tested here because the office's own error for a missing file would be less clear. A
        // folder is refused as well.
        if (!QFileInfo(path).isFile())
            throw SpreadsheetError(QStringLiteral("Файл не найден: %1").arg(path));
        return load(fileUrl(path));
    }

    int workbookCount() const override
    {
        m_office->check();
        return call([&] { return static_cast<int>(spreadsheetDocuments(*m_office).size()); });
    }

    // Numbers count from 1 in the order of spreadsheetDocuments(). Each call makes a new object
    // with its own open flag, even for the same document.
    std::unique_ptr<Workbook> workbook(int index) override
    {
        m_office->check();
        return call([&] {
            const auto docs = spreadsheetDocuments(*m_office);
            if (index < 1 || index > static_cast<int>(docs.size()))
                throw SpreadsheetError(QStringLiteral("Нет открытой книги с номером %1").arg(index));
            return std::unique_ptr<Workbook>(
                std::make_unique<LoWorkbook>(m_office, docs[static_cast<size_t>(index - 1)]));
        });
    }

    void closeAll() override
    {
        m_office->check();
        call([&] {
            // The loop runs over a finished list, so closing documents does not disturb the
            // desktop's enumeration.
            for (const auto& doc : spreadsheetDocuments(*m_office))
                Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
        });
    }

    bool visible() const override
    {
        m_office->check();
        return m_office->visible;
    }

    // Applies to the documents open now; load() looks at the stored flag for later ones. A
    // headless office has no windows, so there the flag is only remembered.
    void setVisible(bool visible) override
    {
        m_office->check();
        if (!m_office->headless)
            call([&] {
                for (const auto& doc : spreadsheetDocuments(*m_office))
                    showDocument(Reference<uno::XInterface>(doc, UNO_QUERY), visible);
            });
        m_office->visible = visible;
    }

    // Gives up the office once; later calls return false. A headless office is closed and ended.
    // One with windows is left to the operator if the kind allows it and workbooks are open,
    // otherwise it is asked to quit. The result is true only if this call made a hidden office
    // visible.
    bool release(ReleaseKind kind) override
    {
        if (!m_office->alive)
            return false;
        bool shown = false;
        if (m_office->headless) {
            // Closing comes before the end of the office, while alive is still true, since
            // closeAll() would otherwise refuse. A failure here must not keep the process from
            // being ended.
            try {
                closeAll();
            } catch (const SpreadsheetError&) {
            }
            endOffice();
        } else {
            // Stays 0 when the office cannot be reached, which leads to the attempt to quit.
            int open = 0;
            try {
                open = workbookCount();
            } catch (const SpreadsheetError&) {
            }
            if (kind == ReleaseKind::ShowAndRelease && open > 0) {
                // Only a hidden application is shown, and only then is the
                // caller's program brought to the front.
                try {
                    if (!m_office->visible) {
                        setVisible(true);
                        shown = true;
                    }
                } catch (const SpreadsheetError&) {
                }
                // The office stays with the operator.
                m_office->alive = false;
            } else {
                askToQuit();
            }
        }
        // Set last, because the calls above test it. From here on check() fails for everyone
        // sharing the record, and the remote references are let go.
        m_office->alive = false;
        m_office->desktop.clear();
        m_office->context.clear();
        return shown;
    }

    bool released() const override { return !m_office->alive; }

private:
    // Opens a URL in a frame of its own and wraps the document. It is loaded hidden unless the
    // office has windows and is currently visible.
    std::unique_ptr<Workbook> load(const OUString& url)
    {
        m_office->check();
        return call([&] {
            Reference<frame::XComponentLoader> loader(m_office->desktop, UNO_QUERY_THROW);
            const bool hidden = m_office->headless || !m_office->visible;
            Reference<lang::XComponent> component =
                loader->loadComponentFromURL(url, OUString("_blank"), 0, seq({prop("Hidden", Any(hidden))}));
            Reference<sheet::XSpreadsheetDocument> doc(component, UNO_QUERY);
            // The office also opens texts and drawings, and it may return nothing at all. Another
            // kind of document is closed again so that it does not stay open unseen; both cases
            // end in the same error.
            if (!doc.is()) {
                Reference<util::XCloseable> closeable(component, UNO_QUERY);
                if (closeable.is())
                    closeable->close(true);
                throw SpreadsheetError(QStringLiteral("Файл не является электронной таблицей"));
            }
            return std::unique_ptr<Workbook>(std::make_unique<LoWorkbook>(m_office, doc));
        });
    }

    // The office may refuse to quit, and then terminate() returns false. An exception is taken as
    // success, because the connection often breaks before the answer arrives.
    bool askToQuit()
    {
        try {
            return m_office->desktop->terminate();
        } catch (const uno::Exception&) {
            // The bridge goes down with the office.
            return true;
        }
    }

    // A headless office ends with its release, by force when it must.
    void endOffice()
    {
        askToQuit();
        // The remote references are dropped before the wait, so this program holds no objects in
        // the office while it shuts down.
        m_office->desktop.clear();
        m_office->context.clear();
        if (m_process) {
            // The steps grow harsher: up to 15 s for a voluntary end, then a request to terminate
            // and 5 s, then a kill and 5 s more, so at most 25 s. If the process has already
            // ended, waitForFinished() returns false at once and the signals have no target.
            if (!m_process->waitForFinished(15000)) {
                m_process->terminate();
                if (!m_process->waitForFinished(5000)) {
                    m_process->kill();
                    m_process->waitForFinished(5000);
                }
            }
            // An office that did not end by itself leaves its pipes behind:
            // ours and the one it guards its profile with (named by the MD5
            // of the profile's URL in UTF-16, each byte in hex unpadded).
            if (m_process->state() == QProcess::NotRunning) {
                // Pipe files carry the user's numeric id: for user 1000 and the pipe "velcora_ab"
                // the file is /tmp/OSL_PIPE_1000_velcora_ab.
                const QString prefix = QStringLiteral("/tmp/OSL_PIPE_%1_").arg(::getuid());
                if (!m_pipe.isEmpty())
                    QFile::remove(prefix + m_pipe);
                if (!m_profileUrl.isEmpty()) {
                    // The hash covers the raw UTF-16 code units, two bytes each, hence the doubled
                    // size.
                    const QByteArray utf16(reinterpret_cast<const char*>(m_profileUrl.utf16()),
                                           m_profileUrl.size() * 2);
                    QString hash;
                    for (const char byte : QCryptographicHash::hash(utf16, QCryptographicHash::Md5))
                        hash += QString::number(static_cast<uchar>(byte), 16);
                    QFile::remove(prefix + QStringLiteral("SingleOfficeIPC_") + hash);
                }
            }
        }
    }

    std::shared_ptr<Office> m_office;
    std::unique_ptr<QProcess> m_process;
    // The folder is deleted with this object unless start() switched that off. The destructor runs
    // release() first, so a headless office has been ended before its profile disappears.
    std::unique_ptr<QTemporaryDir> m_profile;
    QString m_pipe;
    QString m_profileUrl;
};

// The office's exit code that asks its launcher for a restart.
constexpr int RestartExitCode = 81;

// A process that ended but was not collected yet (a zombie, kept by a
// parent that reaps late) has ended too.
bool processAlive(qint64 pid)
{
    // Signal 0 sends nothing and only asks whether the process exists. Numbers of 0 and below are
    // sorted out first, because kill() would take them as process groups.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process answered above, so without readable details it counts as alive.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name may itself contain spaces and brackets, so the last closing bracket is searched
    // for. In "4711 (soffice.bin) Z 1" the state stands two characters after it, and Z means the
    // process has ended. A line too short to tell counts as alive.
    const qsizetype close = line.lastIndexOf(')'); // "pid (name) state ..."
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

// What the office wrote before it ended, for the start error: its last
// few non-empty lines, joined.
QString lastOutput(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads the lines from the end and puts each one in front, so up to four lines come out in
    // their original order.
    QStringList said;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend() && said.size() < 4; ++it)
        if (!it->trimmed().isEmpty())
            said.prepend(QString::fromLocal8Bit(it->trimmed()));
    return said.join(u' ');
}

QString notAnswered(int timeoutMs)
{
    // Whole seconds are shown: 45500 ms reads as 45.
    return QStringLiteral("LibreOffice не ответил за %1 с").arg(timeoutMs / 1000);
}

// The office ended before it could be reached; detail: its exit code or
// what it said.
SpreadsheetError endedAtStart(const QString& detail = {})
{
    return SpreadsheetError(QStringLiteral("LibreOffice завершился при запуске") + detail);
}

// An exit code means something only after a normal exit; after a crash the message goes without
// one.
SpreadsheetError endedAtStart(const QProcess& process)
{
    return process.exitStatus() == QProcess::NormalExit
               ? endedAtStart(QStringLiteral(" (код %1)").arg(process.exitCode()))
               : endedAtStart();
}

// Starts an office as this program's child: it never outlives the program.
void startChildOffice(QProcess& process, const QString& soffice, const QStringList& args,
                      const QProcessEnvironment& env)
{
    process.setProcessEnvironment(env);
    process.setProgram(soffice);
    process.setArguments(args);
    // Error output goes to this program's own error stream, where it can be seen; standard output
    // is discarded.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    // Runs in the child before soffice.bin is executed and asks Linux to kill it when its parent
    // ends, even if the parent crashes. Linux ties this to the thread that started the child, so
    // that thread has to live as long as the office is needed.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start();
    if (!process.waitForStarted(10000))
        throw SpreadsheetError(QStringLiteral("Не удалось запустить LibreOffice: %1").arg(process.errorString()));
}

// The first run on a new profile sets it up and ends asking to be started
// again, headless or not. A headless run that ends right after its start-up
// does that here, as the office's own launcher would, so the office started
// next on the profile keeps running whether it shows windows or not.
void prepareProfile(const QString& soffice, QStringList args, const QProcessEnvironment& env,
                    const QDeadlineTimer& deadline, int timeoutMs)
{
    // args is a copy, so these two switches do not reach the office started afterwards.
    args << QStringLiteral("--headless") << QStringLiteral("--terminate_after_init");
    QProcess process;
    for (int run = 0;; ++run) {
        startChildOffice(process, soffice, args, env);
        // The time limit is shared with the later connection, so a slow preparation leaves less
        // for it. When the time is used up, remainingTime() is 0 and one last wait of 1 ms is
        // made.
        if (!process.waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            process.kill();
            process.waitForFinished(5000);
            throw SpreadsheetError(notAnswered(timeoutMs));
        }
        const bool normal = process.exitStatus() == QProcess::NormalExit;
        if (normal && process.exitCode() == 0)
            return;
        // At most three runs: the first two may end with a request for a restart, and a third such
        // request is reported as an error. This keeps a profile that never settles from looping
        // forever.
        if (normal && process.exitCode() == RestartExitCode && run < 2)
            continue;
        throw endedAtStart(process);
    }
}

} // namespace

LibreOfficeStarter::LibreOfficeStarter(LibreOfficeOptions options) : m_options(std::move(options)) {}

// Starts an office and connects to it, in this order: find the program, create the local UNO
// runtime, make a profile, let a first run set it up, start the real office and try its pipe until
// it answers or the time is up. On failure during the connection the started office is killed, and
// the profile folder goes when the function is left.
std::unique_ptr<Spreadsheet> LibreOfficeStarter::start()
{
    const QString programDir = officeProgramDir(m_options.programDir);
    const QString soffice = QDir(programDir).filePath(QStringLiteral("soffice.bin"));
    if (!QFileInfo(soffice).isExecutable())
        throw SpreadsheetError(QStringLiteral("LibreOffice не установлен (%1)").arg(soffice));

    // Created before any process starts, so a failing bootstrap leaves nothing to stop.
    Reference<uno::XComponentContext> local;
    try {
        local = localContext(programDir);
    } catch (const uno::Exception& e) {
        throw unoError(e);
    }

    // A profile of its own: no dialogs from the operator's settings, no
    // sharing with an office he already runs.
    auto profile =
        std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("velcora-office-XXXXXX")));
    if (!profile->isValid())
        throw SpreadsheetError(profile->errorString());
    // The random part keeps several offices of the same user apart, since all pipe names share one
    // folder.
    const QString pipe = QStringLiteral("velcora_") + QUuid::createUuid().toString(QUuid::Id128);

    const QString profileUrl = QUrl::fromLocalFile(profile->path()).toString(QUrl::FullyEncoded);
    // Kept apart from args because prepareProfile() gets these alone: its short runs must not
    // listen on the pipe, or the connection could reach an office about to end.
    const QStringList profileArgs{QStringLiteral("--invisible"),
                                  QStringLiteral("--nologo"),
                                  QStringLiteral("--norestore"),
                                  QStringLiteral("--nodefault"),
                                  QStringLiteral("--nofirststartwizard"),
                                  QStringLiteral("-env:UserInstallation=") + profileUrl};
    QStringList args = profileArgs;
    args << QStringLiteral("--accept=pipe,name=") + pipe + QStringLiteral(";urp;");
    if (m_options.headless)
        args.prepend(QStringLiteral("--headless"));

    // soffice.bin is started directly and not through the soffice script, so its environment is
    // prepared here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAL_ENABLE_FILE_LOCKING"), QStringLiteral("1"));
    // The office's scratch files go with its profile.
    if (QDir(profile->path()).mkpath(QStringLiteral("tmp")))
        env.insert(QStringLiteral("TMPDIR"), QDir(profile->path()).filePath(QStringLiteral("tmp")));
    // File names are UTF-8 whatever the caller's locale.
    const QString ctype = env.value(QStringLiteral("LC_ALL"),
                                    env.value(QStringLiteral("LC_CTYPE"), env.value(QStringLiteral("LANG"))));
    if (!ctype.contains(QStringLiteral("UTF-8"), Qt::CaseInsensitive) &&
        !ctype.contains(QStringLiteral("utf8"), Qt::CaseInsensitive)) {
        env.remove(QStringLiteral("LC_ALL"));
        env.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
    }

    // One limit for the preparation and the connection together, not for each.
    const QDeadlineTimer deadline(m_options.startTimeoutMs);
    prepareProfile(soffice, profileArgs, env, deadline, m_options.startTimeoutMs);

    // Of these two only one is used: process for a headless office, detachedPid for one with
    // windows. The code below tells the cases apart by whether process is set.
    std::unique_ptr<QProcess> process;
    qint64 detachedPid = 0;
    // A detached office writes to its profile folder: the start error can
    // then tell why it ended.
    const QString officeLog = QDir(profile->path()).filePath(QStringLiteral("office.log"));
    if (m_options.headless) {
        process = std::make_unique<QProcess>();
        startChildOffice(*process, soffice, args, env);
    } else {
        // Detached, so the office is no child of this program and can stay with the operator after
        // it ends. Only its process id remains to watch it by.
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        launcher.setProgram(soffice);
        launcher.setArguments(args);
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(officeLog);
        if (!launcher.startDetached(&detachedPid))
            throw SpreadsheetError(QStringLiteral("Не удалось запустить LibreOffice"));
    }

    // For the failure paths below. The child is also waited for, so that it is gone before its
    // profile folder is deleted; a detached office is killed only if it still runs.
    const auto stopStarted = [&] {
        if (process) {
            process->kill();
            process->waitForFinished(5000);
        } else if (processAlive(detachedPid)) {
            ::kill(static_cast<pid_t>(detachedPid), SIGKILL);
        }
    };

    auto office = std::make_shared<Office>();
    office->headless = m_options.headless;
    const OUString url =
        ou(QStringLiteral("uno:pipe,name=") + pipe + QStringLiteral(";urp;StarOffice.ComponentContext"));
    try {
        Reference<::com::sun::star::bridge::XUnoUrlResolver> resolver =
            ::com::sun::star::bridge::UnoUrlResolver::create(local);
        for (;;) {
            try {
                // Connects and takes the remote component context. While nobody listens on the
                // pipe, resolve() throws NoConnectException, the one failure that is tried again;
                // others leave the loop.
                office->context.set(resolver->resolve(url), UNO_QUERY_THROW);
                break;
            } catch (const ::com::sun::star::connection::NoConnectException&) {
            }
            // The office is not listening yet; wait a little, watching it.
            if (process) {
                // The wait of 50 ms is also the pause between attempts, cut short if the office
                // ends. The state is tested as well because waitForFinished() returns false for a
                // process that had already ended.
                if (process->waitForFinished(50) || process->state() == QProcess::NotRunning)
                    throw endedAtStart(*process);
            } else {
                QThread::msleep(50);
                if (!processAlive(detachedPid)) {
                    // A detached process gives no exit code here, so the error quotes the end of
                    // its log instead. The log must be read now, while the profile folder still
                    // exists.
                    const QString said = lastOutput(officeLog);
                    throw endedAtStart(said.isEmpty() ? QString() : QStringLiteral(": ") + said);
                }
            }
            // Tested after an attempt, so at least one is made even if the preparation used up the
            // time.
            if (deadline.hasExpired())
                throw SpreadsheetError(notAnswered(m_options.startTimeoutMs));
        }
        office->desktop = frame::Desktop::create(office->context);
    } catch (const SpreadsheetError&) {
        // Covers the errors thrown in the loop, such as the time limit or an early end; their text
        // is kept as it is.
        stopStarted();
        throw;
    } catch (const uno::Exception& e) {
        stopStarted();
        throw unoError(e);
    }
    if (!m_options.headless)
        profile->setAutoRemove(false); // the operator's office goes on using it
    // From here the returned object owns the process and the profile. The pipe name and profile
    // URL go along so that endOffice() can remove the pipe files.
    return std::make_unique<LoSpreadsheet>(std::move(office), std::move(process), std::move(profile), pipe,
                                           profileUrl);
}

// Starts an office with the starter's default options.
std::unique_ptr<Spreadsheet> startHeadlessOffice()
{
    LibreOfficeStarter starter;
    return starter.start();
}

// Searches as start() does and returns the full path of soffice.bin, or an empty string if it
// cannot be executed. This tells whether an office is available without starting one.
QString officeProgram(const QString& programDir)
{
    const QString soffice = QDir(officeProgramDir(programDir)).filePath(QStringLiteral("soffice.bin"));
    return QFileInfo(soffice).isExecutable() ? soffice : QString();
}

} // namespace printing
