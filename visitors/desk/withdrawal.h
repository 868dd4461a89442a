#pragma once
// The withdrawal of a guest pass, for the withdrawal window and the guest
// card editor alike: the journal row of a pass number found (the latest
// CARDLOG row, of either kind or of one kind), the text shown for it, and
// the withdrawal.
//
// Paper pass numbers and card codes share CARDLOG.CARDCODE: a code read
// from the reader looks at card rows only; a typed number that both kinds
// carry is asked about (sharedQuestion) before the row is shown.
//
// A withdrawal is one card change: the card row (as it was shown) and the
// journal row are locked and read again, the row is closed with the time,
// operator and computer, the card is blocked (level 32, the guest card
// name, the other texts emptied, photos deleted) and touched; after the
// commit its notice goes out. A paper pass closes its row only. A failure
// leaves the row open and the card as it was, and sends nothing.
//
// The two callers differ in the rules of Withdrawal: the editor blocks its
// card even when no row is open and always at now; the window refuses a
// closed row and takes the time typed. Values are always bound.

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"

#include "cards/runner.h"
#include "visitors/TDMBuro.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace db
{
class Transaction;
}

namespace guestreturnsql
{
// pCd: every row of a number (QFCard), oldest first
inline const char* const QFCard = "select N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, "
                                  "REASON, BLANK, DT_RETURN from CARDLOG where CARDCODE=? order by DT, N";
// pCd: the card rows of a code
inline const char* const QFCardCards =
    "select N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, BLANK, DT_RETURN "
    "from CARDLOG where (CARDCODE=?) and " BURO_CARD_ROW " order by DT, N";
// pCd: the paper pass rows of a number
inline const char* const QFCardPaper =
    "select N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, BLANK, DT_RETURN "
    "from CARDLOG where (CARDCODE=?) and (CARDNUM='NoCard') order by DT, N";
// pCd: the rows of either kind
inline const char* const QKinds =
    "select count(case when CARDNUM='NoCard' then 1 end), count(case when " BURO_CARD_ROW
    " then 1 end) from CARDLOG where CARDCODE=?";
// pCD
inline const char* const QFindCli = "select N from CLITAB where CODE=?";
// pN: the row locked as the withdrawal finds it
inline const char* const QLockPass = "select DT_RETURN from CARDLOG where N=? with lock";
// DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, pN
inline const char* const QReturn =
    "update CARDLOG set DT_RETURN=?, FIO_OPER_RETURN=?, COMP_RETURN=? where N=?";
// OperFactors' name of a withdrawn guest card
inline const char* const QNameGuest = "select NameGuest from OperFactors";
} // namespace guestreturnsql

namespace guestreturn
{

inline const QString PaperMark = QStringLiteral("NoCard");

// One CARDLOG row as the windows show it.
struct Pass {
    int n = 0;
    QDateTime dt;
    QString deptorent;
    QString famName, givenName, midName;
    QString cardNum; // "NoCard": a paper pass
    qint32 cardCode = 0;
    std::optional<int> reason;
    std::optional<int> blank;
    QDateTime dtReturn; // invalid: the pass is out

    bool paper() const { return cardNum == PaperMark; }
    bool open() const { return !dtReturn.isValid(); }
};

enum class Kind { Any, Card, Paper };

// What a find gives: the latest row of the number, and the card (looked up
// by CODE) as it is now when the row is a card's.
struct Found {
    std::optional<Pass> pass;
    std::optional<CardSnapshot> card;
};
Found find(db::Transaction& tr, qint32 number, Kind kind);
// The number is carried by card rows and by paper pass rows.
bool sharedNumber(db::Transaction& tr, qint32 number);
// The card row of a code as it is now; none when no CLITAB row has it.
std::optional<CardSnapshot> cardOfCode(db::Transaction& tr, qint32 code);

// The name a withdrawn guest card gets: NameGuest, else fallback.
QString nameGuest(db::Transaction& tr, const QString& fallback);
QString windowNameFallback(); // "Гостевая карта"
QString editorNameFallback(); // "Разовый пропуск"

// The lines the window shows for a row.
QStringList passLines(const Pass& pass);
QString shownMoment(const QDateTime& moment); // "dd.mm.yyyy hh:nn"

// The withdrawal time: the date with the time box's time, or now (with
// seconds) without a date; none when the box holds no time.
std::optional<QDateTime> returnMoment(const QDate& date, const QTime& time, const QDateTime& now);

struct Withdrawal {
    std::optional<Pass> pass;         // the row shown; none: the editor's card has none
    std::optional<CardSnapshot> card; // the card as shown; none: nothing to block
    QDateTime moment;
    QString nameGuest;
    // The editor: the card is blocked even when its row is closed or
    // missing, and no row is asked for.
    bool blockAnyway = false;
};
// Refusals (nothing written): no W or D; no row (window); a closed row
// (information, window); a time before the issue; the row or the card
// changed since shown; a card another workstation holds. Failures: "Ошибка
// при блокировании карты: " with the database's text.
cards::Outcome withdraw(CardDesk& desk, const Withdrawal& w);

// The window's "Найти": the latest row of the number (card rows only for a
// code read; a typed number both kinds carry asks which), the lines to
// show, and the withdrawal time shown: the row's when it is closed.
struct Shown {
    Found found;
    QStringList lines;
    QDate date;
    QTime time{0, 0};
};
Shown findPass(CardDesk& desk, qint32 number, bool read);

// The window's "Изъять": the row must be the one found for the number now
// typed ("Сначала найдите пропуск!"), the date box empty or a date
// (badDateText) and the time must read; then withdraw(). date: the date box's
// text. The moment written comes back (to be shown when it was now).
struct Returned {
    cards::Outcome outcome = cards::Outcome::Cancelled;
    QDateTime moment;
};
Returned returnPass(CardDesk& desk, const Shown& shown, std::optional<qint32> typed, const QString& date,
                    const QTime& time, const QString& nameGuest);

// Rights letters that withdraw a pass.
bool mayWithdraw(const TOperatorSession& session);

QString notIssuedText(); // "Пропуск с таким номером не выдавался!"
QString findFirstText(); // "Сначала найдите пропуск!"
QString badTimeText();   // "Некорректно указано время изъятия!"
QString badDateText();   // "Некорректно указана дата изъятия!"
QString alreadyText();   // "Пропуск уже изъят!"
QString withdrawnText(); // "Пропуск изъят"
QString beforeIssueText(); // "Время изъятия не может быть раньше времени выдачи!"
QString sharedQuestion(); // "С этим номером выданы гостевая карта и разовый пропуск. ..."
QString blockErrorText(); // "Ошибка при блокировании карты: "
QString noRightText();

} // namespace guestreturn
