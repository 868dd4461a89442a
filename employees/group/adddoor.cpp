/*
 * Turns a selection of people into a list of cards and opens one door for each of them.
 * cardholders() refuses an incomplete selection through refusal() and then reads the cards;
 * grant() checks the door through doorRefusal() and walks the list with one transaction per card.
 * The session decides once for the whole run whether the door is stored as a table row or as a bit
 * of the card's mask. Cards committed before a failure or a stop therefore stay changed.
 */
#include "employees/group/adddoor.h"

#include "core/cardchange/cardchange.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "shared/termination.h"

#include <QSet>

#include <stdexcept>

namespace adddoor
{

namespace
{

// Firebird takes at most 1500 values in one "in" list.
constexpr int ChunkIds = 1000;

// where must be a complete clause starting with "where", because QCliCards continues it with
// "and". out and seen belong to the caller and grow over several calls, so a card met in one chunk
// is skipped in the next.
void readCards(db::Database& database, const QString& where, const QVariantList& params,
               QList<Cardholder>& out, QSet<int>& seen)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr, QString::fromUtf8(sql::QCli) + QLatin1Char(' ') + where + QLatin1Char(' ') +
                        QString::fromUtf8(sql::QCliCards));
    q.exec(params);
    while (q.next()) {
        Cardholder c{q.value(0).toInt(),    q.value(1).toInt(),    q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString()};
        // Several people may refer to one CLI_N. The first one read stands for the card, and that
        // person's name goes into the journal.
        if (seen.contains(c.cliN))
            continue;
        seen.insert(c.cliN);
        out.append(c);
    }
    q.close();
    tr.commit();
}

QString failureText(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const Refusal*>(&e))
        return r->text();
    if (const auto* d = dynamic_cast<const db::Error*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

} // namespace

// For the three group choices only the presence of an id counts, so an id of 0 passes as given.
QString refusal(const Selection& s)
{
    switch (s.choice) {
    case Choice::None:
        return QStringLiteral("Укажите, кому разрешить доступ!");
    case Choice::Type:
        return s.id ? QString() : QStringLiteral("Укажите тип пользователя!");
    case Choice::Department:
        return s.id ? QString() : QStringLiteral("Укажите подразделение!");
    case Choice::Organisation:
        return s.id ? QString() : QStringLiteral("Укажите организацию!");
    case Choice::Chosen:
        return s.userIds.isEmpty() ? QStringLiteral("Выберите сотрудников!") : QString();
    }
    return {};
}

QList<Cardholder> cardholders(db::Database& database, const Selection& s)
{
    // Checked again here because the cases below dereference s.id, which must hold a value by
    // then.
    if (!refusal(s).isEmpty())
        throw Refusal(refusal(s));
    QList<Cardholder> out;
    QSet<int> seen;
    switch (s.choice) {
    case Choice::Type:
        readCards(database, QStringLiteral("where (p.CLI_KIND=?)"), {*s.id}, out, seen);
        break;
    case Choice::Department:
        readCards(database, QStringLiteral("where (p.DEPARTMENT_ID=?)"), {*s.id}, out, seen);
        break;
    case Choice::Organisation:
        readCards(database, QStringLiteral("where (p.ORG_ID=?)"), {*s.id}, out, seen);
        break;
    case Choice::Chosen:
        // mid() cuts the last part short: 2500 people are read as 1000, 1000 and 500, starting at
        // 0, 1000 and 2000.
        for (qsizetype i = 0; i < s.userIds.size(); i += ChunkIds) {
            const QList<int> part = s.userIds.mid(i, ChunkIds);
            QStringList marks;
            QVariantList params;
            for (int id : part) {
                marks << QStringLiteral("?");
                params << id;
            }
            readCards(database, QStringLiteral("where (p.USER_ID in (%1))").arg(marks.join(QLatin1Char(','))),
                      params, out, seen);
        }
        break;
    case Choice::None:
        break;
    }
    return out;
}

