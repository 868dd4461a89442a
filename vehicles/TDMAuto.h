#pragma once
// The vehicle and goods data module; created last at start-up. It keeps the
// statements the vehicle pass desk, the goods documents and the vehicle card
// editor share, one typed function each beside its text, and the module's
// methods: ClearF, UpdExpData, SetDoors, CheckNoReturn, InsCar (EndAutoCard
// is in vehicles/autopass.h).
//
// Every write runs in the caller's transaction: the caller owns one
// transaction per operation and commits it, or rolls it back on any failure.
// Card rows go through core/cardchange/cardrows.h. In the row structs an empty text, a
// missing number and an invalid moment write NULL ("cleared first"). Texts
// are cut to their columns.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TFMess;
class TMainDM;
class QWidget;

namespace cardrows
{
struct VehicleCardRow;
}

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace autosql
{
// pDT, pOper, pComp, pKpp, pComm, pCod
inline const char* const QReturn = "update CARDLOG_AUTO set DT_RETURN=?, FIO_OPER_RETURN=?, COMP_RETURN=?, "
                                   "KPP_RETURN=?, COMM_RETURN=? where CODE=?";
// pCD, pTP, pDT, pNUM_A, pMOD, pNUM_C, pCliN, pDR, pFORW, pTYPE, pNUM_D, pPART,
// pDEP, pPlant, pORG, pBR, pNT, pPACK, pCOMM, pOPER, pCOMP, pKPP
inline const char* const QInsI =
    "insert into IMP_EXP_FREIGHT (CODE, TP, DT, NUM_AUTO, COD_MOD, NUM_CARD, CLI_N, FIO_DR, FIO_FORW, "
    "COD_TYPE, NUM_DOC, COD_PART, DEPARTMENT_ID, PLANT_ID, ORG_ID, BRUTTO, NETTO, PACK, COMM, FIO_OPER, "
    "COMP, "
    "KPP) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
inline const char* const QGenIE = "select gen_id(GEN_IMP_EXP,1) NV from RDB$DATABASE";
// pDT, pNUM_A, pMOD, pNUM_C, pCliN, pDR, pFORW, pTYPE, pNUM_D, pPART, pDEP,
// pORG, pBR, pNT, pPACK, pCOMM, pOPER, pCOMP, pKpp, pPlant, pCD
inline const char* const QEdI =
    "update IMP_EXP_FREIGHT set DT=?, NUM_AUTO=?, COD_MOD=?, NUM_CARD=?, CLI_N=?, FIO_DR=?, FIO_FORW=?, "
    "COD_TYPE=?, NUM_DOC=?, COD_PART=?, DEPARTMENT_ID=?, ORG_ID=?, BRUTTO=?, NETTO=?, PACK=?, COMM=?, "
    "FIO_OPER=?, COMP=?, KPP=?, PLANT_ID=? where CODE=?";
// pCD
inline const char* const QRatify = "update IMP_EXP_FREIGHT set RATIFY=1 where CODE=?";
// pCD (the lines go by the cascade)
inline const char* const QDelIE = "delete from IMP_EXP_FREIGHT where CODE=?";
// pMod, pCd
inline const char* const QUpdMark = "update AUTO_BOOK set COD_MOD=? where CODE=?";
// pF, pS, pM, pPass, pOwn, pCd
inline const char* const QUpdAuto =
    "update AUTO_BOOK set F_NAME=?, S_NAME=?, M_NAME=?, PASSPORT=?, FIO_OWN=? where CODE=?";
// pDt, pTP, pNum, pMark, pDriv, pDEC, pPlant, pOwn, pBr, pNt, pPk, pPart,
// pTrail, pPurp, pDStart, pDEnd, pOper, pComp, pKpp, pCli, pRes, pS, pB, pComm,
// pTab, pOrg; the new CODE comes back
inline const char* const QLogAuto =
    "insert into CARDLOG_AUTO (CODE, DT, TP, NUM, MARK, FIO_DR, CARDCODE, PLANT_ID, FIO_OWN, BRUTTO, NETTO, "
    "PACK, COD_PART, TRAILER, PURPOSE, DT_START, DT_END, FIO_OPER, COMP, KPP, CLI_N, REASON, SCHEME, BLANK, "
    "COMM, NUMBER_, ORG_ID) values (gen_id(GEN_LOGAUTO,1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?) returning CODE";
// The paper vehicle pass's number (keygen::drawPastKeys)
inline const char* const QGenBPCar = "GEN_AUTO_BP_NUM";
// pCli (NULL unbinds), pCod
inline const char* const QAutoCli = "update AUTO_BOOK set CLI_N=? where CODE=?";
// pS
inline const char* const QMask = "select DOORS, LEVEL_KD from SCHEME_KPP where CODE=?";
// pNum, pM
inline const char* const QFNoReturn = "select CODE, DT, DT_END, TP, NUMBER_ from CARDLOG_AUTO where (NUM=?) "
                                      "and (MARK=?) and (DT_RETURN is null)";
inline const char* const QGenAuto = "select gen_id(GEN_AUTO,1) NV from RDB$DATABASE";
// pCd, pNUM, pF, pS, pM, pPass, pOwn, pMOD, pTp
inline const char* const QInsCar = "insert into AUTO_BOOK (CODE, NUM, F_NAME, S_NAME, M_NAME, PASSPORT, "
                                   "FIO_OWN, COD_MOD, TP) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// pCli: the vehicles holding a card
inline const char* const QFAutoByCli = "select CODE, NUM, COD_MOD from AUTO_BOOK where CLI_N=?";
// pCli: the open passes of a card
inline const char* const QFLogCli =
    "select CODE, COMM, NUMBER_, NUM as GN, MARK from CARDLOG_AUTO where (CLI_N=?) and (DT_RETURN is null)";
// The row every desk locks before it adds a plate to the vehicle book:
// enterprise 0, which every pass-office database holds.
inline const char* const QLockBook = "select PLANT_ID from PLANTS where PLANT_ID=0 with lock";
} // namespace autosql

