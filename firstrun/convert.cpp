/*
 * Rebuilds the ACS cards under new numbers and creates from them the pass office's people,
 * departments, professions, organisations and card history. convertCards() hands the work to one
 * Conversion object, whose run() does it in a single transaction. Pass A keeps validity and doors
 * in memory under the old card numbers; photos are parked in their tables under negative numbers.
 * The old cards are then deleted, and pass B sends each copied card by its kind to the staff,
 * outsider or card-only method. The helper table CLITAB_TMP is created before that transaction and
 * dropped after it has ended, whatever the outcome.
 */
#include "firstrun/convert.h"

#include "shared/clock.h"
#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/keygenerators.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <tuple>

namespace firstrun
{

namespace
{

// These names are also markers: cards are recognised by comparing the trimmed F_NAME with them, so
// a changed text changes how existing cards are sorted. The update in convertStaff() repeats the
// free-card text literally and must stay equal to kFree.
const QString kFree = QStringLiteral("Свободная карта");
const QString kLost = QStringLiteral("Карта утеряна (неисправна)");
const QString kGuest = QStringLiteral("Гостевая карта");
const QString kNotConverted = QStringLiteral("Перенос карточек не выполнен!");

// Day zero of Delphi's date type, 30 December 1899. A date not later than this counts as not
// filled in.
QDateTime dayZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}
// Written wherever a card needs a date and has no usable one.
QDateTime defaultDate()
{
    return QDateTime(QDate(2003, 1, 1), QTime(0, 0), Qt::UTC);
}

// The columns of CLITAB the conversion carries, in this order.
const char* const kCardColumns =
    "N, CODE, NUMBER_, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, CLI_KIND, W_PHON, DATE_BRS, "
    "H_ADDR, H_PHONE, LOST_KD, OFF_KD, DATE_KD, BLOCK, SERNO, ISSUED, ISSUEDAY, REGISTRATION, PURPOSE, "
    "FIRM_ID";
// The values are positions, so this order must match kCardColumns and the column list of kInsCli;
// cCount is then the number of columns. A new column needs a place in all three, plus one more
// parameter mark in kInsCli.
enum Col {
    cN,
    cCODE,
    cNUMBER_,
    cNUM_KD,
    cF_NAME,
    cS_NAME,
    cM_NAME,
    cDEPAR,
    cJOB,
    cLEVEL_KD,
    cCLI_KIND,
    cW_PHON,
    cDATE_BRS,
    cH_ADDR,
    cH_PHONE,
    cLOST_KD,
    cOFF_KD,
    cDATE_KD,
    cBLOCK,
    cSERNO,
    cISSUED,
    cISSUEDAY,
    cREGISTRATION,
    cPURPOSE,
    cFIRM_ID,
    cCount
};

// The text columns of CLITAB_TMP and their widths: a card whose text is
// longer cannot be carried.
struct TextWidth {
    Col col;
    const char* name;
    int width;
};
// The widths repeat the varchar sizes in kTmpCreate and must change together with them. A text
// longer than its column would make the copy into CLITAB_TMP fail; checking here lets the user be
// told which card and field it is.
const TextWidth kTextWidths[] = {
    {cNUMBER_, "NUMBER_", 32},  {cNUM_KD, "NUM_KD", 8},   {cF_NAME, "F_NAME", 64},
    {cS_NAME, "S_NAME", 64},    {cM_NAME, "M_NAME", 64},  {cDEPAR, "DEPAR", 64},
    {cJOB, "JOB", 64},          {cW_PHON, "W_PHON", 10},  {cH_ADDR, "H_ADDR", 64},
    {cH_PHONE, "H_PHONE", 10},  {cLOST_KD, "LOST_KD", 2}, {cOFF_KD, "OFF_KD", 64},
    {cSERNO, "SERNO", 50},      {cISSUED, "ISSUED", 50},  {cREGISTRATION, "REGISTRATION", 100},
    {cPURPOSE, "PURPOSE", 100},
};

// The copy fills only the columns of kCardColumns. PHOTO, EXPDATETIME and DOORS stay null in this
// table, because photos remain in their own tables and validity and doors are kept in memory.
const QString kTmpCreate =
    QStringLiteral("create table CLITAB_TMP (N integer, CODE integer, "
                   "NUMBER_ varchar(32) character set WIN1251 collate PXW_CYRL, "
                   "NUM_KD varchar(8) character set WIN1251 collate PXW_CYRL, "
                   "F_NAME varchar(64) character set WIN1251 collate PXW_CYRL, "
                   "S_NAME varchar(64) character set WIN1251 collate PXW_CYRL, "
                   "M_NAME varchar(64) character set WIN1251 collate PXW_CYRL, "
                   "DEPAR varchar(64) character set WIN1251 collate PXW_CYRL, "
                   "JOB varchar(64) character set WIN1251 collate PXW_CYRL, "
                   "LEVEL_KD smallint, CLI_KIND smallint, "
                   "W_PHON varchar(10) character set WIN1251 collate PXW_CYRL, DATE_BRS date, "
                   "H_ADDR varchar(64) character set WIN1251 collate PXW_CYRL, "
                   "H_PHONE varchar(10) character set WIN1251 collate PXW_CYRL, "
                   "LOST_KD varchar(2) character set WIN1251 collate PXW_CYRL, "
                   "OFF_KD varchar(64) character set WIN1251 collate PXW_CYRL, DATE_KD date, "
                   "PHOTO varchar(20) character set WIN1251 collate PXW_CYRL, BLOCK smallint, "
                   "SERNO varchar(50) character set WIN1251 collate PXW_CYRL, "
                   "ISSUED varchar(50) character set WIN1251 collate PXW_CYRL, ISSUEDAY date, "
                   "REGISTRATION varchar(100) character set WIN1251 collate PXW_CYRL, "
                   "PURPOSE varchar(100) character set WIN1251 collate PXW_CYRL, FIRM_ID integer, "
                   "EXPDATETIME date, DOORS blob sub_type 0 segment size 80)");

// QInsCli: a card with N given; the ACS keeps a non-zero N and returns it.
const QString kInsCli = QStringLiteral(
    "insert into CLITAB (N, CODE, NUMBER_, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, CLI_KIND, "
    "W_PHON, DATE_BRS, H_ADDR, H_PHONE, LOST_KD, OFF_KD, DATE_KD, BLOCK, SERNO, ISSUED, ISSUEDAY, "
    "REGISTRATION, PURPOSE, FIRM_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?) returning N");

// PLANT_ID is a fixed 0, so the 26 columns take 25 parameters; addPerson() must append its values
// in this order with that column left out.
const QString kInsPerson = QStringLiteral(
    "insert into PERSONNEL (USER_ID, TABN, NUM, INDICATION, F_NAME, S_NAME, M_NAME, CLI_KIND, DEPARTMENT_ID, "
    "PROFESSION_ID, ORG_ID, JOB, PLANT_ID, DATE_BRS, W_PHONE, REGISTRATION, H_ADDR, H_PHONE, LOST_KD, P_NUM, "
    "P_ISSUED, P_ISSUEDAY, CLI_N, GettingDATE, CARD_STS, LEVEL_KD) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

const QString kInsHistory = QStringLiteral(
    "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, CARD_STS, DATE_START, DATE_END, FIO_OPER) "
    "values (?, ?, ?, ?, ?, ?, 'начальный запуск')");

using Card = QList<QVariant>; // kCardColumns in order

QString text(const Card& c, Col col)
{
    return c[col].toString();
}
QString trimmed(const Card& c, Col col)
{
    return c[col].toString().trimmed();
}
bool isSet(const QVariant& v)
{
    return !v.isNull();
}
QVariant orValue(const QVariant& v, int fallback)
{
    return v.isNull() ? QVariant(fallback) : v;
}
// Empty parts still leave their spaces, so the result can begin or end with blanks; the refusal
// messages trim it.
QString names(const QVariant& f, const QVariant& s, const QVariant& m)
{
    return f.toString() + QLatin1Char(' ') + s.toString() + QLatin1Char(' ') + m.toString();
}
bool laterThanDayZero(const QVariant& v)
{
    return !v.isNull() && v.toDateTime() > dayZero();
}
// Both the code text and a non-zero CODE are required. A card without them is not re-created in
// CLITAB, but a staff member or outsider can still get a person row from it.
bool hasCode(const Card& c)
{
    return !text(c, cNUM_KD).isEmpty() && !c[cCODE].isNull() && c[cCODE].toLongLong() != 0;
}
// Card 1 is left out because run() writes that row itself, and lost cards are not carried over.
// Neither is offered to pass B, and their parked photos are deleted at the end.
bool skipped(const Card& c)
{
    return c[cN].toInt() == 1 || trimmed(c, cF_NAME) == kLost;
}

// The order by N matters beyond the reading: pass B follows it, so of two workers with the same
// number the one with the lower old card number is entered first.
QList<Card> readCards(db::Transaction& tr, const QString& table)
{
    db::Query q(tr, QStringLiteral("select %1 from %2 order by N").arg(QLatin1String(kCardColumns), table));
    q.exec();
    QList<Card> cards;
    while (q.next()) {
        // A stop ends the read between two rows.
        if (cards.size() % 1000 == 0)
            stopIfRequested();
        Card c;
        c.reserve(cCount);
        for (int i = 0; i < cCount; ++i)
            c << q.value(i);
        cards << c;
    }
    return cards;
}

// Cards that cannot be carried: texts too long, one code on two cards that
// would be re-created. Empty when the conversion may go on.
QStringList refusedCards(const QList<Card>& cards)
{
    QStringList lines;
    for (const Card& c : cards) {
        // Widths are checked on every card, also on those skipped() leaves out later, because all
        // of them are copied into CLITAB_TMP. A NUM_KD of 9 characters is refused, since 9 > 8;
        // one of exactly 8 passes.
        for (const TextWidth& w : kTextWidths) {
            const int len = text(c, w.col).size();
            if (len > w.width)
                lines << QStringLiteral("Карта %1 (%2): поле %3 длиной %4 при допустимой %5")
                             .arg(text(c, cN), names(c[cF_NAME], c[cS_NAME], c[cM_NAME]).trimmed(),
                                  QLatin1String(w.name))
                             .arg(len)
                             .arg(w.width);
        }
    }
    QHash<qint64, QList<int>> byCode;
    // Remembers the codes in the order they were first met; a QHash has no order of its own, so
    // the report would otherwise vary.
    QList<qint64> order;
    for (int i = 0; i < cards.size(); ++i) {
        const Card& c = cards[i];
        // A code may repeat on cards that will not be re-created, since those never reach the new
        // CLITAB.
        if (skipped(c) || !hasCode(c))
            continue;
        const qint64 code = c[cCODE].toLongLong();
        if (!byCode.contains(code))
            order << code;
        byCode[code] << i;
    }
    for (qint64 code : order) {
        const QList<int>& at = byCode[code];
        if (at.size() < 2)
            continue;
        QStringList which;
        for (int i : at)
            which << QStringLiteral("%1 (%2)").arg(
                text(cards[i], cN), names(cards[i][cF_NAME], cards[i][cS_NAME], cards[i][cM_NAME]).trimmed());
        lines << QStringLiteral("Код карты %1 (%2 hex) у карт: %3")
                     .arg(code)
                     .arg(text(cards[at.first()], cNUM_KD), which.join(QStringLiteral(", ")));
    }
    return lines;
}

qint64 generatorValue(db::Transaction& tr, const QString& generator)
{
    // gen_id with step 0 reads the generator without moving it.
    db::Query q(tr, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(db::identifier(generator)));
    return q.scalar().toLongLong();
}

// Keys counted in memory from a generator's value; the generator is raised
// past the last key given before the commit.
struct KeyCounter {
    QString generator;
    qint64 start = 0;
    // The last key given, at first the generator's own value. With the generator at 40 the first
    // next() gives 41; after three keys last is 43, and the generator is raised to 43 so that its
    // next step gives 44.
    qint64 last = 0;
    qint64 next() { return ++last; }
};

// A person made by this run, for the repeated-number question.
struct Person {
    int userId = 0;
    QString names;
    // 0 when the person was entered without a card.
    int cardN = 0;
};

// A photo's number while the cards are carried over: negative, so that no
// new card number meets it.
int parkedNumber(int oldN)
{
    // Card 5 is parked as -6 and card 0 as -1, so the result is below zero for each N from 0 up.
    // The update in run() that parks the photos uses the same formula in SQL; the two must agree
    // or the photos are not found again.
    return -1 - oldN;
}

// One object serves one run: its counters, caches and maps start empty and are filled in step with
// run(). The convert and restore methods rely on pass A having filled the maps and on the inserts
// being prepared.
class Conversion
{
public:
    Conversion(db::Database& database, const ConvertOptions& options, IMessages& messages,
               const IClock& clock, const Progress& progress)
        : m_db(database), m_opt(options), m_messages(messages), m_clock(clock), m_progress(progress)
    {
    }

    bool run();

private:
    // Between two cards: a stop request ends the run here, and the one
    // transaction rolls back (run()).
    void step()
    {
        stopIfRequested();
        m_progress.next();
    }
    void raiseGenerators();
    int insertCard(const Card& values);
    Card emptyCard(const Card& c) const;
    Card freeCard(const Card& c) const;
    int insertFreeCard(const Card& c) { return insertCard(freeCard(c)); }
    void restoreDoors(int oldN, int newN);
    void restorePhotos(int oldN, int newN);
    void addHistory(int userId, int cardN, int status, const QVariant& start, const QVariant& end);
    int lookUp(QHash<QString, int>& cache, KeyCounter& keys, const QString& insertSql, const QString& name,
               const QVariant& cliKind = {});
    void convertStaff(const Card& c);
    void convertOutside(const Card& c);
    void convertCardOnly(const Card& c, int kind);
    void addPerson(const Card& c, int userId, bool staff, const QVariant& depId, const QVariant& profId,
                   const QVariant& orgId, int newN, int insertedLevel);
    void addPeriods(const Card& c, int userId, int newN, int level);

    db::Database& m_db;
    ConvertOptions m_opt;
    IMessages& m_messages;
    const IClock& m_clock;
    const Progress& m_progress;

    // The prepared inserts are freed before the transaction ends.
    void releaseStatements()
    {
        for (auto* q : {&m_insCli, &m_insPerson, &m_insHist, &m_insPersHist, &m_insDoor, &m_insMask,
                        &m_insExpire, &m_insPhoto, &m_insPhotoBig})
            q->reset();
    }

    // Declared before the queries so that it is destroyed after them, as members go in reverse
    // order.
    std::unique_ptr<db::Transaction> m_tr;
    std::unique_ptr<db::Query> m_insCli, m_insPerson, m_insHist, m_insPersHist, m_insDoor, m_insMask,
        m_insExpire, m_insPhoto, m_insPhotoBig;
    QHash<int, QString> m_indication; // CLI_KIND -> INDICATION
    QHash<int, QDateTime> m_expire;   // old N -> EXPDATETIME
    QHash<int, QString> m_doorList;   // old N -> door list text
    // Old N -> door mask as stored; used instead of m_doorList when the database keeps one mask
    // row per card.
    QHash<int, QByteArray> m_doorMask;
    // Name -> key, for rows that were already in the tables and for those this run adds.
    QHash<QString, int> m_departments, m_professions, m_orgs;
    // Staff number -> people entered by this run under it; the question about repeated numbers is
    // asked from here.
    QHash<QString, QList<Person>> m_byTabn;
    KeyCounter m_personKeys{QStringLiteral("GEN_PERSONNEL")};
    KeyCounter m_depJobKeys{QStringLiteral("GEN_DEPJOB")};
    KeyCounter m_historyKeys{QStringLiteral("GEN_HISTORY")};
    KeyCounter m_histCardKeys{QStringLiteral("GEN_HIST_PCARD")};
    KeyCounter m_orgKeys{QStringLiteral("GEN_AlienOrg")};
    // The number the next card asks for; it also tells raiseGenerators() how far the card numbers
    // have gone.
    int m_nextCardN = 1;
    // Taken once per run, so that all the history rows share the same moment of change.
    QDateTime m_now;
    QDateTime m_monthStart;
};

// Inserts a card under the next free number and returns the number the database gave, or 0 when it
// returned no row. The N inside values is ignored, so callers may pass a copy of the old card.
int Conversion::insertCard(const Card& values)
{
    m_insCli->bind(0, m_nextCardN);
    for (int i = 1; i < cCount; ++i)
        m_insCli->bind(i, values[i]);
    m_insCli->exec();
    int n = 0;
    if (m_insCli->next())
        n = m_insCli->value(0).toInt();
    m_insCli->close();
    // Follows the database when it answers with a higher number: asked for 7 and given 7, the next
    // is 8; given 10, the next is 11. The counter therefore never falls back onto a number already
    // used.
    m_nextCardN = std::max(m_nextCardN, n) + 1;
    return n;
}

// The card with every column empty but its code.
Card Conversion::emptyCard(const Card& c) const
{
    Card v(cCount);
    v[cCODE] = c[cCODE];
    v[cNUM_KD] = c[cNUM_KD];
    v[cFIRM_ID] = c[cFIRM_ID];
    v[cLOST_KD] = QStringLiteral("0");
    v[cBLOCK] = 0;
    v[cDATE_KD] = IssueDate(c[cDATE_KD]);
    v[cDATE_BRS] = defaultDate();
    v[cISSUEDAY] = defaultDate();
    // The type and OFF_KD go together: a card without a type leaves both null.
    if (isSet(c[cCLI_KIND])) {
        v[cCLI_KIND] = c[cCLI_KIND];
        v[cOFF_KD] = c[cOFF_KD];
    }
    return v;
}

// Keeps the code in use while removing the holder: the name becomes the free-card marker and the
// level 32, the value that addPerson() and addPeriods() also test for. The personal texts are
// emptied, and the dates remain those set by emptyCard().
Card Conversion::freeCard(const Card& c) const
{
    Card v = emptyCard(c);
    v[cF_NAME] = kFree;
    v[cLEVEL_KD] = 32;
    for (Col col : {cNUMBER_, cS_NAME, cM_NAME, cDEPAR, cJOB, cW_PHON, cH_ADDR, cH_PHONE, cSERNO, cISSUED,
                    cREGISTRATION, cPURPOSE})
        v[col] = QString();
    return v;
}

// Gives the new card what pass A kept under the old number. A card that had no doors yields an
// empty list or no mask, and nothing is inserted for it.
void Conversion::restoreDoors(int oldN, int newN)
{
    // A door or validity row that the ACS refuses is left out; the statement
    // alone is undone and the run goes on.
    if (m_opt.PerDoorRows) {
        for (int door : doorListNumbers(m_doorList.value(oldN))) {
            try {
                m_insDoor->exec({newN, door});
            } catch (const db::Error&) {
            }
        }
    } else if (m_doorMask.contains(oldN)) {
        try {
            m_insMask->exec({newN, m_doorMask.value(oldN)});
        } catch (const db::Error&) {
        }
    }
    if (m_expire.contains(oldN)) {
        try {
            m_insExpire->exec({newN, m_expire.value(oldN)});
        } catch (const db::Error&) {
        }
    }
}

// A card without a photo matches no parked row, and the updates then change nothing. Each card
// moves its photo at most once, since the row leaves the parked number.
void Conversion::restorePhotos(int oldN, int newN)
{
    // The card's photo, parked under its old number, takes the new one; one
    // row a card.
    m_insPhoto->exec({newN, parkedNumber(oldN)});
    m_insPhotoBig->exec({newN, parkedNumber(oldN)});
}

void Conversion::addHistory(int userId, int cardN, int status, const QVariant& start, const QVariant& end)
{
    m_insHist->exec({m_histCardKeys.next(), userId, cardN, status, start, end});
}

// Returns the key for a name, inserting a row the first time the name is met. Later cards with the
// same name find it in the cache, so one run adds each new name once.
int Conversion::lookUp(QHash<QString, int>& cache, KeyCounter& keys, const QString& insertSql,
                       const QString& name, const QVariant& cliKind)
{
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    const int key = static_cast<int>(keys.next());
    db::Query q(*m_tr, insertSql);
    // The third parameter is FULL_NAME for departments and professions, which repeats the name,
    // but CLI_KIND for organisations. An invalid QVariant means "not given" and selects the name;
    // a null of type int is still valid and is written as null.
    q.exec({key, name, cliKind.isValid() ? cliKind : QVariant(name)});
    cache.insert(name, key);
    return key;
}

// Closes the period of the old card and opens that of the new one. In a run at 10:00:00 the old
// period ends at 09:59:00 and the new one starts at 10:00:00 with no end, so they do not overlap.
// With newN 0 only the old period is written.
void Conversion::addPeriods(const Card& c, int userId, int newN, int level)
{
    const int oldN = c[cN].toInt();
    if (oldN >= 1)
        addHistory(userId, oldN, 1, IssueDate(c[cDATE_KD]), m_now.addSecs(-60));
    // A card of level 32 is recorded with status 2, in line with CARD_STS in addPerson().
    if (newN >= 1)
        addHistory(userId, newN, level == 32 ? 2 : 1, m_now, QVariant());
}

// Writes the PERSONNEL row for both groups of people. For staff NUMBER_ goes to TABN and the job
// is given by the profession key; for outsiders it goes to NUM and JOB holds the text itself.
void Conversion::addPerson(const Card& c, int userId, bool staff, const QVariant& depId,
                           const QVariant& profId, const QVariant& orgId, int newN, int insertedLevel)
{
    QVariantList p;
    p << userId << (staff ? c[cNUMBER_] : QVariant()) << (staff ? QVariant() : c[cNUMBER_])
      << (staff ? QStringLiteral("1") : QStringLiteral("0")) << c[cF_NAME] << c[cS_NAME] << c[cM_NAME]
      << c[cCLI_KIND] << depId << profId << orgId << (staff ? QVariant() : c[cJOB]) << c[cDATE_BRS]
      << c[cW_PHON] << c[cREGISTRATION] << c[cH_ADDR] << c[cH_PHONE] << c[cLOST_KD] << c[cSERNO] << c[cISSUED]
      << c[cISSUEDAY];
    // The last four values describe the card. Level 32 gives status 2 and level 1; a level of 5
    // gives status 1 and level 5. Without a card the number, date and level are null and the
    // status is 0.
    if (newN >= 1) {
        p << newN << IssueDate(c[cDATE_KD]);
        if (insertedLevel == 32)
            p << 2 << 1;
        else
            p << 1 << insertedLevel;
    } else {
        p << QVariant() << QVariant() << 0 << QVariant();
    }
    m_insPerson->exec(p);
}

// Re-creates a card that belongs to no person: a free card, a guest card (kind 2) or one whose
// type has no use in the pass office (kind 3). No PERSONNEL or history row is made.
void Conversion::convertCardOnly(const Card& c, int kind)
{
    if (!hasCode(c))
        return;
    Card v = emptyCard(c);
    v[cLEVEL_KD] = orValue(c[cLEVEL_KD], 0);
    const QString empty;
    v[cW_PHON] = v[cH_ADDR] = v[cH_PHONE] = v[cPURPOSE] = empty;
    if (!isSet(c[cCLI_KIND]))
        v[cOFF_KD] = QVariant();
    // Three outcomes: a guest card gets the guest name and no personal texts; a named card keeps
    // its holder's texts; a nameless one becomes a free card.
    if (kind == 2) {
        v[cF_NAME] = kGuest;
        v[cNUMBER_] = v[cS_NAME] = v[cM_NAME] = v[cDEPAR] = v[cJOB] = v[cSERNO] = v[cISSUED] =
            v[cREGISTRATION] = empty;
    } else if (!trimmed(c, cF_NAME).isEmpty()) {
        v[cF_NAME] = c[cF_NAME];
        v[cNUMBER_] = trimmed(c, cNUMBER_);
        for (Col col : {cS_NAME, cM_NAME, cDEPAR, cJOB, cSERNO, cISSUED, cREGISTRATION})
            v[col] = c[col];
        // emptyCard() has already set the default date, so only a usable date from the card
        // replaces it.
        if (laterThanDayZero(c[cDATE_BRS]))
            v[cDATE_BRS] = c[cDATE_BRS];
        if (laterThanDayZero(c[cISSUEDAY]))
            v[cISSUEDAY] = c[cISSUEDAY];
    } else {
        v[cF_NAME] = kFree;
        v[cNUMBER_] = v[cS_NAME] = v[cM_NAME] = v[cDEPAR] = v[cJOB] = v[cSERNO] = v[cISSUED] =
            v[cREGISTRATION] = empty;
    }
    const int newN = insertCard(v);
    if (newN >= 1) {
        const int oldN = c[cN].toInt();
        restoreDoors(oldN, newN);
        // The photo of a free or guest card is not moved; it stays under its negative number and
        // is removed by the delete at the end of run().
        if (v[cF_NAME].toString() != kFree && kind != 2)
            restorePhotos(oldN, newN);
    }
}

// Settles doubtful staff numbers with the user first, then re-creates the card, and last enters
// the person with department, profession and history. The card comes before the person because the
// PERSONNEL row needs its new number and level.
void Conversion::convertStaff(const Card& c)
{
    const QString tabN = trimmed(c, cNUMBER_);
    // The null check is needed: a null type reads as 0 and would pass for a dismissed worker when
    // TFire is 0.
    const bool dismissed = isSet(c[cCLI_KIND]) && c[cCLI_KIND].toInt() == m_opt.TFire;
    const QString cardNames = names(c[cF_NAME], c[cS_NAME], c[cM_NAME]);
    if (tabN.isEmpty() && !dismissed) {
        if (!m_messages.question(QStringLiteral("Обнаружен штатный сотрудник ") + cardNames +
                                 QStringLiteral(" с пустым табельным номером. Внести его в базу?"))) {
            // The person is refused, but his card code stays in the ACS as a free card.
            if (hasCode(c))
                insertFreeCard(c);
            return;
        }
    }
    if (!dismissed && !tabN.isEmpty()) { // an empty number taken on was asked above
        auto it = m_byTabn.find(tabN);
        if (it != m_byTabn.end() && !it->isEmpty()) {
            const Person first = it->first();
            const QString q =
                QStringLiteral("Обнаружены 2 сотрудника с табельным номером ") + tabN +
                QStringLiteral(".\n1-й: ") + first.names +
                (first.cardN >= 1 ? QStringLiteral(" (выдана карта)") : QString()) +
                QStringLiteral(" уже внесен в базу \"Арвелит\".\n2-й: ") + cardNames +
                (text(c, cNUM_KD).isEmpty() ? QString() : QStringLiteral(" (выдана карта)")) +
                QStringLiteral(
                    "\n. Нажмите кнопку YES, если хотите удалить из базы 1-го и внести 2-го.\n Нажмите "
                    "кнопку NO, если решили не вносить 2-го.");
            if (!m_messages.question(q))
                return;
            // The second worker takes the place of the first: the first person row is deleted and
            // the card he was given turns into a free card under the same number. The code below
            // then enters the second as usual.
            db::Query del(*m_tr, QStringLiteral("delete from PERSONNEL where USER_ID = ?"));
            del.exec({first.userId});
            if (first.cardN >= 1) {
                db::Query free(
                    *m_tr,
                    QStringLiteral("update CLITAB set F_NAME = 'Свободная карта', LEVEL_KD = 32, "
                                   "LOST_KD = '0', S_NAME = '', M_NAME = '', DEPAR = '', JOB = '', "
                                   "NUMBER_ = '', OFF_KD = '', W_PHON = '', H_ADDR = '', H_PHONE = '', "
                                   "SERNO = '', ISSUED = '', REGISTRATION = '', PURPOSE = '' "
                                   "where N = ?"));
                free.exec({first.cardN});
            }
            it->removeFirst();
        }
    }

    // 0 stands for "no new card" from here on; addPerson() and addPeriods() test for it.
    int newN = 0;
    int level = 0;
    if (hasCode(c)) {
        // With ChFire set, the card of a dismissed worker returns to the ACS as a free one. newN
        // stays 0, so the person is still entered, without a card, and his history holds only the
        // old period.
        if (dismissed && m_opt.ChFire) {
            insertFreeCard(c);
        } else {
            Card v = c;
            v[cNUMBER_] = tabN;
            // A missing level becomes 32 for staff, where the other two convert methods use 0; the
            // person is then recorded with card status 2.
            v[cLEVEL_KD] = orValue(c[cLEVEL_KD], 32);
            v[cCLI_KIND] = orValue(c[cCLI_KIND], 0);
            v[cBLOCK] = orValue(c[cBLOCK], 0);
            v[cDATE_KD] = IssueDate(c[cDATE_KD]);
            v[cDATE_BRS] = laterThanDayZero(c[cDATE_BRS]) ? c[cDATE_BRS] : QVariant(defaultDate());
            v[cISSUEDAY] = laterThanDayZero(c[cISSUEDAY]) ? c[cISSUEDAY] : QVariant(defaultDate());
            level = v[cLEVEL_KD].toInt();
            newN = insertCard(v);
            if (newN >= 1) {
                restoreDoors(c[cN].toInt(), newN);
                restorePhotos(c[cN].toInt(), newN);
            }
        }
    }

    const QString fname = trimmed(c, cF_NAME);
    // A card that carries the guest name under a staff type ends here: it has been handled as a
    // card and gets no person.
    if (fname == kFree || fname == kGuest)
        return;
    const int userId = static_cast<int>(m_personKeys.next());
    // A blank department or job is stored as a single space. run() loads blank names from the
    // tables under the same key, so all blanks share one row.
    const QString depName = trimmed(c, cDEPAR).isEmpty() ? QStringLiteral(" ") : trimmed(c, cDEPAR);
    const QString jobName = trimmed(c, cJOB).isEmpty() ? QStringLiteral(" ") : trimmed(c, cJOB);
    // Departments and professions draw their keys from one counter: with the generator at 10, a
    // new department gets 11 and a new profession after it 12.
    const int dep = lookUp(m_departments, m_depJobKeys,
                           QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) "
                                          "values (?, ?, ?, 0)"),
                           depName);
    const int prof =
        lookUp(m_professions, m_depJobKeys,
               QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, PLANT_ID) "
                              "values (?, ?, ?, 0)"),
               jobName);
    addPerson(c, userId, true, dep, prof, QVariant(), newN, level);
    m_insPersHist->exec({m_historyKeys.next(), userId, m_monthStart, dep, prof});
    addPeriods(c, userId, newN, level);
    if (isSet(c[cNUMBER_])) {
        QString key = text(c, cNUMBER_);
        while (key.endsWith(QLatin1Char(' ')))
            key.chop(1);
        m_byTabn[key] << Person{userId, cardNames, newN};
    }
}

