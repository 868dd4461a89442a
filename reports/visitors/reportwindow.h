#pragma once
// Pieces the visitor report windows share: the period group (DE1, METime1,
// DE2, METime2: dates with a calendar, times masked "hh:nn"), a combo box
// filled from a statement, and the enterprises of the operator's view.

#include "reports/visitors/visitorjournal.h"

#include <QGroupBox>
#include <QString>
#include <QVariantList>

#include <optional>

class QComboBox;
class QDateEdit;
class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDMOper;
class TFProgress;

namespace db
{
class Database;
}

namespace guestwindow
{

QDateEdit* dateEdit(QWidget* parent, const QString& name, const QDate& date);
// A time edit masked "!90:00;1;_".
QLineEdit* timeEdit(QWidget* parent, const QString& name, const QString& text);

class PeriodGroup : public QGroupBox
{
    Q_OBJECT
public:
    PeriodGroup(const QString& title, const QDate& d1, const QDate& d2, QWidget* parent);
    QDateEdit* DE1;
    QLineEdit* METime1;
    QDateEdit* DE2;
    QLineEdit* METime2;
};

// A group with the enterprise box and its clearing button (hint "Очистить").
QGroupBox* plantGroup(QWidget* parent, const QString& title, QComboBox*& combo, QToolButton*& clear);
// "Сортировка по" with the first items of the journal's orders.
QGroupBox* sortGroup(QWidget* parent, int items, QComboBox*& combo);
// "Создать" (BBNext, default) and "Выход" (BBExit, rejects the dialog).
QDialogButtonBox* reportButtons(QDialog* dialog, QPushButton*& next, QPushButton*& exit);
// The progress window's hooks: shown with the report's caption at start.
guestlog::Hooks progressHooks(TFProgress& progress);

// The enterprises of TDMOper.QMyPlant.
QList<guestlog::Plant> myPlants(db::Database& database, TDMOper& oper);
void fillPlants(QComboBox* combo, const QList<guestlog::Plant>& plants);
// Fills the combo with the rows' text and key (columns by name), nothing
// selected.
void fillCombo(QComboBox* combo, db::Database& database, const QString& sql, const QString& key,
               const QString& text, const QVariantList& params = {});
// The selected item's key; empty when the text is empty or none is chosen.
std::optional<int> chosenKey(const QComboBox* combo);

} // namespace guestwindow
