#pragma once
// The state of a holder's card as the staff reports count it: a card when
// CLI_N is set, blocked when CARD_STS is 2, expired when today's midnight is
// later than its EXPDATETIME (CLI_EXPIRE).

#include <QDate>
#include <QVariant>

namespace db
{
class Transaction;
}

struct CardState {
    bool card = false;
    bool blocked = false;
    bool expired = false;
};

CardState cardState(db::Transaction& tr, const QVariant& cliN, const QVariant& cardSts, const QDate& today);
