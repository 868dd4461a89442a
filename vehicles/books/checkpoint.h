#pragma once
// The checkpoint of a computer: the NUM of the first KPP row whose
// upper-cased COMP is the upper-cased host name; empty when there is none.

#include <QString>

namespace db
{
class Database;
}

namespace checkpoint
{

namespace sql
{
// pComp
inline const char* const QFKpp = "select NUM from KPP where UPPER(COMP)=?";
} // namespace sql

QString checkpointOf(db::Database& database, const QString& hostName);

} // namespace checkpoint
