#pragma once
// Conversion of the ACS cardholders: every card of CLITAB is re-created
// under a new number with its doors, validity and photos, and its holder
// becomes a pass-office person (PERSONNEL, PERS_HISTORY, HIST_PCARD) with
// departments, professions and outside organisations made once per name.
//
// The cards are copied into CLITAB_TMP (created and committed first, so a
// killed run leaves only that empty table, which the next run drops); all
// the rest is one transaction. Photos never leave the database: each moves
// to its card's new number by a statement (one row a card).
// Keys are counted from the generators' values at the start; just before
// the commit each generator (G_CLITAB_N included) rises to the larger of its
// value and the last key given, and never falls (db::Database::
// raiseGenerator). A commit that completes leaves no generator below its
// keys, whatever happens after it; a failure, a stop or a kill before that
// point leaves them as they were, and a commit that fails leaves a gap.

#include "shared/progress.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class IClock;
class IMessages;

namespace db
{
class Database;
}

namespace firstrun
{

// UserKind of a card: 1 own staff, 0 outside organisation, 2 guest, 3 any
// other (vehicle, a type without kind, a type that does not exist).
// `indication` is CLITYPES.INDICATION of the card's CLI_KIND; null when the
// type does not exist.
int ClassifyCardKind(const QVariant& indication);

// The outside organisation of a card: DEPAR, or when empty the part of JOB
// from the first of "ЗАТ", "ООО", "ТОВ", "ВКПФ" or '"' (in this order),
// the whole JOB when none occurs. Trimmed.
QString organisationName(const QString& depar, const QString& job);

// The card's issue date: DATE_KD from 01.01.1900 on, else 01.01.2003.
QDateTime IssueDate(const QVariant& dateKd);

// A card's doors as text: each number followed by "," and the last ","
// removed ("3,5,9"); and back, skipping parts that are not whole numbers.
QString doorListText(const QList<int>& doors);
QList<int> doorListNumbers(const QString& text);

struct ConvertOptions {
    int TFire = -1;      // CLI_KIND of dismissed staff; -1: none chosen
    bool ChFire = false; // dismissed staff's cards with a code become free cards
    bool PerDoorRows = false;
    // Called right after the commit (a test ends the run there).
    std::function<void()> committed;
};

// The conversion ("Перенос карточек сотрудников"). Shows its own messages
// and questions; returns true when the cards were converted. The progress:
// the status text as the item, started with two steps a card (its copy and
// its conversion), ended when the run ends.
bool convertCards(db::Database& database, const ConvertOptions& options, IMessages& messages,
                  const IClock& clock, const Progress& progress = {});

// Runs one statement in its own transaction; failures are ignored.
void ExecQ1(db::Database& database, const QString& sql);

// The question before workstation people are deleted; it names what a
// second run loses (the pass numbers, which the conversion does not carry).
QString peopleQuestionText();

// Raises every key generator (keygen::all(), the ACS's too: the ones the
// conversion draws from among them) to at least the highest key of its
// tables; a higher generator stays, a table or generator that does not exist
// yet is passed over.
void raiseGenerators(db::Database& database);

} // namespace firstrun
