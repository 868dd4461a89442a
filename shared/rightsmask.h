#pragma once
// The bits of the ACS operators' rights masks (CARTAB.RIGHTMASK) that the pass
// office clears: 7, 8, 18, 19, 20 and 26.

#include <QByteArray>

namespace db
{
class Database;
}

// Tests and clears bit n of a rights mask (byte n div 8, bit n mod 8 from the
// low bit); bits beyond the mask's end count as not set.
bool ClearRightBit(QByteArray& mask, int n);
// Clears the six bits; true when any of them was set.
bool clearForbiddenRights(QByteArray& mask);
// Clears them in every CARTAB mask, writing back only the masks that changed,
// in one transaction; throws db::Error after rolling back. Masks are read and
// written as raw bytes whatever the BLOB's sub-type.
void clearRightsMasks(db::Database& database);
