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

#include "core/cardchange.h"
#include "core/doormask.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

class IClock;
class IMessages;
class IniFile;
struct TOperatorSession;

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
constexpr int Issued = 50;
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
} // namespace sql

// The first character of the trimmed text in upper case, the rest as typed.
QString capitalized(const QString& text);

// A validity time typed as "hh:nn": hours from characters 1-2, minutes from
// 4-5, blanks of the input mask ignored, a part that is not a number 0. None
// when a number is out of 00:00-23:59.
std::optional<QTime> readExpiryTime(const QString& text);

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
};

// The door list as the editor shows it.
struct DoorList {
    QList<Door> doors;
    QList<bool> ticks;
    QString maskOld;
};

// The shown picture: the bytes of a JPEG it was read from, or a bitmap to
// convert (JPEG quality 85).
struct Picture {
    QImage image;
    QByteArray jpeg;
};
// The bytes to store for a picture; throws std::runtime_error when it cannot
// be converted.
QByteArray pictureBytes(const Picture& picture);

// The type as CLITYPES has it.
struct UserType {
    QString indication; // "1" staff, "0" outside organisation
    QString name;       // KIND_OPIS
};
std::optional<UserType> readUserType(db::Transaction& tr, int cliKind);

// What a save needs of the workstation.
struct Env {
    db::Database& database;
    const TOperatorSession& session;
    const IClock& clock;
    IMessages& messages;
    NoticeSender send;
    IniFile* ini = nullptr; // NewCliTp and NewOrg; none: not written
};

// The writes shared with the card operations, in the caller's transaction.
// UpdateUserData: the PERSONNEL row of state.UID from the fields (the type
// Tp is the indication, PP the plant) and event 15 when the type changed.
void UpdateUserData(db::Transaction& tr, const Env& env, const Fields& f, const State& state, int Tp, int PP);
// UpdateCard: the card row of state.CliN from the fields; Frm the firm.
void UpdateCard(db::Transaction& tr, const Fields& f, const State& state, int Tp, int Frm);
// DatExpireCard: the card's validity row replaced by expDate at the typed
// time, and event 6.
void DatExpireCard(db::Transaction& tr, const Env& env, const Fields& f, const State& state);
// SavePhoto: the person's stored photo := bytes, and event 3.
void SavePhoto(db::Transaction& tr, const Env& env, const Fields& f, const State& state,
               const QByteArray& bytes);
// LoadPhoto: the card's PHOTOS and PHOTOS_BIG become the person's stored
// photo.
void LoadPhoto(db::Transaction& tr, int UID, int CliN);
// ClearPhoto: the card's photos deleted.
void ClearPhoto(db::Transaction& tr, int CliN);

// What the save changed in the editor's fields and door list.
struct SaveResult {
    bool saved = false;
    bool levelBack = false; // the level field was put back
    QString maskOld;        // the door list's new MaskOld when saved
};

// "Записать": the checks, questions and the save as described above. The
// fields take the capitalised names, the plant of an outside employee (0)
// and a refused level; the state takes the new UID, mode, type and cleared
// flags on success only. A lost connection passes as db::Error.
SaveResult BBSaveClick(const Env& env, Fields& f, State& state, const DoorList& doors,
                       const Picture& picture);

// The texts of the save.
QString staleCardText();
QString saveErrorText(const QString& databaseText);
QString timeErrorText();
QString dateErrorText(const QString& text);

} // namespace usercard
