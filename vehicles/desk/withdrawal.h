#pragma once
// The withdrawal of a vehicle pass: the search of the desk's withdrawal tab
// (by paper number, by card number or by card code), the text shown for the
// pass found, and the withdrawal. A paper pass is closed in the journal; a
// card pass is closed, unbound from its vehicles and made a free card of the
// transport type in one card change, with its event 11, its command row and,
// after the commit, its notice. A card pass needs the right letter "H".
// Values are always bound.

#include "core/cardchange/carddesk.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class CardChange;
class IClock;
struct TOperatorSession;

namespace db
{
class Transaction;
}

namespace withdrawalsql
{
// pTp, pTab: a paper pass has no card code
inline const char* const QFAutoCardPaper =
    "select CODE, DT, TP, NUM, MARK, CLI_N, CARDCODE, NUMBER_, FIO_DR, DT_END, BLANK, DT_RETURN, "
    "COMM_RETURN from CARDLOG_AUTO where (TP=?) and (NUMBER_=?) and (CARDCODE is null) order by DT, CODE";
// pTp, pTab, pDec
inline const char* const QFAutoCard =
    "select CODE, DT, TP, NUM, MARK, CLI_N, CARDCODE, NUMBER_, FIO_DR, DT_END, BLANK, DT_RETURN, "
    "COMM_RETURN from CARDLOG_AUTO where (TP=?) and (NUMBER_=?) and (CARDCODE=?) order by DT, CODE";
// pN, pTp
inline const char* const QFCode =
    "select DT, CARDCODE from CARDLOG_AUTO where (NUMBER_=?) and (TP=?) order by DT, CODE";
// pCod: the pass locked as the withdrawal finds it
inline const char* const QLockPass = "select DT_RETURN, CLI_N from CARDLOG_AUTO where CODE=? with lock";
} // namespace withdrawalsql

namespace withdrawal
{

// The boxes of the tab.
struct Search {
    bool paper = true;   // "бумажный: №" on
    int paperNumber = 0; // its number
    bool card = false;   // "карточка:   №" on
    QString cardNumber;  // the card number box
    qint32 dec = 0;      // "Код, dec": the signed code; 0 none
    QString hex;         // "hex"
};

// A journal row as the tab shows it.
struct Pass {
    int code = 0;
    QDateTime dt;
    QString tp; // "0" paper, "1" card
    QString num, mark;
    std::optional<int> cliN;
    std::optional<qint32> cardCode;
    QString number;
    QString driver;
    QDateTime dtEnd;
    std::optional<int> blank;
    QDateTime dtReturn;
    QString commReturn;
};

// What a search gives: none searched ("Введите условия для поиска!"), or
// the pass found (none: "Пропуск с таким номером не выдавался!"); the boxes
// as the search fills them (card number, code).
struct Found {
    bool searched = false;
    std::optional<Pass> pass;
    QString cardNumber;
    qint32 dec = 0;
};
Found find(db::Transaction& tr, const Search& search);

QString noConditionsText();
QString notIssuedText();
// The result text's lines for a pass.
QStringList passLines(const Pass& pass);
// The boxes still name the pass found.
bool stillNamed(const Search& boxes, const Pass& pass);

// The withdrawal's moment: the date with the time box, or now without a
// date; none when the time box holds no time.
std::optional<QDateTime> returnMoment(const QDate& date, const QTime& time, const QDateTime& now);

struct Withdraw {
    QDateTime moment;
    QString comment;
    QString hex; // the "hex" box for the journal of a card pass
    std::optional<int> transportType;
    QString kpp;
};
// Refusals: "Пропуск уже изъят!" (also when withdrawn meanwhile), a card
// pass without the letter "H". Failures: "Ошибка при изъятии карты: " and
// the database's text, nothing written. True when withdrawn.
bool withdraw(CardDesk& desk, const Pass& shown, const Withdraw& w);

// The card part of a card pass's withdrawal, in the change: the vehicles
// holding the card unbound, the card a free card of the transport type, its
// event 11 with the hex code and "plate make"; the card touched.
void freeVehicleCard(CardChange& change, const TOperatorSession& session, const IClock& clock, int cliN,
                     const QString& hex, const QString& nAuto, std::optional<int> transportType);

QString alreadyText();
QString noCardRightText();

} // namespace withdrawal
