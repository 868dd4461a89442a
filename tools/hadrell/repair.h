#pragma once
// The card-issue history repair after the ACS was reloaded into a new
// database and its cards renumbered: every employee of the new database
// whose card (PERSONNEL.CLI_N > 0) now has another code than the card they
// held in the old database is pointed to the card with the old code, and
// each employee is left with one open period (HIST_PCARD) for the card held.
//
// Codes: a missing card or a NULL CODE reads as 0; old code 0 means no old
// card (history check only). Of several new cards with the old code the
// lowest N is taken.
// A re-pointing after which a card would have two holders is left out (and
// listed), and so is every re-pointing onto the card that employee keeps, so
// cards swapped between employees are still repaired. An employee whose old
// code is not in the new database holds nobody back: when the card pointed
// to goes to the employee whose code it holds, the pointer is cleared (no
// card, status 0) and its open periods of that card closed; listed either
// way. The plan is one linear pass.
// Periods close at D 00:00 and open at D 04:48 by "переиндексация"; a D
// before the start of an open period it would close is refused, nothing
// written.
//
// One run is one card change on the new database: the changed employees'
// rows locked, every write, one AcsCommand row per card whose holder changes,
// committed together or not at all. The old database is only read. A stop
// request (shared/termination.h) is asked between rows read, employees
// planned, locked and written: StopRequested, and nothing stays.

#include "shared/progress.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class CardChange;
class IClock;

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace hadrell
{

namespace sql
{
// the employees with a card, in list order
inline const char* const QPers =
    "select USER_ID, F_NAME, S_NAME, M_NAME, TABN, CLI_N, CARD_STS from PERSONNEL "
    "where CLI_N > 0 order by F_NAME, S_NAME, USER_ID";
// old database: each employee's card code in one pass
inline const char* const QFCard =
    "select p.USER_ID, c.CODE from CLITAB c inner join PERSONNEL p on p.CLI_N=c.N";
// the new database's card codes
inline const char* const QCards = "select N, CODE from CLITAB";
// the open periods
inline const char* const QOpenHist = "select USER_ID, CLI_N from HIST_PCARD where DATE_END is null";
// pN, pID
inline const char* const QUpdPers = "update PERSONNEL set CLI_N=? where USER_ID=?";
// pID: the employee lets go of a card that is someone else's
inline const char* const QReleasePers =
    "update PERSONNEL set CLI_N=null, CARD_STS=0, GettingDATE=null where USER_ID=?";
} // namespace sql

// FIO_OPER and FIO_OPER_END of what the repair writes.
QString operName();
// "Дата перезаливки БД не может быть больше сегодняшней!"
QString futureDateText();
// The text refusing date d because an open period of employee it would close
// started at start, after d 00:00.
QString earlyDateText(const QDate& d, const QString& employee, const QDateTime& start);
// The text refusing date d: none when d is today or earlier.
std::optional<QString> dateRefusal(const QDate& d, const IClock& clock);

struct Employee {
    int userId = 0;
    QString fName, sName, mName;
    int cliN = 0;
    int status = 0; // CARD_STS, NULL as 0

    bool operator==(const Employee&) const = default;
};

// What the databases hold, read once.
struct Snapshot {
    QList<Employee> employees;         // QPers order
    QHash<int, qint32> oldCodes;       // USER_ID -> code in the old database
    QHash<int, qint32> codeByN;        // new CLITAB: N -> CODE
    QHash<qint32, int> lowestNByCode;  // new CLITAB: CODE -> lowest N
    QSet<QPair<int, int>> openPeriods; // (USER_ID, CLI_N) of open periods
};

enum class Fix {
    None,     // codes agree (or no old card) and the period is open
    History,  // all own open periods closed, one for the card opened
    NotFound, // the old code is not in the new database
    Repoint,  // pointed to the card with the old code
    LeftOut,  // the card with the old code would have two holders
    Released, // NotFound, and the card pointed to goes to its code's employee
};

struct Step {
    Employee employee;
    qint32 oldCode = 0;
    Fix fix = Fix::None;
    int target = 0;      // the card pointed to (Repoint, LeftOut)
    qint32 heldCode = 0; // the code of the card pointed to before
};

// The plan for every employee of the snapshot, in its order; a stop request
// is asked while it plans.
QList<Step> plan(const Snapshot& s);
// The list line of a step; empty for Fix::None.
QString listLine(const Step& step);

Snapshot readSnapshot(db::Transaction& newTr, db::Transaction& oldTr);

// Plans and writes the repair in change (not committed); the list lines.
// The progress starts with the count of employees, a step after each.
QStringList repair(CardChange& change, db::Database& oldDb, const QDate& d, const Progress& progress);

// The whole run: the date checked (Refusal with futureDateText(), or
// earlyDateText() once the periods are read), one card
// change on newDb repaired and committed; the list lines. Throws after
// rolling back (StopRequested on a stop request).
QStringList run(db::Database& newDb, db::Database& oldDb, const QDate& d, const IClock& clock,
                const Progress& progress);

} // namespace hadrell
