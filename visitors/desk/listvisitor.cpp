/*
 * Finds the visitor behind a guest pass and registers or updates its row. decide() goes first:
 * similar() reads the candidates in a read-only transaction that is finished before the operator's
 * window opens. The resulting Decision then goes to write(), which works in the caller's
 * transaction and reads the chosen row afresh under a lock, as it may have changed or gone
 * meanwhile. scope() supplies the enterprise condition for both the list and the employee look-up.
 * Refusals leave as exceptions, so the caller must not commit after one.
 */
#include "visitors/desk/listvisitor.h"

#include "core/cardchange/cardrows.h"
#include "core/data/session.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/refusal.h"
#include "visitors/TDMBuro.h"

namespace listvisitor
{

QString capitalisedName(const QString& name)
{
    return fieldtext::capitalised(name, fieldtext::Rest::Lowered);
}

// The usual "nothing chosen" index -1 ends in the null string, as does any index above 1.
QString wrPhone(int comboIndex)
{
    if (comboIndex == 0)
        return QStringLiteral("W");
    if (comboIndex == 1)
        return QStringLiteral("P");
    return {};
}

// A registered name that fits the card is never taken as cut, so a shorter typed text is then a
// real change. The empty text is ruled out first because every string starts with it.
bool cardCut(const QString& registered, const QString& typed)
{
    const QString full = fieldtext::composed(registered).trimmed();
    return !typed.isEmpty() && full.size() > cardrows::len::Name && typed.size() <= cardrows::len::Name &&
           full.startsWith(typed);
}

// Plant 7 gives "PLANT_ID in (?,0)" with 7 bound: its own rows and those of plant 0. An operator
// without a plant sees plant 0 alone. The empty condition of a superadmin means no restriction, so
// users of a Scope must test for it before adding a "where".
Scope scope(bool superAdmin, int plantId)
{
    if (superAdmin)
        return {};
    if (plantId != 0)
        return {QStringLiteral("PLANT_ID in (?,0)"), {plantId}};
    return {QStringLiteral("PLANT_ID=0"), {}};
}

Scope scope(const TOperatorSession& session)
{
    return scope(session.IsSuperAdmin, session.OperPlantId);
}

// For plant 7 and a surname "ива" alone, the added text is " where (PLANT_ID in (?,0)) and
// (upper(FAMNAME) starting with cast(? as varchar(1024)))" with 7 and "ИВА" bound.
Statement findInL(const Scope& scope, const QString& f, const QString& s, const QString& m)
{
    QStringList lines = sql::QFindInL();
    QStringList conditions;
    // The placeholders are bound by position, so the scope's values go first, just as its
    // condition does.
    QVariantList params = scope.params;
    if (!scope.condition.isEmpty())
        conditions << QLatin1Char('(') + scope.condition + QLatin1Char(')');
    const std::pair<const char*, QString> inputs[] = {{"FAMNAME", f}, {"GIVENNAME", s}, {"MIDNAME", m}};
    for (const auto& [column, text] : inputs) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            continue;
        // Only the fixed column names enter the SQL text. "starting with" knows no wildcards, so a
        // typed % or _ stands for itself.
        conditions << QStringLiteral("(upper(%1) starting with cast(? as varchar(1024)))")
                          .arg(QString::fromLatin1(column));
        // Cut to the width of the cast above, which a longer value would not fit.
        params << t.toUpper().left(1024);
    }
    // Joined to the "from VISITORS" line, which keeps it ahead of the "order by". A line added to
    // QFindInL above that one has to move FindInLScopeLine too.
    if (!conditions.isEmpty())
        lines[sql::FindInLScopeLine] += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return {lines.join(QLatin1Char('\n')), params};
}

ScopedStatement fApplier(const Scope& scope)
{
    ScopedStatement st(sql::QFApplier(), 1);
    // Ends in "and" because the next line of the statement goes on with " USER_ID=?". Without a
    // condition the line stays as it is and ends in "where".
    if (!scope.condition.isEmpty())
        st.setScope(QStringLiteral("from PERSONNEL where ") + scope.condition + QStringLiteral(" and"),
                    scope.params);
    return st;
}

