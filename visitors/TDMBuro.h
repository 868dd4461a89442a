#pragma once
// The pass-bureau data module: the statements the visitor windows share
// (requests, regular visitors, the black list, their photos, the guest-card
// journal, card photos) and the vehicle and goods look-ups of the vehicle
// windows. Created once at start-up.
//
// Each statement is a named constant below with one typed function in
// TDMBuro. Reads and writes run in the caller's transaction; read() runs a
// read in a read-only transaction of its own and commits it. The module
// holds no transaction, so none is left open between operations. Values are
// always bound. Typed texts are checked by the operations before they come
// here; a text too long for its column fails the write, it is never cut.

#include "core/data/TDMOper.h"
#include "shared/db.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

class TMainDM;

namespace burosql
{
// pID
inline const char* const QFindZ =
    "select F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, ORG_ID, PROFESSION_ID, "
    "JOB from PERSONNEL where USER_ID=?";
inline const char* const QOrg =
    "select distinct DEPTORENT from VISITORS where DEPTORENT <> '' order by DEPTORENT";
inline const char* const QJob =
    "select distinct NAMESPEC from VISITORS where NAMESPEC <> '' order by NAMESPEC";
// pF, pS, pM
inline const char* const QDouble = "select * from VISITORS where FAMNAME=? and GIVENNAME=? and MIDNAME=?";
// pN
inline const char* const QFInList =
    "select PASSPORT, APPLIER, APPDEPT, ISHOST, NAMESPEC from VISITORS where N=?";
// pN
inline const char* const QFInZ =
    "select PASSPORT, JOB, APPLIER, APPDEPT, INDICATION from BP_REQUEST where N=?";
// pF, pOrg, pS, pM
inline const char* const QFindMan =
    "select N, PASSPORT, JOB from BP_REQUEST where F_NAME=? and N_ORG=? and S_NAME=? and M_NAME=?";
inline const char* const QBPJob = "select distinct JOB from BP_REQUEST where JOB <> '' order by JOB";
inline const char* const QFindInZ =
    "select distinct F_NAME, N_ORG, S_NAME, M_NAME from BP_REQUEST order by F_NAME, S_NAME, N_ORG";
// pd2, pd1, pF, pS, pM, pOrg, pPlant
inline const char* const QDoubleZ = "select N, DATE_START, DATE_END from BP_REQUEST where USE_DT is null and "
                                    "DATE_START <= ? and DATE_END >= ? "
                                    "and F_NAME=? and S_NAME=? and M_NAME=? and N_ORG=? and PLANT_ID=?";
// pF, pS (upper-cased), pM: the upper-cased middle name with "\", "%" and
// "_" escaped by "\", or "%" for none. A row without a middle name, empty
// or NULL, matches every middle name.
inline const char* const QFInBlack =
    "select * from BP_Black_List where (upper(F_NAME)=?) and (upper(S_NAME)=?) and "
    "((upper(M_NAME) like cast(? as varchar(200)) escape '\\') or (M_NAME='') or (M_NAME is null)) "
    "order by F_NAME, S_NAME";
// pDt, pOrg, pF, pS, pM, pJob, pOper, pComm, pPass, pUID, pVID
inline const char* const QInsBL =
    "insert into BP_Black_List (DT, N_ORG, F_NAME, S_NAME, M_NAME, JOB, NickName, "
    "COMMENT, PASSPORT, USER_ID, VST_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// One generator numbers both requests and regular visitors.
inline const char* const QSeq = "select gen_id(GEN_BPReq, 1) as NV from RDB$DATABASE";
// pN, pDT, pD1, pD2, pF, pS, pM, pOrg, pJob, pPass, pWT, pIDZ, pDepZ, pInd,
// pOpID, pNick, pComm, pMult, pPlant
inline const char* const QInsReq =
    "insert into BP_REQUEST (N, Give_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_Org, JOB, PASSPORT, "
    "WRPHONE, APPLIER, APPDEPT, INDICATION, OPERID, NickName, COMMENT, REPEATED, PLANT_ID) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// pCod
inline const char* const QDelZ = "delete from BP_REQUEST where N=?";
// pTab, pN
inline const char* const QEditFoto = "select IMAGE, TAB_ID, REC_ID from PHOTOTAB where TAB_ID=? and REC_ID=?";
// QEditFoto's post: pImage, pTab, pN
inline const char* const QPostFoto = "update PHOTOTAB set IMAGE=? where TAB_ID=? and REC_ID=?";
// pTab, pN
inline const char* const QDelFoto = "delete from PHOTOTAB where TAB_ID=? and REC_ID=?";
// pTab, pN
inline const char* const QInsFoto = "insert into PHOTOTAB (TAB_ID, REC_ID) values (?, ?)";
// pTab, pN, pImage
inline const char* const QInsFotoImage = "insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (?, ?, ?)";
// The rows of cards in CARDLOG (not a paper pass's "NoCard"), one rule for the
// desks, the withdrawal and the reports: a card without a pass number is
// journalled with CARDNUM null, and its rows are closed and locked as any.
#define BURO_CARD_ROW "((CARDNUM is null) or (CARDNUM<>'NoCard'))"
inline const char* const CardRow = BURO_CARD_ROW;
// pCd
inline const char* const QFCardL =
    "select * from CARDLOG where CARDCODE=? and " BURO_CARD_ROW " order by DT, N";
// QFCardL's post: DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, COMM, N
inline const char* const QPostCardL =
    "update CARDLOG set DT_RETURN=?, FIO_OPER_RETURN=?, COMP_RETURN=?, COMM=? where N=?";

// Vehicle and goods look-ups.
inline const char* const QAuto =
    "select a.*, m.NAME from AUTO_BOOK a left join MODEL_BOOK m on a.COD_MOD = m.CODE order by a.NUM";
// pCd
inline const char* const QFAuto =
    "select a.NUM, m.NAME, a.F_NAME, a.S_NAME, a.M_NAME, m.CODE, a.FIO_OWN from "
    "AUTO_BOOK a left join MODEL_BOOK m on a.COD_MOD = m.CODE where a.CODE=?";
// pNum
inline const char* const QFindCar =
    "select a.*, m.NAME from AUTO_BOOK a, MODEL_BOOK m where (a.COD_MOD = m.CODE) and (a.NUM=?)";
inline const char* const QNAuto = "select NUM, CODE, COD_MOD, CLI_N from AUTO_BOOK order by NUM";
inline const char* const QModel = "select * from MODEL_BOOK order by NAME";
// pCD
inline const char* const QFModel = "select NAME from MODEL_BOOK where CODE=?";
// pNum
inline const char* const QFAutoBL = "select * from AUTO_BLACK_LIST where NUM=?";
inline const char* const QTpAuto = "select CLI_KIND, PREFCARD from CLITYPES where INDICATION=3";
inline const char* const QACliTp = "select * from CLITYPES where INDICATION=3";
// pComp
inline const char* const QFKpp = "select NUM from KPP where UPPER(COMP)=?";
inline const char* const QKpp = "select distinct KPP from CARDLOG_AUTO order by KPP";
inline const char* const QPurp = "select distinct PURPOSE from CARDLOG_AUTO order by PURPOSE";
inline const char* const QAOper = "select distinct FIO_OPER from CARDLOG_AUTO order by FIO_OPER";
// pCli, pNum, pD
inline const char* const QFLogCliNum =
    "select * from CARDLOG_AUTO where (CLI_N=?) and (NUM=?) and (DT<=?) order by DT";
inline const char* const QPart = "select CODE, NAME from PARTNERS_BOOK order by NAME";
// pCD
inline const char* const QFPart = "select NAME from PARTNERS_BOOK where CODE=?";
inline const char* const QFreight = "select * from FREIGHT_BOOK order by NAME";
// pCD
inline const char* const QListFr = "select p.*, f.NAME, f.UNITS from POS_IMPEXP p left join FREIGHT_BOOK f "
                                   "on p.COD_FR=f.CODE where p.COD_IE=?";
inline const char* const QTpDocIE = "select * from TYPE_DOC order by NAME";
// pCD
inline const char* const QTDoc = "select NAME from TYPE_DOC where CODE=?";
} // namespace burosql