// Outsiders have an organisation in place of a department and profession, and their numbers are
// not questioned. Each one gets a person row, also when the card has no code and is not
// re-created.
void Conversion::convertOutside(const Card& c)
{
    const QString org = organisationName(text(c, cDEPAR), text(c, cJOB));
    // Stays null when neither DEPAR nor JOB names anything, and no organisation is added. Where
    // the card has no type, a null int is passed on purpose, so that lookUp() writes null and not
    // the organisation's name into CLI_KIND.
    QVariant orgId;
    if (!org.isEmpty())
        orgId = lookUp(m_orgs, m_orgKeys,
                       QStringLiteral("insert into AlienOrg (ORG_ID, NAME, CLI_KIND) values (?, ?, ?)"), org,
                       isSet(c[cCLI_KIND]) ? c[cCLI_KIND] : QVariant(QMetaType(QMetaType::Int)));
    int newN = 0;
    int level = 0;
    if (hasCode(c)) {
        Card v = c;
        // The card shows the organisation found, which can have come out of the JOB text.
        v[cDEPAR] = org;
        v[cLEVEL_KD] = orValue(c[cLEVEL_KD], 0);
        v[cCLI_KIND] = orValue(c[cCLI_KIND], 0);
        v[cBLOCK] = orValue(c[cBLOCK], 0);
        v[cDATE_KD] = IssueDate(c[cDATE_KD]);
        level = v[cLEVEL_KD].toInt();
        newN = insertCard(v);
        if (newN >= 1) {
            restoreDoors(c[cN].toInt(), newN);
            restorePhotos(c[cN].toInt(), newN);
        }
    }
    const int userId = static_cast<int>(m_personKeys.next());
    addPerson(c, userId, false, QVariant(), QVariant(), orgId, newN, level);
    addPeriods(c, userId, newN, level);
}

