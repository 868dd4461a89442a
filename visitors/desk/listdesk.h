#pragma once
// The issue at the desk by the visitor list, without its window: the
// refusals in the desk's order, the names capitalised and handed back, the
// destination question, the black-list check, the look-up of similar
// visitors with the operator's choice (listvisitor::decide); then the guest
// desk's one card change (guestdesk::issue), in which the visitor is
// registered or updated and its photo stored, so that a failure anywhere
// leaves no visitor, no photo, no journal row and sends nothing. Its paper
// pass goes the same way through guestpaper::issue.

#include "visitors/blacklist/blacklist.h"
#include "visitors/desk/guestdesk.h"
#include "visitors/desk/listvisitor.h"
#include "visitors/desk/paperpass.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>

#include <optional>

namespace listdesk
{

// What the operator typed or chose at the desk.
struct Typed {
    QString f, s, m; // the capitalised names are written back here
    QString org, passport, comm;
    int wtIndex = -1;           // "Пропуск заказан:" (-1: none)
    std::optional<int> applier; // "Заявитель:"
    QString applierText;        // its shown text
    listvisitor::Destination dest;
    QString destName; // the shown name of the destination
    int plant = 0;    // "Предприятие:" (0 when none)
    int rgMask = 0;   // "Маска турникетов" (none: 0)
    QDate startDate, endDate;
    QTime startTime, endTime; // null: the box holds no time
    QString blank;            // "№ бланка:" (the paper pass)
    // The register row F7 filled the form from and its texts still shown as
    // loaded (listvisitor::Typed).
    int loaded = 0;
    fieldtext::Kept kept;
};

// The desk's settings and look-ups.
struct Context {
    bool cliGuest = false; // OperFactors.CliGuest = "1"
    QString nGuest;        // the holder name without the visitor's names
    bool canAdd = false;   // the right L
    ScopedStatement findList{opersql::QFindList(), 0};
    ScopedStatement fApplier{listvisitor::sql::QFApplier(), 1};
};
// The context of an operator: findList is TDMOper's (scoped at the login),
// QFApplier scoped here, L from the rights.
Context context(const TOperatorSession& session, const ScopedStatement& findList, bool cliGuest,
                const QString& nameGuest);
// NameGuest, or "Разовый пропуск" when it is empty.
QString nGuest(const QString& nameGuest);

// The questions the desk asks on the way.
struct Questions {
    blacklist::HitWindow hits;
    listvisitor::FindWindow find;
    // Keeps the mask choice (the desk's RGMask_ItemIndex) once the card
    // and the typed values pass their tests.
    std::function<void(int rgMask)> saveMask = {};
};

QString noDestinationCardQuestion();
QString noDestinationPassQuestion();
QString noSurnameText(); // "Укажите фамилию посетителя!"

// The journal columns of the list desk.
guestdesk::Journal journal(const Typed& typed, const QString& comm);

// The typed texts under the text rule (guestdesk::textRefusal); orgOnCard
// for a card, whose row takes where from.
QString textRefusal(const Typed& typed, bool orgOnCard);

// "Выдать карту" (F2): true when issued.
bool issue(CardDesk& desk, const Context& context, const guestdesk::HeldCard& card, Typed& typed,
           const guestdesk::Photo& photo, const Questions& questions);

// "Выдать бумажный пропуск" (F3): what was issued (no number: nothing).
// The template and the office are checked before the questions.
guestpaper::Issued paper(CardDesk& desk, guestpaper::Printing& printing, const Context& context,
                         const guestdesk::HeldCard& card, Typed& typed, const guestdesk::Photo& photo,
                         const Questions& questions);

} // namespace listdesk
