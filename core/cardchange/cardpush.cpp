/*
 * Carries one change to many cards inside the transaction of a card change. Holders are read, or
 * locked and read, into plain records; writeEach then walks them, calls the caller's write for
 * each, touches and journals the cards that changed, and commits last. DoorWriter and
 * JournalWriter gather their rows into batches on the transaction they are given, so both have to
 * be flushed before the commit: writeEach flushes its own journal and relies on the passed flush
 * function for the caller's writers. An exception on the way, such as a lock refusal or a stop
 * request, leaves the loop before the commit is reached.
 */
#include "core/cardchange/cardpush.h"

#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/clock.h"
#include "shared/refusal.h"
#include "shared/rowbatch.h"

#include <algorithm>
#include <utility>

namespace cardpush
{

namespace
{

QString cut(const QString& text, int length)
{
    return text.size() > length ? text.left(length) : text;
}

// Called from the catch blocks around locking statements: a lock conflict turns into a refusal
// with a text for the operator, any other database error goes on as it is. Being noreturn, it lets
// a caller end its catch block without a return.
[[noreturn]] void rethrowLock(const db::Error& e)
{
    if (e.isLockConflict())
        throw Refusal(CardChange::busyText());
    throw e;
}

} // namespace

void nextUnit(const Progress& progress)
{
    // The stop check comes first, so a stopped push does not count the step it never finished.
    stopIfRequested();
    progress.next();
}

// Missing parts keep their blanks: a holder with only fName "A" gives "A" followed by two blanks.
QString Holder::fio() const
{
    return fName + QLatin1Char(' ') + sName + QLatin1Char(' ') + mName;
}

DoorSet DoorSet::fromTicks(const QList<Door>& doors, const QList<bool>& ticks)
{
    // Doors and ticks are matched by position, and the loop ends with the shorter list. Doors
    // numbered 3, 5, 9 with ticks true, false, true give the numbers 3 and 9. Both forms are
    // filled here, so a DoorSet can be written whichever form the DoorWriter uses.
    DoorSet s;
    s.mask = doormask::blobFromTicks(doors, ticks);
    for (int i = 0; i < doors.size() && i < ticks.size(); ++i)
        if (ticks[i])
            s.numbers << doors[i].n;
    return s;
}

DoorSet DoorSet::fromBlob(const QList<Door>& doors, const QByteArray& blob)
{
    // Going through ticks means the numbers can only name doors present in the list.
    return fromTicks(doors, doormask::ticksFromBlob(doors, blob));
}

namespace
{

// A holder from a row of the columns of sql::QCliOrg.
Holder holderOf(const db::Query& q)
{
    // Columns are read by position, so QCliOrg and the returns list in lockHoldersSql must keep
    // this same order.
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
    // A NULL level stays unset, so it can be told from a stored 0; the integer columns above do
    // not keep that difference.
    if (!q.isNull(9))
        h.level = q.value(9).toInt();
    return h;
}

// pKey: the holders with their person rows and card rows locked in the
// engine, each row read as locked; the columns of sql::QCliOrg, in no order.
QString lockHoldersSql(HoldersOf of)
{
    // Firebird allows "with lock" only on a select from a single table, hence two nested loops
    // instead of the join in QCliOrg. A person whose CLI_N has no CLITAB row yields no result row,
    // as in the join, though the person row is locked by then. The column put in for %1 is one of
    // two fixed names; the key itself stays a parameter.
    return QStringLiteral(
               "execute block (pKey integer = ?) returns (USER_ID type of column PERSONNEL.USER_ID, "
               "CLI_N type of column PERSONNEL.CLI_N, PROFESSION_ID type of column PERSONNEL.PROFESSION_ID, "
               "F_NAME type of column PERSONNEL.F_NAME, S_NAME type of column PERSONNEL.S_NAME, "
               "M_NAME type of column PERSONNEL.M_NAME, CARD_STS type of column PERSONNEL.CARD_STS, "
               "TABN type of column PERSONNEL.TABN, NUM_KD type of column CLITAB.NUM_KD, "
               "LEVEL_KD type of column CLITAB.LEVEL_KD) as begin "
               "for select USER_ID, CLI_N, PROFESSION_ID, F_NAME, S_NAME, M_NAME, CARD_STS, TABN "
               "from PERSONNEL where %1=:pKey and CLI_N>0 with lock "
               "into :USER_ID, :CLI_N, :PROFESSION_ID, :F_NAME, :S_NAME, :M_NAME, :CARD_STS, :TABN do "
               "for select NUM_KD, LEVEL_KD from CLITAB where N=:CLI_N with lock into :NUM_KD, :LEVEL_KD do "
               "suspend; end")
        .arg(of == HoldersOf::Department ? QLatin1String("DEPARTMENT_ID") : QLatin1String("ORG_ID"));
}

} // namespace

QList<Holder> readHolders(db::Transaction& tr, const char* holdersSql, int key)
{
    QList<Holder> out;
    db::Query q(tr, QString::fromUtf8(holdersSql));
    q.exec({key});
    while (q.next())
        out << holderOf(q);
    return out;
}

QList<Holder> lockHolders(CardChange& change, HoldersOf of, int key)
{
    QList<Holder> out;
    // Rows are locked as they are fetched, so a conflict can come from next() as well as from
    // exec(); the try has to cover the whole loop.
    try {
        db::Query q(change.transaction(), lockHoldersSql(of));
        q.exec({key});
        while (q.next())
            out << holderOf(q);
    } catch (const db::Error& e) {
        rethrowLock(e);
    }
    // The block returns rows in no set order; sorting by userId gives the order that QCliOrg has.
    std::sort(out.begin(), out.end(), [](const Holder& a, const Holder& b) { return a.userId < b.userId; });
    return out;
}

void lockCard(CardChange& change, int cliN)
{
    try {
        db::Query q(change.transaction(), QString::fromUtf8(sql::QLockCard));
        q.exec({cliN});
        // The body is empty on purpose: fetching the row is what locks it. A card number without a
        // row passes without an error.
        while (q.next()) {
        }
    } catch (const db::Error& e) {
        rethrowLock(e);
    }
}

// Builds the batches of one form only. Whether m_masks is set is what write() and flush() later
// test to pick the form. A rows value below 1 counts as 1.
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
        const QString card = QStringLiteral("type of column CLIDOORACCESS.CLI_N");
        // The card number is declared twice because the delete and the insert each take it.
        // Position 2, counted from 0, is the mask, the one value that cards may share.
        m_masks = std::make_unique<db::RowBatch>(
            tr, QString::fromUtf8(sql::QPutDoors),
            QStringList{card, card, QStringLiteral("varchar(64) character set OCTETS")}, m_rows,
            db::RowBatch::Shape{.shared = {2}});
    }
}

