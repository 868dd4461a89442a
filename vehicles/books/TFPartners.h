#pragma once
// "Справочник контрагентов": the partners, with the search by short name;
// a partner needs a name, and gets it as its full name when that is empty.
// A picker whose CP is the chosen CODE (0 when none).

#include "vehicles/books/bookdialog.h"

class QLineEdit;

class TFPartners : public BookDialog
{
    Q_OBJECT
public:
    TFPartners(db::Database& database, IMessages& messages, IErrorReporter& errors,
               QWidget* parent = nullptr);
    int CP() const { return chosen(); }

    QLineEdit* EFind; // "Поиск по краткому наименованию:"

protected:
    QString checkRow(vbook::Row& row) override;
};
