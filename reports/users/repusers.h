#pragma once
// The system users report ("Отчет о пользователях системы"): the card holders
// of CLITAB (not free, lost or guest cards, N above 1) in a new workbook,
// chosen by mode (0 alphabetical, 1 by department, 2 one department, 3 one
// enterprise), optionally one card type and the holders of one door; the
// columns A to N of the ticked boxes and one column a door.
//
// Row 1 the title, row 3 the headers, data from row 4; numbers as numbers,
// issue and expiry dates as date values shown "dd.mm.yy hh:nn"; the unticked
// boxes' columns deleted right to left before the rows are written (only the
// kept columns are written and formatted). Every value is bound.

#include "core/office/reportmodule.h"

#include <QStringList>

struct Door;

namespace repusers
{

// The fourteen column boxes.
enum Box {
    ChNumb,
    ChFIO,
    ChDec,
    ChHex,
    ChJob,
    ChLevel,
    ChMask,
    ChDat,
    ChExp,
    ChDep,
    ChTip,
    ChPasp,
    ChAddr,
    ChPhone
};
constexpr int BoxCount = 14;
using Boxes = QList<bool>; // by Box

struct Request {
    int mode = 0;
    QString depText;     // mode 2
    QString plantText;   // mode 3
    QVariant plantFirm;  // mode 3: the enterprise's FIRM_ID; null: no owner
    bool byType = false; // ChTp
    QVariant type;       // CLI_KIND; null: none chosen
    QString typeText;
    bool byDoor = false; // ChDoor
    QVariant door;       // DOORSTAB.N; null: none chosen
    QString doorText;
    Boxes boxes = Boxes(BoxCount, true);
};

struct Prepared {
    QString refusal;    // empty: the report runs
    bool error = false; // the refusal is an error box (else a warning)
    Boxes boxes;        // after the steps that tick or untick boxes
    QString title;
    QString sql;
    QVariantList params;
};

// Steps 1 to 7: the checks, the boxes, the title and the statement.
Prepared prepare(const Request& request, const TOperatorSession& session, const QString& guestName);

// The column headers A to N.
QStringList headers();
// The column letters deleted for the unticked boxes, right to left.
QStringList deletedColumns(const Boxes& boxes);

struct User {
    QVariantList cells; // A to N, then one a door when door columns exist
};

// The users of a prepared statement with their cells; with a door filter
// only the holders of that door. start gets the number of selected users.
QList<User> collect(db::Transaction& tr, const Prepared& prepared, const Request& request,
                    const QList<Door>& doors, bool rowForm, const std::function<void(int total)>& start = {},
                    const std::function<void()>& step = {});

// Lays the users out in a new workbook of excel, the rows and their looks
// in blocks. A stop request is asked between the blocks and after the
// last step; it closes the unfinished workbook unsaved (StopRequested goes
// on).
std::unique_ptr<printing::Workbook> toWorkbook(printing::Spreadsheet& excel, const Prepared& prepared,
                                               const QList<User>& users, const QList<Door>& doors);

// The report in a renewed office: toWorkbook, then ending (the progress
// window goes) and the office shown, also when the report fails. Null when
// the office did not start (nothing told). A stop request closes the
// unfinished workbook and releases the office (StopRequested goes on), so
// no half-made report stays with the operator.
std::unique_ptr<printing::Workbook> make(printing::ExcelTemplateReport& excel, const Prepared& prepared,
                                         const QList<User>& users, const QList<Door>& doors,
                                         const std::function<void()>& ending = {});

} // namespace repusers
