#pragma once
// Operator login without windows: the operators' rows as the login reads
// them, the check of a typed password, and the login context's operator
// fields of a successful login.

#include "shared/db.h"
#include "shared/fieldtext.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct TOperatorSession;

namespace login
{

// A row of TMainDM.QOperator (TabOper); PRIV and PASSW as stored (encoded).
struct OperatorRow {
    int OPER_ID = 0;
    QString F_NAME;
    QString S_NAME;
    QString M_NAME;
    QString NICKNAME;
    QString PRIV;
    QString PASSW;
    QString SA;
    QVariant PLANT_ID; // null when not set
    // The names and the nickname as read, NULL included, by column.
    fieldtext::Kept stored;
};

// Every operator, ordered by nickname; or the rows of another select of
// the same columns.
QList<OperatorRow> readOperators(db::Database& database, const QString& sql = {});

// The short name: surname, a blank, the first letter of the name and ".",
// the first letter of the patronymic and "."; the nickname for an operator
// with neither surname, name nor patronymic (not "..").
QString OperFio(const QString& fName, const QString& sName, const QString& mName, const QString& nickname);

// FIRM_ID of enterprise plantId (TMainDM.QFFirm); 0 when it has none.
int firmOfPlant(db::Database& database, int plantId);

// The operator fields a login sets.
struct OperatorFields {
    int OperId = 0;
    QString OperFio;
    QString OperNick;
    QString OperPriv; // decoded letters
    bool IsSuperAdmin = false;
    int OperPlantId = 0;
    int OperFirmId = 0;
};

struct LoginResult {
    enum Kind {
        NoOperator,    // "Оператор не выбран!"
        WrongPassword, // "Неверный пароль!"
        Success,
    };
    Kind kind = NoOperator;
    OperatorFields fields; // set on success
};

// Checks the typed password of the chosen operator (exactly, blanks and case
// count; an empty stored password takes an empty one) and on success fills
// the fields; firmOf gives the FIRM_ID of an enterprise above 0.
LoginResult tryLogin(const std::optional<OperatorRow>& chosen, const QString& typed,
                     const std::function<int(int plantId)>& firmOf);

// Writes the fields into the login context.
void apply(const OperatorFields& fields, TOperatorSession& session);

// The spreadsheet application's identifier: the office program the
// spreadsheet layer starts, empty when none is installed.
void GetExcel(TOperatorSession& session);

} // namespace login
