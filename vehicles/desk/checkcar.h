#pragma once
// CheckCar: the typed vehicle reconciled with the vehicle book before a pass
// is issued. A new plate is added (TP "1" when a partner is given); a plate
// under another make asks to cancel, update the make or add a second row;
// other driver or owner data asks to cancel, update the book or go on.
// Runs in the caller's transaction; the caller commits the book's changes,
// except a new plate: it is added under the book's lock (TDMAuto::lockBook)
// and committed at once, so a second desk with the same plate uses it.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDMAuto;

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace desk
{

struct CarInput {
    QString num;     // the plate, upper case
    QString f, i, o; // the driver
    QString partner; // the partner's name shown
    QString owner;
    QString passport;
    int model = 0; // COD_MOD
};

// A question of TFMess: its lines and the captions of its two other
// buttons (Retry, Yes); the answer is a TFMess::Result.
struct MessRequest {
    QStringList lines;
    QString retry;
    QString yes;
};
using AskMess = std::function<int(const MessRequest&)>;

// The book's code to use, or 0 when the operator cancelled.
int CheckCar(db::Transaction& tr, const CarInput& in, const AskMess& ask);
// CheckCar in a transaction of its own, committed whatever the answer.
int bookVehicle(db::Database& database, const CarInput& in, const AskMess& ask);

// The window's form: TFMess shown through autoDM.execMess.
AskMess messAsker(TDMAuto& autoDM, QWidget* parent);

} // namespace desk
