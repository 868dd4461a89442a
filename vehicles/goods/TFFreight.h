#pragma once
// "Справочник грузов": the goods book (vehicles/goods/freight.h); the units
// column offers the units in use, refilled after every post. A picker:
// "Выбрать" needs a current row ("Выберите груз!"); CF is its CODE.

#include "vehicles/books/bookdialog.h"

class TFFreight : public BookDialog
{
    Q_OBJECT
public:
    TFFreight(db::Database& database, IMessages& messages, IErrorReporter& errors, QWidget* parent = nullptr);
    int CF() const { return chosen(); }
    // The units the column offers now.
    const QStringList& unitList() const { return m_units; }

protected:
    void posted(const vbook::Row& row) override;
    QString noRowText() const override;

private:
    void refillUnits();
    QStringList m_units;
};
