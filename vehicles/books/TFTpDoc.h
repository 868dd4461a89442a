#pragma once
// "Справочник типов документов на ввоз/вывоз ТМЦ": the document types; a
// picker whose CDoc is the chosen CODE (0 when none).

#include "vehicles/books/bookdialog.h"

class TFTpDoc : public BookDialog
{
    Q_OBJECT
public:
    TFTpDoc(db::Database& database, IMessages& messages, IErrorReporter& errors, QWidget* parent = nullptr);
    int CDoc() const { return chosen(); }
};