// Returns true only after the commit. A refusal, a No from the user or a database error during the
// transaction gives false; a stop request leaves as StopRequested after the rollback.
bool Conversion::run()
{
    // 1-3: the dismissed type, the pass-office schema, the temporary table.
    if (m_opt.TFire < 0) {
        m_messages.error(QStringLiteral("Укажите тип пользователя для уволенных!"));
        return false;
    }
    try {
        // This read is also a test: if CLITYPES or its INDICATION column cannot be read, the
        // pass-office script is taken as not yet run.
        db::Transaction tr(m_db, db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("select CLI_KIND, INDICATION from CLITYPES"));
        q.exec();
        while (q.next())
            m_indication.insert(q.value(0).toInt(), q.value(1).toString());
    } catch (const db::Error&) {
        m_messages.error(QStringLiteral("Выполните скрипт!"));
        return false;
    }
    // An earlier run may have left the table behind; if there is none, the failure is ignored.
    ExecQ1(m_db, QStringLiteral("drop table CLITAB_TMP"));
    try {
        m_db.execute(kTmpCreate);
    } catch (const db::Error&) {
        m_messages.error(QStringLiteral("Не создается вспомогательная таблица CLITAB_TMP!"));
        return false;
    }

    const QString status = QStringLiteral("Идет перенос карточек ...");
    // Created after the table, which this transaction has to see.
    m_tr = std::make_unique<db::Transaction>(m_db);
    try {
        m_tr->start();
        // Cards that cannot be carried stop the run before any change.
        const QList<Card> source = readCards(*m_tr, QStringLiteral("CLITAB"));
        const QStringList refused = refusedCards(source);
        stopIfRequested();
        if (!refused.isEmpty()) {
            // Nothing has been changed yet. Ending the transaction first means that none stays
            // open while the messages wait for the user.
            m_tr->rollback();
            m_messages.error(QStringLiteral("Эти карты не могут быть перенесены, исправьте их в СКД:\n") +
                             refused.join(QLatin1Char('\n')));
            m_messages.error(kNotConverted);
            ExecQ1(m_db, QStringLiteral("drop table CLITAB_TMP"));
            return false;
        }
        if (db::Query(*m_tr, QStringLiteral("select count(*) from PERSONNEL")).scalar().toInt() > 0 &&
            !m_messages.question(peopleQuestionText())) {
            m_tr->rollback();
            ExecQ1(m_db, QStringLiteral("drop table CLITAB_TMP"));
            return false;
        }

        m_now = m_clock.now();
        // The job history starts on the first of the month: a run on 17 May records 1 May, 00:00.
        m_monthStart = QDateTime(QDate(m_now.date().year(), m_now.date().month(), 1), QTime(0, 0), Qt::UTC);
        // The counters start from the generators' present values, so new keys lie above the ones
        // already given out.
        for (KeyCounter* k : {&m_personKeys, &m_depJobKeys, &m_historyKeys, &m_histCardKeys, &m_orgKeys})
            k->start = k->last = generatorValue(*m_tr, k->generator);
        for (const auto& [table, key, cache] :
             {std::tuple{QStringLiteral("DEPARTMENT"), QStringLiteral("CODE"), &m_departments},
              std::tuple{QStringLiteral("PROFESSION"), QStringLiteral("PROFESSION_ID"), &m_professions},
              std::tuple{QStringLiteral("AlienOrg"), QStringLiteral("ORG_ID"), &m_orgs}}) {
            // With keys descending, a name stored twice ends up with its lowest key, because each
            // insert replaces the one before: rows (7, "Shop") and (3, "Shop") leave 3 in the
            // cache.
            db::Query q(*m_tr, QStringLiteral("select NAME, %1 from %2 order by %1 desc").arg(key, table));
            q.exec();
            while (q.next()) {
                // Trailing spaces are cut because the cards' names are trimmed before they are
                // looked up; otherwise the same name would be added again.
                QString name = q.value(0).toString();
                while (name.endsWith(QLatin1Char(' ')))
                    name.chop(1);
                cache->insert(name.isEmpty() ? QStringLiteral(" ") : name, q.value(1).toInt());
            }
        }

        // 4, 5: each a long statement; a stop is asked before each.
        for (const char* t : {"HIST_PCARD", "PERS_HISTORY", "PERSONNEL"}) {
            stopIfRequested();
            // The two history tables go before PERSONNEL, whose USER_ID they carry. Departments,
            // professions and organisations keep their rows, which is why the caches were loaded
            // above.
            db::Query(*m_tr, QStringLiteral("delete from %1").arg(QLatin1String(t))).exec();
        }
        stopIfRequested();
        db::Query(*m_tr, QStringLiteral("insert into CLITAB_TMP (%1) select %1 from CLITAB")
                             .arg(QLatin1String(kCardColumns)))
            .exec();
        m_messages.information(QStringLiteral("Данные перенесены во временную таблицу!"));

        // 6, 7: pass A keeps validity, doors and photos of every card.
        const QList<Card> cards = readCards(*m_tr, QStringLiteral("CLITAB_TMP"));
        m_progress.item(status);
        // Each card is stepped once in pass A and once in pass B, so 300 cards make 600 steps.
        m_progress.begin(2 * cards.size());
        {
            db::Query q(*m_tr, QStringLiteral("select CLI_N, EXPDATETIME from CLI_EXPIRE"));
            q.exec();
            while (q.next())
                m_expire.insert(q.value(0).toInt(), q.value(1).toDateTime());
        }
        QHash<int, QList<int>> doors;
        // Databases differ in how they hold door rights: one row per card and door, or one mask
        // per card. The mask is carried over as bytes without being read.
        if (m_opt.PerDoorRows) {
            db::Query q(*m_tr,
                        QStringLiteral("select CLI_N, DOORN from USRDOORACCESS order by CLI_N, DOORN"));
            q.exec();
            while (q.next())
                doors[q.value(0).toInt()] << q.value(1).toInt();
        } else {
            db::Query q(*m_tr, QStringLiteral("select CLI_N, DOORS from CLIDOORACCESS"));
            q.exec();
            while (q.next())
                m_doorMask.insert(q.value(0).toInt(), q.value(1).toByteArray());
        }
        for (const Card& c : cards) {
            const int n = c[cN].toInt();
            const auto d = doors.constFind(n);
            if (d != doors.constEnd())
                m_doorList.insert(n, doorListText(d.value()));
            step();
        }

        // 8. The photos stay where they are, parked under numbers no card
        // has, and move to their cards' new numbers one by one: none is
        // held in memory.
        for (const char* t : {"PHOTOS", "PHOTOS_BIG"}) {
            // Rows already below zero must go before the flip: one at -6 would turn into 5 and
            // look like the photo of a live card.
            db::Query(*m_tr,
                      QStringLiteral("delete from %1 where CLI_N < 0 or PHOTO is null").arg(QLatin1String(t)))
                .exec();
            db::Query(*m_tr, QStringLiteral("update %1 set CLI_N = -1 - CLI_N").arg(QLatin1String(t))).exec();
        }
        // The old cards, doors and validity are cleared before any insert, so that new numbers,
        // which start again from 1, cannot meet old ones.
        db::Query(*m_tr, QStringLiteral("delete from CLITAB")).exec();
        db::Query(*m_tr, m_opt.PerDoorRows ? QStringLiteral("delete from USRDOORACCESS")
                                           : QStringLiteral("delete from CLIDOORACCESS"))
            .exec();
        db::Query(*m_tr, QStringLiteral("delete from CLI_EXPIRE")).exec();
        // Prepared once and executed again for each card; all of them belong to m_tr and must be
        // released before it ends.
        m_insCli = std::make_unique<db::Query>(*m_tr, kInsCli);
        m_insPerson = std::make_unique<db::Query>(*m_tr, kInsPerson);
        m_insHist = std::make_unique<db::Query>(*m_tr, kInsHistory);
        m_insPersHist = std::make_unique<db::Query>(
            *m_tr, QStringLiteral("insert into PERS_HISTORY (CODE, USER_ID, DATE_START, DEPARTMENT_ID, "
                                  "PROFESSION_ID, PLANT_ID) values (?, ?, ?, ?, ?, 0)"));
        m_insDoor = std::make_unique<db::Query>(
            *m_tr, QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (?, ?)"));
        m_insMask = std::make_unique<db::Query>(
            *m_tr, QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (?, ?)"));
        m_insExpire = std::make_unique<db::Query>(
            *m_tr, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, ?)"));
        m_insPhoto = std::make_unique<db::Query>(
            *m_tr, QStringLiteral("update PHOTOS set CLI_N=? where CLI_N=? rows 1"));
        m_insPhotoBig = std::make_unique<db::Query>(
            *m_tr, QStringLiteral("update PHOTOS_BIG set CLI_N=? where CLI_N=? rows 1"));
        {
            // The first insert asks for number 1, as m_nextCardN still has its initial value. It
            // replaces the old card 1, which skipped() leaves out, and the carried cards are
            // numbered after it.
            Card first(cCount);
            first[cCODE] = 0;
            first[cNUMBER_] = QStringLiteral("??????");
            first[cNUM_KD] = QStringLiteral("00000000");
            first[cF_NAME] = QStringLiteral("Не определен");
            insertCard(first);
        }

        // 9: pass B.
        for (const Card& c : cards) {
            if (!skipped(c)) {
                // A card without a type, or with one that CLITYPES does not have, gets a null
                // here. ClassifyCardKind() turns that into 3, so such a card is carried without a
                // person.
                const QVariant ind = isSet(c[cCLI_KIND]) && m_indication.contains(c[cCLI_KIND].toInt())
                                         ? QVariant(m_indication.value(c[cCLI_KIND].toInt()))
                                         : QVariant();
                const int kind = ClassifyCardKind(ind);
                // The free-card name is tested before the staff and outsider kinds, so a free card
                // never creates a person, whatever its type says.
                if (trimmed(c, cF_NAME) == kFree || kind == 2 || kind == 3)
                    convertCardOnly(c, kind);
                else if (kind == 1)
                    convertStaff(c);
                else
                    convertOutside(c);
            }
            step();
        }

        // The photos of cards not carried over go.
        for (const char* t : {"PHOTOS", "PHOTOS_BIG"})
            db::Query(*m_tr, QStringLiteral("delete from %1 where CLI_N < 0").arg(QLatin1String(t))).exec();

        // 10: one commit. The generators rise first: a commit that completes
        // leaves none below its keys, whatever happens after it; a rollback
        // leaves a gap, never a key given twice.
        releaseStatements();
        m_progress.finish();
        raiseGenerators();
        m_tr->commit();
        // The callback runs only once the commit has returned.
        if (m_opt.committed)
            m_opt.committed();
    } catch (const StopRequested&) {
        // Nothing of the run stays; the closing is not cut by the stop.
        const db::KeepFromCancel kept;
        releaseStatements();
        m_tr->rollback();
        ExecQ1(m_db, QStringLiteral("drop table CLITAB_TMP"));
        // Passed on so that the caller can tell a stop from a failed conversion.
        throw;
    } catch (const db::Error& e) {
        const db::KeepFromCancel kept;
        releaseStatements();
        // A transaction that is no longer active needs no rollback, and asking for one could raise
        // a second error.
        if (m_tr->active()) {
            try {
                m_tr->rollback();
            } catch (const db::Error&) {
                // A lost connection has dropped the transaction already.
            }
        }
        // A statement cancelled by a stop (db::ProgramStopWatch): the stop,
        // nothing of the run stays.
        if (terminationRequested()) {
            ExecQ1(m_db, QStringLiteral("drop table CLITAB_TMP"));
            throw StopRequested();
        }
        m_progress.finish();
        m_messages.error(e.text());
        m_messages.error(kNotConverted);
        ExecQ1(m_db, QStringLiteral("drop table CLITAB_TMP"));
        return false;
    }
    m_messages.information(QStringLiteral("Перенос карточек выполнен."));
    ExecQ1(m_db, QStringLiteral("drop table CLITAB_TMP"));
    return true;
}

// Each generator raised to the larger of its value and the last key this
// run gave; G_CLITAB_N past the highest new card number.
void Conversion::raiseGenerators()
{
    // m_nextCardN is one past the highest number: after card 120 it is 121, and the generator goes
    // to 120.
    m_db.raiseGenerator(QStringLiteral("G_CLITAB_N"), m_nextCardN - 1);
    for (KeyCounter* k : {&m_personKeys, &m_depJobKeys, &m_historyKeys, &m_histCardKeys, &m_orgKeys})
        m_db.raiseGenerator(k->generator, k->last);
}

} // namespace

// Translates INDICATION into the kinds that run() switches on: "1" gives 1 (staff), "0" gives 0
// (outsider), "4" gives 2 (guest), and null or any other text gives 3 (card only). Surrounding
// spaces do not count.
int ClassifyCardKind(const QVariant& indication)
{
    if (indication.isNull())
        return 3;
    const QString i = indication.toString().trimmed();
    if (i == QLatin1String("1"))
        return 1;
    if (i == QLatin1String("0"))
        return 0;
    if (i == QLatin1String("4"))
        return 2;
    return 3;
}

// Takes DEPAR when it is filled, else the part of JOB from the first marker found. The markers are
// tried in the listed order, with the quote last, so 'слесарь ООО "Х"' gives 'ООО "Х"' and not
// just '"Х"'. Without a marker the whole JOB is used, and two blank texts give an empty name.
QString organisationName(const QString& depar, const QString& job)
{
    if (!depar.trimmed().isEmpty())
        return depar.trimmed();
    for (const QString& marker : {QStringLiteral("ЗАТ"), QStringLiteral("ООО"), QStringLiteral("ТОВ"),
                                  QStringLiteral("ВКПФ"), QStringLiteral("\"")}) {
        const qsizetype at = job.indexOf(marker);
        if (at >= 0)
            return job.mid(at).trimmed();
    }
    return job.trimmed();
}

// Dates before 1 January 1900 count as missing, as do null and invalid ones: 30 December 1899
// gives 1 January 2003, while 1 January 1900 itself is kept.
QDateTime IssueDate(const QVariant& dateKd)
{
    if (!dateKd.isNull()) {
        const QDateTime d = dateKd.toDateTime();
        if (d.isValid() && d >= QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC))
            return d;
    }
    return defaultDate();
}

