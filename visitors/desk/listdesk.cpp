/*
 * Carries one click at the desk from the typed form to either a card issue or a paper pass.
 * issue() and paper() have the same shape: tests on the typed values, the destination question,
 * ask() with the black list and the choice among similar visitors, then one call into the shared
 * issue code. The caller's Typed is changed on the way, so capitalised names and a cleared
 * destination stay in it even when the click ends early. The Decision from ask() travels inside a
 * callback, which hands it to listvisitor::write together with the transaction of the change.
 */
#include "visitors/desk/listdesk.h"

#include "cards/papercopy.h"
#include "cards/runner.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/refusal.h"
#include "shared/timefield.h"

#include <QTime>

namespace listdesk
{

QString nGuest(const QString& nameGuest)
{
    return nameGuest.isEmpty() ? QStringLiteral("Разовый пропуск") : nameGuest;
}

Context context(const TOperatorSession& session, const ScopedStatement& findList, bool cliGuest,
                const QString& nameGuest)
{
    Context c;
    c.cliGuest = cliGuest;
    // issue() reads this only when cliGuest is false; it then stands on the card in place of the
    // visitor's names.
    c.nGuest = nGuest(nameGuest);
    c.canAdd = session.hasRight(u'L');
    c.findList = findList;
    c.fApplier = listvisitor::fApplier(listvisitor::scope(session));
    return c;
}

QString noDestinationCardQuestion()
{
    return QStringLiteral(
        "Вы не указали куда (в какое подразделение) идет посетитель! Продолжить выдачу карты?");
}

QString noDestinationPassQuestion()
{
    return QStringLiteral(
        "Вы не указали куда (в какое подразделение) идет посетитель! Продолжить выдачу пропуска?");
}

QString noSurnameText()
{
    return QStringLiteral("Укажите фамилию посетителя!");
}

// comm is a parameter because ask() may have added the black-list mark to the caller's copy;
// typed.comm does not carry it.
guestdesk::Journal journal(const Typed& typed, const QString& comm)
{
    guestdesk::Journal j;
    j.deptOrEnt = typed.org.trimmed();
    j.fam = typed.f;
    j.given = typed.s;
    j.mid = typed.m;
    j.wrPhone = listvisitor::wrPhone(typed.wtIndex);
    // At most one of the two columns is filled. Department with code 12 sets departmentId to 12
    // and leaves orgId alone; either kind with code 0 sets neither.
    if (typed.dest.kind == listvisitor::DestKind::Department && typed.dest.code != 0)
        j.departmentId = typed.dest.code;
    if (typed.dest.kind == listvisitor::DestKind::Organisation && typed.dest.code != 0)
        j.orgId = typed.dest.code;
    j.plantId = typed.plant;
    j.comm = comm;
    // Cut and not refused, as textRefusal() does not look at this text: of 200 characters the last
    // 20 are dropped.
    j.fioApplier = typed.applierText.left(180);
    return j;
}

// Empty when nothing is refused. Both callers run capitalise() first, so the rule judges the names
// in the form that goes on to the card, the journal and the register.
QString textRefusal(const Typed& typed, bool orgOnCard)
{
    guestdesk::Typed t;
    t.f = typed.f;
    t.s = typed.s;
    t.m = typed.m;
    t.org = typed.org;
    t.passport = typed.passport;
    t.comm = typed.comm;
    return guestdesk::textRefusal(t, QStringLiteral("Паспортные данные"), orgOnCard);
}

namespace
{

// The names trimmed, capitalised and handed back; false without a surname.
bool capitalise(Typed& typed)
{
    // Trimmed before the test, so a surname of blanks counts as none. On false the other two names
    // are still as typed.
    typed.f = typed.f.trimmed();
    if (typed.f.isEmpty())
        return false;
    typed.f = listvisitor::capitalisedName(typed.f);
    typed.s = listvisitor::capitalisedName(typed.s);
    typed.m = listvisitor::capitalisedName(typed.m);
    return true;
}

// None when date and time together make no valid moment, for instance when the box holds no time.
// The caller picks the message, since start and end have their own.
std::optional<QDateTime> moment(const QDate& date, const QTime& time)
{
    const QDateTime at = timefield::at(date, time);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// The names are taken as they are because capitalise() has already trimmed them; organisation and
// passport are trimmed here. Each click builds this twice: for the look-up in ask() and again for
// the write, with the final comm.
listvisitor::Typed visitorOf(const Typed& typed, const QString& comm)
{
    listvisitor::Typed v;
    v.f = typed.f;
    v.s = typed.s;
    v.m = typed.m;
    v.org = typed.org.trimmed();
    v.passport = typed.passport.trimmed();
    v.comm = comm;
    v.wrphone = listvisitor::wrPhone(typed.wtIndex);
    v.applier = typed.applier;
    v.dest = typed.dest;
    v.plant = typed.plant;
    v.loaded = typed.loaded;
    v.kept = typed.kept;
    return v;
}

// The card's refusals (a card issue: mask set), the black-list check and
// the look-up of similar visitors with the choice: the decision, none when
// the click ends (a message was shown or the operator said no). comm takes
// the black-list mark.
std::optional<listvisitor::Decision> ask(CardDesk& desk, const Context& context, const Typed& typed,
                                         QString& comm, const Questions& questions,
                                         const guestdesk::HeldCard& card,
                                         const std::optional<guestdesk::MaskChoice>& mask)
{
    // Declared outside the lambda because cards::run gives back only an outcome; the choice itself
    // leaves through this variable.
    std::optional<listvisitor::Decision> decision;
    const cards::Outcome outcome = cards::run(desk, guestdesk::failureText, [&] {
        if (mask) {
            const QString refused = guestdesk::cardRefusal(desk.database, desk.session, card, *mask);
            if (!refused.isEmpty()) {
                desk.messages.error(refused);
                return false;
            }
        }
        // Set inside the callback, so it tells a check that found rows from one that had nothing
        // to show. Both can let the click go on, but only the first marks the comment.
        bool hit = false;
        const bool goOn = blacklist::check(desk.database, typed.f, typed.s, typed.m,
                                           [&](const QList<TDMBuro::BlackListHit>& rows) {
                                               hit = true;
                                               // With no window set, a hit counts as a no and ends
                                               // the click.
                                               return questions.hits ? questions.hits(rows) : false;
                                           });
        if (!goOn)
            return false;
        // comm refers to the caller's text, so the mark reaches both the visitor's row and the
        // journal.
        if (hit)
            comm = guestdesk::blackListNote(comm);
        decision = listvisitor::decide(desk.database, context.findList, visitorOf(typed, comm),
                                       context.canAdd, questions.find);
        return decision.has_value();
    });
    if (outcome != cards::Outcome::Done)
        return std::nullopt;
    return decision;
}

// A kind alone is not enough: Department with code 0 counts as no destination.
bool hasDestination(const Typed& typed)
{
    return typed.dest.kind != listvisitor::DestKind::None && typed.dest.code != 0;
}

} // namespace

// Each test stops the click at its first failure with a single message. Tests that need only the
// form and the held card come first; the questions and the database look-ups follow, so nobody is
// asked anything about a form that would be refused anyway.
bool issue(CardDesk& desk, const Context& context, const guestdesk::HeldCard& card, Typed& typed,
           const guestdesk::Photo& photo, const Questions& questions)
{
    if (!card.held()) {
        desk.messages.error(guestdesk::noCardText());
        return false;
    }
    if (!capitalise(typed)) {
        desk.messages.warning(noSurnameText());
        return false;
    }
    if (const QString bad = textRefusal(typed, true); !bad.isEmpty()) {
        desk.messages.error(bad);
        return false;
    }
    const std::optional<QDateTime> end = moment(typed.endDate, typed.endTime);
    if (!end) {
        desk.messages.error(guestdesk::timeText());
        return false;
    }
    // Strictly later: an end equal to the present moment still passes.
    if (desk.clock.now() > *end) {
        desk.messages.warning(guestdesk::expiredText());
        return false;
    }
    if (!card.level) {
        desk.messages.error(guestdesk::noLevelText());
        return false;
    }
    if (guestdesk::isLost(card)) {
        desk.messages.error(guestdesk::lostCardText());
        return false;
    }
    // Kept before the questions, so the choice stays saved even if the operator then says no. Any
    // value but 1 is saved as 0.
    if (questions.saveMask)
        questions.saveMask(typed.rgMask == 1 ? 1 : 0);
    if (!hasDestination(typed)) {
        // Drops a half-set destination, such as Organisation with code 0, so that the mask, the
        // journal and the visitor below all see None. It stays dropped in the caller's form after
        // a no.
        typed.dest = {};
        if (!desk.messages.question(noDestinationCardQuestion()))
            return false;
    }
    // No destination counts as a department with code 0 here: toDepartment is false for an
    // organisation alone.
    const guestdesk::MaskChoice mask{.rgMask = typed.rgMask == 1 ? 1 : 0,
                                     .plantId = typed.plant,
                                     .toDepartment = typed.dest.kind != listvisitor::DestKind::Organisation,
                                     .appDept = typed.dest.code};
    QString comm = typed.comm.trimmed();
    const std::optional<listvisitor::Decision> decision =
        ask(desk, context, typed, comm, questions, card, mask);
    if (!decision)
        return false;

    // Built again after ask(), since comm may now hold the mark. The callback below keeps a
    // reference to it, so it has to live until guestdesk::issue returns; the decision is copied
    // into the callback.
    const listvisitor::Typed visitor = visitorOf(typed, comm);
    guestdesk::Issue in;
    in.card = card;
    in.reason = guestdesk::ReasonList;
    in.inUnit = [&desk, &context, &visitor, d = *decision](CardChange& change) {
        return listvisitor::write(desk.database, change.transaction(), context.fApplier, d, visitor);
    };
    // Decides whose name the card bears. The journal and the register get the visitor's own names
    // in both cases, and the photo goes on the card only in the first.
    if (context.cliGuest) {
        in.f = typed.f;
        in.s = typed.s;
        in.m = typed.m;
    } else {
        in.f = context.nGuest;
        in.holderOnly = true;
    }
    in.org = typed.org.trimmed();
    in.writeNames = true;
    in.writeDepar = true;
    in.photoOnCard = context.cliGuest;
    in.end = *end;
    in.mask = mask;
    in.photo = photo;
    in.photoTab = TDMBuro::PhotoTab::Visitor;
    in.journal = journal(typed, comm);
    return guestdesk::issue(desk, in);
}

// Differs from issue() in that no mask, level or lost-card test is made here, while the blank
// number, the start time and the printing set-up are tested. An empty Issued is returned wherever
// the click ends early.
guestpaper::Issued paper(CardDesk& desk, guestpaper::Printing& printing, const Context& context,
                         const guestdesk::HeldCard& card, Typed& typed, const guestdesk::Photo& photo,
                         const Questions& questions)
{
    if (!card.held()) {
        desk.messages.error(guestdesk::noCardText());
        return {};
    }
    if (!capitalise(typed)) {
        desk.messages.error(noSurnameText());
        return {};
    }
    if (const QString bad = textRefusal(typed, false); !bad.isEmpty()) {
        desk.messages.error(bad);
        return {};
    }
    std::optional<int> blank;
    if (!guestpaper::readBlank(typed.blank, &blank)) {
        desk.messages.error(guestpaper::blankDigitsText());
        return {};
    }
    // An empty blank number is allowed, but the operator has to confirm it; a no ends the click.
    if (typed.blank.trimmed().isEmpty() && !desk.messages.question(guestpaper::blankQuestion()))
        return {};
    if (!hasDestination(typed)) {
        typed.dest = {};
        // The shown name goes with the code, so the form does not keep a name for a destination
        // that no longer counts.
        typed.destName.clear();
        if (!desk.messages.question(noDestinationPassQuestion()))
            return {};
    }
    const std::optional<QDateTime> start = moment(typed.startDate, typed.startTime);
    if (!start) {
        desk.messages.error(guestpaper::startTimeText());
        return {};
    }
    const std::optional<QDateTime> end = moment(typed.endDate, typed.endTime);
    if (!end) {
        desk.messages.error(guestpaper::endTimeText());
        return {};
    }
    if (desk.clock.now() > *end) {
        desk.messages.warning(guestdesk::expiredText());
        return {};
    }
    // A start equal to the end is accepted; an end of 10:00 with a start of 10:01 on the same day
    // is not.
    if (*end < *start) {
        desk.messages.warning(guestpaper::periodText());
        return {};
    }
    // The template and the office before the questions.
    if (!papercopy::ready(desk.messages, printing, desk.session.ExeDir, guestpaper::templateName()))
        return {};
    // The missing mask makes ask() skip the card's refusals; the black list and the look-up run as
    // for a card.
    QString comm = typed.comm.trimmed();
    const std::optional<listvisitor::Decision> decision =
        ask(desk, context, typed, comm, questions, card, std::nullopt);
    if (!decision)
        return {};

    const listvisitor::Typed visitor = visitorOf(typed, comm);
    guestpaper::Pass pass;
    pass.card = card;
    pass.reason = guestdesk::ReasonList;
    // The same write as in issue(), but the transaction is handed over directly. desk, context and
    // visitor are held by reference, so the callback must not outlive this call.
    pass.inTransaction = [&desk, &context, &visitor, d = *decision](db::Transaction& tr) {
        return listvisitor::write(desk.database, tr, context.fApplier, d, visitor);
    };
    pass.photo = photo;
    pass.photoTab = TDMBuro::PhotoTab::Visitor;
    pass.journal = journal(typed, comm);
    // Set after the assignment above, which replaces the whole journal and would wipe it;
    // journal() itself does not fill the blank number.
    pass.journal.blank = blank;
    pass.view.start = *start;
    pass.view.end = *end;
    pass.view.fio = personname::full(typed.f, typed.s, typed.m);
    pass.view.passport = typed.passport.trimmed();
    pass.view.destination = hasDestination(typed) ? typed.destName : QString();
    pass.surname = typed.f;
    return guestpaper::issue(desk, printing, pass);
}

} // namespace listdesk
