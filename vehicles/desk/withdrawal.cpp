/*
 * Finds the latest journal row that matches the search boxes, words it for display and closes it
 * on request. The Pass given by find comes back to withdraw as the operator saw it, so withdraw
 * reads the row again under a lock and goes on only if it is still open. For a card pass the card
 * is locked first and freed in the same change, so the closing of the row and the release of the
 * card stand or fall together. Refusals that the shown row already proves are given before the
 * change starts; the one found under the lock is thrown out of it.
 */
#include "vehicles/desk/withdrawal.h"

#include "cards/runner.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "shared/timefield.h"
#include "vehicles/TDMAuto.h"

namespace withdrawal
{

namespace
{

// Keeps null apart from 0, which toInt alone would merge. For CLI_N this decides whether withdraw
// treats the pass as a card pass.
std::optional<int> optInt(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

// Reads 13 columns by position, so both pass queries must list them in the same order. A null
// DT_RETURN becomes an invalid QDateTime, which is how the rest of the code knows a pass that is
// still open.
QList<Pass> readPasses(db::Transaction& tr, const char* sql, const QVariantList& params)
{
    QList<Pass> out;
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql), params)) {
        Pass p;
        p.code = r.value(0).toInt();
        p.dt = r.value(1).toDateTime();
        p.tp = r.value(2).toString();
        p.num = r.value(3).toString();
        p.mark = r.value(4).toString();
        p.cliN = optInt(r.value(5));
        if (!r.value(6).isNull())
            p.cardCode = r.value(6).toInt();
        p.number = r.value(7).toString();
        p.driver = r.value(8).toString();
        p.dtEnd = r.value(9).toDateTime();
        p.blank = optInt(r.value(10));
        p.dtReturn = r.value(11).toDateTime();
        p.commReturn = r.value(12).toString();
        out << p;
    }
    return out;
}

QString shownMoment(const QDateTime& m)
{
    return m.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

} // namespace

QString noConditionsText()
{
    return QStringLiteral("Введите условия для поиска!");
}

QString notIssuedText()
{
    return QStringLiteral("Пропуск с таким номером не выдавался!");
}

QString alreadyText()
{
    return QStringLiteral("Пропуск уже изъят!");
}

QString noCardRightText()
{
    return QStringLiteral("Изъять карту-пропуск может только оператор с правом выдачи карт-пропусков!");
}

// The paper number wins when its box is on and holds at least 1; otherwise the card boxes are
// tried. `searched` stays false when no usable condition was given, which lets the caller tell
// that case from a search that found nothing.
Found find(db::Transaction& tr, const Search& s)
{
    Found f;
    f.cardNumber = s.cardNumber;
    f.dec = s.dec;
    QList<Pass> rows;
    if (s.paper && s.paperNumber >= 1) {
        f.searched = true;
        rows = readPasses(tr, withdrawalsql::QFAutoCardPaper,
                          {QStringLiteral("0"), QString::number(s.paperNumber)});
    } else if (s.card && (s.dec != 0 || !s.hex.isEmpty() || !s.cardNumber.isEmpty())) {
        // A typed hexadecimal code not yet turned into the decimal one.
        if (f.dec == 0 && !s.hex.isEmpty())
            f.dec = cardcode::fromHex(s.hex);
        // The card number is used only when neither code box gave a code. One number may have been
        // issued with different codes over time; the rows come in order of date, so the last one
        // gives the latest code.
        if (f.dec == 0 && !s.cardNumber.isEmpty()) {
            const QList<QVariantList> codes = db::selectAll(tr, QString::fromUtf8(withdrawalsql::QFCode),
                                                            {s.cardNumber, QStringLiteral("1")});
            if (!codes.isEmpty())
                f.dec = codes.last().value(1).toInt();
        }
        // The number registered for the code replaces the typed one, so the code decides if the
        // two boxes disagree. A code absent from CLITAB empties the number and finds no pass, yet
        // still counts as searched.
        if (f.dec != 0) {
            f.searched = true;
            const QVariant number =
                db::scalar(tr, QStringLiteral("select NUMBER_ from CLITAB where CODE=?"), {f.dec});
            f.cardNumber = number.toString();
            if (!number.isNull())
                rows = readPasses(tr, withdrawalsql::QFAutoCard, {QStringLiteral("1"), f.cardNumber, f.dec});
        }
    }
    // The queries sort by DT, then CODE, so the last row is the latest issue. It may already be
    // withdrawn; passLines then adds the line saying so.
    if (!rows.isEmpty())
        f.pass = rows.last();
    return f;
}

