#pragma once
// Outside organisations (AlienOrg) without a window: the rows, their checks
// and writes, the refused delete, and the pushes to the cards of the
// organisation's employees. The type and lease-end push and the mask push
// are one card change each (all cards or none, a command row and a notice
// per changed card after the commit); the level push is one card change a
// card and stops at the first error, keeping the cards done before it.

#include "core/cardchange/cardpush.h"
#include "shared/fieldtext.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace alienorg
{

namespace sql
{
inline const char* const QAlienOrg = "select ORG_ID, NAME, DOORS, CLI_KIND, DATE_START, DATE_END, LEVEL_KD "
                                     "from AlienOrg order by NAME";
inline const char* const QCliTp = "select CLI_KIND, KIND_OPIS from CLITYPES where INDICATION='0'";
// pID
inline const char* const QChOrg = "select first 1 USER_ID from PERSONNEL where ORG_ID=?";
// ORG_ID, NAME, DOORS, CLI_KIND, DATE_START, DATE_END, LEVEL_KD
inline const char* const Ins = "insert into AlienOrg (ORG_ID, NAME, DOORS, CLI_KIND, DATE_START, DATE_END, "
                               "LEVEL_KD) values (?, ?, ?, ?, ?, ?, ?)";
// NAME, DOORS, CLI_KIND, DATE_START, DATE_END, LEVEL_KD, ORG_ID
inline const char* const Upd = "update AlienOrg set NAME=?, DOORS=?, CLI_KIND=?, DATE_START=?, DATE_END=?, "
                               "LEVEL_KD=? where ORG_ID=?";
inline const char* const Del = "delete from AlienOrg where ORG_ID=?";
// pTp, pID
inline const char* const QUpdPers = "update PERSONNEL set CLI_KIND=? where USER_ID=?";
// pTp, pN
inline const char* const QUpdCli = "update CLITAB set CLI_KIND=? where N=?";
} // namespace sql

struct Org {
    int id = 0;
    QString name; // as its cell shows it (a line break a blank)
    // NAME as read: an update that leaves the name as shown writes it back so.
    fieldtext::Kept stored;
    QByteArray doors;
    std::optional<int> cliKind;
    QDate start;
    QDate end;
    std::optional<int> level;
};

QList<Org> read(db::Database& database);
// The card types of outside staff: CLI_KIND, KIND_OPIS.
QList<std::pair<int, QString>> cardTypes(db::Database& database);
// A new ORG_ID from GEN_ALIENORG.
int newId(db::Database& database);

// The message that stops a post; empty when it may be posted. Lease dates
// are checked for a new row, or when they differ from the loaded row's.
QString check(const Org& org, bool use256Levels, const Org* loaded = nullptr);
// Checks (Refusal) and writes the row; an update names the row as loaded.
void insert(db::Database& database, const Org& org, bool use256Levels);
void update(db::Database& database, const Org& org, bool use256Levels, const Org& loaded);
// False (nothing deleted) while employees remain.
bool remove(db::Database& database, int id);

QString deleteQuestion();
QString hasStaffText();
// After an edit: the questions to ask (empty when none). A new row asks
// nothing; an emptied lease end asks nothing.
QString typeQuestion(const QString& name);
QString dateQuestion(const QString& name);
bool asksType(const std::optional<int>& oldTp, const Org& org);
bool asksDate(const QDate& oldDE, const Org& org);

// Holders of the organisation's cards get the type (PERSONNEL and CLITAB)
// and/or the lease end as the cards' expiry (that day at 00:00).
cardpush::Result pushTypeAndDate(cardpush::Context& ctx, const Org& org, bool type, bool date);

QString levelMissingText();
QString levelQuestion(const QString& name);
QString levelErrorText(const QString& message);
// Card by card (cards at 32 skipped): level, command row, notice, journal
// event 5. An error stops the walk; it is in r.error, the cards before it
// keep their change. A level not in 1..32 (256) is refused (Refusal).
struct LevelResult : cardpush::Result {
    QString error;
};
LevelResult pushLevel(cardpush::Context& ctx, const Org& org);

QString maskQuestion(const QString& name);
QString maskErrorText(const QString& message);
// Every holder's card, blocked ones too, gets the doors; journal event 4.
cardpush::Result pushMask(cardpush::Context& ctx, const Org& org, const cardpush::DoorSet& doors);

} // namespace alienorg
