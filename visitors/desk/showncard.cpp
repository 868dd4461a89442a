/*
 * Keeps the card boxes and the held card in step: held is set only when a look-up finds a card
 * that may be held, and it is emptied together with the card text when that card goes.
 */
#include "visitors/desk/showncard.h"

#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardmodel.h"
#include "shared/db.h"
#include "shared/errorreport.h"

#include <QCheckBox>
#include <QLineEdit>

namespace guestdesk
{

void ShownCard::showNone(const QString& cardText, const QString& hexText)
{
    held = {};
    card->setText(cardText);
    hex->setText(hexText);
    dec->clear();
}

void ShownCard::lookUp(CardDesk& desk, const QList<GuestType>& types, IErrorReporter& errors,
                       const QString& hexCode, int decimal)
{
    // The boxes and held change only after the commit, so an exception leaves them as they were.
    try {
        db::Transaction tr(desk.database, db::Transaction::ReadOnly);
        const LookUp l = guestdesk::lookUp(tr, desk.session, types, hexCode);
        tr.commit();
        if (l.found != Found::Held) {
            showNone(l.cardText, l.hexText);
            return;
        }
        held = l.card;
        card->setText(l.cardText);
        hex->setText(l.hexText);
        dec->setText(QString::number(decimal));
    } catch (const std::exception& e) {
        errors.report(e);
    }
}

void ShownCard::holdExpired()
{
    if (card->text() != noCardShown())
        showNone(noCardShown(), noCardShown());
}

void ShownCard::typedCode(CardDesk& desk, const QList<GuestType>& types, IErrorReporter& errors)
{
    if (!manual->isChecked())
        return;
    const cardcode::Decimal d = cardcode::fromDecimal(dec->text());
    // An unreadable or zero code leaves the shown card as it is.
    if (!d.code || *d.code == 0)
        return;
    lookUp(desk, types, errors, hex->text(), *d.code);
}

void ShownCard::manualClicked()
{
    if (manual->isChecked()) {
        card->clear();
        // Dropped along with the text, so a typed code must pass lookUp() before a card is held
        // again.
        held = {};
    }
}

} // namespace guestdesk
