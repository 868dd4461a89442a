#pragma once
// What the report windows share: the bottom panel with the current item
// (LL) and the progress bar (PBar) and its hooks, the department chosen in
// the finder, and the ending of a report that failed.

#include "shared/progress.h"

#include <QString>
#include <QVariantList>

#include <exception>
#include <functional>

class IErrorReporter;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QPushButton;
class QLabel;
class QProgressBar;
class QWidget;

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

struct Panel {
    QWidget* panel = nullptr;
    QLabel* LL = nullptr;
    QProgressBar* PBar = nullptr;
};
Panel progressPanel(QWidget* parent, const QString& name);

// The panel's hooks, repainted at once.
Progress hooks(const Panel& panel);

// "Создать" (the default, accepting) and "Выход" (rejecting) of a report
// window, named createName and exitName.
QDialogButtonBox* createExitButtons(QDialog* window, const QString& createName, const QString& exitName,
                                    QPushButton*& create, QPushButton*& exit);

// Fills combo with the rows of a look-up: the text and key columns, and a
// column kept in extraRole when extra is given; nothing chosen.
void fillCombo(QComboBox* combo, db::Transaction& tr, const QString& sql, const QVariantList& params,
               const QString& text, const QString& key, const QString& extra = {}, int extraRole = 0);

// Shows the finder's department in combo, adding it when the list lacks it.
void chooseDepartment(QComboBox* combo, int code, const QString& name);

// Reports the failure; an office failure also releases the office, so that
// the next report starts a new one.
void reportFailure(IErrorReporter& reporter, printing::ExcelTemplateReport& excel, const std::exception& e);

} // namespace reportwindow