// Widths of the vehicle journal's and the goods documents' text columns.
namespace autolen
{
constexpr int Num = 20;     // plates, NUM_CARD, TRAILER
constexpr int Name = 64;    // MARK, PURPOSE
constexpr int Person = 180; // FIO_DR, FIO_OWN, FIO_FORW, FIO_OPER
constexpr int Number = 11;  // CARDLOG_AUTO.NUMBER_
constexpr int Comp = 50;    // COMP, KPP, SCHEME
constexpr int Reason = 100; // REASON, NUM_DOC
constexpr int Comm = 255;
constexpr int Passport = 100; // AUTO_BOOK.PASSPORT
} // namespace autolen

class TDMAuto
{
public:
    // A vehicle holding a card (QFAutoByCli).
    struct Vehicle {
        int code = 0;
        QString num;
        int codMod = 0;
    };
    // An open pass of a card (QFLogCli).
    struct OpenPass {
        int code = 0;
        QString comm;
        QString number;
        QString gn; // plate number
        QString mark;
    };
    // An open pass of a plate and make (QFNoReturn).
    struct NoReturn {
        int code = 0;
        QDateTime dt;
        QDateTime dtEnd;
        QString tp; // "0" paper, "1" card
        QString number;
    };
    // The closing of a pass (QReturn).
    struct Return {
        int code = 0;
        QDateTime dt;
        QString oper;
        QString comp;
        QString kpp;
        QString comm; // COMM_RETURN
    };
    // A vehicle pass journal row (QLogAuto).
    struct LogAuto {
        QDateTime dt;
        QString tp; // "0" paper, "1" card
        QString num;
        QString mark;
        QString driver; // FIO_DR
        std::optional<qint32> cardCode;
        std::optional<int> plantId;
        QString owner;
        std::optional<double> brutto, netto, pack;
        std::optional<int> partner; // COD_PART
        QString trailer;
        QString purpose;
        QDateTime dStart, dEnd;
        QString oper, comp, kpp;
        std::optional<int> cliN;
        QString reason;
        QString scheme;
        std::optional<int> blank;
        QString comm;
        QString number; // NUMBER_
        std::optional<int> orgId;
    };
    // A goods document header (QInsI, QEdI).
    struct GoodsDoc {
        int code = 0;
        QString tp; // "0" in, "1" out
        QDateTime dt;
        QString numAuto;
        std::optional<int> codMod;
        QString numCard;
        std::optional<int> cliN;
        QString driver, forwarder;
        std::optional<int> codType;
        QString numDoc;
        std::optional<int> partner;
        std::optional<int> departmentId;
        std::optional<int> plantId;
        std::optional<int> orgId;
        std::optional<double> brutto, netto, pack;
        QString comm, oper, comp, kpp;
    };
    // A vehicle of the book as InsCar adds it.
    struct Car {
        QString num;
        QString fName, sName, mName; // the driver
        QString passport;
        QString owner;
        QString tp = QStringLiteral("1"); // "0" private, "1" of an organisation
        std::optional<int> mark;          // COD_MOD
    };
    // The scheme's mask and level (QMask).
    struct Mask {
        QByteArray doors;
        std::optional<int> level;
    };

