#pragma once
// The permanent vehicle card editor's operations on the card it holds, with
// no window: save, block, unblock and annul. Each needs the right letter "H",
// asks its question first and then runs one card change through the runner
// of cards/: the card locked as the editor shows it (plate in F_NAME, level,
// issue moment, pass number), so a card annulled or reissued elsewhere is
// refused with nothing written; the card's rows and journal rows; one
// command row; the notice after the commit. The card's owner enterprise is
// 0 or the operator's own unless he is a superadmin. The shown state (level,
// scheme, pass number) follows a commit only. Values are always bound.

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "shared/fieldtext.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace db
{
class Transaction;
}

namespace vehiclecard
{

// The card as the editor shows it (CliN, OldNum, OldLvl, OldS, OldT).
struct Shown {
    int cliN = 0;
    QString plate;    // the plate stored on the card
    int level = 0;    // the level stored on the card
    QString scheme;   // the scheme's name stored on the card
    QString number;   // the pass number stored on the card
    QString hex;      // the card code shown ("Код карты, hex:")
    QString mark;     // the make shown, for the journal
    QDateTime issued; // the issue moment stored on the card (DATE_KD)
};

// What the lock compares: the plate and the level the editor shows.
CardSnapshot snapshot(const Shown& shown);
// Locks the card as the editor shows it: plate and level, and under the
// same lock the issue moment and the pass number, so a card reissued
// elsewhere to the same plate at the same level is refused (the unit's
// stale-card text) with nothing written.
void lockShown(CardChange& change, const Shown& shown);
// "plate make" of the journal rows.
QString journalVehicle(const Shown& shown);

// The validity the editor typed: date, "hh:nn", and the tenant when the
// organisation is one.
struct Validity {
    QDate date;
    QString time;
    std::optional<int> tenant; // AlienOrg.ORG_ID
};
// The date dialog of an ended lease: its text and the date offered; the
// date it closed with.
using AskDate = std::function<QDate(const QString& text, const QDate& offered)>;

// The moment typed: the date with the time; none when the time does not
// convert ("25:99").
std::optional<QDateTime> typedEnd(const QDate& date, const QString& time);
// The tenant's lease end replaces the typed moment; an ended lease (today on
// or after it) asks a date, today + 365 offered, taken at midnight. None
// when the typed time does not convert and no lease replaces it.
std::optional<QDateTime> validityEnd(db::Transaction& tr, const Validity& v, const QDate& today,
                                     const AskDate& askDate);
QString leaseEndedText(const QString& tenantName);
QString badTimeText(const QString& time);
// A "Действителен до:" text that is no date.
QString badDateText(const QString& text);

// The editor's fields a save stores.
struct Edit {
    QString plate;  // as typed; compared upper-cased
    QString number; // the pass number
    QString owner;
    QString f, i, o; // the driver's surname, first name, patronymic
    QString org;     // the tenant's or partner's name; empty: none
    QString mark;    // the make
    int schemeCode = 0;
    QString scheme;   // its name; empty: none chosen
    QByteArray doors; // the scheme's ticked doors as a 64-byte mask
    QString reason, comm, passport;
    std::optional<int> cliKind;
    int level = 1;
    int firmId = 0;
    QString time;         // the validity's time as typed, named when it does not convert
    fieldtext::Kept kept; // the texts left as loaded (vehicleeditor::Preset::stored)
};

// The editor's own texts under the text rule (shared/fieldtext.h), each
// named by its box and composed in place; the refusal of the first one that
// the card row, the vehicle book or the pass journal cannot hold, empty when
// all can. Issue and save check them before anything is looked up by them.
struct Texts {
    QString* plate;
    QString* owner;
    QString* f;
    QString* i;
    QString* o;
    QString* passport;
    QString* comment;
    QString* reason;
    QString* scheme = nullptr; // the chosen scheme's name, as the card's column takes it
};
QString textRefusal(const Texts& t);

// The driver as M_NAME keeps it: surname, first name, and the patronymic
// only with a first name.
QString driverName(const QString& f, const QString& i, const QString& o);
// The plate typed differs from the stored one (case aside).
bool plateChanged(const Shown& shown, const QString& plate);

QString noCardText();
QString plateChangedText();
QString noSchemeText();
QString noRightText();
QString writeErrorText(const QString& databaseText);
QString annulErrorText(const QString& databaseText);

// "Записать": the card row, the validity (event 6, on every save), the
// doors when the scheme changed (event 4), event 5 when the level changed.
// end: the validity as validityEnd gave it (none: the save fails with
// badTimeText, nothing written).
// True when saved; shown then follows what was stored.
bool save(CardDesk& desk, Shown& shown, const Edit& edit, const std::optional<QDateTime>& end);

// "Заблокировать": level 32, event 5. True when blocked.
bool block(CardDesk& desk, Shown& shown);
// "Разблокировать": the scheme's level (cardfree::unblockLevel: none, 0 or
// 32 give 1), event 5. The level given back, none when not unblocked.
std::optional<int> unblock(CardDesk& desk, Shown& shown, int schemeCode, const QString& scheme);

// "Аннулировать": every open pass of the card closed (whatever the vehicle
// binding), the vehicles unbound, the card a free card of the transport
// type with its pass number kept, event 11. True when annulled (the editor
// then clears its fields).
bool annul(CardDesk& desk, const Shown& shown, std::optional<int> transportType, const QString& kpp);

} // namespace vehiclecard
