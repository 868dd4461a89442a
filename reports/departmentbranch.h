#pragma once
// The departments a report walks: the whole structure (code 0) or one
// department with those below it, in the tree's order (a department, then
// the departments below it), as the operator's view shows them.

#include "core/data/orgtree.h"

#include <QList>
#include <QString>

#include <utility>

namespace db
{
class Transaction;
}

QList<std::pair<int, QString>> departmentBranch(db::Transaction& tr, int code, const orgtree::Scope& scope);
