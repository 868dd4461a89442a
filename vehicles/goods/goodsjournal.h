#pragma once
// The goods journal's statements and columns: the documents of one
// direction with the look-ups the grid shows (Mark, Oform, TDoc, Purp),
// the lines of the current document, the grey rule of unconfirmed rows and
// the keys handed to the report. Nothing here writes.

#include "vehicles/goods/goodsfilter.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace goodsjournal
{

// pIE
inline const char* const QLines = "select p.CODE, f.NAME, f.UNITS, p.QUANTITY from POS_IMPEXP p left join "
                                  "FREIGHT_BOOK f on p.COD_FR=f.CODE where p.COD_IE=? order by p.CODE";

// The header grid's statement for the keys; with no key set it is the
// opening statement of that direction. Ordered by CODE.
goodsfilter::Statement headerStatement(const goodsfilter::Keys& keys, std::optional<int> cardN);

struct Column {
    const char* field;
    QString title;  // "group|title" under a common title
    QString format; // dates "dd.MM.yy hh:mm", numbers "0.00#"; empty: as it is
    bool shown = true;
};
QList<Column> headerColumns();
QList<Column> lineColumns();

// Rows whose RATIFY is not "1" are drawn grey.
bool confirmed(const QVariant& ratify);
// The panel above the lines: TDoc + " №" + NUM_DOC.
QString panelText(const QString& tdoc, const QString& numDoc);
// The keys the report starts with: the journal's, in the active tab's
// direction (0 goods in, 1 goods out).
goodsfilter::Keys reportKeys(const goodsfilter::Keys& keys, int activeTab);

} // namespace goodsjournal
