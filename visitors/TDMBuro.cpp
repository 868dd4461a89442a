/*
 * Runs the named SQL statements of the pass bureau and turns their rows into typed structs, lists
 * and optional values. Most functions hand a statement, its values in placeholder order and a
 * small row reader to one of the shared helpers, which prepare, run and walk the query. Apart from
 * the constructor, database() and FIO(), the functions need no object state: they work in the
 * transaction they are given, so a write takes effect only when the caller commits. Column names
 * and value order must agree with the statement constants, since the compiler checks neither.
 */
#include "visitors/TDMBuro.h"

#include "core/cardchange/cardrows.h"
#include "core/data/TMainDM.h"
#include "shared/personname.h"

namespace
{

// A value of the session (the operator's name, nick, computer), not typed
// text: it fits its column.
QVariant sessionText(const QString& text, int length)
{
    // Cuts from the right and leaves a shorter text whole: with length 25 a nick of 30 characters
    // keeps its first 25. Typed texts must not pass through here, because the loss would go
    // unnoticed.
    return text.left(length);
}

QString sqlText(const char* sql)
{
    return QString::fromUtf8(sql);
}

// Column readers of the current row by name.
struct Row {
    // A reference to the running query, not a copy of the row: a Row is valid only while that
    // query lives and stands on the same row. Readers therefore copy the values out at once.
    const db::Query& q;
    QVariant v(const char* column) const { return q.value(QString::fromLatin1(column)); }
    // A null column becomes an empty text here and 0 in i(). Where null must stay distinct from
    // empty or zero, as in optional keys and weights, the field is a QVariant read with v().
    QString s(const char* column) const { return v(column).toString(); }
    int i(const char* column) const { return v(column).toInt(); }
    QDateTime dt(const char* column) const { return v(column).toDateTime(); }
};

// Reads by position, so the wanted column must come first in the select. The order is that of the
// statement, and no rows give an empty list.
QStringList firstColumn(db::Transaction& tr, const char* sql, const QVariantList& params = {})
{
    QStringList out;
    db::Query q(tr, sqlText(sql));
    q.exec(params);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// T stands only in the return type, so each call must name it, while Read is deduced. The reader
// is called once per row, in the statement's order.
template <class T, class Read>
QList<T> rows(db::Transaction& tr, const char* sql, const QVariantList& params, Read read)
{
    QList<T> out;
    db::Query q(tr, sqlText(sql));
    q.exec(params);
    while (q.next())
        out.append(read(Row{q}));
    return out;
}

// Returns nullopt when no row is found, which keeps a missing record apart from one whose columns
// are all null. Rows after the first are ignored, so it suits look-ups by a key.
template <class T, class Read>
std::optional<T> firstRow(db::Transaction& tr, const char* sql, const QVariantList& params, Read read)
{
    db::Query q(tr, sqlText(sql));
    q.exec(params);
    if (!q.next())
        return std::nullopt;
    // The reader runs before q is destroyed, so its result must own its values and must not keep
    // the Row.
    return read(Row{q});
}

// Shared by the make, partner and document-type lists; their statements must all return columns
// called CODE and NAME.
TDMBuro::CodeName codeName(const Row& r)
{
    return {r.i("CODE"), r.s("NAME")};
}

// Shared by autos() and findCar(), so QAuto and QFindCar must go on selecting the same columns.
// NAME is the joined make's and is empty for a vehicle without one.
TDMBuro::AutoRow autoRow(const Row& r)
{
    return {.CODE = r.i("CODE"),
            .NUM = r.s("NUM"),
            .TP = r.s("TP"),
            .CLI_N = r.v("CLI_N"),
            .F_NAME = r.s("F_NAME"),
            .S_NAME = r.s("S_NAME"),
            .M_NAME = r.s("M_NAME"),
            .PASSPORT = r.s("PASSPORT"),
            .FIO_OWN = r.s("FIO_OWN"),
            .BLACK_LIST = r.s("BLACK_LIST"),
            .COD_MOD = r.v("COD_MOD"),
            .PLANT_ID = r.v("PLANT_ID"),
            .NAME = r.s("NAME")};
}

// Widths of the text columns read or written here.
namespace len
{
// Used only to skip a black-list search that can't match; the names themselves are never cut to
// it.
constexpr int Name = 64;
constexpr int Nick = 25;
constexpr int OperFio = 180;
constexpr int Comp = 50;
} // namespace len

} // namespace

void insertBlackList(db::Transaction& tr, const BlackListRow& row)
{
    db::Query q(tr, sqlText(burosql::QInsBL));
    // Eleven values for the eleven placeholders of QInsBL, in its column order: COMMENT goes
    // before PASSPORT and UID before VID. Two neighbouring texts swapped here would still compile
    // and land in the wrong columns.
    q.exec({row.DT, row.N_ORG, row.F_NAME, row.S_NAME, row.M_NAME, row.JOB,
            sessionText(row.NickName, blacklistlen::Nick), row.COMMENT, row.PASSPORT, row.UID, row.VID});
}

// Only a reference is kept, so mainDM must outlive this object.
TDMBuro::TDMBuro(TMainDM& mainDM) : m_mainDM(mainDM) {}

db::Database& TDMBuro::database()
{
    return m_mainDM.database();
}

std::optional<TDMBuro::Applier> TDMBuro::applier(db::Transaction& tr, int userId)
{
    return firstRow<Applier>(tr, burosql::QFindZ, {userId}, [](const Row& r) {
        return Applier{.F_NAME = r.s("F_NAME"),
                       .S_NAME = r.s("S_NAME"),
                       .M_NAME = r.s("M_NAME"),
                       .INDICATION = r.s("INDICATION"),
                       .DEPARTMENT_ID = r.v("DEPARTMENT_ID"),
                       .ORG_ID = r.v("ORG_ID"),
                       .PROFESSION_ID = r.v("PROFESSION_ID"),
                       .JOB = r.s("JOB")};
    });
}

QStringList TDMBuro::visitorOrgs(db::Transaction& tr)
{
    return firstColumn(tr, burosql::QOrg);
}

QStringList TDMBuro::visitorJobs(db::Transaction& tr)
{
    return firstColumn(tr, burosql::QJob);
}

// The names are compared exactly as given, with no trimming or change of case. By the rules of SQL
// equality, a row whose MIDNAME is NULL is not found even for an empty m.
QList<VisitorRow> TDMBuro::sameVisitors(db::Transaction& tr, const QString& f, const QString& s,
                                        const QString& m)
{
    return rows<VisitorRow>(tr, burosql::QDouble, {f, s, m}, [](const Row& r) {
        VisitorRow v;
        v.N = r.i("N");
        v.DEPTORENT = r.s("DEPTORENT");
        v.FAMNAME = r.s("FAMNAME");
        v.GIVENNAME = r.s("GIVENNAME");
        v.MIDNAME = r.s("MIDNAME");
        v.NAMESPEC = r.v("NAMESPEC");
        v.WHOLEDAY = r.v("WHOLEDAY");
        v.APPLIER = r.v("APPLIER");
        v.APPDEPT = r.v("APPDEPT");
        v.ISHOST = r.v("ISHOST");
        v.BLOCK = r.v("BLOCK");
        v.PASSPORT = r.s("PASSPORT");
        v.WRPHONE = r.s("WRPHONE");
        v.COMM = r.s("COMM");
        v.PLANT_ID = r.v("PLANT_ID");
        return v;
    });
}

std::optional<TDMBuro::ListVisitor> TDMBuro::listVisitor(db::Transaction& tr, int n)
{
    return firstRow<ListVisitor>(tr, burosql::QFInList, {n}, [](const Row& r) {
        // Filled by position, so the values must follow the order of ListVisitor's fields.
        // APPLIER, APPDEPT and ISHOST are all QVariant, and an exchange among them would not be
        // noticed by the compiler.
        return ListVisitor{r.s("PASSPORT"), r.v("APPLIER"), r.v("APPDEPT"), r.v("ISHOST"), r.s("NAMESPEC")};
    });
}

std::optional<TDMBuro::PassRequest> TDMBuro::passRequest(db::Transaction& tr, int n)
{
    return firstRow<PassRequest>(tr, burosql::QFInZ, {n}, [](const Row& r) {
        return PassRequest{r.s("PASSPORT"), r.s("JOB"), r.v("APPLIER"), r.v("APPDEPT"), r.s("INDICATION")};
    });
}

QList<TDMBuro::EarlierRequest> TDMBuro::earlierRequests(db::Transaction& tr, const QString& f,
                                                        const QString& org, const QString& s,
                                                        const QString& m)
{
    // The organisation is bound second, between surname and first name, as in QFindMan. All four
    // are texts, so only this order keeps them apart.
    return rows<EarlierRequest>(tr, burosql::QFindMan, {f, org, s, m}, [](const Row& r) {
        return EarlierRequest{r.i("N"), r.s("PASSPORT"), r.s("JOB")};
    });
}

QStringList TDMBuro::requestJobs(db::Transaction& tr)
{
    return firstColumn(tr, burosql::QBPJob);
}

QList<TDMBuro::RequestPerson> TDMBuro::requestPeople(db::Transaction& tr)
{
    return rows<RequestPerson>(tr, burosql::QFindInZ, {}, [](const Row& r) {
        return RequestPerson{r.s("F_NAME"), r.s("N_ORG"), r.s("S_NAME"), r.s("M_NAME")};
    });
}

QList<TDMBuro::RequestPeriod> TDMBuro::duplicateRequests(db::Transaction& tr, const RequestProbe& p)
{
    // The end of the probe is bound first, because QDoubleZ tests DATE_START <= d2 and then
    // DATE_END >= d1. For a probe of days 10 to 12, a request of days 12 to 15 is found (12 <= 12,
    // 15 >= 10) and one of days 13 to 15 is not (13 > 12). Periods that only touch thus count as
    // overlapping. A null PLANT_ID equals nothing in SQL and finds no request.
    return rows<RequestPeriod>(tr, burosql::QDoubleZ,
                               {p.d2, p.d1, p.F_NAME, p.S_NAME, p.M_NAME, p.N_ORG, p.PLANT_ID},
                               [](const Row& r) {
                                   return RequestPeriod{r.i("N"), r.dt("DATE_START"), r.dt("DATE_END")};
                               });
}

QString TDMBuro::BlackListHit::FIO() const
{
    return personname::full(F_NAME, S_NAME, M_NAME);
}

QString TDMBuro::middleNamePattern(const QString& m)
{
    // Upper-cased here because QFInBlack compares the pattern with upper(M_NAME).
    const QString name = m.trimmed().toUpper();
    if (name.isEmpty())
        return QStringLiteral("%");
    QString out;
    for (const QChar c : name) {
        // Without the escape a typed "_" would match any single character and "%" any run of them.
        // The backslash needs it too, being the escape character itself. One pass over the
        // characters keeps the added backslashes from being escaped again: " a_b " becomes "A_B"
        // and then "A\_B".
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QList<TDMBuro::BlackListHit> TDMBuro::blackListHits(db::Transaction& tr, const QString& f, const QString& s,
                                                    const QString& m)
{
    // Surname and first name are compared with "=", so they are trimmed and upper-cased but not
    // escaped. The middle name is passed on as typed, since middleNamePattern does its own
    // trimming. Its length is checked before escaping: 64 characters that all need a backslash
    // give 128, still within the varchar(200) of QFInBlack's cast.
    const QString F = f.trimmed().toUpper();
    const QString S = s.trimmed().toUpper();
    // A name longer than its column matches no row.
    if (F.size() > len::Name || S.size() > len::Name || m.trimmed().size() > len::Name)
        return {};
    return rows<BlackListHit>(tr, burosql::QFInBlack, {F, S, middleNamePattern(m)}, [](const Row& r) {
        return BlackListHit{.N = r.i("N"),
                            .DT = r.dt("DT"),
                            .F_NAME = r.s("F_NAME"),
                            .S_NAME = r.s("S_NAME"),
                            .M_NAME = r.s("M_NAME"),
                            .N_ORG = r.s("N_ORG"),
                            .JOB = r.s("JOB"),
                            .PASSPORT = r.s("PASSPORT"),
                            .NICKNAME = r.s("NICKNAME"),
                            .COMMENT = r.s("COMMENT"),
                            .USER_ID = r.v("USER_ID")};
    });
}

int TDMBuro::nextRequestKey(db::Transaction& tr)
{
    // gen_id advances the generator outside transaction control, so a rollback does not give the
    // number back. Gaps in the numbering are normal, and each call uses up a number even if
    // nothing is inserted.
    return db::scalar(tr, sqlText(burosql::QSeq)).toInt();
}

void TDMBuro::insertRequest(db::Transaction& tr, const RequestRow& r)
{
    db::Query q(tr, sqlText(burosql::QInsReq));
    // Nineteen values in the order of QInsReq. The statement draws no number itself, so r.N must
    // already be set, as from nextRequestKey. An empty WRPHONE is bound as null rather than as an
    // empty text, and only the nick is cut to its width.
    q.exec({r.N, r.Give_DT, r.DATE_START, r.DATE_END, r.F_NAME, r.S_NAME, r.M_NAME, r.N_ORG, r.JOB,
            r.PASSPORT, r.WRPHONE.isEmpty() ? QVariant() : QVariant(r.WRPHONE), r.APPLIER, r.APPDEPT,
            r.INDICATION, r.OPERID, sessionText(r.NickName, len::Nick), r.COMMENT, r.REPEATED, r.PLANT_ID});
}

// The statement names BP_REQUEST alone; the request's photo in PHOTOTAB has its own call,
// deletePhoto with PhotoTab::Request.
void TDMBuro::deleteRequest(db::Transaction& tr, int n)
{
    db::Query q(tr, sqlText(burosql::QDelZ));
    q.exec({n});
}

void TDMBuro::insertVisitor(db::Transaction& tr, VisitorRow row)
{
    // The row is taken by value, so forcing WHOLEDAY here overrides whatever the caller set
    // without changing the caller's copy.
    row.WHOLEDAY = 1;
    findlist::insertVisitor(tr, row);
}

QByteArray TDMBuro::photo(db::Transaction& tr, PhotoTab tab, int n)
{
    db::Query q(tr, sqlText(burosql::QEditFoto));
    // Set before the statement runs, because IMAGE holds JPEG bytes and not text.
    q.setRawBlobs(true);
    q.exec({int(tab), n});
    // A missing row and a row with a null IMAGE both give an empty array; callers can't tell them
    // apart.
    return q.next() && !q.isNull(0) ? q.value(0).toByteArray() : QByteArray();
}

void TDMBuro::storePhoto(db::Transaction& tr, PhotoTab tab, int n, const QByteArray& jpeg)
{
    // The key and the picture are handed over separately because the two statements place them
    // differently: the update binds IMAGE before TAB_ID and REC_ID, the insert after them.
    cardrows::writePhotoRow(tr, burosql::QPostFoto, burosql::QInsFotoImage, {int(tab), n}, jpeg);
}

void TDMBuro::deletePhoto(db::Transaction& tr, PhotoTab tab, int n)
{
    db::Query q(tr, sqlText(burosql::QDelFoto));
    q.exec({int(tab), n});
}

// Rows come oldest first, by DT and then N, so the latest is last. A card journalled without a
// pass number has CARDNUM null, which reads here as an empty text.
QList<TDMBuro::CardLogRow> TDMBuro::cardLog(db::Transaction& tr, int cardCode)
{
    return rows<CardLogRow>(tr, burosql::QFCardL, {cardCode}, [](const Row& r) {
        return CardLogRow{.N = r.i("N"),
                          .DT = r.dt("DT"),
                          .DEPTORENT = r.s("DEPTORENT"),
                          .FAMNAME = r.s("FAMNAME"),
                          .GIVENNAME = r.s("GIVENNAME"),
                          .MIDNAME = r.s("MIDNAME"),
                          .CARDNUM = r.s("CARDNUM"),
                          .CARDCODE = r.v("CARDCODE"),
                          .REASON = r.v("REASON"),
                          .REASON_ID = r.v("REASON_ID"),
                          .NICKNAME = r.s("NICKNAME"),
                          .DEPARTMENT_ID = r.v("DEPARTMENT_ID"),
                          .ORG_ID = r.v("ORG_ID"),
                          .DT_RETURN = r.dt("DT_RETURN"),
                          .FIO_OPER_RETURN = r.s("FIO_OPER_RETURN"),
                          .COMP = r.s("COMP"),
                          .COMP_RETURN = r.s("COMP_RETURN"),
                          .PLANT_ID = r.v("PLANT_ID"),
                          .WRPHONE = r.s("WRPHONE"),
                          .COMM = r.s("COMM"),
                          .BLANK = r.v("BLANK"),
                          .FIO_APPLIER = r.s("FIO_APPLIER")};
    });
}

void TDMBuro::postCardLog(db::Transaction& tr, const CardLogRow& row)
{
    db::Query q(tr, sqlText(burosql::QPostCardL));
    // Only these four columns are written, and changes to other fields of row are ignored. All
    // four are overwritten each time, so a caller that means to keep the stored note must pass it
    // in COMM. The operator's name is cut to 180 characters and the computer to 50, but COMM is
    // not cut.
    q.exec({row.DT_RETURN, sessionText(row.FIO_OPER_RETURN, len::OperFio),
            sessionText(row.COMP_RETURN, len::Comp), row.COMM, row.N});
}

void TDMBuro::NewPhoto(db::Transaction& tr, int cliN, const QByteArray& jpeg)
{
    cardrows::writeCardPhotos(tr, cliN, jpeg);
}

void TDMBuro::ClearPhoto(db::Transaction& tr, int cliN)
{
    cardrows::clearCardPhotos(tr, cliN);
}

// The left join keeps vehicles without a known make, with an empty NAME. findCar joins strictly,
// so a vehicle listed here may not be found there by its plate.
QList<TDMBuro::AutoRow> TDMBuro::autos(db::Transaction& tr)
{
    return rows<AutoRow>(tr, burosql::QAuto, {}, autoRow);
}

QList<TDMBuro::AutoRow> TDMBuro::findCar(db::Transaction& tr, const QString& num)
{
    return rows<AutoRow>(tr, burosql::QFindCar, {num}, autoRow);
}

std::optional<TDMBuro::AutoCard> TDMBuro::autoCard(db::Transaction& tr, int code)
{
    // The left join lets a vehicle without a make through: its card has an empty NAME and a null
    // MODEL_CODE. A change to the column order of QFAuto must be repeated in the indexes below.
    db::Query q(tr, sqlText(burosql::QFAuto));
    q.exec({code});
    if (!q.next())
        return std::nullopt;
    // By position: NAME and CODE here are the make's.
    return AutoCard{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5),
                    q.value(6).toString()};
}

QList<TDMBuro::AutoNum> TDMBuro::autoNums(db::Transaction& tr)
{
    return rows<AutoNum>(tr, burosql::QNAuto, {}, [](const Row& r) {
        return AutoNum{r.s("NUM"), r.i("CODE"), r.v("COD_MOD"), r.v("CLI_N")};
    });
}

QList<TDMBuro::CodeName> TDMBuro::models(db::Transaction& tr)
{
    return rows<CodeName>(tr, burosql::QModel, {}, codeName);
}

QString TDMBuro::modelName(db::Transaction& tr, int code)
{
    return db::scalar(tr, sqlText(burosql::QFModel), {code}).toString();
}

QList<TDMBuro::AutoBlackRow> TDMBuro::autoBlackList(db::Transaction& tr, const QString& num)
{
    // The plate is bound as given, without the trimming and upper-casing that blackListHits does
    // for people, so it must be in the form in which it is stored.
    return rows<AutoBlackRow>(tr, burosql::QFAutoBL, {num}, [](const Row& r) {
        return AutoBlackRow{.CODE = r.i("CODE"),
                            .COD_AUTO = r.v("COD_AUTO"),
                            .NUM = r.s("NUM"),
                            .MARK = r.s("MARK"),
                            .FIO_OWN = r.s("FIO_OWN"),
                            .DT = r.dt("DT"),
                            .FIO_OPER = r.s("FIO_OPER"),
                            .COMM = r.s("COMM")};
    });
}

QList<TDMBuro::TransportType> TDMBuro::transportTypes(db::Transaction& tr)
{
    return rows<TransportType>(tr, burosql::QTpAuto, {}, [](const Row& r) {
        return TransportType{r.i("CLI_KIND"), r.s("PREFCARD")};
    });
}

// Reads the same CLITYPES rows as transportTypes, those with INDICATION 3, but also keeps the
// description and the indication.
QList<TDMBuro::CardType> TDMBuro::vehicleCardTypes(db::Transaction& tr)
{
    return rows<CardType>(tr, burosql::QACliTp, {}, [](const Row& r) {
        return CardType{r.i("CLI_KIND"), r.s("KIND_OPIS"), r.s("INDICATION"), r.s("PREFCARD")};
    });
}

QString TDMBuro::checkpoint(db::Transaction& tr, const QString& comp)
{
    // QFKpp upper-cases the stored name, so the parameter must be upper-cased as well: "gate1" is
    // looked up as "GATE1". Spaces are not trimmed. A name over 50 characters gives an empty
    // result without a query.
    const QString name = comp.toUpper();
    if (name.size() > len::Comp)
        return {};
    return db::scalar(tr, sqlText(burosql::QFKpp), {name}).toString();
}

// Unlike the visitor and request lists, QKpp, QPurp and QAOper do not filter out blank values, so
// this list and the next two can hold an empty entry. NULL and an empty text are distinct to SQL
// but read alike here, so there may even be two.
QStringList TDMBuro::logCheckpoints(db::Transaction& tr)
{
    return firstColumn(tr, burosql::QKpp);
}

QStringList TDMBuro::logPurposes(db::Transaction& tr)
{
    return firstColumn(tr, burosql::QPurp);
}

QStringList TDMBuro::logOperators(db::Transaction& tr)
{
    return firstColumn(tr, burosql::QAOper);
}

QList<TDMBuro::AutoLogRow> TDMBuro::autoLog(db::Transaction& tr, int cli, const QString& num,
                                            const QDateTime& until)
{
    // The bound is inclusive: a pass written exactly at until is returned. Rows run from the
    // oldest, so the last one is the latest pass up to that moment. The weights stay QVariant,
    // which keeps a pass with no weight recorded apart from one of zero.
    return rows<AutoLogRow>(tr, burosql::QFLogCliNum, {cli, num, until}, [](const Row& r) {
        return AutoLogRow{.CODE = r.i("CODE"),
                          .DT = r.dt("DT"),
                          .TP = r.s("TP"),
                          .NUM = r.s("NUM"),
                          .MARK = r.s("MARK"),
                          .CLI_N = r.v("CLI_N"),
                          .CARDCODE = r.v("CARDCODE"),
                          .NUMBER_ = r.s("NUMBER_"),
                          .FIO_DR = r.s("FIO_DR"),
                          .FIO_OWN = r.s("FIO_OWN"),
                          .BRUTTO = r.v("BRUTTO"),
                          .NETTO = r.v("NETTO"),
                          .PACK = r.v("PACK"),
                          .ORG_ID = r.v("ORG_ID"),
                          .COD_PART = r.v("COD_PART"),
                          .TRAILER = r.s("TRAILER"),
                          .PURPOSE = r.s("PURPOSE"),
                          .DT_START = r.dt("DT_START"),
                          .DT_END = r.dt("DT_END"),
                          .DT_RETURN = r.dt("DT_RETURN"),
                          .FIO_OPER = r.s("FIO_OPER"),
                          .FIO_OPER_RETURN = r.s("FIO_OPER_RETURN"),
                          .COMP = r.s("COMP"),
                          .KPP = r.s("KPP"),
                          .COMP_RETURN = r.s("COMP_RETURN"),
                          .KPP_RETURN = r.s("KPP_RETURN"),
                          .REASON = r.s("REASON"),
                          .SCHEME = r.s("SCHEME"),
                          .BLANK = r.v("BLANK"),
                          .PLANT_ID = r.v("PLANT_ID"),
                          .COMM = r.s("COMM"),
                          .COMM_RETURN = r.s("COMM_RETURN")};
    });
}

QList<TDMBuro::CodeName> TDMBuro::partners(db::Transaction& tr)
{
    return rows<CodeName>(tr, burosql::QPart, {}, codeName);
}

QString TDMBuro::partnerName(db::Transaction& tr, int code)
{
    return db::scalar(tr, sqlText(burosql::QFPart), {code}).toString();
}

QList<TDMBuro::Freight> TDMBuro::freights(db::Transaction& tr)
{
    return rows<Freight>(tr, burosql::QFreight, {}, [](const Row& r) {
        return Freight{r.i("CODE"), r.s("NAME"), r.s("UNITS")};
    });
}

QList<TDMBuro::DocLine> TDMBuro::docLines(db::Transaction& tr, int codIE)
{
    // The left join keeps a line whose goods code is not in the goods book, with NAME and UNITS
    // empty. QUANTITY stays a QVariant so that a missing quantity is not shown as 0. QListFr sets
    // no order, so callers must not rely on one.
    return rows<DocLine>(tr, burosql::QListFr, {codIE}, [](const Row& r) {
        return DocLine{r.i("CODE"), r.i("COD_IE"), r.i("COD_FR"), r.v("QUANTITY"), r.s("NAME"), r.s("UNITS")};
    });
}

QList<TDMBuro::CodeName> TDMBuro::docTypes(db::Transaction& tr)
{
    // QTpDocIE selects every column, but only CODE and NAME are read, so further columns in the
    // table do no harm.
    return rows<CodeName>(tr, burosql::QTpDocIE, {}, codeName);
}

QString TDMBuro::docTypeName(db::Transaction& tr, int code)
{
    return db::scalar(tr, sqlText(burosql::QTDoc), {code}).toString();
}
