#pragma once
// One card change, as every card window makes it:
//   1. the operator's questions are asked first (by the window);
//   2. lock(): one transaction locks each card row it will change (and the
//      holder's person row), reads holder and status again and refuses when
//      another workstation holds the row or changed it since it was shown;
//   3. the window writes card rows, person rows, periods, doors and journal
//      rows in transaction() and names each changed card with touch();
//   4. commit(): no touched card may end with two holders; one AcsCommand
//      row per touched card is written, everything commits together, and
//      only then the CardChangedNotices go out in the order the cards were
//      touched (changesequence::commitAndNotify). A failure before the
//      commit rolls everything back and sends nothing.
// Refusals are Refusal with the Russian text to show; database errors pass
// as db::Error after the rollback.

#include "core/cardchange/changesequence.h"
#include "shared/db.h"

#include <QList>
#include <QSet>
#include <QString>

struct TOperatorSession;
class IClock;

// A card as it was shown, to compare with what the lock finds.
struct CardSnapshot {
    int cliN = 0;
    int holderId = 0; // PERSONNEL.USER_ID with CLI_N = the card; 0: none
    int status = 0;   // that person's CARD_STS
    QString fName;    // CLITAB.F_NAME (a state name for a card without a holder)
    int level = 0;    // CLITAB.LEVEL_KD

    bool operator==(const CardSnapshot&) const = default;
};

namespace cardsql
{
// pN
inline const char* const QCard = "select N, F_NAME, LEVEL_KD from CLITAB where N=?";
// pN
inline const char* const QLockCard = "select N, F_NAME, LEVEL_KD from CLITAB where N=? with lock";
// pCli
inline const char* const QHolders = "select USER_ID, CARD_STS from PERSONNEL where CLI_N=? order by USER_ID";
// the cards held by more than one person, read once for all touched cards
inline const char* const QTwoHolders =
    "select CLI_N from PERSONNEL where CLI_N is not null group by CLI_N having count(*) > 1";
// pID
inline const char* const QLockPerson = "select USER_ID from PERSONNEL where USER_ID=? with lock";
} // namespace cardsql

// Reads a card as a window shows it (no lock). A card that does not exist
// reads with cliN 0.
CardSnapshot readCardSnapshot(db::Transaction& tr, int cliN);

class CardChange
{
public:
    CardChange(db::Database& database, NoticeSender send);
    // Rolls back what was not committed.
    ~CardChange();
    CardChange(const CardChange&) = delete;
    CardChange& operator=(const CardChange&) = delete;

    db::Transaction& transaction() { return m_tr; }

    // Locks card cliN's row and its holder's person row; what they hold now.
    CardSnapshot lock(int cliN);
    // The same, refused when the card is no longer as shown.
    CardSnapshot lock(const CardSnapshot& shown);
    // Locks a person's row (a new holder).
    void lockPerson(int userId);

    // Card cliN changed: its command row and its notice, once, in order.
    void touch(int cliN);
    // The same for a card whose holder the change leaves as it is (a push of
    // doors, level, type or expiry): no two-holder check at the commit.
    void touchSameHolder(int cliN);
    const QList<int>& touched() const { return m_cards; }
    // Writes the command rows of the cards touched since the last call now,
    // in the change's transaction (a long change, while it still reads);
    // commit() writes the rest.
    void writeCommands();

    // Commits and then sends; the send results in the order of touched().
    QList<int> commit();

    static QString busyText();
    static QString changedText();
    static QString missingText();
    static QString twoHoldersText(int cliN);

private:
    void rollbackQuietly();

    db::Transaction m_tr;
    NoticeSender m_send;
    QList<int> m_cards;
    QSet<int> m_touched; // m_cards, for the look-up
    QSet<int> m_sameHolder;
    qsizetype m_commandsWritten = 0; // the first cards whose command rows are written
};