namespace
{

// Serves both the look-up and the locked row. Columns such as APPLIER, APPDEPT and ISHOST stay
// variants, so a NULL is told from 0 when the row is written back.
VisitorRow visitorRow(const db::Query& q)
{
    auto v = [&](const char* c) { return q.value(QString::fromLatin1(c)); };
    VisitorRow r;
    r.N = v("N").toInt();
    r.DEPTORENT = v("DEPTORENT").toString();
    r.FAMNAME = v("FAMNAME").toString();
    r.GIVENNAME = v("GIVENNAME").toString();
    r.MIDNAME = v("MIDNAME").toString();
    r.NAMESPEC = v("NAMESPEC");
    r.WHOLEDAY = v("WHOLEDAY");
    r.APPLIER = v("APPLIER");
    r.APPDEPT = v("APPDEPT");
    r.ISHOST = v("ISHOST");
    r.BLOCK = v("BLOCK");
    r.PASSPORT = v("PASSPORT").toString();
    r.WRPHONE = v("WRPHONE").toString();
    r.COMM = v("COMM").toString();
    r.PLANT_ID = v("PLANT_ID");
    return r;
}

// ISHOST tells what APPDEPT holds: 1 a department, 0 an organisation, so the two are set together.
// None leaves both as they were, and an update without a destination keeps the registered one.
void setDestination(VisitorRow& row, const Destination& dest)
{
    if (dest.kind == DestKind::None)
        return;
    row.ISHOST = dest.kind == DestKind::Department ? 1 : 0;
    row.APPDEPT = dest.code;
}

} // namespace

QList<VisitorRow> similar(db::Database& database, const ScopedStatement& findList, const QString& f,
                          const QString& s, const QString& m)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, findList.sql());
    // Surname and first name go in upper case, and the middle name as a pattern, in the order of
    // the statement's placeholders.
    q.exec(findList.params({f.trimmed().toUpper(), s.trimmed().toUpper(), TDMBuro::middleNamePattern(m)}));
    QList<VisitorRow> out;
    while (q.next())
        out << visitorRow(q);
    q.close();
    tr.commit();
    return out;
}

QString noRightText()
{
    return QStringLiteral("Вы не имеете права добавлять посетителей в список! Обратитесь к администратору.");
}

QString missingText()
{
    return QStringLiteral("Посетитель удален из списка на другом рабочем месте! Операция не выполнена.");
}

// With nothing found the window is not shown and only the right decides. The choice to add another
// visitor falls through to that same test, so a window that offers it without the right still
// cannot register anyone.
std::optional<Decision> decide(db::Database& database, const ScopedStatement& findList, const Typed& typed,
                               bool canAdd, const FindWindow& window)
{
    // A name left as the register row showed it is looked up as stored (a
    // line break there is a blank in the field).
    const auto asStored = [&](const char* column, const QString& text) {
        return fieldtext::keptOr(typed.kept, QLatin1String(column), text).toString();
    };
    const QList<VisitorRow> found = similar(database, findList, asStored("FAMNAME", typed.f),
                                            asStored("GIVENNAME", typed.s), asStored("MIDNAME", typed.m));
    if (!found.isEmpty()) {
        const FindAnswer answer = window(found, canAdd);
        if (answer.choice == Choice::Closed)
            return std::nullopt;
        if (answer.choice == Choice::UseExisting) {
            // An existing visitor chosen without a number is treated as a closed window; passed
            // on, 0 would mean a new visitor to write().
            if (answer.ui == 0)
                return std::nullopt;
            // Without the right the chosen visitor can still be used; write() then leaves its row
            // unchanged.
            return Decision{answer.ui, canAdd};
        }
    }
    if (!canAdd)
        throw Refusal(noRightText());
    return Decision{0, true};
}

