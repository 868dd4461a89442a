#pragma once
// Whom a visitor comes to, as the regular visitor's card and the request
// editor offer it: the applicant's kind, the department or outside
// organisation, the enterprise and the employee, each a choice read from the
// database; and the reading helpers both windowless modules use.

#include "shared/db.h"
#include "shared/fieldtext.h"
#include "visitors/TDMBuro.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

struct ScopedStatement;

namespace whom
{

// The applicant's kind (ComboTp): -1 none chosen.
enum Whom { NoType = -1, OutsideEmployee = 0, StaffEmployee = 1 };

// One of the forms' choices.
struct Choice {
    QVariant key;
    QString name;
    QVariant plant; // a department's PLANT_ID
};

// A statement constant as text.
QString text(const char* sql);
// What a form's save did.
enum class Outcome {
    Refused,   // input error: message shown, nothing written
    Cancelled, // a duplicate (or a black-list hit): nothing written
    Failed,    // the row was not written (or is gone): message shown, input kept
    Saved      // written; photoError set when the photo was not
};
struct SaveResult {
    Outcome outcome = Outcome::Refused;
    QString message;
    QString photoError;
};

// A key as bound: an empty one null.
QVariant orNull(const QVariant& v);
// An enterprise key; none: 0.
int plantOf(const QVariant& plant);
// The names from their parts (shared/personname.h).
QString fio(const QString& f, const QString& s, const QString& m);

// The first checks of a save: the names trimmed, a surname required, the
// names capitalised with the rest as given, a kind required. The refusal,
// else empty.
template <class Form> QString checkNamesAndKind(Form& form, fieldtext::Rest rest)
{
    if (form.F_NAME.trimmed().isEmpty())
        return QStringLiteral("Укажите фамилию посетителя!");
    // A name the save changes is no longer the one loaded: written as changed.
    for (const auto& [name, key] : {std::pair{&form.F_NAME, "F_NAME"}, std::pair{&form.S_NAME, "S_NAME"},
                                    std::pair{&form.M_NAME, "M_NAME"}}) {
        const QString shown = fieldtext::capitalised(*name, rest);
        if (shown != *name)
            form.kept.remove(QLatin1String(key));
        *name = shown;
    }
    if (form.tp != StaffEmployee && form.tp != OutsideEmployee)
        return QStringLiteral("Укажите тип заявителя!");
    return {};
}

// A statement's row values by column name.
struct Row {
    db::Query& q;
    QVariant operator()(const char* column) const { return q.value(QString::fromLatin1(column)); }
    QString str(const char* column) const { return (*this)(column).toString(); }
};

// A list's column name, in any case.
bool isField(const QString& field, const char* name);
// The lines a statement's rows make, read in a transaction of their own;
// a stop request (shared/termination.h) is asked before each row.
QList<QVariantList> readLines(db::Database& database, const QString& sql, const QVariantList& params,
                              const std::function<QVariantList(const Row& r)>& line);
// A saved record's photo stored in a transaction of its own: empty, else
// `failure` and the database's text (a row another workstation holds: the
// card's busy text); a lost connection is thrown.
QString storePhoto(db::Database& database, TDMBuro::PhotoTab tab, int n, const QByteArray& jpeg,
                   const QString& failure);

// A department statement's rows (CODE, NAME, FULL_NAME, PLANT_ID); with
// fullNames a department shows FULL_NAME where it has one.
QList<Choice> departments(db::Transaction& tr, const ScopedStatement& statement, bool fullNames);
// The outside organisations (AlienOrg).
QList<Choice> alienOrgs(db::Transaction& tr);
// The enterprises of an enterprise statement (PLANT_ID, NAME).
QList<Choice> plants(db::Transaction& tr, const ScopedStatement& statement);

} // namespace whom
