#pragma once
// Rules the demo's data keep, each a select listing what breaks it (none may
// be listed), for the tests of the demo builders.

namespace demochecks
{

// A passage logged on a door of the other way: an exit on a door named for
// entry, an entry on one named for exit.
inline const char* const WrongWayPassages =
    "select l.N, l.EV_N, d.OPIS from LOGTAB l join DOORSTAB d on d.SNSN = l.POBJ_N "
    "where (l.EV_N in (8, 10) and d.OPIS containing 'вход') "
    "or (l.EV_N in (7, 9) and d.OPIS containing 'выход')";

} // namespace demochecks