QStringList passLines(const Pass& p)
{
    QStringList lines{(p.tp == QLatin1String("0") ? QStringLiteral("Бумажный пропуск № ")
                                                  : QStringLiteral("Карточка-пропуск № ")) +
                          p.number,
                      QStringLiteral("Транспортное средство: ") + p.mark + QLatin1Char(' ') + p.num,
                      QStringLiteral("Водитель: ") + p.driver,
                      QStringLiteral("Дата выдачи: ") + shownMoment(p.dt),
                      QStringLiteral("Действителен до: ") + shownMoment(p.dtEnd)};
    if (p.blank)
        lines << QStringLiteral("Номер бланка: ") + QString::number(*p.blank);
    if (p.dtReturn.isValid())
        lines << QStringLiteral("Пропуск изъят ") + shownMoment(p.dtReturn);
    return lines;
}

// Either match is enough. The paper number is compared as text, so 15 matches "15" but not "015".
// A pass without a card code can match by its number only, even when the code box holds 0.
bool stillNamed(const Search& boxes, const Pass& pass)
{
    return QString::number(boxes.paperNumber) == pass.number ||
           (pass.cardCode && boxes.dec == *pass.cardCode);
}

std::optional<QDateTime> returnMoment(const QDate& date, const QTime& time, const QDateTime& now)
{
    // Now to the second: a pass withdrawn in the minute of its issue
    // returns after it was issued.
    if (!date.isValid())
        return now;
    // A date whose time box is empty gives no moment, rather than midnight or the current time.
    const QDateTime at = timefield::at(date, time);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// Runs inside the caller's change and commits nothing itself; withdraw has locked the card by
// then. Each vehicle bound to the card is released, not only the one named in the pass, so that no
// vehicle still points to a card that has become free.
void freeVehicleCard(CardChange& change, const TOperatorSession& session, const IClock& clock, int cliN,
                     const QString& hex, const QString& nAuto, std::optional<int> transportType)
{
    db::Transaction& tr = change.transaction();
    for (const TDMAuto::Vehicle& v : TDMAuto::autoByCli(tr, cliN))
        TDMAuto::QAutoCli(tr, v.code, std::nullopt);
    cardrows::annulVehicleCard(tr, cliN, transportType);
    histuser::InsHistUser(tr, session, clock,
                          {.CEv = histuser::heCardReturned,
                           .SHex = hex,
                           .NAuto = nAuto,
                           .Ev = QStringLiteral("возврат транспортной карты")});
    change.touch(cliN);
}

// The presence of a card holder number, not the type column, makes this a card pass; only then are
// the letter "H", the card lock and the freeing of the card needed.
bool withdraw(CardDesk& desk, const Pass& shown, const Withdraw& w)
{
    if (shown.dtReturn.isValid()) {
        desk.messages.error(alreadyText());
        return false;
    }
    const bool cardPass = shown.cliN.has_value();
    if (cardPass && !desk.session.OperPriv.contains(QLatin1Char('H'))) {
        desk.messages.error(noCardRightText());
        return false;
    }
    const cards::Outcome outcome = cards::runChange(
        desk, [](const QString& text) { return QStringLiteral("Ошибка при изъятии карты: ") + text; },
        [&](CardChange& change) {
            db::Transaction& tr = change.transaction();
            // The card is locked before the journal row. Changes that lock both should keep this
            // order, since taking them the other way round could deadlock with this one.
            if (cardPass)
                change.lock(*shown.cliN);
            const QList<QVariantList> now =
                db::selectAll(tr, QString::fromUtf8(withdrawalsql::QLockPass), {shown.code});
            // The shown row may be out of date: another desk can have withdrawn the pass since the
            // search. A row that no longer exists gets the same refusal, and the throw comes
            // before anything here is written.
            if (now.isEmpty() || !now.first().value(0).isNull())
                throw Refusal(alreadyText());
            TDMAuto::QReturn(tr, {.code = shown.code,
                                  .dt = w.moment,
                                  .oper = desk.session.OperFio,
                                  .comp = desk.session.LocalHostName,
                                  .kpp = w.kpp,
                                  .comm = w.comment.trimmed()});
            // A paper pass ends with its journal row closed: it has no card to unbind and writes
            // no event 11 here.
            if (!cardPass)
                return;
            freeVehicleCard(change, desk.session, desk.clock, *shown.cliN, w.hex,
                            shown.num + QLatin1Char(' ') + shown.mark, w.transportType);
        });
    return outcome == cards::Outcome::Done;
}

} // namespace withdrawal
