#pragma once
// The registered cards without a holder (free and lost), their list with
// its filter and order, the search in it, the Excel list, and turning a
// free card into a guest card. The guest conversion is one card change:
// card row, door mask, journal row and AcsCommand row commit together and
// the notice goes out after the commit.

#include "core/cardchange/changesequence.h"
#include "shared/db.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IClock;
struct TOperatorSession;
namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace freecardsql
{
// The list: the condition line (1) and the order line (last) are replaced.
inline QStringList QFreeCard()
{
    return {QStringLiteral("select c.N, c.CODE, c.NUM_KD, c.F_NAME, c.CLI_KIND, c.NUMBER_, c.OFF_KD, "
                           "t.KIND_OPIS from CLITAB c left join CLITYPES t on t.CLI_KIND = c.CLI_KIND"),
            QStringLiteral("where c.F_NAME in (?, ?)"), QStringLiteral("order by c.CODE")};
}
// The guest card's number (keygen::drawPastKeys)
inline const char* const QGen = "GEN_GuestCard";
// CLI_KIND, OFF_KD, F_NAME, NUMBER_, FIRM_ID, pN
inline const char* const QUpd =
    "update CLITAB set CLI_KIND=?, OFF_KD=?, F_NAME=?, NUMBER_=?, FIRM_ID=? where N=?";
// pCli
inline const char* const QDelDoor = "delete from CLIDOORACCESS where CLI_N=?";
// pCli, pDoors
inline const char* const QInsDoor = "insert into CLIDOORACCESS (CLI_N, DOORS) values (?, ?)";
// OperFactors: the guest name and the guest door mask.
inline const char* const QGuest = "select NameGuest, GDOORS from OperFactors";
// The guest types and enterprises the type dialog offers.
inline const char* const QGuestTypes =
    "select CLI_KIND, KIND_OPIS from CLITYPES where INDICATION = '4' order by KIND_OPIS";
} // namespace freecardsql

namespace freecards
{

struct Item {
    int N = 0;
    qint32 CODE = 0;
    QString NUM_KD;
    QString F_NAME;
    QVariant CLI_KIND;
    QString typeName; // KIND_OPIS of CLI_KIND
};

enum class Filter { All, FreeOnly, LostOnly };
// The order line of a click on the column (CODE, NUM_KD, CLI_KIND, F_NAME).
QString orderBy(const QString& field);

// The list, filtered and ordered.
QList<Item> read(db::Transaction& tr, Filter filter = Filter::All,
                 const QString& order = QStringLiteral("order by c.CODE"));

// The row found by a search: by hexadecimal NUM_KD (typed text, padded to 8
// digits) or by decimal CODE; none when no row has it.
std::optional<int> findRow(const QList<Item>& items, bool byHex, const QString& hex, qint32 code);

// The guest settings of OperFactors.
struct GuestSettings {
    QString NGuest;   // the guest card name; "Разовый пропуск" when not set
    QByteArray SDoor; // the guest door mask (GDOORS)
};
GuestSettings readGuestSettings(db::Transaction& tr);

// TFChTpGuest's answer.
struct GuestChoice {
    int TP = 0;   // guest type CLI_KIND
    QString NTip; // its KIND_OPIS
    int Frm = 0;  // FIRM_ID of the owner enterprise, 0 when none
};

// A guest pass number: the generator value padded to 4 digits with "0".
QString guestNumber(qint64 value);

QString lostRefusedText(); // "Карту нельзя сделать гостевой, т.к. она неисправна!"

// Makes free card cliN a guest card; the pass number given. Refusal when
// the card is lost or is no longer free; db::Error after the rollback.
QString makeGuest(db::Database& database, const NoticeSender& send, const TOperatorSession& session,
                  const IClock& clock, int cliN, const GuestChoice& choice, const GuestSettings& settings);

// "Список свободных карт" in a new workbook of excel: the rows as shown,
// today's date under them. The workbook is returned unsaved.
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<Item>& items,
                                               const QDate& today);

} // namespace freecards
