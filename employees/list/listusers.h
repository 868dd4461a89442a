#pragma once
// The employee list: its statement over the view ListUsers (rights line,
// filter, order), the shown columns computed from a row, the search, the
// deletion of a person and the spreadsheet list. Every value an operator
// typed or chose is bound as a parameter; the statement text only ever holds
// fixed clauses and the operator's own enterprise number from the login.

#include "core/cardchange/changesequence.h"
#include "shared/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class IClock;
struct TOperatorSession;

namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace listusers
{

// --- the statement ---------------------------------------------------------

// The line between "from ListUsers" and the order line for the operator's
// letters S and I, superadmin flag and enterprise; empty when none. An
// operator who is not superadmin and has neither letter is kept to his
// enterprise, as with both letters.
QString rightsLine(const TOperatorSession& session);

// "select *", "from ListUsers", the rights line when there is one, the order.
QStringList baseStatement(const QString& rightsLine);
inline QString baseOrder()
{
    return QStringLiteral("order by F_Name, S_Name");
}

// A statement as lines with the values of its "?" in order.
struct Statement {
    QStringList lines;
    QVariantList params;
    QString sql() const { return lines.join(u'\n'); }
    bool operator==(const Statement&) const = default;
};

// A condition of the filter: text with "?" and the values to bind.
struct Condition {
    QString text;
    QVariantList params;
};

// The base statement with the filter's condition joined in: a three-line
// statement gets "from ListUsers where " + condition, one with a rights
// line gets " and " + condition after it. An empty condition gives the
// base statement back.
Statement withFilter(const QStringList& base, const Condition& condition);

// The order line for a click on the title of the column showing field
// (computed fields as the grid names them: FIO, TN, DEP, NJob, Status,
// Plant); the last line of the statement is replaced with it.
QString sortLine(const QString& field);
Statement withSort(Statement statement, const QString& field);

// --- the filter ------------------------------------------------------------

// What the filter dialog holds.
struct FilterState {
    enum DepMode { DepNone = -1, ByDepartment = 0, ByOrganisation = 1 };
    enum TipMode { TipNone = -1, ByType = 0, AllStaff = 1, AllOutside = 2 };
    enum UserMode { AllUsers = 0, Blocked = 1, BlockedDelayed = 2, WithPass = 3, WithoutPass = 4 };

    int RGDep = DepNone;
    QVariant dep; // DEPARTMENT.CODE
    bool ChIn = false;
    QVariant org; // AlienOrg.ORG_ID
    bool RBPlant = false;
    QVariant plant; // PLANT_ID
    int RGTip = TipNone;
    QVariant tip; // CLI_KIND
    bool ChLevel = false;
    int SLevel = 0;
    bool ChCard = false;
    QDate DE1;
    QDate DE2;
    int RGUser = AllUsers;
};

// The department and the codes of its branch (TDMFirm::FindDepChild).
using DepChildren = std::function<QList<int>(int dep)>;

// The filter's condition (SRes): the conditions in their order, the first
// alone and each later one after " and "; empty when nothing is chosen.
Condition buildSRes(const FilterState& state, const DepChildren& children);

// The comma list of TDMFirm::FindDepChild as numbers.
QList<int> parseCodes(const QString& commaList);

// --- the shown columns -----------------------------------------------------

// A row of the view by column name (upper-case, as Firebird gives them).
using Row = QVariantMap;

bool isStaff(const Row& row); // INDICATION read as the number 1
QString FIO(const Row& row);
QString TN(const Row& row);
QString DEP(const Row& row);
QString NJob(const Row& row);
QString statusText(const QVariant& cardSts);
bool blackListed(const Row& row);

// --- the search ------------------------------------------------------------

// The search dialog's entries.
struct FindState {
    bool ChFld = false;
    int field = 0; // 0 surname, 1 number, 2 work, 3 home, 4 mobile phone
    QString value;
    bool ChCard = false;
    QString hex;
    qint64 dec = 0; // the typed code, signed or unsigned; 0: none
};

constexpr int NFNone = 255;
// The field a search by these entries looks at (NF).
int nfOf(const FindState& find);
// True when row matches the entries for search field nf.
bool matches(int nf, const FindState& find, const Row& row);
// The information shown when nothing is found.
QString notFoundText(int nf, bool firstSearch);
// The entries' own warning; empty when they may be searched.
QString findWarning(const FindState& find);

// --- deletion --------------------------------------------------------------

QString deleteQuestion(const QString& fio);
QString deleteErrorText(const QString& reason);
QString notSuperAdminText();
QString personGoneText();

// Deletes person userId in one card change: the card the person's row holds
// now is freed (level 32, photos gone, journal row 11, command row),
// history and photo go, journal row 2 is written and the person row is
// deleted; everything commits together and the card's notice goes out after
// the commit. Refusal for an operator who is not superadmin and for a person
// who is gone; database errors after the rollback.
void deleteUser(db::Database& database, const TOperatorSession& session, const IClock& clock,
                const NoticeSender& send, int userId);

// --- the spreadsheet list ------------------------------------------------------

// The ten cells of one person as the list writes them.
QVariantList exportLine(const Row& row);
// Every row of the statement as export lines, read in a transaction of its
// own.
QList<QVariantList> readExportRows(db::Database& database, const Statement& statement);

// Adds a workbook and fills its first sheet: title, header row, the block of
// rows in one write, the moment, formats and landscape. Showing it is the
// caller's; a stop request closes it unfinished (officerun::addAndFill).
std::unique_ptr<printing::Workbook> exportUsers(printing::Spreadsheet& excel, const QList<QVariantList>& rows,
                                                const QDateTime& now);

} // namespace listusers
