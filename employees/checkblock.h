#pragma once
// The start-up pass over blocked cards (TFMain.CheckBlock): a card at level
// 32 whose holder's status still says issued (1) or blocked with delay (3)
// and whose validity has passed gets its final block: the holder's status 2,
// the card's open periods closed and a blocked period opened. Nothing in
// the ACS tables changes, so no command row is written.
//
// Each card is its own unit: its card and person rows are locked and read
// again, its writes commit together, and a failure leaves that card as it
// was while the cards before it stay done. A card another starting
// workstation holds is skipped, not the start-up.

#include "shared/db.h"

#include <QDateTime>
#include <QList>

#include <functional>

class IClock;

namespace checkblocksql
{
inline const char* const QSelBlock =
    "select c.N, p.USER_ID, p.CARD_STS, e.EXPDATETIME from CLITAB c "
    "join PERSONNEL p on p.CLI_N = c.N join CLI_EXPIRE e on e.CLI_N = c.N "
    "where c.LEVEL_KD = 32 and p.CARD_STS in (1, 3)";
// The open periods, read once when a card is due (HIST_PCARD has no index
// on CLI_N).
inline const char* const QOpenHist = "select HIST_ID, CLI_N from HIST_PCARD where DATE_END is null";
// pN
inline const char* const QLockCard = "select LEVEL_KD from CLITAB where N=? with lock";
// pID
inline const char* const QLockPerson = "select CLI_N, CARD_STS from PERSONNEL where USER_ID=? with lock";
// pCli
inline const char* const QExpire = "select EXPDATETIME from CLI_EXPIRE where CLI_N=?";
// pCARD_STS, pUSER_ID
inline const char* const QUpdSts = "update PERSONNEL set CARD_STS=? where USER_ID=?";
// pDat, pFio, pHist
inline const char* const QEndHistById =
    "update HIST_PCARD set DATE_END=?, REASON=null, FIO_OPER_END=? where HIST_ID=? and DATE_END is null";
// pDat, pFio, pUser, pCli: the holder's own periods of the card
inline const char* const QEndHistByUser = "update HIST_PCARD set DATE_END=?, REASON=null, FIO_OPER_END=? "
                                          "where USER_ID=? and CLI_N=? and DATE_END is null";
inline const char* const QGenHist = "select gen_id(GEN_HIST_PCARD, 1) as NV from RDB$DATABASE";
// HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER
inline const char* const QHist = "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER) "
                                 "values (?, ?, ?, ?, ?, ?)";
} // namespace checkblocksql

namespace checkblock
{

// "истечение срока действия": the closing and opening operator of the pass.
QString operText();
QString progressCaption(); // "Идет проверка на истечение срока действия карт ..."

struct Progress {
    // Called once, before the walk, only when rows exist.
    std::function<void(const QString& caption, int maximum)> start;
    std::function<void()> step;
    // Called when the walk ends, also on an error, when start was called.
    std::function<void()> end;
};

struct Outcome {
    int read = 0;    // rows of QSelBlock
    int blocked = 0; // cards given their final block
    int skipped = 0; // cards another workstation held
};

// The pass. Throws the first database error after rolling back the card in
// hand; the cards before it stay done.
Outcome CheckBlock(db::Database& database, const IClock& clock, const Progress& progress = {});

} // namespace checkblock
