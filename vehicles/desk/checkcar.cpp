/*
 * Finds or creates the book row for a typed plate and returns its code, asking the operator
 * through a callback where row and input differ. bookVehicle opens the transaction CheckCar works
 * in; an unknown plate goes through addNewCar, which opens a second one on the same database. A
 * known plate is compared by make first, then by driver, passport and owner. The questions leave
 * as MessRequest values, so CheckCar needs no window of its own; messAsker builds the callback
 * that shows them in a TFMess.
 */
#include "vehicles/desk/checkcar.h"

#include "shared/db.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/TFMess.h"
#include "visitors/TDMBuro.h"

#include <QPushButton>

#include <optional>

namespace desk
{

namespace
{

int addCar(db::Transaction& tr, const CarInput& in)
{
    // Fields not set here keep the defaults of TDMAuto::Car. The returned code is that of the
    // inserted row, which becomes permanent when the owner of tr commits.
    TDMAuto::Car car;
    car.num = in.num;
    car.fName = in.f;
    car.sName = in.i;
    car.mName = in.o;
    car.passport = in.passport;
    car.owner = in.owner;
    car.tp = in.partner.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    car.mark = in.model;
    return TDMAuto::InsCar(tr, car);
}

// A plate not in the book added under the book's lock, in a transaction of
// its own that is over before any question; none when another desk added it
// meanwhile (its row is then the one to use).
std::optional<int> addNewCar(db::Transaction& tr, const CarInput& in)
{
    db::Transaction own(tr.database());
    TDMAuto::lockBook(own);
    // CheckCar's own search ran before the lock was taken, so the plate is looked up again here.
    // Without this second look two desks could both add the same plate.
    if (!TDMBuro::findCar(own, in.num).isEmpty()) {
        own.commit();
        return std::nullopt;
    }
    const int code = addCar(own, in);
    own.commit();
    return code;
}

QString passport(const QString& p)
{
    return p.isEmpty() ? QStringLiteral(" (паспортных данных нет)")
                       : QStringLiteral(" (паспорт ") + p + QLatin1Char(')');
}

} // namespace

int CheckCar(db::Transaction& tr, const CarInput& in, const AskMess& ask)
{
    QList<TDMBuro::AutoRow> found = TDMBuro::findCar(tr, in.num);
    if (found.isEmpty()) {
        if (const std::optional<int> added = addNewCar(tr, in))
            return *added;
        // addNewCar returned none, so the plate has a row by now; it is read again to compare that
        // row with the input like any known plate.
        found = TDMBuro::findCar(tr, in.num);
    }
    const TDMBuro::AutoRow& book = found.first();
    int code = book.CODE;
    if (book.COD_MOD.toInt() != in.model) {
        const int answer =
            ask({{QStringLiteral("Транспортное средство с таким номером уже числится под маркой \"") +
                  book.NAME + QStringLiteral("\"!")},
                 QStringLiteral("Обновить марку машины"),
                 QStringLiteral("Добавить в справочник как новую машину")});
        // Retry keeps the row's code and changes its make; Yes replaces code with that of a second
        // row under the same plate. Any other answer, closing the form included, counts as cancel.
        if (answer == TFMess::Retry)
            TDMAuto::QUpdMark(tr, code, in.model);
        else if (answer == TFMess::Yes)
            code = addCar(tr, in);
        else
            return 0;
    }
    if (book.F_NAME == in.f && book.S_NAME == in.i && book.M_NAME == in.o && book.PASSPORT == in.passport &&
        book.FIO_OWN == in.owner)
        return code;
    const int answer =
        ask({{QStringLiteral("Введенные данные о транспортном средстве не соответсвуют справочным!"),
              QStringLiteral("В справочнике: владелец - ") + book.FIO_OWN + QStringLiteral(", водитель - ") +
                  book.F_NAME + QLatin1Char(' ') + book.S_NAME + QLatin1Char(' ') + book.M_NAME +
                  passport(book.PASSPORT),
              QStringLiteral("Введен: владелец - ") + in.owner + QStringLiteral(", водитель - ") + in.f +
                  QLatin1Char(' ') + in.i + QLatin1Char(' ') + in.o + passport(in.passport)},
             QStringLiteral("Обновить данные в справочнике"),
             QStringLiteral("Продолжить операцию не обновляя данные")});
    // Only driver, passport and owner are filled in: the make was settled by the first question
    // and the plate is what the row was found by.
    if (answer == TFMess::Retry) {
        TDMAuto::Car car;
        car.fName = in.f;
        car.sName = in.i;
        car.mName = in.o;
        car.passport = in.passport;
        car.owner = in.owner;
        TDMAuto::QUpdAuto(tr, code, car);
        return code;
    }
    return answer == TFMess::Yes ? code : 0;
}

int bookVehicle(db::Database& database, const CarInput& in, const AskMess& ask)
{
    db::Transaction tr(database);
    const int vehicle = CheckCar(tr, in, ask);
    tr.commit();
    return vehicle;
}

AskMess messAsker(TDMAuto& autoDM, QWidget* parent)
{
    // autoDM is captured by reference and parent as a plain pointer, so both must outlive the
    // returned function.
    return [&autoDM, parent](const MessRequest& r) {
        TFMess mess(parent);
        for (const QString& line : r.lines)
            mess.addLine(line);
        mess.BBUpd->setText(r.retry);
        mess.BBAdd->setText(r.yes);
        // A set execMess takes the place of the modal exec, and its result is passed on as the
        // answer.
        return autoDM.execMess ? autoDM.execMess(mess) : mess.exec();
    };
}

} // namespace desk