// Doors 1, 4 and 7 first give "1,4,7," and the last comma is then cut. For an empty list there is
// nothing to cut and the text stays empty.
QString doorListText(const QList<int>& doors)
{
    QString s;
    for (int d : doors)
        s += QString::number(d) + QLatin1Char(',');
    s.chop(1);
    return s;
}

// The reverse of doorListText(). Empty and non-numeric parts are passed over, so "1,,x,7" gives 1
// and 7, and an empty text gives no doors.
QList<int> doorListNumbers(const QString& text)
{
    QList<int> doors;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            doors << n;
    }
    return doors;
}

QString peopleQuestionText()
{
    return QStringLiteral(
        "В базе данных уже есть сотрудники бюро пропусков. Перенос карточек удалит их вместе с "
        "историей карт и подразделений и создаст заново из карт СКД. Номера пропусков у карт и "
        "сотрудников не переносятся: они будут удалены.\nПродолжить?");
}

// Separate from the Conversion method of the same name, which raises to the keys that one run has
// counted; here keygen does the work for the database as it stands.
void raiseGenerators(db::Database& database)
{
    keygen::raiseBelowKeys(database, true);
}

void ExecQ1(db::Database& database, const QString& sql)
{
    try {
        database.execute(sql);
    } catch (const db::Error&) {
        // Failures are part of its use: dropping a table that is not there.
    }
}

// A new Conversion for each call, so a repeated run starts with empty caches and card number 1.
bool convertCards(db::Database& database, const ConvertOptions& options, IMessages& messages,
                  const IClock& clock, const Progress& progress)
{
    Conversion c(database, options, messages, clock, progress);
    return c.run();
}

} // namespace firstrun
