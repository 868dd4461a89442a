#pragma once
// The issue of a vehicle card pass: the card last read becomes the card of
// the vehicle and driver typed, valid until a moment, with a level and the
// doors of a passage scheme. The operator's answers are gathered first (the
// desk's questions, CheckCar, CheckNoReturn, EndAutoCard's question); then
// one card change: the card and its holder locked as shown, the card's
// periods closed, its employee released, its vehicle passes ended, its
// photos cleared, the card row, validity, doors, event 9, the vehicle bound,
// the journal row, the edit mark, one command row; the notice after the
// commit. A failure leaves nothing of the issue. Values are always bound.
//
// The permanent vehicle card editor issues by the same function with its
// own options.

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tempcard
{

// What the issue writes, gathered before the change.
struct Input {
    CardSnapshot shown;  // the card as it was read
    QString hex;         // "hex:"
    qint32 dec = 0;      // "Код, dec:"
    QString shownNumber; // "Карта №:"
    int vehicleCode = 0; // CheckCar's
    // The card the vehicle held (0: none) when the desk asked about its open
    // passes (vehicleCard()); none: not looked at.
    std::optional<int> vehicleCard;
    QString plate, mark;
    QString f, i, o; // the driver, in name case
    QString owner, passport, trailer, reason, comment;
    QString partnerName; // the card row's organisation (the editor's tenant too)
    std::optional<int> partnerCode;
    std::optional<double> brutto, netto, pack;
    QString schemeName;
    int level = 1;
    QDateTime end;                   // the journal's end
    std::optional<QDateTime> expire; // the card's validity when not `end` (a lease end)
    QString purpose;                 // the destination's name, empty when none
    std::optional<int> orgId;
    QString kpp;    // the desk's checkpoint
    int plant = 0;  // "Владелец карты:"
    int firmId = 0; // its FIRM_ID: the card row's firm
    QByteArray doorMask;
};

struct Options {
    int transportType = 0;
    QString prefix; // PREFCARD of the type
    QString journalTp = QStringLiteral("1");
    bool journalExpiry = false; // event 6 for the validity stored
    // The holder's event 11.
    QString releaseText = QStringLiteral("возврат карты пользователем в связи с выдачей для тр.средства");
};

// The pass number kept: the shown one when its first characters (one for an
// empty prefix) equal the prefix; none: a new one is drawn.
std::optional<QString> keptNumber(const QString& shown, const QString& prefix);

// The end of validity: the date with the time, tomorrow 00:00 without a
// date; none when the time box holds no time.
std::optional<QDateTime> endMoment(const QDate& date, const QTime& time, const QDateTime& now);

// Where the card's open periods close: yesterday 00:00, or the latest open
// period's start when that is later.
QDateTime periodsClose(db::Transaction& tr, int cliN, const QDateTime& now);

QString otherFirmText();
// The card vehicle `vehicle` of the book holds now, 0 for none.
int vehicleCard(db::Database& database, int vehicle);
// Another desk gave the vehicle a card since the desk looked.
QString vehicleChangedText();
// "Владелец карты:" names an enterprise other than 0 and the operator's own.
QString foreignOwnerText();
QString archiveErrorText(const QString& databaseText);
QString failureText(const QString& databaseText);

// The change, with the pass number drawn before it; "Карта выдана." after
// it. True when issued.
bool issue(CardDesk& desk, const Input& in, const Options& options, QString* passNumber = nullptr);

} // namespace tempcard
