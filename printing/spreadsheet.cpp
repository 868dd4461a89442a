/*
 * Does the work of the spreadsheet interface that needs no particular office: recognising workbook
 * files, converting addresses and dates, copying templates and holding the application for a
 * window. The Sheet overloads that take a text address parse it into a CellRange and pass row and
 * column numbers on to the virtual methods of the implementation. Failures travel as
 * SpreadsheetError, except that StartExcel() catches them and keeps the text for lastError(). The
 * window's holder owns at most one application, and its start, release and renewal all go through
 * the same pointer.
 */
#include "printing/spreadsheet.h"

#include "printing/officelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace printing
{

// The base class gets the text as UTF-8 for what(); m_text keeps the QString, so text() needs no
// conversion back.
SpreadsheetError::SpreadsheetError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text)
{
}

bool hasWorkbookSignature(const QString& path)
{
    static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const QByteArray zip("PK\x03\x04", 4);
    QFile f(path);
    // A file that cannot be opened counts as having no signature.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(64);
    // The binary signatures must stand at the very first byte, so they are tested on head. Only
    // this copy loses a byte order mark and surrounding blanks, which may precede an XML
    // declaration.
    QByteArray text = head;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return head.startsWith(ole2) || head.startsWith(zip) || text.trimmed().startsWith("<?xml");
}

QString notSpreadsheetText()
{
    return QStringLiteral("Файл не является электронной таблицей");
}

QString workbookDamagedText(const QString& path)
{
    return QStringLiteral("Файл %1 повреждён или записан не полностью: книгу в нём прочитать нельзя. "
                          "Сохраните книгу в этот файл заново и повторите.")
        .arg(path);
}

QString workbookPasswordText(const QString& path)
{
    return QStringLiteral("Файл %1 защищён паролем: прочитать его нельзя. Сохраните книгу без пароля и "
                          "повторите.")
        .arg(path);
}

// --- addresses ---------------------------------------------------------------

QString columnLetters(int column)
{
    if (column < 1 || column > MaxColumns)
        throw SpreadsheetError(QStringLiteral("Недопустимый номер столбца: %1").arg(column));
    QString letters;
    // Base 26 without a zero digit: taking 1 off before each division lets Z end a round instead
    // of carrying. For 28, r is 1 (B) and column becomes 1, which gives A in front: "AB". For 26,
    // r is 25 (Z) and column becomes 0.
    while (column > 0) {
        const int r = (column - 1) % 26;
        letters.prepend(QChar(u'A' + r));
        column = (column - 1) / 26;
    }
    return letters;
}

QString cellAddress(int row, int column)
{
    if (row < 1 || row > MaxRows)
        throw SpreadsheetError(QStringLiteral("Недопустимый номер строки: %1").arg(row));
    return columnLetters(column) + QString::number(row);
}

namespace
{

// The reverse of columnLetters() for letters A to Z: "XFD" runs 24, 630, 16384, the last column.
// Beyond that it returns -1, which parse() refuses with its test for values below 1.
int columnNumber(const QString& letters)
{
    int n = 0;
    for (QChar c : letters) {
        n = n * 26 + (c.unicode() - u'A' + 1);
        if (n > MaxColumns)
            return -1;
    }
    return n;
}

} // namespace

bool CellRange::wholeColumns() const
{
    return top == 1 && bottom == MaxRows;
}

bool CellRange::wholeRows() const
{
    return left == 1 && right == MaxColumns;
}

QString CellRange::address() const
{
    // Columns are tested first, so a range covering the whole sheet, which passes both tests, is
    // written as "A:XFD".
    if (wholeColumns())
        return columnLetters(left) + u':' + columnLetters(right);
    if (wholeRows())
        return QString::number(top) + u':' + QString::number(bottom);
    const QString first = cellAddress(top, left);
    if (top == bottom && left == right)
        return first;
    return first + u':' + cellAddress(bottom, right);
}

