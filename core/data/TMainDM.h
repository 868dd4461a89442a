#pragma once
// The workstation's main data module: the one database connection, the
// shared transactions, the statements several windows share and the small
// helpers (card codes, file names, spreadsheet columns, JPEG, the ACS event
// log, pass numbers, help).

#include "core/data/scopedsql.h"
#include "shared/db.h"
#include "shared/fieldtext.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IClock;
class ILauncher;
class IMessages;
struct TOperatorSession;

// Shared look-ups and writes, in the text they are given; "?" stands for the
// parameter named in the comment.
namespace mdmsql
{

// TabOper, for the login.
inline const char* const QOperator = "select OPER_ID, F_Name, S_Name, M_Name, Nickname, PRIV, PASSW, SA, "
                                     "PLANT_ID from TabOper order by Nickname";
// OperFactors: version and update settings.
inline const char* const QVers = "select DoUpdate, LastRelease, LastBuild, NewVersionPass, LastMinVersion, "
                                 "LastMajVersion, FullDep, NewRequestPass from OperFactors";
// OperFactors: guest and display settings.
inline const char* const QParam =
    "select TypeGuest, NameGuest, VisReq, GetImit, CliGuest, GuestLevel, GDOORS, "
    "FullDep, GUEST_START, GUEST_END, ShowNotice from OperFactors";
inline const char* const QHost = "select COMPNAME from COMPTAB";
inline const char* const Q256 =
    "select VERFIELD2 from VERSIONTAB where SOFTNAME='Tavren' or SOFTNAME='TAVREN'";
inline const char* const QDoor = "select N, OPIS, SNSN, FIRM_ID from DOORSTAB order by N";
inline const char* const QCliTp = "select * from CLITYPES where INDICATION is not null";
inline const char* const QAlienOrg = "select * from AlienOrg order by Name";
inline const char* const QAlienJob = "select distinct JOB from PERSONNEL";
// USER_ID, the name's parts (shared/personname.h builds the name), TABN.
// The second line is rewritten with the enterprise condition at each login.
inline QStringList QSt()
{
    return {QStringLiteral("select USER_ID, F_Name, S_NAME, M_Name, TABN"), QStringLiteral("from PERSONNEL"),
            QStringLiteral("order by F_Name, S_Name")};
}
// pcod
inline const char* const QFindCard = "select N, NUMBER_, CLI_KIND, F_NAME, S_NAME, M_NAME, JOB, LEVEL_KD, "
                                     "CELLPOSITION, FIRM_ID from CLITAB where CODE=?";
// pcod
inline const char* const QFindNbyCode = "select N from CLITAB where CODE=?";
// pHex
inline const char* const QFCardByHex =
    "select N, CLI_KIND, NUMBER_, CELLPOSITION, FIRM_ID from CLITAB where NUM_KD=?";
// pN
inline const char* const QCli = "select CODE, NUM_KD, LEVEL_KD from CLITAB where N=?";
inline const char* const QCard = QCli;
// pTip
inline const char* const QTip = "select Kind_Opis, INDICATION from CLITYPES where CLI_KIND=?";
// pK
inline const char* const QInd = "select INDICATION from CLITYPES where CLI_KIND=?";
// pTp
inline const char* const QPrefics = "select PREFCARD from CLITYPES where CLI_KIND=?";
// pcli
inline const char* const QFindDoor = "select DOORS from CLIDOORACCESS where CLI_N=?";
inline const char* const QUserDoors = QFindDoor;
// pCli
inline const char* const QNewUserDoors = "select DOORN from USRDOORACCESS where CLI_N=?";
// pID
inline const char* const QOrgDoors = "select DOORS from AlienOrg where ORG_ID=?";
// pn
inline const char* const QExpire = "select EXPDATETIME from CLI_EXPIRE where CLI_N=?";
// pOrg
inline const char* const QStOrg = "select F_NAME, S_NAME, M_NAME, CLI_N, CARD_STS, JOB from PERSONNEL where "
                                  "ORG_ID=? order by F_NAME, S_NAME";
// ptab, pPlant
inline const char* const QCheckTabN =
    "select F_NAME, S_NAME, M_NAME from PERSONNEL where TABN=? and PLANT_ID=?";
// ptab, pPlant, pID
inline const char* const QChTabN = "select F_NAME, S_NAME, M_NAME from PERSONNEL where "
                                   "TABN=? and PLANT_ID=? and USER_ID<>?";
// ptab, pOrg
inline const char* const QCheckTabOrg =
    "select F_NAME, S_NAME, M_NAME from PERSONNEL where NUM=? and ORG_ID=?";
// pname
inline const char* const QFindOrg = "select ORG_ID, DATE_END from AlienOrg where NAME=?";
// porg, pf, ps, pm
inline const char* const QFindUser =
    "select USER_ID, CLI_N from PERSONNEL where ORG_ID=? and F_NAME=? and S_NAME=? and M_NAME=?";
// pf, ps, pm
inline const char* const QDublUser = "select USER_ID, ORG_ID, DEPARTMENT_ID, INDICATION from PERSONNEL "
                                     "where F_NAME=? and S_NAME=? and M_NAME=?";
// pN
inline const char* const QFUserByCli =
    "select USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, TABN, NUM, CARD_STS "
    "from PERSONNEL where CLI_N=?";
// pCliN; UIN is calculated (TMainDM::QFPersByCliCalcFields)
inline const char* const QFPersByCli = "select USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, TABN, "
                                       "NUM from PERSONNEL where CLI_N=?";
// pID
inline const char* const QFNumProp = "select CELLPOSITION from PERSONNEL where USER_ID=?";
// pID
inline const char* const QGetLevel = "select LEVEL_KD from PERSONNEL where USER_ID=?";
// pID
inline const char* const QPPhoto = "select PHOTO from PERSONNEL_PHOTOS where USER_ID=?";
// pN
inline const char* const QNameTurn = "select OPIS from DOORSTAB where SNSN=?";
// pID
inline const char* const QFFirm = "select FIRM_ID from PLANTS where PLANT_ID=?";
// pID
inline const char* const QNPlant = "select NAME, FIRM_ID from PLANTS where PLANT_ID=?";
// puser, pd2, pd1
inline const char* const QFCard =
    "select * from HIST_PCARD where USER_ID=? and CARD_STS in (1,2,3) "
    "and DATE_START<=? and (DATE_END>=? or DATE_END is null) order by DATE_START";
inline const char* const QProtoUser =
    "select distinct FIO_USER from HIST_USER where FIO_USER is not null and FIO_USER<>'' order by FIO_USER";
inline const char* const QProtoCard =
    "select distinct NUM_KD from HIST_USER where NUM_KD is not null and NUM_KD<>'' order by NUM_KD";
inline const char* const QProtoAuto =
    "select distinct AUTO_NUM from HIST_USER where AUTO_NUM is not null and AUTO_NUM<>'' order by AUTO_NUM";
inline const char* const QProtoOper = "select distinct FIO_OPER from HIST_USER order by FIO_OPER";

// Shared writes.
// pn
inline const char* const QInsDb = "insert into DBCMDS (TABN, RECN, ACT) values (3, ?, 2)";
// pCli
inline const char* const QPassB = "update CLIGRPIN set STS=0 where CLI_N=?";
// DT, EV_N, Obj_N, Pobj_T, Pobj_N, EV_Text, Obj_Text, Pobj_Text, Cli_Text, DTNow
inline const char* const QRegEdit = "insert into LOGTAB (DT, LogType, EV_N, Obj_N, Pobj_T, Pobj_N, CLI_N, "
                                    "EV_Text, Obj_Text, Pobj_Text, Cli_Text, "
                                    "DTNow) values (?, 'G', ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)";
// pTp
// The counter is raised in the row itself, so two workstations never draw the same number.
inline const char* const QNumProp =
    "update GEN_NUMCARD set LASTNUM=LASTNUM+1 where CLI_KIND=? returning LASTNUM";
inline const char* const QNumPropInsert = "insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (?, 1)";
inline const char* const QSeqUser = "select gen_id(GEN_PERSONNEL, 1) as NV from RDB$DATABASE";
inline const char* const QInsUser =
    "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, PROFESSION_ID, "
    "ORG_ID, JOB, "
    "TABN, NUM, CLI_KIND, PLANT_ID, W_PHONE, DATE_BRS, H_ADDR, H_PHONE, M_PHONE, P_NUM, P_ISSUED, "
    "P_ISSUEDAY, "
    "REGISTRATION, CARD_STS, LOST_KD, Decision) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// the columns of QInsUser but USER_ID, then CLI_N, GettingDATE, CELLPOSITION; pUSER_ID last
inline const char* const QUpdUser =
    "update PERSONNEL set INDICATION=?, F_NAME=?, S_NAME=?, M_NAME=?, DEPARTMENT_ID=?, PROFESSION_ID=?, "
    "ORG_ID=?, "
    "JOB=?, TABN=?, NUM=?, CLI_KIND=?, PLANT_ID=?, W_PHONE=?, DATE_BRS=?, H_ADDR=?, H_PHONE=?, M_PHONE=?, "
    "P_NUM=?, "
    "P_ISSUED=?, P_ISSUEDAY=?, REGISTRATION=?, CARD_STS=?, LOST_KD=?, Decision=?, CLI_N=?, GettingDATE=?, "
    "CELLPOSITION=? where USER_ID=?";
// pdat, pres, pfio, pcli
inline const char* const QEndHist =
    "update HIST_PCARD set DATE_END=?, REASON=?, FIO_OPER_END=? where CLI_N=? and DATE_END is null";

} // namespace mdmsql

