#pragma once
// A goods document at the vehicle pass desk: the pass it travels on found
// (a paper pass among the journal's paper rows, or a vehicle card), the
// header saved, its lines, the confirmation and the desk's closing question.
//
// One document a tab: code 0 is none. A save is one transaction: on goods
// out the vehicle added to the book, the header inserted under a fresh
// GEN_IMP_EXP code or rewritten; the code comes back only once committed,
// so a refused statement leaves the tab as it was. A confirmation is one
// transaction too. Lines are written one by one, each committed at once.
// Failures of the database throw with everything of the step rolled back;
// refusals are shown through the message boxes and write nothing. Values
// are always bound.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class IClock;
class IMessages;
struct TOperatorSession;

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace goodsdocsql
{
// pTp, pTab: a paper pass is journalled with no card code
inline const char* const QFAutoCard =
    "select NUM, MARK, FIO_OWN, FIO_DR, BRUTTO, NETTO, PACK, COD_PART, COMM, PURPOSE, DT_END, DT_RETURN "
    "from CARDLOG_AUTO where (TP=?) and (NUMBER_=?) and (CARDCODE is null) order by DT, CODE";
inline const char* const QCardByCode = "select N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, JOB, "
                                       "CLI_KIND, LEVEL_KD from CLITAB where CODE=?";
inline const char* const QCardByHex = "select N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, JOB, "
                                      "CLI_KIND, LEVEL_KD from CLITAB where NUM_KD=?";
inline const char* const QCardByNumber = "select N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, JOB, "
                                         "CLI_KIND, LEVEL_KD from CLITAB where NUMBER_=?";
// pIE
inline const char* const QFrIn =
    "select p.CODE, p.COD_FR, f.NAME, f.UNITS, p.QUANTITY from POS_IMPEXP p left join FREIGHT_BOOK f on "
    "p.COD_FR=f.CODE where p.COD_IE=? order by p.CODE";
// pIE, pFR, pQ; the new CODE comes back
inline const char* const QInsLine = "insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values "
                                    "(gen_id(GEN_POS_IMPEXP,1), ?, ?, ?) returning CODE";
// pFR, pQ, pCD
inline const char* const QEdLine = "update POS_IMPEXP set COD_FR=?, QUANTITY=? where CODE=?";
// pCD
inline const char* const QDelLine = "delete from POS_IMPEXP where CODE=?";
} // namespace goodsdocsql

namespace goodsdoc
{

// The document's TP.
enum class Direction { In = 0, Out = 1 };

// The pass group "Пропуск" of a tab.
struct PassBoxes {
    bool paper = true;   // "бумажный: №"
    int paperNumber = 0; // its number
    bool card = false;   // "карточка:   №"
    QString cardNumber;  // CLITAB.NUMBER_
    qint32 dec = 0;      // "Код, dec": the signed code; 0 none
    QString hex;         // "hex"
    bool operator==(const PassBoxes&) const = default;
};
// What the operator did to the group.
enum class PassEvent {
    PaperNumber, // the paper number changed
    Dec,         // the decimal code changed
    HexLeft,     // the hexadecimal field left
    CardNumber,  // the card number changed
};
// The other boxes after the event.
PassBoxes couple(PassBoxes boxes, PassEvent event);

// The driver's text as the vehicle book keeps it: the surname before the
// first blank, the first name before the next, the patronymic the rest.
struct Driver {
    QString f, i, o;
    bool operator==(const Driver&) const = default;
};
Driver splitDriver(const QString& text);

// What the desk gives every step.
struct Context {
    db::Database& database;
    const TOperatorSession& session;
    IMessages& messages;
    const IClock& clock;
    QString kpp; // the checkpoint of this computer
};

// What Find takes over; a field left out stays as it is on the tab (the
// plate, owner, driver and weights are cleared first).
struct Taken {
    QString plate;
    std::optional<int> model; // none: the make is not in the book
    QString owner;
    QString driver;
    std::optional<double> brutto, netto, pack;
    std::optional<int> partner;
    std::optional<int> dep, org; // the recipient of goods in (PURPOSE)
    std::optional<QString> comm;
    std::optional<PassBoxes> pass; // a card: its number and codes
};
// Looks the pass up: none when nothing was searched or the pass is refused
// (the message shown). Expired passes are warned of and taken.
std::optional<Taken> find(Context& ctx, Direction dir, const PassBoxes& pass);

// The header on the tab.
struct Header {
    PassBoxes pass;
    QString plate;
    std::optional<int> model;
    QString owner;
    QString driver;
    QString forwarder; // "Предъявитель сего:"
    std::optional<int> docType;
    QString numDoc;
    std::optional<int> partner;
    std::optional<int> dep, org; // a department wins
    std::optional<int> plant;    // none: enterprise 0
    double brutto = 0, netto = 0, pack = 0;
    QString comm;
};
struct Saved {
    bool done = false;
    int code = 0;          // the document's code once committed
    PassBoxes pass;        // the group with a typed hexadecimal code converted
    bool carAdded = false; // the vehicle book grew (goods out)
};
// Saves the header of document `code` (0: a new one).
Saved save(Context& ctx, Direction dir, const Header& header, int code);

struct Line {
    int code = 0;
    int goods = 0; // COD_FR
    QString name, units;
    std::optional<double> quantity;
};
QList<Line> lines(db::Database& database, int doc);
// Each committed on its own; the new line's code comes back.
int addLine(db::Database& database, int doc, int goods, std::optional<double> quantity);
void editLine(db::Database& database, int line, int goods, std::optional<double> quantity);
void deleteLine(db::Database& database, int line);

// Confirms document code: "Сначала сохраните документ!" for none. True
// when confirmed.
bool confirm(Context& ctx, int code);

// The desk closing with document `code` on a tab: Yes posts the line typed
// in the line editor (postLine) and confirms the document, No deletes it
// with its lines, Cancel keeps the desk open (false). True when the desk may
// go on closing; code is 0 after Yes or No.
bool closeDocument(Context& ctx, Direction dir, int& code, const std::function<void()>& postLine = {});

QString closingQuestion(Direction dir);
QString noTypeQuestion(Direction dir);
QString archiveQuestion(); // Clear with an open document
QString notSavedText();

} // namespace goodsdoc
