#pragma once
// The permanent vehicle card editor's issue, with no window: the card last
// read becomes the card of the vehicle, driver and organisation typed. The
// operator's answers come first (the typed boxes, the organisation question,
// the validity, the scheme, the black lists, the vehicle book, the passes
// not yet withdrawn, the card's vehicle, an ended lease); the change itself
// is the desk's vehicle card issue (vehicles/desk/tempcard.h) with the
// editor's options: the card owner's firm, the level up to the ACS's
// maximum, the type of "Тип пользователя:" with its prefix, event 6 for the
// validity, a tenant's lease end as the card's validity. The window's state
// follows the result only. Values are always bound.

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "vehicles/cards/vehiclecard.h"
#include "vehicles/desk/checkcar.h"
#include "visitors/blacklist/blacklist.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vehicleissue
{

// The editor's boxes. The issue writes back what it normalises: the plate
// upper-cased, the driver in name case, the validity of an empty date, the
// card owner of an empty box, the comment of a listed plate.
struct Form {
    // the card last read (RCliN 0: none)
    CardSnapshot read;
    QString hex;
    qint32 dec = 0;
    QString cardNum; // its CELLPOSITION

    QString plate;
    int model = 0; // COD_MOD; 0: none chosen
    QString modelName;
    QString owner;
    QString f, i, o;
    QString passport;
    QString comment; // "Примечание:"
    QString reason;
    std::optional<int> tenant; // "арендатор" (AlienOrg.ORG_ID)
    QString tenantName;
    std::optional<int> partner; // "контрагент" (PARTNERS.CODE)
    QString partnerName;
    std::optional<int> plant; // "Владелец карты:"
    QDate endDate;            // "Действителен до:"; invalid: empty
    QString endTime;          // "hh:nn"
    int level = 1;
    std::optional<int> scheme; // SCHEME_KPP.CODE
    QString schemeName;
    QByteArray doors;            // the ticked doors as a 64-byte mask
    std::optional<int> userType; // "Тип пользователя:"; none: the transport type
    int transportType = 0;       // TAuto
    QString kpp;
};

// The dialogs the issue may show; each true goes on.
struct Hooks {
    blacklist::HitWindow personHits;                       // the driver listed
    std::function<bool(const QString& plate)> plateListed; // TFFAutoBL
    desk::AskMess askMess;                                 // TFMess of the vehicle book
    std::function<bool(const QString& plate, const QString& mark)> checkNoReturn;
    vehiclecard::AskDate askDate; // an ended lease
};

// What the window shows after an issue.
struct Issued {
    int cliN = 0;
    QString number;
    QDateTime moment;
    QString hex;
    qint32 dec = 0;
};

// Settings of the editor.
inline const QString Section = QStringLiteral("FVAutoCard");
inline const QString KeyScheme = QStringLiteral("Схема");

// The default validity: now + 365 days, its time of day.
QDateTime defaultEnd(const QDateTime& now);

// Steps one after another; none when refused, cancelled or failed (the
// messages shown), the issued card otherwise.
std::optional<Issued> issue(CardDesk& desk, Form& form, const Hooks& hooks);

} // namespace vehicleissue
