#pragma once
// Pieces the visitor report windows share: the period group (DE1, METime1,
// DE2, METime2: dates with a calendar, times masked "hh:nn"), the enterprise
// and sort groups, and the enterprises of the operator's view. The buttons
// and the combos filled from a statement are those of every report window
// (reports/reportwindowparts.h).

#include "reports/visitors/visitorjournal.h"
#include "shared/progress.h"

#include <QGroupBox>
#include <QString>

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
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
// The progress window's hooks: shown with the report's caption at start.
Progress progressHooks(TFProgress& progress);

// The enterprises of TDMOper.QMyPlant.
QList<guestlog::Plant> myPlants(db::Database& database, TDMOper& oper);
void fillPlants(QComboBox* combo, const QList<guestlog::Plant>& plants);
// The selected item's key; empty when the text is empty or none is chosen.
std::optional<int> chosenKey(const QComboBox* combo);

} // namespace guestwindow
