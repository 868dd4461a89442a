#pragma once
// What the permanent vehicle card editor decides without a window: a card
// taken from the reader (registered, of the operator's firm or of firm 0
// unless a superadmin), and the card an edit opens on, with the book
// vehicle that fills its boxes (the row bound to this card first). Values
// are always bound.

#include "core/cardchange/cardchange.h"
#include "shared/fieldtext.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct TOperatorSession;

namespace db
{
class Transaction;
}

namespace vehicleeditor
{

QString noReadText();      // "нет карты"
QString notIssuedText();   // "карта не выдана"
QString unknownText();     // "карта не зарегистрирована"
QString otherFirmText();   // "карта другого предприятия"
QString noTransportText(); // no transport user type

// A code taken from the reader.
struct Read {
    bool accepted = false;
    QString hexShown; // EHex: the code, or why it is not taken
    bool clearDec = false;
    CardSnapshot card; // RCliN and the card as shown, when accepted
    QString cardNum;   // CardNum
};
Read readCard(db::Transaction& tr, const TOperatorSession& session, const QString& hex);

// The card an edit opens on.
struct Preset {
    int n = 0;
    QString plate, owner, driver, org, model, scheme, reason, comm, number, numKd, passport;
    qint64 code = 0;
    std::optional<int> cliKind;
    int level = 0;
    QDateTime issued, expires;
    std::optional<int> plant;   // the first plant of the card's firm
    std::optional<int> vehicle; // the book row of the plate: the one bound to the card first
    // The card's texts as read, NULL included, by CLITAB column (S_NAME the
    // owner, H_ADDR the reason, REGISTRATION the note, ISSUED the passport).
    fieldtext::Kept stored;
};
std::optional<Preset> preset(db::Transaction& tr, int n);

} // namespace vehicleeditor
