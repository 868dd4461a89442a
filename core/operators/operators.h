#pragma once
// The operators of the workstation (TabOper): the editor's save rules, the
// rights letters of its check boxes, delete, and the password change.
// Passwords and rights are stored encoded with the codec.

#include "shared/db.h"
#include "shared/fieldtext.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class IMessages;
class TMainDM;

namespace operators
{

// TabOper's list statement: its last line is the order, rewritten by a
// click on a column title.
QStringList listStatement();
// The order line for the grid column of that field ("SA" and "PLANT_ID"
// sort by the nickname within).
QString orderLine(const QString& field);

// What the operator editor holds when it saves.
struct OperatorEdit {
    bool insMod = false; // a new operator
    int cdOper = 0;      // OPER_ID of an existing one
    QString fName, sName, mName, nick;
    QString pass, pass2;
    bool superAdmin = false;
    std::optional<int> plantId; // what the enterprise chooser shows; none when it shows nothing
    QSet<QChar> ticked;         // letters of the ticked boxes
    fieldtext::Kept kept;       // the texts left as loaded, written back as read
};

// Column lengths of the operator's texts.
constexpr int NameLength = 64;
constexpr int NickLength = 25;

// The Russian message that refuses the save, empty when it may go on. The
// names and the nickname pass the text rule (shared/fieldtext.h), composed
// in place; a refusal names the field.
QString check(OperatorEdit& edit);

// The letters of the ticked boxes in the fixed order; operator 1 always N.
QString rightsLetters(const QSet<QChar>& ticked, int operId);

// One TabOper row as written (PASSW and PRIV encoded).
struct TabOperRow {
    int OPER_ID = 0;
    QString F_NAME, S_NAME, M_NAME, NICKNAME;
    QString PASSW, PRIV;
    int PLANT_ID = 0;
    QString SA;
    fieldtext::Kept kept; // by column: written back as read
};
// The row the editor writes: names trimmed for a new operator only,
// operator 1 superadmin without enterprise, a superadmin without enterprise.
TabOperRow rowOf(const OperatorEdit& edit);

void insertOperator(db::Transaction& tr, const TabOperRow& row);
void updateOperator(db::Transaction& tr, const TabOperRow& row);

// Saves what the editor holds (check() first): a new operator gets its
// OPER_ID from GEN_TabOper. Returns the OPER_ID. Committed at once.
int save(db::Database& database, const OperatorEdit& edit);

// Deletes an operator, committed at once.
void deleteOperator(TMainDM& dm, int operId);

// The password change: the Russian message that refuses it, or empty when
// the encoded password was stored (as typed, blanks kept).
QString changePassword(TMainDM& dm, int operId, const QString& pass, const QString& pass2);

// Shows the message for the exception being handled, as the application's
// handler does (a lost connection ends the program).
void reportActionError(IMessages& messages, TMainDM& dm);

} // namespace operators
