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

#include <QDateTime>
#include <QList>

#include <functional>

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
// blocked period opened. done is 1 when written, 0 when no longer due.
// pUser, pCli, pDat, pFio, pByCard
inline const char* const QBlockCard =
    "execute block (u integer = ?, n integer = ?, d date = ?, fio varchar(70) = ?, bycard smallint = ?) "
    "returns (done smallint) as begin done = 0; "
    "update PERSONNEL p set p.CARD_STS = 2 where p.USER_ID = :u and p.CLI_N = :n and p.CARD_STS in (1, 3) "
    "and exists (select 1 from CLITAB c where c.N = :n and c.LEVEL_KD = 32) "
    "and exists (select 1 from CLI_EXPIRE e where e.CLI_N = :n and e.EXPDATETIME <= :d); "
    "if (row_count = 1) then begin "
    "if (bycard = 1) then update HIST_PCARD set DATE_END = :d, REASON = null, FIO_OPER_END = :fio "
    "where CLI_N = :n and DATE_END is null; "
    "else update HIST_PCARD set DATE_END = :d, REASON = null, FIO_OPER_END = :fio "
    "where USER_ID = :u and CLI_N = :n and DATE_END is null; "
    "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER) "
    "values (gen_id(GEN_HIST_PCARD, 1), :u, :n, :d, 2, :fio); done = 1; end suspend; end";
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