// Widths of BP_Black_List's text columns.
namespace blacklistlen
{
constexpr int Name = 64;
constexpr int Org = 100;
constexpr int Job = 100;
constexpr int Passport = 128;
constexpr int Nick = 25;
constexpr int Comment = 255;
} // namespace blacklistlen

// One row of BP_Black_List as QInsBL binds it; an employee's has UID set and
// VID null, a visitor's the other way round.
struct BlackListRow {
    QDateTime DT;
    QString N_ORG;
    QString F_NAME;
    QString S_NAME;
    QString M_NAME;
    QString JOB;
    QString NickName;
    QString COMMENT;
    QString PASSPORT;
    QVariant UID;
    QVariant VID;
};

// Inserts the row in the caller's transaction; the operator's nick is cut to
// its column, every other text must fit.
void insertBlackList(db::Transaction& tr, const BlackListRow& row);

class TDMBuro
{
public:
    explicit TDMBuro(TMainDM& mainDM);
    TMainDM& mainDM() { return m_mainDM; }
    db::Database& database();

    // Runs read(tr, args...) in a read-only transaction of its own:
    // buro.read(TDMBuro::findCar, plate).
    template <class Read, class... Args> auto read(Read read, Args&&... args)
    {
        db::Transaction tr(database(), db::Transaction::ReadOnly);
        auto out = read(tr, std::forward<Args>(args)...);
        tr.commit();
        return out;
    }

