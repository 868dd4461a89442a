#pragma once
// Vehicle passes ended on a card: when a card given to a person still has
// vehicles bound to it, their open passes are returned now and the vehicles
// unbound, in the caller's transaction. Values are always bound.

#include <QString>

class IClock;
struct TOperatorSession;

namespace db
{
class Transaction;
}

namespace autopass
{

namespace sql
{
// DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, KPP_RETURN, COMM, pCode
inline const char* const QReturn = "update CARDLOG_AUTO set DT_RETURN=?, FIO_OPER_RETURN=?, COMP_RETURN=?, "
                                   "KPP_RETURN=?, COMM=? where CODE=?";
// pCode
inline const char* const QAutoCli = "update AUTO_BOOK set CLI_N=null where CODE=?";
} // namespace sql

// The comment an ended vehicle pass gets: "Изъят в связи с выдачей сотруднику."
// (tp 1) or "... сотруднику сторонней организации." (tp 0).
QString endAutoComment(int Tp);
// EndAutoCard: when vehicles are bound to the card, each open vehicle pass
// of the card is returned now by this operator and computer with comm
// appended to its comment (cut to 255) and journalled (event 11 with "plate
// make"); then every bound vehicle is unbound. Returns the passes ended.
int EndAutoCard(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                const QString& hexCode, const QString& comm);

} // namespace autopass