    explicit TDMAuto(TMainDM& mainDM);
    TMainDM& mainDM() { return m_mainDM; }

    // The warning dialog of CheckNoReturn; tests replace it.
    std::function<int(TFMess&)> execMess;

    // Statements.
    static void QReturn(db::Transaction& tr, const Return& r);
    static int QGenIE(db::Transaction& tr);
    static void QInsI(db::Transaction& tr, const GoodsDoc& doc);
    static void QEdI(db::Transaction& tr, const GoodsDoc& doc);
    static void QRatify(db::Transaction& tr, int code);
    static void QDelIE(db::Transaction& tr, int code);
    static void QUpdMark(db::Transaction& tr, int code, std::optional<int> mark);
    static void QUpdAuto(db::Transaction& tr, int code, const Car& car);
    // Returns the new journal row's CODE.
    static int QLogAuto(db::Transaction& tr, const LogAuto& row);
    static qint64 QGenBPCar(db::Transaction& tr);
    // none unbinds
    static void QAutoCli(db::Transaction& tr, int code, std::optional<int> cliN);
    static void QEdCard(db::Transaction& tr, const cardrows::VehicleCardRow& row);
    static void QUpdCli(db::Transaction& tr, const cardrows::VehicleCardRow& row);
    static void QUpdLevel(db::Transaction& tr, int cliN, int level);
    // none when the scheme is not there
    static std::optional<Mask> QMask(db::Transaction& tr, int scheme);
    static QList<NoReturn> QFNoReturn(db::Transaction& tr, const QString& num, const QString& mark);
    static QList<Vehicle> autoByCli(db::Transaction& tr, int cli);
    QList<Vehicle> autoByCli(int cli);
    static QList<OpenPass> logCli(db::Transaction& tr, int cli);
    QList<OpenPass> logCli(int cli);

    // Methods.
    // The card's photos deleted (a vehicle card carries none).
    static void ClearF(db::Transaction& tr, int cliN);
    // The card's validity replaced; a failure throws with the old validity
    // in place.
    static void UpdExpData(db::Transaction& tr, int cliN, const QDateTime& dEnd);
    // The card's doors replaced by the scheme's 64-byte mask, as one blob or
    // (rowForm) one row a door of DOORSTAB whose bit is set.
    static void SetDoors(db::Transaction& tr, int cliN, const QByteArray& mask, bool rowForm);
    // Open passes of the plate under the make: shown in TFMess with "go on"
    // and "cancel"; true = go on (also when there is none).
    bool CheckNoReturn(const QString& num, const QString& mark, QWidget* parent = nullptr);
    // The lines TFMess shows for open passes.
    static QStringList noReturnLines(const QList<NoReturn>& rows);
    // Adds a vehicle to the book under the next GEN_AUTO key, which is
    // returned; a failure throws.
    static int InsCar(db::Transaction& tr, const Car& car);
    // The same committed on its own.
    int InsCar(const Car& car);
    // Takes the vehicle book's insert lock in tr, held to its end: two desks
    // adding the same new plate add it once, the second finding the first's
    // row once it looks again. Another desk's short hold is waited for.
    static void lockBook(db::Transaction& tr);
    // Locks the rows of a "with lock" select in tr, waiting a few seconds for
    // another desk's short hold; a longer one throws its lock conflict.
    static void waitLock(db::Transaction& tr, const QString& sql, const QVariantList& params = {});

private:
    TMainDM& m_mainDM;
};