// A PERSONNEL row as the person writes QInsUser and QUpdUser bind it. An
// empty optional or a null date writes NULL; so does a null JOB, TABN or NUM
// (the fields of the other kind of person).
struct PersonRow {
    int USER_ID = 0;
    QString INDICATION;
    QString F_NAME;
    QString S_NAME;
    QString M_NAME;
    std::optional<int> DEPARTMENT_ID;
    std::optional<int> PROFESSION_ID;
    std::optional<int> ORG_ID;
    QString JOB;
    QString TABN;
    QString NUM;
    std::optional<int> CLI_KIND;
    std::optional<int> PLANT_ID;
    QString W_PHONE;
    QDate DATE_BRS;
    QString H_ADDR;
    QString H_PHONE;
    QString M_PHONE;
    QString P_NUM;
    QString P_ISSUED;
    QDate P_ISSUEDAY;
    QString REGISTRATION;
    std::optional<int> CARD_STS;
    QString LOST_KD;
    QString Decision;
    // Written by QUpdUser only.
    std::optional<int> CLI_N;
    QDate GettingDATE;
    QString CELLPOSITION;
    // By column: the texts an editor left as loaded, bound as they were read
    // (NULL as NULL) in place of the fields above.
    fieldtext::Kept kept;
};

// Binds the row to QInsUser (insert) or QUpdUser (update): the one place
// that knows their parameter order. nullTexts: a null text writes NULL too.
void bindPerson(db::Query& query, const PersonRow& row, bool update, bool nullTexts = false);
// QInsUser and QUpdUser in the caller's transaction; the update throws
// db::Error when the row is not there.
void insertPerson(db::Transaction& tr, const PersonRow& row);
void updatePerson(db::Transaction& tr, const PersonRow& row);

