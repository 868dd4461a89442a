#pragma once
// The rounds of the vehicle pass desk with no window. The window fills a
// form from a tab's boxes and answers the questions through hooks; the
// round checks the boxes, asks, reconciles the vehicle book and issues the
// paper pass (paperpass.h) or the card pass (tempcard.h). The form keeps
// what the round normalises (the plate upper-cased, the driver in name
// case, the comment of a listed plate, the enterprise of an empty box) for
// the window to show back. Also the card look-up of a code read, and the
// black-list check the permanent card editor's issue shares.

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "vehicles/desk/checkcar.h"
#include "vehicles/desk/paperpass.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vehicledesk
{

// Settings of the desk.
inline const QString Section = QStringLiteral("FInOutTM");
inline const QString KeyScheme = QStringLiteral("Схема");
inline const QString KeyCardScheme = QStringLiteral("Схема для карты");

// The person check of the driver: true when the operation goes on.
using PersonCheck = std::function<bool(const QString& f, const QString& i, const QString& o)>;
// The plate found in the vehicle black list: true when the operator goes on.
using PlateListed = std::function<bool(const QString& plate)>;

// The driver (none: not asked), then the plate; a listed plate let through
// marks the comment. False when the operator stopped.
bool blackLists(db::Database& database, const QString& f, const QString& i, const QString& o,
                const QString& plate, QString& comment, const PersonCheck& person,
                const PlateListed& plateListed);

// The card of a code read: CLITAB's N, NUMBER_, CELLPOSITION and FIRM_ID,
// and its snapshot when asked for.
struct Card {
    int cliN = 0;
    QString number;
    QString cellPosition;
    QVariant firm;
    std::optional<CardSnapshot> shown;
};
std::optional<Card> findCard(db::Database& database, qint32 code, bool snapshot);

// An enterprise of the "На предприятие:" or "Владелец карты:" box.
struct Plant {
    int code = 0;
    QString name;
    int firm = 0;
};

// A tab's vehicle, driver and destination.
struct Vehicle {
    QString plate;
    std::optional<int> model; // COD_MOD; none: no make chosen
    QString modelName;
    QString owner, trailer;
    QString f, i, o;
    QString passport;
    std::optional<double> brutto, netto, pack;
    std::optional<int> partner; // "Пропуск выдан организации"
    QString partnerName;
    std::optional<int> dest; // the department or organisation chosen
    QString destName;
    bool department = true; // "штатное подразделение" checked
    QString comment;        // "Примечание:"
    QString reason;         // "Основание выдачи:"
};

// The desk's questions.
struct Hooks {
    std::function<bool()> dates;  // the tab's date boxes given and right
    PersonCheck person;           // none: the driver is not checked
    PlateListed plateListed;      // TFFAutoBL
    desk::AskMess askMess;        // TFMess of the vehicle book
    std::function<void()> booked; // the book was reconciled (the window reads it again)
    std::function<bool(const QString& plate, const QString& mark)> checkNoReturn;
};

struct PaperForm {
    Vehicle v;
    QDate startDate, endDate;
    QTime startTime, endTime; // null: the box holds no time
    std::optional<int> scheme;
    QString schemeName;
    QString blank;
    std::optional<Plant> plant; // none chosen: noPlant once asked
    Plant noPlant;              // enterprise 0 as the box lists it
    QString kpp;
};

// The paper pass: its number when journalled, printed when printed.
paperpass::Issued paper(CardDesk& desk, PaperForm& form, const Hooks& hooks, paperpass::Printing& printing);

struct CardForm {
    Vehicle v;
    int cliN = 0; // the card held (RCliN); 0: none
    CardSnapshot shown;
    QString hex;
    qint32 dec = 0;
    QString shownNumber;
    QDate endDate;
    QTime endTime; // null: the box holds no time
    std::optional<int> scheme;
    QString schemeName;
    int level = 1;
    QByteArray doors;
    std::optional<Plant> plant;
    Plant noPlant;
    QString kpp;
    int transportType = 0;
    QString prefix;
};

// The card pass; true when issued.
bool card(CardDesk& desk, CardForm& form, const Hooks& hooks);

} // namespace vehicledesk
