#pragma once
// The goods book (FREIGHT_BOOK) as a vbook table: refused while a line of a
// goods document names the goods; and the units already in use.

#include "vehicles/books/book.h"

#include <QStringList>

namespace freight
{

const vbook::Table& freightBook();
// The distinct units in order, an empty unit as an empty line.
QStringList units(db::Database& database);
// "Выберите груз!"
QString noGoodsText();

// A quantity or a weight as the goods windows show it, in the Russian form
// of the display format "0.00#" (most 3) or "0.00##" (most 4): two decimals
// at least, the others only when set ("40,00", "2,50", "1,125").
QString numberText(double value, int most = 3);

} // namespace freight