// Draws the next pass number of card type Tp from GEN_NUMCARD in a
// transaction of its own and commits it: a drawn number is never given twice,
// whatever the caller does afterwards, and never one a card or person of the
// type keeps (the counter first raised past them, keygen::raisePassCounter).
int drawPassNumber(db::Database& database, int Tp);
// TMainDM::NewNumProp on a database: the type's prefix and the drawn number
// in at least four digits.
QString newPassNumber(db::Database& database, int Tp);
// TMainDM::RegEditAction with the clock that stamps the row.
void regEditAction(db::Transaction& tr, const IClock& clock, int N, const QDateTime& DT);

// A lost connection told once: "Потеряна связь с БД! Приложение завершит свою
// работу", then `terminate` ends the program.
class LostConnectionNotice
{
public:
    void tell(IMessages& messages, const std::function<void()>& terminate);
    bool told() const { return m_told; }

private:
    bool m_told = false;
};

class TMainDM
{
public:
    TMainDM(TOperatorSession& session, IMessages& messages, ILauncher& launcher, IClock& clock);
    // Rolls back what no operation committed and closes the connection.
    ~TMainDM();
    TMainDM(const TMainDM&) = delete;
    TMainDM& operator=(const TMainDM&) = delete;

    // pFIBDatabase1: the one connection.
    db::Database& database() { return pFIBDatabase1; }
    void connect(const db::ConnectParams& params);

