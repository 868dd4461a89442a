/*
 * Turns card state, status and reason codes into operator texts, and closes and opens card-issue
 * periods. The status and reason look-ups index fixed arrays by code and give an empty string for
 * a code outside them. The period functions work in the caller's transaction, so their changes
 * stand or fall with its commit.
 */
#include "core/cardchange/cardmodel.h"

#include "core/cardchange/cardrows.h"
#include "core/data/TMainDM.h"
#include "shared/db.h"

namespace cardlevel
{

QString rangeMessage(bool use256Levels)
{
    return QStringLiteral("Уровень доступа должен быть от 1 до %1!").arg(maximum(use256Levels));
}

} // namespace cardlevel

QString CardStateName(CardState state, const QString& nameGuest)
{
    switch (state) {
    case CardState::Free:
        return QStringLiteral("Свободная карта");
    case CardState::Lost:
        return QStringLiteral("Карта утеряна (неисправна)");
    case CardState::Guest:
        return nameGuest;
    }
    return {};
}

namespace
{

struct StatusText {
    const char* editor;
    const char* history;
};

// The position is the CardStatus value, so the order must follow that enum. Both look-ups test
// against 4, which has to change along with the number of rows.
const StatusText statusTexts[] = {
    {"Не выдан", "не выдан"},
    {"Выдан", "выдан"},
    {"Заблокирован", "заблокирован"},
    {"Заблокирован с отсрочкой", "заблокирован с отсрочкой"},
};

// The position is the digit stored as the reason code, 0 to 3.
const char* const reasonNames[] = {
    "неисправность",
    "утеря",
    "изменение персональных данных",
    "изменение параметров доступа",
};

// A null QVariant binds as SQL NULL, so an empty reason is stored as null and not as an empty
// string.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

QString cardStatusText(int status)
{
    return status >= 0 && status < 4 ? QString::fromUtf8(statusTexts[status].editor) : QString();
}

QString cardStatusHistoryText(int status)
{
    return status >= 0 && status < 4 ? QString::fromUtf8(statusTexts[status].history) : QString();
}

QStringList reasonTexts()
{
    QStringList out;
    for (const char* r : reasonNames)
        out << QString::fromUtf8(r);
    return out;
}

QString reasonText(const QString& code)
{
    // Padding is dropped first: "1 " becomes "1", and '1' - '0' gives index 1, "утеря". The range
    // check keeps the index inside reasonNames.
    const QString c = code.trimmed();
    if (c.size() != 1 || c[0] < QLatin1Char('0') || c[0] > QLatin1Char('3'))
        return {};
    return QString::fromUtf8(reasonNames[c[0].unicode() - '0']);
}

namespace cardperiod
{

namespace
{
// pdat, pres, pfio, pID, pcli
const char* const QEndHolderHist = "update HIST_PCARD set DATE_END=?, REASON=?, FIO_OPER_END=? "
                                   "where USER_ID=? and CLI_N=? and DATE_END is null";
// pdat, pres, pfio, pID
const char* const QEndAll =
    "update HIST_PCARD set DATE_END=?, REASON=?, FIO_OPER_END=? where USER_ID=? and DATE_END is null";
} // namespace

int close(db::Transaction& tr, int cliN, const QDateTime& at, const QString& reason, const QString& operFio)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QEndHist));
    q.exec({at, textOrNull(reason), operFio, cliN});
    return q.rowsAffected();
}

int closeOfHolder(db::Transaction& tr, int userId, int cliN, const QDateTime& at, const QString& reason,
                  const QString& operFio)
{
    db::Query q(tr, QString::fromUtf8(QEndHolderHist));
    // Values bind by position, with userId before cliN as in the where clause; swapping the two
    // integers would still compile but match other periods.
    q.exec({at, textOrNull(reason), operFio, userId, cliN});
    return q.rowsAffected();
}

int closeAll(db::Transaction& tr, int userId, const QDateTime& at, const QString& reason,
             const QString& operFio)
{
    db::Query q(tr, QString::fromUtf8(QEndAll));
    q.exec({at, textOrNull(reason), operFio, userId});
    return q.rowsAffected();
}

void open(db::Transaction& tr, const CardIssuePeriod& period)
{
    cardrows::insertPeriod(tr, period);
}

void change(db::Transaction& tr, const CardIssuePeriod& next, const QString& reason)
{
    // The close must precede the open, or the new row, still without an end date, would be closed
    // as well. next.start is both the old end and the new start, which leaves no gap.
    close(tr, next.cliN, next.start, reason, next.operFio);
    open(tr, next);
}

} // namespace cardperiod
