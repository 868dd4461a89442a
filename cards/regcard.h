#pragma once
// Registering physical cards in CLITAB and telling what the card table
// knows of a card. A registration is one card change: the card row (and a
// new card's expiry row), the journal row and the card's AcsCommand row
// commit together, and the notice goes out after the commit. NUM_KD is
// always the code's 8 upper-case hexadecimal digits, however it was typed.

#include "core/cardchange/changesequence.h"
#include "shared/db.h"

#include <QDate>
#include <QList>
#include <QString>

class IClock;
struct TOperatorSession;

namespace regcardsql
{
// CODE, NUM_KD, F_NAME, DATE_BRS, DATE_KD, ISSUEDAY
inline const char* const QRegCard =
    "insert into CLITAB (N, CODE, NUM_KD, LEVEL_KD, BLOCK, F_NAME, DATE_BRS, DATE_KD, ISSUEDAY, CLI_KIND, "
    "FIRM_ID) values (0, ?, ?, 32, 0, ?, ?, ?, ?, 1, 0) returning N";
// CODE, NUM_KD, F_NAME, pN
inline const char* const QChangeCard =
    "update CLITAB set CODE=?, NUM_KD=?, F_NAME=?, CLI_KIND=1, LEVEL_KD=32, LOST_KD='0', S_NAME='', "
    "M_NAME='', NUMBER_='', DEPAR='', JOB='', SERNO='', ISSUED='', H_ADDR='', PURPOSE='' where N=?";
// F_NAME of a lost card
// The lost cards at level 32 that nobody holds, lowest code first.
inline const char* const QBreakCard = "select N from CLITAB c where F_NAME=? and LEVEL_KD=32 and not exists "
                                      "(select 1 from PERSONNEL p where p.CLI_N = c.N) order by CODE";
} // namespace regcardsql

namespace regcard
{

// A new card's validity: today at midnight plus one calendar year (29
// February gives 28 February of the next year).
QDateTime newCardExpiry(const QDate& today);

struct Request {
    qint32 code = 0; // the card code (CLITAB.CODE)
    int nCli = 0;    // replace mode: N of the faulty card; 0 registers
};

enum class Outcome {
    Registered, // the code is in CLITAB now
    Known,      // a card with this code exists; nothing was written
};

struct Result {
    Outcome outcome = Outcome::Known;
    int cliN = 0;        // the card written
    bool reused = false; // a lost card's row was given the code
};

// Registers one code. In registration mode the lost card at level 32 with
// the lowest code is given the new code, else a new free card with its
// expiry row is inserted; in replace mode the faulty card nCli is. Throws
// Refusal (another workstation holds or changed the row) or db::Error, after
// rolling everything back; nothing is sent then.
Result registerCard(db::Database& database, const NoticeSender& send, const TOperatorSession& session,
                    const IClock& clock, const Request& request);

QString knownText(); // "Ошибка! Карта с таким кодом уже зарегистрирована!"
QString failurePrefix(); // "Ошибка при регистрации карты! "
// Replace mode: the faulty card still has a holder.
QString heldText();
QString zeroCodeText(); // code 0 names no card

// What the card table knows of the card with this code ("Тест").
QString testCard(db::Transaction& tr, qint32 code);

} // namespace regcard
