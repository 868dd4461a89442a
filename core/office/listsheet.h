#pragma once
// A list laid out on a new workbook's sheet as the list windows export it:
// the title in A1, bold, merged and centred over the columns; the header
// row 3 bold, wrapped, centred and bordered medium; the rows from row 4
// written in blocks (a stop request asked between them, core/office/officerun.h)
// and bordered thin; the columns fitted. An empty list
// keeps its title and headers. The exports make it in a new workbook, which
// a stop request closes unfinished, the request asked once more at its end.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace printing
{
class Sheet;
class Spreadsheet;
class Workbook;
} // namespace printing

namespace listsheet
{

// The address of the body ("A4:C6"); empty for no rows.
QString bodyRange(int columns, int rows);
// Lays the list out; the body's address is returned (empty for no rows).
QString lay(printing::Sheet& sheet, const QString& title, const QStringList& headers,
            const QList<QVariantList>& rows);
// Turns the page to landscape; without a printer set up the page stays as it
// is and the list is still there.
void landscape(printing::Sheet& sheet);

// The list laid out on the first sheet of a new workbook; finish adds what
// the export shows besides, given the body's address (empty for no rows).
using Finish = std::function<void(printing::Sheet& sheet, const QString& body)>;
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QString& title,
                                               const QStringList& headers, const QList<QVariantList>& rows,
                                               const Finish& finish = {});

// A dated list: the moment `now` two rows under the list in column
// nowColumn, the body's rows centred vertically with the columns wrapFirst
// to wrapLast ("D", "F") wrapped, the page turned to landscape.
struct Dated {
    QDateTime now;
    int nowColumn = 1;
    QString wrapFirst;
    QString wrapLast;
};
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QString& title,
                                               const QStringList& headers, const QList<QVariantList>& rows,
                                               const Dated& dated);

} // namespace listsheet
