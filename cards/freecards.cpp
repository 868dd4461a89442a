/*
 * Lists the cards in the free or lost state, searches and exports that list, and turns a free card
 * into a guest card. read takes an order line from orderBy and gives the items that findRow and
 * exportList work on; the index findRow returns holds only for that same list. makeGuest does not
 * rely on the list: it takes the settings from readGuestSettings and checks the card afresh under
 * its lock, as the list may be out of date.
 */
#include "cards/freecards.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/office/listsheet.h"
#include "printing/spreadsheet.h"
#include "shared/keygenerators.h"
#include "shared/refusal.h"

namespace freecards
{

QString orderBy(const QString& field)
{
    if (field == QLatin1String("NUM_KD"))
        return QStringLiteral("order by c.NUM_KD");
    // Types and names repeat across cards, so these two orders add CODE to keep equal rows in a
    // steady sequence.
    if (field == QLatin1String("CLI_KIND"))
        return QStringLiteral("order by c.CLI_KIND, c.CODE");
    if (field == QLatin1String("F_NAME"))
        return QStringLiteral("order by c.F_NAME, c.CODE");
    return QStringLiteral("order by c.CODE");
}

QList<Item> read(db::Transaction& tr, Filter filter, const QString& order)
{
    QStringList sql = freecardsql::QFreeCard();
    const QString freeName = CardStateName(CardState::Free);
    const QString lostName = CardStateName(CardState::Lost);
    // The condition has two places, so a single-state filter binds its name twice: All gives free,
    // lost; FreeOnly free, free; LostOnly lost, lost.
    QVariantList params{filter == Filter::LostOnly ? lostName : freeName,
                        filter == Filter::FreeOnly ? freeName : lostName};
    sql.last() = order;
    db::Query q(tr, sql.join(QLatin1Char('\n')));
    q.exec(params);
    QList<Item> items;
    while (q.next())
        items.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4), q.value(7).toString()});
    return items;
}

std::optional<int> findRow(const QList<Item>& items, bool byHex, const QString& hex, qint32 code)
{
    // "1a2b" becomes "00001A2B"; text longer than 8 characters is not cut. The text as typed is
    // compared too, for a NUM_KD stored without padding.
    const QString padded = hex.trimmed().toUpper().rightJustified(8, QLatin1Char('0'));
    for (int i = 0; i < items.size(); ++i)
        if (byHex ? (items[i].NUM_KD == padded || items[i].NUM_KD == hex) : items[i].CODE == code)
            return i;
    return std::nullopt;
}

GuestSettings readGuestSettings(db::Transaction& tr)
{
    GuestSettings s;
    db::Query q(tr, QString::fromUtf8(freecardsql::QGuest));
    q.setRawBlobs(true);
    q.exec();
    if (q.next()) {
        s.NGuest = q.value(0).toString().trimmed();
        s.SDoor = q.value(1).toByteArray();
    }
    // Without a name (or without the settings row) a guest card would list
    // nowhere: it gets the name every guest window falls back on.
    if (s.NGuest.isEmpty())
        s.NGuest = QStringLiteral("Разовый пропуск");
    return s;
}

QString guestNumber(qint64 value)
{
    QString s = QString::number(value);
    TMainDM::AddSps(s, 4, QLatin1Char('0'));
    return s;
}

QString lostRefusedText()
{
    return QStringLiteral("Карту нельзя сделать гостевой, т.к. она неисправна!");
}

QString makeGuest(db::Database& database, const NoticeSender& send, const TOperatorSession& session,
                  const IClock& clock, int cliN, const GuestChoice& choice, const GuestSettings& settings)
{
    CardChange change(database, send);
    db::Transaction& tr = change.transaction();
    const CardSnapshot s = change.lock(cliN);
    // Lost is tested first: the next test would refuse such a card too, but with the text about a
    // changed card.
    if (s.fName == CardStateName(CardState::Lost))
        throw Refusal(lostRefusedText());
    if (s.fName != CardStateName(CardState::Free) || s.holderId != 0)
        throw Refusal(CardChange::changedText());
    // Drawn after both refusals, so a refused card uses up no guest number.
    const QString number = guestNumber(keygen::drawPastKeys(tr, QString::fromUtf8(freecardsql::QGen)));
    db::Query q(tr, QString::fromUtf8(freecardsql::QUpd));
    // Bound by position to QUpd. F_NAME doubles as the card's state: writing the guest name over
    // the free one is what takes the card out of read's selection.
    q.exec({choice.TP, choice.NTip, settings.NGuest, number, choice.Frm, cliN});
    const QString hex =
        cardcode::toHex(db::scalar(tr, QStringLiteral("select CODE from CLITAB where N=?"), {cliN}).toInt());
    histuser::InsHistUser(tr, session, clock,
                          histuser::Row{.CEv = histuser::heCardMadeGuest,
                                        .SHex = hex,
                                        .Ev = QStringLiteral("превращение карты в гостевую")});
    if (!session.HasUsrDoorAccess) {
        // The old row goes first so that the insert does not add a second mask for the card; with
        // no mask configured, 64 zero bytes are written.
        q.setSql(QString::fromUtf8(freecardsql::QDelDoor));
        q.exec({cliN});
        q.setSql(QString::fromUtf8(freecardsql::QInsDoor));
        q.exec({cliN, settings.SDoor.isEmpty() ? QByteArray(64, '\0') : settings.SDoor});
    }
    change.touch(cliN);
    change.commit();
    return number;
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<Item>& items,
                                               const QDate& today)
{
    QList<QVariantList> rows;
    rows.reserve(items.size());
    for (const Item& it : items)
        rows.append({QString::number(it.CODE), it.NUM_KD, it.F_NAME});
    return listsheet::exportList(
        excel, QStringLiteral("Список свободных карт"),
        {QStringLiteral("Код карты (dec)"), QStringLiteral("Код карты (hex)"), QStringLiteral("Тип карты")},
        rows, [&](printing::Sheet& sh, const QString& body) {
            // The row follows the length of the list: 3 items put the date in row 8, none in row
            // 5.
            sh.setCell(int(items.size()) + 5, 1, today);
            if (!body.isEmpty())
                sh.setHorizontalAlignment(body, printing::HAlign::Center);
        });
}

} // namespace freecards
