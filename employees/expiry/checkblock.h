#pragma once
// The start-up pass over blocked cards (TFMain.CheckBlock): a card at level
// 32 whose holder's status still says issued (1) or blocked with delay (3)
// and whose validity has passed gets its final block: the holder's status 2,
// the card's open periods closed and a blocked period opened. Nothing in
// the ACS tables changes, so no command row is written.
//
// Each card is its own unit: one statement checks it again under the lock of
// its holder's row and writes it whole or not at all; a failure leaves that
// card as it was while the cards before it stay done (committed). A card
// another starting workstation holds is skipped, not the start-up. A stop
// request (shared/termination.h) between two cards commits the cards done
// and throws StopRequested.

#include "shared/db.h"
#include "shared/progress.h"

#include <QDateTime>
#include <QList>
#include <QString>

class IClock;

namespace checkblocksql
{
inline const char* const QSelBlock = "select c.N, p.USER_ID, p.CARD_STS, e.EXPDATETIME from CLITAB c "
                                     "join PERSONNEL p on p.CLI_N = c.N join CLI_EXPIRE e on e.CLI_N = c.N "
                                     "where c.LEVEL_KD = 32 and p.CARD_STS in (1, 3)";
// The open periods, read once when a card is due (HIST_PCARD has no index
// on CLI_N).
inline const char* const QOpenHist = "select HIST_ID, CLI_N, USER_ID from HIST_PCARD where DATE_END is null";
// One card's final block as one statement, so that it is written whole or
// not at all: the holder's status, guarded by what the look-up saw (the
// holder, status 1 or 3, level 32, validity passed; the update also locks
// the person row every card change locks); the open periods closed (by
// card when another person has one open, else by the holder's index); the
// blocked period opened with the holder's pass number, by the one period
// insert (cardrows::sql::periodInsert). done is 1 when written, 0 when no
// longer due.
// pUser, pCli, pDat, pFio, pByCard
QString QBlockCard();
} // namespace checkblocksql

namespace checkblock
{

// "истечение срока действия": the closing and opening operator of the pass.
QString operText();
QString progressCaption(); // "Идет проверка на истечение срока действия карт ..."

struct Outcome {
    int read = 0;    // rows of QSelBlock
    int blocked = 0; // cards given their final block
    int skipped = 0; // cards another workstation held
};

// The pass. Throws the first database error after rolling back the card in
// hand; the cards before it stay done. Only when rows exist the progress is
// captioned (progressCaption()) and started with their count; a step a row,
// and the end once the walk ends, also on an error.
Outcome CheckBlock(db::Database& database, const IClock& clock, const Progress& progress = {});

} // namespace checkblock
