#pragma once
// Replacement of the card a person holds ("Заменить карту"): the person gets
// the presented card with a new pass number, the replacement count plus one,
// validity, doors and photos; the old card is kept as lost or faulty, its
// photos cleared and its period closed with the chosen reason. The questions
// come first (the level and reason in "Замена карты", the transfer of a card
// somebody else holds, a date when an organisation's lease has passed), the
// pass number is drawn apart, then one card change writes both cards, the
// person, the periods, the journal rows, the ACS event row and both command
// rows; after the commit the notices go out, the old card's first.

#include "employees/cardeditor/cardissue.h"

namespace cardreplace
{

// The person and the held card as the editor shows them.
struct ReplacePerson {
    cardissue::IssuePerson person; // heldHex/heldDec: the held card's code (ECHex, ECDec)
    int cliN = 0;                  // the held card's N
    int status = 0;                // the status shown
    int lost = 0;                  // SpinLost: replacements so far
    QString maskOld;               // the held card's mask as read (MaskOld)
};

struct ReplaceResult {
    bool replaced = false;
    bool focusDec = false; // manual entry with no code: the focus into EDec
    int cliN = 0;          // the new card
    QString hex;
    qint32 code = 0;
    QDate issueDate;
    int level = 1;
    int lost = 0;
    QString passNumber;
    QString number; // the number field (an outside employee's takes the pass number)
    QDateTime validUntil;
    QDate birth;
    QDate issueDay;
    QString maskOld; // the new card's text mask as written
};

// "Ошибка при замене карты:" + a line break + the database's text.
QString failureText(const QString& databaseText);

// BBChangeClick without the window; checks the letter Z itself.
ReplaceResult BBChangeClick(CardDesk& desk, cardissue::IssueQuestions& questions, const ReplacePerson& rp,
                            const cards::ReaderInput& reader);

} // namespace cardreplace
