#pragma once
// The checkpoint of a computer: the NUM of the first KPP row whose
// upper-cased COMP is the upper-cased host name (TDMBuro.QFKpp); empty when
// there is none.

#include <QString>

namespace db
{
class Database;
}

namespace checkpoint
{

QString checkpointOf(db::Database& database, const QString& hostName);

} // namespace checkpoint