int write(db::Database& database, db::Transaction& tr, const ScopedStatement& fApplier,
          const Decision& decision, const Typed& typed)
{
    // The typed texts under the text rule: refused naming the field, never cut.
    QString f = typed.f, s = typed.s, m = typed.m, org = typed.org, passport = typed.passport,
            comm = typed.comm.trimmed();
    // The chosen row's texts left as the form loaded them go back as stored.
    const fieldtext::Kept kept =
        decision.use != 0 && decision.use == typed.loaded ? typed.kept : fieldtext::Kept();
    // Compares the field with what the save makes of the stored text. Stored "ИВАНОВ" and a field
    // of "Иванов" are equal after capitalisedName, so "ИВАНОВ" goes back; a field changed to
    // "Петров" is kept as typed.
    const auto asLoaded = [&](const char* column, QString& text, QString (*made)(const QString&)) {
        const auto it = kept.constFind(QLatin1String(column));
        if (it != kept.constEnd() && made(it->toString()) == text)
            text = it->toString();
    };
    const auto trimmed = [](const QString& t) { return t.trimmed(); };
    asLoaded("FAMNAME", f, capitalisedName);
    asLoaded("GIVENNAME", s, capitalisedName);
    asLoaded("MIDNAME", m, capitalisedName);
    asLoaded("DEPTORENT", org, trimmed);
    asLoaded("PASSPORT", passport, trimmed);
    asLoaded("COMM", comm, trimmed);
    // Runs after the stored texts are put back, so the texts tested are the ones to be written.
    fieldtext::require({{QStringLiteral("Фамилия"), &f, visitorlen::Name},
                        {QStringLiteral("Имя"), &s, visitorlen::Name},
                        {QStringLiteral("Отчество"), &m, visitorlen::Name},
                        {QStringLiteral("Откуда"), &org, visitorlen::Org},
                        {QStringLiteral("Паспортные данные"), &passport, visitorlen::Passport},
                        {QStringLiteral("Примечание"), &comm, visitorlen::Comm}});
    VisitorRow row;
    if (decision.use == 0) {
        if (!decision.write)
            throw Refusal(noRightText());
        row.N = findlist::newVisitorKey(database);
        row.DEPTORENT = org;
        row.FAMNAME = f;
        row.GIVENNAME = s;
        row.MIDNAME = m;
        row.PASSPORT = passport;
        row.PLANT_ID = typed.plant;
        row.COMM = comm;
        row.WRPHONE = typed.wrphone;
        if (typed.applier)
            row.APPLIER = *typed.applier;
        setDestination(row, typed.dest);
        TDMBuro::insertVisitor(tr, row);
        return row.N;
    }

    // The lock lasts until the caller's transaction ends, so nobody can change the row between
    // this read and the update. The whole row is read because the update starts from its present
    // values.
    db::Query lock(tr, QString::fromUtf8(sql::QLockVisitor));
    lock.exec({decision.use});
    if (!lock.next())
        throw Refusal(missingText());
    row = visitorRow(lock);
    lock.close();
    // The lock has still proved that the visitor exists, which is all an operator without the
    // right needs.
    if (!decision.write)
        return row.N;

    // Names, the order mark and the plant always replace the stored values, so an emptied middle
    // name is cleared. An empty organisation, passport or comment leaves the stored one alone.
    row.FAMNAME = f;
    row.GIVENNAME = s;
    row.MIDNAME = m;
    row.WRPHONE = typed.wrphone;
    if (!org.isEmpty() && !cardCut(row.DEPTORENT, org))
        row.DEPTORENT = org;
    if (!passport.isEmpty())
        row.PASSPORT = passport;
    setDestination(row, typed.dest);
    row.PLANT_ID = typed.plant;
    // Looked up only when the employee changes; with none typed the registered one stays. This
    // comes after setDestination, so what the employee's record gives replaces the typed
    // destination.
    if (typed.applier && (row.APPLIER.isNull() || row.APPLIER.toInt() != *typed.applier)) {
        row.APPLIER = *typed.applier;
        db::Query q(tr, fApplier.sql());
        q.exec(fApplier.params({*typed.applier}));
        if (q.next()) {
            const QString indication = q.value(0).toString().trimmed();
            bool number = false;
            const int host = indication.toInt(&number);
            // An indication that is no number stores NULL and leaves APPDEPT as it was. "1" takes
            // the employee's department, "0" the organisation.
            row.ISHOST = number ? QVariant(host) : QVariant();
            if (indication == QLatin1String("1"))
                row.APPDEPT = q.value(1);
            else if (indication == QLatin1String("0"))
                row.APPDEPT = q.value(2);
        }
        q.close();
    }
    if (!comm.isEmpty())
        row.COMM = comm;
    row.kept = kept;
    findlist::updateVisitor(tr, row);
    return row.N;
}

void storePhoto(db::Transaction& tr, int n, const QByteArray& jpeg)
{
    TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, n, jpeg);
}

} // namespace listvisitor