    // QFindZ: the person visited (PERSONNEL).
    struct Applier {
        QString F_NAME, S_NAME, M_NAME;
        QString INDICATION;
        QVariant DEPARTMENT_ID, ORG_ID, PROFESSION_ID;
        QString JOB;
    };
    static std::optional<Applier> applier(db::Transaction& tr, int userId);

    // QOrg, QJob: the regular visitors' organisations and positions.
    static QStringList visitorOrgs(db::Transaction& tr);
    static QStringList visitorJobs(db::Transaction& tr);
    // QDouble: regular visitors of exactly these names.
    static QList<VisitorRow> sameVisitors(db::Transaction& tr, const QString& f, const QString& s,
                                          const QString& m);

    // QFInList: the regular visitor of a pass given from the list.
    struct ListVisitor {
        QString PASSPORT;
        QVariant APPLIER, APPDEPT, ISHOST;
        QString NAMESPEC;
    };
    static std::optional<ListVisitor> listVisitor(db::Transaction& tr, int n);

    // QFInZ: the request of a pass given on a request.
    struct PassRequest {
        QString PASSPORT, JOB;
        QVariant APPLIER, APPDEPT;
        QString INDICATION;
    };
    static std::optional<PassRequest> passRequest(db::Transaction& tr, int n);

    // QFindMan: earlier requests of exactly this person and organisation.
    struct EarlierRequest {
        int N = 0;
        QString PASSPORT, JOB;
    };
    static QList<EarlierRequest> earlierRequests(db::Transaction& tr, const QString& f, const QString& org,
                                                 const QString& s, const QString& m);
    // QBPJob: the positions of requests.
    static QStringList requestJobs(db::Transaction& tr);
    // QFindInZ: every person and organisation that has a request.
    struct RequestPerson {
        QString F_NAME, N_ORG, S_NAME, M_NAME;
    };
    static QList<RequestPerson> requestPeople(db::Transaction& tr);

    // QDoubleZ: unused requests of the same person, organisation and
    // enterprise whose period overlaps d1..d2.
    struct RequestProbe {
        QDateTime d1, d2;
        QString F_NAME, S_NAME, M_NAME, N_ORG;
        QVariant PLANT_ID;
    };
    struct RequestPeriod {
        int N = 0;
        QDateTime DATE_START, DATE_END;
    };
    static QList<RequestPeriod> duplicateRequests(db::Transaction& tr, const RequestProbe& probe);

