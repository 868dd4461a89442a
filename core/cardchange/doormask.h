#pragma once
// Door masks: the doors of DOORSTAB and a card's set of allowed doors.
//
// A mask is 64 bytes, one bit a door: the bit of door N is N minus the
// smallest N of DOORSTAB (the first door), in byte bit/8, counted from the
// low bit. A gap in the door numbers leaves bits that belong to no door. A
// door whose bit is 512 or more has no place in a mask: in the blob form it
// can never be allowed (the door list shows it disabled), in the row form it
// is a row like any other. A null, empty or short blob denies every door it
// does not reach; a mask is always written as 64 bytes, byte for byte.
//
// A card's doors are kept either as one CLIDOORACCESS blob (blob form) or,
// when the ACS has USRDOORACCESS (TOperatorSession::HasUsrDoorAccess), as one
// row a door (row form). The default masks (department, staffing position,
// outside organisation, guest) are blobs in both forms.

#include <QByteArray>
#include <QList>
#include <QString>

class IClock;
struct TOperatorSession;

namespace db
{
class Transaction;
}

// Statements of the card's doors; "?" stands for the named parameter.
namespace doorsql
{
// pcli
inline const char* const QDelDoor = "delete from CLIDOORACCESS where CLI_N=?";
// pcli, pdoors
inline const char* const QInsDoors = "insert into CLIDOORACCESS (CLI_N, DOORS) values (?, ?)";
// pCli
inline const char* const QDelDoors = "delete from USRDOORACCESS where CLI_N=?";
// pCli, pDoor
inline const char* const QInsDoor = "insert into USRDOORACCESS (CLI_N, DOORN) values (?, ?)";
} // namespace doorsql

// One DOORSTAB row.
struct Door {
    int n = 0;
    QString name;   // OPIS
    int firmId = 0; // 0 when null
};

namespace doormask
{

constexpr int Bytes = 64;
constexpr int Bits = Bytes * 8;

// The doors in ascending N (TMainDM.QDoor).
QList<Door> readDoors(db::Transaction& tr);

// The bit of door n for the first door first; -1 when it has none (below
// first or 512 and more).
int bitOf(int n, int first);
bool testBit(const QByteArray& mask, int bit);
// Sets a bit of a 64-byte mask (grown to 64 bytes when shorter).
void setBit(QByteArray& mask, int bit);

// The doors of a list as ticks, one per door, from a stored blob.
QList<bool> ticksFromBlob(const QList<Door>& doors, const QByteArray& blob);
// The 64-byte blob of the ticked doors. Throws std::invalid_argument when a
// ticked door has no bit.
QByteArray blobFromTicks(const QList<Door>& doors, const QList<bool>& ticks);

// The text mask of ticks: one "1" or "0" a door.
QString textMask(const QList<bool>& ticks);

// A card's doors as read.
struct CardDoors {
    QList<bool> ticks; // one a listed door
    QString maskOld;   // the text mask as read; empty for a missing or empty blob
};
// Reads card cliN's doors in the given form.
CardDoors readCard(db::Transaction& tr, const QList<Door>& doors, int cliN, bool rowForm);
// Replaces card cliN's stored doors by the ticked ones.
void writeCard(db::Transaction& tr, const QList<Door>& doors, const QList<bool>& ticks, int cliN,
               bool rowForm);

} // namespace doormask

// Whom the journal rows of a mask change name.
struct DoorJournalSubject {
    int uid = 0;     // the person
    QString hexCode; // the card code as the editor shows it
    QString fio;     // see personName
    QString uin;     // the personnel-number field
};
// The name from its parts (shared/personname.h).
QString personName(const QString& f, const QString& s, const QString& m);

// Writes the ticked doors as card cliN's doors in tr and, when the text mask
// differs from maskOld, the journal rows of the change in the same tr: event
// 4 "изменение маски турникетов пользователя", then one row a changed door in
// list order. Returns the new text mask (the next maskOld).
QString SetDoors(db::Transaction& tr, const TOperatorSession& session, const IClock& clock,
                 const QList<Door>& doors, const QList<bool>& ticks, int cliN, const QString& maskOld,
                 const DoorJournalSubject& subject);
