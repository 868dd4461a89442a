/*
 * Describes the goods table for the book dialog, reads the units in use and formats quantities for
 * the goods windows.
 */
#include "vehicles/goods/freight.h"

#include "shared/db.h"

#include <QLocale>

namespace freight
{

namespace sql
{
inline const char* const QUnits = "select distinct UNITS from FREIGHT_BOOK order by UNITS";
} // namespace sql

const vbook::Table& freightBook()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const vbook::Table t{
        "FREIGHT_BOOK",
        "GEN_FREIGHT",
        {{"NAME", QStringLiteral("Наименование ТМЦ"), vbook::Kind::Text, 64, true},
         {"UNITS", QStringLiteral("Единицы измерения"), vbook::Kind::Text, 10}},
        "NAME",
        {{"select CODE from POS_IMPEXP where COD_FR=?",
          QStringLiteral("Найдены дочерние записи в журнале ввоза-вывоза ТМЦ! Удаление не возможно.")}}};
    return t;
}

QStringList units(db::Database& database)
{
    QStringList out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql::QUnits)))
        out << r.value(0).toString();
    tr.commit();
    return out;
}

QString noGoodsText()
{
    return QStringLiteral("Выберите груз!");
}

QString numberText(double value, int most)
{
    QLocale russian(QLocale::Russian, QLocale::Russia);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    QString t = russian.toString(value, 'f', most);
    const qsizetype point = t.indexOf(u',');
    // Zeros are cut only while more than two decimals remain: with most 3, 2.5 goes from "2,500"
    // to "2,50" and 1.125 stays "1,125". Without a comma nothing is cut, so the zeros of a whole
    // number such as 100 survive.
    while (point >= 0 && t.size() - point - 1 > 2 && t.endsWith(u'0'))
        t.chop(1);
    return t;
}

} // namespace freight
