/*
 * Loads every CARTAB mask into memory, clears the forbidden bits there and writes the changed
 * masks back in the same transaction.
 */
#include "shared/rightsmask.h"

#include "shared/db.h"

#include <QList>
#include <QPair>

bool ClearRightBit(QByteArray& mask, int n)
{
    // Bit 19 lies in byte 2 (19 div 8) as bit 3 (19 mod 8), so its value there is 0x08.
    const int byte = n / 8;
    if (n < 0 || byte >= mask.size())
        return false;
    const auto bit = static_cast<unsigned char>(1u << (n % 8));
    const auto value = static_cast<unsigned char>(mask[byte]);
    if (!(value & bit))
        return false;
    mask[byte] = static_cast<char>(value & ~bit);
    return true;
}

bool clearForbiddenRights(QByteArray& mask)
{
    bool any = false;
    for (int n : {7, 8, 18, 19, 20, 26})
        any = ClearRightBit(mask, n) || any; // every bit is tested
    return any;
}

void clearRightsMasks(db::Database& database)
{
    db::Transaction tr(database);
    // The rows are collected first, so the select is finished before any update runs. A null mask
    // reads as an empty array, has no bit to clear and stays null.
    QList<QPair<QVariant, QByteArray>> rows;
    {
        db::Query q(tr, QStringLiteral("select N, RIGHTMASK from CARTAB"));
        q.setRawBlobs(true); // a bit string whatever sub-type the ACS declared
        q.exec();
        while (q.next())
            rows.append({q.value(0), q.value(1).toByteArray()});
    }
    db::Query upd(tr, QStringLiteral("update CARTAB set RIGHTMASK=? where N=?"));
    for (auto& [n, mask] : rows)
        if (clearForbiddenRights(mask))
            upd.exec({mask, n});
    tr.commit();
}
