#pragma once
// Staffing positions (STATE: a department and a profession with their own
// default level and doors): the positions of a department and their checks,
// the positions the employees hold added, the fill from the department's
// defaults, a common mask for one profession, and the push of the
// positions to the cards of a department's employees (one card change).

#include "core/cardchange/cardpush.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace staffing
{

namespace sql
{
// pDep
inline const char* const QSelJob =
    "select s.CODE, s.COD_DEP, s.PROFESSION_ID, s.LEVEL_KD, s.DOORS, j.NAME from STATE s "
    "left join PROFESSION j on j.PROFESSION_ID = s.PROFESSION_ID where s.COD_DEP=? order by j.NAME, s.CODE";
// pDep, pJob, pCode
inline const char* const QChJob = "select CODE from STATE where COD_DEP=? and PROFESSION_ID=? and CODE<>?";
inline const char* const QKPers = "select DEPARTMENT_ID, PROFESSION_ID from PERSONNEL order by DEPARTMENT_ID";
inline const char* const QCountPers = "select count(*) from PERSONNEL";
// pDep, pJob
inline const char* const QFState =
    "select CODE, LEVEL_KD, DOORS from STATE where COD_DEP=? and PROFESSION_ID=?";
// pDep, pJob
inline const char* const QInsState = "insert into STATE (COD_DEP, PROFESSION_ID) values (?, ?)";
// pL, pDep (doors), pDep, pJob
inline const char* const QUpdState =
    "update STATE set LEVEL_KD=?, DOORS=(select DOORS from DEPARTMENT where CODE=?) "
    "where COD_DEP=? and PROFESSION_ID=?";
// pL, pDep (doors), pDep
inline const char* const QSetAllD =
    "update STATE set LEVEL_KD=?, DOORS=(select DOORS from DEPARTMENT where CODE=?) where COD_DEP=?";
// pL, pDoors, pDep
inline const char* const QSetAll = "update STATE set LEVEL_KD=?, DOORS=? where COD_DEP=?";
// pDep, pJob, pL, pDoors
inline const char* const QInsPos =
    "insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD, DOORS) values (?, ?, ?, ?) returning CODE";
// pJob, pL, pDoors, pCode
inline const char* const QUpdPos = "update STATE set PROFESSION_ID=?, LEVEL_KD=?, DOORS=? where CODE=?";
// pCode
inline const char* const QDelPos = "delete from STATE where CODE=?";
// pDoors, pJob
inline const char* const QUpd = "update STATE set DOORS=? where PROFESSION_ID=?";
// QProf: line 1 limits the professions to the chosen enterprise (pPlant).
inline QStringList QProf()
{
    return {QStringLiteral("select PROFESSION_ID, FULL_NAME"), QStringLiteral("from PROFESSION"),
            QStringLiteral("order by FULL_NAME")};
}
inline const char* const QProfPlantLine = "from PROFESSION where PLANT_ID=?";
} // namespace sql

struct Position {
    int code = 0; // 0: not stored yet
    int dep = 0;
    int profession = 0;
    std::optional<int> level;
    QByteArray doors;
    QString professionName;
};

QList<Position> positions(db::Database& database, int dep);

// The message that stops a post (duplicate, level out of 1..32 or 256,
// no profession); empty when it may be posted.
QString checkPosition(db::Database& database, bool use256Levels, const Position& p);
// Checks and writes the position (a new one gets its CODE); Refusal with
// the message when refused.
void post(db::Database& database, bool use256Levels, Position& p);
void remove(db::Database& database, int code);
QString deleteQuestion(const QString& profession);

// Adds a position for every department and profession the employees hold
// and no position has yet, with the department's level and doors when the
// department has a level (set and not 0). One transaction; the number added.
int addHeld(db::Database& database, const Progress& progress = {});

// The department's positions get its doors and its level (not set or 0
// gives 1). False when the department has no row.
bool fillDepartment(db::Database& database, int dep);
// The same for every department of codes, each in its own transaction; an
// error is told and the walk goes on. The error messages.
QStringList fillAll(db::Database& database, const QList<int>& codes, const Progress& progress = {});

// Every position of the profession, in every department, gets the mask.
int professionMask(db::Database& database, int profession, const QByteArray& mask);
// The professions of an enterprise (all when none): PROFESSION_ID, FULL_NAME.
QList<std::pair<int, QString>> professions(db::Database& database, std::optional<int> plant);

QString pushQuestion(const QString& node);
QString noPositionWarning(const QString& fio);

// Each card of the department's holders gets its position's level (unless
// the card is blocked, CARD_STS 2 or 3) and doors (the department's doors
// when the position has none); a holder without a position is left, with a
// warning in the result. Journal event 4 for each card written.
cardpush::Result pushPositions(cardpush::Context& ctx, int dep, const QList<Door>& doors);

} // namespace staffing
