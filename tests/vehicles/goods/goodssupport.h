#pragma once
// The goods tests' books on a vehicle test database: goods 1 "Цемент" (т)
// and 2 "Кирпич" (шт), partner 1 "O'Neil".

#include "../vehiclesupport.h"

namespace goodstest
{

inline void addBooks(db::Database& d)
{
    vehicletest::exec(
        d, QStringLiteral("insert into FREIGHT_BOOK (CODE, NAME, UNITS) values (1, 'Цемент', 'т')"));
    vehicletest::exec(
        d, QStringLiteral("insert into FREIGHT_BOOK (CODE, NAME, UNITS) values (2, 'Кирпич', 'шт')"));
    vehicletest::exec(d, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (1, 'O''Neil')"));
}

} // namespace goodstest
