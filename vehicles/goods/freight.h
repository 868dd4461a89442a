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

} // namespace freight