// Defined here because the header only forward-declares db::RowBatch, and unique_ptr needs the
// full type to delete it.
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
            // flush() runs the deletes of all waiting cards before their inserts. If card 5 waited
            // with doors 1, 2 and again with 2, 3, both deletes would run first and the doors of
            // both writes would then be inserted.
            flush();
            break;
        }
    m_waiting.append({cliN, doors.numbers});
    // With m_rows at 1 the list is full after each card, so nothing waits between calls.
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
    for (const auto& w : waiting)
        m_dels->add({w.first});
    // The deletes must have reached the database before the first door row is added, or they could
    // remove rows just inserted. A card with no doors gets its delete alone and ends up with none.
    m_dels->flush();
    for (const auto& w : waiting)
        for (int n : w.second)
            if (n > 0)
                m_doorRows->add({w.first, n});
    m_doorRows->flush();
}

// The session and the clock are kept as references and read at each write, so both must outlive
// the writer.
JournalWriter::JournalWriter(db::Transaction& tr, const TOperatorSession& session, const IClock& clock,
                             int rows)
    : m_session(session), m_clock(clock)
{
    QStringList types;
    // This order is the order of the values in write(), and the shared positions below count from
    // 0 in it: 1 is COD_EVENT, 6 AUTO_NUM, 7 FIO_OPER, 8 EVENT_, 9 COMM. Moving a column means
    // changing all three places.
    for (const char* column : {"DT", "COD_EVENT", "NUM_KD", "FIO_USER", "UIN", "USER_ID", "AUTO_NUM",
                               "FIO_OPER", "EVENT_", "COMM"})
        types << QStringLiteral("type of column HIST_USER.") + QLatin1String(column);
    // The event, the operator and the texts a push gives every row go once a block.
    m_rows = std::make_unique<db::RowBatch>(tr, QString::fromUtf8(histuser::QInsHUser), types, rows,
                                            db::RowBatch::Shape{.shared = {1, 6, 7, 8, 9}});
}

JournalWriter::~JournalWriter() = default;

void JournalWriter::write(const histuser::Row& r)
{
    using namespace histuser;
    // The time is taken when the row is added, not when its batch is sent. A user id of 0 or less
    // is stored as NULL, and the operator's name comes from the session, not from the row.
    m_rows->add({m_clock.now(), r.CEv, cut(r.SHex, len::NUM_KD), cut(r.FIO, len::FIO_USER),
                 cut(r.UIN, len::UIN), r.UID > 0 ? QVariant(r.UID) : QVariant(), cut(r.NAuto, len::AUTO_NUM),
                 cut(m_session.OperFio, len::FIO_OPER), cut(r.Ev, len::EVENT_), cut(r.Comm, len::COMM)});
}

void JournalWriter::flush()
{
    m_rows->flush();
}

Result writeEach(Context& ctx, CardChange& change, const QList<Holder>& holders, int event, const QString& ev,
                 const std::function<bool(const Holder&)>& write, const std::function<void()>& flush)
{
    ctx.progress.begin(holders.size());
    // Fewer than 8 holders are journalled row by row, more in blocks of 8: 20 changed cards go as
    // 8, 8 and a last 4 sent by the flush below.
    JournalWriter journal(change.transaction(), ctx.session, ctx.clock, holders.size() < 8 ? 1 : 8);
    for (const Holder& h : holders) {
        // A holder for whom write returns false is neither touched nor journalled, but still takes
        // its progress step.
        if (write(h)) {
            change.touchSameHolder(h.cliN);
            journal.write(
                {.CEv = event, .UID = h.userId, .SHex = h.numKd, .FIO = h.fio(), .UIN = h.tabn, .Ev = ev});
        }
        nextUnit(ctx.progress);
    }
    // Waiting card rows and journal rows must both be sent before commit(), otherwise the commit
    // would not include them.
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
    // The pointer form of dynamic_cast gives null on a mismatch, so the types can be tried in
    // turn, with what() read as UTF-8 for the rest.
    if (const auto* r = dynamic_cast<const Refusal*>(&e))
        return r->text();
    if (const auto* d = dynamic_cast<const db::Error*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

} // namespace cardpush
