/*
 * Supplies the modal dialogs that the card operations ask through. The constructor fills the exec
 * hooks with the real runs, and the public methods only call through them, so a replaced hook
 * takes effect without a change to any caller. openPrintCard is not filled here and stays empty
 * until it is set from outside.
 */
#include "employees/cardeditor/usercarddialogs.h"

#include "cards/TFEnterDat.h"
#include "cards/TFNewNumP.h"
#include "employees/cardeditor/TFGetCard.h"
#include "employees/cardeditor/TFViewHist.h"
#include "passprint/TFPrintCard.h"
#include "shared/clock.h"

UserCardDialogs::UserCardDialogs(QWidget* owner, CardDesk desk) : m_owner(owner), m_desk(std::move(desk))
{
    // The clock is read at each call, so an editor left open past midnight gets the new date.
    execGetCard = [this](const cardissue::GetCardRequest& request) {
        return TFGetCard::ask(request, m_desk.clock.now().date(), m_owner, &m_desk.messages);
    };
    execEnterDat = [this](const QString& label, const QDate& offered) {
        return TFEnterDat::ask(label, offered, m_owner);
    };
    execNewNum = [](TFNewNumP& d) { return d.exec(); };
    execViewHist = [](TFViewHist& w) { w.exec(); };
    execPrintCard = [](TFPrintCard& w) { w.exec(); };
}

std::optional<cardissue::GetCardAnswer> UserCardDialogs::getCard(const cardissue::GetCardRequest& request)
{
    return execGetCard(request);
}

QDate UserCardDialogs::enterDate(const QString& label, const QDate& offered)
{
    return execEnterDat(label, offered);
}

std::optional<QString> UserCardDialogs::newNumber(int uid, int tp, const QString& current)
{
    return askPassNumber(m_owner, m_desk.database, m_desk.messages, uid, tp, current, execNewNum);
}

void UserCardDialogs::history(int uid)
{
    showCardHistory(m_owner, m_desk.database, m_desk.session, m_desk.messages, uid, execViewHist);
}

void UserCardDialogs::printCard(const cards::PrintCardRequest& request)
{
    // Without openPrintCard the request is dropped; calling an empty std::function would throw.
    if (openPrintCard)
        openPrintCard(request);
}
