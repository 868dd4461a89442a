/*
 * Builds the SQL and the column lists of the goods journal's grids and a few small values shown
 * beside them. The header statement wraps the filter's inner query in an outer one that adds the
 * looked-up names, and headerColumns names that outer query's fields, so a field renamed in one
 * has to be renamed in the other. The functions keep no state between calls.
 */
#include "vehicles/goods/goodsjournal.h"

namespace goodsjournal
{

using namespace goodsfilter;

Statement headerStatement(const Keys& keys, std::optional<int> cardN)
{
    // The placeholders are those of the inner query; the outer text adds none, so s.params is
    // handed on unchanged and in its order.
    const Statement s = build(keys, Form::Journal, cardN);
    const QString depOrg = QString::fromUtf8(DepOrg);
    Statement h;
    // TP decides which side each name stands on: for '1' OFORM is our own unit and PURP the
    // partner, for any other value, null included, the two change places.
    h.lines << QStringLiteral("select d.DT, d.NUM_CARD, d.NUM_AUTO, m.NAME as MARK, d.FIO_DR, d.FIO_FORW, "
                              "case when d.TP='1' then ") +
                   depOrg +
                   QStringLiteral(" else pa.NAME end as OFORM, t.NAME as TDOC, d.NUM_DOC, "
                                  "case when d.TP='1' then pa.NAME else ") +
                   depOrg +
                   QStringLiteral(
                       " end as PURP, d.BRUTTO, d.NETTO, d.PACK, d.COMM, d.FIO_OPER, d.KPP, d.COMP, "
                       "d.RATIFY, d.PLANT_ID, d.CODE, d.TP, d.COD_MOD, d.CLI_N, d.COD_TYPE, "
                       "d.COD_PART, d.DEPARTMENT_ID, d.ORG_ID")
            << QStringLiteral("from (") + inner(s) + QStringLiteral(") d") << lookupJoins().trimmed()
            << QStringLiteral("order by d.CODE");
    h.params = s.params;
    return h;
}

QList<Column> headerColumns()
{
    const QString moment = QStringLiteral("dd.MM.yy hh:mm");
    const QString weight = QStringLiteral("0.00#");
    QList<Column> c = {
        {"DT", QStringLiteral("Дата"), moment},
        {"NUM_CARD", QStringLiteral("Номер пропуска"), {}},
        {"NUM_AUTO", QStringLiteral("Транспортное средство|Номер"), {}},
        {"MARK", QStringLiteral("Транспортное средство|Марка"), {}},
        {"FIO_DR", QStringLiteral("Водитель"), {}},
        {"FIO_FORW", QStringLiteral("Сопровождающий"), {}},
        {"OFORM", QStringLiteral("Оформитель документа"), {}},
        {"TDOC", QStringLiteral("Тип документа"), {}},
        {"NUM_DOC", QStringLiteral("№ докум."), {}},
        {"PURP", QStringLiteral("Получатель"), {}},
        {"BRUTTO", QStringLiteral("Провеска|брутто"), weight},
        {"NETTO", QStringLiteral("Провеска|нетто"), weight},
        {"PACK", QStringLiteral("Провеска|тара"), weight},
        {"COMM", QStringLiteral("Примечание"), {}},
        {"FIO_OPER", QStringLiteral("Оформил операционист"), {}},
        {"KPP", QStringLiteral("На КПП"), {}},
        {"COMP", QStringLiteral("Компью- тер"), {}},
        {"RATIFY", QStringLiteral("Подтвер- ждено"), {}},
    };
    // Fetched with each row but not displayed: codes of the record and its look-ups, without title
    // or format.
    for (const char* hidden :
         {"PLANT_ID", "CODE", "TP", "COD_MOD", "CLI_N", "COD_TYPE", "COD_PART", "DEPARTMENT_ID", "ORG_ID"})
        c.append({hidden, {}, {}, false});
    return c;
}

// Quantity stands before units here while QLines selects them the other way round, so the fields
// pair up by name and not by position.
QList<Column> lineColumns()
{
    return {{"CODE", {}, {}, false},
            {"NAME", QStringLiteral("ТМЦ"), {}},
            {"QUANTITY", QStringLiteral("Кол-во"), QStringLiteral("0.00##")},
            {"UNITS", QStringLiteral("Ед.изм."), {}}};
}

// Spaces around the value are ignored; null, empty and "01" all count as unconfirmed.
bool confirmed(const QVariant& ratify)
{
    return ratify.toString().trimmed() == u"1";
}

QString panelText(const QString& tdoc, const QString& numDoc)
{
    return tdoc + QStringLiteral(" №") + numDoc;
}

// Works on a copy, so the journal's own keys keep their direction; any tab other than 1 gives 0.
Keys reportKeys(const Keys& keys, int activeTab)
{
    Keys r = keys;
    r.direction = activeTab == 1 ? 1 : 0;
    return r;
}

} // namespace goodsjournal
