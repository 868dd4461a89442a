#pragma once
// The paper vehicle pass: the journal row under a number of its own
// (GEN_AUTO_BP_NUM, drawn also when printing fails afterwards), and the
// pass printed from a working copy of Template_AutoCard.xls in the program
// folder. The spreadsheet application is the window's, started on the first
// pass and released when the window closes. The working copy exists only
// while the pass is filled and printed: it is closed and deleted on every
// path. Values are always bound.

#include "cards/papercopy.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/desk/deskrules.h"

#include <QDateTime>
#include <QString>

#include <optional>

class IClock;
class IMessages;
struct TOperatorSession;

namespace db
{
class Database;
}

namespace paperpass
{

// What the tab gives, checked and in name case.
struct Input {
    QString plate, mark;
    QString f, i, o;
    QString owner, trailer, reason, comment;
    std::optional<double> brutto, netto, pack;
    std::optional<int> partnerCode;
    QString partnerName;
    QString purpose; // the destination's name, empty when none
    QDateTime start, end;
    QString schemeName;
    QString blank; // the form number typed
    int plant = 0;
    QString kpp;
};

// The journal row of a pass numbered number (TP "0", no card).
TDMAuto::LogAuto journalRow(const Input& in, const QString& number, const TOperatorSession& session,
                            const QDateTime& now);
// Draws the number and writes the row in a transaction of its own; throws
// what the database threw, with nothing written.
QString writeJournal(db::Database& database, const Input& in, const TOperatorSession& session,
                     const IClock& clock);

// The template and the working copy of a plate.
QString templatePath(const QString& exeDir);
QString copyPath(const QString& exeDir, const QString& plate);

// The printing and the outcome as every paper pass has them.
using papercopy::defaultPrinter;
using papercopy::Issued;
using papercopy::Printer;
using papercopy::Printing;

// Steps from the template on: the template looked for, the application
// started, the copy made and opened, the journal row written, the cells
// filled and the range printed; every message shown. view's number is set
// here.
Issued issue(db::Database& database, const TOperatorSession& session, const IClock& clock,
             IMessages& messages, Printing& printing, const Input& in, desk::PaperPassView view);

} // namespace paperpass
