#pragma once
// The first-run tool's data module: its one database connection.

#include "shared/db.h"

namespace firstrun
{

class TMData
{
public:
    db::Database pFIBDatabase1;
};

} // namespace firstrun
