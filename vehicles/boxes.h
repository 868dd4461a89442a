#pragma once
// The small box makers and readers of the vehicle windows.

#include "visitors/TDMBuro.h"

#include <QString>

#include <optional>

class DoorCheckList;
struct ScopedStatement;
struct TOperatorSession;
class QComboBox;
class QObject;
class QValidator;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace boxes
{

// A named line edit, kept to maxLength characters when above 0.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0);
QComboBox* combo(QWidget* parent, const char* name);
// A named button that is never the default.
QPushButton* button(QWidget* parent, const char* name, const QString& text);
// A weight box: two decimals, 0 up.
QDoubleSpinBox* weight(QWidget* parent, const char* name);

// The plate rule of the desk on every key and on pasted text.
QValidator* plateValidator(QObject* parent);

// The chosen entry's code: 0 or none when none is chosen.
int code(const QComboBox* c);
std::optional<int> chosen(const QComboBox* c);
// The entry of a code; none when it is not listed.
void setCode(QComboBox* c, int value);
// A book's entries read again into its box, the chosen one kept; quietly.
void refill(QComboBox* c, const QList<TDMBuro::CodeName>& entries);

// The opening lists of the vehicle windows' boxes, read in tr. A book's
// entries (makes, partners); the outside organisations; the enterprises
// with their firm (Qt::UserRole + 1) into `all`, and into `cardOwners` only
// those the operator may give a card to; the operator's schemes (statement
// TDMOper.QSchem) with their third value (Qt::UserRole + 1).
void fill(const QList<QComboBox*>& boxes, const QList<TDMBuro::CodeName>& entries);
void fillOrgs(db::Transaction& tr, const QList<QComboBox*>& boxes);
void fillPlants(db::Transaction& tr, const TOperatorSession& session, const QList<QComboBox*>& all,
                const QList<QComboBox*>& cardOwners);
void fillSchemes(db::Transaction& tr, const ScopedStatement& schemes, const QList<QComboBox*>& boxes);

// A scheme's doors ticked (every other one unticked) and its level, when it
// has one above 0, set; none chosen leaves every door unticked. Throws what
// the database threw.
void showScheme(db::Database& database, std::optional<int> scheme, DoorCheckList* doors, QSpinBox* level);

} // namespace boxes
