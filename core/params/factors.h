#pragma once
// The program parameters that "Параметры" edits, without the window: the
// OperFactors row, the number of access levels in VERSIONTAB, the guest
// levels of GUEST_PARAM and the workstation's [Params] keys.
//
// A save writes the database in one transaction and the settings file, and
// sets the login context only when both succeeded: a failed save leaves
// the database, the file and the context as they were.

#include "shared/fieldtext.h"

#include <QDateTime>
#include <QList>
#include <QString>

class IClock;
class IniFile;
struct TOperatorSession;

namespace db
{
class Database;
}

namespace factors
{

// QUpdPar
inline const char* const QUpdPar =
    "update OperFactors set NameGuest=?, NewVersionPass=?, NewRequestPass=?, DoUPDATE=?, CliGuest=?, "
    "FULLDEP=?, VisReq=?, GetImit=?, GUEST_START=?, GUEST_END=?, ShowNotice=?";
// The same values into a database that has no OperFactors row yet.
inline const char* const QInsPar =
    "insert into OperFactors (NameGuest, NewVersionPass, NewRequestPass, DoUPDATE, CliGuest, FULLDEP, "
    "VisReq, "
    "GetImit, GUEST_START, GUEST_END, ShowNotice) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// pValue
inline const char* const QIns256 = "insert into VERSIONTAB (SOFTNAME, VERFIELD2) values ('Tavren', ?)";
// pValue
inline const char* const QUpd256 =
    "update VERSIONTAB set VERFIELD2=? where SOFTNAME='Tavren' or SOFTNAME='TAVREN'";
inline const char* const QGTip = "select CLI_KIND, LEVEL_KD from GUEST_PARAM order by CLI_KIND";
// pKind
inline const char* const QFTp = "select CLI_KIND from GUEST_PARAM where CLI_KIND=?";
inline const char* const QInsGTip = "insert into GUEST_PARAM (CLI_KIND, LEVEL_KD) values (?, ?)";
inline const char* const QUpdGTip = "update GUEST_PARAM set LEVEL_KD=? where CLI_KIND=?";
inline const char* const QDelGTip = "delete from GUEST_PARAM where CLI_KIND=?";

// The update source (RGRenew).
enum Update { NoUpdate = 0, FromHttp = 1, FromFolder = 2 };

// What the window shows and saves.
struct Params {
    // OperFactors
    QString nameGuest = QStringLiteral("Разовый пропуск");
    int doUpdate = NoUpdate;
    QString http, httpR; // Ehttp, EhttpR
    QString net, netR;   // ENet, ENetR
    bool cliGuest = false;
    bool fullDep = false;
    bool visReq = false;
    bool getImit = false;
    bool showNotice = false;
    QString guestStart = QStringLiteral("09:00"); // hh:nn as typed
    QString guestEnd = QStringLiteral("19:00");
    // VERSIONTAB
    bool use256 = false;
    // [Params]
    int photo = 0;   // 1 camera, 2 scanner, 3 video camera, 0 none
    QString service; // "WIA", "TWAIN", "DShow" or empty: none chosen
    bool manual = false;
    bool test = false;
    // NAMEGUEST, NEWVERSIONPASS, NEWREQUESTPASS: as read (stored), the ones
    // left as loaded (kept, written back as read).
    fieldtext::Kept stored, kept;
};

// Opening: OperFactors, the session's levels and photo device, [Params].
Params read(db::Database& database, const TOperatorSession& session, const IniFile& ini);

// The moment of a typed hh:nn on day; fallback when the text is not a time.
QDateTime guestTime(const QDate& day, const QString& text, const QTime& fallback);

// Column lengths of the texts saved.
constexpr int NameGuestLength = 64;
constexpr int PathLength = 255;

// The texts the save writes (the guest card's name and the chosen update
// source's paths) under the text rule (shared/fieldtext.h), composed in
// place: the refusal naming the first field that cannot be stored, empty
// when all can.
QString checkTexts(Params& p);

// Saving in the window's order; checkTexts() first (a refusal thrown as
// Refusal, nothing written). The path editors of the update sources not
// chosen are cleared in p. Throws db::Error or IniWriteError; nothing is
// changed then.
void save(db::Database& database, TOperatorSession& session, IniFile& ini, const IClock& clock, Params& p);

// GUEST_PARAM: the level of a guest user type.
struct GuestLevel {
    int cliKind = 0;
    int level = 0;
};
QList<GuestLevel> guestLevels(db::Database& database);
// Refusal "Такой тип карты уже есть в списке!" for a listed type, or for a
// level outside 1..32 (256).
void insertGuestLevel(db::Database& database, const GuestLevel& g, bool use256Levels);
void updateGuestLevel(db::Database& database, const GuestLevel& g, bool use256Levels);
void deleteGuestLevel(db::Database& database, int cliKind);
QString duplicateGuestTypeText();

} // namespace factors
