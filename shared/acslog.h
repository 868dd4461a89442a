#pragma once
// The ACS's passage log LOGTAB numbers its new rows through the trigger
// TR_LOGTAB_N. The log mover (Yselde) switches it off while it copies rows
// with their own numbers and on again at its end step; a move that was
// killed leaves it off, and then every event the ACS logs is refused.

namespace db
{
class Database;
}

namespace acslog
{

// True when TR_LOGTAB_N is there and inactive. Throws db::Error when the
// catalogue cannot be read.
bool numberingOff(db::Database& database);

} // namespace acslog
