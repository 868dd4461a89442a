#pragma once
// "Справочник марок автомобилей": the makes; a picker whose CM is the
// chosen CODE (0 when none). A make a vehicle or a goods document names is
// not deleted.

#include "vehicles/books/bookdialog.h"

class TFModel : public BookDialog
{
    Q_OBJECT
public:
    TFModel(db::Database& database, IMessages& messages, IErrorReporter& errors, QWidget* parent = nullptr);
    int CM() const { return chosen(); }
};
