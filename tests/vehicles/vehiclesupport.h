/*
 * Gives the vehicle tests a schema database with a connection, and short ways to read it back.
 * VehicleDb owns both, rows and value read through a read-only transaction, and clear puts the
 * tables back to a known state.
 */
#pragma once
// A fresh pass-office database and a workstation's pieces for the vehicle
// tests.

#include "core/coresupport.h"

#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/messages.h"

#include <QTest>

namespace vehicletest
{

using coretest::exec;

inline QList<QVariantList> rows(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    QList<QVariantList> r = db::selectAll(tr, sql, params);
    tr.commit();
    return r;
}

// The first column of the first row, or an invalid QVariant when the query finds nothing, as
// value(0) tolerates an empty list.
inline QVariant value(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return rows(d, sql, params).value(0).value(0);
}

// One suite's database, emptied of the vehicle rows between tests.
struct VehicleDb {
    VehicleDb() : t(coretest::schemaDb()), d(t->connect()) {}
    void clear()
    {
        for (const char* table :
             {"SCHEME_KPP_STR", "SCHEME_KPP", "KPP", "POS_IMPEXP", "IMP_EXP_FREIGHT", "CARDLOG_AUTO",
              "AUTO_BLACK_LIST", "AUTO_BOOK", "FREIGHT_BOOK", "PARTNERS_BOOK", "DOORSTAB"})
            exec(*d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        exec(*d, QStringLiteral("delete from MODEL_BOOK where CODE>7"));
        // Codes 1 to 7 get their names back even if a test renamed or deleted them.
        const char* const makes[] = {"ЗИЛ", "КРАЗ", "КАМАЗ", "ВАЗ", "ГАЗЕЛЬ", "МАЗ", "ГАЗ"};
        for (int i = 0; i < 7; ++i)
            exec(
                *d,
                QStringLiteral("update or insert into MODEL_BOOK (CODE, NAME) values (?, ?) matching (CODE)"),
                {i + 1, QString::fromUtf8(makes[i])});
        exec(*d, QStringLiteral("delete from TYPE_DOC where CODE>4"));
    }
    // Must stay above d, which is initialised from it and destroyed before it.
    std::unique_ptr<testsupport::TestDb> t;
    std::unique_ptr<db::Database> d;
};

} // namespace vehicletest
