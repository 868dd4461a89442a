/*
 * Runs an operation's body and turns its result or its exception into an Outcome and a message.
 * runChange puts a card change around the body and goes through run, so both report failures
 * alike.
 */
#include "cards/runner.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/refusal.h"

namespace cards
{

Outcome run(CardDesk& desk, const ErrorText& errorText, const std::function<bool()>& body)
{
    try {
        return body() ? Outcome::Done : Outcome::Cancelled;
    } catch (const Refusal& r) {
        desk.messages.warning(r.text());
        return Outcome::Refused;
    } catch (const db::Error& e) {
        // True means the handler has dealt with the loss; without a handler the error is shown
        // below.
        if (desk.lostConnection && desk.lostConnection(e))
            return Outcome::Failed;
        if (e.isLockConflict())
            desk.messages.warning(CardChange::busyText());
        else
            desk.messages.error(errorText(e.text()));
        return Outcome::Failed;
    } catch (const std::exception& e) {
        desk.messages.error(errorText(QString::fromStdString(e.what())));
        return Outcome::Failed;
    }
}

Outcome runChange(CardDesk& desk, const ErrorText& errorText, const std::function<void(CardChange&)>& body)
{
    return run(desk, errorText, [&] {
        // Built inside run's body, so the change is destroyed before a catch shows its message,
        // and a failing commit is caught too.
        CardChange change(desk.database, desk.send);
        body(change);
        change.commit();
        return true;
    });
}

} // namespace cards
