/*
 * Checks, encodes and writes operators to TabOper. For the editor's data, check() comes first
 * because it may change the texts; save() then has rowOf turn them into a row and inserts or
 * updates it in one transaction. Deleting and changing a password go through TMainDM with one
 * statement each.
 */
#include "core/operators/operators.h"

#include "core/base/appexception.h"
#include "core/data/TMainDM.h"
#include "core/operators/rights.h"
#include "shared/codec.h"
#include "shared/fieldtext.h"

#include <exception>

namespace operators
{

QStringList listStatement()
{
    // The order must stay the last line, because a title click overwrites that one. The columns
    // are those login::readOperators fetches by name.
    return {QStringLiteral("select OPER_ID, F_Name, S_Name, M_Name, Nickname, PRIV, PASSW, SA, PLANT_ID"),
            QStringLiteral("from TabOper"), QStringLiteral("order by Nickname")};
}

QString orderLine(const QString& field)
{
    if (field.compare(QLatin1String("SA"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("order by SA, Nickname");
    if (field.compare(QLatin1String("PLANT_ID"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("order by PLANT_ID, Nickname");
    // The field becomes part of the statement as it stands, so it must be a column name: "F_Name"
    // gives "order by F_Name".
    return QStringLiteral("order by ") + field;
}

QString check(OperatorEdit& edit)
{
    // A nickname of blanks would be stored empty.
    if (edit.nick.trimmed().isEmpty())
        return QStringLiteral("Не задано имя в системе! Сохранение невозможно.");
    // Pointers are passed because the rule may rewrite the texts; what is saved later is the
    // rewritten form.
    if (const QString refused = fieldtext::check({{QStringLiteral("Фамилия"), &edit.fName, NameLength},
                                                  {QStringLiteral("Имя"), &edit.sName, NameLength},
                                                  {QStringLiteral("Отчество"), &edit.mName, NameLength},
                                                  {QStringLiteral("Имя в системе"), &edit.nick, NickLength}});
        !refused.isEmpty())
        return refused;
    if (edit.pass != edit.pass2)
        return QStringLiteral("Пароль не подтверждён! Сохранение невозможно.");
    return {};
}

QString rightsLetters(const QSet<QChar>& ticked, int operId)
{
    QString letters;
    // Walking the fixed order makes the result independent of the set's own order, which QSet
    // leaves open. A ticked letter outside that order is dropped.
    for (const QChar c : rights::letterOrder())
        if (ticked.contains(c) || (operId == 1 && c == QLatin1Char('N')))
            letters += c;
    return letters;
}

TabOperRow rowOf(const OperatorEdit& edit)
{
    // A new operator has number 0 until save() draws one, so the rules for operator 1 cannot apply
    // to it, whatever cdOper holds.
    const int operId = edit.insMod ? 0 : edit.cdOper;
    const bool admin = !edit.insMod && edit.cdOper == 1;
    const bool superAdmin = admin || edit.superAdmin;
    auto name = [&](const QString& s) { return edit.insMod ? s.trimmed() : s; };
    TabOperRow r;
    r.OPER_ID = operId;
    r.F_NAME = name(edit.fName);
    r.S_NAME = name(edit.sName);
    r.M_NAME = name(edit.mName);
    r.NICKNAME = name(edit.nick);
    r.PASSW = XorEncodeText(edit.pass);
    r.PRIV = XorEncodeText(rightsLetters(edit.ticked, operId));
    // No enterprise is written as 0, which tryLogin treats like NULL. With enterprise 5 chosen, a
    // superadmin gets 0 and another operator gets 5.
    r.PLANT_ID = superAdmin || !edit.plantId ? 0 : *edit.plantId;
    r.SA = superAdmin ? QStringLiteral("1") : QStringLiteral("0");
    // Kept texts matter only to an update; an insert writes the texts of the row itself.
    if (!edit.insMod)
        r.kept = edit.kept;
    return r;
}

void insertOperator(db::Transaction& tr, const TabOperRow& row)
{
    db::Query q(tr,
                QStringLiteral("insert into TabOper (OPER_ID, F_NAME, S_NAME, M_NAME, NICKNAME, PASSW, PRIV, "
                               "PLANT_ID, SA) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The values follow the column list above one by one; change both together.
    q.exec({row.OPER_ID, row.F_NAME, row.S_NAME, row.M_NAME, row.NICKNAME, row.PASSW, row.PRIV, row.PLANT_ID,
            row.SA});
}

void updateOperator(db::Transaction& tr, const TabOperRow& row)
{
    db::Query q(
        tr, QStringLiteral("update TabOper set F_NAME=?, S_NAME=?, M_NAME=?, NICKNAME=?, PASSW=?, PRIV=?, "
                           "PLANT_ID=?, SA=? where OPER_ID=?"));
    // Picks the value as it was read for a text left unchanged, so that a NULL is not turned into
    // an empty text.
    const auto text = [&](const char* column, const QString& typed) {
        return fieldtext::keptOr(row.kept, QLatin1String(column), typed);
    };
    q.exec({text("F_NAME", row.F_NAME), text("S_NAME", row.S_NAME), text("M_NAME", row.M_NAME),
            text("NICKNAME", row.NICKNAME), row.PASSW, row.PRIV, row.PLANT_ID, row.SA, row.OPER_ID});
}

int save(db::Database& database, const OperatorEdit& edit)
{
    TabOperRow row = rowOf(edit);
    db::Transaction tr(database);
    if (edit.insMod) {
        // A Firebird generator is not rolled back, so a failed insert leaves a gap in the numbers.
        db::Query gen(tr, QStringLiteral("select gen_id(GEN_TabOper,1) NV from RDB$DATABASE"));
        row.OPER_ID = gen.scalar().toInt();
        insertOperator(tr, row);
    } else {
        updateOperator(tr, row);
    }
    tr.commit();
    return row.OPER_ID;
}

void deleteOperator(TMainDM& dm, int operId)
{
    dm.execAutoCommit(QStringLiteral("delete from TabOper where OPER_ID=?"), {operId});
}

QString changePassword(TMainDM& dm, int operId, const QString& pass, const QString& pass2)
{
    // Blanks are trimmed for this test only. Both refusals return before the database is touched.
    if (pass.trimmed().isEmpty())
        return QStringLiteral("Пароль не может быть пустым! Сохранение невозможно.");
    if (pass != pass2)
        return QStringLiteral("Пароль не подтверждён! Сохранение невозможно.");
    // Must use the encoding that tryLogin decodes, or the new password would not match at the next
    // login.
    dm.execAutoCommit(QStringLiteral("update TabOper set PASSW=? where OPER_ID=?"),
                      {XorEncodeText(pass), operId});
    return {};
}

void reportActionError(IMessages& messages, TMainDM& dm)
{
    TAppException handler(messages, &dm);
    handler.install();
    // Call this only from inside a catch block; elsewhere std::current_exception() is null and
    // there is nothing to report.
    handler.AppException(std::current_exception());
}

} // namespace operators
