#pragma once
// A list laid out on a new workbook's sheet as the list windows export it:
// the title in A1, bold, merged and centred over the columns; the header
// row 3 bold, wrapped, centred and bordered medium; the rows from row 4
// written in blocks (a stop request asked between them, core/officerun.h)
// and bordered thin; the columns fitted. An empty list
// keeps its title and headers.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace printing
{
class Sheet;
}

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

} // namespace listsheet
