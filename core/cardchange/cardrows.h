#pragma once
// One writer per card row kind, each in the caller's transaction: the card
// row (CLITAB) with its level, the card-issue period (HIST_PCARD), the
// validity (CLI_EXPIRE) and the photos (PERSONNEL_PHOTOS of the person,
// PHOTOS and PHOTOS_BIG of the card).
//
// Texts are cut to their columns here, so a long text is stored shortened,
// never refused. An empty optional, an invalid date and (in a period) an
// empty text write NULL. Where one operation writes many cards (the group
// load, the pushes), a writer class prepares its statements once and is
// reused per card; the free functions write one row.

#include "core/cardchange/cardmodel.h"
#include "shared/fieldtext.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

namespace db
{
class Query;
class RowBatch;
class Transaction;
} // namespace db

namespace cardrows
{

namespace sql
{
// F_NAME, S_NAME, M_NAME, NUMBER_, DEPAR, JOB, CLI_KIND, DATE_BRS, LEVEL_KD,
// LOST_KD, DATE_KD, SERNO, ISSUED, ISSUEDAY, H_ADDR, H_PHONE, W_PHON,
// REGISTRATION, OFF_KD, CELLPOSITION, FIRM_ID, pN
inline const char* const QGetCard =
    "update CLITAB set F_NAME=?, S_NAME=?, M_NAME=?, NUMBER_=?, DEPAR=?, JOB=?, CLI_KIND=?, DATE_BRS=?, "
    "LEVEL_KD=?, LOST_KD=?, DATE_KD=?, SERNO=?, ISSUED=?, ISSUEDAY=?, H_ADDR=?, H_PHONE=?, W_PHON=?, "
    "REGISTRATION=?, PURPOSE='', OFF_KD=?, BLOCK=0, CELLPOSITION=?, FIRM_ID=? where N=?";
// The vehicle card row (a CLITAB row of the transport type):
// NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, H_ADDR, REGISTRATION,
// ISSUED, CLI_KIND, LEVEL_KD, DATE_KD, CELLPOSITION, FIRM_ID, pN
inline const char* const QEdCard =
    "update CLITAB set NUMBER_=?, F_NAME=?, S_NAME=?, M_NAME=?, DEPAR=?, JOB=?, H_PHONE=?, H_ADDR=?, "
    "REGISTRATION=?, ISSUED=?, CLI_KIND=?, LEVEL_KD=?, DATE_KD=?, CELLPOSITION=?, FIRM_ID=? where N=?";
// The same without plate and issue moment:
// NUMBER_, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, H_ADDR, REGISTRATION, ISSUED,
// CLI_KIND, LEVEL_KD, CELLPOSITION, FIRM_ID, pN
inline const char* const QUpdCli =
    "update CLITAB set NUMBER_=?, S_NAME=?, M_NAME=?, DEPAR=?, JOB=?, H_PHONE=?, H_ADDR=?, REGISTRATION=?, "
    "ISSUED=?, CLI_KIND=?, LEVEL_KD=?, CELLPOSITION=?, FIRM_ID=? where N=?";
// The free card of the transport type, NUMBER_, CELLPOSITION and FIRM_ID kept:
// F_NAME, S_NAME, M_NAME, DEPAR, JOB, CLI_KIND, DATE_BRS, LEVEL_KD, LOST_KD,
// DATE_KD, SERNO, ISSUED, ISSUEDAY, H_ADDR, H_PHONE, W_PHON, REGISTRATION,
// OFF_KD, pN
inline const char* const QAnnul =
    "update CLITAB set F_NAME=?, S_NAME=?, M_NAME=?, DEPAR=?, JOB=?, CLI_KIND=?, DATE_BRS=?, LEVEL_KD=?, "
    "LOST_KD=?, DATE_KD=?, SERNO=?, ISSUED=?, ISSUEDAY=?, H_ADDR=?, H_Phone=?, W_PHON=?, REGISTRATION=?, "
    "PURPOSE='', OFF_KD=?, BLOCK=0 where N=?";
// pL, pN
inline const char* const QLevel = "update CLITAB set LEVEL_KD=? where N=?";
// The one period insert: the new HIST_ID from GEN_HIST_PCARD, then values
// for USER_ID, CLI_N, DATE_START, CARD_STS, DATE_END, REASON, CELLPOSITION,
// FIO_OPER, FIO_OPER_END (parameters, or an execute block's variables).
QString periodInsert(const QString& values);
// pCli, pCli, pDat: the card's validity row replaced (run as one execute
// block, for one card or several)
inline const char* const QExp =
    "delete from CLI_EXPIRE where CLI_N=?; insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, ?)";
// pDat, pCli
inline const char* const QUpdExp = "update CLI_EXPIRE set EXPDATETIME=? where CLI_N=?";
// A guest card issued: pL, pDT, pPurpose, pN
inline const char* const QGuestCard = "update CLITAB set LEVEL_KD=?, DATE_KD=?, PURPOSE=? where N=?";
// pF, pS, pM, pN
inline const char* const QGuestNames = "update CLITAB set F_NAME=?, S_NAME=?, M_NAME=? where N=?";
// pDepar, pN
inline const char* const QGuestDepar = "update CLITAB set DEPAR=? where N=?";
// pPhoto, pID
inline const char* const QUpdPersonPhoto = "update PERSONNEL_PHOTOS set PHOTO=? where USER_ID=?";
// pID, pPhoto
inline const char* const QInsPersonPhoto = "insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (?, ?)";
// pCli
inline const char* const QDelCliPhoto = "delete from PHOTOS where CLI_N=?";
// pCli
inline const char* const QDelBigPhoto = "delete from PHOTOS_BIG where CLI_N=?";
// pCli, pPhoto
inline const char* const QInsCliPhoto = "insert into PHOTOS (CLI_N, PHOTO) values (?, ?)";
// pCli, pPhoto
inline const char* const QInsBigPhoto = "insert into PHOTOS_BIG (CLI_N, PHOTO) values (?, ?)";
// pPhoto, pCli
inline const char* const QUpdCliPhoto = "update PHOTOS set PHOTO=? where CLI_N=?";
// pPhoto, pCli
inline const char* const QUpdBigPhoto = "update PHOTOS_BIG set PHOTO=? where CLI_N=?";
// The guest card blocked when its pass is withdrawn: pL, pName, pN
inline const char* const QUpdLevel =
    "update CLITAB set LEVEL_KD=?, F_NAME=?, S_NAME='', M_NAME='', DEPAR='', "
    "JOB='', PURPOSE='' where N=?";
// A guest card marked lost: F_NAME, LEVEL_KD, pN
inline const char* const QGuestLost =
    "update CLITAB set F_NAME=?, S_NAME=null, M_NAME=null, NUMBER_=null, LEVEL_KD=? where N=?";
// The guest card editor's row: F_NAME, S_NAME, M_NAME, NUMBER_, DEPAR, CLI_KIND, LEVEL_KD, OFF_KD,
// FIRM_ID, pN
inline const char* const QGuestEditorRow =
    "update CLITAB set F_NAME=?, S_NAME=?, M_NAME=?, NUMBER_=?, DEPAR=?, "
    "CLI_KIND=?, LEVEL_KD=?, OFF_KD=?, FIRM_ID=? where N=?";
// A card's pass number: CELLPOSITION, NUMBER_ (null: kept), pN
inline const char* const QPassNumber =
    "update CLITAB set CELLPOSITION=?, NUMBER_=coalesce(?, NUMBER_) where N=?";
} // namespace sql

// Widths of the text columns written here.
namespace len
{
constexpr int Name = 64; // CLITAB F_NAME, S_NAME, M_NAME, DEPAR, JOB, OFF_KD, H_ADDR
constexpr int Number = 32;
constexpr int Phone = 10; // CLITAB H_PHONE, W_PHON
constexpr int Lost = 2;
constexpr int Passport = 50; // SERNO, ISSUED
constexpr int Registration = 100;
constexpr int CellPosition = 15; // CLITAB and HIST_PCARD
constexpr int Reason = 1;
constexpr int OperFio = 70; // FIO_OPER, FIO_OPER_END
constexpr int Purpose = 100;
} // namespace len

// The card row as a card change leaves it (QGetCard). PURPOSE becomes empty
// and BLOCK 0. The names, the passport's series and issuer and the phones
// are trimmed before they are cut.
struct CardRow {
    int cliN = 0;
    std::optional<QString> fName, sName, mName;
    std::optional<QString> number; // NUMBER_
    std::optional<QString> depar;  // the department's or organisation's name
    std::optional<QString> job;
    std::optional<int> cliKind;
    QDate birth; // DATE_BRS
    int level = 1;
    QString lost = QStringLiteral("0"); // LOST_KD
    QDate issueDate;                    // DATE_KD
    std::optional<QString> serNo, issued;
    QDate issueDay;
    std::optional<QString> hAddr, hPhone, wPhone, registration;
    std::optional<QString> typeName;     // OFF_KD: the user type's name
    std::optional<QString> cellPosition; // the pass number
    int firmId = 0;
};
void writeCard(db::Transaction& tr, const CardRow& row);

// A vehicle card row (QEdCard): the card's columns reused for vehicle data.
// The operator's texts go through the text rule (shared/fieldtext.h): a
// text the column cannot hold is refused naming the field, never cut.
// Every text is cut to its column (the journal rows keep it whole); an
// empty text, a missing type and an invalid moment write NULL.
struct VehicleCardRow {
    int cliN = 0;
    QString number;   // NUMBER_ and CELLPOSITION: the pass number
    QString plate;    // F_NAME
    QString owner;    // S_NAME
    QString driver;   // M_NAME
    QString org;      // DEPAR: the organisation the pass was issued to
    QString mark;     // JOB: the make
    QString scheme;   // H_PHONE: the passage scheme
    QString reason;   // H_ADDR
    QString comm;     // REGISTRATION
    QString passport; // ISSUED
    std::optional<int> cliKind;
    int level = 1;
    QDateTime issued; // DATE_KD
    int firmId = 0;
    fieldtext::Kept kept; // by CLITAB column: the texts left as loaded, written back as read
};
void writeVehicleCard(db::Transaction& tr, const VehicleCardRow& row);
// The same row without plate and issue moment (QUpdCli).
void updateVehicleCard(db::Transaction& tr, const VehicleCardRow& row);

// A card row written column by column: the columns given, the others
// kept (the card import writes the columns its sheet maps, or every one
// for a new holder). Values go in as given; the caller fits them to their
// columns (len).
enum class CardColumn {
    Number, // NUMBER_
    Level,  // LEVEL_KD
    CliKind,
    TypeName, // OFF_KD
    Depar,
    Job,
    FName,
    SName,
    MName,
    Birth, // DATE_BRS
    SerNo,
    Issued,
    IssueDay,
    WPhone, // W_PHON
    HPhone,
    HAddr,
};
struct ColumnValue {
    CardColumn column;
    QVariant value;
};
// Prepared once per set of columns, for many cards.
class ColumnWriter
{
public:
    explicit ColumnWriter(db::Transaction& tr);
    ~ColumnWriter();
    // Nothing is written when values is empty.
    void write(int cliN, const QList<ColumnValue>& values);

private:
    db::Transaction& m_tr;
    std::map<quint32, std::unique_ptr<db::Query>> m_queries; // by the columns' bits
};

// A vehicle card given back (QAnnul): a free card of the transport type
// (cliKind; none when not configured), level 32, dates 01.01.2000, the
// holder's columns null; NUMBER_, CELLPOSITION and FIRM_ID stay.
void annulVehicleCard(db::Transaction& tr, int cliN, std::optional<int> cliKind);

// A guest card as a guest desk issues it: level, issue moment and purpose;
// the visitor's names and organisation only when given (otherwise the
// card's own stay). Names and organisation are trimmed and go through the
// text rule (shared/fieldtext.h: refused naming the field, never cut); an
// empty one writes NULL, except S_NAME and M_NAME under holderOnly, which
// are written empty ('').
struct GuestCardRow {
    int cliN = 0;
    int level = 0;
    QDateTime issued; // DATE_KD
    QString purpose;  // "2" + request N, "1" + visitor N
    bool names = false;
    bool holderOnly = false; // with names: fName is the holder, no visitor's names
    QString fName, sName, mName;
    std::optional<QString> depar;
};
void writeGuestCard(db::Transaction& tr, const GuestCardRow& row);

// An optional text that is none when empty.
std::optional<QString> textOrNone(const QString& text);

// CLITAB.LEVEL_KD of card cliN.
void setLevel(db::Transaction& tr, int cliN, int level);
// The same, prepared once for many cards.
class LevelWriter
{
public:
    explicit LevelWriter(db::Transaction& tr);
    ~LevelWriter();
    // True when the card's row was there.
    bool write(int cliN, int level);

private:
    std::unique_ptr<db::Query> m_q;
};

// A period of HIST_PCARD inserted under the next GEN_HIST_PCARD number,
// which is returned; card 0 writes NULL.
int insertPeriod(db::Transaction& tr, const CardIssuePeriod& period);

// The validity of card cliN replaced (an invalid moment stores NULL).
void writeValidity(db::Transaction& tr, int cliN, const QDateTime& until);
// The validity of a card that has one changed; false when it has none.
bool updateValidity(db::Transaction& tr, int cliN, const QDateTime& until);
// The same two, prepared once for many cards. rows above 1: the rows
// write() replaces wait and go in that many at a time; flush() before the
// commit.
class ValidityWriter
{
public:
    explicit ValidityWriter(db::Transaction& tr, int rows = 1);
    ~ValidityWriter();
    void write(int cliN, const QDateTime& until);
    void flush();
    bool update(int cliN, const QDateTime& until);

private:
    db::Transaction& m_tr;
    int m_rows;
    std::unique_ptr<db::RowBatch> m_write;
    std::unique_ptr<db::Query> m_upd;
};

// A photo row (JPEG bytes): changed in place by update (the JPEG, then the
// key values), or added by insert (the key values, then the JPEG) when there
// is none. A row another workstation has added and not committed is a lock
// conflict (db::Error::isLockConflict()), as is one it holds. Every photo
// row, the pass bureau's included, is written through it.
void writePhotoRow(db::Transaction& tr, const char* update, const char* insert, const QVariantList& key,
                   const QByteArray& jpeg);
// The person's stored photo (JPEG bytes): the row changed, or added when
// the person has none. A photo row another workstation has added and not
// committed is a lock conflict (db::Error::isLockConflict()), as is one it
// holds; so for the card's photos below.
void savePersonPhoto(db::Transaction& tr, int userId, const QByteArray& jpeg);
// The card's photos deleted.
void clearCardPhotos(db::Transaction& tr, int cliN);
// The same JPEG as the card's small and large photo: each row replaced in
// place, or added when the card has none.
void writeCardPhotos(db::Transaction& tr, int cliN, const QByteArray& jpeg);
// The card's photos become the person's stored photo: deleted, then the
// large and the small one written when the person has a photo.
void copyPhotoToCard(db::Transaction& tr, int userId, int cliN);

// A guest card blocked again: level 32, the guest card name as holder
// (cut to its column), the other texts emptied.
void blockGuestCard(db::Transaction& tr, int cliN, const QString& nameGuest);
// A guest card marked lost: level 32, the lost card's name, names and pass
// number null; type, owner, doors and validity stay.
void markGuestLost(db::Transaction& tr, int cliN);

// The guest card editor's row: names and where from through the text rule
// (shared/fieldtext.h: refused naming the field, never cut), the pass
// number and type name cut to their columns; empty texts stored empty.
struct GuestEditorRow {
    int cliN = 0;
    QString fName, sName, mName;
    QString number; // NUMBER_
    QString depar;  // where the visitor came from
    int cliKind = 0;
    int level = 1;
    QString typeName; // OFF_KD
    int firmId = 0;
    fieldtext::Kept kept; // by CLITAB column: the texts left as loaded, written back as read
};
void writeGuestEditorRow(db::Transaction& tr, const GuestEditorRow& row);
// The pass number of card cliN (CELLPOSITION): the one writer of it alone.
// A guest card's number (NUMBER_) is its pass number too: asNumber writes
// both.
void setPassNumber(db::Transaction& tr, int cliN, const QString& passNumber, bool asNumber = false);
// A guest card's pass number (CELLPOSITION and NUMBER_).
void setGuestNumber(db::Transaction& tr, int cliN, const QString& number);

} // namespace cardrows
