#pragma once
// A person's card history as the viewer TFViewHist shows it: the card-issue
// periods (HIST_PCARD) and the operator-action journal rows (HIST_USER).
// Only the built-in administrator (operator 1) changes periods; adding and
// deleting need a superadmin besides. Every change is checked here, not only
// by the grid, and committed at once in a transaction of its own; a change
// the database refuses leaves the row as it was.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct TOperatorSession;
class IMessages;

namespace db
{
class Database;
}

namespace cardhist
{

// pID: QViewHist, with the code of the card row of CLI_N (none: null)
inline const char* const QViewHist =
    "select h.HIST_ID, h.USER_ID, h.CLI_N, h.DATE_START, h.CARD_STS, h.DATE_END, h.REASON, h.CELLPOSITION, "
    "h.FIO_OPER, h.FIO_OPER_END, c.CODE, c.NUM_KD from HIST_PCARD h left join CLITAB c on c.N = h.CLI_N "
    "where h.USER_ID=? order by h.DATE_START";
// pID: QWork
inline const char* const QWork = "select DT, COD_EVENT, EVENT_, FIO_OPER, NUM_KD, FIO_USER, UIN, COMM "
                                 "from HIST_USER where USER_ID=? order by DT, CODE";
// The columns the viewer changes. An update sets the changed ones
// ("COL=?") where HIST_ID=? and every one still holds its loaded value
// ("COL is not distinct from ?").
inline const char* const QUpdHistColumns[] = {"CLI_N",  "DATE_START", "CARD_STS",    "DATE_END",
                                              "REASON", "FIO_OPER",   "FIO_OPER_END"};
// pHIST_ID
inline const char* const QDelHist = "delete from HIST_PCARD where HIST_ID=?";

// One period row; histId 0 for a row not stored yet.
struct Period {
    int histId = 0;
    int userId = 0;
    QVariant cliN;
    QDateTime dateStart;
    int cardSts = 0;
    QDateTime dateEnd; // null while open
    QString reason;    // "0".."3"; empty: none
    QString cellPosition;
    QString fioOper;
    QString fioOperEnd;
    QVariant code; // computed: CLITAB.CODE of the card
    QString numKd; // computed: CLITAB.NUM_KD

    bool operator==(const Period&) const = default;
};

// The grid's texts: "dd.mm.yyyy hh:nn"; the status and reason names.
QString dateText(const QDateTime& dt);
QDateTime readDate(const QString& text); // invalid when it does not read
// The refusal of a typed "с" or "по" that is not empty and does not read as
// a date; empty when both may be posted.
QString checkDates(const QString& start, const QString& end);
QStringList statusNames(); // for 0..3
QStringList reasonNames(); // for "0".."3"

QList<Period> readPeriods(db::Database& database, int uid);
// The journal rows in the grid's column order: date text, event name,
// EVENT_, FIO_OPER, NUM_KD, FIO_USER, UIN, COMM.
QList<QStringList> readWork(db::Database& database, int uid);
QStringList workTitles();
QStringList periodTitles();

// Whether the period list accepts changes at all.
bool mayEdit(const TOperatorSession& session);

// The refusals.
QString insertRefusal();
QString deleteRefusal();
QString editRefusal();

// A new row: USER_ID and FIO_OPER (the nickname) preset.
Period newPeriod(const TOperatorSession& session, int uid);

// Posts the row (inserted when histId is 0, which draws it from
// GEN_HIST_PCARD): a closed row without its closing operator gets the
// nickname. A stored row writes only the columns that differ from loaded,
// and only while the stored row still holds loaded; else "changed
// elsewhere" is refused and nothing is written. Refusals show their message
// and return false; database errors pass. The row returns as stored.
bool post(db::Database& database, const TOperatorSession& session, IMessages& messages, Period& row,
          const Period& loaded);
// The refusal of a row changed elsewhere since it was read.
QString changedElsewhereText();
// Asks "Удалить запись" and deletes; false when not deleted.
bool remove(db::Database& database, const TOperatorSession& session, IMessages& messages, int histId);

} // namespace cardhist
