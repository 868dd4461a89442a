#pragma once
// Default doors and level of a department (DEPARTMENT.DOORS, LEVEL_KD): the
// read and the save, the copy to the descendants, and the two pushes to
// the cards of the department's employees. Each push is one card change:
// the holders' rows locked, every card's doors or level and its journal row
// written in one transaction, one command row per changed card, and the
// notices only after the commit; an error leaves nothing.

#include "core/cardchange/cardpush.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace deptdefaults
{

namespace sql
{
// pdoors, pL, pcod
inline const char* const QUpdDoors = "update DEPARTMENT set DOORS=?, LEVEL_KD=? where CODE=?";
} // namespace sql

struct Defaults {
    bool found = false; // the department's row exists
    QByteArray doors;
    std::optional<int> level;
    // The level the editor shows: null shows 1.
    int shownLevel() const { return level.value_or(1); }
};
Defaults read(db::Database& database, int code);
Defaults read(db::Transaction& tr, int code);

// Writes both columns; a level outside 1..32 (256) is refused (Refusal).
void save(db::Database& database, bool use256Levels, int code, const QByteArray& mask, int level);
// The same defaults for each of codes, in one transaction.
void copyTo(db::Database& database, bool use256Levels, const QList<int>& codes, const QByteArray& mask,
            int level);

QString maskQuestion(const QString& node);
QString levelQuestion(const QString& node);
QString maskError(const QString& message);
QString levelError(const QString& message);

// Every card of the department's holders gets the doors (blocked cards
// too); journal event 4.
cardpush::Result pushMask(cardpush::Context& ctx, int dep, const QString& node,
                          const cardpush::DoorSet& doors);
// Every card not at level 32 gets the level; only the cards changed are
// journalled (event 5) and announced. A level outside 1..32 (256) is
// refused before anything is written.
cardpush::Result pushLevel(cardpush::Context& ctx, int dep, const QString& node, int level);

// The search over the tree's texts in flat order: the first index from
// `from` whose text, cut to the length of findS and upper-cased, equals
// findS (already upper-cased); -1 when none.
int findNode(const QStringList& texts, const QString& findS, int from);

} // namespace deptdefaults
