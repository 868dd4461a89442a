#pragma once
// The guest cards of the operator's firms without a window: the list's
// statement (scoped by firm, bound) and its order, the search in it, the
// Excel list, marking a card lost, and the editor's operations: reading a
// card, saving it, changing its pass number, its passages and withdrawing
// it.
//
// Mark lost, save and withdrawal are card changes: the card is locked as it
// was shown, written, touched and its notice sent after the commit; the
// number change locks and writes the card without a command row. Rights
// and the firm rule are checked in each operation: the list's letter F, the
// editor's D or W, a superadmin for the number; a card of another firm than
// 0 and the operator's own is refused unless he is a superadmin.

#include "cards/printrequest.h"
#include "cards/runner.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/doormask.h"
#include "shared/fieldtext.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

struct TOperatorSession;
namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace guestcardsql
{
// The list (QGCard): the where line (1) is replaced by scope(), the order
// line (last) by orderBy().
inline QStringList QGCard()
{
    return {QStringLiteral("select c.N, c.CODE, c.NUM_KD, c.NUMBER_, t.KIND_OPIS, c.LEVEL_KD, c.F_NAME, "
                           "c.S_NAME, c.M_NAME, c.DEPAR, (select first 1 p.NAME from PLANTS p where "
                           "p.FIRM_ID = c.FIRM_ID order by p.PLANT_ID) as PLANT_NAME, c.FIRM_ID, c.CLI_KIND, "
                           "c.OFF_KD from CLITAB c join CLITYPES t on t.CLI_KIND = c.CLI_KIND"),
            QStringLiteral("where (t.INDICATION='4')"), QStringLiteral("order by c.CODE")};
}
// The guest types (QGTp, QCliTp)
inline const char* const QGTp =
    "select CLI_KIND, KIND_OPIS from CLITYPES where INDICATION='4' order by KIND_OPIS";
// pN
inline const char* const QFirm = "select FIRM_ID, CLI_KIND from CLITAB where N=?";
// pPlant
inline const char* const QPlantFirm = "select FIRM_ID from PLANTS where PLANT_ID=?";
// pCli
inline const char* const QExpire = "select EXPDATETIME from CLI_EXPIRE where CLI_N=?";
// pCli
inline const char* const QCardPhoto = "select PHOTO from PHOTOS where CLI_N=?";
// QMove: pCli, from, to; the event line (3) chosen by permits
inline QStringList QMove(bool permits)
{
    return {QStringLiteral("select l.N, l.DT, l.EV_N, l.POBJ_N, l.CLI_TEXT, (select first 1 d.OPIS from "
                           "DOORSTAB d where d.SNSN = l.POBJ_N order by d.N) as DOOR from LOGTAB l"),
            QStringLiteral("where (l.CLI_N=?)"), QStringLiteral("  and (l.DT between ? and ?)"),
            permits ? QStringLiteral("  and EV_N in (7,8,9,10,166,167)")
                    : QStringLiteral("  and EV_N in (7,8,166,167)"),
            QStringLiteral("order by l.DT, l.N")};
}
} // namespace guestcardsql

namespace guestcards
{

// Columns of QGCard, in its order.
enum Column {
    cN,
    cCode,
    cNumKd,
    cNumber,
    cType,
    cLevel,
    cFName,
    cSName,
    cMName,
    cDepar,
    cPlant,
    cFirmId,
    cCliKind,
    cOffKd
};
// The grid's columns: QGCard's columns shown, in grid order, and titles.
QList<int> gridColumns();
QStringList gridTitles();
// The titles of the Excel list: a two-row title ("Код карты|dec") in two
// lines of its cell.
QStringList sheetTitles();

// The where line and its values for the operator: every guest card for a
// superadmin, firms 0 and his own, or firm 0 without a firm.
std::pair<QString, QVariantList> scope(const TOperatorSession& session);
// The whole list statement for an order field (a QGCard column).
QString statement(const QString& whereLine, int orderColumn);
// The order line of a click on a column (cCode if the column has none).
QString orderBy(int column);

// The firm rule of a card's FIRM_ID.
bool firmAllowed(const TOperatorSession& session, int firmId);

// The list's search (TFFindCard): by surname (begins with, case ignored),
// by hexadecimal NUM_KD or by decimal CODE.
struct Search {
    bool byName = false;
    QString name;
    bool byHex = false;
    QString hex;
    qint32 code = 0;
};
// A row of QGCard (values in its column order) the search finds.
bool matches(const QVariantList& row, const Search& search);
QString nameNotFoundText(); // "Посетитель с такой фамилией не найден!"
QString cardNotFoundText(); // "Карта не найдена!"

// The Excel list: A1 the title, row 3 the titles, from row 4 one row a
// card, every cell text; the workbook is returned unsaved.
std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QStringList& titles,
                                               const QList<QStringList>& rows);

