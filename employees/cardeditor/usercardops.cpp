/*
 * Runs the card buttons other than the issue. A click takes a fresh snapshot of the editor through
 * shown(), replacePerson() or printRequest(), or just the UID for the history, and passes it on.
 * The operations that can change the card then read it from the database again and hand it to
 * showCard, so the editor shows what is stored and not what the click expected.
 */
#include "employees/cardeditor/usercardops.h"

#include "employees/cardeditor/usercarddialogs.h"
#include "employees/cardeditor/usercardissue.h"
#include "shared/db.h"
#include "shared/messages.h"

UserCardOps::UserCardOps(usercard::Editor& editor, CardDesk desk, UserCardDialogs& dialogs)
    : m_editor(editor), m_desk(std::move(desk)), m_dialogs(dialogs)
{
}

cardops::ShownCard UserCardOps::shown() const
{
    const usercard::Fields f = m_editor.fields();
    const usercard::State st = m_editor.state();
    cardops::ShownCard s;
    s.uid = st.UID;
    s.cliN = st.CliN;
    s.status = f.status;
    s.hex = f.cardHex;
    s.fName = f.fName;
    s.sName = f.sName;
    s.mName = f.mName;
    s.number = f.number;
    // No chosen type (-1) goes on as a null QVariant, so it cannot be taken for a type number.
    s.cliKind = f.cliKind < 0 ? QVariant() : QVariant(f.cliKind);
    s.typeName = f.typeName;
    s.indication = f.indication;
    s.firmId = f.plantFirm;
    s.passNumber = f.numProp;
    s.blockCaption = f.blockCaption;
    s.level = f.level;
    s.lost = f.lost;
    return s;
}

// Unlike UserCardIssue::person(), this passes the door ticks whether or not FDoor is set.
cardreplace::ReplacePerson UserCardOps::replacePerson() const
{
    const usercard::Fields f = m_editor.fields();
    const usercard::State st = m_editor.state();
    cardreplace::ReplacePerson rp;
    rp.person = editorPerson(f, st);
    // The replacement keeps the list as shown.
    rp.person.doors = f.doorTicks;
    rp.cliN = st.CliN;
    rp.status = f.status;
    rp.lost = f.lost;
    rp.maskOld = f.maskOld;
    return rp;
}

cards::PrintCardRequest UserCardOps::printRequest() const
{
    const usercard::State st = m_editor.state();
    return cardops::BBPrintClick(st.CliN, st.UID, m_editor.fields().indication == QLatin1String("1"));
}

void UserCardOps::reloadCard()
{
    m_editor.showCard(usercard::storedView(m_desk, m_editor.state().UID));
}

void UserCardOps::showAfter(const cardops::Result& r)
{
    usercard::CardView view = usercard::storedView(m_desk, m_editor.state().UID);
    // Only a finished operation lays its own values over the stored view; after a refusal or
    // failure the stored card stands alone.
    if (r.done()) {
        const cardops::ShownCard& a = r.after;
        view.passNumber = a.passNumber;
        // cliN 0 means that the person holds no card any more, so level and lost count are taken
        // from the result.
        if (a.cliN == 0) {
            view.lost = a.lost;
            view.level = a.level;
        }
        // CardView puts the number into an empty field only, so one already on screen is kept.
        if (a.indication == QLatin1String("0"))
            view.number = a.number;
    }
    m_editor.showCard(view);
}

void UserCardOps::BBChangeClick()
{
    const cardreplace::ReplaceResult r =
        cardreplace::BBChangeClick(m_desk, m_dialogs, replacePerson(), m_editor.fields().reader);
    // Manual entry without a code replaces nothing, so the shown card stays and no reading is
    // needed.
    if (r.focusDec) {
        usercard::CardView view;
        view.focusDec = true;
        m_editor.showCard(view);
        return;
    }
    usercard::CardView view = usercard::storedView(m_desk, m_editor.state().UID);
    // After a replacement that did not go through, the chosen type and photo must still count as
    // unsaved.
    view.typeStored = r.replaced;
    m_editor.showCard(view);
}

void UserCardOps::BBAnnulClick()
{
    showAfter(cardops::annul(m_desk, shown()));
}

void UserCardOps::BBBreakClick()
{
    showAfter(cardops::loss(m_desk, shown()));
}

void UserCardOps::BBBlockClick()
{
    // A cancelled question leaves the editor untouched, without a reload; annulment and loss
    // reload on every outcome.
    const cardops::Result r = cardops::block(m_desk, shown());
    if (r.outcome == cardops::Outcome::Cancelled)
        return;
    showAfter(r);
}

void UserCardOps::BNewNumClick()
{
    // The dialog is passed as a callback, so the operation itself decides whether and when to ask
    // for the number.
    const cardops::Result r =
        cardops::BNewNumClick(m_desk, shown(), [this](int uid, int tp, const QString& current) {
            return m_dialogs.newNumber(uid, tp, current);
        });
    if (r.outcome != cardops::Outcome::Cancelled)
        showAfter(r);
}

void UserCardOps::BBHistClick()
{
    try {
        m_dialogs.history(m_editor.state().UID);
    } catch (const db::Error& e) {
        // The lost-connection handler is asked first; the message appears only when there is none
        // or it returns false.
        if (!m_desk.lostConnection || !m_desk.lostConnection(e))
            m_desk.messages.error(e.text());
    }
}

void UserCardOps::BBPrintClick()
{
    m_dialogs.printCard(printRequest());
}