CellRange CellRange::parse(const QString& address)
{
    // The dollar signs of absolute references are accepted and dropped: "$B$3" reads as "B3".
    // Seven digits at most keep toInt() within range; row 0 and rows past MaxRows still match and
    // are refused further down.
    static const QRegularExpression cellRe(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([0-9]{1,7})$"));
    static const QRegularExpression colRe(QStringLiteral("^\\$?([A-Z]{1,3})$"));
    static const QRegularExpression rowRe(QStringLiteral("^\\$?([0-9]{1,7})$"));

    const auto bad = [&] {
        return SpreadsheetError(QStringLiteral("Неверный адрес диапазона: \"%1\"").arg(address));
    };
    const QString text = address.trimmed().toUpper();
    const QStringList parts = text.split(u':');
    if (parts.isEmpty() || parts.size() > 2 || text.isEmpty())
        throw bad();

    CellRange r;
    const QString a = parts.first();
    // A single part serves as both corners, so "B3" becomes a range of one cell. The column and
    // row branches insist on two parts: "C" or "3" alone is refused, and so is a mixture such as
    // "A1:C".
    const QString b = parts.size() == 2 ? parts.last() : a;
    if (auto m1 = cellRe.match(a), m2 = cellRe.match(b); m1.hasMatch() && m2.hasMatch()) {
        r.left = columnNumber(m1.captured(1));
        r.top = m1.captured(2).toInt();
        r.right = columnNumber(m2.captured(1));
        r.bottom = m2.captured(2).toInt();
    } else if (auto c1 = colRe.match(a), c2 = colRe.match(b);
               parts.size() == 2 && c1.hasMatch() && c2.hasMatch()) {
        r.left = columnNumber(c1.captured(1));
        r.right = columnNumber(c2.captured(1));
        r.top = 1;
        r.bottom = MaxRows;
    } else if (auto r1 = rowRe.match(a), r2 = rowRe.match(b);
               parts.size() == 2 && r1.hasMatch() && r2.hasMatch()) {
        r.top = r1.captured(1).toInt();
        r.bottom = r2.captured(1).toInt();
        r.left = 1;
        r.right = MaxColumns;
    } else {
        throw bad();
    }
    // No upper test is needed for columns, because columnNumber() has already turned those beyond
    // the limit into -1.
    if (r.left < 1 || r.right < 1 || r.top < 1 || r.bottom < 1 || r.top > MaxRows || r.bottom > MaxRows)
        throw bad();
    // Corners may come in either order, and rows and columns are put right separately: "C2:A10"
    // becomes A2:C10. This keeps rowCount() and columnCount() at 1 or more.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// --- dates -------------------------------------------------------------------

namespace
{
// Day zero of the serial numbers: 31.12.1899 is 1 and 01.01.1900 is 2.
const QDate nullDate(1899, 12, 30);
}

double toSerial(const QDate& date)
{
    return static_cast<double>(nullDate.daysTo(date));
}

double toSerial(const QDateTime& moment)
{
    const double day = toSerial(moment.date());
    // The time of day becomes the fraction of a day: 18:00 is 64800000 ms, which adds 0.75. Date
    // and time are taken as they read; the time zone of the moment plays no part.
    const double ms = moment.time().msecsSinceStartOfDay();
    return day + ms / 86400000.0;
}

QDateTime fromSerial(double serial)
{
    // floor() and not truncation, so that the fraction stays positive before day zero too: -0.25
    // gives day -1 and 0.75, which is 29.12.1899 18:00.
    const double days = std::floor(serial);
    qint64 ms = std::llround((serial - days) * 86400000.0);
    QDate date = nullDate.addDays(static_cast<qint64>(days));
    // Rounding to whole milliseconds can reach a full day, as for 1.9999999999; that is midnight
    // of the next day, and QTime could not hold it.
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    // UTC has no daylight saving gaps, so each time of day stays as the cell holds it.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

// --- sheet conveniences ------------------------------------------------------

namespace
{

// Compares corners and not the spelling, so "B3:B3" passes as one cell while "B3:C3" throws.
CellRange singleCell(const QString& address)
{
    const CellRange r = CellRange::parse(address);
    if (r.top != r.bottom || r.left != r.right)
        throw SpreadsheetError(QStringLiteral("Ожидался адрес одной ячейки: \"%1\"").arg(address));
    return r;
}

} // namespace

// This and the other overloads for a single text address reduce it to row and column and call the
// virtual method, so an implementation writes only the numbered form.
void Sheet::setCell(const QString& address, const QVariant& value)
{
    const CellRange r = singleCell(address);
    setCell(r.top, r.left, value);
}

QVariant Sheet::cell(const QString& address) const
{
    const CellRange r = singleCell(address);
    return cell(r.top, r.left);
}

QString Sheet::cellText(const QString& address) const
{
    const CellRange r = singleCell(address);
    return cellText(r.top, r.left);
}

QVariant Sheet::typedCell(const QString& address) const
{
    const CellRange r = singleCell(address);
    return typedCell(r.top, r.left);
}

void Sheet::setValues(const QString& address, const QList<QVariantList>& rows)
{
    const CellRange r = CellRange::parse(address);
    // The longest row counts as the width. For "A1:C2" there must be exactly two rows, while the
    // width may be up to three: rows of two and three values pass, a row of four throws. An empty
    // list throws too, as a range has at least one row.
    qsizetype width = 0;
    for (const QVariantList& row : rows)
        width = std::max(width, row.size());
    if (rows.size() != r.rowCount() || width > r.columnCount())
        throw SpreadsheetError(QStringLiteral("Размер массива (%1 x %2) не совпадает с диапазоном %3")
                                   .arg(rows.size())
                                   .arg(width)
                                   .arg(address));
    setValues(r.top, r.left, rows);
}

void Sheet::setFormula(const QString& address, const QString& formula)
{
    const CellRange r = singleCell(address);
    setFormula(r.top, r.left, formula);
}

// The lists are worked through one range at a time here and in the three methods below; an
// implementation can override them to do it in one go. An exception stops the loop, and ranges
// already handled keep their change.
void Sheet::clearEach(const QStringList& addresses)
{
    for (const QString& a : addresses)
        clear(a);
}

void Sheet::mergeEach(const QStringList& addresses)
{
    for (const QString& a : addresses)
        merge(a);
}

void Sheet::setBordersEach(const QStringList& addresses, LineStyle style, BorderWeight weight,
                           BorderEdge edge)
{
    for (const QString& a : addresses)
        setBorders(a, style, weight, edge);
}

void Sheet::formatEach(const QStringList& addresses, const FormatChange& change)
{
    for (const QString& a : addresses) {
        // Tests whether a value was given, not what it is: bold set to false still reaches
        // setBold() and removes the bold.
        if (change.bold)
            setBold(a, *change.bold);
        if (change.wrap)
            setWrapText(a, *change.wrap);
        if (change.vertical)
            setVerticalAlignment(a, *change.vertical);
    }
}

void Sheet::deleteColumns(const QString& letters)
{
    // parse() takes columns only as a pair, so "C" is doubled to "C:C". "B3" becomes "B3:B3",
    // parses as a cell and is stopped by the wholeColumns() test. "W:Y" gives first column 23 and
    // a count of 3.
    const QString text = letters.contains(u':') ? letters : letters + u':' + letters;
    const CellRange r = CellRange::parse(text);
    if (!r.wholeColumns())
        throw SpreadsheetError(QStringLiteral("Ожидались буквы столбцов: \"%1\"").arg(letters));
    deleteColumns(r.left, r.columnCount());
}

// --- template copy -----------------------------------------------------------

namespace
{

// A failure of the copy: the reason in Russian, the library's text (which
// is English) as a detail.
SpreadsheetError copyError(const QString& reason, const QString& detail)
{
    return SpreadsheetError(detail.isEmpty() ? reason : reason + QStringLiteral(" (") + detail + u')');
}

// Why the copy cannot be written at path.
QString targetReason(const QFileInfo& target)
{
    // Looks for the reason only after opening has failed. The order matters: a missing folder is
    // not writable either, so it must be recognised before the test for rights.
    if (target.isDir())
        return QStringLiteral("на месте файла находится папка с тем же именем");
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("папка \"%1\" не найдена").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable() || (target.exists() && !target.isWritable()))
        return QStringLiteral("нет прав на запись в папку \"%1\"")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    return QStringLiteral("не удалось создать файл");
}

} // namespace

void copyTemplate(const QString& templatePath, const QString& copyPath)
{
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        throw copyError(QFileInfo::exists(templatePath) ? QStringLiteral("не удалось открыть шаблон")
                                                        : QStringLiteral("шаблон не найден"),
                        source.errorString());
    // The whole template is in memory before the target is touched, so a failed read leaves an
    // earlier copy as it was.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw copyError(QStringLiteral("не удалось прочитать шаблон"), source.errorString());
    const QDateTime modified = source.fileTime(QFileDevice::FileModificationTime);
    source.close();

    // A workbook still open in the office has a lock file beside it; the
    // report in it stays as it is. A lock left by an office that ended is
    // removed.
    const QFileInfo target(copyPath);
    const QString lock = office::lockFilePath(copyPath);
    if (QFileInfo::exists(lock)) {
        const bool held = office::lockHeld(lock);
        // A held lock is not removed, since the second test runs only when held is false. A lock
        // that is held or will not go stops the copy only if the target file itself exists.
        if ((held || !QFile::remove(lock)) && target.exists())
            throw SpreadsheetError(
                QStringLiteral("Файл открыт в другом приложении: %1").arg(target.fileName()));
    }

    // QSaveFile writes to a temporary file and replaces the target in commit(), so until then the
    // earlier copy survives. Where no temporary file can be created, the fallback writes straight
    // into the target, without that protection.
    QSaveFile out(copyPath);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        throw copyError(targetReason(target), out.errorString());
    if (out.write(bytes) != bytes.size()) {
        // The error text is taken before cancelWriting() acts on the same object.
        const QString err = out.errorString();
        out.cancelWriting();
        throw copyError(QStringLiteral("не удалось записать файл"), err);
    }
    if (!out.commit())
        throw copyError(QStringLiteral("не удалось записать файл"), out.errorString());

    // The date is set after commit(), on the finished file, because writing would change it again.
    // ReadWrite opens without truncating. A copy whose date cannot be set still counts as made.
    QFile written(copyPath);
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(modified, QFileDevice::FileModificationTime);
}

// --- the window's hold on the application -----------------------------------

ExcelTemplateReport::ExcelTemplateReport(SpreadsheetStarter& starter, ReleaseKind releaseKind)
    : m_starter(starter), m_releaseKind(releaseKind)
{
}

// The release may run the shown callback, so the starter and whatever the callback uses must
// outlive this object.
ExcelTemplateReport::~ExcelTemplateReport()
{
    if (m_excel)
        ReleaseExcel();
}

bool ExcelTemplateReport::StartExcel()
{
    m_lastError.clear();
    try {
        // Assigning destroys an application that is still held; ensureStarted() and renew() let go
        // of it beforehand. If hiding the new one throws, the handlers drop it again, so IXLS() is
        // true only after a complete start.
        m_excel = m_starter.start();
        m_excel->setVisible(false);
    } catch (const SpreadsheetError& e) {
        // This handler must precede the one for std::exception, its base, or the message would be
        // read from what() as local 8-bit text.
        m_excel.reset();
        m_lastError = e.text();
    } catch (const std::exception& e) {
        m_excel.reset();
        m_lastError = QString::fromLocal8Bit(e.what());
    }
    return m_excel != nullptr;
}

void ExcelTemplateReport::ReleaseExcel()
{
    if (!m_excel)
        return;
    // Moved out first, so IXLS() is already false during the release and a callback that comes
    // back here finds nothing to release.
    std::unique_ptr<Spreadsheet> excel = std::move(m_excel);
    const bool shown = excel->release(m_releaseKind);
    excel.reset();
    if (!shown)
        return;
    // The window's own callback replaces the starter's; the two do not both run.
    if (m_shown)
        m_shown();
    else if (m_starter.shownCallback())
        m_starter.shownCallback()();
}

bool ExcelTemplateReport::ensureStarted()
{
    // Unlike ReleaseExcel(), this path ignores the result of release() and runs no callback.
    if (m_excel && !m_excel->answers()) {
        // Nothing is left to show: the office and its workbooks are gone.
        m_excel->release(m_releaseKind);
        m_excel.reset();
    }
    return m_excel ? true : StartExcel();
}

bool ExcelTemplateReport::renew()
{
    // Does nothing when no application is held, so renew() also serves as a first start.
    ReleaseExcel();
    return StartExcel();
}

// The reference holds only until the application is released, renewed or replaced by
// ensureStarted(), so fetch it again after those calls.
Spreadsheet& ExcelTemplateReport::Excel()
{
    if (!m_excel)
        throw SpreadsheetError(QStringLiteral("Приложение электронных таблиц не запущено"));
    return *m_excel;
}

} // namespace printing
