#pragma once
// The employee card editor's data work without its window: the person row,
// the card row copied from the person, validity, photos and the save of
// "Записать" with its checks, questions and journal rows.
//
// A save is one transaction: the person row, the card row, doors, validity,
// photos, the journal rows and the card's AcsCommand row commit together or
// not at all, and the CardChangedNotice goes out only after the commit.
// Before writing, the save locks the person's row and the card's row and
// refuses when another workstation changed the card since the editor read
// it. Questions and refusals come before the transaction; a failure leaves
// the editor's state (mode, UID, flags) as it was.

#include "cards/cardreaderpanel.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/doormask.h"
#include "photo/pictops.h"
#include "shared/fieldtext.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace usercard
{

// Settings of section TFUserCard.
inline QString section()
{
    return QStringLiteral("TFUserCard");
}
inline QString keyNewCliTp()
{
    return QStringLiteral("NewCliTp");
}
inline QString keyNewOrg()
{
    return QStringLiteral("NewOrg");
}
inline QString keyManual()
{
    return QStringLiteral("Manual");
}

// Column lengths of the editor's fields.
namespace len
{
constexpr int Name = 64;
constexpr int Number = 32;
constexpr int SerNum = 50;
constexpr int Issued = 200; // PERSONNEL.P_ISSUED; the card row's ISSUED takes 50
constexpr int Registration = 100;
constexpr int Address = 64;
constexpr int HomePhone = 10;
constexpr int WorkPhone = 10;
constexpr int MobilePhone = 20;
constexpr int Decision = 100;
constexpr int Job = 64;
constexpr int NumProp = 15;
constexpr int CardText = 64; // CLITAB DEPAR, JOB, OFF_KD
} // namespace len

// The card's own statements; "?" stands for the parameter named.
namespace sql
{
// pID: the person's card and status as stored
inline const char* const QPersonCard = "select CLI_N, CARD_STS from PERSONNEL where USER_ID=?";
// pID: the card fields of the person row another workstation may change
inline const char* const QPersonPass =
    "select CELLPOSITION, LOST_KD, GettingDATE from PERSONNEL where USER_ID=?";
// pID: the person's card part as stored
inline const char* const QStoredCard =
    "select p.CLI_N, p.CARD_STS, c.NUM_KD, c.CODE, p.GettingDATE, c.LEVEL_KD, p.LOST_KD, p.CELLPOSITION "
    "from PERSONNEL p left join CLITAB c on c.N = p.CLI_N where p.USER_ID=?";
// The duplicate look-ups of QCheckTabN, QChTabN and QCheckTabOrg with the
// name's parts, which the message joins (a NULL part must not empty it).
// ptab, pPlant
inline const char* const QCheckTabN =
    "select F_NAME, S_NAME, M_NAME from PERSONNEL where TABN=? and PLANT_ID=?";
// ptab, pPlant, pID
inline const char* const QChTabN =
    "select F_NAME, S_NAME, M_NAME from PERSONNEL where TABN=? and PLANT_ID=? and USER_ID<>?";
// ptab, pOrg
inline const char* const QCheckTabOrg =
    "select F_NAME, S_NAME, M_NAME from PERSONNEL where NUM=? and ORG_ID=?";
} // namespace sql

// A text of the person row: as stored when its field was left as loaded
// (Fields::kept; a stored NULL as a null text), else fromField.
struct Fields;
QString personText(const Fields& f, const char* column, const QString& fromField);
// The person row's kept columns (PersonRow::kept): the fields left as
// loaded, but for the other kind's number and a staff member's job.
fieldtext::Kept keptColumns(const Fields& f, bool staff);

// The first character of the trimmed text in upper case, the rest as typed.
QString capitalized(const QString& text);

// A validity time typed as "hh:nn" (shared/timefield.h), an empty box
// midnight; none when the text is no time.
std::optional<QTime> readExpiryTime(const QString& text);

// The shown picture (photo/pictops.h).
using photo::Picture;

// The editor's fields as the operator left them.
struct Fields {
    int cliKind = -1; // the chosen type (CLITYPES.CLI_KIND); -1 none
    QString fName, sName, mName;
    std::optional<int> plantId; // none: the plant field is empty
    std::optional<int> depId;
    std::optional<int> jobId;
    QString jobText; // the profession as shown
    std::optional<int> orgId;
    QString alJob;  // free-text job of an outside employee
    QString number; // ETabN as typed
    QDate dateBrs;
    QString serNum, issued;
    QDate issueDay;
    QString registration, address, homePhone, workPhone, mobilePhone, decision;
    int status = -1; // the status index; -1 none shown
    QDate gettingDate;
    int level = 1;
    int lost = 0;
    QString numProp;
    QString cardHex; // ECHex
    QDate expDate;   // DEExp
    QString expTime; // METime as shown
    // The person row's texts the operator left as loaded, by PERSONNEL
    // column: written back as stored (NULL, line breaks, blanks and length
    // included), and copied into the card row as the card's column takes it.
    QHash<QString, QVariant> kept;

    // What the card operations read besides (the save does not).
    QString indication;        // of the chosen type: "1" staff, "0" outside, empty: none
    QString typeName;          // the chosen type as shown
    int plantFirm = 0;         // FIRM_ID of the chosen plant, 0 none
    QString depName;           // the department as shown
    QString orgName;           // the organisation as shown
    QString cardDec;           // ECDec
    QString blockCaption;      // BBBlock's caption
    QList<bool> doorTicks;     // the door list's ticks, in DOORSTAB order
    QString maskOld;           // the door list's MaskOld
    cards::ReaderInput reader; // the reader group
    Picture picture;           // the shown picture
};

// The card fields of the person row as the editor read them: the pass
// number, the count of lost cards and the issue date.
struct PersonPass {
    QString cellPosition;
    QString lost;
    QDate gettingDate;
    bool operator==(const PersonPass&) const = default;
};
PersonPass readPersonPass(db::Transaction& tr, int uid);

// The editor's state around one person.
struct State {
    bool NewCard = true; // add mode: the person is not stored yet
    int UID = 0;
    int CliN = 0;
    int CliTp = -1;
    bool FDoor = false;
    bool FExp = false;
    bool FPhoto = false;
    bool FLevel = false;
    CardSnapshot shown;                  // the card as the editor read it (cliN 0: none)
    std::optional<PersonPass> shownPass; // the person's pass fields as read; none: not checked
    bool FBlack = false;                 // the person is on the black list
};

// The door list as the editor shows it.
struct DoorList {
    QList<Door> doors;
    QList<bool> ticks;
    QString maskOld;
};

// The type as CLITYPES has it.
struct UserType {
    QString indication; // "1" staff, "0" outside organisation
    QString name;       // KIND_OPIS
};
std::optional<UserType> readUserType(db::Transaction& tr, int cliKind);

// The writes shared with the card operations, in the caller's transaction.
// UpdateUserData: the PERSONNEL row of state.UID from the fields (the type
// Tp is the indication, PP the plant) and event 15 when the type changed.
void UpdateUserData(db::Transaction& tr, const CardDesk& env, const Fields& f, const State& state, int Tp,
                    int PP);
// UpdateCard: the card row of state.CliN from the fields; Frm the firm.
void UpdateCard(db::Transaction& tr, const Fields& f, const State& state, int Tp, int Frm);
// DatExpireCard: the card's validity row replaced by expDate at the typed
// time, and event 6.
void DatExpireCard(db::Transaction& tr, const CardDesk& env, const Fields& f, const State& state);
// SavePhoto: the person's stored photo := bytes, and event 3.
void SavePhoto(db::Transaction& tr, const CardDesk& env, const Fields& f, const State& state,
               const QByteArray& bytes);

// What the save changed in the editor's fields and door list.
struct SaveResult {
    bool saved = false;
    bool levelBack = false; // the level field was put back
    QString maskOld;        // the door list's new MaskOld when saved
};

// "Записать": the checks, questions and the save as described above; the
// presets NewCliTp and NewOrg go into the session's settings file (none:
// not written). The
// fields take the capitalised names, the plant of an outside employee (0)
// and a refused level; the state takes the new UID, mode, type and cleared
// flags on success only. A lost connection passes as db::Error.
SaveResult BBSaveClick(const CardDesk& env, Fields& f, State& state, const DoorList& doors,
                       const Picture& picture);

// The card part of the editor as stored (the card shown again after a card
// operation).
struct StoredCard {
    int cliN = 0;
    QString hex, dec; // empty without a card
    int status = 0;
    QDate gettingDate;
    int level = 1;
    int lost = 0;
    QString passNumber;
};
// None when the person is not stored (uid 0) or has no row.
std::optional<StoredCard> readStoredCard(db::Transaction& tr, int uid);

// What a card operation hands back to the editor; the parts left empty stay
// as shown.
struct CardView {
    bool focusDec = false; // manual entry without a code: only the focus into EDec
    // The card part to show; the rest (photo, validity, pass number, doors,
    // the card as shown) is then loaded as stored.
    std::optional<StoredCard> card;
    bool expiryCleared = false; // the validity fields emptied before loading
    bool typeStored = false;    // the chosen type and photo are now stored
    // Into empty fields only.
    QString number; // ETabN
    QDate birth;    // DEBrs
    QDate issueDay; // DEIsDat
    // After the load: the pass number, and level and count of a card gone.
    std::optional<QString> passNumber;
    std::optional<int> level;
    std::optional<int> lost;
    bool doorsEditable = false; // the door list may be changed
};

// The stored card part of person uid to show; an empty view after a failed
// read (told through the desk).
CardView storedView(CardDesk& desk, int uid);

// The editor as its card operations see it: its fields and state, and one
// way back. The window is the one implementation.
class Editor
{
public:
    virtual ~Editor() = default;
    virtual Fields fields() const = 0;
    virtual State state() const = 0;
    virtual void showCard(const CardView& view) = 0;
};

// The texts of the save.
QString staleCardText();
QString saveErrorText(const QString& databaseText);
QString timeErrorText();
QString dateErrorText(const QString& text);
// The same naming the field: "… в поле "CAPTION"".
QString dateErrorText(const QString& text, const QString& caption);

// The texts of the fields as the database can hold them (composed in
// place): the refusal naming the first field it cannot, empty when all fit.
// Every key that writes the fields (save, issue, replacement) runs it first.
QString checkTexts(Fields& f, bool staff);
// The part of it the journal rows name: the three names and the number
// (TABN of staff, NUM otherwise), each within its column.
QString checkNameTexts(QString& fName, QString& sName, QString& mName, QString& number, bool staff);

} // namespace usercard
