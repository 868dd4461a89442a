#pragma once
// Vehicle passes ended on a card that goes to someone else, in the caller's
// transaction (its card change): each open pass of the card is returned now
// by this operator and computer and journalled (event 11, "plate make"),
// then every vehicle bound to the card is unbound. Nothing happens when no
// vehicle holds the card. Values are always bound.
//
// Two forms: the employee card windows end the passes with a comment
// appended to COMM; the vehicle card issue asks first (askEndAutoCard) and
// then ends them with COMM_RETURN.

#include <QString>

class IClock;
class IMessages;
struct TOperatorSession;

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace autopass
{

namespace sql
{
// DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, KPP_RETURN, COMM, pCode
inline const char* const QReturn = "update CARDLOG_AUTO set DT_RETURN=?, FIO_OPER_RETURN=?, COMP_RETURN=?, "
                                   "KPP_RETURN=?, COMM=? where CODE=?";
} // namespace sql

// The comment an ended vehicle pass gets: "Изъят в связи с выдачей сотруднику."
// (tp 1) or "... сотруднику сторонней организации." (tp 0).
QString endAutoComment(int Tp);
// The employee form: comm appended to each pass's comment (cut to 255).
// Returns the passes ended.
int EndAutoCard(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                const QString& hexCode, const QString& comm);

// The vehicle form's question: empty when nothing is to be asked (no vehicle
// holds the card, or the card has no open pass).
QString endAutoCardQuestion(db::Transaction& tr, int cliN);
// Asks it; true = go on (also when there was nothing to ask).
bool askEndAutoCard(db::Database& database, IMessages& messages, int cliN);
// The vehicle form: COMM_RETURN "Изъят в связи с выдачей другому
// тр.средству.". Returns the passes ended.
int EndAutoCard(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                const QString& hexCode);

} // namespace autopass
