/*
 * Converts between a list of ticked doors and the stored forms of a card's doors, and applies a
 * door change with its journal rows. Ticks run parallel to the door list, so index i in both means
 * the same door, and the first door of the list fixes bit 0. readCard yields the ticks and the old
 * text mask; SetDoors takes the edited ticks with that mask, stores them through writeCard and
 * journals the differences. The statements run in the caller's transaction, which nothing here
 * commits.
 */
#include "core/cardchange/doormask.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/personname.h"

#include <QSet>

#include <stdexcept>

namespace doormask
{

QList<Door> readDoors(db::Transaction& tr)
{
    QList<Door> out;
    db::Query q(tr, QString::fromUtf8(mdmsql::QDoor));
    q.exec();
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(3).toInt()});
    return out;
}

int bitOf(int n, int first)
{
    // Widened to 64 bits so the subtraction cannot overflow. With first 5, door 12 gets bit 7,
    // door 516 gets 511, and door 517 would need 512 and gets -1.
    const qint64 bit = qint64(n) - first;
    return bit >= 0 && bit < Bits ? static_cast<int>(bit) : -1;
}

bool testBit(const QByteArray& mask, int bit)
{
    // Takes the -1 of bitOf as well, so a door without a bit reads as not allowed and callers need
    // no check of their own.
    if (bit < 0 || bit / 8 >= mask.size())
        return false;
    // Goes through quint8 because char may be signed. Bit 10 is read from byte 1, shifted right by
    // 2.
    return (static_cast<quint8>(mask[bit / 8]) >> (bit % 8)) & 1;
}

void setBit(QByteArray& mask, int bit)
{
    if (bit < 0 || bit >= Bits)
        throw std::invalid_argument("door bit out of the mask");
    if (mask.size() < Bytes)
        mask.append(QByteArray(Bytes - mask.size(), '\0'));
    mask[bit / 8] = static_cast<char>(static_cast<quint8>(mask[bit / 8]) | (1u << (bit % 8)));
}

QList<bool> ticksFromBlob(const QList<Door>& doors, const QByteArray& blob)
{
    QList<bool> out;
    // Must be the same first door the blob was written with: a list filtered to start at another
    // door would shift each bit.
    const int first = doors.isEmpty() ? 0 : doors.first().n;
    for (const Door& d : doors)
        out << testBit(blob, bitOf(d.n, first));
    return out;
}

QByteArray blobFromTicks(const QList<Door>& doors, const QList<bool>& ticks)
{
    QByteArray mask(Bytes, '\0');
    const int first = doors.isEmpty() ? 0 : doors.first().n;
    for (int i = 0; i < doors.size() && i < ticks.size(); ++i) {
        // Skipped before the bit is computed, so a door out of the mask's range may stand in the
        // list as long as it is not ticked.
        if (!ticks[i])
            continue;
        const int bit = bitOf(doors[i].n, first);
        if (bit < 0)
            throw std::invalid_argument(QStringLiteral("Турникет \"%1\" (№%2) не помещается в маску доступа!")
                                            .arg(doors[i].name)
                                            .arg(doors[i].n)
                                            .toStdString());
        setBit(mask, bit);
    }
    return mask;
}

QString textMask(const QList<bool>& ticks)
{
    QString s;
    s.reserve(ticks.size());
    for (bool t : ticks)
        s += t ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

CardDoors readCard(db::Transaction& tr, const QList<Door>& doors, int cliN, bool rowForm)
{
    CardDoors out;
    if (rowForm) {
        QSet<int> allowed;
        db::Query q(tr, QString::fromUtf8(mdmsql::QNewUserDoors));
        q.exec({cliN});
        while (q.next())
            allowed.insert(q.value(0).toInt());
        for (const Door& d : doors)
            out.ticks << allowed.contains(d.n);
        // Filled even when the card has no rows: three doors give "000" here, while the blob form
        // leaves the text empty for a missing blob.
        out.maskOld = textMask(out.ticks);
        return out;
    }
    db::Query q(tr, QString::fromUtf8(mdmsql::QUserDoors));
    q.exec({cliN});
    QByteArray blob;
    if (q.next())
        blob = q.value(0).toByteArray();
    q.close();
    out.ticks = ticksFromBlob(doors, blob);
    if (!blob.isEmpty())
        out.maskOld = textMask(out.ticks);
    return out;
}

void writeCard(db::Transaction& tr, const QList<Door>& doors, const QList<bool>& ticks, int cliN,
               bool rowForm)
{
    if (rowForm) {
        // The old rows go first, so doors no longer ticked disappear and the inserts cannot meet a
        // row left from before.
        db::Query del(tr, QString::fromUtf8(doorsql::QDelDoors));
        del.exec({cliN});
        db::Query ins(tr, QString::fromUtf8(doorsql::QInsDoor));
        for (int i = 0; i < doors.size() && i < ticks.size(); ++i)
            if (ticks[i])
                ins.exec({cliN, doors[i].n});
        return;
    }
    // Built before the delete, so a ticked door without a bit throws while the stored doors are
    // still untouched.
    const QByteArray mask = blobFromTicks(doors, ticks);
    db::Query del(tr, QString::fromUtf8(doorsql::QDelDoor));
    del.exec({cliN});
    db::Query ins(tr, QString::fromUtf8(doorsql::QInsDoors));
    ins.exec({cliN, mask});
}

} // namespace doormask

QString personName(const QString& f, const QString& s, const QString& m)
{
    return personname::full(f, s, m);
}

namespace
{

// One event-4 journal row in the card's transaction.
void journal(db::Transaction& tr, const TOperatorSession& session, const IClock& clock,
             const DoorJournalSubject& subject, const QString& text)
{
    histuser::InsHistUser(tr, session, clock,
                          {.CEv = histuser::heTurnstileMaskChanged,
                           .UID = subject.uid,
                           .SHex = subject.hexCode,
                           .FIO = subject.fio,
                           .UIN = subject.uin,
                           .Ev = text});
}

} // namespace

QString SetDoors(db::Transaction& tr, const TOperatorSession& session, const IClock& clock,
                 const QList<Door>& doors, const QList<bool>& ticks, int cliN, const QString& maskOld,
                 const DoorJournalSubject& subject)
{
    // The doors are stored even when the mask turns out unchanged; only the journal rows depend on
    // the comparison below.
    doormask::writeCard(tr, doors, ticks, cliN, session.HasUsrDoorAccess);
    const QString mask = doormask::textMask(ticks);
    if (mask == maskOld)
        return mask;
    QString old = maskOld;
    // Doors beyond the old text count as denied before. An empty old mask against "010" becomes
    // "000", which journals the heading and one row for the second door; against "000" only the
    // heading is written.
    if (old.size() < mask.size())
        old += QString(mask.size() - old.size(), QLatin1Char('0'));
    journal(tr, session, clock, subject, QStringLiteral("изменение маски турникетов пользователя"));
    for (int i = 0; i < mask.size() && i < doors.size(); ++i) {
        if (mask[i] == old[i])
            continue;
        const QString text = mask[i] == QLatin1Char('1') ? QStringLiteral("  разрешен доступ в ")
                                                         : QStringLiteral("  запрещен доступ в ");
        journal(tr, session, clock, subject, text + doors[i].name);
    }
    return mask;
}
