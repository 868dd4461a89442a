/*
 * Runs the goods-book dialog on the table that freight::freightBook() describes and keeps the pick
 * list of its UNITS column in step with the database: it is filled before the first load and again
 * after each post.
 */
#include "vehicles/goods/TFFreight.h"

#include "shared/help.h"
#include "vehicles/goods/freight.h"

#include <QHeaderView>
#include <QTableWidget>

TFFreight::TFFreight(db::Database& database, IMessages& messages, IErrorReporter& errors, QWidget* parent)
    : BookDialog(database, messages, errors, freight::freightBook(), parent)
{
    setObjectName(QStringLiteral("FFreight"));
    setWindowTitle(QStringLiteral("Справочник грузов"));
    help::setHelpContext(this, 150);
    resize(620, 480);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    refillUnits();
    reload();
}

void TFFreight::refillUnits()
{
    try {
        m_units = freight::units(m_db);
    } catch (const std::exception& e) {
        report(e);
    }
    // If the read failed, the list last held is offered again, so the column keeps its choices.
    setPickList("UNITS", m_units);
}

void TFFreight::posted(const vbook::Row&)
{
    refillUnits();
}

QString TFFreight::noRowText() const
{
    return freight::noGoodsText();
}
