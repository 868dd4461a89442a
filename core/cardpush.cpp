/*
 * Carries one change out over many cards inside a CardChange. Holders are read and locked first;
 * writeEach then runs the caller's write for each holder, marks the changed card as touched and
 * queues a journal row for it. DoorWriter and JournalWriter gather rows into batches, so both must
 * be flushed before the commit, which writeEach does for its own journal and, through the flush it
 * is given, for the caller. A lock conflict met while locking comes out as a Refusal with the busy
 * text.
 */
#include "core/cardpush.h"

#include "core/journal/histuser.h"
#include "core/session.h"
#include "shared/clock.h"
#include "shared/refusal.h"
#include "shared/rowbatch.h"

#include <utility>

namespace cardpush
{

namespace
{

QString cut(const QString& text, int length)
{
    return text.size() > length ? text.left(length) : text;
}

// Does not return on either path, which is why lockHolders can end in its catch block without a
// result.
[[noreturn]] void rethrowLock(const db::Error& e)
{
    if (e.isLockConflict())
        throw Refusal(CardChange::busyText());
    throw e;
}

} // namespace

QString Holder::fio() const
{
    return fName + QLatin1Char(' ') + sName + QLatin1Char(' ') + mName;
}

// Ticks belong to doors by position, and numbers stops at the shorter list. Doors numbered 3, 5
// and 9 with ticks true, false, true give the numbers 3 and 9.
DoorSet DoorSet::fromTicks(const QList<Door>& doors, const QList<bool>& ticks)
{
    DoorSet s;
    s.mask = doormask::blobFromTicks(doors, ticks);
    for (int i = 0; i < doors.size() && i < ticks.size(); ++i)
        if (ticks[i])
            s.numbers << doors[i].n;
    return s;
}

// Goes through ticks instead of copying blob, so mask and numbers come from the same ticks and
// agree.
DoorSet DoorSet::fromBlob(const QList<Door>& doors, const QByteArray& blob)
{
    return fromTicks(doors, doormask::ticksFromBlob(doors, blob));
}

// holdersSql takes key as its one parameter and must give ten columns in the order read here,
// since they are fetched by position.
QList<Holder> readHolders(db::Transaction& tr, const char* holdersSql, int key)
{
    QList<Holder> out;
    db::Query q(tr, QString::fromUtf8(holdersSql));
    q.exec({key});
    while (q.next()) {
        Holder h;
        h.userId = q.value(0).toInt();
        h.cliN = q.value(1).toInt();
        h.professionId = q.value(2).toInt();
        h.fName = q.value(3).toString();
        h.sName = q.value(4).toString();
        h.mName = q.value(5).toString();
        h.cardSts = q.value(6).toInt();
        h.tabn = q.value(7).toString();
        h.numKd = q.value(8).toString();
        // A NULL level keeps Holder's own default; toInt would turn it into 0.
        if (!q.isNull(9))
            h.level = q.value(9).toInt();
        out << h;
    }
    return out;
}

// Persons are locked before cards on both paths. With lockCardsSql one statement covers the cards
// and the holders are read after it; without it the holders are read first, because their card
// numbers say which cards to lock one by one.
QList<Holder> lockHolders(CardChange& change, const char* lockPersonsSql, const char* holdersSql, int key,
                          const char* lockCardsSql)
{
    db::Transaction& tr = change.transaction();
    try {
        db::Query q(tr, QString::fromUtf8(lockPersonsSql));
        q.exec({key});
        // The empty loop is needed: a locking select takes its locks as rows are fetched, so
        // stopping early would leave later rows unlocked.
        while (q.next()) {
        }
        q.close();
        if (lockCardsSql) {
            q.setSql(QString::fromUtf8(lockCardsSql));
            q.exec({key});
            return readHolders(tr, holdersSql, key);
        }
        const QList<Holder> holders = readHolders(tr, holdersSql, key);
        q.setSql(QString::fromUtf8(sql::QLockCard));
        for (const Holder& h : holders) {
            q.exec({h.cliN});
            while (q.next()) {
            }
        }
        return holders;
    } catch (const db::Error& e) {
        rethrowLock(e);
    }
}

void lockCard(CardChange& change, int cliN)
{
    try {
        db::Query q(change.transaction(), QString::fromUtf8(sql::QLockCard));
        q.exec({cliN});
        while (q.next()) {
        }
    } catch (const db::Error& e) {
        rethrowLock(e);
    }
}

// rowForm picks one USRDOORACCESS row per door; otherwise a card gets one mask in CLIDOORACCESS. A
// rows value below 1 counts as 1; with 8, deletes go 8 to a statement and door rows 16.
DoorWriter::DoorWriter(db::Transaction& tr, bool rowForm, int rows) : m_rows(std::max(1, rows))
{
    if (rowForm) {
        const QString card = QStringLiteral("type of column USRDOORACCESS.CLI_N");
        m_dels = std::make_unique<db::RowBatch>(tr, QString::fromUtf8(doorsql::QDelDoors), QStringList{card},
                                                m_rows);
        // Two door rows a card in a statement: a mask push gives most cards
        // a few doors.
        m_doorRows = std::make_unique<db::RowBatch>(
            tr, QString::fromUtf8(doorsql::QInsDoor),
            QStringList{card, QStringLiteral("type of column USRDOORACCESS.DOORN")}, 2 * m_rows);
    } else {
        // The card number is typed twice because write passes it twice; the mask goes as raw
        // bytes, 64 at most.
        const QString card = QStringLiteral("type of column CLIDOORACCESS.CLI_N");
        m_masks = std::make_unique<db::RowBatch>(
            tr, QString::fromUtf8(sql::QPutDoors),
            QStringList{card, card, QStringLiteral("varchar(64) character set OCTETS")}, m_rows);
    }
}

// Does not flush: cards still in m_waiting are dropped, so flush has to be called first.
DoorWriter::~DoorWriter() = default;

void DoorWriter::write(int cliN, const DoorSet& doors)
{
    if (m_masks) {
        m_masks->add({cliN, cliN, doors.mask});
        return;
    }
    // A card written again replaces what it waits with: the waiting ones go first.
    for (const auto& w : std::as_const(m_waiting))
        if (w.first == cliN) {
            // If card 7 waited with door 1 and then again with door 2, both deletes would run
            // before both inserts and the card would end with both doors.
            flush();
            break;
        }
    m_waiting.append({cliN, doors.numbers});
    if (m_waiting.size() >= m_rows)
        flush();
}

void DoorWriter::flush()
{
    if (m_masks) {
        m_masks->flush();
        return;
    }
    // Taken before the run: a failed statement leaves nothing waiting twice.
    const auto waiting = std::exchange(m_waiting, {});
    if (waiting.isEmpty())
        return;
    // Every delete runs before the first insert, so no card loses its new rows to its own delete.
    for (const auto& w : waiting)
        m_dels->add({w.first});
    m_dels->flush();
    // Door numbers below 1 are skipped; a card with no doors just has its old rows deleted.
    for (const auto& w : waiting)
        for (int n : w.second)
            if (n > 0)
                m_doorRows->add({w.first, n});
    m_doorRows->flush();
}

JournalWriter::JournalWriter(db::Transaction& tr, const TOperatorSession& session, const IClock& clock,
                             int rows)
    : m_session(session), m_clock(clock)
{
    // The column order here must match the values JournalWriter::write adds.
    QStringList types;
    for (const char* column : {"DT", "COD_EVENT", "NUM_KD", "FIO_USER", "UIN", "USER_ID", "AUTO_NUM",
                               "FIO_OPER", "EVENT_", "COMM"})
        types << QStringLiteral("type of column HIST_USER.") + QLatin1String(column);
    m_rows = std::make_unique<db::RowBatch>(tr, QString::fromUtf8(histuser::QInsHUser), types, rows);
}

JournalWriter::~JournalWriter() = default;

void JournalWriter::write(const histuser::Row& r)
{
    using namespace histuser;
    // The time is taken when the row is queued, not when it is flushed. Texts are cut to their
    // column lengths so a long name cannot fail the insert, and a user id of 0 or less is stored
    // as NULL.
    m_rows->add({m_clock.now(), r.CEv, cut(r.SHex, len::NUM_KD), cut(r.FIO, len::FIO_USER),
                 cut(r.UIN, len::UIN), r.UID > 0 ? QVariant(r.UID) : QVariant(), cut(r.NAuto, len::AUTO_NUM),
                 cut(m_session.OperFio, len::FIO_OPER), cut(r.Ev, len::EVENT_), cut(r.Comm, len::COMM)});
}

void JournalWriter::flush()
{
    m_rows->flush();
}

// A false from write leaves the card untouched and unjournaled, though progress still advances.
// Fewer than 8 holders are journaled one row at a time, more in batches of 8.
Result writeEach(Context& ctx, CardChange& change, const QList<Holder>& holders, int event, const QString& ev,
                 const std::function<bool(const Holder&)>& write, const std::function<void()>& flush)
{
    ctx.progress.start(int(holders.size()));
    JournalWriter journal(change.transaction(), ctx.session, ctx.clock, holders.size() < 8 ? 1 : 8);
    for (const Holder& h : holders) {
        if (write(h)) {
            change.touchSameHolder(h.cliN);
            journal.write(
                {.CEv = event, .UID = h.userId, .SHex = h.numKd, .FIO = h.fio(), .UIN = h.tabn, .Ev = ev});
        }
        ctx.progress.next();
    }
    // Both flushes must precede the commit, or rows still queued would miss the transaction.
    if (flush)
        flush();
    journal.flush();
    Result r;
    r.changed = int(change.touched().size());
    r.sent = change.commit();
    return r;
}

QString errorText(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const Refusal*>(&e))
        return r->text();
    if (const auto* d = dynamic_cast<const db::Error*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

} // namespace cardpush