    // Sets the help file from the session's program folder.
    void DataModuleCreate();
    // Ends every transaction at shut-down: each is committed but the
    // person's (pFIBTrUser), whose unfinished writes are rolled back;
    // errors ignored.
    void DataModuleDestroy();

    // Lost connection: the message, then terminateApplication.
    void pFIBDatabase1LostConnect();
    // Handles e when it tells of a lost connection; true when it did.
    bool handleLostConnection(const db::Error& e);
    std::function<void()> terminateApplication;
    bool connectionLost() const { return m_lost.told(); }

    // Runs one statement in a transaction of its own and commits it
    // (pFIBTransactionQ).
    void execAutoCommit(const QString& sql, const QVariantList& params = {});

    // The card code of a hexadecimal text; 0 when the text is not valid.
    static int Hex2Dec(const QString& S);
    // Removes the characters a file name may not hold.
    static QString DelForbidSimbol(const QString& SN);
    // Spreadsheet column letters of column i (1..702); empty outside.
    static QString ColumnName(int i);
    // Puts C in front of S until it is at least N long.
    static void AddSps(QString& S, int N, QChar C);
    // Bitmap file to JPEG of quality 85; throws std::runtime_error.
    static void Bmp2Jpg(const QString& BMPname, const QString& JPGname);
    // UIN of QFPersByCli: TABN for own staff, NUM otherwise.
    static QString QFPersByCliCalcFields(const QString& indication, const QString& tabn, const QString& num);

    // The shared writes run in the caller's transaction, so that a card
    // change commits them with everything else it wrote, or nothing.

    // One event 131 row in the ACS's passage event log for card N. A failed
    // insert is ignored and undone alone (the transaction stays usable); a
    // failed look-up and a lost connection reach the caller.
    void RegEditAction(db::Transaction& tr, int N, const QDateTime& DT);
    // The next pass number of card type Tp, drawn and committed at once
    // (drawPassNumber).
    QString NewNumProp(int Tp);
    // AcsCommand row for card n (QInsDb).
    void insertAcsCommand(db::Transaction& tr, int n);
    // The card's in/out state reset (QPassB).
    void resetCardInOut(db::Transaction& tr, int cliN);

    // Help: command 0 opens the contents, command 1 the page of context
    // `data`. Sets callHelp false and returns false.
    bool HH(quint16 command, int data, bool& callHelp);
    QString helpFile() const;

    TOperatorSession& session() { return m_session; }
    IMessages& messages() { return m_messages; }

private:
    TOperatorSession& m_session;
    IMessages& m_messages;
    ILauncher& m_launcher;
    IClock& m_clock;
    LostConnectionNotice m_lost;

    db::Database pFIBDatabase1;

public:
    // Shared transactions (see the statements above for their use).
    db::Transaction pFIBTransactionSel{pFIBDatabase1, db::Transaction::ReadOnly};
    db::Transaction pFIBTrSt{pFIBDatabase1, db::Transaction::ReadOnly};
    db::Transaction pFIBTrInsDb{pFIBDatabase1};
    db::Transaction pFIBTrUser{pFIBDatabase1};
    db::Transaction pFIBTrAlOrg{pFIBDatabase1, db::Transaction::ReadOnly};

    // PERSONNEL of the operator's view (line 1 scoped at each login).
    ScopedStatement QSt{mdmsql::QSt(), 1};
};
