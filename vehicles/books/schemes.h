#pragma once
// Passage schemes without a window: the schemes an operator sees (a
// superadmin all; an operator of an enterprise those of it and the common
// ones, PLANT_ID 0; one without an enterprise the common ones), their rows,
// their 64-byte door masks and their checkpoints, each change committed at
// once. A checkpoint link is addressed by its old pair.

#include "shared/fieldtext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

struct TOperatorSession;

namespace db
{
class Database;
}

namespace schemes
{

namespace sql
{
// The scheme list: its second line is the operator's scope.
inline QStringList QSch()
{
    return {QStringLiteral("select CODE, NAME, LEVEL_KD, PLANT_ID"), QStringLiteral("from SCHEME_KPP"),
            QStringLiteral("order by NAME")};
}
inline const char* const QNewCode = "select gen_id(GEN_KPP, 1) from RDB$DATABASE";
// CODE, NAME, LEVEL_KD, PLANT_ID
inline const char* const QInsSch =
    "insert into SCHEME_KPP (CODE, NAME, LEVEL_KD, PLANT_ID) values (?, ?, ?, ?)";
// NAME, LEVEL_KD, PLANT_ID, CODE
inline const char* const QUpdSch = "update SCHEME_KPP set NAME=?, LEVEL_KD=?, PLANT_ID=? where CODE=?";
inline const char* const QDelSch = "delete from SCHEME_KPP where CODE=?";
// pS
inline const char* const QMask = "select DOORS from SCHEME_KPP where CODE=?";
// pDoor, pS
inline const char* const QSaveMask = "update SCHEME_KPP set DOORS=? where CODE=?";
// pS
inline const char* const QKpp = "select COD_SCH, COD_KPP from SCHEME_KPP_STR where COD_SCH=?";
inline const char* const QKppList = "select CODE, NUM from KPP order by NUM";
// COD_SCH, COD_KPP
inline const char* const QInsKpp = "insert into SCHEME_KPP_STR (COD_SCH, COD_KPP) values (?, ?)";
// COD_KPP, OLD_COD_SCH, OLD_COD_KPP
inline const char* const QUpdKpp = "update SCHEME_KPP_STR set COD_KPP=? where COD_SCH=? and COD_KPP=?";
// OLD_COD_SCH, OLD_COD_KPP
inline const char* const QDelKpp = "delete from SCHEME_KPP_STR where COD_SCH=? and COD_KPP=?";
} // namespace sql

struct Scheme {
    int code = 0;
    QString name;
    std::optional<int> level;
    std::optional<int> plantId;
    fieldtext::Kept stored; // NAME as read: written back while the cell shows it unchanged
};

// The scope line of the scheme list and its values.
std::pair<QString, QVariantList> scope(const TOperatorSession& session);
QList<Scheme> read(db::Database& database, const TOperatorSession& session);
int newCode(db::Database& database);
// The refusal of a name, composed in place first: empty or blank, longer
// than 10 characters, or a character the text rule refuses
// (shared/fieldtext.h, naming the field).
QString checkName(QString& name);
void insert(db::Database& database, const Scheme& scheme);
void update(db::Database& database, const Scheme& scheme);
void remove(db::Database& database, int code);

QByteArray readMask(db::Database& database, int code);
// The 64 bytes committed at once.
void saveMask(db::Database& database, int code, const QByteArray& mask);

QList<int> links(db::Database& database, int scheme); // COD_KPP in the scheme
QList<std::pair<int, QString>> checkpoints(db::Database& database);
void insertLink(db::Database& database, int scheme, int kpp);
void updateLink(db::Database& database, int oldScheme, int oldKpp, int kpp);
void removeLink(db::Database& database, int scheme, int kpp);

} // namespace schemes
