#pragma once
// The one runner of a card operation: it turns what ended the operation
// into what the operator reads. A refusal (a rule or another workstation)
// is a warning with its text; a card row another workstation holds is the
// card change's busy text; a lost connection goes to the program's handling
// (CardDesk::lostConnection); anything else is an error of the operation's
// head text with the database's text (or the exception's). Nothing written
// stays after a failure: the card change rolls back what it started.

#include <QString>

#include <functional>

class CardChange;
struct CardDesk;

namespace cards
{

enum class Outcome {
    Done,      // committed (the notices are sent)
    Cancelled, // the operator said "Нет", or nothing to do
    Refused,   // a rule or another workstation refused it; a message was shown
    Failed,    // the database refused it; rolled back, the message was shown
};

// The error shown for the database's text, e.g. "Ошибка при выдаче карты:\n" + text.
using ErrorText = std::function<QString(const QString& databaseText)>;

// Runs one operator action: body returns false when it ended without a
// change (the operator cancelled, a message was shown).
Outcome run(CardDesk& desk, const ErrorText& errorText, const std::function<bool()>& body);

// Runs one card change: body writes in it, then it commits and the notices
// go out.
Outcome runChange(CardDesk& desk, const ErrorText& errorText, const std::function<void(CardChange&)>& body);

} // namespace cards
