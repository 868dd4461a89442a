#pragma once
// Pushes of a default to many cards at once (department, staffing position,
// outside organisation): the holders read and locked in the card change's
// transaction, the door rows rewritten in either form, and the journal rows
// written in the same transaction, so that a failure leaves no card, command
// or journal row and sends no notice (see core/cardchange/cardchange.h).

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/doormask.h"
#include "shared/progress.h"
#include "shared/termination.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace db
{
class RowBatch;
}

class IClock;
struct TOperatorSession;

namespace histuser
{
struct Row;
}

namespace cardpush
{

// One employee holding a card, with the card's columns a push needs.
struct Holder {
    int userId = 0;
    int cliN = 0;
    int professionId = 0; // 0 when null
    int cardSts = 0;
    QString fName, sName, mName, tabn;
    QString numKd;            // CLITAB.NUM_KD
    std::optional<int> level; // CLITAB.LEVEL_KD
    // F_NAME, S_NAME, M_NAME joined by single blanks.
    QString fio() const;
};

// What a long push shows: begun with the number of steps, one step a card,
// taken by nextUnit. A step lies between two units of work: a stop request
// (the program is asked to end, shared/termination.h) throws StopRequested
// there, and the push ends the unit it is in (its transaction guard rolls
// back what is not committed).
void nextUnit(const Progress& progress);

// What a push needs from the workstation: the card desk and the progress.
struct Context : CardDesk {
    Progress progress = {};
};

// The doors a card gets: the 64-byte mask (blob form) and the door numbers
// (row form).
struct DoorSet {
    QByteArray mask;
    QList<int> numbers;
    static DoorSet fromTicks(const QList<Door>& doors, const QList<bool>& ticks);
    // The doors whose bits are set in a stored mask (null or empty: none).
    static DoorSet fromBlob(const QList<Door>& doors, const QByteArray& blob);
};

namespace sql
{
// pOrg: the organisation's employees holding a card (QCliOrg).
inline const char* const QCliOrg =
    "select p.USER_ID, p.CLI_N, p.PROFESSION_ID, p.F_NAME, p.S_NAME, p.M_NAME, p.CARD_STS, p.TABN, "
    "c.NUM_KD, c.LEVEL_KD from PERSONNEL p join CLITAB c on c.N = p.CLI_N "
    "where p.ORG_ID=? and p.CLI_N>0 order by p.USER_ID";
// pN
inline const char* const QLockCard = "select N from CLITAB where N=? with lock";
// pCli, pCli, pDoors: the card's mask replaced, run as a batch (db::RowBatch)
// whose mask parameter is 64 bytes without a character set, so no
// conversion touches it and no blob is made for it; cards with the same
// mask share it.
inline const char* const QPutDoors =
    "delete from CLIDOORACCESS where CLI_N=?; insert into CLIDOORACCESS (CLI_N, DOORS) values (?, ?)";
} // namespace sql

// Whose cards a push changes: the employees of a department or of an
// outside organisation who hold a card.
enum class HoldersOf { Department, Organisation };

// Reads the holders of an organisation (sql::QCliOrg, no lock).
QList<Holder> readHolders(db::Transaction& tr, const char* holdersSql, int key);
// Locks the holders' person rows and card rows in the change's transaction,
// each person then its card in one statement, and reads them as locked, in
// USER_ID order; a row another workstation holds is refused with
// CardChange::busyText().
QList<Holder> lockHolders(CardChange& change, HoldersOf of, int key);
// Locks one card row (refused the same way).
void lockCard(CardChange& change, int cliN);

// Replaces card cliN's doors in the given form, with prepared statements
// kept for the next card. rows above 1: the cards wait and go in that many
// at a time (a mask a row, or the door rows of all of them after their
// deletes); flush() before the commit and before anything reads them.
class DoorWriter
{
public:
    DoorWriter(db::Transaction& tr, bool rowForm, int rows = 1);
    ~DoorWriter();
    void write(int cliN, const DoorSet& doors);
    void flush();

private:
    int m_rows;
    std::unique_ptr<db::RowBatch> m_masks;
    // Row form: the waiting cards with their door numbers, in order.
    std::unique_ptr<db::RowBatch> m_dels;
    std::unique_ptr<db::RowBatch> m_doorRows;
    QList<std::pair<int, QList<int>>> m_waiting;
};

// Journal rows (HIST_USER) in the push's transaction, prepared once.
class JournalWriter
{
public:
    // rows above 1: the rows wait and go in that many at a time; flush()
    // before the commit.
    JournalWriter(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int rows = 1);
    ~JournalWriter();
    void write(const histuser::Row& row);
    void flush();

private:
    const TOperatorSession& m_session;
    const IClock& m_clock;
    std::unique_ptr<db::RowBatch> m_rows;
};

// The result of a push.
struct Result {
    int changed = 0;      // cards changed (and announced)
    QList<int> sent;      // the notices' results, in the order of the cards
    QStringList warnings; // to show after the push
};

// The loop of a push over locked holders: write changes a holder's card
// (true when it did); each changed card is touched for its command row and
// notice and journalled with event and ev. One progress step a holder;
// flush, when given, runs after the last write (for writes that wait), and
// the change is committed at the end.
Result writeEach(Context& ctx, CardChange& change, const QList<Holder>& holders, int event, const QString& ev,
                 const std::function<bool(const Holder&)>& write, const std::function<void()>& flush = {});

// The message of an error that ended a push: a refusal's text, the
// database's text, or what the exception says.
QString errorText(const std::exception& e);

} // namespace cardpush