// "Пропуск": the print request of a card; none without a card.
std::optional<cards::PrintCardRequest> printRequest(int cliN);

// A card as the list shows it (the row and the snapshot to lock).
struct ListCard {
    CardSnapshot shown;
    qint32 code = 0;
    int firmId = 0;
    std::optional<int> cliKind;
    QString number;
    int level = 0;
    QString fName, sName, mName, depar;
    fieldtext::Kept stored; // F_NAME, S_NAME, M_NAME, DEPAR, NUMBER_ as read
};
ListCard listCard(db::Transaction& tr, const QVariantList& row);

QString lostQuestion(); // "Отметить карту как утерянную (неисправную)?"
// Marks the card lost after the question: level 32, the lost card's name,
// names and number null; its command row and notice.
cards::Outcome markLost(CardDesk& desk, const CardSnapshot& shown);

// What ManualCreate shows of a card.
struct CardExtras {
    QByteArray photo;  // PHOTOS; empty when none
    QDateTime expires; // CLI_EXPIRE; invalid when none
    QList<bool> ticks; // the doors listed
};
CardExtras readExtras(db::Transaction& tr, int cliN, const QList<Door>& doors, bool rowForm);

// The editor's names: trimmed, the first letter upper-cased, the rest as typed.
QString capitalised(const QString& name);

struct Plant {
    int id = 0;
    QString name;
    int firmId = 0;
};
// The enterprises the operator may choose (TDMOper.QMyPlant).
QList<Plant> readPlants(db::Transaction& tr, const QString& sql, const QVariantList& params);

struct SaveInput {
    CardSnapshot shown;
    QString fName, sName, mName; // as typed
    QString number;
    QString depar;
    fieldtext::Kept kept;       // the texts left as loaded
    std::optional<int> cliKind; // none: no type chosen
    QString typeName;
    std::optional<int> plantId; // none: the operator's own
    int level = 1;
    QDate expDate;
    QString expTime;
    bool fDoor = false;
    QList<Door> doors;
    QList<bool> ticks;
    bool fPhoto = false;
    QByteArray photo; // JPEG written with fPhoto
};
struct SaveResult {
    cards::Outcome outcome = cards::Outcome::Cancelled;
    bool edited = false; // FEdit: the list reads again
    CardSnapshot after;  // the card as saved
};
// Saving ("Записать"): the checks, then one card change; "Запись выполнена."
SaveResult save(CardDesk& desk, const SaveInput& in);

// "Изменить": the number of a superadmin's dialog written, the type's
// counter adjusted; "Номер пропуска изменен."
cards::Outcome changeNumber(CardDesk& desk, const CardSnapshot& shown, int cliKind, const QString& oldNumber,
                            const QString& newNumber);

// Passages ("Выбрать события").
struct Passage {
    QDateTime dt;
    int ev = 0;
    QString door;
    QString cliText;
};
// The start or end of the period: the date with the typed time, midnight
// when it does not read.
QDateTime periodMoment(const QDate& date, const QString& time);
QList<Passage> passages(db::Transaction& tr, int cliN, const QDateTime& from, const QDateTime& to,
                        bool permits);
QString eventWord(int ev);

QString withdrawQuestion(); // "При изъятии гостевая карта будет заблокирована. Выполнить изъятие?"
// "Изъять" of the editor after its question: the card's latest card row
// closed at now when open, the card blocked by its N all the same.
cards::Outcome withdrawCard(CardDesk& desk, const CardSnapshot& shown, qint32 code, const QString& nameGuest);

} // namespace guestcards
