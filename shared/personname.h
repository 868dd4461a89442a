#pragma once
// A person's name as the lists, pickers, questions and journal rows show it,
// built from its parts in this one place: surname, first name and
// patronymic, each trimmed, a missing (NULL or blank) part left out, the
// others joined by single blanks. Statements read the parts; a name joined
// in SQL with || is NULL as a whole when one part is NULL.

#include <QString>
#include <QVariantList>

namespace personname
{

QString full(const QString& fName, const QString& sName, const QString& mName);
// The same of three columns of a row read, the surname at `first`.
QString full(const QVariantList& row, int first);
// The same rule as a select expression over three columns (given as the
// statement names them: "p.F_NAME"), for the grids that read their rows
// lazily and show the name as a column of the statement.
QString sql(const QString& fName, const QString& sName, const QString& mName);

} // namespace personname
