/*
 * Builds the request list's SQL as separate lines, so that the enterprise condition can be
 * replaced by position and the filters slipped in ahead of the sorting. Parameters are collected
 * in the order of their placeholders. The two day helpers work independently of the SQL.
 */
#include "visitors/desk/requestlist.h"

#include "core/data/scopedsql.h"
#include "core/data/session.h"
#include "shared/personname.h"

#include <QDateTime>

namespace requestlist
{

// The bracket opened on line ScopeLine is closed at the end of the date line, so a replacement for
// the scope line must leave one bracket open too.
QStringList lines(bool visReq)
{
    QString unused = QStringLiteral("and ((Use_DT is null) or (Repeated=1))");
    if (visReq)
        unused += QStringLiteral(" and (Vis=1)");
    // The applier's names come with each row (FIOZ), null without an applier.
    return {
        QStringLiteral("select BP_REQUEST.*, (select ") +
            personname::sql(QStringLiteral("p.F_NAME"), QStringLiteral("p.S_NAME"),
                            QStringLiteral("p.M_NAME")) +
            QStringLiteral(" from PERSONNEL p where p.USER_ID=BP_REQUEST.APPLIER) as FIOZ from BP_REQUEST"),
        QStringLiteral("where ("), QStringLiteral("(DATE_Start<=?) and (DATE_End>=?))"), unused,
        QStringLiteral("order by F_NAME, S_NAME, DATE_Start, N")};
}

bool Filter::empty() const
{
    return f.trimmed().isEmpty() && s.trimmed().isEmpty() && m.trimmed().isEmpty() && org.trimmed().isEmpty();
}

Statement statement(const TOperatorSession& session, bool visReq, const QDate& d1, const QDate& d2,
                    const Filter& filter)
{
    ScopedStatement st(lines(visReq), ScopeLine);
    if (!session.IsSuperAdmin)
        st.setScope(QStringLiteral("where ((PLANT_ID in (?,0)) and "), {session.OperPlantId});
    QVariantList params;
    // d2 is bound first because DATE_Start<=? comes first in the text: a request overlaps when it
    // starts by the end of d2 and ends no earlier than the start of d1.
    params << QDateTime(d2, QTime(23, 59, 59), Qt::UTC) << QDateTime(d1, QTime(0, 0, 0, 1), Qt::UTC);
    const std::pair<const char*, QString> inputs[] = {
        {"F_NAME", filter.f}, {"S_NAME", filter.s}, {"M_NAME", filter.m}, {"N_ORG", filter.org}};
    for (const auto& [column, typed] : inputs) {
        const QString t = typed.trimmed();
        if (t.isEmpty())
            continue;
        // Goes in before the last line, which keeps "order by" at the end and the filters in the
        // order of params.
        st.lines.insert(st.lines.size() - 1,
                        QStringLiteral("and (upper(%1) starting with cast(? as varchar(1000)))")
                            .arg(QString::fromLatin1(column)));
        params << t.toUpper();
    }
    return {st.sql(), st.params(params)};
}

std::pair<QDate, QDate> afterDZ1(const QDate& dz1, const QDate& dz2)
{
    // DZ1 on 10 May with DZ2 on 5 May gives 10 May twice; an invalid day is left alone.
    if (dz1.isValid() && dz2.isValid() && dz1 > dz2)
        return {dz1, dz1};
    return {dz1, dz2};
}

std::pair<QDate, QDate> afterDZ2(const QDate& dz1, const QDate& dz2)
{
    // Unlike in afterDZ1(), an invalid other day is filled in as well.
    if (dz2.isValid() && (!dz1.isValid() || dz2 < dz1))
        return {dz2, dz2};
    return {dz1, dz2};
}

} // namespace requestlist