    // QFInBlack: the black-list rows that match a person. Surname and first
    // name equal regardless of case; the middle name equal regardless of
    // case and taken literally; a blank middle name, or a row without one
    // (empty or NULL), matches any. Ordered by surname, first name.
    struct BlackListHit {
        int N = 0;
        QDateTime DT;
        QString F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, NICKNAME, COMMENT;
        QVariant USER_ID;
        // The three names joined by blanks, an empty middle name leaving the
        // trailing blank (QFInBlackCalcFields).
        QString FIO() const;
    };
    static QList<BlackListHit> blackListHits(db::Transaction& tr, const QString& f, const QString& s,
                                             const QString& m);
    // The middle-name parameter of QFInBlack for a typed middle name.
    static QString middleNamePattern(const QString& m);

    // QSeq: the next number of a request or a regular visitor.
    static int nextRequestKey(db::Transaction& tr);

    // QInsReq: one request.
    struct RequestRow {
        int N = 0;
        QDateTime Give_DT, DATE_START, DATE_END;
        QString F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT;
        QString WRPHONE; // "W" in writing, "P" by telephone, empty: null
        QVariant APPLIER, APPDEPT;
        QString INDICATION;
        QVariant OPERID;
        QString NickName, COMMENT;
        int REPEATED = 0;
        QVariant PLANT_ID;
    };
    static void insertRequest(db::Transaction& tr, const RequestRow& row);
    // QDelZ
    static void deleteRequest(db::Transaction& tr, int n);

    // QInsVis: a regular visitor, WHOLEDAY always 1.
    static void insertVisitor(db::Transaction& tr, VisitorRow row);

    // PHOTOTAB: the photos of regular visitors and requests.
    enum class PhotoTab { Visitor = 1, Request = 2 };
    // QEditFoto: the stored JPEG; empty when there is none.
    static QByteArray photo(db::Transaction& tr, PhotoTab tab, int n);
    // QEditFoto's post, or QInsFotoImage when there is no row: the photo
    // replaced (cardrows::writePhotoRow: a row held elsewhere is a lock
    // conflict).
    static void storePhoto(db::Transaction& tr, PhotoTab tab, int n, const QByteArray& jpeg);
    // QDelFoto
    static void deletePhoto(db::Transaction& tr, PhotoTab tab, int n);

    // QFCardL: the guest-card journal rows of a card code.
    struct CardLogRow {
        int N = 0;
        QDateTime DT;
        QString DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM;
        QVariant CARDCODE, REASON, REASON_ID;
        QString NICKNAME;
        QVariant DEPARTMENT_ID, ORG_ID;
        QDateTime DT_RETURN;
        QString FIO_OPER_RETURN, COMP, COMP_RETURN;
        QVariant PLANT_ID;
        QString WRPHONE, COMM;
        QVariant BLANK;
        QString FIO_APPLIER;
    };
    static QList<CardLogRow> cardLog(db::Transaction& tr, int cardCode);
    // QFCardL's post: the row's return and note written by N.
    static void postCardLog(db::Transaction& tr, const CardLogRow& row);

    // The card's photo in both PHOTOS and PHOTOS_BIG: a missing row
    // inserted, else replaced in place.
    static void NewPhoto(db::Transaction& tr, int cliN, const QByteArray& jpeg);
    // The card's PHOTOS and PHOTOS_BIG rows deleted.
    static void ClearPhoto(db::Transaction& tr, int cliN);

