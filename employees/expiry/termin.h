#pragma once
// The card expiry report: card holders whose card expires within a number
// of days or has expired, in one of three groups scoped by the operator's
// enterprise; its Excel list; and the extension of a card's expiry, with
// the unblocking of a blocked card. Each extended card is one card change:
// unblock, expiry, period and journal rows and the AcsCommand row commit
// together and the notice goes out after the commit.

#include "core/cardchange/changesequence.h"
#include "shared/db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class IClock;
struct TOperatorSession;
namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace terminsql
{
// The selection line (1) and the order line (last) are replaced; the
// period's bounds are the last two parameters of the selection.
inline QStringList QTerm()
{
    return {
        QStringLiteral(
            "select p.F_NAME, p.S_NAME, p.M_NAME, p.TABN, p.NUM, p.CLI_N, p.INDICATION, p.DEPARTMENT_ID, "
            "p.ORG_ID, p.CLI_KIND, p.USER_ID, p.PLANT_ID, c.LEVEL_KD, c.DEPAR, c.CELLPOSITION, c.NUM_KD, "
            "e.EXPDATETIME, t.KIND_OPIS, pl.NAME as PLANT_NAME from PERSONNEL p "
            "join CLITAB c on c.N = p.CLI_N join CLI_EXPIRE e on e.CLI_N = p.CLI_N "
            "left join CLITYPES t on t.CLI_KIND = p.CLI_KIND left join PLANTS pl on pl.PLANT_ID = p.PLANT_ID "
            "where p.CLI_N <> 0"),
        QString(), QStringLiteral("and e.EXPDATETIME between ? and ?"),
        QStringLiteral("order by p.F_NAME, p.S_NAME, p.M_NAME")};
}
// pSts, pLevel, pID
inline const char* const QUpdSts = "update PERSONNEL set CARD_STS=?, LEVEL_KD=? where USER_ID=?";
// pCli
inline const char* const QHolder = "select USER_ID, LEVEL_KD from PERSONNEL where CLI_N=?";
} // namespace terminsql

namespace termin
{

enum Group { Staff = 0, Outside = 1, AllUsers = 2 };

// The group's caption on the radio button.
QString groupCaption(Group group);

// The selection line of a group for the operator, and its parameters.
struct Selection {
    QString line;
    QVariantList params;
};
Selection selection(Group group, const TOperatorSession& session);

// The period's bounds: "истекает в течение" days from now to the end of
// today plus days; expired: from the zero date up to now.
struct Period {
    QDateTime from;
    QDateTime to;
};
Period period(bool expired, int days, const QDateTime& now);
constexpr int MinDays = 1;
constexpr int MaxDays = 200;
constexpr int DefaultDays = 3;

// The order line of a click on a column; empty when the column does not sort.
QString orderBy(const QString& field);

struct Row {
    int userId = 0;
    int cliN = 0;
    QString FIO; // surname, first name, patronymic
    QString TN;  // TABN for own staff, else NUM
    QString TABN;
    QString NUM_KD;
    QDateTime expires;
    QVariant level;
    QString DEPAR;
    QString typeName;
    QString plantName;
};

QList<Row> read(db::Transaction& tr, Group group, bool expired, int days, const TOperatorSession& session,
                const QDateTime& now, const QString& order = {});

// The date the extension dialog proposes: today plus 365 days.
QDate proposedDate(const QDate& today);
// A new expiry must lie after today.
bool dateAccepted(const QDate& chosen, const QDate& today);
QString dateRefusedText(); // "Дата должна быть больше сегодняшней!"

// Extends one card to newDate at midnight; with unblock, a card at level 32
// is unblocked first. The card and its holder are read again under lock;
// Refusal when the card changed hands, db::Error after the rollback.
void extend(db::Database& database, const NoticeSender& send, const TOperatorSession& session,
            const IClock& clock, const Row& row, const QDate& newDate, bool unblock);

// Extends each row in turn; a card that fails is left as it was, its error
// goes to failed (the Russian text to show) and the run goes on; a lost
// connection ends the run, thrown for the caller to tell once.
void extendAll(db::Database& database, const NoticeSender& send, const TOperatorSession& session,
               const IClock& clock, const QList<Row>& rows, const QDate& newDate, bool unblock,
               const std::function<void(const QString& text)>& failed,
               const std::function<void()>& step = {});

// The Excel list; step is called once a row. A new workbook made through
// officerun::addAndFill: a stop request closes it unfinished.
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<Row>& rows,
                                               Group group, bool expired, int days,
                                               const std::function<void()>& step = {});

} // namespace termin
