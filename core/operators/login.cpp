/*
 * Turns a stored operator row and a typed password into the operator fields of the session.
 * readOperators supplies the rows, tryLogin checks one and builds the fields without touching the
 * session, and apply copies them there once the caller has seen Success.
 */
#include "core/operators/login.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "shared/codec.h"

namespace login
{

QList<OperatorRow> readOperators(db::Database& database, const QString& sql)
{
    QList<OperatorRow> rows;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    // Columns are fetched by name, so another select may order them freely but has to supply each
    // one read below.
    db::Query q(tr, sql.isEmpty() ? QString::fromUtf8(mdmsql::QOperator) : sql);
    q.exec();
    while (q.next()) {
        OperatorRow r;
        r.OPER_ID = q.value(QStringLiteral("OPER_ID")).toInt();
        r.F_NAME = q.value(QStringLiteral("F_NAME")).toString();
        r.S_NAME = q.value(QStringLiteral("S_NAME")).toString();
        r.M_NAME = q.value(QStringLiteral("M_NAME")).toString();
        r.NICKNAME = q.value(QStringLiteral("NICKNAME")).toString();
        r.PRIV = q.value(QStringLiteral("PRIV")).toString();
        r.PASSW = q.value(QStringLiteral("PASSW")).toString();
        r.SA = q.value(QStringLiteral("SA")).toString();
        r.PLANT_ID = q.value(QStringLiteral("PLANT_ID"));
        // toString() makes NULL and an empty text look alike; the raw values keep the difference
        // for a later update.
        for (const char* column : {"F_NAME", "S_NAME", "M_NAME", "NICKNAME"})
            r.stored.insert(QLatin1String(column), q.value(QLatin1String(column)));
        rows.append(r);
    }
    q.close();
    tr.commit();
    return rows;
}

QString OperFio(const QString& fName, const QString& sName, const QString& mName, const QString& nickname)
{
    // Blanks count as empty only in this test; the parts are joined untrimmed. "Иванов", "Пётр",
    // "Сергеевич" give "Иванов П.С.".
    if (fName.trimmed().isEmpty() && sName.trimmed().isEmpty() && mName.trimmed().isEmpty())
        return nickname;
    return fName + QLatin1Char(' ') + sName.left(1) + QLatin1Char('.') + mName.left(1) + QLatin1Char('.');
}

int firmOfPlant(db::Database& database, int plantId)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, QString::fromUtf8(mdmsql::QFFirm));
    const QVariant firm = q.scalar({plantId});
    tr.commit();
    return firm.isNull() ? 0 : firm.toInt();
}

LoginResult tryLogin(const std::optional<OperatorRow>& chosen, const QString& typed,
                     const std::function<int(int plantId)>& firmOf)
{
    LoginResult r;
    // kind starts as NoOperator, so the untouched result already says what happened.
    if (!chosen)
        return r;
    if (typed != XorDecodeText(chosen->PASSW)) {
        r.kind = LoginResult::WrongPassword;
        return r;
    }
    r.kind = LoginResult::Success;
    OperatorFields& f = r.fields;
    f.OperFio = OperFio(chosen->F_NAME, chosen->S_NAME, chosen->M_NAME, chosen->NICKNAME);
    f.OperNick = chosen->NICKNAME;
    f.OperPriv = XorDecodeText(chosen->PRIV);
    f.OperId = chosen->OPER_ID;
    // A NULL, 0 or negative PLANT_ID leaves the enterprise at 0, and the firm is then not looked
    // up. With PLANT_ID 5 the fields get 5 and firmOf(5).
    if (!chosen->PLANT_ID.isNull() && chosen->PLANT_ID.toInt() > 0)
        f.OperPlantId = chosen->PLANT_ID.toInt();
    if (f.OperPlantId > 0 && firmOf)
        f.OperFirmId = firmOf(f.OperPlantId);
    f.IsSuperAdmin = chosen->SA == QLatin1String("1");
    return r;
}

void apply(const OperatorFields& fields, TOperatorSession& session)
{
    // Zeros are copied too, so the enterprise and firm of an earlier operator do not remain in the
    // session.
    session.OperId = fields.OperId;
    session.OperFio = fields.OperFio;
    session.OperNick = fields.OperNick;
    session.OperPriv = fields.OperPriv;
    session.IsSuperAdmin = fields.IsSuperAdmin;
    session.OperPlantId = fields.OperPlantId;
    session.OperFirmId = fields.OperFirmId;
}

void GetExcel(TOperatorSession& session)
{
    session.ExcelProgId = printing::officeProgram();
}

} // namespace login
