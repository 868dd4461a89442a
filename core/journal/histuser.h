#pragma once
// The operator-action journal HIST_USER: writing a row, the viewer's
// statement with its filter and order, comments, and the export to a
// spreadsheet.

#include "shared/db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class IClock;
struct TOperatorSession;

namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace histuser
{

// The event codes of the journal.
enum HistUserEvent {
    heUserAdded = 1,
    heUserDeleted = 2,
    hePhotoChanged = 3,
    heTurnstileMaskChanged = 4,
    heAccessLevelChanged = 5,
    heExpiryChanged = 6,
    heBlackListed = 7,
    heBlackListRemoved = 8,
    heCardIssued = 9,
    heCardLost = 10,
    heCardReturned = 11,
    hePassNumberChanged = 12,
    heCardRegistered = 13,
    heCardMadeGuest = 14,
    heUserTypeChanged = 15,
};

// The codes in the order the filter lists them.
QList<int> HistUserEvents();
// The name of a code; empty for an unknown one.
QString HistUserEventName(int code);

// Column lengths of HIST_USER.
namespace len
{
constexpr int NUM_KD = 8;
constexpr int FIO_USER = 200;
constexpr int UIN = 32;
constexpr int AUTO_NUM = 70;
constexpr int FIO_OPER = 70;
constexpr int EVENT_ = 255;
constexpr int COMM = 255;
} // namespace len

// CODE, DT, COD_EVENT, NUM_KD, FIO_USER, UIN, USER_ID, AUTO_NUM, FIO_OPER, EVENT_, COMM
inline const char* const QInsHUser = "insert into HIST_USER (CODE, DT, COD_EVENT, NUM_KD, FIO_USER, UIN, "
                                     "USER_ID, AUTO_NUM, FIO_OPER, EVENT_, COMM) "
                                     "values (gen_id(GEN_HIST_User, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// pComm, pCode
inline const char* const QUpdComm = "update HIST_USER set COMM=? where CODE=?";

// One journal row as the caller gives it; the moment and the operator are
// added when it is written. Fill it by name:
//   histuser::Row{.CEv = heCardIssued, .UID = id, .SHex = hex, .FIO = fio}
struct Row {
    int CEv = 0;  // COD_EVENT
    int UID = 0;  // USER_ID; 0 or less writes NULL
    QString SHex; // NUM_KD
    QString FIO;  // FIO_USER
    QString UIN;
    QString NAuto; // AUTO_NUM
    QString Ev;    // EVENT_
    QString Comm;  // COMM
};

// Writes one journal row in the caller's transaction, so it is committed or
// rolled back with the change it tells of. Every text is cut to its column;
// the moment is the clock's, the operator the session's OperFio. Database
// errors reach the caller.
void InsHistUser(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, const Row& row);

// The comment column as the grid names it.
QString commentCaption();
// Sets the comment of row CODE and commits. The comment goes through the
// text rule (shared/fieldtext.h): a control character or a text longer than
// its column is refused (Refusal naming the column) with nothing written.
void setComment(db::Database& database, int code, const QString& comment);

// What the filter dialog chose.
struct ProtoFilter {
    QDateTime DN; // the period; null: none
    QDateTime DK;
    QList<int> events; // ticked codes
    QString user;      // FIO_USER
    QString card;      // NUM_KD
    QString autoNum;   // AUTO_NUM
    QString oper;      // FIO_OPER
};

// The viewer's statement: three lines, the second the condition, the last
// the order.
QStringList protoStatement();
constexpr int WhereLine = 1;
constexpr int OrderLine = 2;
inline const char* const NoFilter = "where CODE>0";

struct ProtoCondition {
    QString where;       // the second line of the statement
    QVariantList params; // the chosen values, bound in the order of the line
    QString title;       // for the window and the spreadsheet heading
};
ProtoCondition buildProtoCondition(const ProtoFilter& filter);

// The order line for a click on the grid column of that field; empty when
// the column does not sort.
QString protoOrderBy(const QString& field);

// The grid's columns in order: field and title ("group|title" under a
// common title).
struct ProtoColumn {
    const char* field;
    QString title;
};
QList<ProtoColumn> protoColumns();
// The title as shown in a single header cell: the part after "|".
QString plainTitle(const QString& title);

// The heading of the export for the viewer's title.
QString exportHeading(const QString& title);

// The rows of the viewer's statement (its lines as protoStatement() lays
// them out, params bound to the condition), one list per row in the grid's
// column order. The rows are read unsorted. Ordered by numbers and moments
// they are put in order here as the engine orders them (nulls first, moments
// to 1/10000 s); ordered by a text, the engine sorts only their CODEs.
QList<QVariantList> readProtoRows(db::Database& database, const QStringList& lines,
                                  const QVariantList& params);

// Adds a workbook and fills its first sheet with the rows (in the grid's
// column order) as the export lays them out: heading, header row, one block
// of rows, formats, landscape, the operator column removed. The workbook is
// returned; showing it is the caller's. A stop request closes it unfinished
// (officerun::addAndFill).
std::unique_ptr<printing::Workbook> exportProto(printing::Spreadsheet& excel, const QList<QVariantList>& rows,
                                                const QString& title);

// Hexadecimal card code of a decimal one: 8 upper-case digits.
QString decToHex(qint64 dec);

} // namespace histuser