    // Vehicle and goods look-ups.
    struct CodeName {
        int CODE = 0;
        QString NAME;
    };
    // QAuto, QFindCar: a vehicle with its make's name.
    struct AutoRow {
        int CODE = 0;
        QString NUM, TP;
        QVariant CLI_N;
        QString F_NAME, S_NAME, M_NAME, PASSPORT, FIO_OWN, BLACK_LIST;
        QVariant COD_MOD, PLANT_ID;
        QString NAME; // the make
    };
    static QList<AutoRow> autos(db::Transaction& tr);
    // QFindCar: the vehicles of a plate that have a make.
    static QList<AutoRow> findCar(db::Transaction& tr, const QString& num);
    // QFAuto: vehicle `code` for a pass.
    struct AutoCard {
        QString NUM, NAME, F_NAME, S_NAME, M_NAME;
        QVariant MODEL_CODE;
        QString FIO_OWN;
    };
    static std::optional<AutoCard> autoCard(db::Transaction& tr, int code);
    // QNAuto
    struct AutoNum {
        QString NUM;
        int CODE = 0;
        QVariant COD_MOD, CLI_N;
    };
    static QList<AutoNum> autoNums(db::Transaction& tr);
    // QModel, QFModel
    static QList<CodeName> models(db::Transaction& tr);
    static QString modelName(db::Transaction& tr, int code);
    // QFAutoBL: the vehicle black-list rows of a plate.
    struct AutoBlackRow {
        int CODE = 0;
        QVariant COD_AUTO;
        QString NUM, MARK, FIO_OWN;
        QDateTime DT;
        QString FIO_OPER, COMM;
    };
    static QList<AutoBlackRow> autoBlackList(db::Transaction& tr, const QString& num);
    // QTpAuto: the vehicle card types; the first is the transport type.
    struct TransportType {
        int CLI_KIND = 0;
        QString PREFCARD;
    };
    static QList<TransportType> transportTypes(db::Transaction& tr);
    // QACliTp
    struct CardType {
        int CLI_KIND = 0;
        QString KIND_OPIS, INDICATION, PREFCARD;
    };
    static QList<CardType> vehicleCardTypes(db::Transaction& tr);
    // QFKpp: the checkpoint of computer `comp` (compared upper-cased); empty
    // when it is none.
    static QString checkpoint(db::Transaction& tr, const QString& comp);
    // QKpp, QPurp, QAOper: the checkpoints, destinations and operators of
    // the vehicle pass journal.
    static QStringList logCheckpoints(db::Transaction& tr);
    static QStringList logPurposes(db::Transaction& tr);
    static QStringList logOperators(db::Transaction& tr);
    // QFLogCliNum: vehicle passes of card cli and plate num written until d.
    struct AutoLogRow {
        int CODE = 0;
        QDateTime DT;
        QString TP, NUM, MARK;
        QVariant CLI_N, CARDCODE;
        QString NUMBER_, FIO_DR, FIO_OWN;
        QVariant BRUTTO, NETTO, PACK, ORG_ID, COD_PART;
        QString TRAILER, PURPOSE;
        QDateTime DT_START, DT_END, DT_RETURN;
        QString FIO_OPER, FIO_OPER_RETURN, COMP, KPP, COMP_RETURN, KPP_RETURN, REASON, SCHEME;
        QVariant BLANK, PLANT_ID;
        QString COMM, COMM_RETURN;
    };
    static QList<AutoLogRow> autoLog(db::Transaction& tr, int cli, const QString& num,
                                     const QDateTime& until);
    // QPart, QFPart
    static QList<CodeName> partners(db::Transaction& tr);
    static QString partnerName(db::Transaction& tr, int code);
    // QFreight
    struct Freight {
        int CODE = 0;
        QString NAME, UNITS;
    };
    static QList<Freight> freights(db::Transaction& tr);
    // QListFr: the lines of goods document codIE with their goods.
    struct DocLine {
        int CODE = 0;
        int COD_IE = 0;
        int COD_FR = 0;
        QVariant QUANTITY;
        QString NAME, UNITS;
    };
    static QList<DocLine> docLines(db::Transaction& tr, int codIE);
    // QTpDocIE, QTDoc
    static QList<CodeName> docTypes(db::Transaction& tr);
    static QString docTypeName(db::Transaction& tr, int code);

private:
    TMainDM& m_mainDM;
};