QString doorRefusal(const QList<Door>& doors, int doorN, bool rowForm)
{
    for (const Door& d : doors) {
        if (d.n != doorN)
            continue;
        // The bit is worked out from the door's number relative to the first door of the list, so
        // the same list must be used for checking and for writing. The row form stores the number
        // itself and needs no bit.
        if (!rowForm && doormask::bitOf(d.n, doors.first().n) < 0)
            return QStringLiteral("Турникет \"%1\" (№%2) не помещается в маску доступа!")
                .arg(d.name)
                .arg(d.n);
        return {};
    }
    return QStringLiteral("Дверь не найдена в списке дверей!");
}

Outcome grant(db::Database& database, const TOperatorSession& session, const IClock& clock,
              const QList<Door>& doors, int doorN, const QList<Cardholder>& cards, const NoticeSender& send,
              IMessages& messages, const std::function<void()>& step)
{
    Outcome out;
    const bool rowForm = session.HasUsrDoorAccess;
    const QString refused = doorRefusal(doors, doorN, rowForm);
    if (!refused.isEmpty()) {
        messages.error(refused);
        return out;
    }
    // The search needs no end test, because doorRefusal() has already found doorN in the list.
    qsizetype index = 0;
    while (doors[index].n != doorN)
        ++index;
    const QString text = QStringLiteral("  разрешен доступ в ") + doors[index].name;
    for (const Cardholder& c : cards) {
        // Each card commits alone: a stop request ends the run between two.
        stopIfRequested();
        // stopIfRequested() stands outside this try, so an exception from it would end the run and
        // not be counted as a failed card.
        try {
            CardChange change(database, send);
            db::Transaction& tr = change.transaction();
            // The lock comes before the stored mask is read, since the new mask is built from that
            // reading.
            change.lock(c.cliN);
            if (rowForm) {
                // Deleting first means a card that already has the door ends up with a single row
                // for it.
                db::Query(tr, QString::fromUtf8(sql::QDelNewDoor)).exec({c.cliN, doorN});
                db::Query(tr, QString::fromUtf8(sql::QInsNewDoor)).exec({c.cliN, doorN});
            } else {
                QByteArray old;
                db::Query q(tr, QString::fromUtf8(mdmsql::QUserDoors));
                q.exec({c.cliN});
                // A card with no stored row leaves old empty, so no earlier door is ticked for it.
                if (q.next())
                    old = q.value(0).toByteArray();
                q.close();
                QList<bool> ticks = doormask::ticksFromBlob(doors, old);
                // ticks runs parallel to doors, so the list position is used and not the door
                // number. For doors 11, 12, 13 and doorN 12 the index is 1, and ticks of no, no,
                // yes become no, yes, yes.
                ticks[index] = true;
                doormask::writeCard(tr, doors, ticks, c.cliN, false);
            }
            // The journal row is written in the same transaction as the door, so neither is kept
            // without the other.
            histuser::InsHistUser(tr, session, clock,
                                  {.CEv = histuser::heTurnstileMaskChanged,
                                   .UID = c.userId,
                                   .SHex = c.numKd,
                                   .FIO = c.fName + QLatin1Char(' ') + c.sName + QLatin1Char(' ') + c.mName,
                                   .UIN = c.tabn,
                                   .Ev = text});
            // The card keeps its holder: no two-holder check.
            change.touchSameHolder(c.cliN);
            change.commit();
            // Counted only after the commit, so a commit that throws is counted under failed
            // alone.
            ++out.changed;
        } catch (const std::exception& e) {
            // A lost connection ends the run, told once by the caller.
            passConnectionLost(e);
            ++out.failed;
            messages.error(QStringLiteral("Сбой при обновлении маски турникетов: ") + failureText(e));
        }
        // Runs after failed cards as well, so a progress count reaches the length of the list
        // unless the run is ended early.
        if (step)
            step();
    }
    // Also shown when some cards failed or the list was empty; the counts in the result tell these
    // cases apart.
    messages.information(QStringLiteral("Выполнено."));
    return out;
}

} // namespace adddoor
