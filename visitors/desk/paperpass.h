#pragma once
// The paper guest pass of both guest desks: a numbered one-time pass
// instead of a card. The desk still needs a guest card held (the card is
// not touched). The pass's number (GEN_BP_NUM), its CARDLOG row ("NoCard",
// the number as CARDCODE), the request's completion and use (or the list
// desk's visitor, Pass::inTransaction) and the record's photo are written in
// one transaction; then the copy of Template_GuestCard.xls is filled and its
// range "A1:E16" printed. The spreadsheet application is the desk's, started
// hidden on the first pass and asked to quit when the desk closes
// (printing::ReleaseKind::Quit). The working copy has a name of its own and
// is deleted on every path; nothing is written when the template, the
// application or the copy fails, and nothing is printed when the journal
// fails. Values are always bound.

#include "cards/papercopy.h"
#include "visitors/desk/guestdesk.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class IClock;
class IMessages;
struct TOperatorSession;

namespace guestpaper
{

QString templateName(); // "Template_GuestCard.xls"
QString templatePath(const QString& exeDir);
// The working copy's name: ExeDir + "Временный пропуск_" + the surname
// without the characters a file name may not hold, a unique tail, ".xls".
QString copyPrefix(const QString& exeDir, const QString& surname);

QString issuedText(); // "Бумажный пропуск выдан."
QString startTimeText();
QString endTimeText();
QString periodText(); // the list desk: an end before the start
QString blankQuestion();
QString blankDigitsText();

// The blank number typed: none when empty; refused (false) when it is not
// digits only or does not fit the column.
bool readBlank(const QString& typed, std::optional<int>* blank);

// The printed cells, (row, column) of the first sheet.
struct Cell {
    int row = 0;
    int column = 0;
    QString text;
};
struct PassView {
    QString number;
    QDateTime start, end;
    QString fio;         // (7, 3)
    QString passport;    // (9, 4)
    QString destination; // (10, 3); empty: left as it is
};
QList<Cell> cells(const PassView& view);
QString printArea(); // "A1:E16"

// The printing and the outcome as every paper pass has them.
using papercopy::defaultPrinter;
using papercopy::Issued;
using papercopy::Printer;
using papercopy::Printing;

// What a desk gives its pass.
struct Pass {
    guestdesk::HeldCard card; // must be held; not touched
    int reason = guestdesk::ReasonRequest;
    int recordN = 0;
    // The desk by request: the request locked, checked again, completed and
    // marked used in the pass's transaction; its destination, enterprise and
    // the destination's name on the pass come from that row.
    std::optional<guestdesk::RequestUse> request;
    // The list desk: its visitor found, updated or registered in the pass's
    // transaction; returns the record's N (replaces recordN).
    std::function<int(db::Transaction& tr)> inTransaction;
    guestdesk::Photo photo;
    TDMBuro::PhotoTab photoTab = TDMBuro::PhotoTab::Request;
    guestdesk::Journal journal; // blank included
    PassView view;              // number set here
    QString surname;            // for the copy's name
};

// From the template on (every message shown): the template looked for, the
// application started, the copy made and opened, the journal written, the
// cells filled, the range printed, the copy saved, closed and deleted.
Issued issue(CardDesk& desk, Printing& printing, const Pass& pass);

// What the desk by request gives its paper pass.
struct RequestPaper {
    guestdesk::HeldCard card;
    std::optional<guestdesk::Request> request;
    guestdesk::Typed typed; // endDate/endTime, and:
    QDate startDate;
    QTime startTime; // null: the box holds no time
    QString blank;
    guestdesk::Photo photo;
};
// BBImitClick of the desk by request without its window: the refusals, the
// blank-number question, the black-list check, then issue().
Issued issueByRequest(CardDesk& desk, Printing& printing, const RequestPaper& in,
                      const blacklist::HitWindow& hits);

} // namespace guestpaper
