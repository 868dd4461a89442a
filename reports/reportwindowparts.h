#pragma once
// What the report windows share beside their frames (core/office/reportwindow.h,
// reports/departmentwindow.h): the combos filled from a statement and the
// ending of a report that failed.

#include <QString>
#include <QVariantList>

#include <exception>

class IErrorReporter;
class QComboBox;

namespace db
{
class Transaction;
}
namespace printing
{
class ExcelTemplateReport;
}

namespace reportwindow
{

// Fills combo with the rows of a look-up: the text and key columns, and a
// column kept in extraRole when extra is given; nothing chosen.
void fillCombo(QComboBox* combo, db::Transaction& tr, const QString& sql, const QVariantList& params,
               const QString& text, const QString& key, const QString& extra = {}, int extraRole = 0);

// Reports the failure; an office failure also releases the office, so that
// the next report starts a new one.
void reportFailure(IErrorReporter& reporter, printing::ExcelTemplateReport& excel, const std::exception& e);

} // namespace reportwindow
